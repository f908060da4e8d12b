// Grain mesh generation.
#include "plugins/grains/GrainMesh.h"

#include "plugins/grains/GrainBlocks.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace grain {

namespace {

struct Vertex {
    double x, y, z, nx, ny, nz;
};
struct Face {
    int count;
    int v[4];
};
struct Shape {
    const Vertex* vertices;
    int vertexCount;
    const Face* faces;
    int faceCount;
};

constexpr Vertex kBoxVertices[] = {
    {-0.5, 0, -0.5, -1, 0, 0}, {-0.5, 0, -0.5, 0, 0, -1}, {-0.5, 0, 0.5, -1, 0, 0},  {-0.5, 0, 0.5, 0, 0, 1},
    {0.5, 0, 0.5, 0, 0, 1},    {0.5, 0, 0.5, 1, 0, 0},    {0.5, 0, -0.5, 1, 0, 0},   {0.5, 0, -0.5, 0, 0, -1},
    {-0.5, 1, -0.5, 0, 1, 0},  {-0.5, 1, -0.5, -1, 0, 0}, {-0.5, 1, -0.5, 0, 0, -1}, {-0.5, 1, 0.5, 0, 1, 0},
    {-0.5, 1, 0.5, -1, 0, 0},  {-0.5, 1, 0.5, 0, 0, 1},   {0.5, 1, 0.5, 0, 1, 0},    {0.5, 1, 0.5, 0, 0, 1},
    {0.5, 1, 0.5, 1, 0, 0},    {0.5, 1, -0.5, 0, 1, 0},   {0.5, 1, -0.5, 1, 0, 0},   {0.5, 1, -0.5, 0, 0, -1}};
constexpr Face kBoxFaces[] = {
    {4, {8, 11, 14, 17}}, {4, {5, 6, 18, 16}}, {4, {1, 10, 19, 7}}, {4, {0, 2, 12, 9}}, {4, {3, 4, 15, 13}}};

constexpr Vertex kBevelBoxVertices[] = {
    {-0.459, 0.959, -0.5, -0.367001, 0.367001, -0.854763}, {-0.459, 0, -0.5, -0.382683, 0, -0.92388},
    {-0.5, 0, -0.459, -0.92388, 0, -0.382683},             {-0.5, 0.959, -0.459, -0.854763, 0.367001, -0.367001},
    {0.459, 0.959, -0.5, 0.367001, 0.367001, -0.854763},   {0.459, 0, -0.5, 0.382683, 0, -0.92388},
    {-0.459, 1, -0.459, -0.367001, 0.854763, -0.367001},   {0.459, 1, -0.459, 0.367001, 0.854763, -0.367001},
    {-0.5, 0.959, 0.459, -0.854763, 0.367001, 0.367001},   {-0.459, 1, 0.459, -0.367001, 0.854763, 0.367001},
    {-0.5, 0, 0.459, -0.92388, 0, 0.382683},               {-0.459, 0, 0.5, -0.382683, 0, 0.92388},
    {-0.459, 0.959, 0.5, -0.367001, 0.367001, 0.854763},   {0.459, 0.959, 0.5, 0.367001, 0.367001, 0.854763},
    {0.459, 1, 0.459, 0.367001, 0.854763, 0.367001},       {0.459, 0, 0.5, 0.382683, 0, 0.92388},
    {0.5, 0, 0.459, 0.92388, 0, 0.382683},                 {0.5, 0.959, 0.459, 0.854763, 0.367001, 0.367001},
    {0.5, 0.959, -0.459, 0.854763, 0.367001, -0.367001},   {0.5, 0, -0.459, 0.92388, 0, -0.382683}};
constexpr Face kBevelBoxFaces[] = {
    {4, {0, 1, 2, 3}},     {4, {0, 4, 5, 1}},     {4, {0, 6, 7, 4}},     {4, {3, 8, 9, 6}},
    {4, {2, 10, 8, 3}},    {4, {8, 10, 11, 12}},  {4, {9, 12, 13, 14}},  {4, {11, 15, 13, 12}},
    {4, {13, 15, 16, 17}}, {4, {7, 14, 17, 18}},  {4, {16, 19, 18, 17}}, {4, {4, 18, 19, 5}},
    {4, {6, 9, 14, 7}},    {3, {4, 7, 18, 0}},    {3, {13, 17, 14, 0}},  {3, {8, 12, 9, 0}},
    {3, {0, 3, 6, 0}}};

constexpr Vertex kHexVertices[] = {
    {-0.25, 0, -0.433, -0.5, 0, -0.866}, {0.25, 0, -0.433, 0.5, 0, -0.866}, {0.5, 0, 0, 1, 0, 0},
    {0.25, 0, 0.433, 0.5, 0, 0.866},     {-0.25, 0, 0.433, -0.5, 0, 0.866}, {-0.5, 0, 0, -1, 0, 0},
    {-0.25, 1, -0.433, -0.5, 0, -0.866}, {0.25, 1, -0.433, 0.5, 0, -0.866}, {0.5, 1, 0, 1, 0, 0},
    {0.25, 1, 0.433, 0.5, 0, 0.866},     {-0.25, 1, 0.433, -0.5, 0, 0.866}, {-0.5, 1, 0, -1, 0, 0},
    {-0.25, 1, -0.433, 0, 1, 0},         {0.25, 1, -0.433, 0, 1, 0},        {0.5, 1, 0, 0, 1, 0},
    {0.25, 1, 0.433, 0, 1, 0},           {-0.25, 1, 0.433, 0, 1, 0},        {-0.5, 1, 0, 0, 1, 0}};
constexpr Face kHexFaces[] = {{4, {0, 1, 7, 6}},     {4, {1, 2, 8, 7}},     {4, {2, 3, 9, 8}},
                              {4, {3, 4, 10, 9}},    {4, {4, 5, 11, 10}},   {4, {5, 0, 6, 11}},
                              {4, {12, 13, 14, 15}}, {4, {12, 17, 16, 15}}};

constexpr Vertex kBevelHexVertices[] = {
    {0.5, 0.954176, 0, 0.824907, 0.565268, 0},
    {0.25, 0.954176, 0.433013, 0.412454, 0.565268, 0.714391},
    {0.25, 0, 0.433013, 0.5, 0, 0.866025},
    {0.5, 0, 0, 1, 0, 0},
    {-0.25, 0.954176, 0.433013, -0.412454, 0.565268, 0.714391},
    {-0.25, 0, 0.433013, -0.5, 0, 0.866025},
    {-0.5, 0.954176, 0, -0.824907, 0.565268, 0},
    {-0.5, 0, 0, -1, 0, 0},
    {-0.25, 0.954176, -0.433013, -0.412454, 0.565268, -0.714391},
    {-0.25, 0, -0.433013, -0.5, 0, -0.866025},
    {0.25, 0.954176, -0.433013, 0.412454, 0.565268, -0.714391},
    {0.25, 0, -0.433013, 0.5, 0, -0.866025},
    {0.201528, 1, 0.349057, 0.144178, 0.957523, 0.249724},
    {0.403056, 1, 0, 0.288357, 0.957523, 0},
    {0.201528, 1, -0.349057, 0.144178, 0.957523, -0.249724},
    {-0.201528, 1, -0.349057, -0.144178, 0.957523, -0.249724},
    {-0.403056, 1, 0, -0.288357, 0.957523, 0},
    {-0.201528, 1, 0.349057, -0.144178, 0.957523, 0.249724}};
constexpr Face kBevelHexFaces[] = {
    {4, {0, 1, 2, 3}},     {4, {1, 4, 5, 2}},     {4, {4, 6, 7, 5}},     {4, {6, 8, 9, 7}},
    {4, {8, 10, 11, 9}},   {4, {0, 3, 11, 10}},   {4, {1, 12, 17, 4}},   {4, {0, 13, 12, 1}},
    {4, {0, 10, 14, 13}},  {4, {8, 15, 14, 10}},  {4, {6, 16, 15, 8}},   {4, {4, 17, 16, 6}},
    {4, {12, 13, 14, 15}}, {4, {15, 16, 17, 12}}};

constexpr Vertex kSpikeVertices[] = {
    {0.001264, 1, 0, 0.663494, 0.748181, 0},
    {0.000632, 1, 0.001095, 0.331747, 0.748181, 0.574603},
    {0.25, 0, 0.433013, 0.44744, 0.446308, 0.774988},
    {0.5, 0, 0, 0.894879, 0.446308, 0},
    {-0.000632, 1, 0.001095, -0.331747, 0.748181, 0.574603},
    {-0.25, 0, 0.433013, -0.44744, 0.446308, 0.774988},
    {-0.001264, 1, 0, -0.663494, 0.748181, 0},
    {-0.5, 0, 0, -0.894879, 0.446308, 0},
    {-0.000632, 1, -0.001095, -0.331747, 0.748181, -0.574603},
    {-0.25, 0, -0.433013, -0.44744, 0.446308, -0.774988},
    {0.000632, 1, -0.001095, 0.331747, 0.748181, -0.574603},
    {0.25, 0, -0.433013, 0.44744, 0.446308, -0.774988}};
constexpr Face kSpikeFaces[] = {{4, {0, 1, 2, 3}}, {4, {1, 4, 5, 2}},  {4, {4, 6, 7, 5}},
                                {4, {6, 8, 9, 7}}, {4, {8, 10, 11, 9}}, {4, {0, 3, 11, 10}}};

constexpr Vertex kCardVertices[] = {
    {-0.5, 0, 0, 0, 0, 1}, {0.5, 0, 0, 0, 0, 1}, {0.5, 1, 0, 0, 0, 1}, {-0.5, 1, 0, 0, 0, 1}};
constexpr Face kCardFaces[] = {{4, {0, 1, 2, 3}}};

template <size_t V, size_t F>
constexpr Shape MakeShape(const Vertex (&v)[V], const Face (&f)[F]) {
    return Shape{v, int(V), f, int(F)};
}
constexpr Shape kShapes[] = {MakeShape(kBoxVertices, kBoxFaces),         MakeShape(kBevelBoxVertices, kBevelBoxFaces),
                             MakeShape(kHexVertices, kHexFaces),         MakeShape(kBevelHexVertices, kBevelHexFaces),
                             MakeShape(kSpikeVertices, kSpikeFaces),     MakeShape(kCardVertices, kCardFaces)};
constexpr int32_t kCustomShape = 6;

// One generation's state.
struct Generation {
    uint8_t* params = nullptr;
    uint8_t* work = nullptr;
    PlugHostCallback callback = nullptr;
    void* instance = nullptr;
    int32_t error = 0;
    int32_t width = 0, height = 0;
    uint32_t flags = 0;
    HostStatusRec status{};
    // The source object of the custom shape.
    bool hasSource = false;
    HostGetGroupRecord source{};
    double inverse[3][16];

