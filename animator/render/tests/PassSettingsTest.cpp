// Render option words of the four passes, the pass records and the writer's work and map folders.
#include "animator/render/PassSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

RenderSettings Defaults() {
    RenderSettings s;   // the record's initial values are the defaults (the image size aside)
    return s;
}

}  // namespace

TEST(OptionWords, DefaultSettingsGiveTheKnownWords) {
    RenderSettings s = Defaults();
    OptionWordScene scene;
    EXPECT_EQ(CtlWrite_OptionWordA(kPassMain, s), 4u);
    EXPECT_EQ(CtlWrite_OptionWordB(kPassMain, s), 0x10213u);
    EXPECT_EQ(CtlWrite_OptionWordB(kPassLightView, s), 0u);
    EXPECT_EQ(CtlWrite_OptionWordC(kPassMain, s, scene, true), 0xFF840123u);
    EXPECT_EQ(CtlWrite_OptionWordD(s), 7u);
    EXPECT_EQ(CtlWrite_OptionWordA(kPassLightView, s), 1u);
    EXPECT_EQ(CtlWrite_OptionWordC(kPassEnvironment, s, scene, true), 0u);
}

TEST(OptionWords, WireframeColourOutputAndBlackAndWhiteOutput) {
    RenderSettings s = Defaults();
    OptionWordScene scene;
    s.shadingMode = 0;
    EXPECT_EQ(CtlWrite_OptionWordC(kPassMain, s, scene, true) & 15u, 15u);
    EXPECT_EQ(CtlWrite_OptionWordD(s), 0u);
    s.shadingMode = 4;
    s.options &= ~(kRenderShadows | kRenderReflections | kRenderTextures);
    uint32_t c = CtlWrite_OptionWordC(kPassMain, s, scene, true);
    EXPECT_EQ(c & ((1u << 4) | (1u << 11) | (1u << 12)), (1u << 4) | (1u << 11) | (1u << 12));
    EXPECT_EQ(CtlWrite_OptionWordD(s), kWordDShaders);

    RenderSettings bw = Defaults();
    bw.outputDepth = 2;
    EXPECT_EQ(CtlWrite_OptionWordA(kPassMain, bw) & 15u, 0u);
    EXPECT_EQ(CtlWrite_OptionWordA(kPassMirror, bw) & 15u, 0u);
    EXPECT_EQ(CtlWrite_OptionWordA(kPassLightView, bw) & 15u, 1u);
    c = CtlWrite_OptionWordC(kPassMain, bw, scene, true);
    EXPECT_EQ(c & 15u, 0u);
    EXPECT_EQ(c & ((1u << 4) | (1u << 11) | (1u << 12)), (1u << 4) | (1u << 11) | (1u << 12));
    EXPECT_EQ(CtlWrite_OptionWordB(kPassMain, bw) & 3u, 2u);
}

TEST(OptionWords, ClearedOptionsSetTheirWordABits) {
    const struct {
        uint32_t option;
        uint32_t wordA;
    } cases[] = {
        {kRenderOption15, (1u << 31) | (1u << 30)}, {kRenderOption8, 1u << 29},  {kRenderOption22, 1u << 28},
        {kRenderOption21, 1u << 27},               {kRenderOption18, 1u << 26}, {kRenderOption16, 1u << 25},
        {kRenderTracedShadows, 1u << 24},          {kRenderTracedReflections, 1u << 23},
        {kRenderTracedRefractions, 1u << 22},
    };
    for (const auto& c : cases) {
        RenderSettings s = Defaults();
        s.options &= ~c.option;
        EXPECT_EQ(CtlWrite_OptionWordA(kPassMain, s), 4u | c.wordA) << std::hex << c.option;
    }
}

