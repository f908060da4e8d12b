// The cube gizmo: an axis-aligned cube about its own origin (handle blocks, key markers, light icons),
// shifted by an offset in the caller's model units when drawn and picked; kept 5 pixels per unit wide.
#pragma once
#include "animator/display/primitives/DisplayPrimitive.h"

class DisplayPCube : public DisplayPrimitive {
public:
    DisplayPCube();
    explicit DisplayPCube(int32_t drawMode);

    void SetSize(float size);
    void SetOffset(float x, float y, float z);
    void SetOffsetAndSize(float x, float y, float z, float size);
    // Callers that place the cube name the offset its position.
    void SetPosition(float x, float y, float z) { SetOffset(x, y, z); }

    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
    bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) override;
    int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                      const FWPoint& point) override;

    float size = 1.0f;
    float offset[3] = {0, 0, 0};

private:
    void WritePoints();
};
