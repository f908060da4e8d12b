// Render settings: defaults on a known screen, presets from the program's compiled resource file and from
// hand-made resources, region rectangles, the all-on/off bits, output-name markers and the glow layer list.
#include "animator/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "animator/render/GlowLayers.h"
#include "animator/render/GroupRecords.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Test.h"
#include "util/ResourceData.h"
#include "util/ResourceTables.h"
#include "util/StringLists.h"

namespace {

// Opens the program's compiled render resources for one test.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(path, ANIMATOR_RENDER_RESOURCES);
        scope = std::make_unique<Rsrc_FileScope>(path);
        ASSERT_NE(scope->reference, 0) << ANIMATOR_RENDER_RESOURCES;
        Rsrc_SetSource(nullptr);
    }
    void TearDown() override { Win32Test::SetScreenSize(1024, 768); }
    FS_Path path;
    std::unique_ptr<Rsrc_FileScope> scope;
};

std::vector<uint8_t> ResolutionBytes(const std::string& name, int16_t width, int16_t height) {
    std::vector<uint8_t> b(kResolutionPresetBytes, 0);
    b[0] = uint8_t(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) b[1 + i] = uint8_t(name[i]);
    b[32] = uint8_t(width >> 8);
    b[33] = uint8_t(width);
    b[34] = uint8_t(height >> 8);
    b[35] = uint8_t(height);
    b[36] = 0x27;   // 10000
    b[37] = 0x10;
    return b;
}

}  // namespace

TEST_F(ProgramResources, FreshProjectTakesTheScreenSizeAndDefaultPresets) {
    Win32Test::SetScreenSize(1280, 1024);
    RenderSettings s;
    s.options = 0;
    s.outputName = "old.img";
    Render_ResetSettings(s);
    EXPECT_EQ(s.imageWidth, 1280);
    EXPECT_EQ(s.imageHeight, 1024);
    EXPECT_EQ(s.resolutionPreset, 8);
    EXPECT_EQ(s.filmPreset, 5);
    EXPECT_EQ(s.filmUnits, 1);
    EXPECT_DOUBLE_EQ(s.filmWidth, 24.89);
    EXPECT_DOUBLE_EQ(s.filmHeight, 18.67);
    EXPECT_TRUE(s.outputName.IsEmpty());
    // Bits 0, 3-6, 8-11, 14-19, 21, 22, 24, 25.
    EXPECT_EQ(s.options, 0x036FCF79u);
    EXPECT_EQ(Render_FindResolutionPreset(1280, 1024), 9);
    EXPECT_EQ(Render_FindResolutionPreset(1280, 1000), 0);
    EXPECT_EQ(Render_FindResolutionPreset(0, 0), 0);   // preset 8's stored size stops the search
    Win32Test::SetScreenSize(1366, 768);
    EXPECT_EQ(Render_FindResolutionPreset(1366, 768), 8);
}

TEST_F(ProgramResources, PresetsCountAndLightTypeTwoIsTheParallelKind) {
    EXPECT_EQ(Render_CountFilmPresets(), 7);
    EXPECT_EQ(Render_CountResolutionPresets(), 11);
    EXPECT_DOUBLE_EQ(Render_GetFilmPresetAspect(1), 0.75);
    FWStr<255> name;
    EXPECT_TRUE(Render_GetFilmPresetName(2, name));
    EXPECT_STREQ(name.GetText(), "16mm");
    EXPECT_TRUE(Render_GetFilmPresetName(99, name));   // missing: empty name, no failure
    EXPECT_TRUE(name.IsEmpty());
    double w = 7, h = 7;
    Render_GetFilmPresetSize(99, w, h);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
    EXPECT_DOUBLE_EQ(Render_GetFilmShortSide(6, 0, 0), 24.0);
    EXPECT_DOUBLE_EQ(Render_GetFilmShortSide(0, 30.0, 20.0), 20.0);
    double aspect = 0;
    EXPECT_TRUE(Render_GetResolutionPresetAspect(4, aspect));
    EXPECT_DOUBLE_EQ(aspect, 0.9);
    EXPECT_FALSE(Render_GetResolutionPresetName(12, name));
    EXPECT_TRUE(Render_GetResolutionPresetName(8, name));
    EXPECT_STREQ(name.GetText(), "Screen");
    // The renderer reads the six direction values of an infinite light only for its parallel kind (3).
    EXPECT_EQ(MacRes_GetTableEntry(2, 1000), 3);
}

