// Deferred channel-change processing: at idle time (message 50) every queued channel is handled once,
// in queue order: its element's kind announces what the change means, then one dependency pass runs
// with the time intervals in force, and the queue empties.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

struct ChannelRecord;
class ElementOrderList;

// What the announcers and the processing ask of windows, dialogs, deformers and kinds not built into
// the scene core. Each entry may be null: then nothing is done, and the queries answer null or false.
struct ChannelChangeServices {
    NodeHeader* (*activeCamera)();                                   // of the camera views
    void (*channelShown)(ChannelRecord* channel);                    // layout rows, key dialogs
    bool (*projectWindowShowsValues)();
    void (*markPlugInsDirty)(NodeHeader* group, int32_t reason);     // the group's model plug-ins
    void (*markOwnPlugInDirty)(NodeHeader* group, int32_t reason);
    void (*invalidateMorphed)(NodeHeader* element);
    void (*invalidateUsers)(NodeHeader* element);
    void (*rebuildPreviewTexturesOf)(NodeHeader* camera);            // groups whose preview map is this camera
    bool (*lightUses2020)(const NodeHeader* light);                  // the light's switch for channel 2020
    bool (*hasPreviewTexture)(const NodeHeader* group);
    void (*refreshMaterialRecord)(NodeHeader* group);               // the group's material render record
};
void Elem_SetChannelChangeServices(const ChannelChangeServices* services);   // null: all neutral

void Elem_ProcessChannelChanges();
void Elem_ApplyChannelChange(ChannelRecord* channel);
void Dep_MarkIntervalFlags(const ElementOrderList& order);
bool Chan_IsTransformChannel(const ChannelRecord* channel);

// Per-kind announcers: a null channel stands for a change of anything of the element.
void Camera_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Model_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Light_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Group_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Effector_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Smoke_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void World_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Material_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void IKHandle_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
// The kind's announcer for the element (nothing for kinds without one).
void Elem_AnnounceChannelChange(NodeHeader* element, ChannelRecord* channel);
void Group_AnnounceMaterialChange(NodeHeader* element, ChannelRecord* channel);
void Scene_AnnounceTypeOneLights();
