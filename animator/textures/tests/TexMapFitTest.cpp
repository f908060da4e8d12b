// Fitting a map to its owner's box, and one undo putting back every field the fit changed.
#include "animator/textures/TexMapFit.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSnapshots.h"
#include "animator/textures/TexMapChannels.h"
#include "animator/textures/TexMapLists.h"
#include "animator/textures/TexMapUndo.h"
#include "util/StringLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class MapFit : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        StringList_OpenShared();
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/texmaps-fit-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
        material = Elem_CreateRecord(kKindMaterial);
        Scene_AddElement(material);
    }
    void TearDown() override {
        Undo_CloseLog();
        Scene_RemoveElement(material);
        Elem_FreeRecord(&material);   // its maps with it
        StringList_CloseShared();
        Scene_SetElementAccess(nullptr);
        Scene_Reset();
        Notify_DestroyHub();
        rmdir(folder.c_str());
    }
    TexMapRecord* AddMap(int16_t mapClass, int16_t projection) {
        TexMapRecord* map = TexMap_New(mapClass, projection, 5, 1, nullptr, material);
        NodeHeader* maps = Elem_GetTextureMaps(material);
        TexMap_Append(&maps, map);
        Elem_SetTextureMaps(material, maps);
        return map;
    }
    std::string folder;
    NodeHeader* material = nullptr;
};

}  // namespace

TEST_F(MapFit, FlatMaterialMapInMode1AndOneUndoRestoresEveryField) {
    TexMapRecord* map = AddMap(kMapClassTexture, kProjectionFlat);
    map->cropRect = map->imageBounds = FWRect(0, 0, 100, 50);
    map->rotation[1] = 33;
    map->origin[0] = 7;
    ASSERT_TRUE(TexMap_CreateChannels(map, false));
    Undo_BeginStep();
    TexMap_FitToOwner(map, 0, 1, 4);
    Undo_EndStep();
    EXPECT_EQ(map->parameters.flat.scaleX, 2.0);
    EXPECT_EQ(map->parameters.flat.scaleY, 4.0);
    EXPECT_EQ(map->parameters.flat.scaleZ, 4.0);
    EXPECT_EQ(map->rotation[1], 0.0);
    EXPECT_EQ(map->origin[0], 0.0);
    double channelValue = 0;
    ASSERT_TRUE(Chan_GetScalarValue(Chan_Find(Scene_ElementChannels(material), map->parameters.flat.parameterChannels[1]),
                                    &channelValue));
    EXPECT_EQ(channelValue, 4.0);

    Undo_UndoLastStep();
    EXPECT_EQ(map->parameters.flat.scaleX, 1.0);
    EXPECT_EQ(map->parameters.flat.scaleY, 1.0);
    EXPECT_EQ(map->parameters.flat.scaleZ, 1.0);
    EXPECT_EQ(map->rotation[1], 33.0);
    EXPECT_EQ(map->origin[0], 7.0);
}

TEST_F(MapFit, AxisModesAndProjectionFits) {
    TexMapRecord* flat = AddMap(kMapClassTexture, kProjectionFlat);
    // No crop: the sizes count as 1 instead of dividing by zero.
    TexMap_FitToOwner(flat, 0, 4, 0);
    EXPECT_EQ(flat->parameters.flat.scaleX, 200.0);
    EXPECT_EQ(flat->rotation[0], -90.0);
    EXPECT_EQ(flat->offset[1], 100.0);

    TexMapRecord* cylinder = AddMap(kMapClassTexture, kProjectionCylinder);
    cylinder->mapFlags &= ~kTexMapUnscaledCylinder;
    cylinder->cropRect = FWRect(0, 0, 10, 0);   // zero height
    Undo_BeginStep();
    TexMap_FitToOwner(cylinder, 0, 0, 0);
    Undo_EndStep();
    EXPECT_EQ(cylinder->parameters.cylinder.cylinderAxis, 2);
    EXPECT_EQ(cylinder->parameters.cylinder.cylinderHeight, 200.0);
    EXPECT_DOUBLE_EQ(cylinder->parameters.cylinder.cylinderSize, std::sqrt(2.0) * 100.0);
    EXPECT_EQ(cylinder->parameters.cylinder.cylinderAngle, 180.0);
    Undo_UndoLastStep();
    EXPECT_EQ(cylinder->parameters.cylinder.cylinderAxis, 0);
    EXPECT_EQ(cylinder->parameters.cylinder.cylinderAngle, 360.0);

    TexMapRecord* sphere = AddMap(kMapClassTexture, kProjectionSphere);
    sphere->parameters.sphere.sphereLatitude = 90.0;
    Undo_BeginStep();
    TexMap_FitToOwner(sphere, 0, 0, 0);
    Undo_EndStep();
    EXPECT_EQ(sphere->parameters.sphere.sphereSize, 1.0);   // materials are neither groups nor effectors
    EXPECT_EQ(sphere->parameters.sphere.sphereLatitude, 180.0);
    Undo_UndoLastStep();
    EXPECT_EQ(sphere->parameters.sphere.sphereLatitude, 90.0);

    TexMapRecord* camera = AddMap(kMapClassTexture, kProjectionCameraRendered);
    camera->parameters.camera.renderWidth = 5.0;
    TexMap_FitToOwner(camera, 0, 1, 0);
    EXPECT_EQ(camera->parameters.camera.renderWidth, 5.0);
}

