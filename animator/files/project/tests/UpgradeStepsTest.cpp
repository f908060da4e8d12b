// Fix-ups of records read from older files: transform channels folded under their folder, inverted
// scalar channels, and channel headers and standalone channel forms of older layouts.
#include "animator/files/project/UpgradeSteps.h"

#include <gtest/gtest.h>

#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "util/StringLists.h"

using namespace prj_test;

namespace {
class Upgrade : public ::testing::Test {
protected:
    void SetUp() override {
        StringList_OpenShared();
        group = Elem_CreateRecord(kKindGroup);
        ChannelRecord* defaults = Elem_GetChannels(group);
        Chan_DestroyList(&defaults);
        Elem_SetChannels(group, nullptr);
    }
    void TearDown() override {
        Elem_FreeRecord(&group);
        StringList_CloseShared();
        Prj_FileVersion = kPrjCurrentVersion;
    }
    ChannelRecord* Add(int16_t kind, int32_t id, ChannelRecord* parent = nullptr) {
        ChannelRecord* list = Elem_GetChannels(group);
        ChannelRecord* c = Chan_Create(kind, id, 0, 1, 1, 1, group, parent, 0, 0, 0, nullptr, 0, 0, nullptr);
        Chan_Insert(&list, c, nullptr);
        Elem_SetChannels(group, list);
        return c;
    }
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (ChannelRecord* c = Elem_GetChannels(group); c; c = Chan_GetNext(c)) ids.push_back(Chan_GetId(c));
        return ids;
    }
    NodeHeader* group = nullptr;
};
}  // namespace

TEST_F(Upgrade, TransformChannelsMoveUnderAnEmptyFolder) {
    Add(kChannelScalar, 1020);
    Add(kChannelScalar, 2000);
    ChannelRecord* folder = Add(kChannelFolder, 1970);
    Add(kChannelVector, 1010);
    Add(kChannelScalar, 1200);
    Group_FoldTransformChannels(group);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2000, 1970, 1020, 1010, 1200}));
    for (ChannelRecord* c = Chan_GetNext(folder); c; c = Chan_GetNext(c)) EXPECT_EQ(c->parent, folder);
    EXPECT_EQ(folder->childCount, 3);

    // A folder that already has children is left alone.
    Add(kChannelScalar, 1220);
    Group_FoldTransformChannels(group);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2000, 1970, 1020, 1010, 1200, 1220}));
    EXPECT_EQ(Chan_Find(Elem_GetChannels(group), 1220)->parent, nullptr);
}

TEST_F(Upgrade, ScalarChannelValuesAreInverted) {
    ChannelRecord* c = Add(kChannelScalar, 2330);
    KeyCurve* curve = Chan_GetCurve(c, 0);
    Key_AppendKey(curve, Key_New(0.25, 0.0, 0));
    Key_AppendKey(curve, Key_New(1.0, 1.0, 0));
    Group_InvertChannel2330(group);
    EXPECT_EQ(Key_GetKeyValue(curve, 1), 0.75);
    EXPECT_EQ(Key_GetKeyValue(curve, 2), 0.0);

    ChannelRecord* constant = Add(kChannelScalar, 2100);
    Chan_GetCurve(constant, 0)->constant = 0.2;
    Prj_InvertScalarChannel(constant);
    EXPECT_DOUBLE_EQ(Chan_GetCurve(constant, 0)->constant, 0.8);
    ChannelRecord* vector = Add(kChannelVector, 2110);
    Chan_GetCurve(vector, 2)->constant = 0.2;
    Prj_InvertScalarChannel(vector);
    EXPECT_EQ(Chan_GetCurve(vector, 2)->constant, 0.2);
}

