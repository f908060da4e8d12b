#include "animator/display/primitives/ViewState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/M3D.h"
#include "util/NumericCore.h"

using Engine3D::Zorv_Camera;
using Engine3D::Zorv_Engine;
using Engine3D::Zorv_Point;

namespace {

double gNearClip = double(0.1f);

float FrameWidth(const ViewState* v) { return float(v->frame.right - v->frame.left); }
float FrameHeight(const ViewState* v) { return float(v->frame.bottom - v->frame.top); }

bool LimitsEmpty(const ViewState* v) { return v->limitsWidth <= 0.0f && v->limitsHeight <= 0.0f; }

float ClampScale(float s) { return s > kViewMaxScale ? kViewMaxScale : s < kViewMinScale ? kViewMinScale : s; }
bool ScaleInRange(float s) { return s >= kViewMinScale && s <= kViewMaxScale; }   // false for NaN

void ExtentsFromFrame(ViewState* v) {
    v->extentWidth = FrameWidth(v) / v->scale;
    v->extentHeight = FrameHeight(v) / v->scale;
}

void Recompute(ViewState* v) { View_UpdateMatrix(v, v->matrix); }

bool IsOrthographicAxis(int32_t axis) { return axis >= 1 && axis <= 6; }

// The plane point of a world point by the view kinds (the camera kind divides by z).
void PlanePoint(int32_t axis, const double p[3], double* u, double* w) {
    switch (axis) {
    case 1: case 4: *u = p[0], *w = p[2]; break;
    case 2: case 5: *u = p[2], *w = p[1]; break;
    case 7: *u = p[0] / p[2], *w = p[1] / p[2]; break;
    case 9: *u = p[0] + p[2] / 2, *w = p[1] + p[2] / 2; break;
    default: *u = p[0], *w = p[1]; break;
    }
}

double Round(double tolerance, double value) { return Math_RoundToTolerance(&tolerance, &value); }

void LookAt(const Zorv_Camera& c, double m[4][4]) {
    M3D_MatLookAt(m, c.eye.x, c.eye.y, c.eye.z, -double(c.direction.x), -double(c.direction.y), -double(c.direction.z),
                  c.up.x, c.up.y, c.up.z);
}

} // namespace

// ---- Construction and camera ----------------------------------------------------------------------------------
void View_Init(ViewState* view) {
    if (!view) return;
    view->frame = FWRect();
    view->content = FWRect();
    view->axis = 3;
    view->limitsV = view->limitsH = view->limitsHeight = view->limitsWidth = 0.0f;
    view->originV = view->originH = view->extentHeight = view->extentWidth = 0.0f;
    view->scale = 1.0f;
    view->aspect = 1.0f;
    M3D_MatIdentity(view->matrix);
    M3D_MatIdentity(view->orientation);
}

void View_GetFrame(const ViewState* view, Zorv_Point* eye, Zorv_Point* depth, Zorv_Point* up) {
    if (!view) return;
    const float cu = view->originH + view->extentWidth / 2, cw = view->originV + view->extentHeight / 2;
    switch (view->axis) {
    case 0: *eye = {0, 0, 0}, *depth = {0, 0, 1}, *up = {0, 1, 0}; return;
    case 1: *eye = {cu, 0, cw}, *depth = {0, -1, 0}, *up = {0, 0, 1}; return;
    case 2: *eye = {0, cw, cu}, *depth = {-1, 0, 0}, *up = {0, 1, 0}; return;
    case 3: *eye = {cu, cw, 0}, *depth = {0, 0, 1}, *up = {0, 1, 0}; return;
    case 4: *eye = {cu, 0, cw}, *depth = {0, 1, 0}, *up = {0, 0, 1}; return;
    case 5: *eye = {0, cw, cu}, *depth = {1, 0, 0}, *up = {0, 1, 0}; return;
    case 6: *eye = {cu, cw, 0}, *depth = {0, 0, -1}, *up = {0, 1, 0}; return;
    default: break;
    }
    // The camera frame of the orientation has its y axis pointing down, so up is its negated y column.
    const auto& o = view->orientation;
    double inverse[4][4];
    M3D_MatInvert(o, inverse);
    *eye = {float(inverse[3][0]), float(inverse[3][1]), float(inverse[3][2])};
    *depth = {float(o[0][2]), float(o[1][2]), float(o[2][2])};
    *up = {float(-o[0][1]), float(-o[1][1]), float(-o[2][1])};
}

