// The sphere gizmo: a latitude-longitude ball of a given diameter (motion-path points, ball handles),
// shifted by an offset in the caller's model units when drawn and picked; kept 5 pixels per unit wide.
#pragma once
#include "animator/display/primitives/DisplayPrimitive.h"

class DisplayPSphere : public DisplayPrimitive {
public:
    DisplayPSphere();
    explicit DisplayPSphere(int32_t drawMode);
    // n points per row and n latitude bands (n + 1 rows); n is at least 2.
    DisplayPSphere(int32_t drawMode, int32_t n);

    // The polygon normals keep the length they got at construction.
    void SetSize(float size);
    // Stores the offset; rewrites the points only when the size changed.
    void SetShape(float x, float y, float z, float size);

    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
    bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) override;
    int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                      const FWPoint& point) override;

    float size = 1.0f;
    float offset[3] = {0, 0, 0};
    int32_t segments = 20;
    int32_t rings = 20;

private:
    void WritePoints();
};
