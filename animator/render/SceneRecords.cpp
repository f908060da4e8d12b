// Shared records, the camera record, the world records, image planes and the mirror transform.
#include "animator/render/SceneRecords.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

void CopyMatrix(const M3D_Matrix from, M3D_Matrix to) { std::memcpy(to, from, sizeof(M3D_Matrix)); }

double Zoom(double zoom) { return zoom > 0.0 ? zoom : kSmallestZoom; }

// The plane through three points: n = (p2 - p1) x (p3 - p2), normalised, and d = -n . p1. False when the
// points are nearly collinear.
bool PlaneFromPoints(const double p1[3], const double p2[3], const double p3[3], double n[3], double& d) {
    const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double b[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double spans = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) + std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (length < 1e-6 * spans || length == 0.0) return false;
    for (int i = 0; i < 3; ++i) n[i] /= length;
    d = -(n[0] * p1[0] + n[1] * p1[1] + n[2] * p1[2]);
    return true;
}

}  // namespace

void CtlRec_WriteShared(CtlRecWriter& w, uint32_t tag, int32_t& cache, int32_t size,
                        const std::function<std::vector<uint8_t>()>& build) {
    CtlWrite_FourCC(w.out, tag);
    if (cache > 0) {
        w.out.PutI32(-cache);
        return;
    }
    const std::vector<uint8_t> payload = build();
    assert(payload.size() == std::size_t(size) && "shared payload of the wrong size");
    if (cache == 0) {
        cache = w.section.AddBytes(size, payload.data());
        w.out.PutI32(-cache);
        return;
    }
    w.out.PutI32(size);
    w.out.PutBytes(payload.data(), payload.size());
}

void CtlWrite_Col4(ctl::CtlStream& out, const uint8_t colour[4]) { out.PutBytes(colour, 4); }

void CtlWrite_Mat4(ctl::CtlStream& out, const M3D_Matrix m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.PutF64(m[r][c]);
}

// --- Camera record -----------------------------------------------------------------------------------------------

void CtlRec_WriteCameraRecord(ctl::CtlStream& out, const CameraRecord& c) {
    out.PutF64(Zoom(c.perspective));
    out.PutF64(c.viewScale);
    if (c.mirrorLayout) {
        // The sign bit marks the mirror layout, also for a distance of 0.
        out.PutF64(-std::fabs(c.nearDistance));
        for (double v : c.clipPlane) out.PutF64(v);
    } else {
        out.PutF64(std::fabs(c.nearDistance));
    }
    out.PutF64(c.aspectX);
    out.PutF64(c.aspectY);
    out.PutF64(c.centreX);
    out.PutF64(c.centreY);
    out.PutF64(kAngleScale);
    out.PutF64(Zoom(c.blurPerspective));
    out.PutF64(c.blurViewScale);
    out.PutF64(c.blurAspectX);
    out.PutF64(c.blurAspectY);
    out.PutF64(c.blurCentreX);
    out.PutF64(c.blurCentreY);
    out.PutF64(c.motionScale);
    out.PutI32(c.blurStepLimit);
    CtlWrite_Mat4(out, c.viewMatrix);
    CtlWrite_Mat4(out, c.blurViewMatrix);
    out.PutF32(c.gammaA);
    out.PutF32(c.gammaB);
}

CameraRecord CtlRec_CameraOfView(const CameraView& v, const ViewGeometry& g, const MotionSettings& motion) {
    CameraRecord c;
    c.perspective = v.zoom;
    // A neighbouring value found after the frame is mirrored back before it.
    c.blurPerspective = v.steppedForward ? 2.0 * v.zoom - v.neighbourZoom : v.neighbourZoom;
    c.viewScale = c.blurViewScale = g.smallerSide;
    c.nearDistance = motion.nearDistance;
    c.aspectX = c.blurAspectX = g.inversePixelAspect;
    c.aspectY = c.blurAspectY = g.unit;
    c.centreX = c.blurCentreX = g.offsetX;
    c.centreY = c.blurCentreY = g.offsetY;
    if (v.jitterOn) {
        c.centreX = v.jitterScale * v.jitter[0] + g.offsetX;
        c.centreY = v.jitterScale * v.jitter[1] + g.offsetY;
    }
    c.motionScale = v.hasShutter ? v.shutterAngle / 360.0 : motion.defaultShutterFraction;
    c.blurStepLimit = motion.blurStepLimit;
    CopyMatrix(v.viewMatrix, c.viewMatrix);
    CopyMatrix(v.neighbourViewMatrix, c.blurViewMatrix);
    c.gammaA = g.programGamma;
    c.gammaB = g.settingsGamma;
    return c;
}