void View_UpdateMatrix(const ViewState* view, double matrix[4][4]) {
    if (!view || !matrix) return;
    Zorv_Point eye, d, u;
    View_GetFrame(view, &eye, &d, &u);
    double m[4][4];
    M3D_MatLookAt(m, eye.x, eye.y, eye.z, -double(d.x), -double(d.y), -double(d.z), u.x, u.y, u.z);
    std::memcpy(matrix, m, sizeof m);
}

void View_GetFrustum(const ViewState* view, float* right, float* top, float* left, float* bottom) {
    if (!view) return;
    float r, t;
    if (view->axis == 0) {
        r = t = 0.0f;
    } else if (IsOrthographicAxis(view->axis)) {
        r = view->extentWidth / 2, t = view->extentHeight / 2;
    } else {
        const float h = FrameHeight(view), w = FrameWidth(view);
        if (h > 0 && w > 0) {
            t = (h / view->scale) / 2;
            r = (h / view->scale) * (w / h) * view->aspect / 2;
        } else {
            r = t = view->scale / 2;
        }
    }
    *right = r, *top = t, *left = -r, *bottom = -t;
}

void View_FillCamera(const ViewState* view, Zorv_Camera* camera) {
    if (!view || !camera) return;
    camera->perspective = view->axis == 7;
    View_GetFrame(view, &camera->eye, &camera->direction, &camera->up);
    float r, t, l, b;
    View_GetFrustum(view, &r, &t, &l, &b);
    // The engine's left is the positive value and its right the negative one.
    camera->left = r, camera->right = l, camera->top = t, camera->bottom = b;
}

void View_ApplyCamera(const ViewState* view, Zorv_Engine* engine) {
    if (!view || !engine) return;
    Zorv_Camera camera;
    engine->GetCamera(camera);
    View_FillCamera(view, &camera);
    engine->SetCamera(camera);
}

void View_ApplyCameraForBounds(const ViewState* view, Zorv_Engine* engine, const DLBounds* bounds) {
    if (!view || !engine || !bounds) return;
    Zorv_Camera camera;
    engine->GetCamera(camera);
    View_FillCamera(view, &camera);
    DLBounds copy = *bounds;
    double m[4][4];
    double nearValue, farValue;
    if (camera.perspective) {
        LookAt(camera, m);
        DL_BoundsTransformAligned(&copy, m);
        double x, y, z;
        DL_BoundsFarCorner(&copy, &x, &y, &z);
        nearValue = gNearClip;
        farValue = std::max(z, gNearClip);
    } else {
        double cx, cy, cz;
        DL_BoundsCentre(&copy, &cx, &cy, &cz);
        const double r = DL_BoundsRadius(&copy);
        // The eye moves to ten radii from the centre along the depth axis, on the viewer's side.
        switch (view->axis) {
        case 1: case 4: camera.eye.y = float(cy - camera.direction.y * r * 10); break;
        case 2: case 5: camera.eye.x = float(cx - camera.direction.x * r * 10); break;
        case 3: case 6: camera.eye.z = float(cz - camera.direction.z * r * 10); break;
        default: break;
        }
        LookAt(camera, m);
        DL_BoundsTransformAligned(&copy, m);
        DL_BoundsCentre(&copy, &cx, &cy, &cz);
        const double r2 = DL_BoundsRadius(&copy);
        nearValue = cz - r2;
        farValue = cz + r2;
    }
    camera.near = float(nearValue);
    camera.far = float(farValue);
    engine->SetCamera(camera);
}

// ---- Setters ------------------------------------------------------------------------------------------------------
void View_SetRects(ViewState* view, const FWRect& frame, const FWRect& content, int32_t mode) {
    if (!view) return;
    const FWRect old = view->frame;
    view->frame = frame;
    view->content = content;
    if (mode == 0) {
        ExtentsFromFrame(view);
    } else if (mode == 1) {
        const float rw = FrameWidth(view) / float(old.right - old.left);
        const float rh = FrameHeight(view) / float(old.bottom - old.top);
        float k = std::fabs(rh) > std::fabs(rw) ? rw : rh;
        if (k == 0.0f || std::isnan(k)) k = 1.0f;
        float u0, w0, u1, w1;
        View_GetCentre(view, &u0, &w0);
        View_ZoomAbout(view, u0, w0, 1.0f / k);
        View_GetCentre(view, &u1, &w1);
        view->originH += u0 - u1;
        view->originV += w0 - w1;
    }
    Recompute(view);
}

