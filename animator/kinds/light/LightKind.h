// The light element kind: creating, freeing and copying lights with their channels, the type and its
// tests, parameter groups taken from a source light, the projection image, orientation from position,
// target and roll, the interactive engines' render record, and the light's rows of the kind tables.
// The scene's dispatchers Light_GetType, Light_UpdateRenderRecord and Light_ParameterSource(light)
// reach the functions registered here.
#pragma once
#include <cstdint>

#include "animator/scene/LightRecord.h"


// Registers the light's kind functions (after Elem_RegisterRecordKinds).
void Light_RegisterKind();

// A null name takes item 2 of list 30009 with "^0" the number of lights plus one. Throws after freeing
// what was built.
NodeHeader* Light_Create(const char* name);
void Light_Free(NodeHeader* light);
// On failure the destination is left valid and empty and the exception passes on. A flare of the
// source is not carried over (no flare plug-ins yet): the copy has no folder 3010 and flare options 0.
void Light_Copy(const NodeHeader* source, NodeHeader* destination);
void Light_DefineChannels(NodeHeader* light);

// The render record of the interactive engines; null for a null light.
Engine3D::Zorv_Light* Light_GetRenderLight(const NodeHeader* light);
int32_t Light_GetChangeCount();

void Light_SetType(NodeHeader* light, int16_t type);
bool Light_HasIcon(const NodeHeader* light);
bool Light_HasTarget(const NodeHeader* light);
bool Light_IsPositional(const NodeHeader* light);
bool Light_IsDirectLight(const NodeHeader* light);   // also Light_HasDirection, Light_IsDirectType
bool Light_CastsShadows(const NodeHeader* light);
int16_t Light_GetShadowMethod(const NodeHeader* light);
void Light_SetShadowMethod(NodeHeader* light, int16_t method);
void Light_EnableShadows(NodeHeader* light);   // records undo id 23 in the open step
bool Light_HasFlare(const NodeHeader* light);
bool Light_HasSourceLight(const NodeHeader* light);
bool Light_UsesSetList(const NodeHeader* light);
bool Light_IsRelativeConeEdge(const NodeHeader* light);
bool Light_HasProjectionImage(const NodeHeader* light);
bool Light_IsActive(const NodeHeader* light);
bool Light_LightsPreview(const NodeHeader* light);   // true for null
bool Light_LightsElement(const NodeHeader* light, const NodeHeader* element);
// The light that parameter group 0-9 is read from.
NodeHeader* Light_ParameterSource(const NodeHeader* light, int32_t group);

void Light_SetImageFile(NodeHeader* light, const FS_Path& file);
bool Light_SwapImageFile(NodeHeader* light, const FS_Path& file);
bool Light_ClearImage(NodeHeader* light);
bool Light_FitImageToCone(NodeHeader* light, int32_t mode);
// The sequence's frame count from the image file: 0 when the file is missing or cannot be read.
void ImageRef_UpdateFrameCount(ImageRef* ref);

void Light_GetAimChannels(NodeHeader* light, double position[3], double target[3], double* roll);
void Light_UpdateOrientation(NodeHeader* light, const double position[3], const double target[3], double roll);
void Light_UpdateOrientationFromChannels(NodeHeader* light);
void Light_RefreshRenderRecord(NodeHeader* light);   // the registered render-record update

// Channel names (list 26000) and the layout filter (48 rows, bits not in table order).
int32_t Light_ChannelNameItem(int32_t channelId);
int32_t Light_LayoutChannelNameItem(int32_t channelId);
int32_t Light_LayoutFilterCount();
int32_t Light_LayoutFilterId(int32_t i);
int32_t Light_LayoutFilterCountSet(const uint8_t* mask);
int32_t Light_LayoutFilterFirstSet(const uint8_t* mask);
bool Light_LayoutFilterTest(const uint8_t* mask, int32_t id);
void Light_LayoutFilterSet(uint8_t* mask, int32_t id, bool on);
