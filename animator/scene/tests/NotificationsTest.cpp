// The notification hub: queue order, dropped repeats, slot reuse, growth and suspension.
#include "animator/scene/Notifications.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class Hub : public ::testing::Test {
protected:
    void SetUp() override { Notify_DestroyHub(); }
    void TearDown() override { Notify_DestroyHub(); }
    // Takes everything off the queue in order, as the idle-time dispatcher does.
    static std::vector<std::pair<int32_t, intptr_t>> Drain() {
        std::vector<std::pair<int32_t, intptr_t>> seen;
        while (!Notify_IsEmpty()) {
            int32_t code;
            intptr_t argument;
            Notify_PeekHead(&code, &argument, nullptr);
            Notify_RemoveHead();
            seen.emplace_back(code, argument);
        }
        return seen;
    }
};

}  // namespace

TEST_F(Hub, RepeatOfCodeAndArgumentIsDroppedAndKeepsFirstMask) {
    Notify_Post(7, 0, 0x111);
    Notify_Post(7, 0, 0x222);
    Notify_Post(24, 2, 0x7);
    Notify_Post(24, 3, 0x7);
    EXPECT_EQ(Notify_GetHub()->count, 3);
    uint32_t mask = 0;
    Notify_PeekHead(nullptr, nullptr, &mask);
    EXPECT_EQ(mask, 0x111u);
    using P = std::pair<int32_t, intptr_t>;
    EXPECT_EQ(Drain(), (std::vector<P>{{7, 0}, {24, 2}, {24, 3}}));
}

TEST_F(Hub, PointerArgumentsAreKeptWhole) {
    int a = 0, b = 0;
    Notify_PostRecord(14, &a, 0x7ffff0ff);
    Notify_PostRecord(14, &b, 0x7ffff0ff);
    Notify_PostRecord(14, &a, 0x7ffff0ff);
    auto seen = Drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(reinterpret_cast<int*>(seen[0].second), &a);
    EXPECT_EQ(reinterpret_cast<int*>(seen[1].second), &b);
}

TEST_F(Hub, GrowsBy128AndKeepsQueueOrder) {
    for (int32_t i = 1; i <= 129; ++i) Notify_Post(1, i, 0);
    EXPECT_EQ(Notify_GetHub()->capacity, 256);
    auto seen = Drain();
    ASSERT_EQ(seen.size(), 129u);
    for (int32_t i = 0; i < 129; ++i) EXPECT_EQ(seen[size_t(i)].second, i + 1);
}

TEST_F(Hub, FreedSlotIsReusedButHandledLast) {
    Notify_Post(1, 1, 0);
    Notify_Post(1, 2, 0);
    Notify_Post(1, 3, 0);
    Notify_RemoveHead();
    Notify_Post(1, 4, 0);
    EXPECT_EQ(Notify_GetHub()->entries[0].argument, 4);   // slot 1 again
    using P = std::pair<int32_t, intptr_t>;
    EXPECT_EQ(Drain(), (std::vector<P>{{1, 2}, {1, 3}, {1, 4}}));
}

TEST_F(Hub, RepostFromInsideItsHandlerIsQueuedAgain) {
    Notify_Post(35, 0, 0xfffff);
    Notify_Post(7, 0, 0);
    int handled35 = 0;
    while (!Notify_IsEmpty()) {
        int32_t code;
        Notify_PeekHead(&code, nullptr, nullptr);
        Notify_RemoveHead();
        if (code == 35 && ++handled35 == 1) Notify_Post(35, 0, 0xfffff);   // the one being handled is gone
    }
    EXPECT_EQ(handled35, 2);
}

TEST_F(Hub, SuspensionIsAFlagOnlyAndEmptyHubReadsZero) {
    int32_t code = -1;
    intptr_t argument = -1;
    uint32_t mask = 1;
    Notify_PeekHead(&code, &argument, &mask);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(argument, 0);
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(Notify_IsEmpty());
    Notify_SetSuspended(true);
    Notify_Post(1, 0, 0);
    EXPECT_TRUE(Notify_IsSuspended());
    EXPECT_FALSE(Notify_IsEmpty());
    Notify_SetSuspended(false);
    EXPECT_FALSE(Notify_IsSuspended());
    Notify_PostTimeChanged(1);
    EXPECT_EQ(Drain().back(), (std::pair<int32_t, intptr_t>{33, 1}));
}
