// Element records of the three categories: initial state, copies with deep-copied lists, freeing,
// and the accessors of the common part.
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementServices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "util/M3D.h"
#include "util/StringLists.h"

namespace {

ChannelRecord* AddChannel(NodeHeader* element, int16_t kind, int32_t id, int16_t nameIndex = 1) {
    ChannelRecord* c = Chan_Create(kind, id, 0, 1, 1, nameIndex, element, nullptr, 0, 0, 5, nullptr, 0, 4, nullptr);
    ChannelRecord* list = Elem_GetChannels(element);
    Chan_Insert(&list, c, nullptr);
    Elem_SetChannels(element, list);
    return c;
}

class Elements : public ::testing::Test {
protected:
    void TearDown() override { Pref_SetKeyNewElements(1); }
};

TEST_F(Elements, NewElementsOfEachCategory) {
    struct Case {
        int16_t kind, category;
    };
    for (Case c : {Case{kKindSound, 2}, Case{kKindSingleton, 1}, Case{kKindMaterial, 3}, Case{kKindCamera, 4}}) {
        NodeHeader* e = Elem_CreateRecord(c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Node_GetKind(e), c.kind);
        EXPECT_EQ(Node_GetCategory(e), c.category);
        EXPECT_EQ(Elem_GetFlagWord(e), 1u);
        EXPECT_TRUE(Elem_IsActive(e));
        EXPECT_EQ(Elem_GetLabel(e), 0);
        FWStr<255> name;
        Elem_GetName(e, name);
        EXPECT_EQ(name.GetLength(), 0u);
        Elem_FreeRecord(&e);
        EXPECT_EQ(e, nullptr);
    }
}

TEST_F(Elements, NewFullElementHasIdentityPlacementAndNoLists) {
    NodeHeader* e = Elem_CreateRecord(kKindGroup);
    const ElementRecord* f = Elem_AsFull(e);
    EXPECT_TRUE(M3D_MatIsIdentity(f->transformParams.prer));
    EXPECT_EQ(f->transformParams.pres[2], 1.0);
    EXPECT_EQ(f->constraints.type, 0);
    EXPECT_TRUE(M3D_MatIsIdentity(Xform_MatrixNumber(f->transform, 6)));
    EXPECT_EQ(Node_GetLinkType(e), 1);
    EXPECT_EQ(Elem_GetRotationOrder(e), 5);
    EXPECT_EQ(f->attachList, nullptr);
    EXPECT_EQ(f->channels, nullptr);
    EXPECT_FALSE(Elem_IsNoKeying(e));
    Elem_FreeRecord(&e);

    Pref_SetKeyNewElements(0);
    e = Elem_CreateRecord(kKindLight);
    EXPECT_TRUE(Elem_IsNoKeying(e));
    NodeHeader* world = Elem_CreateRecord(kKindWorld);
    EXPECT_TRUE(Elem_IsNoKeying(world));
    Elem_FreeRecord(&world);
    Elem_FreeRecord(&e);
}

// Cameras keep their rotation order 14 as stored; the Euler functions answer it explicitly.
TEST_F(Elements, CameraRotationOrderFourteenLeavesMatricesUnchanged) {
    NodeHeader* camera = Elem_CreateRecord(kKindCamera);
    ASSERT_EQ(Elem_GetRotationOrder(camera), 14);
    double m[4][4];
    M3D_MatIdentity(m);
    m[3][0] = 2;
    double before[4][4];
    std::memcpy(before, m, sizeof m);
    M3D_MatRotateEuler(m, int16_t(Elem_GetRotationOrder(camera)), 0.3, 0.2, 0.1);
    EXPECT_EQ(std::memcmp(before, m, sizeof m), 0);
    double x = 1, y = 1, z = 1;
    M3D_MatToEuler(m, int16_t(Elem_GetRotationOrder(camera)), &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0);
    Elem_FreeRecord(&camera);
}

TEST_F(Elements, CopyOfGroupWithMorphsSurvivesFreeingSource) {
    NodeHeader* group = Elem_CreateRecord(kKindGroup);
    ElementRecord* g = Elem_AsFull(group);
    for (int32_t count : {2, 3}) {
        NodeHeader* m = Morph_NewTarget(nullptr, group, 0);
        reinterpret_cast<MorphTargetRecord*>(m)->count = count;
        Morph_AppendTarget(&g->morphs, m);
    }
    Ivl_Add(&g->attachList, kAttachList, group, 0, 1);
    g->deformer = new DeformerInstance{nullptr};
    AddChannel(group, kChannelVector, 1010);
    Elem_SetName(group, FWStr<255>("Arm"));
    Elem_SetLabel(group, 4);

    NodeHeader* copy = Elem_CopyRecord(group);
    Elem_FreeRecord(&group);

    ElementRecord* c = Elem_AsFull(copy);
    ASSERT_EQ(Node_Count(c->morphs), 2);
    EXPECT_EQ(reinterpret_cast<MorphTargetRecord*>(c->morphs)->count, 2);
    EXPECT_EQ(reinterpret_cast<MorphTargetRecord*>(c->morphs->next)->count, 3);
    EXPECT_EQ(Ivl_Count(c->attachList), 1);
    EXPECT_EQ(c->deformer, nullptr);   // only replaces an instance the destination already has
    ASSERT_NE(Chan_Find(c->channels, 1010), nullptr);
    EXPECT_EQ(Chan_Find(c->channels, 1010)->element, copy);
    FWStr<255> name;
    Elem_GetName(copy, name);
    EXPECT_STREQ(name.GetText(), "Arm");
    EXPECT_EQ(Elem_GetLabel(copy), 4);
    EXPECT_EQ(Elem_GetRotationOrder(copy), 5);
    Elem_FreeRecord(&copy);
}

TEST_F(Elements, CopySharesParentAndModelLinkButNotDerivedLinks) {
    NodeHeader* parent = Elem_CreateRecord(kKindGroup);
    NodeHeader* e = Elem_CreateRecord(kKindGroup);
    Node_SetParent(e, parent);
    Node_SetLinkFlags(e, 0x80);
    Node_SetLinkType(e, 2);
    Node_SetAttachment(e, parent, kAttachLinked);
    ModelLinkRecord link{nullptr};
    ModelLinkRecord* linkPtr = &link;
    const int32_t w1 = 7;
    Elem_SetModelLink(e, &linkPtr, &w1, nullptr, nullptr);

    NodeHeader* copy = Elem_CopyRecord(e);
    EXPECT_EQ(Node_GetParent(copy), parent);
    EXPECT_EQ(Node_GetLinkFlags(copy), 0x80u);
    EXPECT_EQ(Node_GetLinkType(copy), 1);
    EXPECT_EQ(Node_GetAttachment(copy, kAttachLinked), nullptr);
    ModelLinkRecord* got = nullptr;
    int32_t words[3] = {-1, -1, -1};
    Elem_GetModelLink(copy, &got, &words[0], &words[1], &words[2]);
    EXPECT_EQ(got, &link);
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], 0);
    Elem_GetModelLink(copy, nullptr, nullptr, nullptr, nullptr);
    Elem_FreeRecord(&copy);
    Elem_FreeRecord(&e);
    Elem_FreeRecord(&parent);
}

