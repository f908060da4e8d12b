// Channel records and lists, frame caches, velocity timing with arc-length tables, and channel
// evaluation with cached values.
#include "animator/scene/Channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"
#include "util/Containers.h"

namespace {

// Owns a channel list for the test.
struct List {
    ChannelRecord* head = nullptr;
    ~List() { Chan_DestroyList(&head); }
    ChannelRecord* Add(int16_t kind, int32_t id, int16_t category = 1, ChannelRecord* parent = nullptr,
                       const void* value = nullptr, int16_t valueType = 4, int16_t interpolation = kInterpLinear) {
        ChannelRecord* c = Chan_Create(kind, id, 0, category, 1, 1, nullptr, parent, 0, 0, 5, nullptr, interpolation,
                                       valueType, value);
        Chan_Insert(&head, c, nullptr);
        return c;
    }
};

void AddKey(KeyCurve* curve, double t, double v) { Key_AppendKey(curve, Key_New(v, t, curve->interpolation)); }

void Finish(KeyCurve* curve) {
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}

std::vector<int32_t> Ids(ChannelRecord* head) {
    std::vector<int32_t> ids;
    for (ChannelRecord* c = head; c; c = Chan_GetNext(c)) ids.push_back(Chan_GetId(c));
    return ids;
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { Time_InitDefaults(); }
    void TearDown() override { Time_InitDefaults(); }
};

TEST_F(ChannelTest, CreationByKind) {
    EXPECT_EQ(Chan_Create(2, 10, 0, 1, 1, 1, nullptr, nullptr, 0, 0, 5, nullptr, 0, 4, nullptr), nullptr);
    EXPECT_EQ(Chan_Create(5, 10, 0, 1, 1, 1, nullptr, nullptr, 0, 0, 5, nullptr, 0, 4, nullptr), nullptr);
    List list;
    ChannelRecord* folder = list.Add(kChannelFolder, 1970);
    EXPECT_EQ(Chan_GetMainCurve(folder), nullptr);
    EXPECT_EQ(Chan_GetKeyCount(folder), 0);
    const double value = 2.5;
    ChannelRecord* scalar = list.Add(kChannelScalar, 2000, 1, nullptr, &value);
    EXPECT_EQ(Chan_Scalar(scalar)->current, 2.5);
    EXPECT_EQ(Chan_GetMainCurve(scalar)->constant, 2.5);
    EXPECT_EQ(Chan_GetKeyCount(scalar), 1);
    ChannelRecord* white = list.Add(kChannelColour, 2010, 1, nullptr, nullptr, 2);
    EXPECT_TRUE(Chan_HasAlpha(white));
    EXPECT_EQ(Chan_Colour(white)->current.alpha, 255);
    EXPECT_EQ(Chan_Colour(white)->blue.constant, 255);
    const uint8_t argb[4] = {10, 20, 30, 40};
    ChannelRecord* noAlpha = list.Add(kChannelColour, 2020, 1, nullptr, argb, 3);
    EXPECT_FALSE(Chan_HasAlpha(noAlpha));
    EXPECT_EQ(Chan_Colour(noAlpha)->alpha.constant, 10);
    EXPECT_EQ(Chan_Colour(noAlpha)->red.constant, 20);
    EXPECT_EQ(Chan_GetValueFilter(noAlpha), 2);

    // Selectors: velocity only while the flag is on; colour selector 1 is red.
    EXPECT_EQ(Chan_GetCurve(scalar, 1), nullptr);
    Chan_SetVelocityFlag(scalar, 0x101);
    EXPECT_EQ(Chan_GetCurve(scalar, 1), &Chan_Scalar(scalar)->velocity);
    EXPECT_EQ(Chan_GetCurve(noAlpha, 1), &Chan_Colour(noAlpha)->red);
    EXPECT_EQ(Chan_GetCurve(noAlpha, 2), &Chan_Colour(noAlpha)->alpha);
    const double origin[3] = {1, 2, 3};
    ChannelRecord* position = list.Add(kChannelVector, 1010, 1, nullptr, origin);
    EXPECT_EQ(Chan_GetCurveById(list.head, 1012), &Chan_Vector(position)->x);
    EXPECT_EQ(Chan_GetCurveById(list.head, 1015), &Chan_Vector(position)->x);
    EXPECT_EQ(Chan_GetCurveById(list.head, 1014), &Chan_Vector(position)->z);
    EXPECT_EQ(Chan_GetCurveById(list.head, 1011), nullptr);
    EXPECT_EQ(Chan_Vector(position)->z.constant, 3);
    EXPECT_EQ(Chan_GetValueFilter(position), 5);
}

TEST_F(ChannelTest, DestroyFreesVelocityKeysWhateverTheFlag) {
    ChannelRecord* c = Chan_Create(kChannelScalar, 2000, 0, 1, 1, 1, nullptr, nullptr, 0, 1, 5, nullptr, 0, 4, nullptr);
    AddKey(&Chan_Scalar(c)->velocity, 0, 1);
    AddKey(&Chan_Scalar(c)->velocity, 1, 0);
    Key_PutFrameEntry(&Chan_Scalar(c)->value, FrameCacheEntry{0, 1, 1.0});
    Chan_SetVelocityFlag(c, 0);
    Chan_Destroy(&c);   // the leak checker reports the keys if they were left
    EXPECT_EQ(c, nullptr);
    Chan_Destroy(&c);
}

TEST_F(ChannelTest, FolderCountersWalksAndCycles) {
    List list;
    ChannelRecord* outer = list.Add(kChannelFolder, 1970, 1);
    list.Add(kChannelScalar, 2000, 2, outer);
    ChannelRecord* inner = list.Add(kChannelFolder, 1980, 10, outer);
    ChannelRecord* innermost = list.Add(kChannelScalar, 2010, -4, inner);
    list.Add(kChannelScalar, 2020, 12);
    EXPECT_FALSE(Chan_RebuildFolderCounts(list.head));
    EXPECT_EQ(outer->childCount, 2);
    EXPECT_EQ(outer->descendantCount, 3);
    EXPECT_EQ(inner->childCount, 1);
    EXPECT_EQ(inner->descendantCount, 1);
    EXPECT_EQ(inner->depth, 1);
    EXPECT_EQ(innermost->depth, 2);

    std::vector<int32_t> visited;
    for (ChannelRecord* c = Chan_IterFirstInCategory(list.head, -9); c; c = Chan_IterNext(c)) visited.push_back(Chan_GetId(c));
    EXPECT_EQ(visited, (std::vector<int32_t>{1970, 2000, 2010}));
    EXPECT_EQ(Chan_IterFirstInCategory(list.head, 0), nullptr);
    EXPECT_EQ(Chan_IterFirstInCategory(list.head, 10), inner);
    EXPECT_EQ(Chan_WalkSkip(outer, 2), inner);
    EXPECT_EQ(Chan_WalkSkip(outer, 9), nullptr);

    // Moving a folder with its contents to the end.
    ChannelRecord* chain = Chan_DetachFolder(&list.head, inner);
    EXPECT_EQ(Ids(list.head), (std::vector<int32_t>{1970, 2000, 2020}));
    Chan_InsertChain(&list.head, chain, nullptr);
    EXPECT_EQ(Ids(list.head), (std::vector<int32_t>{1970, 2000, 2020, 1980, 2010}));

    ChannelRecord* a = list.Add(kChannelFolder, 3010);
    ChannelRecord* b = list.Add(kChannelFolder, 3020, 1, a);
    a->parent = b;
    EXPECT_TRUE(Chan_RebuildFolderCounts(list.head));
}

TEST_F(ChannelTest, CopyListReproducesOrderLinksAndCurves) {
    List source;
    ChannelRecord* folder = source.Add(kChannelFolder, 1970);
    ChannelRecord* s = source.Add(kChannelScalar, 2000, 1, folder);
    AddKey(Chan_GetMainCurve(s), 0, 1);
    AddKey(Chan_GetMainCurve(s), 1, 3);
    Finish(Chan_GetMainCurve(s));
    source.Add(kChannelColour, 2010, 1, folder, nullptr, 3);
    Chan_RebuildFolderCounts(source.head);
    List copy;
    Chan_CopyList(source.head, &copy.head, nullptr);
    EXPECT_EQ(Ids(copy.head), (std::vector<int32_t>{1970, 2000, 2010}));
    ChannelRecord* copied = Chan_Find(copy.head, 2000);
    EXPECT_EQ(copied->parent, copy.head);
    EXPECT_EQ(copy.head->descendantCount, 2);
    EXPECT_EQ(Chan_GetKeyCount(copied), 2);
    EXPECT_NE(Chan_GetMainCurve(copied)->firstKey, Chan_GetMainCurve(s)->firstKey);
    EXPECT_FALSE(Chan_HasAlpha(Chan_Find(copy.head, 2010)));
    EXPECT_TRUE(Chan_IsAnimated(copied));
}

TEST(FrameCacheTest, PutRemoveAndFill) {
    void* slot = nullptr;
    for (int32_t f : {1, 2, 3}) FrameCache_Put(&slot, FrameCacheEntry{0, f, double(f)});
    FrameCache_Put(&slot, FrameCacheEntry{0, 2, 20});
    FrameCache_Put(&slot, FrameCacheEntry{0, 5, 50});
    FrameCache_Put(&slot, FrameCacheEntry{0, 0, -1});
    std::vector<int32_t> frames;
    std::vector<double> values;
    for (int32_t i = 0; i < FrameCache_Count(slot); ++i) {
        frames.push_back(FrameCache_Entries(slot)[i].frame);
        values.push_back(FrameCache_Entries(slot)[i].value);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 5}));
    EXPECT_EQ(values, (std::vector<double>{-1, 1, 20, 3, 50}));
    EXPECT_EQ(FrameCache_Find(slot, 5), 5);
    EXPECT_EQ(FrameCache_Find(slot, 4), 0);

    FrameCache_FillRange(&slot, 3, 6);
    EXPECT_EQ(FrameCache_Count(slot), 7);
    EXPECT_EQ(FrameCache_Entries(slot)[4].frame, 4);
    EXPECT_EQ(FrameCache_Entries(slot)[4].value, 0.0);
    EXPECT_EQ(FrameCache_Entries(slot)[5].value, 50.0);
    // A range too large for a block leaves the cache as it was.
    EXPECT_THROW(FrameCache_FillRange(&slot, 1, 2000000000), AllocException);
    EXPECT_EQ(FrameCache_Count(slot), 7);

    FrameCache_RemoveRange(&slot, 1, 4);
    EXPECT_EQ(FrameCache_Count(slot), 3);
    EXPECT_EQ(FrameCache_Entries(slot)[0].frame, 0);
    FrameCache_RemoveRange(&slot, 0, 0);
    EXPECT_EQ(slot, nullptr);

    for (int32_t f = 1; f <= 4; ++f) FrameCache_Put(&slot, FrameCacheEntry{0, f, 0});
    FrameCache_RemoveRange(&slot, 2, 3);
    ASSERT_EQ(FrameCache_Count(slot), 2);
    EXPECT_EQ(FrameCache_Entries(slot)[1].frame, 4);
    FrameCache_RemoveRange(&slot, 1, 4);
    EXPECT_EQ(slot, nullptr);
}

