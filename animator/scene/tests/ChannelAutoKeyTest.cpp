// Setting channel values under the auto-key modes: the decision table of mode, time mode and key
// recording, each cell undone again; the half-frame rule of free time; the change queue.
#include "animator/scene/ChannelAutoKey.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "animator/scene/ChannelChangeQueue.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoJournal.h"

namespace {

ChannelRecord* gList = nullptr;

const SceneElementAccess kAccess{
    [](const NodeHeader* e) { return reinterpret_cast<const FullElementHead*>(e)->flags; },
    [](NodeHeader* e, uint32_t f) { reinterpret_cast<FullElementHead*>(e)->flags = f; },
    [](const NodeHeader*) { return gList; },
    [](NodeHeader*, ChannelRecord* list) { gList = list; },
    [](const NodeHeader*) { return false; },
};

// One group in the scene with one scalar channel, 30 frames per second, at frame 31 (1.0 s).
class AutoKey : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Scene_SetElementAccess(&kAccess);
        AttachmentMap_Construct(&group.hierarchy.attachments);
        Node_InitFull(&group.header, kKindGroup);
        Scene_AddElement(&group.header);
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/autokey-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
        Time_InitDefaults();
        Time_Base().currentFrame = 31;
        Time_Base().currentTime = 1.0;
        Time_Base().keyPosition = 2;
        channel = Chan_Create(kChannelScalar, 1000, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 5, nullptr,
                              kInterpLinear, kValueDouble, nullptr);
        gList = channel;
    }
    void TearDown() override {
        Undo_CloseLog();
        Chan_DestroyList(&gList);
        AttachmentMap_Free(&group.hierarchy.attachments);
        Elem_ClearChannelChangeQueue();
        Elem_SetNoKeyingPreference(false);
        Scene_SetElementAccess(nullptr);
        Scene_Reset();
        Notify_DestroyHub();
        Time_InitDefaults();
        rmdir(folder.c_str());
    }
    void Keys(std::initializer_list<std::pair<double, double>> timeValues) {
        KeyCurve* curve = Chan_GetMainCurve(channel);
        Key_FreeKeys(curve);
        for (auto [t, v] : timeValues) Key_AppendKey(curve, Key_New(v, t, curve->interpolation));
        Key_SortKeys(curve);
        Key_UpdateTimeRange(curve);
    }
    std::string Curve() const {
        std::ostringstream out;
        out.precision(17);
        const KeyCurve* c = Chan_GetMainCurve(channel);
        if (!Key_HasKeys(c)) out << "const " << c->constant;
        for (const KeyRecord* k = Key_HasKeys(c) ? c->firstKey : nullptr; k; k = Key_GetNext(k))
            out << '[' << k->time << ' ' << k->value << ']';
        const FrameCacheEntry* e = FrameCache_Entries(c->frameCache);
        for (int32_t i = 0; i < Key_FrameCacheCount(c); ++i) out << " f" << e[i].frame << '=' << e[i].value;
        out << " flags " << channel->stateFlags;
        return out.str();
    }
    void Set(double value, int32_t mode) {
        Undo_BeginStep();
        Elem_SetChannelValue(channel, kValueDouble, &value, mode);
        Undo_EndStep();
    }
    ElementRecord groupRecord{};   // a whole record: the undo replay updates the placement
    FullElementHead& group = groupRecord.head;
    ChannelRecord* channel = nullptr;
    std::string folder;
};

// What a set did to the curve, in words.
// In key steps the position is the key number, so a per-frame value lands on that number.
std::string Outcome(const KeyCurve* c, const ChannelRecord* channel, int32_t keysBefore, int32_t frame) {
    std::string out;
    int32_t fives = 0;
    for (const KeyRecord* k = Key_HasKeys(c) ? c->firstKey : nullptr; k; k = Key_GetNext(k)) fives += k->value == 5.0;
    if (c->keyCount > keysBefore) out = "insert";
    else if (fives == c->keyCount) out = "all";
    else if (fives == 1) out = "key";
    double v = 0;
    if (Key_GetFrameValue(c, frame, &v) && v == 5.0) out += out.empty() ? "frame" : "+frame";
    if (channel->stateFlags & (1u << kChannelHeldValue)) out += out.empty() ? "held" : "+held";
    return out.empty() ? "none" : out;
}

struct Cell {
    int32_t mode;
    bool recording;
    const char* byTimeMode[4];   // time modes 1, 2, 3, 4
};

