// The scene state the record writers keep for one export: the pre-pass that resets the groups' and maps'
// cache words, the write-every-frame test, the glow-layer words of the groups, and hiding a group from its
// own reflections.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "animator/render/GroupRecords.h"
#include "animator/scene/NodeHeader.h"

struct GlowLayer;

// A group's state for the writers; `element` is the group in the scene.
struct GroupExportState {
    NodeHeader* element = nullptr;
    bool hasModelPlugIn = false;
    uint32_t renderOptions = 0;        // GroupRenderOptions
    GroupRecordCaches caches;
    bool writeEveryFrame = false;
    int32_t glowLayerWord = -1;
    std::vector<int32_t*> mapCaches;   // cache words of its enabled maps
};

// True when the group's transform is animated, or one of its ancestors' is, or it has a model plug-in, or
// one of its pass-dependent render options (bits 0, 1, 3, 5) is set.
bool CtlRec_WritesEveryFrame(const GroupExportState& group);
// The pre-pass before every control file: every cache word 0, every write-every-frame byte fresh.
void CtlRec_ResetExportState(std::vector<GroupExportState>& groups);

// Whether the group is an enabled member of the layer. Selection sets are not kept as members yet: a
// member is the element itself.
bool GlowLayer_HasMember(const GlowLayer* layer, const NodeHeader* group);
// With a layer: each group's word becomes the layer's position in the project's list when the group is a
// member, else 0. Without: -1 for every group.
void CtlRec_SelectGlowLayer(std::vector<GroupExportState>& groups, const GlowLayer* layer);

// The material owner of a group: its parent when that parent is a group whose name begins with "~~" and
// that has more than one child; otherwise the group itself.
NodeHeader* CtlRec_MaterialOwner(NodeHeader* group);

// The groups below a model plug-in group that take part in a pass, in depth-first order: their count
// (and, through `directChildren`, how many of them are its children), or with n >= 1 the n-th of them
// (null past the end). `takesPart` decides for each descendant group.
int32_t CtlRec_CountPassGroups(NodeHeader* group, const std::function<bool(const NodeHeader*)>& takesPart,
                               int32_t* directChildren);
NodeHeader* CtlRec_NthPassGroup(NodeHeader* group, const std::function<bool(const NodeHeader*)>& takesPart,
                                int32_t n);

// Hides a group while its own reflections are rendered (clears its live bit; a model plug-in group also
// keeps each descendant's live bit in its saved bit and clears it) and shows it again afterwards. Only
// full elements carry these bits; other records are left as they are.
void CtlRec_HideGroup(NodeHeader* group, bool hasModelPlugIn);
void CtlRec_ShowGroup(NodeHeader* group, bool hasModelPlugIn);
