#include "animator/display/primitives/DisplayPLine.h"

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"

namespace {

// One two-point polygon without a normal and no links.
void BuildTwoPointPolygon(DLPolygonArray*& polygons) {
    polygons = DL_NewPolygonArray(0);
    DL_BeginPolygons(polygons);
    DL_AddPolygonVertex(&polygons, 0);
    DL_AddPolygonVertex(&polygons, 1);
    DL_ClosePolygon(&polygons);
    DL_EndPolygons(&polygons);
}

}  // namespace

DisplayPTwoPoint::DisplayPTwoPoint(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(2, kDLFloatTriples);
}

void DisplayPTwoPoint::Ends(float a[3], float b[3]) const {
    DL_VectorAt(points, 0, a);
    DL_VectorAt(points, 1, b);
}

bool DisplayPTwoPoint::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                const FWRect& rect) {
    float a[3], b[3];
    Ends(a, b);
    return PickSegment(view, list, matrix, a, b, nullptr, &rect);
}

int32_t DisplayPTwoPoint::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                    const FWPoint& point) {
    float a[3], b[3];
    Ends(a, b);
    return PickSegment(view, list, matrix, a, b, &point, nullptr) ? 1 : 0;
}

// ---- Line --------------------------------------------------------------------------------------------------

DisplayPLine::DisplayPLine() : DisplayPLine(0) {}

DisplayPLine::DisplayPLine(int32_t mode) : DisplayPTwoPoint(mode) {
    axis = 2, length = 0.0f;
    SetLength(1.0f, 2);
    BuildTwoPointPolygon(polygons);
}

void DisplayPLine::SetLength(float value, int32_t newAxis) {
    if (value == length && newAxis == axis) return;
    length = value, axis = newAxis;
    SetPoint(0, 0, 0, 0);
    boundsMin[0] = boundsMin[1] = boundsMin[2] = 0.0f;
    if (axis < 0 || axis > 2) return;
    double end[3] = {0, 0, 0};
    end[axis] = length;
    DL_VectorSet(points, 1, end);
    boundsMax[0] = float(end[0]), boundsMax[1] = float(end[1]), boundsMax[2] = float(end[2]);
}

// ---- Segment -----------------------------------------------------------------------------------------------

DisplayPSegment::DisplayPSegment() : DisplayPSegment(0) {}

DisplayPSegment::DisplayPSegment(int32_t mode) : DisplayPTwoPoint(mode) {
    SetAlongAxis(0, 0, 0, 1.0f, 2);
    BuildTwoPointPolygon(polygons);
}

void DisplayPSegment::SetEnds(float x0, float y0, float z0, float x1, float y1, float z1) {
    if (x0 != start[0] || y0 != start[1] || z0 != start[2] || x1 != end[0] || y1 != end[1] || z1 != end[2]) {
        start[0] = x0, start[1] = y0, start[2] = z0;
        end[0] = x1, end[1] = y1, end[2] = z1;
        SetPoint(0, x0, y0, z0);
        SetPoint(1, x1, y1, z1);
    }
    RefreshBounds();
}

void DisplayPSegment::SetAlongAxis(float x0, float y0, float z0, float value, int32_t onAxis) {
    if (onAxis == 0) SetEnds(x0, y0, z0, value, 0, 0);
    else if (onAxis == 1) SetEnds(x0, y0, z0, 0, value, 0);
    else SetEnds(x0, y0, z0, 0, 0, value);
}

// ---- Vector ------------------------------------------------------------------------------------------------

DisplayPVector::DisplayPVector() : DisplayPVector(0) {}

DisplayPVector::DisplayPVector(int32_t mode) : DisplayPTwoPoint(mode) {
    SetTip(0, 0, 1.0f);
    BuildTwoPointPolygon(polygons);
}

void DisplayPVector::SetTip(float x, float y, float z) {
    if (x == tip[0] && y == tip[1] && z == tip[2]) return;
    tip[0] = x, tip[1] = y, tip[2] = z;
    SetPoint(0, 0, 0, 0);
    SetPoint(1, x, y, z);
    RefreshBounds();
}
