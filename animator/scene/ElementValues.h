// Element values at a time: reading and writing an element's position, rotation, scale and second
// vector by its channel layout, single channel values, the on-state, evaluating a whole element at a
// request's time, and reference points in world space. A null request reads the cached current values.
#pragma once
#include <cstdint>

#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/TimeBase.h"

struct ChannelRecord;

// What element evaluation needs of kinds and settings not built into the scene core; each entry may be
// null, which gives the neutral answer noted.
struct ElementValueServices {
    // The project render settings' three-valued setting after the first sixteen words (0 when null).
    int32_t (*zoomSetting)();
    // Groups: whether a preview texture is shown (false when null).
    bool (*hasPreviewTexture)(const NodeHeader* group);
    // Deformers: re-read the region channels of the element's deformer (nothing when null).
    void (*readRegionChannels)(NodeHeader* element);
    // Groups: every other group drops its plug-in source reference to this one (nothing when null).
    void (*dropPlugInSources)(NodeHeader* group);
    // Groups: store the child count of a sequence group in its sequence-count field (nothing when null).
    void (*setSequenceCount)(NodeHeader* group, int32_t count);
};
void Elem_SetValueServices(const ElementValueServices* services);   // null: all neutral

// Always true. A camera's channel 2000 reads the constant 0.5 while the zoom setting is 1.
bool Elem_GetChannelValue(NodeHeader* element, int32_t channelId, const EvalRequest* request, int16_t valueType,
                          void* out);
int32_t Elem_GetPosition(NodeHeader* element, const EvalRequest* request, double out[3]);
void Elem_GetRotation(NodeHeader* element, const EvalRequest* request, double out[3]);
void Elem_GetScale(NodeHeader* element, const EvalRequest* request, double out[3]);
void Elem_GetSecondVector(NodeHeader* element, const EvalRequest* request, double out[3]);
void Elem_GetRotationAndRoll(NodeHeader* element, const EvalRequest* request, double out[3], double* roll);

// Axis mask bit 0 x, 1 y, 2 z; a vector channel takes the whole triple whatever the mask.
void Elem_SetPosition(NodeHeader* element, const double v[3], int32_t axisMask, int32_t autoKeyMode);
void Elem_SetRotation(NodeHeader* element, const double v[3], int32_t axisMask, int32_t autoKeyMode);
void Elem_SetScale(NodeHeader* element, const double v[3], int32_t axisMask, int32_t autoKeyMode);
void Elem_SetSecondVector(NodeHeader* element, const double v[3], int32_t axisMask, int32_t autoKeyMode);

// On flag (element flag bit 29): the result of the last on-state computation.
void Elem_SetOnFlag(NodeHeader* element, bool on);
bool Elem_IsOn(const NodeHeader* element);
bool Elem_IsOnAt(NodeHeader* element, const EvalRequest* request);
bool Elem_IsActiveFull(const NodeHeader* element, int32_t flag);
bool Elem_UpdateOnState(NodeHeader* element);
void Scene_UpdateOnStates();
void Elem_UpdateSubtreeOnStates(NodeHeader* element);

void Elem_Evaluate(NodeHeader* element, const EvalRequest* request);
void Elem_EvaluateList(const ElementList* list, const EvalRequest* request);
// Every element of the scene in dependency order brought to the request's time, then the placement.
void Scene_EvaluateAt(const EvalRequest* request);

// A point of the element in world space by mode 0-3; outputs start at 0. Returns 1 when a point was
// given, 0 for other modes and kinds.
int32_t Elem_GetExtent(NodeHeader* element, double* x, double* y, double* z, int16_t mode);
void Elem_GetEulerRotation(NodeHeader* element, double* x, double* y, double* z);
void Elem_PositionFromWorld(NodeHeader* element, double x, double y, double z, double* outX, double* outY,
                            double* outZ, bool withoutRotation);