const Cell kTable[] = {
    {0, true, {"key", "key", "frame", "key"}},
    {1, true, {"key", "key", "key", "key"}},
    {2, true, {"frame", "frame", "frame", "frame"}},
    {3, true, {"key+frame", "key+frame", "key+frame", "key+frame"}},
    {4, true, {"all", "all", "all", "all"}},
    {5, true, {"none", "none", "none", "none"}},
    {0, false, {"held", "held", "held", "held"}},
    {1, false, {"key", "key", "key", "key"}},
    {2, false, {"none", "none", "none", "none"}},
    {3, false, {"held", "held", "held", "held"}},
    {4, false, {"all", "all", "all", "all"}},
};

}  // namespace

TEST_F(AutoKey, DecisionTableOfModeTimeModeAndKeyRecording) {
    for (const Cell& cell : kTable) {
        for (int16_t timeMode = 1; timeMode <= 4; ++timeMode) {
            SCOPED_TRACE("mode " + std::to_string(cell.mode) + " time mode " + std::to_string(timeMode) +
                         (cell.recording ? " recording" : " not recording"));
            Time_Base().positionMode = timeMode;
            group.flags = cell.recording ? 0 : 1u << kElementNoKeyingBit;
            Keys({{0.0, 0.0}, {1.0, 10.0}, {2.0, 20.0}});
            Key_SelectKey(Chan_GetMainCurve(channel), 2);
            channel->stateFlags = 0;
            const std::string before = Curve();
            Set(5.0, cell.mode);
            EXPECT_EQ(Outcome(Chan_GetMainCurve(channel), channel, 3, timeMode == 1 ? 2 : 31), cell.byTimeMode[timeMode - 1]);
            EXPECT_EQ(Elem_ChannelChangeCount(), cell.mode <= 4 ? 1 : 0);   // announced for modes 0-4
            Undo_UndoLastStep();
            Scene_RebuildAllCurves();
            EXPECT_EQ(Curve(), before);
            Elem_ClearChannelChangeQueue();
        }
    }
}

TEST_F(AutoKey, KeyRecordingIsOffThroughFolderElementOrPreference) {
    ChannelRecord* folder = Chan_Create(kChannelFolder, 900, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 0, nullptr, 0,
                                        0, nullptr);
    channel->parent = folder;
    EXPECT_TRUE(Elem_CanKeyChannel(channel));
    folder->stateFlags = 1u << kChannelNoKeys;
    EXPECT_FALSE(Elem_CanKeyChannel(channel));
    folder->stateFlags = 0;
    Elem_SetNoKeyingPreference(true);
    EXPECT_FALSE(Elem_CanKeyChannel(channel));
    Elem_SetNoKeyingPreference(false);
    group.flags = 1u << kElementNoKeyingBit;
    EXPECT_FALSE(Elem_CanKeyChannel(channel));
    channel->parent = nullptr;
    Chan_Destroy(&folder);

    // Off, on a one-value curve: the one value changes too, and nothing is held.
    Set(7.0, 0);
    EXPECT_EQ(Curve(), "const 7 flags 0");
}

TEST_F(AutoKey, FreeTimeChangesAKeyWithinHalfAFrameElseInsertsOneUndoably) {
    Time_Base().positionMode = 2;
    Keys({{0.0, 0.0}, {1.016, 10.0}, {2.0, 20.0}});
    Set(5.0, 1);
    EXPECT_EQ(Curve(), "[0 0][1.016 5][2 20] flags 0");   // 0.016 s < 1/60 s: changed in place

    Keys({{0.0, 0.0}, {1.02, 10.0}, {2.0, 20.0}});
    const std::string before = Curve();
    Set(5.0, 1);
    EXPECT_EQ(Curve(), "[0 0][1 5][1.02 10][2 20] flags 0");
    EXPECT_EQ(Key_GetCurrentKey(Chan_GetMainCurve(channel))->time, 1.0);   // the new key is selected
    Undo_UndoLastStep();
    EXPECT_EQ(Curve(), before);
}

TEST_F(AutoKey, FrameStepsFindTheKeyThatFallsOnTheFrame) {
    Time_Base().positionMode = 4;
    Keys({{0.0, 0.0}, {1.005, 10.0}, {2.0, 20.0}});   // 30.15 rounds to 30: frame 31
    EXPECT_EQ(Chan_KeyIndexAtFrame(channel, 31), 2);
    Set(5.0, 1);
    EXPECT_EQ(Chan_GetMainCurve(channel)->keyCount, 3);
    EXPECT_EQ(Key_GetKeyValue(Chan_GetMainCurve(channel), 2), 5.0);
}

