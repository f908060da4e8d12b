// Camera records of model files: a camera written and read back, the flag swaps and the 'CATR' rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/kinds/camera/CameraFileRecords.h"
#include "animator/kinds/camera/CameraKind.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"

namespace {

class CameraFileScene : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Camera_RegisterKind();
        Time_InitDefaults();
        Notify_DestroyHub();
        saved = Render_GlobalSettings();
        Chan_InitEvalRequest(&request, kEvalTime, 1 << kEvalFlagPeek, 0, 0.0, Time_GetFrameDuration());
    }
    void TearDown() override {
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
        Render_GlobalSettings() = saved;
    }
    NodeHeader* Camera(const char* name) {
        NodeHeader* c = Elem_CreateNamed(kKindCamera, name);
        Scene_AddElement(c);
        return c;
    }
    static std::vector<uint8_t> CinfBytes(CameraInfoBlock block) {
        Strm_MemoryStream out;
        Prj_SerializeCameraInfo(out, block, 0, kBlockWrite);
        return std::vector<uint8_t>(out.GetBlock(), out.GetBlock() + out.GetSize());
    }
    RenderSettings saved;
    EvalRequest request;
};

}  // namespace

TEST_F(CameraFileScene, ACameraWrittenAndReadBackIsEqual) {
    NodeHeader* a = Camera("Crane");
    CameraElementRecord* ca = Camera_AsRecord(a);
    ca->cameraFlags = 1;   // the cone, not the caps
    Elem_SetActive(a, 0);
    Elem_SetShowMotionPath(a, 2, false);
    ChannelRecord* list = Elem_GetChannels(a);
    const double eye[3] = {1, 2, 3}, target[3] = {-4, 5.5, 6}, roll = 30, zoom = 3;
    Chan_SetKeyValue(Chan_Find(list, 1010), 0, kValueVector, eye);
    Chan_SetKeyValue(Chan_Find(list, 1100), 0, kValueVector, target);
    Chan_SetKeyValue(Chan_Find(list, 1110), 0, kValueDouble, &roll);
    Chan_SetKeyValue(Chan_Find(list, 2000), 0, kValueDouble, &zoom);

    CameraInfoBlock written;
    CameraInfo_Init(written);
    CameraInfo_FromCamera(written, a, &request, 2, 5);
    EXPECT_EQ(written.flags1, 0x80000000u);   // inactive, nothing else
    EXPECT_EQ(written.flags2 & 3u, 2u);       // cone bit 0 goes to bit 1
    EXPECT_EQ(written.flags2 & 12u, 4u);      // the position path only
    const std::vector<uint8_t> bytes = CinfBytes(written);
    ASSERT_EQ(bytes.size(), size_t(kCameraInfoBytes));

    CameraInfoBlock read;
    CameraInfo_Init(read);
    Strm_MemoryStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
    Prj_SerializeCameraInfo(in, read, int32_t(bytes.size()), kBlockRead);
    NodeHeader* b = Camera(nullptr);
    int32_t children = 0, descendants = 0;
    CameraInfo_ApplyToCamera(read, b, &children, &descendants);
    EXPECT_EQ(children, 2);
    EXPECT_EQ(descendants, 5);
    EXPECT_FALSE(Elem_IsActive(b));
    EXPECT_EQ(Camera_AsRecord(b)->cameraFlags & 3, 1);
    CameraInfoBlock again;
    CameraInfo_Init(again);
    CameraInfo_FromCamera(again, b, &request, 2, 5);
    EXPECT_EQ(CinfBytes(again), bytes);
}

TEST_F(CameraFileScene, AttributeBlockRules) {
    // A chunk cut after the name keeps the defaults of every later field.
    CameraAttributeBlock block;
    CameraAttributes_Init(block);
    std::vector<uint8_t> shortChunk(32, 0);
    shortChunk[0] = 4, shortChunk[1] = 'a', shortChunk[2] = 'b', shortChunk[3] = 'c', shortChunk[4] = 'd';
    Strm_MemoryStream in(shortChunk.data(), shortChunk.size());
    Prj_SerializeCameraAttributes(in, block, int32_t(shortChunk.size()), kBlockRead);
    CameraAttributes_ToRenderSettings(block, nullptr);
    const RenderSettings& s = Render_GlobalSettings();
    EXPECT_EQ(std::string(s.outputName.GetText(), s.outputName.GetLength()), "abcd");
    EXPECT_EQ(s.imageWidth, 640);
    EXPECT_EQ(s.gamma, 1.0f);
    EXPECT_EQ(s.antialiasLevel, 2);
    EXPECT_EQ(s.subdivisionLevel, 0);
    // An alias level of 0 goes over as 2; the spread unchanged.
    CameraAttributes_Init(block);
    block.lvaa = 0;
    block.lvsp = 0;
    block.rshd = 0x00010003;
    CameraAttributes_ToRenderSettings(block, nullptr);
    EXPECT_EQ(Render_GlobalSettings().antialiasLevel, 2);
    EXPECT_EQ(Render_GlobalSettings().subdivisionLevel, 0);
    EXPECT_EQ(Render_GlobalSettings().shadingMode, 3);
}
