// Export state of the scene-record writers.
#include "animator/render/ExportState.h"

#include "animator/render/GlowLayers.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementAnimation.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/Hierarchy.h"

bool CtlRec_WritesEveryFrame(const GroupExportState& g) {
    if (g.hasModelPlugIn) return true;
    if ((g.renderOptions & ((1u << 0) | (1u << 1) | (1u << 3) | (1u << 5))) != 0) return true;
    for (const NodeHeader* e = g.element; e != nullptr; e = Node_GetParent(e))
        if (Elem_HasAnimatedTransform(e)) return true;
    return false;
}

void CtlRec_ResetExportState(std::vector<GroupExportState>& groups) {
    for (GroupExportState& g : groups) {
        g.caches = GroupRecordCaches{};
        g.writeEveryFrame = CtlRec_WritesEveryFrame(g);
        for (int32_t* cache : g.mapCaches)
            if (cache != nullptr) *cache = 0;
    }
}

bool GlowLayer_HasMember(const GlowLayer* layer, const NodeHeader* group) {
    if (layer == nullptr || group == nullptr) return false;
    for (const GlowMember& m : layer->members)
        if ((m.flags & kGlowMemberOn) != 0 && m.element == group) return true;
    return false;
}

void CtlRec_SelectGlowLayer(std::vector<GroupExportState>& groups, const GlowLayer* layer) {
    for (GroupExportState& g : groups) {
        if (layer == nullptr) g.glowLayerWord = -1;
        else g.glowLayerWord = GlowLayer_HasMember(layer, g.element) ? Render_GlowLayerIndex(layer) : 0;
    }
}

namespace {

bool IsFull(const NodeHeader* e) { return e != nullptr && Node_GetCategory(e) == kCategoryFull; }

// Visits every descendant of a group, depth first.
template <class Visit>
void EachDescendant(NodeHeader* group, Visit visit) {
    ElementList work;
    for (NodeHeader* d = Hier_FirstDescendant(group, &work); d != nullptr; d = Hier_NextDescendant(&work)) visit(d);
    Stack_Free(&work);
}

}  // namespace

namespace {
constexpr int16_t kGroupKind = 5;
}  // namespace

NodeHeader* CtlRec_MaterialOwner(NodeHeader* group) {
    NodeHeader* parent = Node_GetParent(group);
    if (parent == nullptr || Node_GetKind(parent) != kGroupKind || Node_GetChildCount(parent) <= 1) return group;
    PStr name[32];
    Elem_GetNameCounted(parent, name);
    return name[0] >= 2 && name[1] == '~' && name[2] == '~' ? parent : group;
}

int32_t CtlRec_CountPassGroups(NodeHeader* group, const std::function<bool(const NodeHeader*)>& takesPart,
                               int32_t* directChildren) {
    int32_t count = 0, children = 0;
    EachDescendant(group, [&](NodeHeader* d) {
        if (Node_GetKind(d) != kGroupKind || !takesPart(d)) return;
        ++count;
        if (Node_GetParent(d) == group) ++children;
    });
    if (directChildren != nullptr) *directChildren = children;
    return count;
}

NodeHeader* CtlRec_NthPassGroup(NodeHeader* group, const std::function<bool(const NodeHeader*)>& takesPart,
                                int32_t n) {
    NodeHeader* found = nullptr;
    int32_t seen = 0;
    EachDescendant(group, [&](NodeHeader* d) {
        if (found == nullptr && Node_GetKind(d) == kGroupKind && takesPart(d) && ++seen == n) found = d;
    });
    return found;
}

void CtlRec_HideGroup(NodeHeader* group, bool hasModelPlugIn) {
    if (!IsFull(group)) return;
    Elem_SetRendered(group, 0);
    if (!hasModelPlugIn) return;
    EachDescendant(group, [](NodeHeader* d) {
        if (!IsFull(d)) return;
        Elem_SetSavedRendered(d, Elem_IsRendered(d) ? 1 : 0);
        Elem_SetRendered(d, 0);
    });
}

void CtlRec_ShowGroup(NodeHeader* group, bool hasModelPlugIn) {
    if (!IsFull(group)) return;
    Elem_SetRendered(group, 1);
    if (!hasModelPlugIn) return;
    EachDescendant(group, [](NodeHeader* d) {
        if (IsFull(d)) Elem_SetRendered(d, Elem_GetSavedRendered(d) ? 1 : 0);
    });
}