void View_FitBox(ViewState* view, const float* box) {
    if (!view) return;
    float u0, w0, bw, bh;
    if (box) {
        u0 = box[0], w0 = box[1], bw = box[2] - box[0], bh = box[3] - box[1];
    } else {
        u0 = view->limitsH, w0 = view->limitsV, bw = view->limitsWidth, bh = view->limitsHeight;
    }
    if (bw <= 0 && bh <= 0) return;
    const float cw = float(view->content.right - view->content.left), ch = float(view->content.bottom - view->content.top);
    const float dl = float(view->content.left - view->frame.left), db = float(view->frame.bottom - view->content.bottom);
    const float sx = bw > 0 ? cw / bw : 1.0f, sy = bh > 0 ? ch / bh : 1.0f;
    if (bh * sx <= ch) {
        // The box's left edge on the content's left edge, centred vertically.
        view->scale = ClampScale(sx);
        view->originH = u0 - dl / view->scale;
        view->originV = (w0 + bh / 2) - (db + ch / 2) / view->scale;
    } else {
        // The bottom edge on the content's bottom edge, centred horizontally.
        view->scale = ClampScale(sy);
        view->originH = (u0 + bw / 2) - (dl + cw / 2) / view->scale;
        view->originV = w0 - db / view->scale;
    }
    ExtentsFromFrame(view);
    Recompute(view);
}

void View_ZoomAbout(ViewState* view, float u, float w, float factor) {
    if (!view || LimitsEmpty(view)) return;
    const float s = view->scale / factor;
    if (!ScaleInRange(s)) return;
    view->scale = s;
    view->originH = u - factor * view->extentWidth / 2;
    view->originV = w - factor * view->extentHeight / 2;
    ExtentsFromFrame(view);
    Recompute(view);
}

void View_SetScaleAt(ViewState* view, float u, float w, float s) {
    if (!view || LimitsEmpty(view) || !ScaleInRange(s)) return;
    view->scale = s;
    view->originH = u - (FrameWidth(view) / 2) / s;
    view->originV = w - (FrameHeight(view) / 2) / s;
    ExtentsFromFrame(view);
    Recompute(view);
}

void View_ZoomToRect(ViewState* view, const FWRect& r) {
    if (!view || LimitsEmpty(view)) return;
    const float rw = float(r.right - r.left), rh = float(r.bottom - r.top);
    float u, w;
    View_PixelToPlane(view, r.left + rw / 2, r.top + rh / 2, &u, &w);
    const float fw = FrameWidth(view), fh = FrameHeight(view);
    view->scale = ClampScale(rw / rh > fw / fh ? view->scale / (rw / fw) : view->scale / (rh / fh));
    view->originH = u - (fw / 2) / view->scale;
    view->originV = w - (fh / 2) / view->scale;
    ExtentsFromFrame(view);
    Recompute(view);
}

void View_Pan(ViewState* view, const FWPoint& offset) {
    if (!view || LimitsEmpty(view)) return;
    view->originH += offset.h / view->scale;
    view->originV -= offset.v / view->scale;
    Recompute(view);
}

void View_SetOrigin(ViewState* view, float h, float v) {
    if (!view) return;
    view->originH = h, view->originV = v;
    Recompute(view);
}

void View_SetOriginAndScale(ViewState* view, float h, float v, float s) {
    if (!view) return;
    view->scale = s;
    view->originH = h, view->originV = v;
    ExtentsFromFrame(view);
    Recompute(view);
}

void View_SetScale(ViewState* view, float s) {
    if (view) view->scale = s;
}

void View_SetExtent(ViewState* view, float width, float height) {
    if (view) view->extentWidth = width, view->extentHeight = height;
}

void View_SetAspect(ViewState* view, float aspect) {
    if (view) view->aspect = aspect;
}

void View_SetLimits(ViewState* view, const float* box) {
    if (!view || !box) return;
    view->limitsH = box[0], view->limitsV = box[1];
    view->limitsWidth = box[2] - box[0], view->limitsHeight = box[3] - box[1];
    Recompute(view);
}

