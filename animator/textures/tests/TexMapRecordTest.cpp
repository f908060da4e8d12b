// The map record and its lists: defaults, copies, projection changes, insertion order, the control-file
// and render codes, the legacy map codes, wrap-mode conversion, files and import contexts.
#include "animator/textures/TexMapRecord.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/textures/MapImport.h"
#include "animator/textures/TexMapFiles.h"
#include "animator/textures/TexMapLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct MapDeleter {
    void operator()(TexMapRecord* map) const { TexMap_Free(&map); }
};
using MapPtr = std::unique_ptr<TexMapRecord, MapDeleter>;

MapPtr NewMap(int16_t mapClass, int16_t projection, int16_t target = 5, int16_t channelMode = 1) {
    return MapPtr(TexMap_New(mapClass, projection, target, channelMode, nullptr, nullptr));
}

struct ListHolder {
    NodeHeader* head = nullptr;
    ~ListHolder() { TexMap_FreeList(&head); }
};

FS_Path PathOf(const char* text) {
    FS_Path path;
    FS_SetFromNativePath(path, text);
    return path;
}

}  // namespace

TEST(TexMapRecord, NewMapsTakeTheirClassAndProjectionDefaults) {
    struct Case {
        int16_t mapClass, projection;
        uint32_t flags;
        FWRect rect;
    };
    const Case cases[] = {
        {kMapClassTexture, kProjectionFlat, 0xFE64, FWRect()},
        {kMapClassTexture, kProjectionFlat2, 0xFE64, FWRect()},
        {kMapClassReflection, kProjectionFlat2, 0xE604, FWRect()},
        {kMapClassReflection, kProjectionCubic, 0xFE64, FWRect(0, 0, 320, 320)},
        {kMapClassThird, kProjectionFlat2, 0xFE64, FWRect()},
        {kMapClassTexture, kProjectionCubic, 0xFE64, FWRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mapClass << "/" << c.projection);
        MapPtr map = NewMap(c.mapClass, c.projection);
        EXPECT_EQ(map->flags, c.flags);
        EXPECT_EQ(map->imageBounds, c.rect);
        EXPECT_EQ(map->cropRect, c.rect);
        EXPECT_EQ(map->mapFlags, 0x80000000u);
        EXPECT_EQ(Node_GetKind(&map->header), kKindTextureMap);
        EXPECT_EQ(map->intpMode, 1);
        EXPECT_EQ(map->mmapCount, 5);
        EXPECT_EQ(map->cScale, 0.5);
        EXPECT_EQ(map->surface.flags, c.mapClass == kMapClassTexture ? 0x7FFF : 0);
    }
    MapPtr camera = NewMap(kMapClassTexture, kProjectionCameraRendered);
    const TexMapCameraParameters& p = camera->parameters.camera;
    EXPECT_EQ(p.renderResolution, 1024);
    EXPECT_EQ(p.renderWidth, 1024.0);
    EXPECT_EQ(p.renderHeight, 1024.0);
    EXPECT_EQ(p.renderVector2[2], 100.0);
    EXPECT_EQ(p.renderInJob, 1);
    MapPtr sphere = NewMap(kMapClassTexture, kProjectionSphere);
    EXPECT_EQ(sphere->parameters.sphere.sphereLatitude, 180.0);
}

TEST(TexMapRecord, ProjectionChangesCarrySizeAndAngle) {
    MapPtr map = NewMap(kMapClassTexture, kProjectionCylinder);
    map->parameters.cylinder.cylinderAngle = 90.0;
    TexMap_ChangeProjection(map.get(), kProjectionSphere, 7.0);
    EXPECT_EQ(map->parameters.sphere.sphereSize, 7.0);
    EXPECT_EQ(map->parameters.sphere.sphereLongitude, 90.0);
    EXPECT_EQ(map->parameters.sphere.sphereLatitude, 180.0);
    // Back to a cylinder the size stays, whatever is passed.
    TexMap_ChangeProjection(map.get(), kProjectionCylinder, 99.0);
    EXPECT_EQ(map->parameters.cylinder.cylinderSize, 7.0);
    EXPECT_EQ(map->parameters.cylinder.cylinderAngle, 90.0);
    EXPECT_EQ(map->parameters.cylinder.cylinderHeight, 1.0);
    TexMap_ChangeProjection(map.get(), kProjectionFlat, 3.0);
    EXPECT_EQ(map->parameters.flat.scaleX, 1.0);
    EXPECT_EQ(map->parameters.flat.scaleZ, 1.0);
}