CameraRecord CtlRec_MirrorCameraOfView(const CameraView& v, const ViewGeometry& g, const MotionSettings& motion,
                                       const M3D_Matrix mirror, const double clipPlane[3]) {
    CameraView plain = v;
    plain.jitterOn = false;
    CameraRecord c = CtlRec_CameraOfView(plain, g, motion);
    c.mirrorLayout = true;
    for (int i = 0; i < 3; ++i) c.clipPlane[i] = clipPlane[i];
    M3D_MatMultiply(mirror, v.viewMatrix, c.viewMatrix);
    M3D_MatMultiply(mirror, v.neighbourViewMatrix, c.blurViewMatrix);
    return c;
}

namespace {

CameraRecord FixedView(double zoom, double viewScale, const M3D_Matrix view, const MotionSettings& motion) {
    CameraRecord c;
    c.perspective = c.blurPerspective = zoom;
    c.viewScale = c.blurViewScale = viewScale;
    c.nearDistance = motion.nearDistance;
    c.aspectX = c.aspectY = c.blurAspectX = c.blurAspectY = 1.0;
    c.centreX = c.centreY = c.blurCentreX = c.blurCentreY = 0.0;
    c.motionScale = motion.defaultShutterFraction;
    c.blurStepLimit = motion.blurStepLimit;
    CopyMatrix(view, c.viewMatrix);
    CopyMatrix(view, c.blurViewMatrix);
    c.gammaA = c.gammaB = 1.0f;
    return c;
}

}  // namespace

CameraRecord CtlRec_LightViewCamera(double coneZoom, double shadowMapWidth, double shadowMapHeight,
                                    const M3D_Matrix lightView, const MotionSettings& motion) {
    const double width = shadowMapWidth < 1.0 ? 1.0 : shadowMapWidth;
    const double height = shadowMapHeight < 1.0 ? 1.0 : shadowMapHeight;
    return FixedView(coneZoom, width > height ? width : height, lightView, motion);
}

CameraRecord CtlRec_MapViewCamera(double cameraZoom, int32_t resolution, const M3D_Matrix cameraView,
                                  const MotionSettings& motion) {
    return FixedView(cameraZoom, double(resolution), cameraView, motion);
}

// --- World records and image planes --------------------------------------------------------------------------------

