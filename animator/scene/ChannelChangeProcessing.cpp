// Deferred channel-change processing and the per-kind announcers.
#include "animator/scene/ChannelChangeProcessing.h"

#include <initializer_list>
#include <vector>

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelChangeQueue.h"
#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementIntervals.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/IntervalsInForce.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {

ChannelChangeServices gServices{};

// The posts the announcer table names by a bare number.
void Post7() { Notify_Post(7, 0, 0x7ffff000); }
void Post1() { Notify_Post(1, 0, 0x7fffff00); }
void Post4() { Notify_Post(4, 0, 0x7fffff00); }
void PostCam5(NodeHeader* camera) {
    if (gServices.activeCamera && gServices.activeCamera() == camera) Notify_Post(5, 4, 0x7ffff000);
}
void Post43(NodeHeader* e) { Notify_PostRecord(43, e, 0x5fffffff); }

int32_t IdOf(const ChannelRecord* c) { return c ? Chan_GetId(c) : 0; }
int16_t CategoryOf(const ChannelRecord* c) { return c ? c->category : int16_t(-1); }

// A row of ids: single ids and inclusive ranges {from, to}.
struct IdRange {
    int32_t from, to;
};
bool In(int32_t id, std::initializer_list<IdRange> ranges) {
    for (const IdRange& r : ranges)
        if (id >= r.from && id <= r.to) return true;
    return false;
}

void MarkPlugIns(NodeHeader* g, int32_t reason) {
    if (gServices.markPlugInsDirty) gServices.markPlugInsDirty(g, reason);
}
void InvalidateMorphed(NodeHeader* e) {
    if (gServices.invalidateMorphed) gServices.invalidateMorphed(e);
}
void InvalidateUsers(NodeHeader* e) {
    if (gServices.invalidateUsers) gServices.invalidateUsers(e);
}

// The model rows of groups and models (category 12).
void MorphTargetsChanged(NodeHeader* e) {
    InvalidateUsers(e);
    Post7();
    Post1();
    Post43(e);
    Notify_Post(11, 413, 0x7ffff0ff);
    Notify_Post(12, 413, 0x7ffff0ff);
}

void SetLinkBit(NodeHeader* e, int bit) { Node_SetLinkFlags(e, Node_GetLinkFlags(e) | (1u << bit)); }

// Step 1 of applying a change: the interval bits of one order entry; true when a bit was set.
bool MarkIntervalBits(const ElementOrderEntry& entry) {
    NodeHeader* e = entry.element;
    bool set = false;
    if (entry.edgeType == kDepEdgeNone && Elem_GetIntervalList3(e)) {
        SetLinkBit(e, kLinkHasOwnIntervals);
        set = true;
    } else if (entry.edgeType == kDepEdgeParent && Ivl_Count(Elem_GetIntervalList1(e)) > 0) {
        SetLinkBit(e, kLinkHasParentIntervals);
        set = true;
    } else if (entry.edgeType == kDepEdgeTarget) {
        SetLinkBit(e, kLinkHasTargetIntervals);
        set = true;
    }
    return set;
}

void AnnounceIntervalBits() {
    Notify_Post(45, 0, 0xffff);
    Notify_PostTimeChanged(1);
}

bool IsIKPositionChange(const ChannelRecord* c) {
    return c && Node_GetKind(c->element) == kKindIKHandle && In(Chan_GetId(c), {{1010, 1010}, {1030, 1050}});
}

}  // namespace

void Elem_SetChannelChangeServices(const ChannelChangeServices* s) { gServices = s ? *s : ChannelChangeServices{}; }

bool Chan_IsTransformChannel(const ChannelRecord* c) {
    if (!c) return false;
    const int32_t id = Chan_GetId(c);
    if (In(id, {{1010, 1010}, {1020, 1020}, {1030, 1030}, {1040, 1040}, {1050, 1050}, {1060, 1060}, {1070, 1070},
                {1080, 1080}, {1100, 1100}, {1110, 1110}, {1120, 1120}, {1130, 1130}, {1140, 1140}, {1200, 1200},
                {1210, 1210}, {1220, 1220}, {1240, 1240}, {1250, 1250}, {1260, 1260}}))
        return true;
    return c->category == 10 && Node_GetKind(c->element) == kKindGroup;
}

void Scene_AnnounceTypeOneLights() {
    for (NodeHeader* l = Scene_FirstOfKind(kKindLight); l; l = Scene_NextOfKind(l))
        if (Light_GetType(l) == 1) {
            Post4();
            return;
        }
}

