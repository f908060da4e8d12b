// The pointer gizmo: an arrow head (a closed cone) whose tip sits `offset` model units along an axis and
// which points away from the origin, kept at its size on screen. Two meshes of the same cone: the
// outline mesh (the base arrays, with edges) for the unshaded modes, all picks and the bounds, and a
// shaded mesh with a tip point per side for modes 7 to 9.
#pragma once
#include "animator/display/primitives/DisplayPrimitive.h"

class DisplayPPointer : public DisplayPrimitive {
public:
    DisplayPPointer();
    explicit DisplayPPointer(int32_t drawMode);
    ~DisplayPPointer() override;

    void SetLength(float length);
    void SetOffset(float offset, int32_t axis);
    void SetShape(float offset, float length, int32_t axis);
    // The names the icons call them by.
    void SetHeadSize(float length) { SetLength(length); }
    void SetSize(float offset, float length, int32_t axis) { SetShape(offset, length, axis); }

    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
    bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) override;
    int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                      const FWPoint& point) override;

    int32_t axis = 2;
    float length = 1.0f;
    float offset = 0.0f;
    DLVectorArray* shadedPoints = nullptr;      // owned
    DLVectorArray* shadedNormals = nullptr;     // owned, stays null
    DLPolygonArray* shadedPolygons = nullptr;   // owned

private:
    void BuildOutlineMesh();
    void BuildShadedMesh();
    void Rebuild();
    // The caller's matrix moved by the offset along the axis first.
    const double (*OffsetAlongAxis(const double (*matrix)[4], double out[4][4]) const)[4];
};