TEST(FrameMapRepeat, CycleAndPingPong) {
    const int32_t unlimited = 2147483647;
    const uint32_t on = 0x80000000u;
    EXPECT_EQ(Frame_MapRepeat(6, on, 1, 5, unlimited), 1);
    EXPECT_EQ(Frame_MapRepeat(7, on, 1, 5, unlimited), 2);
    EXPECT_EQ(Frame_MapRepeat(6, on | 2, 1, 5, unlimited), 1);
    EXPECT_EQ(Frame_MapRepeat(10, on | 2, 1, 5, unlimited), 1);
    EXPECT_EQ(Frame_MapRepeat(6, on | 1, 1, 5, unlimited), 4);
    EXPECT_EQ(Frame_MapRepeat(10, on | 1, 1, 5, unlimited), 2);
    EXPECT_EQ(Frame_MapRepeat(6, 0, 1, 5, unlimited), 6);
    EXPECT_EQ(Frame_MapRepeat(4, on, 1, 5, unlimited), 4);
    // Two passes of 1..5 then the frames carry on after the range.
    EXPECT_EQ(Frame_MapRepeat(10, on, 1, 5, 2), 5);
    EXPECT_EQ(Frame_MapRepeat(11, on, 1, 5, 2), 6);
    // A one-frame range: the frame repeats for the passes, then the frames carry on.
    EXPECT_EQ(Frame_MapRepeat(6, on, 3, 3, 4), 3);
    EXPECT_EQ(Frame_MapRepeat(7, on, 3, 3, 4), 4);
}