namespace {

constexpr uint8_t kBlack[4] = {255, 0, 0, 0};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

bool WorldFlag(const WorldValues* w, int bit) { return w != nullptr && (w->flags & (1u << bit)) != 0; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

void CtlRec_WriteAmbientColour(ctl::CtlStream& out, const WorldValues* w) {
    CtlWrite_Col4(out, WorldFlag(w, kWorldAmbientFlag) ? w->ambient : kBlack);
}

void CtlRec_WriteBackgroundColour(ctl::CtlStream& out, const WorldValues* w) {
    CtlWrite_Col4(out, WorldFlag(w, kWorldBackgroundFlag) ? w->background : kBlack);
}

void CtlRec_WriteFog(ctl::CtlStream& out, const WorldValues* w) {
    if (!WorldFlag(w, kWorldFogFlag)) {
        out.PutU32(0);
        CtlWrite_Col4(out, kBlack);
        for (int i = 0; i < 4; ++i) out.PutF32(0.0f);
        return;
    }
    out.PutU32(w->fogType >= 1 && w->fogType <= 4 ? uint32_t(w->fogType) : 0);
    uint8_t colour[4];
    const uint8_t* source = kWhite;
    if (w->fogColourSource == 1 || w->fogColourSource == 2) source = w->fogColour;
    else if (w->fogColourSource == 3) source = w->background;
    std::memcpy(colour, source, 4);
    colour[0] = 255;
    CtlWrite_Col4(out, colour);
    out.PutF32(w->fogStart);
    out.PutF32(w->fogEnd);
    out.PutF32(Clamp01(w->fogStartDensity));
    out.PutF32(Clamp01(w->fogEndDensity));
}

void CtlRec_WriteWorldGradient1(ctl::CtlStream& out, const WorldValues* w) {
    out.PutF32(w == nullptr || w->worldValue < 1.0f ? 1.0f : w->worldValue);
    if (!WorldFlag(w, kWorldGradient1Flag)) return;
    out.PutF32(w->gradient1Value);
    CtlWrite_Col4(out, w->gradient1First);
    CtlWrite_Col4(out, w->gradient1Second);
}

void CtlRec_WriteWorldGradient2(ctl::CtlStream& out, const WorldValues* w) {
    if (!WorldFlag(w, kWorldGradient2Flag)) return;
    out.PutF32(w->gradient2Value);
    CtlWrite_Col4(out, w->gradient2First);
    CtlWrite_Col4(out, w->gradient2Second);
}

void CtlRec_WriteWorldRecords(ctl::CtlStream& out, const WorldValues* w) {
    CtlRec_WriteAmbientColour(out, w);
    CtlRec_WriteBackgroundColour(out, w);
    CtlRec_WriteFog(out, w);
    CtlRec_WriteWorldGradient1(out, w);
    CtlRec_WriteWorldGradient2(out, w);
}

void CtlRec_WriteCameraPlanes(CtlRecWriter& w, bool planeSwitch, const std::vector<ImagePlane>& planes) {
    if (!planeSwitch) return;
    uint32_t enabled = 0;
    for (const ImagePlane& p : planes) enabled += p.enabled ? 1 : 0;
    if (enabled == 0) return;
    w.out.PutU32(enabled);
    for (const ImagePlane& p : planes) {
        if (!p.enabled) continue;
        CtlWrite_FileRef(w.out, w.table, p.imageFile, kFileRefPlain);
        w.out.PutU32(p.imageIndex);
        for (uint16_t v : p.rect) w.out.PutU16(v);
        for (float v : p.placement) w.out.PutF32(v);
        w.out.PutF32(p.value1);
        w.out.PutF32(p.value2);
        w.out.PutU8(uint8_t((p.flagWord & 0xFE) | (p.kind == 2 ? 1 : 0)));
        w.out.PutU8(uint8_t(p.modePair >> 16));
        w.out.PutU8(uint8_t(p.modePair));
        w.out.PutU8(p.lastMode);
    }
}

// --- Mirror ------------------------------------------------------------------------------------------------------

bool CtlRec_MirrorTransform(const M3D_Matrix placement, const M3D_Matrix view, M3D_Matrix mirror,
                            double clipPlane[3]) {
    double p1[3] = {-1, -1, 0}, p2[3] = {1, -1, 0}, p3[3] = {1, 1, 0};
    M3D_TransformPoint(placement, p1);
    M3D_TransformPoint(placement, p2);
    M3D_TransformPoint(placement, p3);
    double n[3], d = 0.0;
    if (!PlaneFromPoints(p1, p2, p3, n, d)) return false;
    // The reflection across the plane: p' = p - 2 (n . p + d) n, as a row-vector matrix.
    M3D_MatIdentity(mirror);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) mirror[r][c] -= 2.0 * n[r] * n[c];
    for (int c = 0; c < 3; ++c) mirror[3][c] = -2.0 * d * n[c];

    M3D_Matrix toCamera;
    M3D_MatMultiply(placement, view, toCamera);
    double q1[3] = {-1, -1, 0}, q2[3] = {-1, 1, 0}, q3[3] = {1, 1, 0};
    M3D_TransformPoint(toCamera, q1);
    M3D_TransformPoint(toCamera, q2);
    M3D_TransformPoint(toCamera, q3);
    double m[3], e = 0.0;
    if (!PlaneFromPoints(q1, q2, q3, m, e)) {
        m[0] = m[1] = 0.0;
        m[2] = 1.0;
        e = -q1[2];
    }
    // Seen edge-on the plane has no form z = a x + b y + c: the mirror is not visible.
    if (m[2] == 0.0 || !std::isfinite(m[2])) return false;
    clipPlane[0] = -m[0] / m[2];
    clipPlane[1] = -m[1] / m[2];
    clipPlane[2] = -e / m[2];
    return std::isfinite(clipPlane[0]) && std::isfinite(clipPlane[1]) && std::isfinite(clipPlane[2]);
}
