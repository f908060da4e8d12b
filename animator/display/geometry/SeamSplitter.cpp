// The texture seam splitter: piece arrays and their primitives, classification, seam cuts of lines,
// triangles and quads, and pole cuts of triangles and quads.
#include "animator/display/geometry/SeamSplitter.h"

#include <cmath>
#include <cstring>

#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/geometry/PointLocation.h"
#include "util/M3D.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

void MapPoint(const double m[4][4], const double in[3], double out[3]) {
    double x = in[0], y = in[1], z = in[2];
    M3D_TransformXYZ(m, &x, &y, &z);
    out[0] = x, out[1] = y, out[2] = z;
}
} // namespace

float DL_ProjectU(const double m[4][4], const float p[3]) {
    const float x = float(p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0]);
    const double z = p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2];
    return float((std::atan2(double(x), -z) / double(kPi) + 1.0) * 0.5);
}

// ---- Construction and binding -----------------------------------------------------------------------------------

SeamSplitter::SeamSplitter() {
    M3D_MatIdentity(matrix);
    try {
        colours = DL_NewColourArray(kSeamPieceElements, 0, kDLColourTypeRGBA);
        positions = DL_NewVectorArray(kSeamPieceElements, kDLFloatTriples);
        normals = DL_NewVectorArray(kSeamPieceElements, kDLFloatTriples);
        texCoords = DL_NewVectorArray(kSeamPieceElements, kDLFloatTriples);
        polygons = DL_AllocPolygonArray(kSeamPieceRecordBytes, 0);
    } catch (...) {
        DL_FreeColourArray(&colours);
        DL_FreeVectorArray(&positions);
        DL_FreeVectorArray(&normals);
        DL_FreeVectorArray(&texCoords);
        throw;
    }
    Reset();
}

SeamSplitter::~SeamSplitter() {
    DL_FreeColourArray(&colours);
    DL_FreeVectorArray(&positions);
    DL_FreeVectorArray(&normals);
    DL_FreeVectorArray(&texCoords);
    DL_FreePolygonArray(&polygons);
}

void SeamSplitter::BindArrays(int32_t kind, const double m[16], const DLVectorArray* sourcePoints,
                              const DLVectorArray* sourceNormalArray, const DLVectorArray* sourceTexCoordArray,
                              const DLColourArray* sourceColourArray) {
    projection = kind;
    std::memcpy(matrix, m, sizeof matrix);
    sourcePositions = sourcePoints, sourceNormals = sourceNormalArray, sourceTexCoords = sourceTexCoordArray;
    sourceColours = sourceColourArray;
    sourceInterleaved = nullptr;
}

void SeamSplitter::BindInterleaved(int32_t kind, const double m[16], const DLInterleavedArray* array) {
    projection = kind;
    std::memcpy(matrix, m, sizeof matrix);
    sourceInterleaved = array;
    sourcePositions = sourceNormals = sourceTexCoords = nullptr;
    sourceColours = nullptr;
}

void SeamSplitter::Reset() {
    positions->count = 0, polygons->count = 0;
    if (colours) colours->count = 0;
    if (normals) normals->count = 0;
    if (texCoords) texCoords->count = 0;
    colourCursor = positionCursor = normalCursor = texCoordCursor = 0;
    base = 0, pieceCount = 0;
    polygonCursor = DL_FirstPolygon(polygons);
}

bool SeamSplitter::NeedsColours() const {
    return colours && (sourceInterleaved ? DL_InterleavedHasColour(sourceInterleaved) : sourceColours != nullptr);
}
bool SeamSplitter::NeedsNormals() const {
    return normals && (sourceInterleaved ? DL_InterleavedHasNormal(sourceInterleaved) : sourceNormals != nullptr);
}
bool SeamSplitter::NeedsTexCoords() const {
    return texCoords && (sourceInterleaved ? DL_InterleavedHasTexCoord(sourceInterleaved) : sourceTexCoords != nullptr);
}

// ---- Element access ---------------------------------------------------------------------------------------------------

