// Scene input of a frame render driven as the host drives it: render options, camera, gamma and lights as
// the test host's frame-state dump shows them, and bad scene records that stop the job and keep its file.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/services/Anio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/services/EngineCommon.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::ControlFileBuilder;


// The camera record's values a test may change.
struct Camera {
    double perspective = 1.0, viewScale = 1.0, nearDistance = 0.5, aspectX = 1.0, aspectY = 1.0;
    double blurAspectY = 1.0;
};

// The object block's group entries (skip, offset, index, plug-in word). A model-file entry names its file by
// index; a geometry plug-in entry names its library, then has the plug-in's parameters (its INIT and GENM
// answers: 0, 0) and the group's tagged records (words, closed by a zero word here).
struct GroupEntry {
    uint32_t offset, index;
    fs::path plugIn = {};
    std::vector<uint32_t> records = {};
};

struct Light {
    double translation[3];
    uint32_t kind;
    uint32_t flags;
    uint16_t rgb[3];
    float intensity;
    std::vector<uint32_t> tail;   // sub-record words that follow the intensity
};

// The frame's size and render option word 2 (its low two bits the colour mode: 2 is 24-bit colour for a
// later 256-colour conversion).
struct FrameShape {
    uint32_t optionWord2 = 3;
    uint32_t width = 640, height = 480;
};

void WriteFrame(ControlFileBuilder& b, const fs::path& output, const Camera& c, const std::vector<Light>& lights,
                const std::vector<GroupEntry>& groups, uint32_t optionWord1 = 4, const FrameShape& shape = {}) {
    b.Code(ctl::kMain).Ref(output);
    // Frame block: render options word 1 (its low four bits the image type) to 3, width, height, line setting,
    // output levels.
    b.Word(optionWord1).Word(shape.optionWord2).Word(0).Word(shape.width).Word(shape.height);
    float line = 1.0f;
    uint32_t lineBits;
    std::memcpy(&lineBits, &line, 4);
    b.Word(lineBits).Word(0).Word(255);
    // Camera record.
    b.Word(0).Word(1).Double(0.0).Double(1.0 / 30.0).Double(c.perspective).Double(c.viewScale).Double(c.nearDistance);
    b.Double(c.aspectX).Double(c.aspectY).Double(0.0).Double(0.0).Double(M_PI / 180.0);
    b.Double(1.0).Double(1.0).Double(1.0).Double(c.blurAspectY).Double(0.0).Double(0.0).Double(1.0).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : 0.0);
    b.Word(0x3F800000).Word(0x3F800000);   // gamma 1.0 and 1.0
    // Light block.
    b.Word(uint32_t(lights.size()));
    for (const Light& l : lights) {
        b.Word(0);
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : (i >= 12 && i < 15 ? l.translation[i - 12] : 0.0));
        for (int i = 0; i < 7; ++i) b.Word(0);   // record positions and the radius
        b.Word(l.kind).Word(l.flags).Word(uint32_t(l.rgb[0])).Word((uint32_t(l.rgb[1]) << 16) | l.rgb[2]);
        uint32_t intensity;
        std::memcpy(&intensity, &l.intensity, 4);
        b.Word(intensity);
        for (uint32_t w : l.tail) b.Word(w);
    }
    b.Word(0x00333366);   // ambient colour: 0x33, 0x33, 0x66
    // World: background, fog type, fog colour, fog start, end and densities, world value.
    b.Word(0x00FF0000).Word(1).Word(0x00808080);
    for (float v : {10.0f, 2.0f, 0.75f, 0.25f, 0.5f}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        b.Word(bits);
    }
    b.Word(uint32_t(groups.size()));
    for (const GroupEntry& g : groups) {
        b.Word(0).Word(g.offset);
        if (g.plugIn.empty()) {
            b.Word(g.index).Word(0);
            continue;
        }
        b.Ref(g.plugIn).Word(1).Word(8).Word(0).Word(0);
        for (uint32_t w : g.records) b.Word(w);
        b.Word(0);
    }
}

