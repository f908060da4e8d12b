// Model plug-in requests of a group, sent the way a plug-in sends them, and the end of a generation.
#include <gtest/gtest.h>

#include <cstring>

#include "animator/app/AppPreferences.h"
#include "animator/app/PlugHost.h"
#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/files/MeshRecords.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/group/GroupModelHost.h"
#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/TransformRecord.h"
#include "framework/plugin_api/PlugInABI.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"
#include "animator/scene/ElementAccess.h"

namespace {

class ModelHost : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Time_InitDefaults();
        Elem_RegisterRecordKinds();
        Material_RegisterKind();
        Group_RegisterKind();
        group = Elem_CreateNamed(kKindGroup, "Generated");
        Scene_AddElement(group);
        instance = Plug_NewInstance(1, PlugCode("MODL"), nullptr, 0, Group_ModelHostCallback, group,
                                    PlugCode("????"), nullptr, 0);
        Plug_LinkInstance(nullptr, instance);
        Group_SetModelPlugIn(group, instance);
    }
    void TearDown() override {
        Group_SetModelPlugIn(group, nullptr);
        Plug_UnlinkInstance(instance);
        Plug_FreeInstance(&instance, false);
        Scene_FreeAll();
        Mesh_DeleteAll();
        Elem_ClearKindFunctions();
    }
    template <class R>
    int32_t Send(const char (&code)[5], R& record) {
        return Group_ModelHostCallback(PlugCode(code), int32_t(sizeof(R)), &record);
    }
    // RSET, the eight corners of the cube (-1..1)^3 and its six faces as quadrilaterals.
    void SendCube() {
        HostInstanceRecord reset{instance};
        ASSERT_EQ(Send("RSET", reset), 0);
        for (int c = 0; c < 8; ++c) {
            HostAddVertexRecord v{};
            v.instance = instance;
            for (int i = 0; i < 3; ++i) v.position[i] = (c >> i) & 1 ? 1.0 : -1.0;
            const uint8_t argb[4] = {255, 200, 100, 0};
            std::memcpy(v.colour, argb, 4);
            ASSERT_EQ(Send("ADDV", v), 0);
            EXPECT_EQ(v.vertexNumber, c + 1);
        }
        const int32_t faces[6][4] = {{1, 2, 4, 3}, {5, 7, 8, 6}, {1, 5, 6, 2}, {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 6, 8, 4}};
        for (const auto& f : faces) {
            HostAddFacetRecord r{};
            r.instance = instance;
            r.vertexCount = 4;
            std::memcpy(r.vertices, f, sizeof f);
            ASSERT_EQ(Send("ADDF", r), 0);
        }
    }
    NodeHeader* group = nullptr;
    PlugInstance* instance = nullptr;
};

TEST_F(ModelHost, CubeRequestsMakeEightPointsAndSixQuadrilaterals) {
    SendCube();
    ASSERT_TRUE(Group_FinishGeneration(group, false));
    const MeshRecord* mesh = Group_GetMesh(group);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DL_Count(mesh->points), 8);
    EXPECT_EQ(DL_PolygonCount(mesh->polygons), 6);
    EXPECT_EQ(mesh->polygonStats[3], 6);
    GroupExtent e;
    Group_GetExtent(group, &e);
    EXPECT_EQ(e.corners[0][0], -1.0f);
    EXPECT_EQ(e.corners[7][2], 1.0f);
    EXPECT_EQ(instance->flags & int32_t(kModelFailed), 0);
    EXPECT_EQ(Group_AsRecord(group)->generationFlags, 0u);
}