TEST_F(Elements, CopyDuplicatesAddedChannelNames) {
    StringList_OpenShared(26000);
    StringList* names = StringList_Shared();
    ASSERT_NE(names, nullptr);
    const int32_t slot = names->AddString(FWStr<255>("Wobble"));
    NodeHeader* model = Elem_CreateRecord(kKindModel);
    AddChannel(model, kChannelScalar, 30000, int16_t(-slot));
    AddChannel(model, kChannelScalar, 2000, 3);

    NodeHeader* copy = Elem_CopyRecord(model);
    ChannelRecord* copied = Chan_Find(Elem_GetChannels(copy), 30000);
    ASSERT_NE(copied, nullptr);
    EXPECT_LT(copied->nameIndex, 0);
    EXPECT_NE(copied->nameIndex, -slot);
    FWStr<255> name;
    names->GetString(copied->nameIndex, name);
    EXPECT_STREQ(name.GetText(), "Wobble");
    EXPECT_EQ(Chan_Find(Elem_GetChannels(copy), 2000)->nameIndex, 3);

    Elem_FreeRecord(&model);   // gives back the source's name, the copy keeps its own
    names->GetString(copied->nameIndex, name);
    EXPECT_STREQ(name.GetText(), "Wobble");
    Elem_FreeRecord(&copy);
    StringList_CloseShared();
}

TEST_F(Elements, FreeListsTwiceFindsOnlyNullLists) {
    NodeHeader* e = Elem_CreateRecord(kKindEffector);
    ElementRecord* f = Elem_AsFull(e);
    AddChannel(e, kChannelScalar, 1000);
    Morph_AppendTarget(&f->morphs, Morph_NewTarget(nullptr, e, 0));
    Ivl_Add(&f->lookAtList, kLookAtList, e, 0, 1);
    Elem_FreeLists(e);
    EXPECT_EQ(f->channels, nullptr);
    EXPECT_EQ(f->morphs, nullptr);
    EXPECT_EQ(f->lookAtList, nullptr);
    Elem_FreeLists(e);
    Elem_FreeRecord(&e);

    NodeHeader* sound = Elem_CreateRecord(kKindSound);
    const PlainElementRecord before = *Elem_AsPlain(sound);
    Elem_FreeLists(sound);
    EXPECT_EQ(std::memcmp(&before, Elem_AsPlain(sound), sizeof before), 0);
    Elem_FreeRecord(&sound);
}

