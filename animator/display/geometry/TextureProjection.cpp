// Texture projection and part container.
#include "animator/display/geometry/TextureProjection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "animator/display/geometry/PointLocation.h"
#include "animator/display/geometry/SeamSplitter.h"
#include "util/M3D.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
} // namespace

TextureProjection& TextureProjection::Set(int32_t newKind, const double m[16], float u, float v, float w) {
    kind = newKind;
    std::memcpy(matrix, m, sizeof matrix);
    scaleU = u, scaleV = v, scaleW = w;
    return *this;
}

void TextureProjection::Project(int32_t mode, double& x, double& y, double& z) const {
    const double X = x * matrix[0][0] + y * matrix[1][0] + z * matrix[2][0] + matrix[3][0];
    const double Y = x * matrix[0][1] + y * matrix[1][1] + z * matrix[2][1] + matrix[3][1];
    const double Z = x * matrix[0][2] + y * matrix[1][2] + z * matrix[2][2] + matrix[3][2];
    const double pi = kPi, halfPi = kHalfPi;
    switch (kind) {
    case 2: {
        double u, v;
        if (mode == 0) {
            u = (std::atan2(X, -Z) / pi + 1) * 0.5;
            const double r = std::sqrt(X * X + Y * Y + Z * Z);
            // The origin has no direction: it takes the middle of the map rather than 0/0.
            v = r > 0 ? (std::asin(Y / r) / halfPi + 1) * 0.5 : 0.5;
        } else {
            u = x, v = y;
        }
        x = scaleU * u;
        y = scaleW + scaleV * v - (scaleV - 1.0) * 0.5;
        return;
    }
    case 3: {
        double u, height;
        if (mode == 0) u = (std::atan2(X, -Z) / pi + 1) * 0.5, height = Y;
        else u = x, height = y;
        x = scaleU * u;
        y = scaleV * height + 0.5;
        return;
    }
    case 4:
        switch (mode) {
        case 2: x = -scaleU * Z + 0.5, y = scaleV * Y + 0.5, z = scaleW * X; return;
        case 3: x = scaleU * Z + 0.5, y = scaleV * Y + 0.5, z = scaleW * X; return;
        case 4: x = -scaleU * X + 0.5, y = scaleV * Z + 0.5, z = scaleW * Y; return;
        case 5: x = scaleU * X + 0.5, y = scaleV * Z + 0.5, z = scaleW * Y; return;
        case 6: x = -scaleU * X + 0.5, y = scaleV * Y + 0.5, z = scaleW * Z; return;
        default: x = scaleU * X + 0.5, y = scaleV * Y + 0.5, z = scaleW * Z; return;
        }
    case 5:
        if (Z > 0) {
            x = scaleU * X / Z + 0.5;
            y = scaleU * scaleV * Y / Z + 0.5;
            z = 1.0;
        } else {
            x = y = z = 0;
        }
        return;
    default:
        x = scaleU * X + 0.5, y = scaleV * Y + 0.5, z = scaleW * Z;
        return;
    }
}

void TextureProjection::ProjectF(int32_t mode, float& x, float& y, float& z) const {
    double a = x, b = y, c = z;
    Project(mode, a, b, c);
    x = float(a), y = float(b), z = float(c);
}

bool TextureProjection::MapAngles(double x, double y, double z, double& u, double& v) const {
    const double X = x * matrix[0][0] + y * matrix[1][0] + z * matrix[2][0] + matrix[3][0];
    const double Y = x * matrix[0][1] + y * matrix[1][1] + z * matrix[2][1] + matrix[3][1];
    const double Z = x * matrix[0][2] + y * matrix[1][2] + z * matrix[2][2] + matrix[3][2];
    u = (std::atan2(X, -Z) / double(kPi) + 1) * 0.5;
    if (kind == 3) {
        v = Y;
    } else {
        const double r = std::sqrt(X * X + Y * Y + Z * Z);
        v = r > 0 ? (std::asin(Y / r) / double(kHalfPi) + 1) * 0.5 : 0.5;
    }
    // Off the axis by less than a millionth of the point's height counts as on it.
    const double aside = std::sqrt(X * X + Z * Z);
    return aside > 1e-6 * std::max(1.0, std::fabs(Y));
}

