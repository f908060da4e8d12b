// Hierarchy fields, the rebuild of derived links with cycle detection, and the attachment map.
#include "animator/scene/Hierarchy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Scene : public ::testing::Test {
protected:
    void SetUp() override { Node_ResetSerialCounter(); }
    void TearDown() override {
        for (FullElementHead& e : elements) AttachmentMap_Free(&e.hierarchy.attachments);
        Node_ResetSerialCounter();
    }
    // n full elements, each with an empty attachment map, as the kinds' create operations make them.
    void Make(size_t n) {
        elements.assign(n, FullElementHead{});
        for (FullElementHead& e : elements) {
            AttachmentMap_Construct(&e.hierarchy.attachments);
            Node_InitFull(&e.header, 1);
        }
    }
    NodeHeader* E(size_t i) { return &elements[i].header; }
    // Reset all, then link all in element order; true when a cycle was found.
    bool Rebuild() {
        for (size_t i = 0; i < elements.size(); ++i) Node_ResetLinks(E(i));
        bool cycle = false;
        for (size_t i = 0; i < elements.size(); ++i) cycle |= Node_LinkToParent(E(i), int32_t(elements.size()) + 1);
        return cycle;
    }
    std::vector<FullElementHead> elements;
};

}  // namespace

TEST_F(Scene, NewFullElementHasDefaults) {
    Make(1);
    EXPECT_EQ(Node_GetLinkType(E(0)), 1);
    EXPECT_EQ(Node_GetDepth(E(0)), 0);
    EXPECT_EQ(Node_GetParent(E(0)), nullptr);
    EXPECT_EQ(Node_GetChild(E(0), 0), nullptr);
    EXPECT_EQ(elements[0].hierarchy.attachments.count, 0);
    EXPECT_EQ(Node_GetCategory(E(0)), kCategoryFull);

    NodeHeader plain{};
    Node_Init(&plain, 8, kCategoryPlain);
    Node_SetLinkType(&plain, 2);   // not a full element: nothing happens
    EXPECT_EQ(Node_GetLinkType(&plain), 0);
    EXPECT_EQ(Node_SetAttachment(&plain, E(0), 4), nullptr);
    EXPECT_EQ(Node_GetAttachment(&plain, 4), nullptr);
    EXPECT_FALSE(Node_IsAncestorOrSelf(E(0), &plain));
    EXPECT_EQ(Node_GetRoot(nullptr), nullptr);
}

TEST_F(Scene, RebuildLinksChildrenInReverseVisitOrder) {
    Make(6);   // 0 the parent of 1, 2, 3; 4 under 3; 5 under 4
    for (size_t i : {1, 2, 3}) Node_SetParent(E(i), E(0));
    Node_SetParent(E(4), E(3));
    Node_SetParent(E(5), E(4));
    EXPECT_FALSE(Rebuild());
    EXPECT_EQ(Node_GetChildCount(E(0)), 3);
    EXPECT_EQ(Node_GetChild(E(0), 0), E(3));
    EXPECT_EQ(Node_GetChild(E(0), 2), E(1));
    EXPECT_EQ(Node_GetChild(E(0), 3), nullptr);
    EXPECT_EQ(Node_GetChildIndex(E(0), E(1)), 3);
    EXPECT_EQ(Node_GetChildIndex(E(0), E(5)), 0);
    EXPECT_EQ(Node_GetDescendantCount(E(0)), 5);
    EXPECT_EQ(Node_GetDescendantCount(E(3)), 2);
    EXPECT_EQ(Node_GetDepth(E(5)), 3);

    EXPECT_EQ(Node_GetRoot(E(5)), E(0));
    EXPECT_EQ(Node_GetAncestorAtDepth(E(5), 0), E(0));
    EXPECT_EQ(Node_GetAncestorAtDepth(E(5), 2), E(4));
    EXPECT_EQ(Node_GetAncestorAtDepth(E(5), 4), nullptr);
    EXPECT_EQ(Node_CommonAncestor(E(5), E(1)), E(0));
    EXPECT_EQ(Node_CommonAncestor(E(4), E(5)), E(4));
    EXPECT_EQ(Node_GetBranchUnder(E(5), E(0)), E(3));
    EXPECT_EQ(Node_GetBranchUnder(E(5), E(5)), E(5));
    EXPECT_EQ(Node_GetBranchUnder(E(5), nullptr), E(0));
    EXPECT_EQ(Node_GetBranchUnder(E(5), E(1)), nullptr);
    EXPECT_TRUE(Node_IsAncestorOrSelf(E(3), E(5)));
    EXPECT_FALSE(Node_IsAncestorOrSelf(E(1), E(5)));

    Make(2);   // separate trees
    EXPECT_EQ(Node_CommonAncestor(E(0), E(1)), nullptr);
}

TEST_F(Scene, CyclesAreReportedNotFollowedForever) {
    Make(2);
    Node_SetParent(E(0), E(1));
    Node_SetParent(E(1), E(0));
    for (size_t i = 0; i < 2; ++i) Node_ResetLinks(E(i));
    EXPECT_TRUE(Node_LinkToParent(E(0), 3));
    Make(4);   // a cycle of three beside a root
    Node_SetParent(E(1), E(2));
    Node_SetParent(E(2), E(3));
    Node_SetParent(E(3), E(1));
    EXPECT_TRUE(Rebuild());
    EXPECT_EQ(Node_GetRoot(E(1)) != nullptr, true);   // bounded walk ends
    EXPECT_FALSE(Node_IsAncestorOrSelf(E(0), E(1)));
}

TEST_F(Scene, AttachmentMapKeepsOneEntryPerKey) {
    Make(3);
    EXPECT_EQ(Node_SetAttachment(E(0), E(1), kAttachAimTarget), nullptr);
    EXPECT_EQ(Node_GetAttachment(E(0), kAttachAimTarget), E(1));
    EXPECT_EQ(Node_SetAttachment(E(0), E(2), kAttachAimTarget), E(1));
    EXPECT_EQ(Node_GetAttachment(E(0), kAttachAimTarget), E(2));
    for (int32_t key : {1, 2, 8, 16, 32}) Node_SetAttachment(E(0), E(1), key);
    EXPECT_EQ(elements[0].hierarchy.attachments.count, 6);
    EXPECT_EQ(Node_SetAttachment(E(0), nullptr, kAttachAimTarget), E(2));
    EXPECT_EQ(Node_GetAttachment(E(0), kAttachAimTarget), nullptr);
    EXPECT_EQ(elements[0].hierarchy.attachments.count, 5);
    EXPECT_EQ(Node_GetAttachment(E(0), 32), E(1));
    Node_InitFull(E(0), 1);
    EXPECT_EQ(Node_GetAttachment(E(0), 32), nullptr);
}