TEST(TexMapRecord, ShaderCopyWithoutIdsOwnsItsParameters) {
    MapPtr source = NewMap(kMapClassTexture, kProjectionShader);
    ShaderInstance* instance = ShaderInstance_Create(11, 22);
    ShaderParameter parameter{};
    parameter.channelId = 1000040;
    parameter.type = TexMapFourCC("REAL");
    parameter.value.real = 2.5f;
    ShaderInstance_Append(instance, parameter);
    TexMap_SetShaderInstance(source.get(), instance);
    source->parameters.shader.parameterChannels[0] = 1000050;

    MapPtr copy = NewMap(kMapClassTexture, kProjectionFlat);
    copy->parameters.flat.parameterChannels[0] = 777;
    TexMap_CopySettings(source.get(), copy.get(), nullptr, false);
    ShaderInstance* copied = TexMap_GetShaderInstance(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, instance);
    EXPECT_EQ(copied->word1, 11u);
    ASSERT_EQ(ShaderInstance_Count(copied), 1);
    EXPECT_EQ(ShaderInstance_At(copied, 0)->channelId, 0);
    EXPECT_EQ(ShaderInstance_At(copied, 0)->value.real, 2.5f);
    EXPECT_EQ(ShaderInstance_At(instance, 0)->channelId, 1000040);
    EXPECT_EQ(copy->parameters.shader.parameterChannels[0], 777);   // its own ids stay

    MapPtr withIds = NewMap(kMapClassTexture, kProjectionShader);
    TexMap_CopySettings(source.get(), withIds.get(), nullptr, true);
    EXPECT_EQ(ShaderInstance_At(TexMap_GetShaderInstance(withIds.get()), 0)->channelId, 1000040);
    EXPECT_EQ(withIds->parameters.shader.parameterChannels[0], 1000050);
}

TEST(TexMapRecord, ElementCopiesCarryTheirMapsWithChannelIds) {
    NodeHeader* group = Elem_CreateRecord(kKindGroup);
    const double origin[3] = {1, 2, 3};
    TexMapRecord* map = TexMap_New(kMapClassTexture, kProjectionSphere, 1, 1, origin, group);
    map->opacity = 0.25;
    map->surfaceChannels[0] = 1000030;
    NodeHeader* maps = nullptr;
    TexMap_Append(&maps, map);
    Elem_SetTextureMaps(group, maps);
    NodeHeader* copy = Elem_CopyRecord(group);
    Elem_FreeRecord(&group);
    const TexMapRecord* copied = TexMap_FromNode(Elem_GetTextureMaps(copy));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->owner, copy);
    EXPECT_EQ(copied->opacity, 0.25);
    EXPECT_EQ(copied->surfaceChannels[0], 1000030);
    EXPECT_EQ(copied->origin[2], 3.0);
    Elem_FreeRecord(&copy);
}

TEST(TexMapLists, InsertionFollowsTheOrderKey) {
    ListHolder list;
    TexMapRecord* reflection = TexMap_New(kMapClassReflection, kProjectionSphere, 5, 1, nullptr, nullptr);
    TexMapRecord* firstOfTarget1 = TexMap_New(kMapClassTexture, kProjectionFlat, 1, 1, nullptr, nullptr);
    TexMapRecord* target5 = TexMap_New(kMapClassTexture, kProjectionFlat, 5, 1, nullptr, nullptr);
    TexMapRecord* secondOfTarget1 = TexMap_New(kMapClassTexture, kProjectionFlat, 1, 1, nullptr, nullptr);
    TexMapRecord* third = TexMap_New(kMapClassThird, kProjectionFlat2, 3, 1, nullptr, nullptr);
    TexMap_InsertSorted(&list.head, reflection);
    TexMap_InsertSorted(&list.head, firstOfTarget1);
    TexMap_InsertSorted(&list.head, target5);
    EXPECT_EQ(list.head->next->next, &target5->header);   // last
    TexMap_InsertSorted(&list.head, secondOfTarget1);
    TexMap_InsertSorted(&list.head, third);
    const TexMapRecord* expected[] = {third, reflection, secondOfTarget1, firstOfTarget1, target5};
    const NodeHeader* n = list.head;
    for (const TexMapRecord* e : expected) {
        ASSERT_EQ(n, &e->header);
        n = n->next;
    }
    EXPECT_EQ(TexMap_OrderKey(target5), 399);
    EXPECT_EQ(TexMap_OrderKey(reflection), 299);
    EXPECT_EQ(TexMap_CountTarget(list.head, 1), 2);
    EXPECT_EQ(TexMap_FindTarget(list.head, 1), secondOfTarget1);
    EXPECT_EQ(TexMap_FindProjectionClass(list.head, kMapClassReflection, kProjectionSphere), reflection);

    // With a given predecessor the key does not count.
    TexMapRecord* behind = TexMap_New(kMapClassTexture, kProjectionFlat, 5, 1, nullptr, nullptr);
    TexMap_InsertByOrder(&list.head, behind, third);
    EXPECT_EQ(list.head->next, &behind->header);

    third->stateFlags |= kTexMapMarkedForExtraction;
    target5->stateFlags |= kTexMapMarkedForExtraction;
    ListHolder extracted;
    extracted.head = TexMap_ExtractMarked(&list.head);
    EXPECT_EQ(extracted.head, &third->header);
    EXPECT_EQ(extracted.head->next, &target5->header);
    EXPECT_EQ(list.head, &behind->header);
    EXPECT_EQ(Node_Count(list.head), 4);

    for (NodeHeader* m = list.head; m; m = m->next) TexMap_FromNode(m)->mapFlags |= kTexMapKeep;
    TexMap_DeleteUnmarked(&list.head);
    EXPECT_EQ(Node_Count(list.head), 4);
    reflection->mapFlags &= ~kTexMapKeep;
    TexMap_DeleteUnmarked(&list.head);
    EXPECT_EQ(Node_Count(list.head), 3);
    EXPECT_EQ(TexMap_FindTarget(list.head, 1), secondOfTarget1);
}