void View_SetLimitsFromBounds(ViewState* view, const DLBounds* bounds) {
    // An empty record has no corner to fit: the limits stay as they were.
    if (!view || !bounds || bounds->dimension < 0) return;
    const int32_t corners = bounds->dimension <= 3 ? 1 << bounds->dimension : 1;
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int32_t i = 0; i < corners; ++i) {
        const double p[3] = {bounds->corners[i][0], bounds->corners[i][1], bounds->corners[i][2]};
        double u, w;
        PlanePoint(view->axis == 7 ? 8 : view->axis, p, &u, &w);   // the camera kind takes (x, y) here
        lo[0] = i == 0 ? u : std::min(lo[0], u), hi[0] = i == 0 ? u : std::max(hi[0], u);
        lo[1] = i == 0 ? w : std::min(lo[1], w), hi[1] = i == 0 ? w : std::max(hi[1], w);
    }
    for (int k = 0; k < 2; ++k)
        if (lo[k] == hi[k]) lo[k] -= 0.5, hi[k] += 0.5;
    view->limitsH = float(lo[0]), view->limitsV = float(lo[1]);
    view->limitsWidth = float(hi[0] - lo[0]), view->limitsHeight = float(hi[1] - lo[1]);
    Recompute(view);
}

void View_SetAxis(ViewState* view, int32_t axis) {
    if (!view) return;
    view->axis = axis;
    Recompute(view);
}

void View_SetOrientation(ViewState* view, const double matrix[4][4]) {
    if (!view || !matrix) return;
    std::memcpy(view->orientation, matrix, sizeof view->orientation);
    Recompute(view);
}

void View_ResetOrientation(ViewState* view) {
    if (!view) return;
    M3D_MatIdentity(view->orientation);
    Recompute(view);
}

bool View_KeepInLimits(ViewState* view) {
    if (!view) return false;
    bool moved = false;
    if (view->limitsH + view->limitsWidth < view->originH) view->originH = view->limitsH + view->limitsWidth, moved = true;
    else if (view->limitsH - view->extentWidth > view->originH) view->originH = view->limitsH - view->extentWidth, moved = true;
    if (view->limitsV + view->limitsHeight < view->originV) view->originV = view->limitsV + view->limitsHeight, moved = true;
    else if (view->limitsV - view->extentHeight > view->originV) view->originV = view->limitsV - view->extentHeight, moved = true;
    if (moved) Recompute(view);
    return moved;
}

// ---- Getters -----------------------------------------------------------------------------------------------------
int32_t View_GetAxis(const ViewState* view) { return view ? view->axis : 0; }
float* View_GetScale(const ViewState* view, float* scale) {
    if (view && scale) *scale = view->scale;
    return scale;
}
float* View_GetAspect(const ViewState* view, float* aspect) {
    if (view && aspect) *aspect = view->aspect;
    return aspect;
}
void View_GetOrigin(const ViewState* view, float* h, float* v) { *h = view->originH, *v = view->originV; }
void View_GetTopLeft(const ViewState* view, float* u, float* w) { *u = view->originH, *w = view->originV + view->extentHeight; }
void View_GetExtent(const ViewState* view, float* width, float* height) { *width = view->extentWidth, *height = view->extentHeight; }
void View_GetCentre(const ViewState* view, float* u, float* w) {
    *u = view->originH + view->extentWidth / 2, *w = view->originV + view->extentHeight / 2;
}
void View_GetLimitsOrigin(const ViewState* view, float* u, float* w) { *u = view->limitsH, *w = view->limitsV; }
void View_GetLimitsSize(const ViewState* view, float* width, float* height) { *width = view->limitsWidth, *height = view->limitsHeight; }
void View_GetLimitsCentre(const ViewState* view, float* u, float* w) {
    *u = view->limitsH + view->limitsWidth / 2, *w = view->limitsV + view->limitsHeight / 2;
}
void View_GetMatrix(const ViewState* view, double matrix[4][4]) { std::memcpy(matrix, view->matrix, sizeof view->matrix); }
void View_GetOrientation(const ViewState* view, double matrix[4][4]) {
    std::memcpy(matrix, view->orientation, sizeof view->orientation);
}
double View_GetNearClip() { return gNearClip; }
void View_SetNearClip(double distance) { gNearClip = distance; }

