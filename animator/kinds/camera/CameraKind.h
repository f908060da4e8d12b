// The camera element kind: creating, freeing and copying cameras with their channels, the view
// transform from eye, target and roll, the readers of the render hand-off, map targets, the rotoscope
// images at camera level, and the camera's rows of the kind tables (channel names, layout filter).
#pragma once
#include <cstdint>

#include "animator/scene/CameraRecord.h"
#include "animator/scene/TimeBase.h"

// Registers the camera's kind functions (after Elem_RegisterRecordKinds).
void Camera_RegisterKind();

// Throws (after freeing what was built) when building fails; a null name takes item 1 of list 30009
// with "^0" the number of cameras plus one.
NodeHeader* Camera_Create(const char* name);
void Camera_Free(NodeHeader* camera);
// On failure the destination is left valid and empty (its lists and images freed, fields at their
// defaults) and the exception passes on: the caller made it and frees it.
void Camera_Copy(const NodeHeader* source, NodeHeader* destination);
void Camera_DefineChannels(NodeHeader* camera);

bool Camera_IsActive(const NodeHeader* camera);
double Camera_GetTargetDistance(NodeHeader* camera, const EvalRequest* request);
void Camera_GetStereoDistances(NodeHeader* camera, const EvalRequest* request, double* separation, double* convergence);
void Camera_GetJitterOffset(const NodeHeader* camera, double* x, double* y);
void Camera_GetAimChannels(NodeHeader* camera, double eye[3], double target[3], double* roll);
// Each output may be null.
void Camera_GetDepthOfField(NodeHeader* camera, const EvalRequest* request, const double (**lensTable)[2],
                            int32_t* lensIndex, double* aperture, double* focus);
bool Camera_IsMapTarget(const NodeHeader* camera, const NodeHeader* element);

void Camera_UpdateViewMatrix(NodeHeader* camera, const double eye[3], const double target[3], double roll);
void Camera_UpdateViewFromChannels(NodeHeader* camera);

// The zoom channel's conversion for channel editors: operation 1 shows a stored zoom as a focal length,
// operation 2 takes a focal length back as a zoom (never 0 or below: 1e-10). Value kind 4 only.
int32_t Camera_ZoomCallback(ChannelRecord* channel, int16_t operation, int16_t valueKind, double* value);

// Channel names (items of list 26000) and the layout filter (12 rows; bit b in byte b / 8).
int32_t Camera_ChannelNameItem(int32_t channelId);
int32_t Camera_LayoutChannelNameItem(int32_t channelId);
int32_t Camera_LayoutFilterCount();
int32_t Camera_LayoutFilterId(int32_t i);
int32_t Camera_LayoutFilterCountSet(const uint8_t* mask);
int32_t Camera_LayoutFilterFirstSet(const uint8_t* mask);
bool Camera_LayoutFilterTest(const uint8_t* mask, int32_t id);
void Camera_LayoutFilterSet(uint8_t* mask, int32_t id, bool on);

// Rotoscope images at camera level.
RotoImage* Camera_AddImage(NodeHeader* camera, int32_t type, const FS_Path& file);
bool Camera_SetImageFile(NodeHeader* camera, RotoImage* image, const FS_Path& file);
void Camera_ForgetCurrentImage(NodeHeader* camera, const void* image);