TEST_F(ChannelTest, ArcLengthOfAStraightSegment) {
    List list;
    ChannelRecord* c = list.Add(kChannelVector, 1010);
    VectorPart* p = Chan_Vector(c);
    Chan_SetVelocityFlag(c, 1);
    const double end[3] = {6, 8, 0};
    KeyCurve* curves[3] = {&p->x, &p->y, &p->z};
    for (int i = 0; i < 3; ++i) {
        AddKey(curves[i], 0, 0);
        AddKey(curves[i], 1, end[i]);
        Finish(curves[i]);
    }
    AddKey(&p->velocity, 0, 0);
    AddKey(&p->velocity, 1, 0);
    Key_UpdateTimeRange(&p->velocity);
    Velo_UpdateVector(p);
    EXPECT_EQ(p->velocity.firstKey->value, 10.0);
    EXPECT_DOUBLE_EQ(p->velocity.firstKey->params.tolerance, 10 * 0.00001);
    EXPECT_EQ(Key_GetNext(p->velocity.firstKey)->value, 0.0);

    Velo_SetSegment(3, curves, 1);
    const ArcTable& table = ArcTable_Build(10, 0.0001);
    ASSERT_EQ(table.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table.parameter[i], 0.25 * i);
        EXPECT_DOUBLE_EQ(table.length[i], 2.5 * i);
    }
    EXPECT_EQ(ArcTable_ParameterAtLength(table, 10), 1.0);
    EXPECT_EQ(ArcTable_ParameterAtLength(table, 0), 0.0);
    EXPECT_DOUBLE_EQ(ArcTable_ParameterAtLength(table, 3.75), 0.375);

    // With no tolerance the subdivision runs until the table is full, and still inverts.
    const ArcTable& full = ArcTable_Build(10, 0.0);
    EXPECT_EQ(full.count, kArcTableMaxEntries);
    EXPECT_NEAR(ArcTable_ParameterAtLength(full, 5.0), 0.5, 1e-12);
    EXPECT_EQ(ArcTable_ParameterAtLength(ArcTable_Build(0, 0), 3), 0.0);
}