void Camera_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0) {
        Post7();
        Post1();
        PostCam5(e);
        Scene_AnnounceTypeOneLights();
    } else if (id == 1000) {
        Post7();
        Post1();
    } else if (In(id, {{1010, 1010}, {1030, 1050}, {1100, 1110}, {1240, 1260}})) {
        Post7();
        PostCam5(e);
        Post1();
        Scene_AnnounceTypeOneLights();
    } else if (id == 2000) {
        PostCam5(e);
        Post1();
        if (gServices.rebuildPreviewTexturesOf) gServices.rebuildPreviewTexturesOf(e);
    }
}

void Light_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0 || In(id, {{1010, 1010}, {1030, 1050}, {1100, 1110}, {1240, 1260}})) {
        Post7();
        Post4();
        PostCam5(e);
        Post1();
        Notify_Post(12, 4, 0x7ffff0ff);
    } else if (id == 1000) {
        Post7();
        Post4();
        Post1();
    } else if (In(id, {{2040, 2050}})) {
        Post4();
        Post1();
    } else if (In(id, {{2000, 2010}, {2030, 2030}})) {
        Post4();
        PostCam5(e);
        Post1();
    } else if (In(id, {{2080, 2090}, {2130, 2140}, {2170, 2170}, {2250, 2260}})) {
        Post1();
    } else if (id == 2020) {
        if (gServices.lightUses2020 && gServices.lightUses2020(e)) Post4();
        Post1();
    } else if (In(id, {{4010, 4020}})) {
        Post1();
        PostCam5(e);
    } else if (In(id, {{2060, 2070}, {2100, 2120}, {2150, 2150}, {2180, 2230}, {4000, 4000}, {4030, 4080}})) {
        // These settings are read when rendering; nothing to refresh now.
    } else if (CategoryOf(c) == 10) {
        Notify_Post(1, 4, 0x7fffff00);
    }
}

void Group_AnnounceMaterialChange(NodeHeader* e, ChannelRecord* c) {
    if (In(IdOf(c), {{2010, 2010}, {2030, 2040}, {2070, 2070}, {2090, 2090}, {2150, 2150}, {2210, 2210},
                     {2230, 2230}, {2250, 2250}, {2270, 2270}, {2410, 2410}}))
        Post1();
    Notify_Post(12, 5, 0x7fffff00);
    Notify_Post(12, 16, 0x7fffff00);
    Notify_Post(12, 3, 0x7fffff00);
    MarkPlugIns(e, 6);
}

void Group_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0) {
        Post7();
        Post1();
    } else if (id == 1000) {
        Post7();
        Post1();
        MarkPlugIns(e, 4);
    } else if (In(id, {{1010, 1080}, {1120, 1140}, {1200, 1220}})) {
        Post7();
        Post1();
        InvalidateMorphed(e);
        MarkPlugIns(e, 4);
    } else {
        switch (CategoryOf(c)) {
        case 2:
            Group_AnnounceMaterialChange(e, c);
            if (gServices.refreshMaterialRecord) gServices.refreshMaterialRecord(e);
            break;
        case 10:
            Post7();
            Post1();
            Post43(e);
            break;
        case 11:
            if (gServices.markOwnPlugInDirty) gServices.markOwnPlugInDirty(e, 1);
            break;
        case 12: MorphTargetsChanged(e); break;
        case 100:
            Notify_Post(10, 404, 0x7ffff0ff);
            if (gServices.hasPreviewTexture && gServices.hasPreviewTexture(e)) Post1();
            break;
        default: break;
        }
    }
}

void Effector_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0 || In(id, {{1010, 1080}, {1120, 1140}, {1200, 1220}})) {
        Post7();
        Post1();
        InvalidateMorphed(e);
    } else if (id == 1000) {
        Post7();
        Post1();
    } else if (CategoryOf(c) == 10) {
        Post7();
        Post1();
        Post43(e);
    } else if (CategoryOf(c) == 100) {
        Notify_Post(10, 404, 0x7ffff0ff);
    }
}

void IKHandle_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0 || In(id, {{1020, 1020}, {1060, 1080}, {1120, 1140}, {1200, 1220}, {2000, 2030}})) {
        IKHandle_UpdateRebuildFlag(e);
        Post7();
        Post1();
    } else if (id == 1000) {
        Post7();
        Post1();
    } else if (In(id, {{1010, 1010}, {1030, 1050}})) {
        IKHandle_UpdateRebuildFlag(e);
        Post7();
        Post1();
        Notify_Post(10, 415, 0x7ffff0ff);
    }
}