float* SeamSplitter::Position(int32_t e) const { return static_cast<float*>(DL_VectorData(positions)) + 3 * e; }
float* SeamSplitter::Normal(int32_t e) const { return static_cast<float*>(DL_VectorData(normals)) + 3 * e; }
float* SeamSplitter::TexCoord(int32_t e) const { return static_cast<float*>(DL_VectorData(texCoords)) + 3 * e; }
float* SeamSplitter::Colour(int32_t e) const { return static_cast<float*>(DL_ColourData(colours)) + 4 * e; }

void SeamSplitter::SourcePosition(int32_t v, double out[3]) const {
    if (sourceInterleaved) {
        const float* p = DL_InterleavedPosition(sourceInterleaved, v);
        out[0] = p ? p[0] : 0, out[1] = p ? p[1] : 0, out[2] = p ? p[2] : 0;
        return;
    }
    DL_VectorGetDoubles(sourcePositions, v, &out[0], &out[1], &out[2]);
}
void SeamSplitter::SourceNormal(int32_t v, double out[3]) const {
    if (sourceInterleaved) {
        const float* n = DL_InterleavedNormal(sourceInterleaved, v);
        out[0] = n ? n[0] : 0, out[1] = n ? n[1] : 0, out[2] = n ? n[2] : 0;
        return;
    }
    DL_VectorGetDoubles(sourceNormals, v, &out[0], &out[1], &out[2]);
}
void SeamSplitter::SourceTexCoord(int32_t v, double out[3]) const {
    if (sourceInterleaved) {
        const float* t = DL_InterleavedTexCoord(sourceInterleaved, v);
        out[0] = t ? t[0] : 0, out[1] = t ? t[1] : 0, out[2] = 0;
        return;
    }
    DL_VectorGetDoubles(sourceTexCoords, v, &out[0], &out[1], &out[2]);
}
void SeamSplitter::SourceColour(int32_t v, float out[4]) const {
    if (sourceInterleaved) {
        const float* c = DL_InterleavedColour(sourceInterleaved, v);
        for (int k = 0; k < 4; ++k) out[k] = c ? c[k] : 0.0f;
        return;
    }
    if (!DL_ColourGetFloats(sourceColours, v, out)) out[0] = out[1] = out[2] = out[3] = 0.0f;
}

// ---- Primitives ---------------------------------------------------------------------------------------------------------

void SeamSplitter::StoreCornerPosition(int32_t k, int32_t vertex) {
    double p[3], q[3];
    SourcePosition(vertex, p);
    MapPoint(matrix, p, q);
    float* out = Position(base + k);
    out[0] = float(q[0]), out[1] = float(q[1]), out[2] = float(q[2]);
    positionCursor = base + k + 1;
}

void SeamSplitter::CopyCornerAttributes(int32_t k, int32_t vertex) {
    const int32_t e = base + k;
    if (NeedsColours()) {
        SourceColour(vertex, Colour(e));
        colourCursor = e + 1;
    }
    if (NeedsNormals()) {
        double n[3];
        SourceNormal(vertex, n);
        float* out = Normal(e);
        out[0] = float(n[0]), out[1] = float(n[1]), out[2] = float(n[2]);
        normalCursor = e + 1;
    }
    if (NeedsTexCoords()) {
        double t[3];
        SourceTexCoord(vertex, t);
        float* out = TexCoord(e);
        out[0] = float(t[0]), out[1] = float(t[1]), out[2] = float(t[2]);
        texCoordCursor = e + 1;
    }
}

void SeamSplitter::WriteRecord(const DLPolygonRecord* polygon, int32_t n, const int32_t* elements) {
    DLPolygonRecord* record = polygonCursor;
    ++pieceCount;
    record->flags = polygon->flags;
    record->number = pieceCount;
    std::memcpy(record->normal, polygon->normal, sizeof record->normal);
    std::memcpy(record->colour, polygon->colour, sizeof record->colour);
    record->vertexCount = n;
    for (int32_t k = 0; k < n; ++k) record->Vertices()[k] = elements[k];
    polygonCursor = DL_NextPolygon(record);
}

