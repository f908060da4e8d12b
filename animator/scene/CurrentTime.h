// The current time and frame: moving the current position and keeping it inside the project, changing
// the frame rate (which rescales the frame range), bringing the scene's elements, plug-ins and
// deformations to the current position, and the key times near it.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeBase.h"

// What the current time asks of windows, plug-ins and kinds not built into the scene core; each entry
// may be null, which gives the neutral answer noted.
struct CurrentTimeServices {
    // The layout window: whether it is open and its time display is in frame mode (null: not open).
    bool (*layoutWindowOpen)();
    bool (*layoutShowsFrames)();
    // Groups with a model plug-in: hand it the current time, marking it dirty when asked (nothing).
    void (*notifyPlugInOfTime)(NodeHeader* element, bool markDirty);
    // Deformers: re-read the element's region channels (nothing).
    void (*readRegionChannels)(NodeHeader* element);
    // Groups with a material render record refill it (nothing).
    void (*refreshMaterialRecord)(NodeHeader* group);
    // The camera view takes the active camera's matrix and every 3D view redraws (nothing).
    void (*refreshViews)();
    // Every element that shows the model, in order (null: none).
    NodeHeader* (*firstModelUser)(NodeHeader* model);
    NodeHeader* (*nextModelUser)(NodeHeader* model, NodeHeader* user);
};
void Time_SetServices(const CurrentTimeServices* services);   // null: all neutral

void Time_ApplyCurrentFrame();    // current time := the current frame's; posts 33, 32 and 51
void Time_SyncCurrentFrame();     // current frame := the frame of the current time; posts 33
void Time_AnnounceChange();       // posts 33
void Time_ClampCurrentTime();
// Changes the rate and rescales the range. A rate that is not a positive finite number is refused:
// false and nothing changes (the rescaling divides by both rates).
bool Time_SetFrameRate(double framesPerSecond, bool fields);
void Time_SetRatePreset(int16_t preset);
int16_t Time_PresetForRate(double framesPerSecond, bool fields);
// Selects the picked key of a channel in a view and makes its time the current position.
void View_GoToPickedKey(int32_t windowId, NodeHeader* element, int32_t channelId, int32_t keyNumber);

void Elem_UpdateChannels(NodeHeader* element, int16_t timeMode);
void Scene_UpdateChannels(int16_t timeMode);
void Elem_NotifyPlugInOfTime(NodeHeader* element, bool markDirty);
void Scene_NotifyPlugInsOfTime(int16_t timeMode, bool markDirty);
void Elem_RefreshDeformation(NodeHeader* element, bool updateCaches);
void Scene_RefreshDeformations(int16_t timeMode, bool updateCaches);
void Group_RefreshMaterialRecord(NodeHeader* group);
void Scene_RefreshMaterialRecords();
void Model_UpdateUsers(NodeHeader* model, int16_t timeMode, double time, double tolerance);
void Time_ApplySettings();

double Scene_FindNearestKeyTime(double time, double tolerance);
void Elem_SelectKeysAtCurrentTime(NodeHeader* element);
double Scene_NearestKeyTime(double time);
void Scene_GetKeyTimeRange(double* first, double* last);
int32_t Scene_MaxKeyCount();
int32_t Scene_MaxFrameValueCount();
bool Scene_HasMarkedKeys();
bool Scene_ClearKeyMarks();