void Smoke_AnnounceChannelChange(NodeHeader*, ChannelRecord* c) {
    const int32_t id = IdOf(c);
    if (id == 0 || In(id, {{1010, 1010}, {1030, 1050}, {1120, 1140}, {1200, 1220}})) {
        Post7();
        Post1();
    } else if (In(id, {{2000, 2100}})) {
        Notify_Post(12, 10, 0x7fffff00);
    }
}

void World_AnnounceChannelChange(NodeHeader*, ChannelRecord*) { Notify_Post(10, 409, 0x7ffff0ff); }

void Material_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    if (CategoryOf(c) == 2) Group_AnnounceMaterialChange(e, c);
    else if (CategoryOf(c) == 100) Notify_Post(10, 404, 0x7ffff0ff);
}

void Model_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    if (CategoryOf(c) == 12) MorphTargetsChanged(e);
}

void Elem_AnnounceChannelChange(NodeHeader* e, ChannelRecord* c) {
    switch (Node_GetKind(e)) {
    case kKindCamera: Camera_AnnounceChannelChange(e, c); break;
    case kKindModel: Model_AnnounceChannelChange(e, c); break;
    case kKindLight: Light_AnnounceChannelChange(e, c); break;
    case kKindGroup: Group_AnnounceChannelChange(e, c); break;
    case kKindEffector: Effector_AnnounceChannelChange(e, c); break;
    case kKindSmoke: Smoke_AnnounceChannelChange(e, c); break;
    case kKindWorld: World_AnnounceChannelChange(e, c); break;
    case kKindMaterial: Material_AnnounceChannelChange(e, c); break;
    case kKindIKHandle: IKHandle_AnnounceChannelChange(e, c); break;
    default: break;
    }
}

void Dep_MarkIntervalFlags(const ElementOrderList& order) {
    bool set = false;
    for (int32_t i = 0; i < order.Count(); ++i) set = MarkIntervalBits(*order.At(i)) || set;
    if (set) AnnounceIntervalBits();
}

void Elem_ApplyChannelChange(ChannelRecord* channel) {
    if (!channel) return;
    ElementOrderList order;
    if (!Dep_BuildOrder(channel->element, order)) return;
    bool set = false;
    for (int32_t i = 0; i < order.Count(); ++i) {
        const ElementOrderEntry entry = *order.At(i);
        NodeHeader* e = entry.element;
        NodeHeader* p = entry.predecessor;
        set = MarkIntervalBits(entry) || set;
        Elem_AnnounceChannelChange(e, nullptr);
        Elem_RebuildTransform(e);
        Hier_RelinkToParent(e);
        if (entry.edgeType == kDepEdgeChainTop) {
            IKHandle_UpdateRebuildFlag(p);
            if (IKHandle_RebuildChain(p)) {
                Elem_RebuildTransform(e);
                Hier_RelinkToParent(e);
            }
        } else if (entry.edgeType == kDepEdgeChainStart && IKHandle_IsSolvable(p)) {
            Elem_RebuildTransform(p);
            Hier_RelinkToParent(p);
        }
    }
    if (set) AnnounceIntervalBits();
}

void Elem_ProcessChannelChanges() {
    const int32_t n = Elem_ChannelChangeCount();
    if (n == 0) return;
    // The entries handled here; whatever gets queued while they are handled waits for the next round.
    std::vector<ChannelRecord*> queued;
    queued.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) queued.push_back(Elem_ChannelChangeAt(i)->channel);
    bool transform = false;
    for (ChannelRecord* c : queued) {
        Elem_AnnounceChannelChange(c->element, c);
        if (gServices.channelShown) gServices.channelShown(c);
        transform = transform || Chan_IsTransformChannel(c);
    }
    if (transform) {
        const int16_t mode = Time_Settings().positionMode;
        Scene_ApplyParentIntervals(mode, true, nullptr);
        Scene_ApplyTargetIntervals(mode, true, nullptr);
        for (ChannelRecord* c : queued) {
            const bool ik = IsIKPositionChange(c);
            if (ik && IKHandle_IsSolvable(c->element)) IKHandle_ClearEnabled(c->element);
            Elem_ApplyChannelChange(c);
            if (ik && IKHandle_IsSolvable(c->element)) {
                IKHandle_SnapToEnd(c->element);
                Elem_RebuildTransform(c->element);
                Hier_RelinkToParent(c->element);
            }
        }
        Scene_EndTargetIntervals();
        Scene_EndParentIntervals();
    }
    if (gServices.projectWindowShowsValues && gServices.projectWindowShowsValues()) Notify_Post(2, 0, 0x7ffff000);
    Notify_Post(26, 3, 0x7ffff000);
    Elem_DropChannelChanges(n);
}