TEST_F(ChannelTest, ConstantSpeedAlongACurvedPath) {
    List list;
    ChannelRecord* c = list.Add(kChannelVector, 1010, 1, nullptr, nullptr, 4, kInterpHermite);
    VectorPart* p = Chan_Vector(c);
    Chan_SetVelocityFlag(c, 1);
    KeyCurve* curves[3] = {&p->x, &p->y, &p->z};
    const double ends[3] = {10, 0, 0};
    for (int i = 0; i < 3; ++i) {
        AddKey(curves[i], 0, 0);
        AddKey(curves[i], 2, ends[i]);
        Key_UpdateTimeRange(curves[i]);
    }
    p->y.firstKey->params.outTangent = 12;   // a bump in Y
    Key_GetNext(p->y.firstKey)->params.inTangent = -12;
    AddKey(&p->velocity, 0, 0);
    AddKey(&p->velocity, 2, 0);
    Key_UpdateTimeRange(&p->velocity);
    Velo_UpdateVector(p);
    const double length = p->velocity.firstKey->value;
    EXPECT_GT(length, 10.5);
    // Constant speed: both ends at the average speed, set by the user so the derivation keeps them.
    for (KeyRecord* k = p->velocity.firstKey; k; k = Key_GetNext(k)) {
        k->params.velocity = float(length / 2);
        Key_SetFlag(k, kKeyVelocitySet, true);
    }
    Key_UpdateCurveTangents(&p->velocity);
    EXPECT_NEAR(p->velocity.firstKey->params.coefficients[4], length / 2, 1e-5);
    EXPECT_NEAR(p->velocity.firstKey->params.coefficients[0], 0, 1e-5);

    FrameTimeRecord frames;
    FrameTime_Init(&frames);
    FrameTime_Build(&frames, 0.0, 1.0 / 30, 1, 61);
    ASSERT_TRUE(Chan_BuildVectorTimeTable(p, &frames));
    EXPECT_EQ(p->timeTable.firstFrame, 1);
    EXPECT_EQ(p->timeTable.lastFrame, 61);
    double previous[3] = {0, 0, 0};
    for (int32_t f = 2; f <= 61; ++f) {
        const double t = Chan_TableTimeVector(p, f, -1);
        double point[3];
        for (int i = 0; i < 3; ++i) point[i] = Key_EvalCurve(curves[i], t, 0);
        const double step = std::hypot(point[0] - previous[0], point[1] - previous[1], point[2] - previous[2]);
        EXPECT_NEAR(step, length / 60, length / 60 * 0.005) << f;
        for (int i = 0; i < 3; ++i) previous[i] = point[i];
    }
    FrameTime_Free(&frames);
}

