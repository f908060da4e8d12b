// Element list orders: sorts by name, label and size, and the regroupings of materials with their
// groups and lights with their followers, each listing every element exactly once.
#include "animator/scene/ElementListOrders.h"

#include <map>
#include <set>
#include <random>
#include <string>

#include "animator/scene/GroupRecord.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/tests/LinkSceneFixture.h"
#include "framework/util/FWString.h"

namespace {

void FreeOrderedLight(NodeHeader* e) { Light_FreeRecord(e); }
void FreeOrderedGroup(NodeHeader* e) { Group_FreeRecord(e); }

class ListOrders : public linktest::LinkScene {
protected:
    void SetUp() override {
        LinkScene::SetUp();
        for (auto [kind, fn] : {std::pair{kKindLight, &FreeOrderedLight}, std::pair{kKindGroup, &FreeOrderedGroup}}) {
            ElementKindFunctions f = Elem_GetKindFunctions(kind);
            f.free = fn;
            Elem_RegisterKindFunctions(kind, f);
        }
    }
    void TearDown() override {
        Hier_ListFree(&list);
        LinkScene::TearDown();
    }
    NodeHeader* Add(NodeHeader* e, const char* name, int32_t label = 0) {
        FWStr<255> n;
        n.Set(name);
        Elem_SetName(e, n);
        Elem_SetLabel(e, label);
        Scene_AddElement(e);
        names[e] = name;
        return e;
    }
    NodeHeader* Group(const char* name, NodeHeader* material = nullptr) {
        NodeHeader* g = Add(&Group_NewRecord(name)->full.head.header, name);
        Group_SetLinkedGroup(g, material);
        return g;
    }
    NodeHeader* Light(const char* name, NodeHeader* source = nullptr) {
        LightElementRecord* l = Light_NewRecord();
        l->linkSource = source;
        return Add(&l->full.head.header, name);
    }
    NodeHeader* Plain(int16_t kind, const char* name, int32_t label = 0) {
        return Add(Elem_CreateRecord(kind), name, label);
    }
    std::string Listed(int16_t order) {
        EXPECT_TRUE(Hier_BuildListInOrder(&list, order));
        std::string out;
        for (int32_t i = 0; i <= Hier_ListLastIndex(&list); ++i) out += (i ? " " : "") + names[Hier_ListAt(&list, i)];
        return out;
    }
    ElementList list{};
    std::map<const NodeHeader*, std::string> names;
};

}  // namespace

TEST_F(ListOrders, MaterialsListTheirGroups) {
    NodeHeader* m1 = Plain(kKindMaterial, "M1");
    NodeHeader* m2 = Plain(kKindMaterial, "M2");
    Group("G1", m2);
    Group("G2");
    Group("G3", m1);
    Plain(kKindCamera, "C");
    EXPECT_EQ(Listed(kListMaterialsWithGroups), "M1 G3 M2 G1 G2 C");
}

TEST_F(ListOrders, LightsListTheirFollowersAndChainedSourcesStayListed) {
    NodeHeader* l1 = Light("L1");
    NodeHeader* l2 = Light("L2", l1);
    Light("L3", l1);
    Plain(kKindCamera, "C");
    EXPECT_EQ(Listed(kListLightsWithFollowers), "L1 L2 L3 C");
    // A light whose source has a source of its own is placed by no step: it still comes once, last.
    Light("L4", l2);
    EXPECT_EQ(Listed(kListLightsWithFollowers), "L1 L2 L3 C L4");
}

TEST_F(ListOrders, GroupLinkedToSomethingElseIsListedOnce) {
    NodeHeader* cam = Plain(kKindCamera, "C");
    Group("G1", cam);   // a link that names no material of the scene
    Plain(kKindMaterial, "M");
    EXPECT_EQ(Listed(kListMaterialsWithGroups), "M C G1");
}

TEST_F(ListOrders, LabelsAndNames) {
    Plain(kKindCamera, "w", 9);
    Plain(kKindCamera, "x", 0);
    Plain(kKindCamera, "y", 3);
    Plain(kKindCamera, "z", 1);
    EXPECT_EQ(Listed(kListByLabel), "z y x w");
    Scene_FreeAll();
    Scene_Reset();
    Plain(kKindCamera, "b", 2);
    Plain(kKindCamera, "a", 2);
    Plain(kKindCamera, "\xC3\xA9t\xC3\xA9");
    Plain(kKindCamera, "A");
    EXPECT_EQ(Listed(kListByLabel), "a b \xC3\xA9t\xC3\xA9 A");
    EXPECT_EQ(Listed(kListByName), "\xC3\xA9t\xC3\xA9 A a b");   // high bytes count as negative
}

TEST_F(ListOrders, SortedListIsNotRewrittenAndBadOrderIsEmpty) {
    Plain(kKindCamera, "a");
    Plain(kKindCamera, "b");
    ASSERT_TRUE(Hier_ListAllElements(&list));
    EXPECT_FALSE(Hier_SortByName(&list, -1));
    EXPECT_TRUE(Hier_SortByName(&list, 1));
    EXPECT_EQ(Listed(0), "");
    EXPECT_EQ(Listed(10), "");
}

TEST_F(ListOrders, EveryOrderListsEveryElementOnceOverRandomScenes) {
    std::mt19937 rng(45);
    for (int round = 0; round < 20; ++round) {
        Scene_FreeAll();
        Scene_Reset();
        names.clear();
        std::vector<NodeHeader*> materials, lights, all;
        const int n = 3 + int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const std::string name = "e" + std::to_string(rng() % 5);
            NodeHeader* e = nullptr;
            switch (rng() % 4) {
            case 0: e = Plain(kKindMaterial, name.c_str(), int32_t(rng() % 10)); materials.push_back(e); break;
            case 1: e = Group(name.c_str(), materials.empty() || rng() % 3 == 0 ? nullptr : materials[rng() % materials.size()]); break;
            case 2: e = Light(name.c_str(), lights.empty() || rng() % 2 ? nullptr : lights[rng() % lights.size()]); lights.push_back(e); break;
            default: e = Plain(kKindCamera, name.c_str(), int32_t(rng() % 10)); break;
            }
            all.push_back(e);
        }
        for (int16_t order = 1; order <= 9; ++order) {
            SCOPED_TRACE(order);
            ASSERT_TRUE(Hier_BuildListInOrder(&list, order));
            std::multiset<const NodeHeader*> listed;
            for (int32_t i = 0; i <= Hier_ListLastIndex(&list); ++i) listed.insert(Hier_ListAt(&list, i));
            EXPECT_EQ(listed, std::multiset<const NodeHeader*>(all.begin(), all.end()));
        }
    }
}
