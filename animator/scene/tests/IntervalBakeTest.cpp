// Baking intervals into keys: undo recorded once per channel, hold keys, attach, auto-roll and look-at.
#include "animator/scene/IntervalBake.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoJournal.h"
#include "util/M3D.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The record types of the journal's kept step, oldest first, found through the trailer chain.
std::vector<int16_t> StepRecordTypes() {
    std::vector<int16_t> types;
    std::ifstream in(Undo_LogPath(), std::ios::binary);
    int32_t length = 0;
    in.read(reinterpret_cast<char*>(&length), sizeof length);
    for (int64_t end = 4 + int64_t(length); in && end > 4;) {
        int32_t start = 0;
        int16_t type = 0;
        in.seekg(end - 8);
        in.read(reinterpret_cast<char*>(&start), sizeof start);
        in.seekg(start);
        in.read(reinterpret_cast<char*>(&type), sizeof type);
        types.insert(types.begin(), type);
        end = start;
    }
    return types;
}

class Bake : public ::testing::Test {
protected:
    void SetUp() override {
        Time_InitDefaults();   // 30 frames a second from time 0
        Elem_InstallSceneAccess();
        Undo_OpenLog();
    }
    void TearDown() override {
        Undo_CloseLog();
        Scene_SetElementAccess(nullptr);
        for (NodeHeader*& e : made) Elem_FreeRecord(&e);
    }
    NodeHeader* Make(int16_t kind, std::vector<int32_t> ids) {
        NodeHeader* e = Elem_CreateRecord(kind);
        made.push_back(e);
        ChannelRecord* list = nullptr;
        for (int32_t id : ids) {
            const bool vector = id == 1010 || id == 1100;
            Chan_Insert(&list, Chan_Create(vector ? kChannelVector : kChannelScalar, id, 0, 1, 1, 1, e, nullptr, 0, 0,
                                           kKindReal, nullptr, kInterpLinear, 4, nullptr),
                        nullptr);
        }
        Elem_SetChannels(e, list);
        Elem_UpdateChannelLayout(e);
        return e;
    }
    static ChannelRecord* C(NodeHeader* e, int32_t id) { return Chan_Find(Elem_GetChannels(e), id); }
    static double KeyAtFrame(NodeHeader* e, int32_t id, int32_t frame) {
        KeyCurve* curve = Chan_GetMainCurve(C(e, id));
        for (int32_t i = 1; i <= curve->keyCount; ++i)
            if (Key_GetKeyTime(curve, i) == Time_FromFrame(frame)) return Key_GetKeyValue(curve, i);
        return -999;
    }
    std::vector<NodeHeader*> made;
};

TEST_F(Bake, KeyingTenFramesRecordsUndoOnceBeforeTheFirstKey) {
    NodeHeader* e = Make(kKindGroup, {1030});
    ChannelRecord* x = C(e, 1030);
    Undo_BeginStep();
    for (int32_t frame = 1; frame <= 10; ++frame) Ivl_KeyScalar(x, frame * 2.0, frame);
    Undo_EndStep();
    EXPECT_EQ(StepRecordTypes(), (std::vector<int16_t>{kUndoCurveTable, kUndoKeyList}));
    EXPECT_TRUE(x->stateFlags >> kChannelBaked & 1u);
    EXPECT_EQ(KeyAtFrame(e, 1030, 7), 14.0);
    double current;
    Chan_GetScalarValue(x, &current);
    EXPECT_EQ(current, 20.0);
    double cached;
    ASSERT_TRUE(Key_GetFrameValue(&Chan_Scalar(x)->value, 4, &cached));
    EXPECT_EQ(cached, 8.0);

    Ivl_KeyScalarPlain(x, 50.0, 11);   // no static value
    Chan_GetScalarValue(x, &current);
    EXPECT_EQ(current, 20.0);
    EXPECT_EQ(KeyAtFrame(e, 1030, 11), 50.0);
}

TEST_F(Bake, HoldWithEqualFramesStoresOneKey) {
    NodeHeader* e = Make(kKindGroup, {1030});
    ChannelRecord* x = C(e, 1030);
    const double v = 3;
    Chan_SetKeyValue(x, 1, kValueDouble, &v);   // a constant curve at 3
    Ivl_HoldChannel(5, 5, x);
    EXPECT_EQ(Chan_GetKeyCount(x), 2);   // the constant's key and one hold key
    EXPECT_EQ(KeyAtFrame(e, 1030, 5), 3.0);
    Ivl_HoldChannel(5, 9, x);
    EXPECT_EQ(Chan_GetKeyCount(x), 3);   // frame 5 already keyed
    EXPECT_EQ(KeyAtFrame(e, 1030, 9), 3.0);
}