TEST(TexMapCodes, ControlFileCodeAndRenderFlagsByChannelMode) {
    struct Case {
        int16_t target, channelMode;
        int32_t cmulMode;
        uint32_t mapFlags;
        uint32_t controlCode;
        uint16_t renderFlags;
    };
    const Case cases[] = {
        // cmul 0 in mode 1: bits 8-11 all set, bit 15 clear.
        {5, 1, 0, 0, 0x0F0A, 0x0F0A},
        {5, 1, 2, 0, 0x810A, 0x810A},
        // mapFlags bit 4 with cmul 1 turns base 10 into 11 in the render flags.
        {5, 1, 1, 0x10, 0x900A, 0x100B},
        {5, 2, 3, 0, 0x200A, 0x200A},
        {5, 3, 1, 0x20, 0xC00A, 0xC00A},
        {8, 1, 0, 0, 0x0F0F, 0x0F04},
        {10, 1, 0, 0, 0x0F0A, 0x0F16},
        {11, 1, 2, 0, 0x810E, 0x010E},   // target 11 clears bit 15
        {1, 2, 2, 0, 0x2001, 0xA101},    // targets 1 and 2 put the cmul bits back
        {7, 4, 2, 0, 0x000D, 0x000D},    // other modes: the base alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " mode " << c.channelMode << " cmul " << c.cmulMode);
        MapPtr map = NewMap(kMapClassTexture, kProjectionFlat, c.target, c.channelMode);
        map->cmulMode = c.cmulMode;
        map->mapFlags = c.mapFlags;
        EXPECT_EQ(TexMap_ControlFileCode(map.get()), c.controlCode);
        EXPECT_EQ(TexMap_RenderFlags(map.get(), nullptr), c.renderFlags);
    }
    // Shader maps take bits 13 and 14 from flags bits 7 and 1.
    MapPtr shader = NewMap(kMapClassTexture, kProjectionShader, 6, 2);
    shader->cmulMode = 1;
    shader->flags |= 0x82;
    EXPECT_EQ(TexMap_RenderFlags(shader.get(), nullptr), 0xE00C);
    // Records of the old format use the fixed table.
    MapPtr old = NewMap(kMapClassTexture, kProjectionFlat, 9, 1);
    old->flags &= ~kTexMapFlagCurrentFormat;
    EXPECT_EQ(TexMap_RenderFlags(old.get(), nullptr), 0x0A07);
    EXPECT_EQ(TexMap_TargetRenderCode(15), 24);
    EXPECT_EQ(TexMap_TargetFlag(shader.get()), 0);
    EXPECT_EQ(TexMap_ControlFileCode(nullptr), 0u);
    EXPECT_EQ(TexMap_CodeFromIndex(5), 6);
    EXPECT_EQ(TexMap_CodeFromIndex(6), 0);
    EXPECT_EQ(TexMap_CodeFromIndex(-1), 0);
}