// ---- Conversions ---------------------------------------------------------------------------------------------------
void View_PixelToPlaneRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float h, float v, float* u, float* w) {
    (void)extentWidth;
    if (axis == 7) {
        const double ku = double(aspect) / scale, kw = 1.0 / scale;
        *u = float(Round(ku, (double(h) - originH) * ku));
        *w = float(Round(kw, (double(v) - originV) * kw));
        return;
    }
    const double k = 1.0 / scale;
    *u = float(Round(k, originH + h * k));
    *w = float(Round(k, (double(originV) + extentHeight) - v * k));
}

void View_PlaneToPixelRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float u, float w, float* h, float* v) {
    (void)extentWidth;
    if (axis == 7) {
        *h = float(originH + (double(scale) / aspect) * u);
        *v = float(originV + double(scale) * w);
    } else if (axis == 9) {
        *h = float((double(u) - originH) * scale);
        *v = float((double(originV) - w) * scale);
    } else {
        *h = float((double(u) - originH) * scale);
        *v = float((double(originV) + extentHeight - w) * scale);
    }
}

void View_PixelToPointRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, float h, float v, const double source[3], double destination[3]) {
    const double s[3] = {source[0], source[1], source[2]};
    destination[0] = s[0], destination[1] = s[1], destination[2] = s[2];
    float u, w;
    View_PixelToPlaneRaw(originH, originV, extentWidth, extentHeight, scale, aspect, axis, h, v, &u, &w);
    switch (axis) {
    case 1: case 4: destination[0] = u, destination[2] = w; break;
    case 2: case 5: destination[2] = u, destination[1] = w; break;
    case 7:
        if (s[2] > 0) destination[0] = u * s[2], destination[1] = w * s[2];
        else destination[0] = u, destination[1] = w;
        break;
    default: destination[0] = u, destination[1] = w; break;
    }
}

void View_PointToPixelRaw(float originH, float originV, float extentWidth, float extentHeight, float scale, float aspect,
                          int16_t axis, const double point[3], float* h, float* v) {
    double u, w;
    PlanePoint(axis, point, &u, &w);
    View_PlaneToPixelRaw(originH, originV, extentWidth, extentHeight, scale, aspect, axis, float(u), float(w), h, v);
}

void View_PixelToPlane(const ViewState* view, float h, float v, float* u, float* w) {
    View_PixelToPlaneRaw(view->originH, view->originV, view->extentWidth, view->extentHeight, view->scale, view->aspect,
                         int16_t(view->axis), h, v, u, w);
}

void View_PlaneToPixel(const ViewState* view, float u, float w, float* h, float* v) {
    View_PlaneToPixelRaw(view->originH, view->originV, view->extentWidth, view->extentHeight, view->scale, view->aspect,
                         int16_t(view->axis), u, w, h, v);
}

void View_PixelToPoint(const ViewState* view, float h, float v, double point[3]) {
    View_PixelToPointRaw(view->originH, view->originV, view->extentWidth, view->extentHeight, view->scale, view->aspect,
                         int16_t(view->axis), h, v, point, point);
}

void View_PointToPixel(const ViewState* view, float* h, float* v, const double point[3]) {
    View_PointToPixelRaw(view->originH, view->originV, view->extentWidth, view->extentHeight, view->scale, view->aspect,
                         int16_t(view->axis), point, h, v);
}

// ---- Rounding and snapping --------------------------------------------------------------------------------------------
void View_RoundPoint(const ViewState* view, double point[3]) {
    const double tolerance = 1.0 / view->scale;
    for (int k = 0; k < 3; ++k) point[k] = Round(tolerance, point[k]);
}

void View_SnapInPlane(const ViewState* view, const double origin[3], const double step[3], double point[3]) {
    int a, b;
    switch (view->axis) {
    case 1: a = 0, b = 2; break;
    case 2: a = 1, b = 2; break;
    case 3: a = 0, b = 1; break;
    default: return;
    }
    point[a] = Math_SnapToGrid(origin[a], step[a], point[a]);
    point[b] = Math_SnapToGrid(origin[b], step[b], point[b]);
}

void View_SnapDepth(const ViewState* view, const double origin[3], const double step[3], double point[3]) {
    int a;
    switch (view->axis) {
    case 1: a = 1; break;
    case 2: a = 0; break;
    case 3: a = 2; break;
    default: return;
    }
    point[a] = Math_SnapToGrid(origin[a], step[a], point[a]);
}