// A compact object-information record ('GIMN', inline): identity matrix, unit bounds, the object flags, the
// name "spikes", no children.
std::vector<uint32_t> CompactObjectInfo(uint32_t objectFlags) {
    std::vector<uint32_t> w = {FourCC("GIMN"), 196};
    for (int i = 0; i < 16; ++i) w.insert(w.end(), {i % 5 == 0 ? 0x3FF00000u : 0u, 0u});
    for (float v : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        w.push_back(bits);
    }
    w.push_back(objectFlags);
    w.insert(w.end(), {0x06737069u, 0x6B657300u, 0, 0, 0, 0, 0, 0});   // counted "spikes"
    w.insert(w.end(), {0, 0});
    return w;
}

class SceneInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("scene");
        fs::create_directories(folder / "app");
        fs::create_directories(folder / "job");
        fs::create_directories(folder / "Plugins");
        fs::copy_file(fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs" / "test_geometry_plugin.so",
                      SpikesPlugIn());
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path Control() const { return folder / "job" / "scene.ccn"; }
    fs::path SpikesPlugIn() const { return folder / "Plugins" / "Spikes.plm"; }
    std::vector<uint8_t> Job(const Camera& camera, const std::vector<Light>& lights,
                             const std::vector<GroupEntry>& groups = {}, uint32_t optionWord1 = 4) {
        ControlFileBuilder builder(folder);
        builder.Init(1, folder / "job", folder / "job" / "frame.ovd");
        WriteFrame(builder, folder / "job" / "frame.ovd", camera, lights, groups, optionWord1);
        builder.Code(ctl::kQuit);
        return builder.Finish();
    }
    std::string RunHost(const std::string& options = "--frame-state") {
        // A small budget keeps the engine from taking most of the machine's memory for its arena.
        std::string host = (fs::read_symlink("/proc/self/exe").parent_path() / "rastrel_host").string();
        return Shell(host + " " + Control().string() + " --app " + (folder / "app" / "Zedivu").string() +
                        " --budget 16777216 --plugin-folder " + (folder / "Plugins").string() + " " +
                        options + " 2>&1");
    }
    fs::path folder;
};

const std::vector<Light> kTwoLights = {
    {{0.0, 0.0, -10.0}, 2, 0, {65535, 32768, 0}, 1.0f, {}},
    {{0.0, 0.0, 0.0}, 1, 0, {13107, 13107, 13107}, 2.0f, {}},
};