TEST_F(AutoKey, ChangeQueueHoldsAChannelOnceAndPostsOnce) {
    ChannelRecord* other = Chan_Create(kChannelScalar, 1010, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 5, nullptr,
                                       0, kValueDouble, nullptr);
    Notify_DestroyHub();
    Elem_QueueChannelChange(channel, nullptr);
    Elem_QueueChannelChangeOnly(channel);
    int context = 0;
    Elem_QueueChannelChange(other, &context);
    ASSERT_EQ(Elem_ChannelChangeCount(), 2);
    EXPECT_EQ(Elem_ChannelChangeAt(1)->context, &context);
    EXPECT_EQ(Notify_GetHub()->count, 1);   // message 50 once
    Elem_ClearChannelChangeQueue();
    EXPECT_EQ(Elem_ChannelChangeCount(), 0);
    Chan_Destroy(&other);
}

TEST_F(AutoKey, ComponentAtAFrameAndPlugInFrameValues) {
    ChannelRecord* vector = Chan_Create(kChannelVector, 1010, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 5, nullptr,
                                        kInterpLinear, kValueVector, nullptr);
    Chan_Insert(&gList, vector, nullptr);
    Time_Base().positionMode = 3;
    Undo_BeginStep();
    Elem_SetChannelComponent(vector, 3, 40, 2.5);   // y only, as a per-frame value
    Undo_EndStep();
    double v = 0;
    EXPECT_TRUE(Key_GetFrameValue(Chan_GetCurve(vector, 3), 40, &v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(Key_GetFrameValue(Chan_GetCurve(vector, 2), 40, &v));
    Undo_UndoLastStep();
    EXPECT_FALSE(Key_GetFrameValue(Chan_GetCurve(vector, 3), 40, &v));

    const double xyz[3] = {1, 2, 3};
    Elem_SetChannelFrameValue(vector, 12, kValueVector, xyz);
    Key_GetFrameValue(Chan_GetCurve(vector, 4), 12, &v);
    EXPECT_EQ(v, 3.0);
    const int32_t one = 7;
    Elem_SetChannelFrameValue(vector, 13, kValueInt32, &one);   // repeated into y and z
    Key_GetFrameValue(Chan_GetCurve(vector, 4), 13, &v);
    EXPECT_EQ(v, 7.0);

    Time_Base().positionMode = 4;
    Elem_SetChannelComponent(vector, 2, 31, 9.0);   // keyed: a key at frame 31's time in every curve
    EXPECT_EQ(Key_GetKeyValue(Chan_GetCurve(vector, 2), 2), 9.0);
    EXPECT_EQ(Chan_GetCurve(vector, 3)->keyCount, 2);
}

TEST_F(AutoKey, ColourEditCodesAndAlphaLeftAloneWithoutIt) {
    const uint8_t white[4] = {255, 255, 255, 255};
    ChannelRecord* colour = Chan_Create(kChannelColour, 2000, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 2, nullptr,
                                        kInterpLinear, kValueColour, white);
    Chan_Insert(&gList, colour, nullptr);
    Time_Base().positionMode = 3;
    const uint8_t argb[4] = {10, 20, 30, 40};
    Elem_SetColourByEditCode(colour, argb, 7);   // ends in 7: nothing
    EXPECT_FALSE(Key_HasFrameCache(Chan_GetCurve(colour, 3)));
    Elem_SetColourByEditCode(colour, argb, 41);
    double v = 0;
    EXPECT_TRUE(Key_GetFrameValue(Chan_GetCurve(colour, 5), 31, &v));
    EXPECT_EQ(v, 40.0);
    EXPECT_FALSE(Key_HasFrameCache(Chan_GetCurve(colour, 2)));   // no alpha: its curve untouched
}

TEST_F(AutoKey, KeyingTheCurrentValueWritesNoUndoRecords) {
    Time_Base().positionMode = 2;
    Keys({{0.0, 0.0}, {2.0, 20.0}});
    Chan_Scalar(channel)->current = 4.0;
    Undo_BeginStep();
    Elem_KeyCurrentValueAt(channel, 1.0);
    Undo_EndStep();
    EXPECT_EQ(Curve(), "[0 0][1 4][2 20] flags 0");
    EXPECT_FALSE(Undo_CanUndo());
}

TEST_F(AutoKey, CopyingAnimationUndoably) {
    Time_Base().positionMode = 3;
    Keys({{0.0, 1.0}, {1.0, 2.0}});
    ChannelRecord* target = Chan_Create(kChannelScalar, 1020, 0, 1, 1, 1, &group.header, nullptr, 0, 0, 5, nullptr,
                                        kInterpLinear, kValueDouble, nullptr);
    Chan_Insert(&gList, target, nullptr);
    Undo_BeginStep();
    Elem_CopyChannelAnimation(target, channel);
    Undo_EndStep();
    EXPECT_EQ(Chan_GetMainCurve(target)->keyCount, 2);
    Undo_UndoLastStep();
    EXPECT_FALSE(Key_HasKeys(Chan_GetMainCurve(target)));
}
