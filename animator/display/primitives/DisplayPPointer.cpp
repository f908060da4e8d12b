#include "animator/display/primitives/DisplayPPointer.h"

#include <cmath>
#include <utility>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"

namespace {

constexpr float kRadians = 0.017453292f;

// Cap fan and side triangles; the side triangles end at `tipOf(k)`. Sides are reversed once here
// (the cone is built along z), so every normal faces outwards.
template <class Tip>
DLPolygonArray* BuildCone(const DLVectorArray* points, Tip tipOf) {
    DLPolygonArray* polygons = DL_NewPolygonArray(0);
    DL_BeginPolygons(polygons);
    auto add = [&](int32_t a, int32_t b, int32_t c, DLFlip flip) {
        DL_AddPolygonVertex(&polygons, a);
        DL_AddPolygonVertex(&polygons, b);
        DL_AddPolygonVertex(&polygons, c);
        DL_ComputePolygonNormalFlip(DL_ClosePolygon(&polygons), points, flip);
    };
    for (int32_t k = 1; k <= 10; ++k) add(0, k, k == 10 ? 1 : k + 1, DLFlip::No);
    for (int32_t k = 1; k <= 10; ++k) add(10 + k, k == 10 ? 11 : 11 + k, tipOf(k), DLFlip::Yes);
    DL_EndPolygons(&polygons);
    return polygons;
}

}  // namespace

DisplayPPointer::DisplayPPointer() : DisplayPPointer(0) {}

DisplayPPointer::DisplayPPointer(int32_t mode) : DisplayPrimitive(mode, true) {
    points = DL_NewVectorArray(22, kDLFloatTriples);
    BuildOutlineMesh();
    polygons = BuildCone(points, [](int32_t) { return 21; });
    shadedPoints = DL_NewVectorArray(31, kDLFloatTriples);
    BuildShadedMesh();
    shadedPolygons = BuildCone(shadedPoints, [](int32_t k) { return 20 + k; });
    RebuildLinks();
    RefreshBounds();
}

DisplayPPointer::~DisplayPPointer() {
    DL_FreeVectorArray(&shadedPoints);
    DL_FreeVectorArray(&shadedNormals);
    DL_FreePolygonArray(&shadedPolygons);
}

namespace {

// Writes centre, the ring twice and `tips` tip points; `shaded` swaps the ring's sine and cosine on x.
void WriteCone(DLVectorArray* array, int32_t axis, float length, float offset, int32_t tips, bool shaded) {
    if (axis < 0 || axis > 2) return;
    const double b = offset > 0 ? -length : length;
    const double r = std::fabs(length) * 0.25;
    auto put = [&](int32_t i, double along, double s, double c) {
        double p[3];
        if (axis == 0) p[0] = along, p[1] = shaded ? c : s, p[2] = shaded ? s : c;
        else if (axis == 1) p[0] = s, p[1] = along, p[2] = c;
        else p[0] = s, p[1] = c, p[2] = along;
        DL_VectorSet(array, i, p);
    };
    put(0, b, 0, 0);
    for (int32_t k = 0; k < 10; ++k) {
        const float t = float(36 * k) * kRadians;
        const double s = r * std::sin(t), c = r * std::cos(t);
        put(1 + k, b, s, c);
        put(11 + k, b, s, c);
    }
    for (int32_t i = 0; i < tips; ++i) put(21 + i, 0, 0, 0);
}

}  // namespace

void DisplayPPointer::BuildOutlineMesh() { WriteCone(points, axis, length, offset, 1, false); }
void DisplayPPointer::BuildShadedMesh() { WriteCone(shadedPoints, axis, length, offset, 10, true); }

void DisplayPPointer::Rebuild() {
    BuildOutlineMesh();
    BuildShadedMesh();
    DL_ComputePolygonNormals(polygons, points);
    DL_ComputePolygonNormals(shadedPolygons, shadedPoints);
    RefreshBounds();
}

void DisplayPPointer::SetLength(float value) {
    if (value == length) return;
    length = value;
    Rebuild();
}

void DisplayPPointer::SetOffset(float value, int32_t newAxis) {
    if (value == offset && newAxis == axis) return;
    offset = value, axis = newAxis;
    Rebuild();
}

void DisplayPPointer::SetShape(float newOffset, float newLength, int32_t newAxis) {
    if (newOffset == offset && newLength == length && newAxis == axis) return;
    offset = newOffset, length = newLength, axis = newAxis;
    Rebuild();
}

const double (*DisplayPPointer::OffsetAlongAxis(const double (*matrix)[4], double out[4][4]) const)[4] {
    if (offset == 0.0f) return matrix;
    float along[3] = {0, 0, 0};
    if (axis >= 0 && axis <= 2) along[axis] = offset;
    return OffsetMatrix(matrix, along, out);
}

bool DisplayPPointer::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    const bool shaded = drawMode >= 7 && drawMode <= 9;
    if (shaded) {
        std::swap(points, shadedPoints);
        std::swap(normals, shadedNormals);
        std::swap(polygons, shadedPolygons);
    }
    // The arrays go back on every exit, so an exception never leaves the meshes swapped.
    struct SwapBack {
        DisplayPPointer& self;
        bool on;
        ~SwapBack() {
            if (!on) return;
            std::swap(self.points, self.shadedPoints);
            std::swap(self.normals, self.shadedNormals);
            std::swap(self.polygons, self.shadedPolygons);
        }
    } back{*this, shaded};
    double moved[4][4];
    return DisplayPrimitive::Draw(view, list, OffsetAlongAxis(matrix, moved), colour);
}

bool DisplayPPointer::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                               const FWRect& rect) {
    double moved[4][4];
    return DisplayPrimitive::PickRect(view, list, OffsetAlongAxis(matrix, moved), rect);
}

int32_t DisplayPPointer::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                   const FWPoint& point) {
    double moved[4][4];
    return DisplayPrimitive::PickPoint(view, list, OffsetAlongAxis(matrix, moved), point);
}