TEST_F(ChannelTest, TimeTablesClipHoldAndRebuild) {
    FrameTimeRecord frames;
    FrameTime_Init(&frames);
    FrameTime_Build(&frames, 0.0, 1.0 / 25, 1, 100);
    int32_t first = 1, last = 100, count = 100;
    ASSERT_TRUE(Chan_ClipFrameRange(2.0, 3.0, &frames, &first, &last, &count));
    EXPECT_GE(FrameTime_Lookup(&frames, first), 2.0);
    EXPECT_LT(FrameTime_Lookup(&frames, first - 1), 2.0);
    EXPECT_GE(FrameTime_Lookup(&frames, last), 3.0);
    EXPECT_LT(FrameTime_Lookup(&frames, last - 1), 3.0);
    EXPECT_NEAR(first, 51, 1);
    EXPECT_EQ(count, last - first + 1);
    EXPECT_FALSE(Chan_ClipFrameRange(5.0, 6.0, &frames, &first, &last, &count));
    EXPECT_EQ(first, -1);
    FrameTime_Free(&frames);

    // A hold segment (length 0) maps every frame inside it to its first key's time.
    List list;
    ChannelRecord* c = list.Add(kChannelScalar, 2000);
    ScalarPart* p = Chan_Scalar(c);
    Chan_SetVelocityFlag(c, 1);
    AddKey(&p->value, 0, 5);
    AddKey(&p->value, 1, 5);
    Finish(&p->value);
    AddKey(&p->velocity, 0, 0);
    AddKey(&p->velocity, 1, 0);
    Key_UpdateTimeRange(&p->velocity);
    Velo_UpdateScalar(p);
    Key_UpdateCurveTangents(&p->velocity);
    EXPECT_EQ(p->velocity.firstKey->value, 0.0);
    EXPECT_TRUE(Chan_TimeTableDue(c));
    EXPECT_EQ(Chan_GetFrameTime(c, 10, -1.0), 0.0);
    EXPECT_FALSE(Chan_TimeTableDue(c));
    // The table ends on the first frame at or after the last key (1 s) at 30 frames per second.
    const int32_t lastFrame = p->timeTable.lastFrame;
    EXPECT_GE(FrameTime_Lookup(&Time_ProjectFrameTimes(), lastFrame), 1.0);
    EXPECT_LT(FrameTime_Lookup(&Time_ProjectFrameTimes(), lastFrame - 1), 1.0);
    Chan_DropTimeTable(c);
    EXPECT_EQ(p->timeTable.firstFrame, -1);
    Chan_Evaluate(c, kEvalFrame, 10, Time_FromFrame(10));
    EXPECT_EQ(p->timeTable.firstFrame, 1);

    // One key: no table, ordinary values.
    ChannelRecord* single = list.Add(kChannelScalar, 2010);
    Chan_SetVelocityFlag(single, 1);
    EXPECT_FALSE(Chan_TimeTableDue(single));
    EXPECT_EQ(Chan_GetFrameTime(single, 4, 0.1), 0.1);

    FrameTimeRecord out;
    Chan_GetTimeTable(c, &out);
    EXPECT_EQ(out.firstFrame, 1);
    EXPECT_EQ(out.lastFrame, lastFrame);
    EXPECT_EQ(FrameTime_Lookup(&out, 12), 0.0);
}