TEST(OptionWords, EachPassCarriesItsOwnCopyAndWordANeverFollowsAnotherPass) {
    RenderSettings user = Defaults();
    user.options &= ~kRenderTracedReflections;   // the user turned ray-traced reflections off
    OptionWordScene scene;
    scene.hasWorld = true;
    scene.worldFlags = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4);   // fog, flag 1, both gradients
    scene.fogColourSource = 1;
    scene.cameraShowsPlanes = true;
    scene.fieldRendering = true;
    RenderPassSettings passes[4];
    CtlWrite_BuildPasses(passes, user, scene, "/maps", 1, 0, 1);
    for (int i = 0; i < 4; ++i) {
        // Word A of every pass follows the user's option bit 10, whatever word C did to a pass's copy.
        EXPECT_TRUE(passes[i].optionWordA & (1u << 23)) << i;
        EXPECT_EQ(passes[i].optionWordD, 7u);
        EXPECT_EQ(passes[i].shadowMapPath, "/maps");
        EXPECT_EQ(passes[i].glowBasePath, "/maps");
        EXPECT_EQ(passes[i].hasRegion, 0);
        EXPECT_EQ(passes[i].mirrorMapCount, 1);
    }
    EXPECT_EQ(user.options & kRenderTracedReflections, 0u);
    // The pass's own settings copy carries what its word C left: world flag 1 for the main and mirror
    // passes, cleared for the light views.
    EXPECT_TRUE(passes[0].settings.options & kRenderTracedReflections);
    EXPECT_FALSE(passes[1].settings.options & kRenderTracedReflections);
    EXPECT_TRUE(passes[2].settings.options & kRenderTracedReflections);
    EXPECT_TRUE(passes[3].settings.options & kRenderTracedReflections);
    const uint32_t c0 = passes[0].optionWordC;
    EXPECT_EQ(c0 & ((1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 13)),
              (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 13));
    EXPECT_EQ(passes[1].optionWordC & ((1u << 6) | (1u << 7) | (1u << 10) | (1u << 13)), 0u);
    for (int i : {2, 3}) EXPECT_EQ(passes[i].optionWordC & ((1u << 6) | (1u << 8) | (1u << 9)), 0u) << i;
    // A fog colour taken from source 2 leaves bit 10 clear.
    scene.fogColourSource = 2;
    RenderSettings copy = user;
    EXPECT_FALSE(CtlWrite_OptionWordC(kPassMain, copy, scene, true) & (1u << 10));
    // Without a world the settings' bit 10 stays as the user left it.
    RenderSettings plain = Defaults();
    CtlWrite_OptionWordC(kPassMain, plain, OptionWordScene{}, true);
    EXPECT_TRUE(plain.options & kRenderTracedReflections);
}

TEST(WriterFolders, ChoicesByExportKindAndAMissingCustomFolder) {
    namespace fs = std::filesystem;
    const fs::path custom = fs::path(::testing::TempDir()) / "render_custom_folder";
    fs::create_directories(custom);
    CtlWrite_SetOutputFolder("/out");
    CtlWrite_SetTempFolder("/tmpfolder");
    RenderWriterPreferences& p = CtlWrite_Preferences();
    const RenderWriterPreferences saved = p;
    p.workFolderChoice = 1;
    p.mapFolderChoice = 1;
    CtlWrite_SetExportKind(kExportLocal);
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), "/out");
    CtlWrite_SetExportKind(kExportFarm);
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), "/tmpfolder");
    EXPECT_EQ(CtlWrite_ChooseMapFolder("/project"), "/out");
    CtlWrite_SetExportKind(kExportSnapshot);
    p.workFolderChoice = 3;
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), "/project");
    p.workFolderChoice = 4;
    p.workFolder = custom.string();
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), custom.string());
    fs::remove_all(custom);
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), "/tmpfolder");
    p.workFolderChoice = 2;
    EXPECT_EQ(CtlWrite_ChooseWorkFolder("/project"), "/tmpfolder");
    p = saved;
    CtlWrite_SetExportKind(kExportLocal);
}