TEST_F(ModelHost, FailedGenerationEmptiesTheMeshAndKeepsTheExtent) {
    SendCube();
    ASSERT_TRUE(Group_FinishGeneration(group, false));
    GroupExtent before;
    Group_GetExtent(group, &before);
    SendCube();
    EXPECT_FALSE(Group_FinishGeneration(group, true));
    EXPECT_EQ(Group_GetMesh(group)->points, nullptr);
    GroupExtent after;
    Group_GetExtent(group, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_NE(instance->flags & int32_t(kModelFailed), 0);
}

TEST_F(ModelHost, BadBlocksAreRefused) {
    SendCube();
    HostAddFacetRecord five{};
    five.instance = instance;
    five.vertexCount = 5;
    EXPECT_EQ(Send("ADDF", five), 3);
    HostAddFacetRecord outside{};
    outside.instance = instance;
    outside.vertexCount = 3;
    const int32_t v[4] = {1, 2, 9, 0};
    std::memcpy(outside.vertices, v, sizeof v);
    EXPECT_EQ(Send("ADDF", outside), 3);
    HostAddVertexArrayRec negative{};
    negative.instance = instance;
    negative.count = -1;
    EXPECT_EQ(Send("AARV", negative), 3);
    HostConfigureRec configure{};
    configure.instance = instance;
    configure.vertexCount = -4;
    EXPECT_EQ(Send("CFIG", configure), 3);
    HostInstanceRecord reset{instance};
    EXPECT_EQ(Group_ModelHostCallback(PlugCode("RSET"), 3, &reset), 3);   // wrong size
    EXPECT_EQ(Group_ModelHostCallback(PlugCode("ZZZZ"), 4, &reset), 2);   // unknown code
    HostInstanceRecord stranger{reinterpret_cast<void*>(&reset)};
    EXPECT_EQ(Send("RSET", stranger), 3);   // not an instance the host made
    HostCopyGroupRecord copy{instance, nullptr, 0};
    EXPECT_EQ(Send("CPYG", copy), 0);
}

TEST_F(ModelHost, ReadingVerticesChecksTheNumber) {
    SendCube();
    ASSERT_TRUE(Group_FinishGeneration(group, false));
    HostGetVertexRecord v{};
    v.instance = instance;
    v.group = group;
    v.number = 8;
    ASSERT_EQ(Send("GETV", v), 0);
    EXPECT_EQ(v.position[0], 1.0);
    // Colours pass through floats of byte x 0.003921568, which turn every byte above 0 one lower.
    EXPECT_EQ(v.colour[0], 254);
    EXPECT_EQ(v.colour[1], 199);
    EXPECT_EQ(v.colour[3], 0);
    v.number = 9;
    EXPECT_EQ(Send("GETV", v), 3);
    v.number = 0;
    EXPECT_EQ(Send("GETV", v), 3);
    v.group = &v;   // not a group the scene holds
    v.number = 1;
    EXPECT_EQ(Send("GETV", v), 12000);
}

TEST_F(ModelHost, OwnGroupIsDescribedByItsAxisMatrix) {
    M3D_Matrix axis;
    M3D_MatIdentity(axis);
    axis[3][0] = 5;
    Xform_SetAxisMatrix(&Elem_AsFull(group)->transform, axis);
    HostGetGroupRecord r{};
    r.instance = instance;
    r.number = 0;
    ASSERT_EQ(Send("GETG", r), 0);
    EXPECT_EQ(r.group, group);
    EXPECT_EQ(r.transform[12], 5.0);
    EXPECT_EQ(r.transform[0], 1.0);
    r.number = 40;
    EXPECT_EQ(Send("GETG", r), 12000);
}

TEST_F(ModelHost, DeclaringDataSetsOnlyClearBitsAndHiddenGroupsComeBack) {
    HostInstanceRecord reset{instance};
    ASSERT_EQ(Send("RSET", reset), 0);
    Group_AsRecord(group)->generationFlags = 0;
    HostNewGroupRecord add{instance, nullptr, 1u << 30, reinterpret_cast<void*>(1)};
    EXPECT_EQ(Send("ADDG", add), 0);
    EXPECT_EQ(add.group, nullptr);
    EXPECT_EQ(Group_AsRecord(group)->generationFlags, 2u);

    NodeHeader* other = Elem_CreateNamed(kKindGroup, "Part");
    Scene_AddElement(other);
    HostGroupRecord hide{instance, other};
    EXPECT_EQ(Send("DELG", hide), 0);
    EXPECT_FALSE(Group_IsDrawable(other));
    Group_FinishGeneration(group, false);
    ASSERT_EQ(Send("RSET", reset), 0);
    EXPECT_TRUE(Group_IsDrawable(other));
}

}  // namespace