TEST(TexMapCodes, OwnerWordsChangeTheCodesOfTargets8And9) {
    TexMap_SetOwnerWordsReader([](const NodeHeader*) { return TexMapOwnerWords{1, 1}; });
    NodeHeader owner{};
    MapPtr map = NewMap(kMapClassTexture, kProjectionFlat, 9, 2);
    EXPECT_EQ(TexMap_RenderFlags(map.get(), &owner) & 0xFF, 6);   // render base 16 becomes 6
    map->owner = &owner;
    map->target = 9;
    EXPECT_EQ(TexMap_TargetFlag(map.get()), 1);
    map->target = 8;
    map->channelMode = 1;
    map->cmulMode = 1;
    EXPECT_EQ(TexMap_RenderFlags(map.get(), &owner) & 0xFF, 15);
    TexMap_SetOwnerWordsReader(nullptr);
    EXPECT_EQ(TexMap_TargetFlag(map.get()), 0);
}

TEST(TexMapCodes, EveryLegacyCodeRow) {
    struct Case {
        uint16_t code;
        int16_t target, channelMode, second;
        bool bit5;
    };
    const Case cases[] = {
        {0x0201, 3, 2, 0, false}, {0x0401, 1, 2, 0, false}, {0x0501, 5, 2, 0, false}, {0x0601, 6, 2, 0, false},
        {0x0701, 7, 2, 0, false}, {0x0801, 11, 2, 0, false}, {0x0901, 8, 2, 0, false}, {0x0A01, 9, 2, 0, false},
        {0x0B01, 10, 2, 0, false},
        {0x0301, 5, 2, 0, false},   // sub-code 3 names nothing: the last step makes it 5
        {0x0002, 5, 1, 0, false}, {0x0003, 6, 1, 0, false}, {0x0004, 7, 1, 0, false}, {0x0005, 11, 1, 0, false},
        {0x0006, 8, 1, 0, false}, {0x0007, 9, 1, 0, false}, {0x0008, 10, 1, 0, false}, {0x0009, 5, 1, 0, false},
        {0x0202, 5, 3, 0, true},  {0x0403, 6, 1, 1, false}, {0x0504, 7, 1, 5, false}, {0x0605, 11, 1, 6, false},
        {0x0706, 8, 1, 7, false}, {0x0807, 9, 1, 11, false}, {0x0908, 10, 1, 8, false}, {0x0A09, 5, 1, 9, false},
        {0x0B02, 5, 1, 10, false}, {0x0302, 5, 1, 0, false},
        {0x0000, 5, 7, 0, false},   // no kind: only the last step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        MapPtr map = NewMap(kMapClassTexture, kProjectionFlat, 0, 7);
        map->legacyCode = c.code;
        map->mapFlags = 0;
        EXPECT_EQ(TexMap_ConvertLegacyCode(map.get()), c.second);
        EXPECT_EQ(map->target, c.target);
        EXPECT_EQ(map->channelMode, c.channelMode);
        EXPECT_EQ((map->mapFlags & 0x20u) != 0, c.bit5);
    }
    MapPtr set = NewMap(kMapClassTexture, kProjectionFlat, 4, 1);
    set->legacyCode = 0x0403;
    EXPECT_EQ(TexMap_ConvertLegacyCode(set.get()), 0);
    EXPECT_EQ(set->target, 4);
}

TEST(TexMapRecord, WrapModesOfOldFiles) {
    struct Case {
        uint32_t flags;
        uint16_t h, v;
    };
    const Case cases[] = {{0x8400, 3, 0}, {0x8000, 2, 0}, {0x0010, 1, 0}, {0x0410, 1, 0},
                          {0x4200, 0, 3}, {0x4000, 0, 2}, {0x0008, 0, 1}, {0x0000, 0, 0}, {0xC618, 3, 3}};
    for (const Case& c : cases) {
        MapPtr map = NewMap(kMapClassTexture, kProjectionFlat);
        map->flags = c.flags;
        TexMap_ConvertWrapModes(map.get());
        EXPECT_EQ(map->wrapModeH, c.h) << std::hex << c.flags;
        EXPECT_EQ(map->wrapModeV, c.v) << std::hex << c.flags;
    }
}

