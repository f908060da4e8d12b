// Default services of the interval bake until their owners register their own.
#include "animator/scene/BakeServices.h"

#include <cmath>

#include "animator/scene/CameraAim.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/KeyEvaluation.h"
#include "util/M3D.h"

namespace {

bool BlockExtent(NodeHeader* element, double out[3], int16_t mode) {
    const ElementRecord* f = Elem_AsFull(element);
    if (!f || (mode != 1 && mode != 2)) return false;
    for (int i = 0; i < 3; ++i) out[i] = f->transformParams.loff[i];
    return true;
}

bool NotDeformed(NodeHeader*, double[3], double[4][4]) { return false; }

double RollOfRotation(const double rotation[4][4], const double position[3], const double target[3]) {
    return Camera_AimEuler(rotation, position, target);
}

void StoreAsKey(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value) {
    if (!channel || channel->kind == kChannelFolder) return;
    const double t = Time_FromFrame(frame);
    KeyCurve* main = Chan_GetMainCurve(channel);
    for (int32_t i = 1; Key_HasKeys(main) && i <= main->keyCount; ++i)
        if (Key_GetKeyTime(main, i) == t) {
            Chan_SetKeyValue(channel, i, valueType, value);
            return;
        }
    Chan_AddKey(channel, t, valueType, value);
}

const BakeServices kDefaults{BlockExtent, NotDeformed, Camera_AimRotation, RollOfRotation, StoreAsKey};
BakeServices gServices = kDefaults;

template <typename F>
void Take(F& slot, F given, F fallback) { slot = given ? given : fallback; }

}  // namespace

void Bake_SetServices(const BakeServices* s) {
    gServices = kDefaults;
    if (!s) return;
    Take(gServices.getExtent, s->getExtent, kDefaults.getExtent);
    Take(gServices.deformPoint, s->deformPoint, kDefaults.deformPoint);
    Take(gServices.aimMatrix, s->aimMatrix, kDefaults.aimMatrix);
    Take(gServices.rollFromMatrix, s->rollFromMatrix, kDefaults.rollFromMatrix);
    Take(gServices.storeChannelKey, s->storeChannelKey, kDefaults.storeChannelKey);
}

const BakeServices& Bake_Services() { return gServices; }

bool Elem_GetExtent(NodeHeader* element, double out[3], int16_t mode) { return gServices.getExtent(element, out, mode); }
bool Deform_DeformPoint(NodeHeader* element, double point[3], double matrix[4][4]) {
    return gServices.deformPoint(element, point, matrix);
}
void Camera_AimMatrix(const double eye[3], const double target[3], const double* roll, double out[4][4]) {
    gServices.aimMatrix(eye, target, roll, out);
}
double Camera_RollFromMatrix(const double rotation[4][4], const double position[3], const double target[3]) {
    return gServices.rollFromMatrix(rotation, position, target);
}
void Bake_StoreChannelKey(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value) {
    gServices.storeChannelKey(channel, frame, valueType, value);
}

void Bake_HoldKeyAt(ChannelRecord* channel, double time) {
    if (!Chan_Scalar(channel) && !Chan_Vector(channel)) return;
    if (Chan_HasKeyAt(channel, time, 0)) return;
    EvalRequest request;
    Chan_InitEvalRequest(&request, kEvalTime, 1 << kEvalFlagPeek, 0, time, Time_GetFrameDuration());
    double value[3] = {0, 0, 0};
    if (Chan_Scalar(channel)) {
        Chan_GetValue(channel, &request, kValueDouble, value);
        Chan_AddKey(channel, time, kValueDouble, value);
    } else {
        Chan_GetValue(channel, &request, kValueVector, value);
        Chan_AddKey(channel, time, kValueVector, value);
    }
}
