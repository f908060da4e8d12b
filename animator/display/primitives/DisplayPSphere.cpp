#include "animator/display/primitives/DisplayPSphere.h"

#include <algorithm>
#include <cmath>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

DisplayPSphere::DisplayPSphere() : DisplayPSphere(0, 20) {}
DisplayPSphere::DisplayPSphere(int32_t mode) : DisplayPSphere(mode, 20) {}

DisplayPSphere::DisplayPSphere(int32_t mode, int32_t n) : DisplayPrimitive(mode, true) {
    // Fewer than two points a row would divide the longitude step by zero.
    segments = rings = std::max(n, 2);
    screenSize = 5.0f;
    points = DL_NewVectorArray((rings + 1) * segments, kDLFloatTriples);
    WritePoints();
    BeginPolygons();
    const int32_t c = segments;
    auto add = [&](int32_t a, int32_t b, int32_t d, int32_t e) {
        DL_AddPolygonVertex(&polygons, a);
        DL_AddPolygonVertex(&polygons, b);
        DL_AddPolygonVertex(&polygons, d);
        DL_AddPolygonVertex(&polygons, e);
        DLPolygonRecord* record = DL_ClosePolygon(&polygons);
        // The normal is twice the face centre: outward, about unit length for the unit diameter.
        float centre[3];
        DL_PolygonCentreF(record, points, centre);
        for (int32_t k = 0; k < 3; ++k) record->normal[k] = 2.0f * centre[k];
    };
    for (int32_t i = 0; i < rings; ++i) {
        for (int32_t j = 0; j < c - 1; ++j) {
            const int32_t a = i * c + j;
            add(a, a + 1, a + c + 1, a + c);
        }
        add(c * (i + 1) - 1, c * i, c * (i + 1), c * (i + 2) - 1);
    }
    EndPolygons();
}

void DisplayPSphere::WritePoints() {
    const float r = size / 2;
    const float latitudeStep = 180.0f / float(rings);
    const float longitudeStep = 360.0f / float(segments - 1);
    float latitude = -90.0f;
    int32_t index = 0;
    for (int32_t i = 0; i <= rings; ++i, latitude += latitudeStep) {
        const float b = latitude * kDegreesToRadians;
        float longitude = 0.0f;
        for (int32_t j = 0; j < segments; ++j, longitude += longitudeStep) {
            const float l = longitude * kDegreesToRadians;
            SetPoint(index++, -r * std::cos(b) * std::sin(l), -r * std::sin(b), r * std::cos(b) * std::cos(l));
        }
    }
    RefreshBounds();
}

void DisplayPSphere::SetSize(float value) {
    if (value == size) return;
    size = value;
    WritePoints();
}

void DisplayPSphere::SetShape(float x, float y, float z, float value) {
    if (x == offset[0] && y == offset[1] && z == offset[2] && value == size) return;
    offset[0] = x, offset[1] = y, offset[2] = z;
    SetSize(value);
}

bool DisplayPSphere::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    double moved[4][4];
    return DisplayPrimitive::Draw(view, list, OffsetMatrix(matrix, offset, moved), colour);
}

bool DisplayPSphere::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                              const FWRect& rect) {
    double moved[4][4];
    return DisplayPrimitive::PickRect(view, list, OffsetMatrix(matrix, offset, moved), rect);
}

int32_t DisplayPSphere::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                  const FWPoint& point) {
    double moved[4][4];
    return DisplayPrimitive::PickPoint(view, list, OffsetMatrix(matrix, offset, moved), point);
}
