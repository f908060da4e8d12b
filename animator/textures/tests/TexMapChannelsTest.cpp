// Map channels on the owner: the folder tree, its ids, removal with the shared root, and the order of
// the map folders.
#include "animator/textures/TexMapChannels.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/textures/TexMapLists.h"
#include "util/StringLists.h"

#include <gtest/gtest.h>

namespace {

class MapChannels : public ::testing::Test {
protected:
    void SetUp() override {
        Elem_InstallSceneAccess();
        StringList_OpenShared();
        owner = Elem_CreateRecord(kKindMaterial);
    }
    void TearDown() override {
        NodeHeader* maps = Elem_GetTextureMaps(owner);
        TexMap_FreeList(&maps);
        Elem_SetTextureMaps(owner, nullptr);
        Elem_FreeRecord(&owner);
        StringList_CloseShared();
        Scene_SetElementAccess(nullptr);
    }
    TexMapRecord* AddMap(int16_t mapClass, int16_t projection, int16_t target = 5) {
        TexMapRecord* map = TexMap_New(mapClass, projection, target, 1, nullptr, owner);
        NodeHeader* maps = Elem_GetTextureMaps(owner);
        TexMap_Append(&maps, map);
        Elem_SetTextureMaps(owner, maps);
        return map;
    }
    ChannelRecord* Find(int32_t id) { return Chan_Find(Scene_ElementChannels(owner), id); }
    int32_t CountChildren(int32_t folderId) {
        ChannelRecord* folder = Find(folderId);
        return folder ? folder->childCount : -1;
    }
    NodeHeader* owner = nullptr;
};

}  // namespace

TEST_F(MapChannels, MadeTwiceLeaveOneMapFolderUnderTheRoot) {
    TexMapRecord* map = AddMap(kMapClassTexture, kProjectionSphere);
    map->opacity = 0.5;
    ASSERT_TRUE(TexMap_CreateChannels(map, false));
    ASSERT_TRUE(TexMap_CreateChannels(map, false));
    ASSERT_NE(Find(kTexMapRootFolderId), nullptr);
    EXPECT_EQ(CountChildren(kTexMapRootFolderId), 1);
    ChannelRecord* folder = Find(map->channelFolder);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->parent, Find(kTexMapRootFolderId));
    EXPECT_EQ(CountChildren(map->channelFolder), 3);   // placement, values, parameters
    EXPECT_EQ(CountChildren(map->placementFolder), 4);
    EXPECT_EQ(CountChildren(map->surfaceFolder), 7);
    EXPECT_EQ(CountChildren(map->parameterFolder), 4);
    ASSERT_NE(Find(map->surfaceChannels[0]), nullptr);
    EXPECT_EQ(Chan_Scalar(Find(map->surfaceChannels[0]))->current, 0.5);
    EXPECT_EQ(Find(map->offsetChannel)->kind, kChannelVector);
    for (int32_t id : map->parameters.sphere.parameterChannels) EXPECT_NE(Find(id), nullptr);
    EXPECT_EQ(map->channelFolder % 10, 0);
}

TEST_F(MapChannels, TheRootGoesWithTheLastMapFolder) {
    TexMapRecord* first = AddMap(kMapClassTexture, kProjectionFlat);
    TexMapRecord* second = AddMap(kMapClassTexture, kProjectionCylinder, 1);
    ASSERT_TRUE(TexMap_CreateChannels(first, false));
    ASSERT_TRUE(TexMap_CreateChannels(second, false));
    EXPECT_EQ(CountChildren(kTexMapRootFolderId), 2);
    const int32_t firstFolder = first->channelFolder;
    TexMap_DeleteChannels(first, false);
    EXPECT_EQ(Find(firstFolder), nullptr);
    EXPECT_EQ(first->channelFolder, 0);
    EXPECT_EQ(first->parameters.flat.parameterChannels[0], 0);
    EXPECT_EQ(CountChildren(kTexMapRootFolderId), 1);
    TexMap_DeleteChannels(second, false);
    EXPECT_EQ(Find(kTexMapRootFolderId), nullptr);
    EXPECT_EQ(Scene_ElementChannels(owner), nullptr);
}

TEST_F(MapChannels, ReflectionMapsWithoutParametersAndShaderParameters) {
    TexMapRecord* environment = AddMap(kMapClassReflection, kProjectionCubic);
    TexMapRecord* planar = AddMap(kMapClassReflection, kProjectionFlat2);
    ASSERT_TRUE(TexMap_CreateChannels(environment, false));
    ASSERT_TRUE(TexMap_CreateChannels(planar, false));
    EXPECT_EQ(environment->parameterFolder, 0);
    EXPECT_EQ(planar->parameterFolder, 0);

    TexMapRecord* shader = AddMap(kMapClassTexture, kProjectionShader);
    ShaderInstance* instance = ShaderInstance_Create(1, 2);
    ShaderParameter animated{}, fixed{};
    animated.type = fixed.type = TexMapFourCC("BOOL");
    animated.flags = kShaderParameterAnimatable;
    animated.value.bytes[0] = 1;
    animated.name[0] = 2, animated.name[1] = 'o', animated.name[2] = 'n';
    ShaderInstance_Append(instance, animated);
    ShaderInstance_Append(instance, fixed);
    TexMap_SetShaderInstance(shader, instance);
    ASSERT_TRUE(TexMap_CreateChannels(shader, false));
    EXPECT_EQ(CountChildren(shader->parameterFolder), 4);   // three scales and the animatable parameter
    ASSERT_NE(Find(instance->parameters[0].channelId), nullptr);
    EXPECT_EQ(Chan_Scalar(Find(instance->parameters[0].channelId))->current, 1.0);
    EXPECT_EQ(instance->parameters[1].channelId, 0);
    TexMap_DeleteShaderParameterChannels(shader, false);
    EXPECT_EQ(instance->parameters[0].channelId, 0);
    EXPECT_EQ(CountChildren(shader->parameterFolder), 3);
}

TEST_F(MapChannels, FoldersFollowTheListOrder) {
    TexMapRecord* a = AddMap(kMapClassTexture, kProjectionFlat);
    TexMapRecord* b = AddMap(kMapClassTexture, kProjectionFlat, 1);
    ASSERT_TRUE(TexMap_CreateChannels(a, false));
    ASSERT_TRUE(TexMap_CreateChannels(b, false));
    NodeHeader* maps = Elem_GetTextureMaps(owner);
    TexMap_Unlink(&maps, b);
    TexMap_InsertByOrder(&maps, b, nullptr);   // key 388 before 399: b first
    Elem_SetTextureMaps(owner, maps);
    ASSERT_EQ(maps, &b->header);
    TexMap_OrderChannelFolders(maps);
    ChannelRecord* root = Find(kTexMapRootFolderId);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Chan_GetNext(root), Find(b->channelFolder));
    EXPECT_EQ(Chan_WalkSkip(root, 1 + Find(b->channelFolder)->descendantCount + 1), Find(a->channelFolder));

    // Deleting an unmarked map takes its channels with it.
    a->mapFlags &= ~kTexMapKeep;
    b->mapFlags |= kTexMapKeep;
    const int32_t folderOfA = a->channelFolder;
    TexMap_DeleteUnmarked(&maps);
    Elem_SetTextureMaps(owner, maps);
    EXPECT_EQ(Find(folderOfA), nullptr);
    EXPECT_EQ(CountChildren(kTexMapRootFolderId), 1);
}
