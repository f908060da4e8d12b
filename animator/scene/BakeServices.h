// What baking intervals into keys needs of other subsystems, as one table of functions that the owners
// register at start-up (a null entry keeps the default). The defaults are the least behaviour the
// interval bake relies on; each entry names its owner.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/TimeBase.h"

struct BakeServices {
    // Element kinds: one reference point of the element (mode 1 geometry, 2 the block's position).
    // Default: the block's position for modes 1 and 2 of full elements, false otherwise.
    bool (*getExtent)(NodeHeader* element, double out[3], int16_t mode);
    // Deformers: passes a point through the element's deformation; true when it was deformed, with
    // the local deformation matrix. Default: never deformed.
    bool (*deformPoint)(NodeHeader* element, double point[3], double matrix[4][4]);
    // Cameras: the rotation that turns the view from eye to target with the roll (null: none), and
    // the roll of a rotation seen from position towards target. Defaults: the camera's aim math
    // (Camera_AimRotation and Camera_AimEuler).
    void (*aimMatrix)(const double eye[3], const double target[3], const double* roll, double out[4][4]);
    double (*rollFromMatrix)(const double rotation[4][4], const double position[3], const double target[3]);
    // Motion bake: stores the value at the frame as a key and rebuilds the curves when keys changed.
    // Default: sets the key at the frame's time, adding it when there is none.
    void (*storeChannelKey)(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value);
};

void Bake_SetServices(const BakeServices* services);   // null entries keep the defaults
const BakeServices& Bake_Services();

bool Elem_GetExtent(NodeHeader* element, double out[3], int16_t mode);
bool Deform_DeformPoint(NodeHeader* element, double point[3], double matrix[4][4]);
void Camera_AimMatrix(const double eye[3], const double target[3], const double* roll, double out[4][4]);
double Camera_RollFromMatrix(const double rotation[4][4], const double position[3], const double target[3]);
void Bake_StoreChannelKey(ChannelRecord* channel, int32_t frame, int16_t valueType, const void* value);
// When the channel (scalar or 3-vector) has no key at the time, evaluates it there and keys that value.
void Bake_HoldKeyAt(ChannelRecord* channel, double time);