    int32_t Request(uint32_t code, int32_t size, void* record) {
        if (error != 0) return error;
        error = callback(code, size, record);
        return error;
    }
    double P(size_t offset) const { return Field<double>(params, offset); }
    const double* Matrix(int n) const { return reinterpret_cast<const double*>(work + work::Matrix(n)); }
};

void Transform(const double m[16], double in[3], double out[3]) {
    double x = in[0], y = in[1], z = in[2];
    out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
    out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
    out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// Height and colour of one pixel of one slot's picture.
double PixelValue(const Generation& g, int32_t c, int32_t r, size_t slot, uint8_t colour[4]) {
    const uint8_t s = g.work[slot];
    const uint8_t* buffer = g.work + work::Buffer(s & work::kSlotIndexMask);
    const int32_t k = Field<int32_t>(g.params, param::kBlackLevel);
    const int64_t pixel = int64_t(r) * g.width + c;
    if (s & work::kSlotOtherFormat) return double(c + r);
    if (s & work::kSlotAlpha) {
        const uint8_t* p = buffer + pixel * 4;
        colour[0] = p[0], colour[1] = p[1], colour[2] = p[2], colour[3] = p[3];
        return (double(p[1]) + p[2] + p[3] - 3.0 * k) * p[0] / 255.0;
    }
    const uint8_t* p = buffer + pixel * 3;
    colour[0] = 255, colour[1] = p[0], colour[2] = p[1], colour[3] = p[2];
    return double(p[0]) + p[1] + p[2] - 3.0 * k;
}

struct Values {
    double previous, current, next;
    uint8_t colour[4];
};

Values PixelValues(const Generation& g, int32_t c, int32_t r) {
    Values v{};
    uint8_t scratch[4];
    v.previous = PixelValue(g, c, r, work::kPreviousSlot, scratch);
    v.next = PixelValue(g, c, r, work::kNextSlot, scratch);
    v.current = PixelValue(g, c, r, work::kCurrentSlot, v.colour);
    return v;
}

void Place(const Generation& g, const double grid[3], double vx, double vy, double vz, double h, double out[3]) {
    out[0] = (vx * g.P(param::kWidthFactor) + grid[0]) * g.P(param::kSpacingX);
    out[1] = (vy + grid[1]) * h * g.P(param::kHeightScale);
    out[2] = (vz * g.P(param::kDepthFactor) + grid[2]) * g.P(param::kSpacingZ);
}

void MotionPoint(const double p0[3], const double pp[3], const double pn[3], double out[3]) {
    double d[3] = {pp[0] - pn[0], pp[1] - pn[1], pp[2] - pn[2]};
    double span = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (span == 0.0) {
        std::memcpy(out, p0, 3 * sizeof(double));
        return;
    }
    double e[3] = {pn[0] - p0[0], pn[1] - p0[1], pn[2] - p0[2]};
    double f = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / span;
    for (int i = 0; i < 3; ++i) out[i] = p0[i] + d[i] * f;
}

int32_t AddVertex(Generation& g, const double p[3], const uint8_t colour[4], const double n[3], const double motion[3]) {
    HostAddVertexRecord addv{};
    addv.instance = g.instance;
    double q[3] = {p[0], p[1], p[2]}, nn[3] = {n[0], n[1], n[2]}, m[3] = {motion[0], motion[1], motion[2]};
    Transform(g.Matrix(4), q, addv.position);
    std::memcpy(addv.colour, colour, 4);
    Transform(g.Matrix(5), nn, addv.normal);
    Transform(g.Matrix(6), m, addv.blurPosition);
    std::memcpy(addv.texture, p, 3 * sizeof(double));   // the unmapped position
    g.Request(PlugCode("ADDV"), int32_t(sizeof addv), &addv);
    return addv.vertexNumber;
}

void AddFace(Generation& g, const uint8_t colour[4], int count, const int32_t v[4]) {
    HostAddFacetRecord addf{};
    addf.instance = g.instance;
    std::memcpy(addf.colour, colour, 4);
    addf.vertexCount = int16_t(count);
    for (int i = 0; i < 4; ++i) addf.vertices[i] = v[i];
    g.Request(PlugCode("ADDF"), int32_t(sizeof addf), &addf);
}

void BuiltInGrain(Generation& g, const Shape& shape, int32_t c, int32_t r) {
    Values v = PixelValues(g, c, r);
    if (v.current == 0.0) return;
    const double grid[3] = {c - g.width / 2.0, 0.0, (g.height - r - 1) - g.height / 2.0};
    int32_t numbers[20] = {};
    for (int i = 0; i < shape.vertexCount && g.error == 0; ++i) {
        const Vertex& sv = shape.vertices[i];
        double p0[3], pp[3], pn[3], motion[3];
        Place(g, grid, sv.x, sv.y, sv.z, v.current, p0);
        Place(g, grid, sv.x, sv.y, sv.z, v.previous, pp);
        Place(g, grid, sv.x, sv.y, sv.z, v.next, pn);
        MotionPoint(p0, pp, pn, motion);
        const double normal[3] = {sv.nx, sv.ny, sv.nz};
        numbers[i] = AddVertex(g, p0, v.colour, normal, motion);
    }
    for (int f = 0; f < shape.faceCount && g.error == 0; ++f) {
        const Face& face = shape.faces[f];
        int32_t vertices[4] = {};
        for (int i = 0; i < face.count; ++i) vertices[i] = numbers[face.v[i]];
        AddFace(g, v.colour, face.count, vertices);
    }
}

void CustomGrain(Generation& g, int32_t c, int32_t r) {
    Values v = PixelValues(g, c, r);
    if (v.current == 0.0) return;
    const double grid[3] = {c - g.width / 2.0, 0.0, (g.height - r - 1) - g.height / 2.0};
    int32_t base = 0;
    for (uint32_t i = 1; i <= g.source.vertexCount && g.error == 0; ++i) {
        HostGetVertexRecord getv{};
        getv.instance = g.instance;
        getv.group = g.source.group;
        getv.number = i;
        if (g.Request(PlugCode("GETV"), int32_t(sizeof getv), &getv) != 0) return;
        double local[3], normal[3];
        Transform(g.inverse[0], getv.position, local);
        Transform(g.inverse[1], getv.normal, normal);
        double p0[3], motion[3];
        Place(g, grid, local[0], local[1], local[2], v.current, p0);
        if (g.flags & (1u << 28)) {
            double pp[3], pn[3];
            Place(g, grid, local[0], local[1], local[2], v.previous, pp);
            Place(g, grid, local[0], local[1], local[2], v.next, pn);
            MotionPoint(p0, pp, pn, motion);
        } else {
            std::memcpy(motion, p0, sizeof motion);
        }
        int32_t number = AddVertex(g, p0, getv.colour, normal, motion);
        if (i == 1) base = number - 1;
    }
    for (uint32_t j = 1; j <= g.source.facetCount && g.error == 0; ++j) {
        HostGetFacetRecord getf{};
        getf.instance = g.instance;
        getf.group = g.source.group;
        getf.number = j;
        if (g.Request(PlugCode("GETF"), int32_t(sizeof getf), &getf) != 0) return;
        const int count = getf.vertexCount == 3 ? 3 : 4;
        if (getf.vertexCount != 3 && getf.vertexCount != 4) continue;   // the grains are made of polygons
        int32_t vertices[4];
        for (int i = 0; i < 4; ++i) vertices[i] = getf.vertices[i] != 0 ? getf.vertices[i] + base : 0;
        uint8_t colour[4];
        std::memcpy(colour, &getf.colour, 4);
        AddFace(g, colour, count, vertices);
    }
}

void Progress(Generation& g, float fraction, int32_t count) {
    g.status.fraction = fraction;
    g.status.currentValue = count;
    g.Request(PlugCode("STAT"), int32_t(sizeof g.status), &g.status);
}

void SetCounted(uint8_t out[256], const char* text) {
    size_t n = std::strlen(text);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

void BuildMesh(Generation& g) {
    const int32_t total = g.width * g.height;
    g.status = HostStatusRec{};
    g.status.instance = g.instance;
    SetCounted(g.status.text1, "Point");
    SetCounted(g.status.text2, "Creating Mesh");
    g.status.firstValue = 0;
    g.status.lastValue = total;
    g.status.started = 0;
    Progress(g, 0.0f, 0);
    int32_t n = 0;
    for (int32_t r = g.height - 1; r >= 0 && g.error == 0; --r) {
        for (int32_t c = 0; c < g.width && g.error == 0; ++c) {
            ++n;
            const int32_t shape = Field<int32_t>(g.params, param::kShape);
            if (shape == kCustomShape) {
                if (!g.hasSource) {
                    g.error = kImageFileError;
                    return;
                }
                CustomGrain(g, c, r);
            } else {
                BuiltInGrain(g, kShapes[shape >= 0 && shape < 6 ? shape : 5], c, r);
            }
            if (g.error == 0 && g.status.started <= 0) Progress(g, float(n) / float(total), n);
        }
    }
    if (g.error == 0) Progress(g, 1.0f, total);
}

}  // namespace

bool InvertMatrix(const double m[16], double inverse[16]) {
    double a[4][4];
    int order[4];
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        order[i] = i;
        scale[i] = 0.0;
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i * 4 + j];
            scale[i] = std::fmax(scale[i], std::fabs(a[i][j]));
        }
        if (!(scale[i] > 0.0)) return false;
    }
    for (int k = 0; k < 3; ++k) {
        int pivot = k;
        double best = -1.0;
        for (int i = k; i < 4; ++i) {
            double ratio = std::fabs(a[order[i]][k]) / scale[order[i]];
            if (ratio > best) best = ratio, pivot = i;
        }
        std::swap(order[k], order[pivot]);
        const double p = a[order[k]][k];
        if (!(std::fabs(p) > 1e-300) || !std::isfinite(p)) return false;
        for (int i = k + 1; i < 4; ++i) {
            double f = a[order[i]][k] / p;
            a[order[i]][k] = f;
            for (int j = k + 1; j < 4; ++j) a[order[i]][j] -= f * a[order[k]][j];
        }
    }
    if (!(std::fabs(a[order[3]][3]) > 1e-300)) return false;
    for (int col = 0; col < 4; ++col) {
        double y[4], x[4];
        for (int i = 0; i < 4; ++i) {
            double s = order[i] == col ? 1.0 : 0.0;
            for (int j = 0; j < i; ++j) s -= a[order[i]][j] * y[j];
            y[i] = s;
        }
        for (int i = 3; i >= 0; --i) {
            double s = y[i];
            for (int j = i + 1; j < 4; ++j) s -= a[order[i]][j] * x[j];
            x[i] = s / a[order[i]][i];
        }
        for (int i = 0; i < 4; ++i) inverse[i * 4 + col] = x[i];
    }
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(inverse[i])) return false;
    return true;
}