TEST_F(Upgrade, OlderChannelHeadersLackLaterFields) {
    // Version 200: no flag word, no owner word, no name sign (a listed name).
    const Bytes entry = Bytes().Form(
        "chll", Bytes().Form("chnl", Bytes().Chunk("hder", Bytes().U32(3010).U16(1).U16(2).U16(3).U16(0).U16(0).U16(0)
                                                                .U8(3).U8('O').U8('l').U8('d'))));
    Prj_FileVersion = 200;
    ASSERT_TRUE(Prj_ReadGroupBytes(entry.data.data(), entry.data.size(), "old.prj",
                                   [&](Strm_Stream& body, uint32_t, int64_t size) { Prj_ReadChannelList(body, size, group); }))
        << Prj_LastReadError();
    ChannelRecord* c = Elem_GetChannels(group);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Chan_GetId(c), 3010);
    EXPECT_EQ(c->stateFlags, 0u);
    EXPECT_EQ(c->ownerWord, 0u);
    EXPECT_GT(c->nameIndex, 0);
}

TEST_F(Upgrade, StandaloneFormOfVersionZeroHasAShortHead) {
    const Bytes form = Bytes().Form(
        "chnl", Bytes()
                    .Chunk("name", Bytes().U8(3).U8('U').U8('s').U8('r'))
                    .Chunk("head", Bytes().U32(500).U32(7).U16(1).U16(2).U16(3).U32(0xE0000001).U16(0).U16(2).U32(0xFFFFFFFF)));
    ChannelRecord* head = nullptr;
    ASSERT_TRUE(Prj_ReadGroupBytes(form.data.data(), form.data.size(), "old.prj",
                                   [&](Strm_Stream& body, uint32_t, int64_t size) { Prj_ReadChannelChunk(body, size, &head); }))
        << Prj_LastReadError();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Chan_GetId(head), 500);
    EXPECT_EQ(head->ownerWord, 7u);
    EXPECT_EQ(head->stateFlags, 1u);
    EXPECT_EQ(Chan_GetInterpolation(head), 2);
    EXPECT_LT(head->nameIndex, 0);
    Chan_DestroyList(&head);
}

TEST_F(Upgrade, ConstantFilterColourIsMultipliedIntoEveryColourKey) {
    ChannelRecord* colour = Add(kChannelColour, 2010);
    for (int16_t s = 2; s <= 5; ++s) {
        KeyCurve* curve = Chan_GetCurve(colour, s);
        Key_AppendKey(curve, Key_New(200.0, 0.0, 0));
        Key_AppendKey(curve, Key_New(100.0, 1.0, 0));
    }
    ChannelRecord* filter = Add(kChannelColour, 2020);
    Chan_GetCurve(filter, 2)->constant = 255.0;
    for (int16_t s = 3; s <= 5; ++s) Chan_GetCurve(filter, s)->constant = 128.0;
    Group_MergeFilterColour(group);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2010}));
    for (int16_t s = 3; s <= 5; ++s) {
        EXPECT_EQ(Key_GetKeyValue(Chan_GetCurve(colour, s), 1), 100.0);   // 200 x 128 / 255
        EXPECT_EQ(Key_GetKeyValue(Chan_GetCurve(colour, s), 2), 50.0);
    }
    EXPECT_EQ(Key_GetKeyValue(Chan_GetCurve(colour, 2), 1), 200.0);   // alpha kept
}

TEST_F(Upgrade, KeyedFilterColourAddsItsKeyTimesToTheColour) {
    ChannelRecord* colour = Add(kChannelColour, 2010);
    for (int16_t s = 2; s <= 5; ++s) Chan_GetCurve(colour, s)->constant = 255.0;
    ChannelRecord* filter = Add(kChannelColour, 2020);
    for (int16_t s = 2; s <= 5; ++s) {
        KeyCurve* curve = Chan_GetCurve(filter, s);
        Key_AppendKey(curve, Key_New(0.0, 0.0, 0));
        Key_AppendKey(curve, Key_New(255.0, 2.0, 0));
        Key_UpdateTimeRange(curve);
    }
    Group_MergeFilterColour(group);
    KeyCurve* red = Chan_GetCurve(colour, 3);
    ASSERT_EQ(red->keyCount, 2);
    EXPECT_EQ(Key_GetKeyTime(red, 1), 0.0);
    EXPECT_EQ(Key_GetKeyValue(red, 1), 0.0);
    EXPECT_EQ(Key_GetKeyTime(red, 2), 2.0);
    EXPECT_EQ(Key_GetKeyValue(red, 2), 255.0);
    EXPECT_EQ(Chan_Find(Elem_GetChannels(group), 2020), nullptr);
}
