// Straight-line gizmos picked as engine lines rather than as polygons: the line from the origin along an
// axis (camera and light icons, manipulators), the segment between two free points (motion paths,
// deformer handles) and the vector from the origin to a tip.
#pragma once
#include "animator/display/primitives/DisplayPrimitive.h"

// Base of the three: a two-point mesh with one two-point polygon; the picks answer 1 or 0.
class DisplayPTwoPoint : public DisplayPrimitive {
public:
    bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) override;
    int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                      const FWPoint& point) override;

protected:
    explicit DisplayPTwoPoint(int32_t drawMode);
    void Ends(float a[3], float b[3]) const;
};

class DisplayPLine : public DisplayPTwoPoint {
public:
    DisplayPLine();
    explicit DisplayPLine(int32_t drawMode);
    // Point 1 at the signed length on axis 0, 1 or 2 (another axis is stored but moves nothing). The
    // box is point 0 to point 1 as they stand, whatever the sign.
    void SetLength(float length, int32_t axis);

    int32_t axis = 2;
    float length = 0.0f;
};

class DisplayPSegment : public DisplayPTwoPoint {
public:
    DisplayPSegment();
    explicit DisplayPSegment(int32_t drawMode);
    // The box is refreshed even when the ends are the stored ones.
    void SetEnds(float x0, float y0, float z0, float x1, float y1, float z1);
    // From the start to the point at the length on an axis through the origin (axes other than 0, 1: z).
    void SetAlongAxis(float x0, float y0, float z0, float length, int32_t axis);

    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
};

class DisplayPVector : public DisplayPTwoPoint {
public:
    DisplayPVector();
    explicit DisplayPVector(int32_t drawMode);
    void SetTip(float x, float y, float z);

    float tip[3] = {0, 0, 0};
};
