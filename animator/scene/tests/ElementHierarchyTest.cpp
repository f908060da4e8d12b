// Hierarchy over the scene: rebuild, subtree and bottom-up orders, child and descendant walks,
// chain queries and the project reader's link stream.
#include "animator/scene/ElementHierarchy.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"

namespace {

// R1, R2, R3 roots in scene order; R1 has C1 and C2 (C1 first in scene order), C1 has D.
class Forest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        for (const char* name : {"R1", "C1", "D", "R2", "C2", "R3"}) names.push_back(name);
        for (size_t i = 0; i < names.size(); ++i) {
            FullElementHead& e = records.emplace_back();
            AttachmentMap_Construct(&e.hierarchy.attachments);
            Node_InitFull(&e.header, 5);
            Scene_AddElement(&e.header);
        }
        Node_SetParent(E("C1"), E("R1"));
        Node_SetParent(E("C2"), E("R1"));
        Node_SetParent(E("D"), E("C1"));
        ASSERT_FALSE(Hier_RebuildLinks());
    }
    void TearDown() override {
        for (FullElementHead& e : records) AttachmentMap_Free(&e.hierarchy.attachments);
        Hier_SetSceneRecord(nullptr);
        Hier_FreeBottomUpList();
        Scene_Reset();
    }
    NodeHeader* E(const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &records[i].header;
        return nullptr;
    }
    std::string Name(const NodeHeader* e) {
        for (size_t i = 0; i < names.size(); ++i)
            if (&records[i].header == e) return names[i];
        return e ? "scene" : "null";
    }
    std::string Names(const ElementList* list) {
        std::string out;
        for (int32_t i = 0; i <= Hier_ListLastIndex(list); ++i) out += (i ? " " : "") + Name(Hier_ListAt(list, i));
        return out;
    }
    std::vector<std::string> names;
    std::deque<FullElementHead> records;
};

}  // namespace

TEST_F(Forest, RebuildGivesChildrenInReverseSceneOrderAndCounts) {
    EXPECT_EQ(Name(Node_GetFirstChild(E("R1"))), "C2");
    EXPECT_EQ(Name(Node_GetNextSibling(E("C2"))), "C1");
    EXPECT_EQ(Node_GetDescendantCount(E("R1")), 3);
    EXPECT_EQ(Node_GetDepth(E("D")), 2);
}

TEST_F(Forest, SubtreeBottomUpAndHierarchyOrders) {
    ElementList list;
    EXPECT_TRUE(Hier_CollectSubtree(&list, nullptr));
    EXPECT_EQ(Names(&list), "R1 C1 D C2 R2 R3");
    EXPECT_TRUE(Hier_CollectSubtree(&list, E("C1")));
    EXPECT_EQ(Names(&list), "C1 D");
    EXPECT_TRUE(Hier_ListFullElements(&list));
    EXPECT_EQ(Names(&list), "R1 C1 D R2 C2 R3");
    Hier_ListFree(&list);

    FullElementHead sceneRecord{};
    Node_Init(&sceneRecord.header, 11, kCategorySingleton);
    Hier_SetSceneRecord(&sceneRecord.header);
    EXPECT_EQ(Names(Hier_GetBottomUpList()), "scene R3 R2 C2 D C1 R1");
    Node_SetParent(E("R2"), E("R3"));   // cached until invalidated
    Hier_RebuildLinks();
    EXPECT_EQ(Names(Hier_GetBottomUpList()), "scene R3 R2 C2 D C1 R1");
    Hier_InvalidateBottomUpList();
    EXPECT_EQ(Names(Hier_GetBottomUpList()), "scene R2 R3 C2 D C1 R1");
}