TEST_F(ChannelTest, ScalarCacheUpdatesPeekAndModes) {
    List list;
    ChannelRecord* c = list.Add(kChannelScalar, 2000);
    ScalarPart* p = Chan_Scalar(c);
    AddKey(&p->value, 0, 1);
    AddKey(&p->value, 1, 2);
    AddKey(&p->value, 2, 3);
    Finish(&p->value);
    Key_SelectKey(&p->value, 2);

    EvalRequest r;
    double out = 0;
    Chan_InitEvalRequest(&r, kEvalCurrentKey, 0, 0, 0, 0);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_EQ(out, 2.0);
    EXPECT_EQ(p->current, 2.0);
    EXPECT_EQ(p->previous, 2.0);
    EXPECT_EQ(p->changed, 1);

    Chan_InitEvalRequest(&r, kEvalTime, 1 << kEvalFlagPeek, 0, 0.5, 0);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_EQ(out, 1.5);
    EXPECT_EQ(p->current, 2.0);
    EXPECT_EQ(p->changed, 1);

    Chan_InitEvalRequest(&r, kEvalTime, 0, 0, 0.5, 0);
    Chan_UpdateScalar(p, &r);
    EXPECT_EQ(p->changed, 1);
    EXPECT_EQ(p->previous, 2.0);
    Chan_UpdateScalar(p, &r);
    EXPECT_EQ(p->changed, 0);
    EXPECT_EQ(p->previous, p->current);

    Chan_InitEvalRequest(&r, kEvalKeyIndex, 0, 9, 0, 0);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_EQ(out, 3.0);
    Chan_InitEvalRequest(&r, kEvalCachedPrevious, 0, 0, 0, 0);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_EQ(out, 3.0);
    Chan_InitEvalRequest(&r, 8, 0, 0, 0, 0);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(p->current, 3.0);
    Chan_EvalScalar(p, nullptr, &out);
    EXPECT_EQ(out, 3.0);
}

TEST_F(ChannelTest, FrameCacheIsFilledReadClearedAndReused) {
    List list;
    ChannelRecord* c = list.Add(kChannelScalar, 2000);
    ScalarPart* p = Chan_Scalar(c);
    AddKey(&p->value, 0, 0);
    AddKey(&p->value, 1, 30);
    Finish(&p->value);
    auto at = [&](int32_t frame) {
        Chan_Evaluate(c, kEvalFrame, frame, Time_FromFrame(frame));
        return p->current;
    };
    EXPECT_DOUBLE_EQ(at(11), 10.0);
    Key_FillFrameRange(&p->value, 10, 12);
    EXPECT_EQ(at(11), 0.0);   // a filled entry starts at 0 and wins over the curve
    Key_SetFrameValue(&p->value, -1, 7.0);
    EXPECT_EQ(at(11), 7.0);
    EXPECT_EQ(Chan_GetFrameCacheCount(c), 3);
    EXPECT_TRUE(Chan_IsAnimated(c));
    Chan_RemoveFrameCacheRange(c, 11, 11);
    EXPECT_DOUBLE_EQ(at(11), 10.0);
    EXPECT_EQ(at(12), 7.0);

    // Between frames with an entry for frame A only: frame B comes from the curve.
    EvalRequest r;
    Chan_InitEvalRequest(&r, kEvalTime, 0, 12, Time_FromFrame(12) + 0.25 / 30, 1.0 / 30);
    EvalRequest_SetFramePair(&r, 12, 13, Time_FromFrame(12), Time_FromFrame(13));
    double out = 0;
    Chan_EvalScalar(p, &r, &out);
    EXPECT_NEAR(out, 7.0 + (12.0 - 7.0) * 0.25, 1e-9);
    Chan_RemoveFrameCacheRange(c, 0, 0);
    EXPECT_EQ(Chan_GetFrameCacheCount(c), 0);
}

TEST_F(ChannelTest, FrameModeMovesBetweenTableTimes) {
    List list;
    ChannelRecord* c = list.Add(kChannelScalar, 2000);
    ScalarPart* p = Chan_Scalar(c);
    AddKey(&p->value, 0, 0);
    AddKey(&p->value, 10, 100);
    Finish(&p->value);
    // A hand-made table: frame f reads the curve at 2(f - 1)/30.
    p->timeTable.firstFrame = 1;
    p->timeTable.lastFrame = 5;
    p->timeTable.times = static_cast<double*>(std::malloc(5 * sizeof(double)));
    for (int i = 0; i < 5; ++i) p->timeTable.times[i] = 2.0 * i / 30;
    const double d = 1.0 / 30;
    EvalRequest r;
    double out = 0;
    Chan_InitEvalRequest(&r, kEvalFrame, 0, 3, Time_FromFrame(3), d);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_NEAR(out, 10 * (4.0 / 30), 1e-9);
    Chan_InitEvalRequest(&r, kEvalFrame, 0, 3, Time_FromFrame(3) - d / 2, d);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_NEAR(out, 10 * (3.0 / 30), 1e-9);
    Chan_InitEvalRequest(&r, kEvalFrame, 0, 3, Time_FromFrame(3) + d / 2, d);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_NEAR(out, 10 * (5.0 / 30), 1e-9);
    // Without a table entry for the frame the requested time stands.
    Chan_InitEvalRequest(&r, kEvalFrame, 0, 40, 1.31, d);
    Chan_EvalScalar(p, &r, &out);
    EXPECT_NEAR(out, 13.1, 1e-9);
}

