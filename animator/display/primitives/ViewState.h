// The view state: which pixels a 3D view occupies, which kind of view it is, how plane coordinates map
// to pixels, and the world-to-view matrix its 3-D drawing uses; conversions between pixels, the view
// plane and the world; rounding and grid snapping; and the hand-off of the view to an engine's camera.
//
// Sections: record; construction and camera; setters; getters; conversions; rounding and snapping.
//
// View kinds (`axis`), with the plane point (u right, w up) of a world point (x, y, z):
//   0 none (x, y); 1 orthographic along -Y (x, z); 2 along -X (z, y); 3 along +Z (x, y);
//   4 along +Y (x, z); 5 along +X (z, y); 6 along -Z (x, y); 7 camera (x/z, y/z of a camera-frame
//   point); 8 orthographic along `orientation` (x, y); 9 oblique (x + z/2, y + z/2); others as 8.
// Matrices are row-vector matrices: a point p maps to p times the matrix, the translation in the last row.
// Every setter that changes what the frame depends on recomputes `matrix`, except View_SetScale,
// View_SetExtent and View_SetAspect, which leave that to the caller's next recomputing setter.
#pragma once
#include <cstdint>

#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/geometry/DLBounds.h"
#include "framework/util/FWRect.h"

// ---- Record -------------------------------------------------------------------------------------------------
struct ViewState {
    FWRect frame;              // the view's pixels
    FWRect content;            // where View_FitBox fits (the dialogs inset the frame by 15 pixels)
    int32_t axis;              // view kind; default 3
    float limitsV;             // the plane rectangle of the displayed content: bottom,
    float limitsH;             // left,
    float limitsHeight;        // height
    float limitsWidth;         // and width
    float originV;             // orthographic: plane w of the bottom edge; camera: pixel row of the centre
    float originH;             // orthographic: plane u of the left edge; camera: pixel column of the centre
    float extentHeight;        // orthographic: frame height / scale (camera views keep 0)
    float extentWidth;         // orthographic: frame width / scale
    float scale;               // orthographic: pixels per plane unit; camera: focal length in pixels
    float aspect;              // camera: horizontal pixels per unit = scale / aspect
    double matrix[4][4];       // world to view, from View_UpdateMatrix
    double orientation[4][4];  // world to camera for kinds 7 and above
};

// Scales are kept within these (the single-precision values nearest to 1e-25 and 1e25).
inline constexpr float kViewMinScale = 1e-25f;
inline constexpr float kViewMaxScale = 1e25f;

// ---- Construction and camera ----------------------------------------------------------------------------------
void View_Init(ViewState* view);
void View_UpdateMatrix(const ViewState* view, double matrix[4][4]);
// Eye, depth axis D and up vector U of the view's kind.
void View_GetFrame(const ViewState* view, Engine3D::Zorv_Point* eye, Engine3D::Zorv_Point* depth, Engine3D::Zorv_Point* up);
void View_GetFrustum(const ViewState* view, float* right, float* top, float* left, float* bottom);
// Writes the perspective flag, position, direction, up and frustum; leaves near and far.
void View_FillCamera(const ViewState* view, Engine3D::Zorv_Camera* camera);
// The engine's camera with the view's frame and frustum.
void View_ApplyCamera(const ViewState* view, Engine3D::Zorv_Engine* engine);
// As View_ApplyCamera, with near and far (and the eye of the orthographic kinds) fitted to the bounds;
// the bounds record is not changed.
void View_ApplyCameraForBounds(const ViewState* view, Engine3D::Zorv_Engine* engine, const DLBounds* bounds);

// ---- Setters ------------------------------------------------------------------------------------------------------
// Mode 0: extents follow the frame at the same scale; 1: rescale about the centre; others: rectangles only.
void View_SetRects(ViewState* view, const FWRect& frame, const FWRect& content, int32_t mode);
// Fits the plane box {u0, w0, u1, w1} (null: the limits) into the content rectangle.
void View_FitBox(ViewState* view, const float* box);
// Scale / factor, centred on (u, w); refused outside the scale range or with empty limits.
void View_ZoomAbout(ViewState* view, float u, float w, float factor);
void View_SetScaleAt(ViewState* view, float u, float w, float scale);
void View_ZoomToRect(ViewState* view, const FWRect& rect);
void View_Pan(ViewState* view, const FWPoint& offset);
void View_SetOrigin(ViewState* view, float h, float v);
void View_SetOriginAndScale(ViewState* view, float h, float v, float scale);
void View_SetScale(ViewState* view, float scale);                   // no recompute
void View_SetExtent(ViewState* view, float width, float height);    // no recompute
void View_SetAspect(ViewState* view, float aspect);                 // no recompute
void View_SetLimits(ViewState* view, const float* box);             // {u0, w0, u1, w1}
// Limits around the plane points of the record's corners (a flat side widened by 0.5 each way). An
// empty record leaves the limits as they were.
void View_SetLimitsFromBounds(ViewState* view, const DLBounds* bounds);
void View_SetAxis(ViewState* view, int32_t axis);
void View_SetOrientation(ViewState* view, const double matrix[4][4]);
void View_ResetOrientation(ViewState* view);
// Moves the origin so the view still touches the limits; true when it moved anything.
bool View_KeepInLimits(ViewState* view);

// ---- Getters -----------------------------------------------------------------------------------------------------
int32_t View_GetAxis(const ViewState* view);
float* View_GetScale(const ViewState* view, float* scale);
float* View_GetAspect(const ViewState* view, float* aspect);
void View_GetOrigin(const ViewState* view, float* h, float* v);
void View_GetTopLeft(const ViewState* view, float* u, float* w);
void View_GetExtent(const ViewState* view, float* width, float* height);
void View_GetCentre(const ViewState* view, float* u, float* w);
void View_GetLimitsOrigin(const ViewState* view, float* u, float* w);
void View_GetLimitsSize(const ViewState* view, float* width, float* height);
void View_GetLimitsCentre(const ViewState* view, float* u, float* w);
void View_GetMatrix(const ViewState* view, double matrix[4][4]);
void View_GetOrientation(const ViewState* view, double matrix[4][4]);
// The near clipping distance of camera views: one value for the whole program (0.1f at start).
double View_GetNearClip();
void View_SetNearClip(double distance);

// ---- Conversions ---------------------------------------------------------------------------------------------------
// The Raw forms take the view's numbers unpacked: originH, originV, extentWidth, extentHeight, scale,
// aspect, axis.
void View_PixelToPlane(const ViewState* view, float h, float v, float* u, float* w);
void View_PixelToPlaneRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float h, float v, float* u, float* w);
void View_PlaneToPixel(const ViewState* view, float u, float w, float* h, float* v);
void View_PlaneToPixelRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float u, float w, float* h, float* v);
// Replaces the in-plane coordinates of the point (the depth stays; a camera point keeps its z and, for
// z > 0, has x and y scaled by it).
void View_PixelToPoint(const ViewState* view, float h, float v, double point[3]);
void View_PixelToPointRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float h, float v, const double source[3], double destination[3]);
void View_PointToPixel(const ViewState* view, float* h, float* v, const double point[3]);
void View_PointToPixelRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, const double point[3], float* h, float* v);

// ---- Rounding and snapping --------------------------------------------------------------------------------------------
void View_RoundPoint(const ViewState* view, double point[3]);
void View_SnapInPlane(const ViewState* view, const double origin[3], const double step[3], double point[3]);
void View_SnapDepth(const ViewState* view, const double origin[3], const double step[3], double point[3]);