void SeamSplitter::WriteLine(const DLPolygonRecord* polygon, int32_t a, int32_t b) {
    const int32_t e[2] = {base + a, base + b};
    WriteRecord(polygon, 2, e);
}
void SeamSplitter::WriteTriangle(const DLPolygonRecord* polygon, int32_t a, int32_t b, int32_t c) {
    const int32_t e[3] = {base + a, base + b, base + c};
    WriteRecord(polygon, 3, e);
}
void SeamSplitter::WriteQuad(const DLPolygonRecord* polygon, int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t e[4] = {base + a, base + b, base + c, base + d};
    WriteRecord(polygon, 4, e);
}

void SeamSplitter::DuplicateAll(int32_t k) {
    const int32_t e = base + k;
    auto copy = [](float* data, int32_t width, int32_t from, int32_t& cursor) {
        for (int copyIndex = 0; copyIndex < 2; ++copyIndex, ++cursor)
            std::memcpy(data + width * cursor, data + width * from, sizeof(float) * size_t(width));
    };
    copy(Position(0), 3, e, positionCursor);
    if (NeedsColours()) copy(Colour(0), 4, e, colourCursor);
    if (NeedsNormals()) copy(Normal(0), 3, e, normalCursor);
    if (NeedsTexCoords()) copy(TexCoord(0), 3, e, texCoordCursor);
}

double SeamSplitter::AppendSeamCrossing(int32_t a, int32_t b) {
    const float* pa = Position(base + a);
    const float* pb = Position(base + b);
    const double dx = double(pb[0]) - double(pa[0]);
    const double t = dx == 0 ? 0.0 : -double(pa[0]) / dx;
    for (int copyIndex = 0; copyIndex < 2; ++copyIndex) {
        float* out = Position(positionCursor++);
        for (int k = 0; k < 3; ++k) out[k] = float(double(pa[k]) + t * (double(pb[k]) - double(pa[k])));
    }
    return t;
}

namespace {
void Normalise(float* n) {
    const float length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (length2 > 0.0f) {
        const float length = std::sqrt(length2);
        n[0] /= length, n[1] /= length, n[2] /= length;
    }
}
} // namespace

void SeamSplitter::LerpAttributes(int32_t a, int32_t b, float t) {
    auto lerp = [&](float* data, int32_t width, int32_t& cursor, bool normalise) {
        float value[4];
        const float* va = data + width * (base + a);
        const float* vb = data + width * (base + b);
        for (int32_t k = 0; k < width; ++k) value[k] = t * (vb[k] - va[k]) + va[k];
        if (normalise) Normalise(value);
        for (int copyIndex = 0; copyIndex < 2; ++copyIndex, ++cursor) std::memcpy(data + width * cursor, value, sizeof(float) * size_t(width));
    };
    if (NeedsColours()) lerp(Colour(0), 4, colourCursor, false);
    if (NeedsNormals()) lerp(Normal(0), 3, normalCursor, true);
    if (NeedsTexCoords()) lerp(TexCoord(0), 3, texCoordCursor, false);
}

void SeamSplitter::BlendAttributes(int32_t a, int32_t b, int32_t c, float wb, float wc, float wa, int32_t copies) {
    auto blend = [&](float* data, int32_t width, int32_t& cursor, bool normalise) {
        float value[4];
        const float* va = data + width * (base + a);
        const float* vb = data + width * (base + b);
        const float* vc = data + width * (base + c);
        for (int32_t k = 0; k < width; ++k) value[k] = wc * vc[k] + wb * vb[k] + wa * va[k];
        if (normalise) Normalise(value);
        for (int32_t copyIndex = 0; copyIndex < copies; ++copyIndex, ++cursor)
            std::memcpy(data + width * cursor, value, sizeof(float) * size_t(width));
    };
    if (NeedsColours()) blend(Colour(0), 4, colourCursor, false);
    if (NeedsNormals()) blend(Normal(0), 3, normalCursor, true);
    if (NeedsTexCoords()) blend(TexCoord(0), 3, texCoordCursor, false);
}

void SeamSplitter::ProjectTexCoords(int32_t first, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        float* t = TexCoord(base + first + k);
        const double in[3] = {t[0], t[1], t[2]};
        double q[3];
        MapPoint(matrix, in, q);
        double u, v;
        if (projection == 2 || projection == 3) {
            u = (std::atan2(q[0], -q[2]) / double(kPi) + 1.0) * 0.5;
            if (projection == 2) {
                const double r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                // At the map's origin every direction is the same: the middle of the map.
                v = r > 0 ? (std::asin(q[1] / r) / double(kHalfPi) + 1.0) * 0.5 : 0.5;
            } else {
                v = q[1];
            }
        } else {
            u = q[0], v = q[1];
        }
        t[0] = float(u), t[1] = float(v), t[2] = float(q[2]);
    }
}