TEST_F(SceneInputTest, DefaultFrameShowsDerivedValuesAndLightsInTheHostsDump) {
    // One group from a geometry plug-in (no model file), on layer 2.
    std::vector<uint32_t> records = CompactObjectInfo(0);
    records.insert(records.end(), {FourCC("GLYR"), 4, 2});
    GroupEntry spikes{0, 0, SpikesPlugIn(), records};
    // A view scale that makes the plug-in's unit triangle, five units away, cover pixels, so its group is kept.
    Camera camera;
    camera.viewScale = 100.0;
    enginetest::WriteAllBytes(Control(), Job(camera, kTwoLights, {spikes}));

    // What the builders wrote, read back by the independent decoder.
    std::string decoder = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/decode_control_file.py";
    std::string decoded = Shell("/usr/bin/python3 " + decoder + " " + Control().string() + " 2>&1");
    EXPECT_NE(decoded.find("\"width\": 640"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"aspectX\": 1.0"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"translation\": [0.0, 0.0, -10.0]"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"ambient\": [51, 51, 102]"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"fog\": [10.0, 2.0, 0.75, 0.25]"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"data\": \"0000000000000000\", \"index\": 2, \"offset\": 0, \"plugin\": 1"),
              std::string::npos) << decoded;
    EXPECT_NE(decoded.find("{\"payload\": \"00000002\", \"tag\": \"GLYR\"}]"), std::string::npos) << decoded;

    std::string out = RunHost();
    auto has = [&](const std::string& line) { return out.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("size 640 480")) << out;
    EXPECT_TRUE(has("imageType 4 subMode 3 renderLevel 1 outputDepth 32")) << out;
    EXPECT_TRUE(has("subSampling 1 grid 4 gridShift 2 samplingDivisor 4 sampleWeight 0.0625")) << out;
    EXPECT_TRUE(has("frameRect 0 0 480 640 640 480")) << out;
    EXPECT_TRUE(has("sampleRect -964 -1284 964 1284 2568 1928")) << out;
    EXPECT_TRUE(has("camera parallel 0 projectionScale 400 pixelRatio 1 eyeDistanceInverse -2 centre 0 0")) << out;
    EXPECT_TRUE(has("gamma 1 1 on 0 0")) << out;
    EXPECT_TRUE(has("lights 1")) << out;
    EXPECT_TRUE(has("light 0 kind 2 flags 00000000 state 0 position 0 0 -10 colour 1 0.500008 0")) << out;
    EXPECT_TRUE(has("ambient 0.2 0.2 0.4 sum 0.4 0.4 0.4")) << out;
    // Fog distances arrive as 10 then 2: swapped with their densities; a world value of 0.5 reads as 1.
    EXPECT_TRUE(has("world background 255 0 0 level 76 fog 1 2 10 0.25 0.5 0.125 value 1")) << out;
    EXPECT_TRUE(has("groups 1")) << out;
    // The plug-in's geometry as an ordinary group: visible (17), the inverted object flags (0-3), not in a glow
    // pass (9), colour and normal slots (28, 29 with 25, 26) as the plug-in asked; fog reaches it (shade bit 8).
    // Position 24 bytes, normal 12 and colour 4 make 40.
    EXPECT_TRUE(has("group -1 renderFlags 3602020f shadeFlags 00000100 vertexSize 40")) << out;
    // The frame renders: the job succeeds, and a finished job takes its control file away.
    EXPECT_TRUE(has("errorNumber 0")) << out;
    EXPECT_FALSE(fs::exists(Control()));
    // Its image, read by the independent reader: one run-length coded 640 x 480 frame of 24 colour bits with
    // alpha, on the world's red background.
    std::string reader = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
    std::string image = Shell("/usr/bin/python3 " + reader + " " + (folder / "job" / "frame.ovd").string() + " 2>&1");
    EXPECT_NE(image.find("count 1\nframe 24 0 8 1 640 480 "), std::string::npos) << image.substr(0, 300);
    EXPECT_NE(image.find("\npalette ff0000\n"), std::string::npos) << image.substr(0, 300);
}

TEST_F(SceneInputTest, AZBufferFrameFillsADepthMapAndWritesNoImageFile) {
    std::vector<uint32_t> records = CompactObjectInfo(0);
    GroupEntry spikes{0, 0, SpikesPlugIn(), records};
    Camera camera;
    camera.viewScale = 100.0;
    enginetest::WriteAllBytes(Control(), Job(camera, kTwoLights, {spikes}, 1));
    std::string out = RunHost();
    auto has = [&](const std::string& line) { return out.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("imageType 1 subMode 0 renderLevel 1 outputDepth 0")) << out;
    EXPECT_TRUE(has("errorNumber 0")) << out;
    // The depths go to the shadow-map cache, not into a file.
    EXPECT_FALSE(fs::exists(folder / "job" / "frame.ovd"));
}