TEST_F(Bake, AttachOfGroupWritesAnglesInOrder) {
    NodeHeader* group = Make(kKindGroup, {1010, 1120, 1130, 1140});
    NodeHeader* parent = Make(kKindGroup, {});
    ASSERT_EQ(Elem_GetChannelLayout(group), 0x31u);
    ElementRecord* p = Elem_AsFull(parent);
    M3D_MatTranslate(Xform_MatrixNumber(p->transform, 6), 10, 0, 0);
    auto* interval = reinterpret_cast<AttachInterval*>(Ivl_NewRecord(kAttachList));
    interval->common.element = parent;
    interval->offset[1] = 2;
    // Rotations of 10, 20 and 30 degrees in the group's rotation order.
    M3D_MatRotateEuler(interval->rotation, int16_t(Elem_GetRotationOrder(group)), 10 * kDegree, 20 * kDegree, 30 * kDegree);
    Ivl_BakeAttach(nullptr, group, interval, 3);
    EXPECT_NEAR(KeyAtFrame(group, 1120, 3), 10.0, 1e-4);
    EXPECT_NEAR(KeyAtFrame(group, 1130, 3), 20.0, 1e-4);
    EXPECT_NEAR(KeyAtFrame(group, 1140, 3), 30.0, 1e-4);
    double position[3];
    Chan_GetVectorValue(C(group, 1010), position);
    EXPECT_DOUBLE_EQ(position[0], 10.0);
    EXPECT_DOUBLE_EQ(position[1], 2.0);
    Ivl_FreeRecord(&interval->common);
}

TEST_F(Bake, AutoRollLeavesLockedAxisUntouched) {
    NodeHeader* group = Make(kKindGroup, {1030, 1040, 1050, 1120, 1130, 1140});
    Elem_AsFull(group)->constraints.type = 0x8000 | 1 << 4;   // custom type: rotation about Y locked
    auto* interval = reinterpret_cast<AutoRollInterval*>(Ivl_NewRecord(kAutoRollList));
    Ivl_BakeAutoRoll(group, interval, Time_FromFrame(2), 2);
    EXPECT_EQ(Chan_GetKeyCount(C(group, 1120)), 2);
    EXPECT_EQ(Chan_GetKeyCount(C(group, 1130)), 1);
    EXPECT_EQ(Chan_GetKeyCount(C(group, 1140)), 2);
    Ivl_FreeRecord(&interval->common);
}

TEST_F(Bake, CameraWithScalarPositionAimsAtItsOwnPositionMapped) {
    NodeHeader* camera = Make(kKindCamera, {1030, 1040, 1050, 1100, 1110});
    const double p[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) Chan_SetStaticValue(C(camera, 1030 + 10 * i), kValueDouble, &p[i]);
    M3D_MatTranslate(Xform_MatrixNumber(Elem_AsFull(camera)->transform, 5), 5, 0, 0);
    auto* interval = reinterpret_cast<AutoRollInterval*>(Ivl_NewRecord(kAutoRollList));
    Ivl_BakeAutoRoll(camera, interval, Time_FromFrame(4), 4);
    double aim[3];
    Chan_GetVectorValue(C(camera, 1100), aim);
    EXPECT_DOUBLE_EQ(aim[0], -4.0);
    EXPECT_DOUBLE_EQ(aim[1], 2.0);
    EXPECT_DOUBLE_EQ(aim[2], 3.0);
    Ivl_FreeRecord(&interval->common);
}

TEST_F(Bake, CameraAlongVectorPathLooksAheadBySize) {
    NodeHeader* camera = Make(kKindCamera, {1010, 1240, 1250, 1260, 1110});
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Chan_AddKey(C(camera, 1010), 0.0, kValueVector, a);
    Chan_AddKey(C(camera, 1010), 1.0, kValueVector, b);
    Chan_SetStaticValue(C(camera, 1010), kValueVector, a);
    auto* interval = reinterpret_cast<AutoRollInterval*>(Ivl_NewRecord(kAutoRollList));
    interval->size = 50;
    Ivl_BakeAutoRoll(camera, interval, 0.5, 16);
    EXPECT_NEAR(KeyAtFrame(camera, 1240, 16), 50.0, 1e-9);
    EXPECT_NEAR(KeyAtFrame(camera, 1250, 16), 0.0, 1e-9);
    Ivl_FreeRecord(&interval->common);
}

TEST_F(Bake, LookAtByRotationField) {
    NodeHeader* light = Make(kKindLight, {1010, 1240, 1250, 1260});
    NodeHeader* target = Make(kKindGroup, {});
    Elem_AsFull(target)->transformParams.loff[2] = 7;
    Ivl_BakeLookAt(light, target, Time_FromFrame(2), 2);
    EXPECT_EQ(KeyAtFrame(light, 1260, 2), 7.0);
    EXPECT_EQ(KeyAtFrame(light, 1240, 2), 0.0);

    NodeHeader* plain = Make(kKindLight, {1010});   // no rotation channels: nothing happens
    Ivl_BakeLookAt(plain, target, 0.0, 1);
    EXPECT_EQ(Chan_GetKeyCount(C(plain, 1010)), 1);
}

TEST_F(Bake, HoldAttachChannelsCapturesOffsetRelativeToParent) {
    NodeHeader* group = Make(kKindGroup, {1010});
    NodeHeader* parent = Make(kKindGroup, {});
    M3D_MatTranslate(Xform_MatrixNumber(Elem_AsFull(parent)->transform, 6), 0, 4, 0);
    Elem_AsFull(group)->transformParams.loff[1] = 10;
    Ivl_Add(&Elem_AsFull(group)->attachList, kAttachList, parent, 1.0, 2.0);
    Ivl_HoldAttachChannels(group, parent, 1, 90);
    auto* interval = reinterpret_cast<AttachInterval*>(Ivl_GetNth(Elem_AsFull(group)->attachList, 1));
    EXPECT_DOUBLE_EQ(interval->offset[1], 6.0);
    EXPECT_EQ(Chan_GetKeyCount(C(group, 1010)), 2);   // the constant stands at frame 1; one key at frame 90
}

}  // namespace