TEST_F(ChannelTest, VectorAndColourChannelsEvaluate) {
    List list;
    ChannelRecord* v = list.Add(kChannelVector, 1010);
    VectorPart* vp = Chan_Vector(v);
    KeyCurve* curves[3] = {&vp->x, &vp->y, &vp->z};
    for (int i = 0; i < 3; ++i) {
        AddKey(curves[i], 0, 0);
        AddKey(curves[i], 1, i + 1.0);
        Finish(curves[i]);
    }
    Chan_Evaluate(v, kEvalTime, 0, 0.5);
    EXPECT_EQ(vp->current[0], 0.5);
    EXPECT_EQ(vp->current[2], 1.5);
    EXPECT_EQ(vp->changed, 1);
    Key_PutFrameEntry(&vp->y, FrameCacheEntry{0, 16, 9.0});
    Chan_Evaluate(v, kEvalFrame, 16, Time_FromFrame(16));
    EXPECT_EQ(vp->current[1], 9.0);
    EXPECT_EQ(vp->current[0], 0.5);
    double derivative[3];
    EvalRequest r;
    Chan_InitEvalRequest(&r, kEvalFrame, 0, 0, 0.5, 0);
    Chan_EvalVectorDerivative(v, 1, &r, derivative);
    EXPECT_EQ(derivative[2], 3.0);
    double earlier = 0, direction[3];
    Chan_GetPathDirection(v, 1, &r, &earlier, direction);
    EXPECT_NEAR(direction[0], 1 / std::sqrt(14.0), 1e-9);
    EXPECT_NEAR(direction[2], 3 / std::sqrt(14.0), 1e-9);
    EXPECT_LT(earlier, 0.5);

    const uint8_t grey[4] = {255, 0, 0, 0};
    ChannelRecord* colour = list.Add(kChannelColour, 2010, 1, nullptr, grey, 3);
    ColourPart* cp = Chan_Colour(colour);
    AddKey(&cp->red, 0, -3);
    AddKey(&cp->red, 1, 255.7);
    Finish(&cp->red);
    for (KeyCurve* k : {&cp->green, &cp->blue, &cp->alpha}) {
        AddKey(k, 0, 100);
        AddKey(k, 1, 100);
        Finish(k);
    }
    ByteColor out{};
    Chan_InitEvalRequest(&r, kEvalTime, 0, 0, 1.0, 0);
    Chan_EvalColour(cp, &r, &out);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.green, 100);
    EXPECT_EQ(out.alpha, 255);   // alpha off
    EXPECT_EQ(cp->previous.red, 255);
    Chan_InitEvalRequest(&r, kEvalTime, 0, 0, 0.0, 0);
    Chan_EvalColour(cp, &r, &out);
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(cp->changed, 1);
    Chan_SetAlpha(colour, 1);
    Chan_EvalColour(cp, &r, &out);
    EXPECT_EQ(out.alpha, 100);
    Chan_InitEvalRequest(&r, kEvalZero, 0, 0, 0.0, 0);
    Chan_EvalColour(cp, &r, &out);
    EXPECT_EQ(out.alpha, 255);
    EXPECT_EQ(out.red, 0);
    Chan_InitEvalRequest(&r, 9, 0, 0, 0.0, 0);
    Chan_EvalColour(cp, &r, &out);
    EXPECT_EQ(out.red, 255);

    ChannelRecord* folder = list.Add(kChannelFolder, 1970);
    Chan_Evaluate(folder, kEvalTime, 1, 0.0);
    EXPECT_EQ(Chan_GetChangedFlag(folder), 0);
}

}  // namespace
