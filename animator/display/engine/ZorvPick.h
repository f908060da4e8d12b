// Software picking and facing tests shared by both engines: is a primitive of up to four model-space
// vertices under a pick point or inside a pick rectangle, and would a face be culled. No pixels are read.
//
// Pick space: the camera's look-at view (eye, the negated direction, up: eye-space z grows in front of
// the eye) after the model matrix; orthographic cameras then scale to pixels and move the origin to the
// port's centre, so x and y are port pixels (top left, y down) and z is kept.
#pragma once

#include "animator/display/engine/ZorvRecords.h"
#include "framework/util/FWRect.h"

namespace Engine3D {

// The camera's view matrix in pick space (also the software engine's eye space).
Zorv_Matrix Zorv_EyeViewMatrix(const Zorv_Camera& camera);

class Zorv_PickHelper {
public:
    explicit Zorv_PickHelper(const FWRect& portRect);

    void SetCamera(const Zorv_Camera& camera);
    void SetModelMatrix(const Zorv_Matrix& matrix);
    // Rebuilds the pick matrices when the camera or the model changed since the last call.
    void Update();

    // point: port pixels from the top-left corner. 1 vertex: hit within 2 pixels (the vertex itself is
    // the hit); 2: a segment within sqrt(10) pixels, between its ends; 3 or 4: inside the polygon by the
    // even-odd rule. A perspective camera projects points and segments to pixels and tests them the
    // same way; its polygons are hit only in front of the near plane. hit is the model-space point.
    bool PickPoint(const Zorv_Point2D& point, Zorv_Point& hit, const Zorv_Point* vertices, int count);
    // Every vertex inside the rectangle (edges included); with a perspective camera also in front of
    // the near plane. Counts other than 1..4 never hit.
    bool PickRect(const Zorv_Point2D& topLeft, const Zorv_Point2D& bottomRight, const Zorv_Point* vertices,
                  int count);
    // Depth of a model-space point: its pick-space z (eye-space distance along the view).
    float Depth(const Zorv_Point& point);

    // Port pixels of a model-space point and its eye depth; false when a perspective camera puts it
    // nearer than the near plane.
    bool ToPixels(const Zorv_Point& point, Zorv_Point& pixels);

private:
    FWRect portRect;
    float horizontalFactor = 1.0f;   // perspective: pixels per eye unit at depth 1, x and y
    float verticalFactor = 1.0f;
    Zorv_Matrix projection;          // model space to pick space
    Zorv_Matrix inverse;
    Zorv_Matrix model;
    bool modelChanged = true;
    Zorv_Camera camera;
    Zorv_Matrix view;
    bool cameraChanged = true;
};

class Zorv_CullHelper {
public:
    void SetCamera(const Zorv_Camera& camera);
    void SetModelMatrix(const Zorv_Matrix& matrix);
    // Mode 0 and unknown modes: false. The normal goes through the normal matrix; perspective: the value
    // is the eye-space point . normal, orthographic: the normal's z. Mode 1: value > 0; mode 2: value <= 0.
    bool IsCulled(int32_t cullMode, const Zorv_Point& point, const Zorv_Point& normal);

private:
    Zorv_Matrix model;
    bool matrixChanged = true;
    Zorv_Camera camera;
    Zorv_Matrix view;
    bool cameraChanged = true;
    double normalMatrix[4][4];
    double modelview[4][4];
};

// The facing value test of both engines on double matrices in storage order (translation in row 3).
bool Zorv_FacingCulled(int32_t cullMode, bool perspective, const double modelview[4][4],
                       const double normalMatrix[4][4], const Zorv_Point& point, const Zorv_Point& normal);

} // namespace Engine3D
