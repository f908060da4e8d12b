#include "animator/display/primitives/DisplayPCube.h"

#include "animator/display/DLArrays.h"

namespace {

// Corner signs of the 24 points: four per face so that every face has its own corners.
constexpr int8_t kCubeCorners[24][3] = {
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},    // +z
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},   // -z
    {1, -1, -1},  {1, -1, 1},  {1, 1, 1},  {1, 1, -1},    // +x
    {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1},    // +y
    {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1},   // -x
    {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},   // -y
};

}  // namespace

DisplayPCube::DisplayPCube() : DisplayPCube(0) {}

DisplayPCube::DisplayPCube(int32_t mode) : DisplayPrimitive(mode, true) {
    screenSize = 5.0f;
    points = DL_NewVectorArray(24, kDLFloatTriples);
    WritePoints();
    BeginPolygons();
    AddPolygon({0, 1, 2, 3});       // +z
    AddPolygon({7, 6, 5, 4});       // -z
    AddPolygon({11, 10, 9, 8});     // +x
    AddPolygon({19, 18, 17, 16});   // -x
    AddPolygon({15, 14, 13, 12});   // +y
    AddPolygon({20, 21, 22, 23});   // -y
    EndPolygons();
}

void DisplayPCube::WritePoints() {
    const double h = size * 0.5;
    for (int32_t i = 0; i < 24; ++i) SetPoint(i, h * kCubeCorners[i][0], h * kCubeCorners[i][1], h * kCubeCorners[i][2]);
    RefreshBounds();
}

void DisplayPCube::SetSize(float value) {
    if (value == size) return;
    size = value;
    WritePoints();
}

void DisplayPCube::SetOffset(float x, float y, float z) {
    offset[0] = x, offset[1] = y, offset[2] = z;
}

void DisplayPCube::SetOffsetAndSize(float x, float y, float z, float value) {
    if (x == offset[0] && y == offset[1] && z == offset[2] && value == size) return;
    offset[0] = x, offset[1] = y, offset[2] = z;
    size = value;
    WritePoints();
}

bool DisplayPCube::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    double moved[4][4];
    return DisplayPrimitive::Draw(view, list, OffsetMatrix(matrix, offset, moved), colour);
}

bool DisplayPCube::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) {
    double moved[4][4];
    return DisplayPrimitive::PickRect(view, list, OffsetMatrix(matrix, offset, moved), rect);
}

int32_t DisplayPCube::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                const FWPoint& point) {
    double moved[4][4];
    return DisplayPrimitive::PickPoint(view, list, OffsetMatrix(matrix, offset, moved), point);
}
