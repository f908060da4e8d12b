// The frame's camera record: reading, range checks and the derived projection values.
#include <cmath>
#include <cstring>

#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"

FrameCamera gCamera;

namespace {

// A 64-bit real of the control file: an all-ones exponent reads as 0; the sign of zero is kept.
double ReadF64() {
    uint64_t bits = 0;
    BFIO_ReadBytesReversed(gCtrl.stream, &bits, 8);
    if (((bits >> 52) & 0x7FF) == 0x7FF) return 0.0;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

float ReadF32() { return BFIO_ReadFloat(gCtrl.stream); }

void CheckRange(double perspective, double viewScale, double aspectX, double aspectY, int32_t firstNumber) {
    if (perspective < 0.0) Err_ReportInternal(kCtrlCode, firstNumber, std::lround(perspective), gCtrl.stream);
    // A view scale of 0 would make the projection scale 0, which the projection divides by.
    if (viewScale <= 0.0) Err_ReportInternal(kCtrlCode, firstNumber + 1, std::lround(viewScale), gCtrl.stream);
    if (aspectX == 0.0) Err_ReportInternal(kCtrlCode, firstNumber + 2, 0, gCtrl.stream);
    if (aspectY == 0.0) Err_ReportInternal(kCtrlCode, firstNumber + 3, 0, gCtrl.stream);
}

}  // namespace

void CTRL_ResetCamera() {
    std::memset(&gCamera, 0, sizeof gCamera);
    gCamera.frameDuration = 1.0 / 30.0;
    gCamera.gammaA = gCamera.gammaB = 1.0f;
    gCamera.aspectX = gCamera.aspectY = gCamera.pixelRatio = 1.0;
    Rec_SetIdentity4d(gCamera.viewMatrix);
    Rec_SetIdentity4d(gCamera.blurViewMatrix);
    Rec_SetIdentity4d(gCamera.viewInverse);
}

void CTRL_ReadCamera() {
    FrameCamera& c = gCamera;
    EngineFile* in = gCtrl.stream;
    uint32_t skip = BFIO_ReadInt32(in);
    if (skip != 0) BFIO_Skip(in, skip);
    c.frameNumber = int32_t(BFIO_ReadInt32(in));
    c.frameTime = ReadF64();
    c.frameDuration = ReadF64();
    gFrame.frameDuration = c.frameDuration;
    c.perspective = ReadF64();
    c.viewScale = ReadF64();
    double nearDistance = ReadF64();
    c.clipPlane = std::signbit(nearDistance);
    if (c.clipPlane) {
        nearDistance = std::fabs(nearDistance);
        c.clipPlaneX = ReadF64();
        c.clipPlaneY = ReadF64();
        double offset = ReadF64();
        double margin = double(5e-6f) * nearDistance;
        c.clipPlaneSide = offset < 0.0 ? 1 : 0;
        c.clipPlaneOffset = offset < 0.0 ? offset + margin : offset - margin;
    }
    if (nearDistance == 0.0) nearDistance = double(0.1f);
    c.nearDistance = nearDistance;
    c.parallel = c.perspective == 0.0;
    if (c.parallel) c.nearDistance = c.eyeDistanceInverse = -1e99;
    else c.eyeDistanceInverse = -1.0 / c.nearDistance;

    c.aspectX = ReadF64();
    c.aspectY = ReadF64();
    c.centreX = ReadF64();
    c.centreY = ReadF64();
    c.angleScale = ReadF64();
    c.blurPerspective = ReadF64();
    c.blurViewScale = ReadF64();
    c.blurAspectX = ReadF64();
    c.blurAspectY = ReadF64();
    c.blurCentreX = ReadF64();
    c.blurCentreY = ReadF64();
    c.motionScale = ReadF64();
    c.blurStepLimit = BFIO_ReadInt32(in);
    for (double& m : c.viewMatrix) m = ReadF64();
    for (double& m : c.blurViewMatrix) m = ReadF64();
    c.gammaA = ReadF32();
    c.gammaB = ReadF32();
    if (c.gammaA <= 0.0f) c.gammaA = 1.0f;
    if (c.gammaB <= 0.0f) c.gammaB = 1.0f;
    if (Err_Aborted()) return;

    // The values used as divisors below are checked first; a failed check leaves the derived values unset.
    double grid = double(gFrame.grid);
    CheckRange(c.perspective, c.viewScale, c.aspectX, c.aspectY, kCtrlPerspective);
    if (!Err_Aborted()) {
        Mat4_InvertAffine(c.viewInverse, c.viewMatrix);
        c.unscaledViewScale = c.viewScale;
        c.viewScale *= grid;
        c.centreX *= grid;
        c.centreY *= grid;
        if (c.aspectX != 1.0) c.viewScale *= c.aspectX;
        c.pixelRatio = c.aspectX != 1.0 ? c.aspectY / c.aspectX : c.aspectY;
        c.generalProjection = !(c.pixelRatio == 1.0 && c.centreX == 0.0 && c.centreY == 0.0);
        c.projectionScale = c.perspective > 0.0 ? c.perspective * c.viewScale : c.viewScale;
        c.projectionScaleInverse = 1.0 / c.projectionScale;
        c.pixelRatioInverse = 1.0 / c.pixelRatio;
        c.unprojectX = c.projectionScaleInverse;
        c.unprojectY = c.projectionScaleInverse * c.pixelRatioInverse;
        double far = c.perspective > 0.0 ? 1e100 : 1.0;
        c.farUnprojectX = c.unprojectX * far;
        c.farUnprojectY = c.unprojectY * far;
    }
    CheckRange(c.blurPerspective, c.blurViewScale, c.blurAspectX, c.blurAspectY, kCtrlBlurPerspective);
    if (!Err_Aborted()) {
        c.blurViewScale *= grid;
        c.blurCentreX *= grid;
        c.blurCentreY *= grid;
        if (c.blurAspectX != 1.0) c.blurViewScale *= c.blurAspectX;
        c.blurPixelRatio = c.blurAspectX != 1.0 ? c.blurAspectY / c.blurAspectX : c.blurAspectY;
        c.blurGeneralProjection = !(c.blurPixelRatio == 1.0 && c.blurCentreX == 0.0 && c.blurCentreY == 0.0);
        c.blurPerspectiveOn = c.blurPerspective > 0.0;
        c.blurProjectionScale = c.blurPerspectiveOn ? c.blurPerspective * c.blurViewScale : c.blurViewScale;
    }
}
