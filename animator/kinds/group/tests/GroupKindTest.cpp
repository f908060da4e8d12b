// Group kind: new groups and their channels, the channel table, copies sharing or owning their mesh,
// accessors, and the deformed-geometry caches.
#include <gtest/gtest.h>

#include <vector>

#include "animator/app/AppPreferences.h"
#include "animator/app/PlugHost.h"
#include "animator/display/DLArrays.h"
#include "animator/files/MeshRecords.h"
#include "animator/kinds/group/GroupCaches.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {

class GroupKind : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Time_InitDefaults();
        Pref_SetDefaults();
        Elem_RegisterRecordKinds();
        Material_RegisterKind();
        Group_RegisterKind();
    }
    void TearDown() override {
        for (NodeHeader* e : made) Elem_Free(e);
        Mesh_DeleteAll();
        Elem_ClearKindFunctions();
        Pref_SetDefaults();
    }
    NodeHeader* Make(const char* name = "Hull") {
        made.push_back(Elem_CreateNamed(kKindGroup, name));
        return made.back();
    }
    // A registered mesh with the eight corners of the unit cube and their normals.
    MeshRecord* Cube(NodeHeader* group) {
        MeshRecord* mesh = Mesh_New();
        mesh->points = DL_NewVectorArray(0, kDLFloatTriples);
        mesh->normals = DL_NewVectorArray(0, kDLFloatTriples);
        for (int c = 0; c < 8; ++c) {
            DL_VectorAppend(&mesh->points, c & 1, (c >> 1) & 1, (c >> 2) & 1);
            DL_VectorAppend(&mesh->normals, 0, 0, 1);
        }
        mesh->useCount = 1;
        Mesh_Register(mesh);
        Group_SetMesh(group, mesh);
        return mesh;
    }
    std::vector<NodeHeader*> made;
};

std::vector<int32_t> TopChannels(NodeHeader* group) {
    std::vector<int32_t> ids;
    for (ChannelRecord* c = Elem_GetChannels(group); c; c = Chan_GetNext(c))
        if (!c->parent || Chan_GetId(c->parent) == 1970) ids.push_back(Chan_GetId(c));
    return ids;
}

TEST_F(GroupKind, NewGroupHasThePlacementChannelsThenTheMaterialFolder) {
    NodeHeader* g = Make();
    const std::vector<int32_t> expected = {1000, 1970, 1010, 1120, 1130, 1140, 1200, 1210, 1220, 1980, 2000};
    EXPECT_EQ(TopChannels(g), expected);
    double v = 0;
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(g), 1210), 4, &v);
    EXPECT_EQ(v, 1.0);
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(g), 1000), 4, &v);
    EXPECT_EQ(v, 1.0);
    EXPECT_NE(Chan_Find(Elem_GetChannels(g), 2560), nullptr);
    // No preferences file read: display style 9, preview texture and model coordinates off.
    const GroupElementRecord* r = Group_AsRecord(g);
    EXPECT_EQ(r->displayStyle, 9);
    EXPECT_EQ(r->previewTextureOn, 0);
    EXPECT_EQ(r->modelTexCoords, 0);
    EXPECT_EQ(r->surface[kGroupSflg], 0xE0002300u);
    EXPECT_EQ(r->model.samples, 2);
    EXPECT_EQ(r->renderCache[7], -1);
    EXPECT_EQ(Elem_GetRotationOrder(g), 5);
    EXPECT_NE(Elem_GetDeformer(g), nullptr);
}

TEST_F(GroupKind, ChannelPreferencesChooseThePositionAndPivotChannels) {
    Pref_Get().newPositionLayout = 2;
    Pref_Get().newRotationLayout = 1;
    const std::vector<int32_t> expected = {1000, 1970, 1030, 1040, 1050, 1020, 1120, 1130, 1140,
                                           1200, 1210, 1220, 1980, 2000};
    EXPECT_EQ(TopChannels(Make()), expected);
    Pref_Get().newRotationLayout = 2;
    const std::vector<int32_t> perAxis = {1000, 1970, 1030, 1040, 1050, 1060, 1070, 1080, 1120, 1130, 1140,
                                          1200, 1210, 1220, 1980, 2000};
    EXPECT_EQ(TopChannels(Make()), perAxis);
}