TEST_F(Forest, ChildAndDescendantWalks) {
    ElementList work;
    std::string seen;
    for (NodeHeader* c = Hier_FirstChild(E("R1"), &work); c; c = Hier_NextChild(&work)) seen += Name(c) + " ";
    EXPECT_EQ(seen, "C1 C2 ");
    seen.clear();
    for (NodeHeader* c = Hier_FirstDescendant(E("R1"), &work); c; c = Hier_NextDescendant(&work)) seen += Name(c) + " ";
    EXPECT_EQ(seen, "C1 D C2 ");
    EXPECT_EQ(Hier_FirstChild(E("R2"), &work), nullptr);
    Hier_ListFree(&work);
}

TEST_F(Forest, ChainQueriesAndLeaves) {
    EXPECT_EQ(Name(Hier_TopOfUnbranchedChain(E("D"))), "C1");
    EXPECT_EQ(Hier_TopOfUnbranchedChain(E("C2")), nullptr);
    EXPECT_EQ(Hier_TopOfUnbranchedChain(E("R2")), nullptr);
    EXPECT_EQ(Name(Hier_FirstBranchBelow(E("R1"))), "R1");
    EXPECT_EQ(Hier_FirstBranchBelow(E("C1")), nullptr);
    ElementList list;
    EXPECT_TRUE(Hier_CollectLeaves(E("R1"), &list));
    EXPECT_EQ(Names(&list), "D C2");
    EXPECT_TRUE(Hier_CollectLeaves(E("C1"), &list));   // one descendant only
    EXPECT_EQ(Hier_ListLastIndex(&list), -1);
    EXPECT_THROW(Hier_ListAt(&list, 0), StackException);
    Hier_ListFree(&list);
}

TEST_F(Forest, CycleStopsTheRebuildAtItsFirstElement) {
    Node_SetParent(E("R2"), E("C2"));
    Node_SetParent(E("C2"), E("R2"));
    EXPECT_TRUE(Hier_RebuildLinks());
    EXPECT_EQ(Node_GetDepth(E("R3")), 0);   // after the cycle in scene order: reset links only
    EXPECT_EQ(Node_GetChildCount(E("R3")), 0);
}

TEST_F(Forest, LinkStreamRestoresParentsFromPreOrderCounts) {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) Node_SetParent(e, nullptr);
    Stack parents, counts;
    Hier_LinkStreamBegin(&parents, &counts);
    const std::pair<const char*, int32_t> stream[] = {{"R1", 2}, {"C1", 1}, {"D", 0}, {"C2", 0}, {"R2", 0}, {"R3", 0}};
    for (auto [name, n] : stream) EXPECT_TRUE(Hier_LinkStreamNext(E(name), n, &parents, &counts));
    Hier_LinkStreamEnd(&parents, &counts);
    EXPECT_EQ(Name(Node_GetParent(E("C1"))), "R1");
    EXPECT_EQ(Name(Node_GetParent(E("C2"))), "R1");
    EXPECT_EQ(Name(Node_GetParent(E("D"))), "C1");
    EXPECT_EQ(Node_GetParent(E("R1")), nullptr);
    EXPECT_EQ(Node_GetParent(E("R2")), nullptr);
}

TEST_F(Forest, PlainAndSmallElementsComeFirstInHierarchyOrder) {
    NodeHeader material{}, sound{};
    Node_Init(&material, 16, kCategorySmall);
    Node_Init(&sound, 8, kCategoryPlain);
    Scene_AddElement(&sound);
    Scene_AddElement(&material);
    ElementList list;
    EXPECT_TRUE(Hier_ListHierarchyOrder(&list));
    EXPECT_EQ(list.top, 7);
    EXPECT_EQ(Hier_ListAt(&list, 0), &material);
    EXPECT_EQ(Hier_ListAt(&list, 1), &sound);
    EXPECT_EQ(Name(Hier_ListAt(&list, 2)), "R1");
    EXPECT_EQ(Name(Hier_ListAt(&list, 4)), "D");
    EXPECT_TRUE(Hier_ListSubtreeAndSmall(&list, E("C1")));
    EXPECT_EQ(list.top, 2);
    EXPECT_EQ(Hier_ListAt(&list, 2), &material);
    Hier_ListFree(&list);
    Scene_RemoveElement(&material);
    Scene_RemoveElement(&sound);
}