TEST(TexMapFiles, WhichMapsUseWhichFile) {
    struct Case {
        int16_t mapClass, projection;
        bool image, alpha;
    };
    const Case cases[] = {
        {kMapClassTexture, kProjectionShader, true, false}, {kMapClassTexture, kProjectionFlat, true, true},
        {kMapClassReflection, kProjectionCubic, false, false}, {kMapClassReflection, kProjectionFlat2, false, false},
        {kMapClassReflection, kProjectionSphere, true, false}, {kMapClassThird, kProjectionFlat2, false, false},
        {9, kProjectionFlat, true, true},
    };
    const FS_Path image = PathOf("/maps/wood.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mapClass << "/" << c.projection);
        MapPtr map = NewMap(c.mapClass, c.projection);
        TexMap_SetFiles(map.get(), &image, &image, nullptr);
        EXPECT_EQ(TexMap_UsesImageFile(map.get()), c.image);
        EXPECT_EQ(TexMap_HasImageFile(map.get()), c.image);
        EXPECT_EQ(TexMap_UsesAlphaFile(map.get()), c.alpha);
        EXPECT_EQ(TexMap_HasSecondFile(map.get()), c.alpha);
        EXPECT_EQ(TexMap_ImageKind(map.get()), !c.image ? 0 : c.projection == kProjectionShader ? 2 : 1);
    }
    EXPECT_FALSE(TexMap_UsesImageFile(nullptr));
}

TEST(TexMapFiles, NewBoundsKeepOrFollowTheCrop) {
    MapPtr whole = NewMap(kMapClassTexture, kProjectionFlat);
    const FWRect first(0, 0, 100, 50), second(0, 0, 40, 30);
    TexMap_SetFiles(whole.get(), nullptr, nullptr, &first);
    TexMap_SetFilesKeepCrop(whole.get(), nullptr, nullptr, &second);
    EXPECT_EQ(whole->cropRect, second);

    MapPtr cropped = NewMap(kMapClassTexture, kProjectionFlat);
    TexMap_SetFiles(cropped.get(), nullptr, nullptr, &first);
    cropped->cropRect = FWRect(10, 5, 80, 45);
    TexMap_SetFilesKeepCrop(cropped.get(), nullptr, nullptr, &second);
    EXPECT_EQ(cropped->cropRect, FWRect(10, 5, 40, 30));
    EXPECT_EQ(cropped->imageBounds, second);

    // A crop wholly outside the new image takes the whole image instead of turning inside out.
    cropped->cropRect = FWRect(50, 35, 60, 40);
    TexMap_SetFilesKeepCrop(cropped.get(), nullptr, nullptr, &second);
    EXPECT_EQ(cropped->cropRect, second);
}

TEST(MapImport, ImageSizeContextsResolveAgainstTheImage) {
    MapPtr map = NewMap(kMapClassTexture, kProjectionFlat);
    auto* context = new MapImportImageSize;
    MapImport_SetCropFractions(*context, 0, 1, 0, 1);
    map->importContext = context;
    EXPECT_FALSE(MapImport_ResolveImageSize(map.get(), 0, 10));
    EXPECT_NE(map->importContext, nullptr);
    ASSERT_TRUE(MapImport_ResolveImageSize(map.get(), 200, 100));
    EXPECT_EQ(map->importContext, nullptr);
    EXPECT_EQ(map->cropRect, map->imageBounds);
    EXPECT_EQ(map->imageBounds, FWRect(0, 0, 200, 100));

    auto* half = new MapImportImageSize;
    MapImport_SetCropFractions(*half, 0.25, 0.75, 0.5, 2.0);   // a bottom past the image stays inside it
    map->importContext = half;
    ASSERT_TRUE(MapImport_ResolveImageSize(map.get(), 200, 100));
    EXPECT_EQ(map->cropRect, FWRect(50, 50, 150, 100));

    // A LightWave context frees its blocks and names with the map.
    auto* lightWave = new MapImportLightWave(3);
    lightWave->settings = new uint8_t[kLightWaveTextureBlockBytes]();
    lightWave->imageName = ByteBuffer_Make("wood.png", 8);
    map->importContext = lightWave;
    EXPECT_FALSE(MapImport_ResolveImageSize(map.get(), 10, 10));
}

TEST(MapImport, ByteBuffersCompareLengthAndBytes) {
    ByteBuffer* a = ByteBuffer_Make("abcd", 4);
    ByteBuffer* b = ByteBuffer_Make("abce", 4);
    ByteBuffer* c = ByteBuffer_Make("abcd", 4);
    ByteBuffer* shorter = ByteBuffer_Make("abc", 3);
    ByteBuffer bare;
    EXPECT_FALSE(ByteBuffer_Equals(a, b));
    EXPECT_TRUE(ByteBuffer_Equals(a, c));
    EXPECT_FALSE(ByteBuffer_Equals(a, shorter));
    EXPECT_FALSE(ByteBuffer_Equals(&bare, &bare));
    uint8_t out[4];
    EXPECT_EQ(ByteBuffer_CopyOut(a, out), 4);
    EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
    for (ByteBuffer** p : {&a, &b, &c, &shorter}) ByteBuffer_Free(p);
    EXPECT_EQ(a, nullptr);
}
