// Lens conversions, aim angles and the render hand-off's view changes.
#include "animator/kinds/camera/CameraLens.h"

#include <cmath>

#include "animator/render/RenderSettings.h"
#include "animator/scene/CameraRecord.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "util/M3D.h"

namespace {
constexpr int16_t kDefaultFilmPreset = 5;

bool Usable(double v) { return std::isfinite(v) && v > 0; }
}  // namespace

double Camera_FilmShortSide() {
    const RenderSettings& s = Render_GlobalSettings();
    double side = Render_GetFilmShortSide(s.filmPreset, s.filmWidth, s.filmHeight);
    if (!Usable(side)) side = Render_GetFilmShortSide(kDefaultFilmPreset, 0, 0);
    return Usable(side) ? side : 1.0;
}

double Camera_ExtentRatio(const NodeHeader* camera, int16_t viewFormat) {
    const RenderSettings& s = Render_GlobalSettings();
    double W, H;
    bool landscape;
    if (s.vrKind == 1) {
        W = s.imageWidth * 0.25;
        H = s.imageHeight;
        landscape = W > H;
    } else {
        W = s.imageWidth * double(s.pixelAspect);
        H = s.imageHeight;
        landscape = s.imageWidth > s.imageHeight;
    }
    if (!Usable(W) || !Usable(H)) return 1.0;
    const CameraElementRecord* c = Camera_AsRecord(camera);
    const int16_t f = viewFormat ? viewFormat : c ? c->viewFormat : int16_t(1);
    const double D = std::sqrt(W * W + H * H);
    if (landscape) return f == 1 ? W / H : f == 3 ? D / H : 1.0;
    return f == 2 ? H / W : f == 3 ? D / W : 1.0;
}

double Camera_FocalFromZoom(const NodeHeader* camera, double zoom) {
    return camera ? zoom * Camera_FilmShortSide() : zoom;
}

double Camera_ZoomFromFocal(const NodeHeader* camera, double focal) {
    return camera ? focal / Camera_FilmShortSide() : focal;
}

double Camera_AngleFromFocal(const NodeHeader* camera, int16_t viewFormat, double focal) {
    if (!camera) return 0.0;
    if (focal <= 0) return 180.0;
    const double zoom = focal / Camera_FilmShortSide();
    return 2 * std::atan(Camera_ExtentRatio(camera, viewFormat) / (2 * zoom)) * kDegreesPerRadian;
}

double Camera_ZoomFromAngle(const NodeHeader* camera, int16_t viewFormat, double angle) {
    if (angle >= 180) return 1e-10;
    if (angle <= 0) return 1e10;
    const double t = 2 * std::tan(angle * 0.5 * kRadiansPerDegree);
    if (!camera) return 1.0 / t;
    return Camera_FilmShortSide() * Camera_ExtentRatio(camera, viewFormat) / t;
}

double Camera_ApertureRadius(const NodeHeader* camera, double zoom, double fNumber) {
    if (fNumber == 0) return 0.0;
    return Camera_FocalFromZoom(camera, zoom) / fNumber * 0.5 / 1000;
}

void Camera_AimAngles(NodeHeader* element, double* heading, double* pitch, double* roll) {
    const int16_t kind = Node_GetKind(element);
    if (kind != kKindCamera && kind != kKindLight) {
        if (heading) *heading = 0;
        if (pitch) *pitch = 0;
        return;
    }
    double eye[3] = {0, 0, 0}, target[3] = {0, 0, 0}, r = 0;
    Elem_GetPosition(element, nullptr, eye);
    Elem_GetRotationAndRoll(element, nullptr, target, &r);
    double a[3];
    Camera_AimAnglesRad(eye, target, nullptr, a);
    if (heading) *heading = a[1] * kDegreesPerRadian;
    if (pitch) *pitch = a[0] * kDegreesPerRadian;
    if (roll) *roll = r;
}

