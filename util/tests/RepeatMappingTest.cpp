// Cycling, oscillating and holding of values, intervals and frame sequences.
#include "util/RepeatMapping.h"

#include <gtest/gtest.h>

TEST(RepeatMapping, MapsValuesByMode) {
    EXPECT_DOUBLE_EQ(Repeat_MapValue(12, 0, 10, 0, 0), 2);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(12, 0, 10, 0, 1), 8);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(12, 0, 10, 0, 2), 10);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(12, 0, 10, 0, 5), 12);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(-3, 0, 10, 1, 0), 3);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(-3, 0, 10, 2, 0), 0);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(-3, 0, 0, 0, 0), -3);
    EXPECT_DOUBLE_EQ(Repeat_MapValue(5, 0, 10, 1, 1), 5);
}

TEST(RepeatMapping, MapsFramesOfSequences) {
    const int oscillate[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3};
    for (int t = 0; t < 10; ++t) EXPECT_EQ(Seq_MapFrame(t, 0, 4, 1, 1), oscillate[t]) << t;
    EXPECT_EQ(Seq_MapFrame(7, 0, 4, 1, 2), 3);
    EXPECT_EQ(Seq_MapFrame(7, 0, 4, 1, 0), 3);
    EXPECT_EQ(Seq_MapFrame(9, 0, 4, 1, 0), 1);
    EXPECT_EQ(Seq_MapFrame(9, 2, 1, 1, 1), 2);   // a single frame oscillates in place
    EXPECT_EQ(Seq_MapFrame(9, 2, 0, 1, 0), 2);

    SequenceSettings s;
    Seq_InitSettings(&s);
    EXPECT_EQ(s.start, 1);
    EXPECT_EQ(s.rate, 1.0);
    const int32_t count = 1;
    Seq_SetSettings(&s, nullptr, nullptr, &count, nullptr, nullptr);
    EXPECT_EQ(Seq_FrameAt(&s, 57), 0);
    const int32_t count10 = 10, start3 = 3, length20 = 20;
    Seq_SetSettings(&s, &start3, &length20, &count10, nullptr, nullptr);
    EXPECT_EQ(Seq_FrameAt(&s, 0), 2);
    EXPECT_EQ(Seq_FrameAt(&s, 8), 2);   // 8 frames used (3..10), cycling back to the first used
    EXPECT_EQ(Seq_FrameAt(nullptr, 3), 0);
}

TEST(RepeatMapping, SplitsIntervalsIntoCycles) {
    double from = -1, to = -1;
    int16_t code = -1;
    EXPECT_EQ(Repeat_MapInterval(25, 10, 0, 10, 0, 1, &from, &to, &code), 2);
    EXPECT_DOUBLE_EQ(from, 5);
    EXPECT_DOUBLE_EQ(to, 5);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Repeat_MapInterval(15, 3, 0, 10, 0, 1, &from, &to, &code), 1);
    EXPECT_EQ(code, 7);   // floor(1.5) is odd: the first cycle runs backwards
    EXPECT_EQ(Repeat_MapInterval(-15, 3, 0, 10, 0, 0, &from, &to, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Repeat_MapInterval(-5, 10, 0, 10, 0, 0, &from, &to, &code), 0);   // overlaps the range
    code = 99;
    EXPECT_EQ(Repeat_MapInterval(25, 10, 0, 10, 0, 2, &from, &to, &code), 0);  // hold does not repeat
    EXPECT_EQ(code, 99);
}