TEST_F(MapFit, GroupOwnersUseTheirExtentBox) {
    ElementKindFunctions group{};
    group.extentBox = [](const NodeHeader*, double first[3], double last[3]) {
        const double a[3] = {-2, 0, 4}, b[3] = {6, 10, 4};   // flat in z
        for (int i = 0; i < 3; ++i) first[i] = a[i], last[i] = b[i];
        return true;
    };
    Elem_RegisterKindFunctions(kKindGroup, group);
    NodeHeader* owner = Elem_CreateRecord(kKindGroup);
    TexMapRecord* map = TexMap_New(kMapClassTexture, kProjectionFlat, 5, 1, nullptr, owner);
    EXPECT_EQ(TexMap_CentreOnOwner(map, 0), kKindGroup);
    EXPECT_EQ(map->origin[0], 2.0);
    EXPECT_EQ(map->origin[2], 4.0);
    const TexMapOwnerBox box = TexMap_OwnerBox(owner);
    EXPECT_EQ(box.flatAxis, 1);
    map->cropRect = FWRect(0, 0, 4, 5);
    TexMap_FitToOwner(map, 0, 0, 0);   // flat in z acts as mode 1
    EXPECT_EQ(map->parameters.flat.scaleX, 2.0);
    EXPECT_EQ(map->parameters.flat.scaleY, 2.0);
    EXPECT_EQ(map->origin[1], 5.0);
    TexMap_Free(&map);
    Elem_FreeRecord(&owner);
    Elem_ClearKindFunctions();
}

TEST_F(MapFit, AMapSnapshotBringsBackItsClassTargetAndPlainFields) {
    TexMapRecord* map = AddMap(kMapClassReflection, kProjectionSphere);
    map->origin[1] = 2.5;
    map->rotation[2] = 45;
    map->cropRect = FWRect(1, 2, 30, 40);
    map->parameters.sphere.sphereLatitude = 0.25;
    map->parameters.camera.renderInJob = 1;
    TexMap_RegisterUndoFields();
    const SnapshotBody body = Undo_GetSnapshotBody(kKindTextureMap);
    UndoStream& s = *Undo_Stream();
    s.SetPosition(4096);
    body(s, TexMap_Node(map), kXferWrite);
    const int64_t end = s.GetPosition();
    TexMapRecord* copy = TexMap_New(kMapClassTexture, kProjectionFlat, 1, 1, nullptr, material);
    s.SetPosition(4096);
    body(s, TexMap_Node(copy), kXferRead);
    EXPECT_EQ(s.GetPosition(), end);
    EXPECT_EQ(copy->mapClass, kMapClassReflection);
    EXPECT_EQ(copy->target, map->target);
    EXPECT_EQ(copy->projection, kProjectionSphere);
    EXPECT_EQ(copy->origin[1], 2.5);
    EXPECT_EQ(copy->rotation[2], 45);
    EXPECT_EQ(copy->cropRect, map->cropRect);
    EXPECT_EQ(copy->parameters.sphere.sphereLatitude, 0.25);
    EXPECT_EQ(copy->parameters.camera.renderInJob, 1);
    TexMap_Free(&copy);
}
