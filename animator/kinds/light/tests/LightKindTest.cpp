// Light kind: creation, channels, type, parameter sources, render record, image fit, layout filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/display/engine/ZorvRecords.h"
#include "animator/kinds/light/LightKind.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"
#include "util/ResourceData.h"

using Engine3D::kZorvPointLight;
using Engine3D::kZorvSpotLight;

namespace {

std::vector<uint8_t> LitStringList(const std::vector<std::string>& items) {
    std::vector<uint8_t> b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

class LightScene : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Light_RegisterKind();
        Time_InitDefaults();
        Notify_DestroyHub();
        resources.Add('STR#', 30009, LitStringList({"Camera ^0", "Light ^0"}));
        Rsrc_SetSource(&resources);
    }
    void TearDown() override {
        if (Undo_IsOpen()) Undo_CloseLog();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
        Rsrc_SetSource(nullptr);
    }
    NodeHeader* AddLight(const char* name = nullptr) {
        NodeHeader* l = Elem_CreateNamed(kKindLight, name);
        Scene_AddElement(l);
        return l;
    }
    static void Set(NodeHeader* light, int32_t id, double v) {
        Chan_SetStaticValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
    }
    static double Get(NodeHeader* light, int32_t id) {
        double v = 0;
        Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
        return v;
    }
    MemoryResourceSource resources;
};

}  // namespace

TEST_F(LightScene, NewLightHasItsChannelsInOrderAndItsDefaults) {
    AddLight();
    AddLight();
    NodeHeader* light = AddLight();
    FWStr<255> name;
    Elem_GetName(light, name);
    EXPECT_EQ(std::string(name.GetText(), name.GetLength()), "Light 3");
    std::vector<int32_t> ids;
    for (ChannelRecord* c = Elem_GetChannels(light); c; c = Chan_GetNext(c)) ids.push_back(Chan_GetId(c));
    const std::vector<int32_t> expected{1000, 1970, 1010, 1100, 1110, 1980, 2050, 3040, 2000, 2010, 2020, 2030, 2040,
                                        2170, 2250, 2260, 3050, 2060, 2070, 2080, 2090, 2100, 2180, 2200, 2220, 3070,
                                        2110, 2120, 2130, 2140, 2150, 2190, 2210, 2230, 3020, 4010, 4020, 4030, 4040,
                                        4050, 4060, 4070, 4080, 4000, 4090, 4100, 3090, 4500, 4510, 4520, 4530};
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(Chan_Find(Elem_GetChannels(light), 2220)->stateFlags & (1u << kChannelNoKeys));
    const LightElementRecord* l = Light_AsRecord(light);
    EXPECT_EQ(l->lightType, 3);
    EXPECT_EQ(l->linkMask, -1);
    const uint8_t expectedBytes[kLightOptionCount] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1,
                                                      0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
    for (int32_t n = 0; n < kLightOptionCount; ++n)
        EXPECT_EQ(*Light_OptionByte(const_cast<LightElementRecord*>(l), n), expectedBytes[n]) << n;
    EXPECT_EQ(l->shadow.count, 12);
    EXPECT_EQ(l->image.wrap, 0x00010001);
    ASSERT_NE(Light_GetRenderLight(light), nullptr);
    EXPECT_EQ(Light_GetRenderLight(light)->type, kZorvPointLight);
    EXPECT_EQ(Light_GetType(light), 3);
}

TEST_F(LightScene, TypeChangesCountAndKeepThePointRecordForTypeFour) {
    NodeHeader* light = AddLight();
    const int32_t before = Light_GetChangeCount();
    Light_SetType(light, 4);
    EXPECT_EQ(Light_GetRenderLight(light)->type, kZorvPointLight);
    EXPECT_EQ(Light_GetChangeCount(), before + 1);
    Light_SetType(light, 4);
    EXPECT_EQ(Light_GetChangeCount(), before + 1);
    Light_SetType(light, 5);
    EXPECT_EQ(Light_GetRenderLight(light)->type, kZorvSpotLight);
    EXPECT_FALSE(Light_HasTarget(AddLight()));   // a radial light until it casts shadows
    Light_SetType(light, 6);
    LightElementRecord* l = Light_AsRecord(light);
    l->image.enabled = 1;
    l->image.file.AppendCName("gobo.png");
    EXPECT_FALSE(Light_HasProjectionImage(light));
    Light_SetType(light, 5);
    EXPECT_TRUE(Light_HasProjectionImage(light));
}

TEST_F(LightScene, ParameterGroupsComeFromTheSourceByTheMask) {
    NodeHeader* light = AddLight();
    NodeHeader* source = AddLight();
    LightElementRecord* l = Light_AsRecord(light);
    l->linkMask = 0b100;
    for (int32_t g = 0; g < 10; ++g) EXPECT_EQ(Light_ParameterSource(light, g), light) << g;
    l->linkSource = source;
    for (int32_t g = 0; g < 10; ++g) EXPECT_EQ(Light_ParameterSource(light, g), g == 2 ? source : light) << g;
}