TEST_F(Elements, LongNamesAreCutToThirtyOneCharacters) {
    NodeHeader* e = Elem_CreateRecord(kKindLight);
    Elem_SetName(e, FWStr<255>("0123456789012345678901234567890123456789"));
    PStr counted[256];
    Elem_GetNameCounted(e, counted);
    EXPECT_EQ(counted[0], 31);
    FWStr<255> name;
    Elem_GetName(e, name);
    EXPECT_STREQ(name.GetText(), "0123456789012345678901234567890");
    Elem_SetNameCounted(e, nullptr);
    Elem_GetName(e, name);
    EXPECT_EQ(name.GetLength(), 31u);
    Elem_FreeRecord(&e);
}

TEST_F(Elements, FlagBitsApplyByCategory) {
    NodeHeader* world = Elem_CreateRecord(kKindWorld);
    NodeHeader* sound = Elem_CreateRecord(kKindSound);
    NodeHeader* model = Elem_CreateRecord(kKindModel);
    NodeHeader* group = Elem_CreateRecord(kKindGroup);
    EXPECT_TRUE(Elem_IsHidden(world));
    EXPECT_TRUE(Elem_IsRendered(sound));
    EXPECT_FALSE(Elem_IsRendered(model));
    Elem_SetRendered(model, 1);
    EXPECT_FALSE(Elem_IsRendered(model));
    Elem_SetRendered(group, 7);
    EXPECT_EQ(Elem_GetFlagWord(group), 1u | 1u << 29);
    Elem_SetHidden(sound, 1);   // not a bit of plain elements
    EXPECT_EQ(Elem_GetFlagWord(sound), 1u);
    Elem_SetMarked(sound, 1);
    EXPECT_TRUE(Elem_IsMarked(sound));
    Elem_SetSelected(model, 1);
    EXPECT_TRUE(Elem_IsSelected(model));
    Elem_SetFlag19(model, 1);
    EXPECT_FALSE(Elem_GetFlag19(model));
    for (NodeHeader** e : {&world, &sound, &model, &group}) Elem_FreeRecord(e);
}

TEST_F(Elements, NullAndOtherRecordsReadAsEmpty) {
    NodeHeader channelLike{};
    for (NodeHeader* e : {static_cast<NodeHeader*>(nullptr), &channelLike}) {
        EXPECT_EQ(Elem_GetFlagWord(e), 0u);
        EXPECT_FALSE(Elem_IsActive(e));
        TransformParams block;
        std::memset(&block, 0x55, sizeof block);
        Elem_GetTransformParams(e, &block);
        EXPECT_EQ(block.pres[0], 1.0);
        double m[4][4] = {};
        EXPECT_FALSE(Elem_GetAxisMatrix(e, m));
        EXPECT_TRUE(M3D_MatIsIdentity(m));
        EXPECT_EQ(Elem_GetChannels(e), nullptr);
        Elem_SetLabel(e, 3);
        Elem_SetChannelLayoutWord(e, 5);
    }
    EXPECT_EQ(channelLike.recordWord, 0u);
}

TEST_F(Elements, ChannelLayoutFromTransformChannels) {
    struct Case {
        std::vector<int32_t> ids;
        uint32_t word;
    };
    const Case cases[] = {
        {{1030, 1040, 1050, 1100}, 0x12},
        {{1150}, 0x50},
        {{1010, 1120, 1130, 1140, 1020, 1200, 1210, 1220}, 0x2131},
        {{1240, 1250, 1260, 1110, 1230}, 0x1020},
        {{}, 0},
    };
    for (const Case& c : cases) {
        NodeHeader* e = Elem_CreateRecord(kKindLight);
        for (int32_t id : c.ids) AddChannel(e, id == 1010 || id == 1100 || id == 1020 || id == 1230 ? kChannelVector : kChannelScalar, id);
        Elem_SetChannelLayoutWord(e, 0xFFFF);
        Elem_UpdateChannelLayout(e);
        EXPECT_EQ(Elem_GetChannelLayout(e), c.word);
        Elem_FreeRecord(&e);
    }
}

