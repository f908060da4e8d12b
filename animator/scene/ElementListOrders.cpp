#include "animator/scene/ElementListOrders.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/util/FWString.h"

namespace {
GeometrySizeProvider gGeometrySize = nullptr;

using Compare = int16_t (*)(const NodeHeader*, const NodeHeader*);

int32_t LabelKey(const NodeHeader* e) {
    const int32_t label = Elem_GetLabel(e);
    return label == 0 ? 0x7FFFFFFE : label == 9 ? 0x7FFFFFFF : label;
}

int32_t GeometrySize(const NodeHeader* e) {
    return gGeometrySize && Node_GetKind(e) == kKindGroup ? gGeometrySize(e) : 0;
}

std::vector<NodeHeader*> ToVector(const ElementList* list) {
    std::vector<NodeHeader*> out;
    const int32_t last = Hier_ListLastIndex(list);
    out.reserve(size_t(last + 1));
    for (int32_t i = 0; i <= last; ++i) out.push_back(Hier_ListAt(list, i));
    return out;
}

bool SortList(ElementList* list, int16_t direction, Compare compare) {
    if (!list || (direction != -1 && direction != 1)) return false;
    try {
        std::vector<NodeHeader*> items = ToVector(list);
        const std::vector<NodeHeader*> before = items;
        std::sort(items.begin(), items.end(), [&](const NodeHeader* a, const NodeHeader* b) {
            const int16_t c = compare(a, b);
            return direction == -1 ? c < 0 : c > 0;
        });
        if (items == before) return false;
        for (size_t i = 0; i < items.size(); ++i) Stack_SetAt(list, int32_t(i), items[i]);
        return true;
    } catch (...) {
        return false;   // the list keeps its previous order
    }
}

// Writes the regrouped elements over the list; elements that no step placed follow in their
// previous order, so the list holds every element exactly once whatever the links say.
class Regrouping {
public:
    explicit Regrouping(ElementList* list) : list_(list), before_(ToVector(list)) {
        present_.insert(before_.begin(), before_.end());
    }
    void Write(NodeHeader* e) {
        if (!e || !present_.count(e) || !written_.insert(e).second) return;
        order_.push_back(e);
    }
    bool Placed(const NodeHeader* e) const { return written_.count(const_cast<NodeHeader*>(e)) != 0; }
    const std::vector<NodeHeader*>& Before() const { return before_; }
    void Finish() {
        for (NodeHeader* e : before_)
            if (!written_.count(e)) order_.push_back(e);
        for (size_t i = 0; i < order_.size(); ++i) Stack_SetAt(list_, int32_t(i), order_[i]);
    }

private:
    ElementList* list_;
    std::vector<NodeHeader*> before_;
    std::unordered_set<NodeHeader*> present_, written_;
    std::vector<NodeHeader*> order_;
};

template <typename Body>
void Regroup(ElementList* list, Body body) {
    if (!list) return;
    try {
        Regrouping r(list);
        body(r);
        r.Finish();
    } catch (...) {
        // The list keeps its order-1 state.
    }
}
} // namespace

void Hier_SetGeometrySizeProvider(GeometrySizeProvider provider) { gGeometrySize = provider; }

NodeHeader* Light_GetLinkSource(const NodeHeader* light) {
    if (!light || Node_GetKind(light) != kKindLight) return nullptr;
    const LightElementRecord* l = Light_AsRecord(light);
    return l ? l->linkSource : nullptr;
}

int16_t Hier_CompareNames(const NodeHeader* a, const NodeHeader* b) {
    FWStr<255> na, nb;
    Elem_GetName(a, na);
    Elem_GetName(b, nb);
    if (na.IsEqual(nb)) return 0;
    return na.IsLess(nb) ? -1 : 1;
}

int16_t Hier_CompareLabels(const NodeHeader* a, const NodeHeader* b) {
    const int32_t ka = LabelKey(a), kb = LabelKey(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    return Hier_CompareNames(a, b);
}

int16_t Hier_CompareGeometrySize(const NodeHeader* a, const NodeHeader* b) {
    const int32_t sa = GeometrySize(a), sb = GeometrySize(b);
    if (sa != sb) return sa > sb ? -1 : 1;
    return Hier_CompareNames(a, b);
}

bool Hier_SortByName(ElementList* list, int16_t direction) { return SortList(list, direction, Hier_CompareNames); }
bool Hier_SortByLabel(ElementList* list, int16_t direction) { return SortList(list, direction, Hier_CompareLabels); }
bool Hier_SortByGeometrySize(ElementList* list, int16_t direction) {
    return SortList(list, direction, Hier_CompareGeometrySize);
}

void Hier_OrderMaterialsWithGroups(ElementList* list) {
    Regroup(list, [](Regrouping& r) {
        for (NodeHeader* m = Scene_FirstOfKind(kKindMaterial); m; m = Scene_NextOfKind(m)) {
            r.Write(m);
            for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g))
                if (Group_GetLinkedGroup(g) == m) r.Write(g);
        }
        for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g))
            if (!Group_GetLinkedGroup(g)) r.Write(g);
        for (NodeHeader* e : r.Before()) {
            const int16_t kind = Node_GetKind(e);
            if (kind != kKindGroup && kind != kKindMaterial) r.Write(e);
        }
    });
}

void Hier_OrderModelsWithUsers(ElementList* list) {
    Regroup(list, [](Regrouping& r) {
        auto modelOf = [](const NodeHeader* e) -> NodeHeader* {
            ModelLinkRecord* link = nullptr;
            Elem_GetModelLink(e, &link, nullptr, nullptr, nullptr);
            return link ? link->model : nullptr;
        };
        for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
            r.Write(m);
            for (NodeHeader* e : r.Before())
                if (modelOf(e) == m) r.Write(e);
        }
        for (NodeHeader* e : r.Before())
            if (Node_GetKind(e) != kKindModel && !modelOf(e)) r.Write(e);
    });
}

void Hier_OrderLightsWithFollowers(ElementList* list) {
    Regroup(list, [](Regrouping& r) {
        for (NodeHeader* l = Scene_FirstOfKind(kKindLight); l; l = Scene_NextOfKind(l)) {
            if (Light_GetLinkSource(l)) continue;
            r.Write(l);
            for (NodeHeader* f = Scene_FirstOfKind(kKindLight); f; f = Scene_NextOfKind(f))
                if (Light_GetLinkSource(f) == l) r.Write(f);
        }
        for (NodeHeader* e : r.Before())
            if (Node_GetKind(e) != kKindLight) r.Write(e);
    });
}

void Hier_OrderUnchanged(ElementList*) {}

bool Hier_BuildListInOrder(ElementList* list, int16_t order) {
    if (!list) return false;
    Stack_Clear(list);
    if (order < kListSceneOrder || order > kListUnchanged) return true;
    if (order == kListHierarchy) return Hier_ListHierarchyOrder(list);
    if (!Hier_ListAllElements(list)) return false;
    switch (order) {
    case kListByName: Hier_SortByName(list, -1); break;
    case kListByLabel: Hier_SortByLabel(list, -1); break;
    case kListMaterialsWithGroups: Hier_OrderMaterialsWithGroups(list); break;
    case kListModelsWithUsers: Hier_OrderModelsWithUsers(list); break;
    case kListByGeometrySize: Hier_SortByGeometrySize(list, -1); break;
    case kListLightsWithFollowers: Hier_OrderLightsWithFollowers(list); break;
    default: Hier_OrderUnchanged(list); break;
    }
    return true;
}