TEST_F(ProgramResources, OutputNameMarkerFollowsTheRange) {
    FWStr<255> name("shot-still-Still.img");
    Render_UpdateOutputNameForRange(name, false);
    EXPECT_STREQ(name.GetText(), "shot-####-Still.img");   // the first occurrence, found in any case
    Render_UpdateOutputNameForRange(name, true);
    EXPECT_STREQ(name.GetText(), "shot-Still-Still.img");
    FWStr<255> plain("plain.img");
    Render_UpdateOutputNameForRange(plain, true);
    EXPECT_STREQ(plain.GetText(), "plain.img");
}

TEST(ResolutionPresets, SameSizeTwiceGivesTheFirstAndEightStopsTheSearch) {
    MemoryResourceSource resources;
    Rsrc_SetSource(&resources);
    resources.Add(FourCC("RSOL"), 3, ResolutionBytes("VGA", 640, 480));
    resources.Add(FourCC("RSOL"), 12, ResolutionBytes("VGA again", 640, 480));
    resources.Add(FourCC("RSOL"), 8, ResolutionBytes("Screen", 800, 600));
    resources.Add(FourCC("RSOL"), 9, ResolutionBytes("Wide", 800, 600));
    Win32Test::SetScreenSize(640, 480);
    EXPECT_EQ(Render_FindResolutionPreset(640, 480), 3);
    EXPECT_EQ(Render_FindResolutionPreset(800, 600), 0);   // stops at 8; not the screen's size
    Win32Test::SetScreenSize(800, 600);
    EXPECT_EQ(Render_FindResolutionPreset(800, 600), 8);
    Win32Test::SetScreenSize(1024, 768);
    Rsrc_SetSource(nullptr);
}

TEST(RenderRegion, FractionsFloorWithinTheFrameAndBit23ChoosesTheRegion) {
    RenderSettings s;
    s.regionLeft = 0.25;
    s.regionRight = 0.75;
    s.regionTop = 0.5;
    s.regionBottom = 1.0;
    const FWRect frame(0, 0, 101, 51);   // left, top, right, bottom
    FWRect out;
    Render_GetRegionRect(s, frame, out);
    EXPECT_EQ(out.left, 25);
    EXPECT_EQ(out.right, 75);
    EXPECT_EQ(out.top, 25);
    EXPECT_EQ(out.bottom, 51);
    Render_GetRenderRect(s, frame, out);
    EXPECT_TRUE(out == frame);
    s.options |= kRenderRegionOn;
    Render_GetRenderRect(s, frame, out);
    EXPECT_EQ(out.left, 25);
    RenderSettings back;
    Render_SetRegionFromRect(back, FWRect(10, 0, 110, 50), FWRect(35, 25, 85, 50));
    EXPECT_DOUBLE_EQ(back.regionLeft, 0.25);
    EXPECT_DOUBLE_EQ(back.regionRight, 0.75);
    EXPECT_DOUBLE_EQ(back.regionTop, 0.5);
    EXPECT_DOUBLE_EQ(back.regionBottom, 1.0);
}

TEST(RenderOptions, AllOnAndOffTouchExactlyTheEighteenBits) {
    RenderSettings s;
    s.options = kRenderOddFieldFirst | kRenderRegionOn | (1u << 2) | kRenderGlow;
    Render_ClearAllOptions(s);
    EXPECT_EQ(s.options, kRenderOddFieldFirst | kRenderRegionOn | (1u << 2));
    s.options = 0;
    Render_SetAllOptions(s);
    EXPECT_EQ(s.options, kRenderAllOnOffBits);
    EXPECT_EQ(__builtin_popcount(kRenderAllOnOffBits), 18);
    EXPECT_FALSE(s.options & (kRenderOddFieldFirst | kRenderRegionOn));
    s.blurOptions = kBlurFrameBlur;
    s.blurFrames = 1;
    EXPECT_FALSE(Render_IsFrameBlurOn(s));
    s.blurFrames = 2;
    EXPECT_TRUE(Render_IsFrameBlurOn(s));
    s.vrKind = 1;
    s.outputFormat = 1;
    EXPECT_FALSE(Render_IsVrSceneMovie(s));
    s.outputFormat = 2;
    EXPECT_TRUE(Render_IsVrSceneMovie(s));
}