TEST_F(Elements, MotionPathShownOnlyForChannelLayouts) {
    NodeHeader* e = Elem_CreateRecord(kKindLight);
    Elem_SetShowMotionPath(e, 1, true);
    Elem_SetShowMotionPath(e, 2, true);
    Elem_SetShowMotionPath(e, 3, true);
    EXPECT_EQ(Elem_AsFull(e)->displayFlags, 3u);
    Elem_SetChannelLayoutWord(e, 0x51);
    EXPECT_TRUE(Elem_ShowsMotionPath(e, 1));
    EXPECT_FALSE(Elem_ShowsMotionPath(e, 2));
    Elem_SetChannelLayoutWord(e, 0x21);
    EXPECT_TRUE(Elem_ShowsMotionPath(e, 2));
    Elem_SetShowMotionPath(e, 1, false);
    EXPECT_FALSE(Elem_ShowsMotionPath(e, 1));
    Elem_FreeRecord(&e);
}

TEST_F(Elements, MatricesFromTransformRecord) {
    NodeHeader* e = Elem_CreateRecord(kKindCamera);
    ElementRecord* f = Elem_AsFull(e);
    double m6[4][4];
    M3D_MatIdentity(m6);
    m6[3][1] = 4;
    Elem_SetTransformMatrix(e, m6);
    f->transformParams.loff[0] = 1;
    double out[4][4];
    ASSERT_TRUE(Elem_GetPlacementMatrix(e, out));
    EXPECT_DOUBLE_EQ(out[3][0], 1);
    EXPECT_DOUBLE_EQ(out[3][1], 4);
    Elem_GetViewMatrix(e, out);
    EXPECT_DOUBLE_EQ(out[3][1], 4);   // inverse translation -4, then y scaled by -1
    EXPECT_DOUBLE_EQ(out[1][1], -1);
    EXPECT_FALSE(Elem_HasAxis(e));
    Xform_MatrixNumber(f->transform, 1)[0][1] = 0.5;
    EXPECT_TRUE(Elem_HasAxis(e));
    EXPECT_FALSE(Elem_GetPlacementMatrix(nullptr, out));
    Elem_FreeRecord(&e);
}

TEST_F(Elements, DeformerSourceStopsAtAncestorWithoutInheritance) {
    NodeHeader* grand = Elem_CreateRecord(kKindGroup);
    NodeHeader* parent = Elem_CreateRecord(kKindGroup);
    NodeHeader* child = Elem_CreateRecord(kKindGroup);
    Node_SetParent(parent, grand);
    Node_SetParent(child, parent);
    static int data;
    Elem_SetDeformer(grand, new DeformerInstance{&data});
    Node_SetLinkFlags(child, 1u << kLinkInheritsDeformation);
    EXPECT_TRUE(Elem_HasActiveDeformer(grand));
    EXPECT_EQ(Elem_FindDeformerSource(child), nullptr);
    Node_SetLinkFlags(parent, 1u << kLinkInheritsDeformation);
    EXPECT_EQ(Elem_FindDeformerSource(child), grand);
    EXPECT_TRUE(Elem_HasInheritedDeformer(child));

    Node_SetLinkFlags(grand, 1u << kLinkCollapsed);
    EXPECT_TRUE(Elem_IsHiddenInLayout(child));
    EXPECT_FALSE(Elem_IsCollapsed(grand));   // no descendants counted yet
    Node_SetDescendantCount(grand, 2);
    EXPECT_TRUE(Elem_IsCollapsed(grand));
    for (NodeHeader** e : {&child, &parent, &grand}) Elem_FreeRecord(e);
}

}  // namespace

TEST_F(Elements, RecordKindsServeTheKindDispatch) {
    Elem_RegisterRecordKinds();
    NodeHeader* group = Elem_Create(kKindGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Node_GetCategory(group), kCategoryFull);
    EXPECT_EQ(Elem_GetRotationOrder(group), 5);
    EXPECT_EQ(Elem_Create(kKindTextureMap), nullptr);

    NodeHeader* light = Elem_CreateNamed(kKindLight, "Key light");
    NodeHeader* model = Elem_CreateNamed(kKindModel, "ignored");
    NodeHeader* other = Elem_Create(kKindLight);
    FWStr<255> name;
    Elem_GetName(light, name);
    EXPECT_STREQ(name.GetText(), "Key light");
    Elem_GetName(model, name);
    EXPECT_STREQ(name.GetText(), "");

    AddChannel(other, kChannelScalar, 1000);   // replaced by the copy, not leaked
    AddChannel(light, kChannelScalar, 1030);
    Elem_Copy(light, other);
    Elem_GetName(other, name);
    EXPECT_STREQ(name.GetText(), "Key light");
    EXPECT_EQ(Chan_Find(Elem_GetChannels(other), 1000), nullptr);
    EXPECT_NE(Chan_Find(Elem_GetChannels(other), 1030), nullptr);

    for (NodeHeader* e : {group, light, model, other}) Elem_Free(e);
    Elem_ClearKindFunctions();
}