int32_t GenerateMesh(int32_t size, void* record) {
    if (record == nullptr || size < int32_t(sizeof(PlugGenmRecord))) return kPlugBadParameters;
    auto* genm = static_cast<PlugGenmRecord*>(record);
    if (genm->header.callback == nullptr) return kPlugBadParameters;
    if (int32_t result = EnsureBlocks(&genm->header, false, false); result != 0) return result;
    Generation g;
    g.params = static_cast<uint8_t*>(genm->header.controlData);
    g.work = static_cast<uint8_t*>(genm->header.pluginData);
    g.callback = genm->header.callback;
    g.instance = genm->header.instance;
    g.flags = genm->flags;
    SetField<uint32_t>(g.work, work::kFlags, genm->flags);
    if (g.work[work::kNoFrame] != 0) return kPlugNoError;
    g.width = Field<int32_t>(g.params, param::kWidth);
    g.height = Field<int32_t>(g.params, param::kHeight);
    if (g.width == 0 && g.height == 0) return kPlugNoError;
    // The sizes come from the saved block: every slot's picture must lie inside its buffer.
    if (g.width <= 0 || g.height <= 0) return kPlugNoError;
    for (size_t slot : {work::kCurrentSlot, work::kPreviousSlot, work::kNextSlot}) {
        const uint8_t s = g.work[slot];
        if ((s & work::kSlotIndexMask) > 2) return kPlugNoError;
        const int64_t bytes = int64_t(g.width) * g.height * ((s & work::kSlotAlpha) ? 4 : 3);
        if (bytes > kBufferBytes) return kPlugNoError;
    }
    const double time = Field<double>(g.work, work::kTime), step = Field<double>(g.work, work::kStep);
    SetField<double>(g.work, work::kPrevious, time - step);
    SetField<double>(g.work, work::kCurrent, time);
    SetField<double>(g.work, work::kNext, time + step);

    if (genm->childrenDone > 0 && Field<int32_t>(g.params, param::kShape) == kCustomShape) {
        g.source.instance = g.instance;
        g.source.number = 1;
        int32_t answer = g.callback(PlugCode("GETG"), int32_t(sizeof g.source), &g.source);
        if (answer != 0) return answer;
        // A source whose placement cannot be undone gives no grains.
        for (int m = 0; m < 3; ++m)
            if (!InvertMatrix(g.Matrix(m + 1), g.inverse[m])) return kPlugNoError;
        g.hasSource = g.source.group != nullptr;
    }
    BuildMesh(g);
    return g.error;
}

}  // namespace grain