namespace {

uint8_t* Counted(const char* text, uint8_t (&buffer)[256]) {
    buffer[0] = uint8_t(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

std::string Names(GlowLayer* head) {
    std::string out;
    for (GlowLayer* l = head; l != nullptr; l = Render_NextGlowLayer(l))
        out += std::string(reinterpret_cast<const char*>(l->name + 1), l->name[0]) + ";";
    return out;
}

}  // namespace

TEST(GlowLayers, InsertMoveByMarksAndGlowActivityFollowTheOnBits) {
    GlowLayer*& list = Render_GlowLayers();
    ASSERT_EQ(list, nullptr);
    uint8_t buffer[256];
    GlowLayer* a = Render_CreateGlowLayer(Counted("A", buffer), 2.0, 1.0);
    GlowLayer* b = Render_CreateGlowLayer(Counted("B", buffer), 2.0, 1.0);
    GlowLayer* c = Render_CreateGlowLayer(nullptr, 3.0, 0.5);
    Render_SetGlowLayerName(c, Counted("C", buffer));
    Render_InsertGlowLayer(list, a, nullptr);
    Render_InsertGlowLayer(list, c, nullptr);
    Render_InsertGlowLayer(list, b, a);
    EXPECT_EQ(Names(list), "A;B;C;");
    EXPECT_EQ(Render_GlowLayerIndex(c), 3);
    EXPECT_EQ(Render_GetNthGlowLayer(list, 2), b);
    EXPECT_EQ(Render_GetNthGlowLayer(list, 0), nullptr);
    EXPECT_EQ(Render_GetNthGlowLayer(list, 4), nullptr);
    EXPECT_EQ(Render_FindGlowLayer(list, c->header.serialId), c);
    EXPECT_EQ(Render_GetGlowLayerFlags(a), kGlowLayerOn);

    // The dialog's row move: every shown layer is marked, taken out, and appended in the rows' order.
    for (GlowLayer* l = list; l != nullptr; l = Render_NextGlowLayer(l)) l->flags |= kGlowLayerMarked;
    GlowLayer* taken = Render_ExtractMarkedGlowLayers(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Names(taken), "A;B;C;");
    for (GlowLayer* row : {c, a, b}) {
        Render_RemoveGlowLayer(taken, row);
        Render_InsertGlowLayer(list, row, nullptr);
    }
    Render_ClearGlowMarks();
    EXPECT_EQ(Names(list), "C;A;B;");
    EXPECT_EQ(Render_GlowLayerIndex(c), 1);
    EXPECT_EQ(Render_PrevGlowLayer(a), c);
    EXPECT_EQ(Render_GetGlowLayerFlags(c), kGlowLayerOn);

    // Extracting only some marks keeps the others in order.
    b->flags |= kGlowLayerMarked;
    GlowLayer* one = Render_ExtractMarkedGlowLayers(list);
    EXPECT_EQ(Names(one), "B;");
    EXPECT_EQ(Names(list), "C;A;");
    Render_FreeGlowLayerList(one);
    EXPECT_EQ(one, nullptr);

    RenderSettings s;
    EXPECT_TRUE(Render_IsGlowActive(&s));
    Render_SetGlowLayerFlags(c, 0);
    EXPECT_TRUE(Render_IsGlowActive(&s));
    Render_SetGlowLayerFlags(a, 0);
    EXPECT_FALSE(Render_IsGlowActive(&s));
    Render_SetGlowLayerFlags(a, kGlowLayerOn);
    s.options &= ~kRenderGlow;
    EXPECT_FALSE(Render_IsGlowActive(&s));
    EXPECT_FALSE(Render_IsGlowActive(nullptr));

    NodeHeader element{};
    a->members.push_back({kGlowMemberOn, &element});
    a->members.push_back({0, &element});
    EXPECT_EQ(Render_CountGlowMembers(a), 2);
    EXPECT_TRUE(Render_RemoveGlowMember(a, &element));
    EXPECT_FALSE(Render_RemoveGlowMember(a, &element));
    EXPECT_FALSE(Render_RemoveGlowMember(nullptr, &element));
    double radius = 0, strength = 0;
    const double wider = 4.0;
    Render_SetGlowLayerValues(c, &wider, nullptr);
    Render_GetGlowLayerValues(c, &radius, &strength);
    EXPECT_EQ(radius, 4.0);
    EXPECT_EQ(strength, 0.5);

    Render_FreeGlowLayers();
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(Render_IsGlowActive(&s));
}

TEST_F(ProgramResources, RenderedReflectionMapsAreNamedByTheirGroupsMapNumber) {
    FWStr<255> name;
    CtlRec_RenderedMapName(kMapTypeEnvironment, false, 7, name);
    EXPECT_STREQ(name.GetText(), "Environment7.map");
    CtlRec_RenderedMapName(kMapTypeEnvironment, true, 7, name);
    EXPECT_STREQ(name.GetText(), "StaticEnvironment7.map");
    CtlRec_RenderedMapName(kMapTypeMirror, false, 12, name);
    EXPECT_STREQ(name.GetText(), "Mirror12.map");
    CtlRec_RenderedMapName(6, false, 7, name);
    EXPECT_TRUE(name.IsEmpty());
    MacRes_GetString(name, 30000, 2);
    EXPECT_STREQ(name.GetText(), "Zedivu.ccn");
    MacRes_GetString(name, 30009, 16);
    EXPECT_STREQ(name.GetText(), "Glow Layer");
}