void SeamSplitter::SnapSeamU(int32_t reference, int32_t target) {
    TexCoord(base + target)[0] = TexCoord(base + reference)[0] > 0.5f ? 1.0f : 0.0f;
}

void SeamSplitter::FinishCut(int32_t elements, int32_t records) {
    base += elements;
    positions->count = base;
    if (NeedsColours()) colours->count = base;
    if (NeedsNormals()) normals->count = base;
    if (NeedsTexCoords()) texCoords->count = base;
    polygons->count += records;
    colourCursor = positionCursor = normalCursor = texCoordCursor = base;
}

// ---- Classification -----------------------------------------------------------------------------------------------------

double SeamSplitter::AxisCrossing() const {
    double p[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) p[i][k] = Position(i)[k];
    const M3D_Vector e1 = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
    const M3D_Vector e2 = {p[0][0] - p[2][0], p[0][1] - p[2][1], p[0][2] - p[2][2]};
    M3D_Vector n;
    M3D_VecCross(e1, e2, n);
    return (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / n[1];
}

int32_t SeamSplitter::Classify(const DLPolygonRecord* polygon) {
    const int32_t n = polygon->vertexCount;
    if (n == 2) return 1;
    if (n != 3 && n != 4) return 0;
    Extent extent(3);
    for (int32_t i = 0; i < n; ++i) {
        double p[3], q[3];
        SourcePosition(polygon->Vertices()[i], p);
        MapPoint(matrix, p, q);
        float* out = Position(i);
        out[0] = float(q[0]), out[1] = float(q[1]), out[2] = float(q[2]);
        positionCursor = i + 1;
        extent.Add(q[0], q[1], q[2]);
    }
    double lo[3], hi[3];
    extent.GetMin(&lo[0], &lo[1], &lo[2]);
    extent.GetMax(&hi[0], &hi[1], &hi[2]);
    if (lo[0] < 0 && 0 < hi[0] && lo[2] < 0 && 0 < hi[2]) {
        const double axisPoint[3] = {0, AxisCrossing(), 0};
        double located[3];
        bool inside = DL_LocateOnTriangle(axisPoint, polygon->normal, 0, 1, 2, positions, nullptr, located, nullptr);
        if (!inside && n == 4) inside = DL_LocateOnTriangle(axisPoint, polygon->normal, 0, 2, 3, positions, nullptr, located, nullptr);
        if (inside) {
            for (int32_t k = 0; k <= n; ++k) {
                float* out = Position(positionCursor++);
                out[0] = float(axisPoint[0]), out[1] = float(axisPoint[1]), out[2] = float(axisPoint[2]);
            }
            return 2;
        }
    }
    positionCursor = 0;
    return 1;
}

// ---- Seam cuts ------------------------------------------------------------------------------------------------------------

bool SeamSplitter::SplitLine(const DLPolygonRecord* polygon) {
    const int32_t* v = polygon->Vertices();
    StoreCornerPosition(0, v[0]);
    StoreCornerPosition(1, v[1]);
    const float t = float(AppendSeamCrossing(0, 1));
    if (t == 0.0f) return false;
    CopyCornerAttributes(0, v[0]);
    CopyCornerAttributes(1, v[1]);
    LerpAttributes(0, 1, t);
    WriteLine(polygon, 0, 2);
    WriteLine(polygon, 1, 3);
    if (NeedsTexCoords()) {
        ProjectTexCoords(0, 4);
        SnapSeamU(0, 2);
        SnapSeamU(1, 3);
    }
    FinishCut(4, 2);
    return true;
}

bool SeamSplitter::SplitTriangle(const DLPolygonRecord* polygon) {
    const int32_t* v = polygon->Vertices();
    float x[3];
    for (int32_t k = 0; k < 3; ++k) {
        StoreCornerPosition(k, v[k]);
        x[k] = Position(base + k)[0];
    }
    int32_t below = 0, above = 0, on = 0, zero = -1;
    for (int32_t k = 0; k < 3; ++k) {
        if (x[k] < 0) ++below;
        else if (x[k] > 0) ++above;
        else ++on, zero = k;
    }
    for (int32_t k = 0; k < 3; ++k) CopyCornerAttributes(k, v[k]);
    if (below == 0 || above == 0) {
        WriteTriangle(polygon, 0, 1, 2);
        if (NeedsTexCoords()) ProjectTexCoords(0, 3);
        FinishCut(3, 1);
        return false;
    }
    if (on == 1) {
        // Through the corner on the plane: the opposite edge is crossed, the corner copied.
        const int32_t z = zero, a = z == 0 ? 1 : 0, b = z == 2 ? 1 : 2;
        const float t = float(AppendSeamCrossing(a, b));
        LerpAttributes(a, b, t);
        DuplicateAll(z);
        if (z == 1) {
            WriteTriangle(polygon, a, 5, 3);
            WriteTriangle(polygon, b, 4, 6);
        } else {
            WriteTriangle(polygon, a, 3, 5);
            WriteTriangle(polygon, b, 6, 4);
        }
        if (NeedsTexCoords()) {
            ProjectTexCoords(0, 7);
            SnapSeamU(a, 3), SnapSeamU(a, 5), SnapSeamU(b, 4), SnapSeamU(b, 6);
        }
    } else {
        // The corner alone on its side is cut off: a triangle on one side, a quad on the other.
        int32_t lone = 0;
        for (int32_t k = 0; k < 3; ++k)
            if ((x[k] < 0 && below == 1) || (x[k] > 0 && above == 1)) lone = k;
        const int32_t a = (lone + 1) % 3, b = (lone + 2) % 3;
        const float t1 = float(AppendSeamCrossing(lone, a));
        LerpAttributes(lone, a, t1);
        const float t2 = float(AppendSeamCrossing(lone, b));
        LerpAttributes(lone, b, t2);
        WriteTriangle(polygon, lone, 3, 5);
        WriteQuad(polygon, a, b, 6, 4);
        if (NeedsTexCoords()) {
            ProjectTexCoords(0, 7);
            SnapSeamU(lone, 3), SnapSeamU(lone, 5), SnapSeamU(a, 6), SnapSeamU(a, 4);
        }
    }
    FinishCut(7, 2);
    return true;
}

namespace {
// A triangle record on the stack carrying a quad's flags, normal and colour.
struct TriangleRecord {
    DLPolygonRecord header;
    int32_t vertices[3];
};
TriangleRecord HalfOf(const DLPolygonRecord* quad, int32_t a, int32_t b, int32_t c) {
    TriangleRecord t;
    std::memcpy(&t.header, quad, sizeof t.header);
    t.header.vertexCount = 3;
    t.vertices[0] = quad->Vertices()[a], t.vertices[1] = quad->Vertices()[b], t.vertices[2] = quad->Vertices()[c];
    return t;
}
} // namespace

bool SeamSplitter::SplitQuad(const DLPolygonRecord* polygon) {
    const TriangleRecord first = HalfOf(polygon, 0, 1, 2), second = HalfOf(polygon, 0, 2, 3);
    const bool a = SplitTriangle(&first.header);
    const bool b = SplitTriangle(&second.header);
    return a || b;
}

// ---- Pole cuts ------------------------------------------------------------------------------------------------------------

bool SeamSplitter::PoleCut(const DLPolygonRecord* polygon, int32_t n) {
    const int32_t* v = polygon->Vertices();
    for (int32_t k = 0; k < n; ++k) CopyCornerAttributes(k, v[k]);
    const double axisPoint[3] = {0, AxisCrossing(), 0};
    int32_t c0 = 0, c1 = 1, c2 = 2;
    double wb = 0, wc = 0;
    if (!DL_PointInTriangle(axisPoint, polygon->normal, 0, 1, 2, positions, &wb, &wc) && n == 4) {
        c1 = 2, c2 = 3;
        DL_PointInTriangle(axisPoint, polygon->normal, 0, 2, 3, positions, &wb, &wc);
    }
    const float fb = float(wb), fc = float(wc), fa = float(1.0 - (wb + wc));
    BlendAttributes(c0, c1, c2, fb, fc, fa, n + 1);
    // The cut edge: the first edge in corner order whose ends lie on different sides of x' = 0 (x' >= 0
    // counting as positive) and whose crossing lies on the seam (z' > 0). Cutting an edge that crosses
    // on the far side (u = 0.5) would leave the fan triangle over the seam whole and give the far-side
    // crossing a seam u; only when no edge crosses on the seam does the first sign change serve.
    int32_t s = -1, firstChange = -1;
    for (int32_t k = 0; k < n; ++k) {
        const float* a = Position(base + k);
        const float* b = Position(base + (k + 1) % n);
        if ((a[0] >= 0) == (b[0] >= 0)) continue;
        if (firstChange < 0) firstChange = k;
        const double t = -double(a[0]) / (double(b[0]) - double(a[0]));
        if (double(a[2]) + t * (double(b[2]) - double(a[2])) > 0) {
            s = k;
            break;
        }
    }
    if (s < 0) s = firstChange < 0 ? 0 : firstChange;
    const int32_t e = (s + 1) % n;
    const float t = float(AppendSeamCrossing(s, e));
    LerpAttributes(s, e, t);
    const int32_t x0 = 2 * n + 1, x1 = 2 * n + 2;   // the crossing copies
    // The halves of the fan triangle on the cut edge, (S, X, P) and (E, P, X), then the fan triangles
    // (corner, next corner, P) of the other edges, each with a copy of P of its own.
    static const int32_t kTrianglePieces[3][4][3] = {
        {{0, 7, 5}, {1, 6, 8}, {1, 2, 4}, {2, 0, 3}},
        {{1, 7, 5}, {2, 6, 8}, {0, 1, 4}, {2, 0, 3}},
        {{2, 7, 5}, {0, 6, 8}, {0, 1, 4}, {1, 2, 3}},
    };
    static const int32_t kQuadPieces[4][5][3] = {
        {{0, 9, 7}, {1, 8, 10}, {1, 2, 4}, {2, 3, 5}, {3, 0, 6}},
        {{1, 9, 7}, {2, 8, 10}, {2, 3, 4}, {3, 0, 5}, {0, 1, 6}},
        {{2, 9, 7}, {3, 8, 10}, {3, 0, 4}, {0, 1, 5}, {1, 2, 6}},
        {{3, 9, 7}, {0, 8, 10}, {0, 1, 4}, {1, 2, 5}, {2, 3, 6}},
    };
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t* piece = n == 3 ? kTrianglePieces[s][k] : kQuadPieces[s][k];
        WriteTriangle(polygon, piece[0], piece[1], piece[2]);
    }
    if (NeedsTexCoords()) {
        ProjectTexCoords(0, 2 * n + 3);
        SnapSeamU(s, x0);
        SnapSeamU(e, x1);
        // On the axis every longitude meets: each piece's copy of P takes the middle of its other two
        // corners' u, which lie on one side of the seam.
        for (int32_t k = 0; k <= n; ++k) {
            const int32_t* piece = n == 3 ? kTrianglePieces[s][k] : kQuadPieces[s][k];
            for (int32_t j = 0; j < 3; ++j) {
                if (piece[j] < n || piece[j] > 2 * n) continue;
                const float u1 = TexCoord(base + piece[(j + 1) % 3])[0], u2 = TexCoord(base + piece[(j + 2) % 3])[0];
                TexCoord(base + piece[j])[0] = (u1 + u2) * 0.5f;
            }
        }
    }
    FinishCut(2 * n + 3, n + 1);
    return true;
}

bool SeamSplitter::SplitPoleTriangle(const DLPolygonRecord* polygon) { return PoleCut(polygon, 3); }
bool SeamSplitter::SplitPoleQuad(const DLPolygonRecord* polygon) { return PoleCut(polygon, 4); }

void SeamSplitter::Finish() {
    M3D_Matrix inverse;
    M3D_MatInvert(matrix, inverse);
    DL_VectorTransformInPlace(positions, inverse);
    DL_ComputePolygonNormals(polygons, positions);
}