namespace {

#ifdef CUBE_MODEL_PLUGIN
// The cube plug-in loaded through the plug-in host, generating for a frame.
TEST_F(ModelHost, PlugInGeneratesTheCubeAndARefusalLeavesTheMeshEmpty) {
    FS_Path path;
    FS_SetFromNativePath(path, CUBE_MODEL_PLUGIN);
    const int32_t library = Plug_AddLibrary(kPlugKindModel, path);
    ASSERT_GT(library, 0);
    instance->libraryIndex = library;
    instance->flags |= kModelRebuild;
    int32_t changed = -1;
    EXPECT_FALSE(Group_GenerateModel(group, 1, 0.0, 1.0 / 30, &changed));
    const MeshRecord* mesh = Group_GetMesh(group);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(DL_Count(mesh->points), 8);
    EXPECT_EQ(DL_PolygonCount(mesh->polygons), 6);
    EXPECT_EQ(changed, 1);
    GroupExtent before;
    Group_GetExtent(group, &before);
    EXPECT_EQ(before.corners[0][1], -1.0f);
    EXPECT_EQ(before.corners[7][1], 1.0f);

    // Settings byte 1: the plug-in refuses 'GENM'.
    const uint8_t refuse = 1;
    ASSERT_TRUE(instance->controlData.Resize(1));
    std::memcpy(instance->controlData.data, &refuse, 1);
    Group_MarkPlugInDirty(group, 1);
    EXPECT_TRUE(Group_GenerateModel(group, 2, 0.0, 1.0 / 30, nullptr));
    EXPECT_EQ(Group_GetMesh(group)->points, nullptr);
    GroupExtent after;
    Group_GetExtent(group, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_NE(instance->flags & int32_t(kModelFailed), 0);
    Plug_FreeLibraries();
}
#endif

}  // namespace

namespace {

#ifdef CUBE_MODEL_PLUGIN
TEST_F(ModelHost, GalleryEntryMakesANamedGroupThatGenerates) {
    FS_RegisterFileType(PlugCode("OVPM"), FWDynamicString("plm"), PlugCode("OVAM"));
    FS_Path path;
    FS_SetFromNativePath(path, CUBE_MODEL_PLUGIN);
    const int32_t entry = Gallery_AddFile(Plug_ModelGallery(), FWDynamicString("Cube"), path);
    NodeHeader* made = Group_CreateFromPlugIn(entry);
    ASSERT_NE(made, nullptr);
    Scene_AddElement(made);
    PlugInstance* plugIn = Group_GetModelPlugIn(made);
    ASSERT_NE(plugIn, nullptr);
    EXPECT_EQ(plugIn->owner, made);
    FWStr<255> expected, name;
    MacRes_GetString(expected, 30009, 8);
    Str_ReplaceParam(expected, path.LastName(), 0);
    Elem_GetName(made, name);
    EXPECT_TRUE(name.IsEqual(expected));
    EXPECT_NE(plugIn->flags & int32_t(kModelSetupDue), 0);

    EXPECT_FALSE(Group_GenerateModel(made, 1, 0.0, 1.0 / 30, nullptr));
    EXPECT_EQ(DL_Count(Group_GetMesh(made)->points), 8);
    EXPECT_EQ(Group_GetMesh(made)->polygonStats[3], 6);

    Group_SetModelPlugIn(made, nullptr);
    Plug_UnlinkInstance(plugIn);
    Plug_FreeInstance(&plugIn, false);
    Plug_ClearGalleries();
    Plug_FreeLibraries();
}
#endif

}  // namespace