TEST_F(SceneInputTest, BadSceneRecordsGiveTheirErrorsAndKeepTheControlFile) {
    struct Case {
        const char* name;
        Camera camera;
        std::vector<Light> lights;
        std::vector<GroupEntry> groups;
        const char* library;
        int number;
        const char* kind;
    };
    Camera zeroAspectX, zeroAspectY, zeroViewScale, negativePerspective, zeroBlurAspect;
    zeroAspectX.aspectX = 0.0;
    zeroAspectY.aspectY = 0.0;
    zeroViewScale.viewScale = 0.0;
    negativePerspective.perspective = -0.6;
    zeroBlurAspect.blurAspectY = 0.0;
    // A lens effect whose settings are a reference past the record section, and a projector whose image
    // file index names no entry of the file table.
    Light lens{{0.0, 0.0, -10.0}, 2, 1u << 6, {65535, 65535, 65535}, 1.0f, {7, 0, uint32_t(-4000)}};
    Light projector{{0.0, 0.0, -10.0}, 2, 1u << 8, {65535, 65535, 65535}, 1.0f,
                    {99, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    const Case cases[] = {
        {"zero aspect x", zeroAspectX, {}, {}, "CTRL", kCtrlAspectX, "-1"},
        {"zero aspect y", zeroAspectY, {}, {}, "CTRL", kCtrlAspectY, "-1"},
        {"zero view scale", zeroViewScale, {}, {}, "CTRL", kCtrlViewScale, "-1"},
        {"negative perspective", negativePerspective, {}, {}, "CTRL", kCtrlPerspective, "-1"},
        {"zero neighbouring aspect", zeroBlurAspect, {}, {}, "CTRL", kCtrlBlurAspectY, "-1"},
        {"reference past the section", Camera{}, {lens}, {}, "GRPR", kGrprReferenceBeyondSection, "-1"},
        {"unresolved image file index", Camera{}, {projector}, {}, "ANIO", kAnioEntryWithoutPath, "-1"},
        {"unresolved model file index", Camera{}, {}, {{0, 99}}, "ANIO", kAnioEntryWithoutPath, "-1"},
        {"unknown group tag", Camera{}, {}, {{0, 0, SpikesPlugIn(), {FourCC("GLYR"), 4, 2, FourCC("TATR")}}}, "GRPR",
         kGrprUnknownTag, "-1"},
    };
    for (const Case& c : cases) {
        enginetest::WriteAllBytes(Control(), Job(c.camera, c.lights, c.groups));
        std::string out = RunHost("");
        EXPECT_NE(out.find(std::string("errorLibrary ") + c.library + "\n"), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find("errorNumber " + std::to_string(c.number) + "\n"), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find(std::string("errorKind ") + c.kind + "\n"), std::string::npos) << c.name << "\n" << out;
        EXPECT_TRUE(fs::exists(Control())) << c.name;
    }
}

// Frames for a later 256-colour conversion are written as 24-bit native images whatever the output: the movie
// and picture steps of the frame must leave them alone, and the conversion makes the picture or the movie.
TEST_F(SceneInputTest, TwoHundredFiftySixColourPicturesAndMoviesOfFlatFramesAreMadeByTheConversion) {
    MovieSettings settings;
    QTUT_InitMovieSettings(&settings, false);
    const std::vector<uint32_t> settingWords(std::begin(settings.words), std::end(settings.words));
    struct Case { const char* name; uint32_t output, width, height; const char* identify; };
    const Case cases[] = {{"flat.pct", ctl::kOptionPict, 16, 14, "PICT 16x14"},
                          {"ambient.pct", ctl::kOptionPict, 64, 64, "PICT 64x64"},
                          {"flat.mov", ctl::kOptionMovie, 16, 14, "width=16\nheight=14"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = folder / "job" / c.name;
        ControlFileBuilder builder(folder, ctl::kOptionQuickTimeMaps | ctl::kOptionBit25 | c.output |
                                               ctl::kOptionMovieSettings, settingWords);
        builder.Init(1, folder / "job", output);
        WriteFrame(builder, output, Camera{}, {}, {}, 4, FrameShape{2, c.width, c.height});
        builder.Code(ctl::kConv).Ref(output).Code(ctl::kQuit);
        enginetest::WriteAllBytes(Control(), builder.Finish());
        const std::string out = RunHost("");
        EXPECT_NE(out.find("errorNumber 0\n"), std::string::npos) << out;
        ASSERT_TRUE(fs::exists(output)) << out;
        const std::string read = c.output == ctl::kOptionPict
            ? Shell("identify -format '%m %wx%h' 'PICT:" + output.string() + "' 2>&1")
            : Shell("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of default=nw=1 '" +
                    output.string() + "' 2>&1");
        EXPECT_NE(read.find(c.identify), std::string::npos) << read;
        fs::remove(output);
    }
}

}  // namespace
