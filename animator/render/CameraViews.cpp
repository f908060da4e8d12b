// View adjustments and the camera record variants built on them.
#include "animator/render/CameraViews.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr double kVrSceneZoom = 0.5;   // a 90-degree field of view

void Copy(const M3D_Matrix from, M3D_Matrix to) { std::memcpy(to, from, sizeof(M3D_Matrix)); }

// Turns the view (post-multiplied: in camera space) about the point at distance d in front of the eye.
void TurnAbout(M3D_Matrix view, double d, char axis, double radians) {
    M3D_MatTranslate(view, 0.0, 0.0, -d);
    if (axis == 'x') M3D_MatRotateX(view, radians);
    else M3D_MatRotateY(view, radians);
    M3D_MatTranslate(view, 0.0, 0.0, d);
}

}  // namespace

void Camera_ApplyStereo(EyeKind eye, const StereoValues& s, M3D_Matrix view) {
    if (eye == kEyeNone || s.mode < 0) return;
    if ((s.mode == 0 || s.mode == 1) && s.convergence > 0.0) {
        double angle = std::atan(s.separation / 2.0 / s.convergence);
        if (eye == kEyeLeft) angle = -angle;
        TurnAbout(view, s.convergence, 'y', angle);
    } else if (s.mode == 2 && s.separation != 0.0) {
        M3D_MatTranslate(view, eye == kEyeLeft ? s.separation / 2.0 : -s.separation / 2.0, 0.0, 0.0);
    }
}

void Camera_FaceRotation(int16_t face, M3D_Matrix view) {
    static constexpr double kYAngles[4] = {0.0, 180.0, 90.0, -90.0};
    if (face >= 1 && face <= 4) M3D_MatRotateY(view, kYAngles[face - 1] * kDegrees);
    else if (face == 5) M3D_MatRotateX(view, -90.0 * kDegrees);
    else if (face == 6) M3D_MatRotateX(view, 90.0 * kDegrees);
}

void Camera_ObjectMovieRotation(int32_t a, double distance, const ObjectMovieGrid& g, M3D_Matrix view) {
    if (a < 1 || g.rows < 1 || g.columns < 1 || a > g.rows * g.columns) return;
    const double pan = g.panStart + double((a - 1) % g.columns) / g.columns * (g.panEnd - g.panStart);
    const double tilt = g.tiltStart + double((a - 1) / g.columns) / g.rows * (g.tiltEnd - g.tiltStart);
    M3D_MatTranslate(view, 0.0, 0.0, -distance);
    M3D_MatRotateY(view, pan * kDegrees);
    M3D_MatRotateX(view, tilt * kDegrees);
    M3D_MatTranslate(view, 0.0, 0.0, distance);
}

void Camera_FaceView(int16_t face, const double c[3], M3D_Matrix view) {
    static constexpr double kDirections[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const double* z = kDirections[(face >= 1 && face <= 6 ? face : 1) - 1];
    const double up[3] = {0.0, z[1] == 0.0 ? 1.0 : 0.0, z[1] == 0.0 ? 0.0 : -z[1]};
    const double x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The inverse of the frame with rows x, y, z and origin c: its columns are the axes.
    M3D_MatIdentity(view);
    for (int r = 0; r < 3; ++r) {
        view[r][0] = x[r];
        view[r][1] = -y[r];   // the second axis negated
        view[r][2] = z[r];
    }
    view[3][0] = -(c[0] * x[0] + c[1] * x[1] + c[2] * x[2]);
    view[3][1] = c[0] * y[0] + c[1] * y[1] + c[2] * y[2];
    view[3][2] = -(c[0] * z[0] + c[1] * z[1] + c[2] * z[2]);
}

void Camera_AdjustView(const ViewAdjustment& a, M3D_Matrix view) {
    Camera_ApplyStereo(a.eye, a.stereo, view);
    if (a.vrFace != 0) Camera_FaceRotation(a.vrFace, view);
    if (a.objectFrame != 0) Camera_ObjectMovieRotation(a.objectFrame, a.aimDistance, a.grid, view);
}

CameraRecord CtlRec_VrSceneFaceCamera(CameraView view, const ViewAdjustment& a, const ViewGeometry& g,
                                      const MotionSettings& motion) {
    view.zoom = view.neighbourZoom = kVrSceneZoom;
    view.steppedForward = false;
    view.jitterOn = false;
    Camera_AdjustView(a, view.viewMatrix);
    Camera_AdjustView(a, view.neighbourViewMatrix);
    return CtlRec_CameraOfView(view, g, motion);
}

CameraRecord CtlRec_ObjectMovieCamera(CameraView view, const ViewAdjustment& a, const ViewGeometry& g,
                                      const MotionSettings& motion) {
    view.jitterOn = false;
    view.neighbourZoom = view.zoom;
    view.steppedForward = false;
    Camera_AdjustView(a, view.viewMatrix);
    Copy(view.viewMatrix, view.neighbourViewMatrix);
    return CtlRec_CameraOfView(view, g, motion);
}

CameraRecord CtlRec_ViewSnapshotCamera(const M3D_Matrix snapshotView, const ViewGeometry& g,
                                       const MotionSettings& motion) {
    CameraView view;
    view.zoom = view.neighbourZoom = kVrSceneZoom;
    Copy(snapshotView, view.viewMatrix);
    Copy(snapshotView, view.neighbourViewMatrix);
    return CtlRec_CameraOfView(view, g, motion);
}

CameraRecord CtlRec_EnvironmentFaceCamera(const double centre[3], int16_t face, const ViewGeometry& g,
                                          const MotionSettings& motion) {
    CameraView view;
    view.zoom = view.neighbourZoom = kVrSceneZoom;
    Camera_FaceView(face, centre, view.viewMatrix);
    Copy(view.viewMatrix, view.neighbourViewMatrix);
    return CtlRec_CameraOfView(view, g, motion);
}

CameraRecord CtlRec_MirrorVrSceneFaceCamera(CameraView view, const ViewAdjustment& a, const ViewGeometry& g,
                                            const MotionSettings& motion, const M3D_Matrix mirror,
                                            const double clipPlane[3]) {
    view.zoom = view.neighbourZoom = kVrSceneZoom;
    view.steppedForward = false;
    Camera_AdjustView(a, view.viewMatrix);
    Camera_AdjustView(a, view.neighbourViewMatrix);
    return CtlRec_MirrorCameraOfView(view, g, motion, mirror, clipPlane);
}

CameraRecord CtlRec_MirrorObjectMovieCamera(CameraView view, const ViewAdjustment& a, const ViewGeometry& g,
                                            const MotionSettings& motion, const M3D_Matrix mirror,
                                            const double clipPlane[3]) {
    view.neighbourZoom = view.zoom;
    view.steppedForward = false;
    Camera_AdjustView(a, view.viewMatrix);
    Copy(view.viewMatrix, view.neighbourViewMatrix);
    return CtlRec_MirrorCameraOfView(view, g, motion, mirror, clipPlane);
}
