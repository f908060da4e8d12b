// The host's information texts of a frame: the render settings and the frame's size, ratio, projection,
// background, ambient light and fog, as the statistics window shows them.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

std::string Text(const unsigned char* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

TEST(StatusTexts, NamesOfImageTypesLevelsAndBackgrounds) {
    const struct {
        int32_t type, subMode, depth;
        const char* name;
    } types[] = {{0, 0, 0, "B&W Edges Only"}, {0, 7, 0, "B&W Summation"}, {1, 0, 0, "Z Buffer"},
                 {4, 2, 32, "256 Colors"},    {5, 1, 32, "256 Shades"},   {4, 3, 16, "Thousands"},
                 {6, 3, 24, "Millions"},      {7, 3, 32, "Millions+"},    {9, 0, 32, "Dev=9"}};
    for (const auto& t : types) EXPECT_EQ(Text(Stat_ImageTypeName(t.type, t.subMode, t.depth)), t.name) << t.type;
    EXPECT_EQ(Text(Stat_RenderLevelName(3)), "Phong Shading");
    EXPECT_EQ(Text(Stat_RenderLevelName(4)), "Ray Traced");
    EXPECT_EQ(Text(Stat_RenderLevelName(9)), "9");
    EXPECT_EQ(Text(Stat_BackgroundColorName(255, 0, 255)), "Magenta");
    EXPECT_EQ(Text(Stat_BackgroundColorName(0, 0, 0)), "Black");
    EXPECT_EQ(Text(Stat_BackgroundColorName(128, 128, 128)), "Shade");
    EXPECT_EQ(Text(Stat_BackgroundColorName(128, 0, 0)), "Color");
}

class StatusTextsTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        savedCamera = gCamera;
        savedWorld = gWorld;
        savedLights = gLights;
        block = std::make_unique<CameraParamBlock>();
    }
    void TearDown() override {
        gCamera = savedCamera;
        gWorld = savedWorld;
        gLights = savedLights;
        EngineJobTest::TearDown();
    }
    std::map<int, std::string> Raise(int32_t event) {
        gBlock = block.get();
        Stat_SetReporting(true);
        Stat_Event(event);
        Stat_SetReporting(false);
        gBlock = nullptr;
        std::map<int, std::string> shown;
        for (int item = 1; item <= 57; ++item)
            if (block->infoText[item - 1][0] != 0) shown[item] = Text(block->infoText[item - 1]);
        return shown;
    }
    FrameCamera savedCamera;
    FrameWorld savedWorld;
    FrameLights savedLights;
    std::unique_ptr<CameraParamBlock> block;
};

TEST_F(StatusTextsTest, RenderSettingsNameTheSamplingImageTypeAndFeatures) {
    // Colour image (type 4, sub-mode 3) at 32 bits, Phong shading, a 4 x 4 adaptive grid.
    RFRM_SetRenderOptions(4 | (3u << 4), 3 | (3u << 3) | (2u << 8), 0, 320, 240, 0, 255, 1.0f);
    Raise(kStatResetJob);
    std::map<int, std::string> shown = Raise(kStatShowRenderSettings);
    EXPECT_EQ(shown[13], Text(Stat_ImageTypeName(gFrame.imageType, gFrame.subMode, gFrame.outputDepth)));
    EXPECT_EQ(shown[14], Text(Stat_RenderLevelName(gFrame.renderLevel)));
    const std::string grid = std::to_string(gFrame.grid);
    if (gFrame.grid == 1) EXPECT_EQ(shown[9], "None");
    else EXPECT_EQ(shown[9].rfind(grid + "x" + grid + " ", 0), 0u) << shown[9];
    EXPECT_EQ(shown[12], "Off");
    for (int item : {19, 20, 21, 22, 23}) EXPECT_TRUE(shown[item] == "Enabled" || shown[item] == "Disabled") << item;
    EXPECT_EQ(shown[43], "Status: Rendering Frame");
}

TEST_F(StatusTextsTest, FrameTextsShowSizeRatioProjectionBackgroundAmbientAndFog) {
    RFRM_SetRenderOptions(4, 3, 0, 640, 480, 0, 255, 1.0f);
    gCamera.pixelRatio = 1.0700001;
    gCamera.parallel = false;
    gWorld.backgroundColour[1] = 255, gWorld.backgroundColour[2] = 255, gWorld.backgroundColour[3] = 0;
    for (float& a : gLights.sceneAmbient) a = 0.25f;
    gWorld.fogType = 1;
    for (int i = 0; i < 3; ++i) gWorld.fogColour[i] = float(gWorld.backgroundColour[1 + i]) * 0.003921568f;
    gFrame.fogToAlpha = false;
    std::map<int, std::string> shown = Raise(kStatShowSceneStatistics);
    EXPECT_EQ(shown[8], "640x480");
    EXPECT_EQ(shown[11], "1.07");
    EXPECT_EQ(shown[15], "On");
    EXPECT_EQ(shown[17], "Yellow");
    EXPECT_EQ(shown[18], "25%");
    EXPECT_EQ(shown[16], "Cue to Background");
    gCamera.pixelRatio = 0.9;
    gCamera.parallel = true;
    gWorld.fogType = 2;
    gFrame.fogToAlpha = true;
    gLights.sceneAmbient[2] = 0.5f;
    shown = Raise(kStatShowSceneStatistics);
    EXPECT_EQ(shown[11], "0.9");
    EXPECT_EQ(shown[15], "Off");
    EXPECT_EQ(shown[18], "Color");
    EXPECT_EQ(shown[16], "Fog to Alpha");
}

}  // namespace