int32_t TextureProjection::CubeFace(float nx, float ny, float nz, bool frontFacing) const {
    float p = float(nx * matrix[0][0] + ny * matrix[1][0] + nz * matrix[2][0]);
    float q = float(nx * matrix[0][1] + ny * matrix[1][1] + nz * matrix[2][1]);
    float s = float(nx * matrix[0][2] + ny * matrix[1][2] + nz * matrix[2][2]);
    if (!frontFacing) p = -p, q = -q, s = -s;
    const float ap = std::fabs(p), aq = std::fabs(q), as = std::fabs(s);
    if (as >= aq && as >= ap) return s >= 0 ? 7 : 6;
    if (aq > as && aq > ap) return q >= 0 ? 4 : 5;
    return p >= 0 ? 2 : 3;
}

// ---- Part container ---------------------------------------------------------------------------------------------------

PartContainer::PartContainer() {
    M3D_MatIdentity(matrix);
    void* memory = ::operator new(sizeof(SeamSplitter), std::nothrow);
    if (!memory) return;
    try {
        splitter = new (memory) SeamSplitter;
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

PartContainer::~PartContainer() {
    if (splitter) {
        splitter->~SeamSplitter();
        ::operator delete(splitter);
    }
}

void PartContainer::BindArrays(const DLVectorArray* points, const DLVectorArray* normals, const DLVectorArray* texCoords,
                               const DLColourArray* colours, const double m[16], int32_t kind) {
    if (splitter) splitter->BindArrays(kind, m, points, normals, texCoords, colours);
    interleaved = nullptr;
    positions = points;
    std::memcpy(matrix, m, sizeof matrix);
}

void PartContainer::BindInterleaved(const DLInterleavedArray* array, const double m[16], int32_t kind) {
    if (splitter) splitter->BindInterleaved(kind, m, array);
    positions = nullptr;
    interleaved = array;
    std::memcpy(matrix, m, sizeof matrix);
}

bool PartContainer::CrossesSeam(const DLPolygonRecord* polygon) const {
    const int32_t n = polygon->vertexCount;
    if (n < 3 || n > 5 || (!positions && !interleaved)) return false;
    float lo = 0, hi = 0;
    for (int32_t k = 0; k < n; ++k) {
        float p[3];
        if (interleaved) {
            const float* ip = DL_InterleavedPosition(interleaved, polygon->Vertices()[k]);
            if (!ip) return false;
            p[0] = ip[0], p[1] = ip[1], p[2] = ip[2];
        } else {
            DL_VectorReadFloats(positions, polygon->Vertices()[k], p);
        }
        const float u = DL_ProjectU(matrix, p);
        if (k == 0 || u < lo) lo = k == 0 ? u : lo < u ? lo : u;
        if (k == 0 || u > hi) hi = k == 0 ? u : hi > u ? hi : u;
    }
    return hi - lo > 0.5f;
}

bool PartContainer::Split(const DLPolygonRecord* polygon) {
    if (!polygon || !splitter) return false;
    splitter->Reset();
    const int32_t mode = splitter->Classify(polygon);
    bool made = false;
    if (mode == 1) {
        switch (polygon->vertexCount) {
        case 2: made = splitter->SplitLine(polygon); break;
        case 3: made = splitter->SplitTriangle(polygon); break;
        case 4: made = splitter->SplitQuad(polygon); break;
        default: break;
        }
    } else if (mode == 2) {
        if (polygon->vertexCount == 3) made = splitter->SplitPoleTriangle(polygon);
        else if (polygon->vertexCount == 4) made = splitter->SplitPoleQuad(polygon);
    }
    if (made) splitter->Finish();
    return made;
}

DLColourArray* PartContainer::PieceColours() const { return splitter && splitter->sourceColours ? splitter->colours : nullptr; }
DLVectorArray* PartContainer::PieceNormals() const { return splitter && splitter->sourceNormals ? splitter->normals : nullptr; }
DLVectorArray* PartContainer::PiecePositions() const { return splitter ? splitter->positions : nullptr; }
DLVectorArray* PartContainer::PieceTexCoords() const { return splitter ? splitter->texCoords : nullptr; }
const DLPolygonArray* PartContainer::PiecePolygons() const { return splitter ? splitter->polygons : nullptr; }
