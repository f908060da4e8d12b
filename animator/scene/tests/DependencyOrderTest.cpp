// Dependency order: the walk over parents, targets, IK handles and linked sources, cycles, the order
// list operations, and the cycle test over frames with time intervals.
#include "animator/scene/DependencyOrder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "animator/scene/IntervalsInForce.h"
#include "animator/scene/TimeIntervals.h"
#include "animator/scene/tests/LinkSceneFixture.h"

namespace {

using linktest::LinkScene;

class Order : public LinkScene {
protected:
    struct Entry {
        NodeHeader* element;
        NodeHeader* predecessor;
        int32_t type;
    };
    static std::vector<Entry> Entries(const ElementOrderList& order) {
        std::vector<Entry> out;
        for (int32_t i = 0; i < order.Count(); ++i)
            out.push_back(Entry{order.At(i)->element, order.At(i)->predecessor, order.At(i)->edgeType});
        return out;
    }
    static void ExpectEntries(const ElementOrderList& order, std::vector<Entry> expected) {
        const std::vector<Entry> got = Entries(order);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].element, expected[i].element) << i;
            EXPECT_EQ(got[i].predecessor, expected[i].predecessor) << i;
            EXPECT_EQ(got[i].type, expected[i].type) << i;
        }
    }
    void ExpectScratchClear() {
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) EXPECT_EQ(e->word5, 0u);
    }
};

TEST_F(Order, ChildrenFollowTheirRootLastAddedFirst) {
    NodeHeader* r = Make(kKindGroup);
    NodeHeader* a = Make(kKindGroup, r);
    NodeHeader* b = Make(kKindGroup, r);
    ElementOrderList order;
    ASSERT_TRUE(Dep_BuildOrder(nullptr, order));
    ExpectEntries(order, {{r, nullptr, 0}, {b, r, 1}, {a, r, 1}});
    ElementOrderList onlyA;
    ASSERT_TRUE(Dep_BuildOrder(a, onlyA));
    ExpectEntries(onlyA, {{a, r, 1}});
    ExpectScratchClear();
}

TEST_F(Order, TargetCycleFailsAndLeavesTheListAsItWas) {
    NodeHeader* u = Make(kKindGroup);
    NodeHeader* v = Make(kKindGroup, u);
    ElementOrderList order;
    ASSERT_TRUE(Dep_BuildOrder(nullptr, order));
    const int32_t before = order.Count();
    Node_SetAttachment(u, v, kAttachAimTarget);   // u aims at its own child
    EXPECT_FALSE(Dep_BuildOrder(nullptr, order));
    EXPECT_EQ(order.Count(), before);
    ExpectScratchClear();
    Node_SetAttachment(u, nullptr, kAttachAimTarget);
}

TEST_F(Order, AnElementWithParentAndTargetHasBothEntriesParentFirst) {
    NodeHeader* p = Make(kKindGroup);
    NodeHeader* t = Make(kKindGroup);
    NodeHeader* e = Make(kKindGroup, p);
    Node_SetAttachment(e, t, kAttachAimTarget);
    ElementOrderList order;
    ASSERT_TRUE(Dep_BuildOrder(e, order));
    ExpectEntries(order, {{e, p, 1}, {e, t, 2}});
    Node_SetAttachment(e, nullptr, kAttachAimTarget);
}

TEST_F(Order, ListOperations) {
    NodeHeader* r = Make(kKindGroup);
    NodeHeader* a = Make(kKindGroup, r);
    ElementOrderList empty1, empty2, full, copy;
    EXPECT_TRUE(empty1.Equals(empty2));
    ASSERT_TRUE(Dep_BuildOrder(nullptr, full));
    copy.Assign(full);
    EXPECT_TRUE(copy.Equals(full));
    copy.At(1)->predecessor = nullptr;
    EXPECT_TRUE(copy.Differs(full));
    copy.Assign(empty1);   // an empty list changes nothing
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_FALSE(full.DropLeading([](NodeHeader*) { return false; }));
    EXPECT_EQ(full.Count(), 2);
    static NodeHeader* wanted = nullptr;
    wanted = a;
    EXPECT_TRUE(full.DropLeading([](NodeHeader* x) { return x == wanted; }));
    ExpectEntries(full, {{a, r, 1}});
    NodeHeader* sound = Make(kKindSound);
    EXPECT_FALSE(Dep_BuildOrder(sound, full));   // only small and full elements have an order
}