TEST_F(LightScene, SpotRecordHalfAngles) {
    NodeHeader* light = AddLight();
    Light_SetType(light, 5);
    Set(light, 2000, 30);
    Set(light, 2010, 45);
    Light_UpdateRenderRecord(light);
    EXPECT_FLOAT_EQ(Light_GetRenderLight(light)->innerAngle, 15.0f);
    EXPECT_FLOAT_EQ(Light_GetRenderLight(light)->spotCutoff, 22.5f);
    Light_AsRecord(light)->relativeConeEdge = 1;
    Light_UpdateRenderRecord(light);
    EXPECT_FLOAT_EQ(Light_GetRenderLight(light)->innerAngle, 7.5f);
    EXPECT_FLOAT_EQ(Light_GetRenderLight(light)->spotCutoff, 22.5f);
}

TEST_F(LightScene, ImageFitToTheCone) {
    NodeHeader* light = AddLight();
    LightElementRecord* l = Light_AsRecord(light);
    l->image.crop = FWRect(0, 0, 200, 100);
    ASSERT_TRUE(Light_FitImageToCone(light, 5));
    EXPECT_DOUBLE_EQ(Get(light, 4520), 1.0);
    EXPECT_DOUBLE_EQ(Get(light, 4530), 0.5);
    ASSERT_TRUE(Light_FitImageToCone(light, 4));
    EXPECT_NEAR(Get(light, 4520), 2 / std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(Get(light, 4530), 0.5 * 2 / std::sqrt(5.0), 1e-12);
    Set(light, 4520, 7);
    EXPECT_FALSE(Light_FitImageToCone(light, 6));
    EXPECT_EQ(Get(light, 4520), 7);
    // Crossed crop edges and an empty crop never give negative or infinite sizes.
    l->image.crop = FWRect(200, 100, 0, 0);
    ASSERT_TRUE(Light_FitImageToCone(light, 5));
    EXPECT_DOUBLE_EQ(Get(light, 4530), 0.5);
    l->image.crop = FWRect();
    Set(light, 2010, 0);
    ASSERT_TRUE(Light_FitImageToCone(light, 2));
    EXPECT_TRUE(std::isfinite(Get(light, 4520)) && std::isfinite(Get(light, 4530)));
}

TEST_F(LightScene, LayoutFilterFollowsTableOrderNotBitOrder) {
    uint8_t mask[8] = {};
    Light_LayoutFilterSet(mask, 2220, true);
    EXPECT_EQ(mask[5], 1u << 4);   // bit 44
    Light_LayoutFilterSet(mask, 2130, true);   // bit 23
    EXPECT_EQ(Light_LayoutFilterFirstSet(mask), 2220);
    EXPECT_EQ(Light_LayoutFilterCountSet(mask), 2);
    EXPECT_TRUE(Light_LayoutFilterTest(mask, 2220));
    EXPECT_EQ(Light_LayoutFilterCount(), 48);
    EXPECT_EQ(Elem_LayoutFirstShownRow(kKindLight, mask), 2220);
    EXPECT_TRUE(Elem_LayoutRowShown(kKindLight, mask, 2130));
    EXPECT_EQ(Light_LayoutChannelNameItem(1030), 0);
    EXPECT_EQ(Light_ChannelNameItem(3010), 90);
}

TEST_F(LightScene, CopyTakesTheFieldsAndTheType) {
    NodeHeader* a = AddLight("a");
    LightElementRecord* la = Light_AsRecord(a);
    la->castsShadows = 1;
    la->shadow.method = 1;
    la->image.flags = 9;
    LightSetList_Add(&la->setList, a);
    Light_SetType(a, 5);
    NodeHeader* b = Elem_Create(kKindLight);
    Elem_Copy(a, b);
    const LightElementRecord* lb = Light_AsRecord(b);
    EXPECT_EQ(lb->lightType, 5);
    EXPECT_EQ(Light_GetRenderLight(b)->type, kZorvSpotLight);
    EXPECT_EQ(lb->castsShadows, 1);
    EXPECT_EQ(lb->shadow.method, 1);
    EXPECT_EQ(lb->image.flags, 9);
    EXPECT_EQ(LightSetList_Count(&lb->setList), 1);
    Elem_Free(b);
    // A projected image whose file is missing counts no frames.
    la->image.file.AppendCName("");
    la->image.file.AppendCName("no-such-folder");
    la->image.file.AppendCName("gobo.png");
    la->image.sequence.count = 5;
    ImageRef_UpdateFrameCount(&la->image);
    EXPECT_EQ(la->image.sequence.count, 0);
}

TEST(LightSubRecords, SetListOperationsAndTheMembershipTest) {
    LightSetList list;
    NodeHeader setA{}, setB{}, element{};
    EXPECT_EQ(LightSetList_Add(&list, &setA), 1);
    EXPECT_EQ(LightSetList_Add(&list, &setA), 0);
    EXPECT_EQ(LightSetList_GetMode(nullptr), 1);
    EXPECT_EQ(LightSetList_IsActive(nullptr), 0);
    static const NodeHeader* member = nullptr;
    member = &element;
    LightSetList_SetMembershipTest([](const NodeHeader* set, const NodeHeader* e) { return e == member && set; });
    EXPECT_FALSE(LightSetList_LightsElement(&list, &element));   // mode 0: members stay dark
    LightSetList_SetMode(&list, 1);
    EXPECT_TRUE(LightSetList_LightsElement(&list, &element));
    LightSetList_SetFlags(&list, 1, 0);   // an entry out of the test makes nobody a member
    EXPECT_FALSE(LightSetList_LightsElement(&list, &element));
    LightSetList copy;
    LightSetList_CopyEntries(&list, &copy);
    EXPECT_TRUE(LightSetList_LightsElement(&copy, &element));   // entries but the not-empty byte still 0
    EXPECT_FALSE(LightSetList_RemoveMarked(&list));
    LightSetList_Add(&list, &setB);
    LightSetList_SetFlags(&list, 1, 0x80000000u);
    EXPECT_TRUE(LightSetList_RemoveMarked(&list));
    EXPECT_EQ(LightSetList_GetSet(&list, 1), &setB);
    EXPECT_EQ(LightSetList_GetSet(&list, 2), nullptr);
    LightSetList_SetMembershipTest(nullptr);
    LightShadowSettings shadow;
    shadow.optionWord0 = 5;
    LightShadow_SetKind(&shadow, 2);
    EXPECT_EQ(shadow.method, 2);
    EXPECT_EQ(shadow.optionWord0, 5);
    ImageRef ref;
    ref.sequence.count = 7;
    ref = ref;
    EXPECT_EQ(ref.sequence.count, 7);
    EXPECT_EQ(ImageRef_ImageFrameAt(nullptr, 3), 1);
}

TEST_F(LightScene, DeletingALightThenUndoRestoresItsFieldsAndFieldEditsUndo) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/light-undo-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    Undo_OpenLog(folder.c_str());
    Undo_RegisterStandardSnapshotBodies();
    NodeHeader* set = AddLight("stand-in set");   // any element serves as a set found by serial id
    LightSetList_SetFinder([](int32_t id) { return Scene_FindById(id); });
    NodeHeader* light = AddLight("Fill");
    LightElementRecord* l = Light_AsRecord(light);
    Light_SetType(light, 5);
    l->shadow.method = 1;
    l->shadow.count = 20;
    l->shadow.shadowFile.AppendCName("maps");
    l->image.enabled = 1;
    l->image.file.AppendCName("gobo.png");
    l->image.sequence.count = 9;
    l->linkSource = set;
    l->linkMask = 0x14;
    l->relativeConeEdge = 1;
    l->flareOptions = 3;
    LightSetList_Add(&l->setList, set);
    LightSetList_SetMode(&l->setList, 1);
    const int32_t id = Node_GetId(light);

    Undo_BeginStep();
    Elem_Delete(light, true);
    Undo_EndStep();
    ASSERT_EQ(Scene_FindById(id), nullptr);
    Undo_UndoLastStep();
    NodeHeader* back = Scene_FindById(id);
    const LightElementRecord* b = Light_AsRecord(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->lightType, 5);
    EXPECT_EQ(b->shadow.method, 1);
    EXPECT_EQ(b->shadow.count, 20);
    EXPECT_EQ(b->shadow.shadowFile.GetNumNames(), 1u);
    EXPECT_EQ(b->image.enabled, 1);
    EXPECT_EQ(b->image.sequence.count, 9);
    EXPECT_EQ(b->linkSource, set);
    EXPECT_EQ(b->linkMask, 0x14);
    EXPECT_EQ(b->relativeConeEdge, 1);
    EXPECT_EQ(b->flareOptions, 3);
    EXPECT_EQ(LightSetList_GetSet(&b->setList, 1), set);
    EXPECT_EQ(LightSetList_GetMode(&b->setList), 1);
    EXPECT_EQ(LightSetList_IsActive(&b->setList), 1);

    // The list mode comes back from its 2 bytes; the set list from serial ids.
    LightElementRecord* lb = Light_AsRecord(back);
    Undo_BeginStep();
    const int16_t mode = LightSetList_GetMode(&lb->setList);
    Undo_RecordElementField(back, kFieldLightListMode, 2, &mode);
    Light_RecordSetList(back);
    LightSetList_SetMode(&lb->setList, 0);
    LightSetList_Clear(&lb->setList);
    Undo_EndStep();
    Undo_UndoLastStep();
    EXPECT_EQ(LightSetList_GetMode(&lb->setList), 1);
    EXPECT_EQ(LightSetList_Count(&lb->setList), 1);
    EXPECT_EQ(LightSetList_IsActive(&lb->setList), 1);
    LightSetList_SetFinder(nullptr);
    Undo_CloseLog();
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