TEST_F(GroupKind, ChannelTableAnswersByTableOrder) {
    EXPECT_EQ(Group_ChannelCount(), 38);
    EXPECT_EQ(Group_ChannelIdAt(0), 0);
    EXPECT_EQ(Group_ChannelIdAt(1), 12);
    EXPECT_EQ(Group_ChannelIdAt(38), 1000000);
    EXPECT_EQ(Group_ChannelIdAt(39), 0);
    uint8_t bits[5] = {};
    Group_SetChannelBit(bits, 2330, true);   // bit 37
    Group_SetChannelBit(bits, 40000, true);  // bit 38
    Group_SetChannelBit(bits, 2210, true);   // not in the table
    EXPECT_EQ(bits[4], 0x60);
    EXPECT_EQ(Group_CountChannelBits(bits), 2);
    EXPECT_EQ(Group_FirstChannelBit(bits), 2330);
    EXPECT_FALSE(Group_TestChannelBit(bits, 2210));
    EXPECT_EQ(Group_ChannelNameIndex(1140), 28);
    EXPECT_EQ(Group_ChannelNameIndex(2090), 70);   // the material's
    EXPECT_EQ(Group_ChannelListNameIndex(1000000), 162);
    EXPECT_EQ(Group_ChannelListNameIndex(1970), 0);
}

TEST_F(GroupKind, PlainCopySharesTheMeshPlugInCopyOwnsOne) {
    NodeHeader* source = Make();
    MeshRecord* mesh = Cube(source);
    NodeHeader* plain = Make("Copy");
    Elem_Copy(source, plain);
    EXPECT_EQ(Group_GetMesh(plain), mesh);
    EXPECT_EQ(mesh->useCount, 2u);

    PlugInstance* instance =
        Plug_NewInstance(1, PlugCode("MODL"), nullptr, 0, nullptr, source, PlugCode("????"), nullptr, 0);
    Group_SetModelPlugIn(source, instance);
    NodeHeader* generated = Make("Generated");
    Elem_Copy(source, generated);
    MeshRecord* own = Group_GetMesh(generated);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, mesh);
    EXPECT_EQ(own->useCount, 1u);
    EXPECT_EQ(DL_Count(own->points), 8);
    EXPECT_EQ(mesh->useCount, 2u);
    ASSERT_NE(Group_GetModelPlugIn(generated), nullptr);
    EXPECT_NE(Group_GetModelPlugIn(generated), instance);
    EXPECT_EQ(Group_GetModelPlugIn(generated)->owner, generated);

    PlugInstance* copied = Group_GetModelPlugIn(generated);
    Plug_UnlinkInstance(copied);   // copies join the host's live list
    Plug_FreeInstance(&copied, false);
    Group_SetModelPlugIn(generated, nullptr);
    Plug_FreeInstance(&instance, false);
    Group_SetModelPlugIn(source, nullptr);
    Elem_Free(plain);
    made.erase(made.begin() + 1);
    EXPECT_EQ(mesh->useCount, 1u);
}

TEST_F(GroupKind, DisplayStyleFollowsTheShadingField) {
    NodeHeader* g = Make();
    Group_AsRecord(g)->displayStyle = 6;
    EXPECT_EQ(Group_GetDisplayStyle(g), 6);
    Group_AsRecord(g)->surface[kGroupSflg] |= 0xF00u;
    EXPECT_EQ(Group_GetShadingField(g), 15);
    EXPECT_EQ(Group_GetDisplayStyle(g), 3);
    EXPECT_EQ(Group_GetDisplayStyle(nullptr), 3);
}

TEST_F(GroupKind, CompoundGroupsNeedTwoTildesAndTwoChildren) {
    struct Case {
        const char* name;
        int children;
        bool compound;
    } cases[] = {{"~~Wheel", 2, true}, {"~~Wheel", 1, false}, {"~Wheel", 2, false}, {"Wheel", 3, false}};
    for (const Case& c : cases) {
        NodeHeader* parent = Make(c.name);
        std::vector<NodeHeader*> kids;
        for (int i = 0; i < c.children; ++i) kids.push_back(Make("part"));
        HierarchyFields* h = Node_GetHierarchy(parent);
        h->firstChild = kids[0];
        for (size_t i = 0; i + 1 < kids.size(); ++i) Node_GetHierarchy(kids[i])->nextSibling = kids[i + 1];
        for (NodeHeader* k : kids) Node_SetParent(k, parent);
        EXPECT_EQ(Group_IsCompound(parent), c.compound) << c.name << ' ' << c.children;
        EXPECT_EQ(Group_IsCompoundPart(kids[0]), c.compound) << c.name;
        h->firstChild = nullptr;
        for (NodeHeader* k : kids) {
            Node_GetHierarchy(k)->nextSibling = nullptr;
            Node_SetParent(k, nullptr);
        }
    }
}