TEST_F(Order, CycleTestNamesTheFrameOfACycleOnlyAnIntervalMakes) {
    NodeHeader* u = Make(kKindGroup);
    NodeHeader* v = Make(kKindGroup, u);
    int16_t reason = -1;
    int32_t frame = -1;
    EXPECT_TRUE(Dep_CheckOverFrames(1, 300, &reason, &frame));
    EXPECT_EQ(reason, 0);

    IntervalRecord* list = nullptr;
    ASSERT_NE(Ivl_Add(&list, kAttachList, v, 1.0, 2.0), nullptr);   // u hangs on its own child from 1 s
    Elem_SetIntervalList1(u, list);
    EXPECT_FALSE(Dep_CheckOverFrames(1, 300, &reason, &frame));
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(frame, 31);   // 1.0 s at 30 frames per second
    EXPECT_EQ(Node_GetParent(u), nullptr);   // the trial parents are gone again
    EXPECT_EQ(Node_GetParent(v), u);
    EXPECT_TRUE(Dep_CheckOverFrames(61, 300, &reason, &frame));   // from 2.0 s: past the interval
    EXPECT_TRUE(Dep_CheckOverFrames(31, 1, &reason, &frame));     // first after last: only the links now
}

TEST_F(Order, ApplyAndEndPairLeavesTheLinksAsTheyWere) {
    NodeHeader* p = Make(kKindGroup);
    NodeHeader* q = Make(kKindGroup);
    NodeHeader* e = Make(kKindGroup, p);
    Node_SetLinkFlags(e, (1u << 27) | 5u);
    TransformParams before;
    Elem_GetTransformParams(e, &before);
    IntervalRecord* parents = nullptr;
    IntervalRecord* targets = nullptr;
    Ivl_Add(&parents, kAttachList, q, 0.0, 5.0);
    Ivl_Add(&targets, kLookAtList, q, 0.0, 5.0);
    Elem_SetIntervalList1(e, parents);
    Elem_SetIntervalList2(e, targets);
    Hier_UpdateAll();
    const double t = 1.0;
    Scene_ApplyParentIntervals(3, true, &t);
    Scene_ApplyTargetIntervals(3, true, &t);
    EXPECT_EQ(Node_GetParent(e), q);
    EXPECT_EQ(Node_GetAttachment(e, kAttachAimTarget), q);
    Scene_EndTargetIntervals();
    Scene_EndParentIntervals();
    EXPECT_EQ(Node_GetParent(e), p);
    EXPECT_EQ(Node_GetAttachment(e, kAttachAimTarget), nullptr);
    EXPECT_EQ(Node_GetLinkFlags(e), (1u << 27) | 5u);
    TransformParams after;
    Elem_GetTransformParams(e, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(Node_GetFirstChild(p), e);
}

TEST_F(Order, SyncSetsIntervalBitsAndPostsOnlyWhenListsExist) {
    NodeHeader* e = Make(kKindGroup);
    Elem_SyncIntervalFlags();
    EXPECT_TRUE(Posted().empty());
    IntervalRecord* own = nullptr;
    Ivl_Add(&own, kAutoRollList, e, 0.0, 1.0);
    Elem_SetIntervalList3(e, own);
    Elem_SyncIntervalFlags();
    EXPECT_EQ(Node_GetLinkFlags(e), 1u << 26);
    EXPECT_EQ(Posted(), (std::vector<int32_t>{45, 33}));
}

}  // namespace
