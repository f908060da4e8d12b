// Deferred channel-change processing: one round per queued channel, the kind announcements, the
// dependency pass only for transform channels, and nothing for an empty queue.
#include "animator/scene/ChannelChangeProcessing.h"

#include <gtest/gtest.h>

#include "animator/scene/tests/LinkSceneFixture.h"

namespace {

using linktest::LinkScene;
using linktest::gRebuilds;

class ChannelChanges : public LinkScene {};

TEST_F(ChannelChanges, AChannelQueuedTwiceIsAnnouncedAndProcessedOnce) {
    NodeHeader* g = Make(kKindGroup);
    ChannelRecord* position = AddChannel(g, kChannelVector, 1010);
    Elem_QueueChannelChangeOnly(position);
    Elem_QueueChannelChangeOnly(position);
    EXPECT_EQ(Posted(), std::vector<int32_t>{50});
    gRebuilds = 0;
    Elem_ProcessChannelChanges();
    EXPECT_EQ(gRebuilds, 1);
    EXPECT_EQ(Posted(), (std::vector<int32_t>{7, 1, 26}));
    EXPECT_EQ(Elem_ChannelChangeCount(), 0);
}

TEST_F(ChannelChanges, ALightsColourIsAnnouncedWithoutADependencyPass) {
    NodeHeader* light = Make(kKindLight);
    ChannelRecord* colour = AddChannel(light, kChannelColour, 2050);
    Elem_QueueChannelChangeOnly(colour);
    Posted();
    gRebuilds = 0;
    Elem_ProcessChannelChanges();
    EXPECT_EQ(gRebuilds, 0);
    EXPECT_EQ(Posted(), (std::vector<int32_t>{4, 1, 26}));
}

TEST_F(ChannelChanges, AnEmptyQueuePostsNothing) {
    Elem_ProcessChannelChanges();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ChannelChanges, DependentsAreUpdatedAfterTheChangedElement) {
    NodeHeader* parent = Make(kKindGroup);
    NodeHeader* child = Make(kKindGroup, parent);
    ChannelRecord* position = AddChannel(parent, kChannelVector, 1010);
    const double moved[3] = {2, 0, 0};
    Chan_SetStaticValue(position, kValueVector, moved);
    Elem_QueueChannelChangeOnly(position);
    Elem_ProcessChannelChanges();
    double m[4][4];
    Elem_GetTransformMatrix(child, m);
    EXPECT_EQ(m[3][0], 2.0);
    EXPECT_TRUE(Chan_IsTransformChannel(position));
    EXPECT_FALSE(Chan_IsTransformChannel(AddChannel(parent, kChannelVector, 1230)));
}

ChannelRecord* gLate = nullptr;

TEST_F(ChannelChanges, AChangeQueuedWhileProcessingWaitsForTheNextRound) {
    NodeHeader* g = Make(kKindGroup);
    ChannelRecord* position = AddChannel(g, kChannelVector, 1010);
    gLate = AddChannel(g, kChannelScalar, 1000);
    ElementKindFunctions f = Elem_GetKindFunctions(kKindGroup);
    f.rebuildTransform = [](NodeHeader*) { Elem_QueueChannelChangeOnly(gLate); };   // e.g. a solver's write
    Elem_RegisterKindFunctions(kKindGroup, f);
    Elem_QueueChannelChangeOnly(position);
    Elem_ProcessChannelChanges();
    ASSERT_EQ(Elem_ChannelChangeCount(), 1);
    EXPECT_EQ(Elem_ChannelChangeAt(0)->channel, gLate);
}

}  // namespace