void Camera_TargetFromAngles(NodeHeader* element, double heading, double pitch, double, double out[3]) {
    const int16_t kind = Node_GetKind(element);
    if (kind != kKindCamera && kind != kKindLight) return;
    double eye[3] = {0, 0, 0}, target[3] = {0, 0, 0}, roll = 0;
    Elem_GetPosition(element, nullptr, eye);
    Elem_GetRotationAndRoll(element, nullptr, target, &roll);
    const double distance = M3D_Distance(eye, target);
    double m[4][4];
    M3D_MatIdentity(m);
    M3D_MatRotateEuler(m, 1, -pitch * kRadiansPerDegree, -heading * kRadiansPerDegree, 0);
    M3D_MatTranslate(m, eye[0], eye[1], eye[2]);
    out[0] = 0, out[1] = 0, out[2] = distance;
    M3D_TransformPoint(m, out);
}

void Camera_StandardViewMatrix(int16_t code, const double eye[3], double out[4][4]) {
    double d[3] = {0, 0, 1};
    switch (code) {
    case 1: d[2] = -1; break;
    case 3: d[0] = -1, d[2] = 0; break;
    case 4: d[0] = 1, d[2] = 0; break;
    case 5: d[1] = 1, d[2] = 0; break;
    case 6: d[1] = -1, d[2] = 0; break;
    default: break;
    }
    const double origin[3] = {0, 0, 0};
    double a[3];
    Camera_AimAnglesRad(origin, d, nullptr, a);
    M3D_MatIdentity(out);
    M3D_MatTranslate(out, -eye[0], -eye[1], -eye[2]);
    M3D_MatRotateY(out, a[1]);
    M3D_MatRotateX(out, a[0]);
    M3D_MatRotateZ(out, 0);
}

void Camera_FaceRotation(int16_t code, double m[4][4]) {
    double degrees = 0;
    switch (code) {
    case 2: degrees = 180; break;
    case 3: case 6: degrees = 90; break;
    case 4: case 5: degrees = -90; break;
    default: break;
    }
    const double angle = degrees * kRadiansPerDegree;
    if (code >= 1 && code <= 4) M3D_MatRotateY(m, angle);
    else if (code == 5 || code == 6) M3D_MatRotateX(m, angle);
}

void Camera_TileRotation(int32_t tile, double pivot, double m[4][4], int32_t rows, double pitch0, double pitch1,
                         int32_t columns, double heading0, double heading1) {
    if (rows < 1 || columns < 1 || tile < 1 || int64_t(rows) * columns < tile) return;
    const int32_t row = (tile - 1) / columns, column = (tile - 1) % columns;
    M3D_MatTranslate(m, 0, 0, -pivot);
    M3D_MatRotateY(m, (heading0 + double(column) / columns * (heading1 - heading0)) * kRadiansPerDegree);
    M3D_MatRotateX(m, (pitch0 + double(row) / rows * (pitch1 - pitch0)) * kRadiansPerDegree);
    M3D_MatTranslate(m, 0, 0, pivot);
}

void Camera_EyeOffset(int16_t eye, int16_t mode, double s, double c, double m[4][4]) {
    if (mode == 0 || mode == 1) {
        if (c <= 0 || (eye != 1 && eye != 2)) return;
        double g = std::atan(s * 0.5 / c);
        if (eye == 1) g = -g;
        M3D_MatTranslate(m, 0, 0, -c);
        M3D_MatRotateY(m, g);
        M3D_MatTranslate(m, 0, 0, c);
    } else if (mode == 2) {
        if (s == 0 || (eye != 1 && eye != 2)) return;
        M3D_MatTranslate(m, eye == 1 ? s * 0.5 : -s * 0.5, 0, 0);
    }
}

void Camera_LensSampleMatrix(int32_t index, const double (*table)[2], double R, double f, double m[4][4]) {
    if (!table || index < 0) return;
    const double theta = table[index][0], rho = table[index][1];
    const double dx = std::cos(theta) * rho * R, dy = std::sin(theta) * rho * R;
    double unit[3] = {dx, dy, 0};
    if (M3D_VecNormalize(unit) == 0 || f == 0) return;   // the lens centre moves nothing
    const double z[3] = {0, 0, 1};
    double axis[3];
    M3D_VecCross(z, unit, axis);
    const double u = std::atan(std::sqrt(dx * dx + dy * dy) / f);
    double rotation[4][4];
    M3D_MatAxisAngleRow(axis, u, rotation);
    M3D_MatTranslate(m, 0, 0, -f);
    M3D_MatMultiply(m, rotation, m);
    M3D_MatTranslate(m, 0, 0, f);
}