TEST_F(GroupKind, AttributeSourceIsTheMaterialOnlyInLinkModeOne) {
    NodeHeader* g = Make();
    NodeHeader* m = Elem_CreateNamed(kKindMaterial, "Steel");
    made.push_back(m);
    EXPECT_EQ(Group_AttributeSource(g), g);
    EXPECT_EQ(Group_GetMaterialLinkMode(g), 0);
    Group_SetMaterial(g, m);
    EXPECT_EQ(Group_GetMaterialLinkMode(g), 2);
    EXPECT_EQ(Group_AttributeSource(g), g);
    Group_SetMaterialLinkMode(g, 1);
    EXPECT_EQ(Group_AttributeSource(g), m);
    EXPECT_EQ(Group_GetLinkMode(g), 1);
    Group_SetMaterial(g, nullptr);
}

TEST_F(GroupKind, MorphOnlyGroupGetsCachesWithoutDeformationLevels) {
    NodeHeader* bare = Make("No mesh");
    Morph_AppendTarget(&Elem_AsFull(bare)->morphs, Morph_NewTarget(nullptr, bare, 0));
    Elem_UpdateDeformCaches(bare);
    EXPECT_EQ(Group_GetDeformedPoints(bare), nullptr);   // no points, no caches

    NodeHeader* g = Make();
    MeshRecord* mesh = Cube(g);
    Morph_AppendTarget(&Elem_AsFull(g)->morphs, Morph_NewTarget(nullptr, g, 0));
    EXPECT_EQ(Elem_UpdateDeformCaches(g), kKindGroup);
    const GroupElementRecord* r = Group_AsRecord(g);
    ASSERT_NE(r->pointsCache.array, nullptr);
    EXPECT_EQ(DL_Count(r->pointsCache.array), 8);
    EXPECT_EQ(r->pointsCache.level, -1);
    EXPECT_EQ(r->pointsCache.morphFlag, 1);
    EXPECT_EQ(r->normalsCache.level, -1);
    EXPECT_EQ(r->normalsCache.morphFlag, 1);
    EXPECT_TRUE(Group_PointsNeedMorph(g));
    EXPECT_FALSE(Group_PointsNeedDeform(g));

    // Without morphs the caches go.
    Morph_FreeTargetList(&Elem_AsFull(g)->morphs);
    Group_UpdateDeformCaches(g);
    EXPECT_EQ(r->pointsCache.array, nullptr);
    EXPECT_EQ(r->pointsCache.morphFlag, 0);
    (void)mesh;
}

TEST_F(GroupKind, NormalsStayUndeformedWhileTheOptionIsOff) {
    NodeHeader* g = Make();
    MeshRecord* mesh = Cube(g);
    GroupElementRecord* r = Group_AsRecord(g);
    r->normalsCache.array = DL_NewVectorArray(8, kDLFloatTriples);
    r->normalsCache.state = 1;
    r->normalsCache.level = 0;
    Group_SetDeformNormalsOption(false);
    EXPECT_TRUE(Group_DeformNormals(g));
    EXPECT_EQ(r->normalsCache.level, -1);
    EXPECT_EQ(r->normalsCache.state, 2);
    for (int i = 0; i < 8; ++i) {
        double a[3], b[3];
        DL_VectorGet(mesh->normals, i, a);
        DL_VectorGet(r->normalsCache.array, i, b);
        EXPECT_EQ(a[2], b[2]);
    }
}

TEST_F(GroupKind, CopyDuplicatesTheCaches) {
    NodeHeader* source = Make();
    Cube(source);
    Morph_AppendTarget(&Elem_AsFull(source)->morphs, Morph_NewTarget(nullptr, source, 0));
    Group_UpdateDeformCaches(source);
    NodeHeader* copy = Make("Copy");
    Elem_Copy(source, copy);
    const GroupElementRecord* s = Group_AsRecord(source);
    const GroupElementRecord* d = Group_AsRecord(copy);
    ASSERT_NE(d->pointsCache.array, nullptr);
    EXPECT_NE(d->pointsCache.array, s->pointsCache.array);
    EXPECT_EQ(d->pointsCache.morphFlag, 1);
}

}  // namespace

namespace {

TEST_F(GroupKind, BakeExtentModeOneIsTheCentreOfTheGeometry) {
    NodeHeader* g = Make();
    GroupExtent& e = Group_AsRecord(g)->model.extent;
    e.dimension = 3;
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 3; ++i) e.corners[c][i] = (c >> i) & 1 ? 2.0f : 0.0f;
    double p[3] = {};
    ASSERT_TRUE(Elem_GetExtent(g, p, 1));
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[2], 1.0);
    Elem_AsFull(g)->transformParams.loff[0] = 7;
    ASSERT_TRUE(Elem_GetExtent(g, p, 2));   // the block's position, as before
    EXPECT_EQ(p[0], 7.0);
}

}  // namespace
