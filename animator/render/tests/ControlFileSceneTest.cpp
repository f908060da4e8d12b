// A scene written as frame commands by the record writers, read back by the independent python decoder
// and by the render engine through its test host: the records and the section they share must be what
// both readers expect.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animator/render/GroupRecords.h"
#include "animator/render/LightRecords.h"
#include "animator/render/PassSettings.h"
#include "animator/render/SceneRecords.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/ResourceData.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Big-endian bytes of a model file.
struct ModelBytes {
    std::vector<uint8_t> data;
    ModelBytes& U8(uint32_t v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    ModelBytes& U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) data.push_back(uint8_t(v >> s));
        return *this;
    }
    ModelBytes& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    ModelBytes& Chunk(const char (&tag)[5], const ModelBytes& body) {
        U32(ctl::FourCC(tag)).U32(uint32_t(body.data.size()));
        data.insert(data.end(), body.data.begin(), body.data.end());
        return *this;
    }
};

// A unit cube as one FORM 'GRUP' at the start of a model file (its offset 0), optionally with normals.
std::vector<uint8_t> CubeModel(float scale, bool normals) {
    const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    ModelBytes points, normalBytes, facets;
    for (const auto& p : c) {
        points.F32(p[0] * scale).F32(p[1] * scale).F32(p[2] * scale);
        normalBytes.F32(p[0]).F32(p[1]).F32(p[2]);
    }
    const uint8_t faces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    for (const auto& f : faces) {
        facets.U8(0).U8(0).U8(255).U8(200).U8(100).U8(50);
        for (uint8_t i : f) facets.U8(i);
    }
    ModelBytes chunks;
    chunks.Chunk("CORD", points);
    if (normals) chunks.Chunk("NVRT", normalBytes);
    chunks.Chunk("ELEM", facets);
    ModelBytes form;
    form.U32(ctl::FourCC("FORM")).U32(uint32_t(chunks.data.size() + 4)).U32(ctl::FourCC("GRUP"));
    form.data.insert(form.data.end(), chunks.data.begin(), chunks.data.end());
    return form.data;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The scene as the records take it: a camera, lights, an optional world and the groups.
struct Scene {
    CameraView camera;
    std::vector<LightRecordValues> lights;
    bool hasWorld = false;
    WorldValues world;
    std::vector<GroupRecordCaches> caches;
    std::vector<GroupBlockValues> groups;
};

// A control file of the given frames: INIT, one MAIN per frame, QUIT, the table, the section.
class ControlFile {
public:
    explicit ControlFile(const fs::path& folder) : folder_(folder), section_((folder / "section.tmp").string()) {
        ctl::CtlWrite_Header(out_, ctl::kOptionQuickTimeMaps | ctl::kOptionBit25 | ctl::kOptionRayDepth);
        out_.PutU32(10);   // ray depth
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordCommandsOffset, uint32_t(out_.Position()));
    }
    void Init(uint32_t frames) {
        CtlWrite_FourCC(out_, ctl::kInit);
        for (uint32_t v : {0u, frames, 0u, frames, 1u}) out_.PutU32(v);
        out_.PutF64(1.0 / 30.0);
        CtlWrite_FolderRef(out_, table_, folder_.string());
        CtlWrite_FileRef(out_, table_, Output().string(), ctl::kEntryMainOutput);
        out_.PutU32(0);
    }
    void Frame(uint32_t frame, Scene& scene, const RenderSettings& settings) {
        OptionWordScene words;
        words.hasWorld = scene.hasWorld;
        words.worldFlags = scene.world.flags;
        words.fogColourSource = scene.world.fogColourSource;
        RenderSettings copy = settings;
        const uint32_t a = CtlWrite_OptionWordA(kPassMain, settings);
        const uint32_t b = CtlWrite_OptionWordB(kPassMain, settings);
        const uint32_t c = CtlWrite_OptionWordC(kPassMain, copy, words, true);
        const uint32_t d = CtlWrite_OptionWordD(settings);
        CtlWrite_FourCC(out_, ctl::kMain);
        CtlWrite_FileRef(out_, table_, Output().string(), ctl::kEntryMainOutput);
        for (uint32_t v : {a, b, c, uint32_t(settings.imageWidth), uint32_t(settings.imageHeight)}) out_.PutU32(v);
        out_.PutF32(float(settings.lineThickness));
        out_.PutI32(settings.adaptiveLow);
        out_.PutI32(settings.adaptiveHigh);
        out_.PutU32(0);   // skip
        CtlWrite_FrameTime(out_, frame, frame / 30.0, 1.0 / 30.0);
        ViewGeometry geometry;
        geometry.smallerSide = std::min(settings.imageWidth, settings.imageHeight);
        CtlRec_WriteCameraRecord(out_, CtlRec_CameraOfView(scene.camera, geometry, MotionSettings{}));
        CtlRecWriter w{out_, table_, section_};
        out_.PutU32(uint32_t(scene.lights.size()));
        for (LightRecordValues& l : scene.lights) CtlRec_WriteLight(w, l);
        CtlRec_WriteWorldRecords(out_, scene.hasWorld ? &scene.world : nullptr);
        CtlRec_WriteCameraPlanes(w, false, {});
        CtlRec_WriteObjectBlock(w, scene.groups, int32_t(scene.lights.size()), d);
    }
    std::vector<uint8_t> Finish() {
        CtlWrite_FourCC(out_, ctl::kQuit);
        const uint64_t tableOffset = out_.Position();
        table_.Write(out_);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableSize, uint32_t(out_.Position() - tableOffset));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableOffset, uint32_t(tableOffset));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordBlockCOffset, uint32_t(out_.Position()));
        const uint64_t sectionOffset = section_.Flush(out_);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionSize, uint32_t(section_.RunningSize()));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionOffset, uint32_t(sectionOffset));
        out_.SeekToEnd();
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordIndexOffset, uint32_t(out_.Position()));
        return out_.Bytes();
    }
    fs::path Output() const { return folder_ / "frame.img"; }
    const RenderCtlSection& Section() const { return section_; }

private:
    fs::path folder_;
    ctl::CtlStream out_;
    FileTable table_;
    RenderCtlSection section_;
};

// A group of a model file at the camera's front, its instance matrix moving it to (x, 0, z).
GroupBlockValues ModelGroup(GroupRecordCaches& caches, const fs::path& model, const char* name, double x, double z) {
    GroupBlockValues g;
    g.caches = &caches;
    g.source = ModelSourceKind::kModelFile;
    g.modelWord = 0;   // the group's FORM opens the file
    g.modelFile = model.string();
    M3D_MatIdentity(g.instance.matrix);
    g.instance.matrix[3][0] = x;
    g.instance.matrix[3][2] = z;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(g.instance.bounds, bounds, sizeof bounds);
    GimnFlagInputs flags;
    flags.renderFlags = 1u << 2;
    g.instance.word1 = CtlRec_GimnFlags(flags, kPassMain);
    std::memset(g.instance.name, 0, sizeof g.instance.name);
    g.instance.name[0] = uint8_t(std::strlen(name));
    std::memcpy(g.instance.name + 1, name, g.instance.name[0]);
    g.instance.word2 = g.instance.word3 = 0;
    Prj_InitSurface(g.attributes);
    return g;
}

class ControlFileScene : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("scene_records_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "app");
        FS_SetFromNativePath(resourcePath, ANIMATOR_RENDER_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        ASSERT_NE(resources->reference, 0);
        Rsrc_SetSource(nullptr);
        settings.imageWidth = 640;
        settings.imageHeight = 480;
        WriteFile(folder / "cube.viru", CubeModel(1.0f, false));
        WriteFile(folder / "box.viru", CubeModel(0.5f, false));
        WriteFile(folder / "smile.viru", CubeModel(1.2f, true));
    }
    void TearDown() override {
        resources.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string Decode(const fs::path& file) {
        const std::string decoder = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/animator/render/tests/walk_control_file.py";
        return Shell("/usr/bin/python3 " + decoder + " " + file.string() + " 2>&1");
    }
    std::string RunEngine(const fs::path& file) {
        const std::string host = std::string(std::getenv("SUITE_BINARY_DIR")) + "/renderengine/rastrel_host";
        return Shell("XDG_CACHE_HOME=" + (folder / "cache").string() + " " + host + " " + file.string() + " --app " +
                     (folder / "app" / "Zedivu").string() + " --budget 16777216 --frame-state 2>&1");
    }
    fs::path folder;
    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
    RenderSettings settings;
};

}  // namespace

TEST_F(ControlFileScene, StaticGroupStoresItsInstanceAndAttributesOnce) {
    Scene scene;
    scene.caches.resize(1);
    scene.groups.push_back(ModelGroup(scene.caches[0], folder / "cube.viru", "cube", 0.0, 6.0));
    ControlFile file(folder);
    file.Init(2);
    file.Frame(0, scene, settings);
    file.Frame(1, scene, settings);
    const fs::path path = folder / "static.ccn";
    WriteFile(path, file.Finish());
    EXPECT_EQ(file.Section().RecordCount(), 2);
    EXPECT_EQ(file.Section().RunningSize(), 336);
    const std::string decoded = Decode(path);
    // Both frames refer to the section: GIMN at offset 12, GATR at 212.
    const std::string records = "[{\"reference\": 12, \"tag\": \"GIMN\"}, {\"reference\": 212, \"tag\": \"GATR\"}]";
    const std::size_t first = decoded.find(records);
    ASSERT_NE(first, std::string::npos) << decoded;
    EXPECT_NE(decoded.find(records, first + 1), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"section\": {\"code\": 1000, \"count\": 2, \"size\": 336}"), std::string::npos) << decoded;
}

TEST_F(ControlFileScene, AGroupExcludingOneOfThirtyThreeLightsCarriesTwoMaskWords) {
    Scene scene;
    scene.lights.resize(33);
    for (LightRecordValues& l : scene.lights) l.type = kLightTypeRadial;
    scene.caches.resize(1);
    scene.groups.push_back(ModelGroup(scene.caches[0], folder / "cube.viru", "cube", 0.0, 6.0));
    scene.groups[0].excludedSlots = {33};
    ControlFile file(folder);
    file.Init(1);
    file.Frame(0, scene, settings);
    const fs::path path = folder / "lights.ccn";
    WriteFile(path, file.Finish());
    const std::string decoded = Decode(path);
    // Slot 33 is the top bit of the second mask word, which lies in the machine's byte order.
    const uint32_t words[2] = {0, 0x80000000u};
    char hex[17];
    const auto* bytes = reinterpret_cast<const uint8_t*>(words);
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    EXPECT_NE(decoded.find("{\"payload\": \"" + std::string(hex) + "\", \"tag\": \"GLEX\"}"), std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("\"lightCount\": 33"), std::string::npos) << decoded;
}

TEST_F(ControlFileScene, AGroupWithDefaultAttributesRendersLitWithItsColours) {
    // One white infinite light at half intensity straight onto the cube's front face: away from the highlight the
    // face shows half its facets' colour, through the diffuse factor the attribute block carries (written as
    // black, it rendered the group unlit).
    Scene scene;
    scene.camera.zoom = scene.camera.neighbourZoom = 1.0;
    scene.lights.resize(1);
    LightRecordValues& sun = scene.lights[0];
    sun.type = kLightTypeInfinite;
    sun.intensity = 0.5f;
    sun.direction[2] = sun.neighbourDirection[2] = -1.0f;
    scene.caches.resize(1);
    scene.groups.push_back(ModelGroup(scene.caches[0], folder / "cube.viru", "cube", 0.0, 3.0));
    SurfaceRecord owner;
    Prj_InitSurface(owner);
    CtlRec_PrepareAttributes(scene.groups[0].attributes, owner, owner.flags);
    ControlFile file(folder);
    file.Init(1);
    file.Frame(0, scene, settings);
    const fs::path path = folder / "lit.ccn";
    WriteFile(path, file.Finish());
    const std::string out = RunEngine(path);
    ASSERT_NE(out.find("errorNumber 0"), std::string::npos) << out;

    const std::string reader = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/read_native_image.py";
    const std::string image = Shell("/usr/bin/python3 " + reader + " " + file.Output().string() + " 2>&1");
    const std::size_t at = image.find("pixels ");
    ASSERT_NE(at, std::string::npos) << image.substr(0, 300);
    ASSERT_NE(image.find("frame 24 0 8 "), std::string::npos) << image.substr(0, 300);
    // A pixel of the face away from the highlight at its centre (alpha, red, green, blue).
    const std::size_t centre = at + 7 + 2 * 4 * (240 * 640 + 320 + 170);
    int argb[4];
    for (int i = 0; i < 4; ++i) argb[i] = std::stoi(image.substr(centre + 2 * i, 2), nullptr, 16);
    const int expected[3] = {100, 50, 25};   // half the facets' colour (200, 100, 50)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(argb[1 + c], expected[c], expected[c] / 10) << "channel " << c;
}

TEST_F(ControlFileScene, TwoFramesOfASceneReadWholeByTheDecoderAndTheEngine) {
    Scene scene;
    scene.camera.zoom = scene.camera.neighbourZoom = 1.0;
    // A radial light behind the camera and an infinite light shining along +z.
    scene.lights.resize(2);
    LightRecordValues& radial = scene.lights[0];
    radial.type = kLightTypeRadial;
    radial.transform[3][2] = radial.neighbourTransform[3][2] = -10.0;
    radial.position[2] = radial.neighbourPosition[2] = -10.0f;
    radial.flags = kLightFalloff;
    radial.falloff = 50.0f;
    const uint8_t warm[4] = {255, 255, 128, 0};
    std::memcpy(radial.colour, warm, 4);
    LightRecordValues& sun = scene.lights[1];
    sun.type = kLightTypeInfinite;
    sun.intensity = 0.5f;
    sun.direction[2] = sun.neighbourDirection[2] = -1.0f;
    scene.hasWorld = true;
    scene.world.flags = (1u << kWorldAmbientFlag) | (1u << kWorldBackgroundFlag) | (1u << kWorldFogFlag) |
                        (1u << kWorldGradient1Flag);
    const uint8_t ambient[4] = {255, 51, 51, 102}, blue[4] = {255, 0, 0, 255};
    std::memcpy(scene.world.ambient, ambient, 4);
    std::memcpy(scene.world.background, blue, 4);
    scene.world.fogType = 1;
    scene.world.fogColourSource = 3;
    scene.world.fogStart = 2.0f;
    scene.world.fogEnd = 20.0f;
    scene.world.fogEndDensity = 0.5f;
    scene.world.worldValue = 2.0f;
    scene.world.gradient1Value = 0.5f;

    scene.caches.resize(2);
    scene.groups.push_back(ModelGroup(scene.caches[0], folder / "cube.viru", "cube", -2.0, 8.0));
    scene.groups.push_back(ModelGroup(scene.caches[1], folder / "box.viru", "box", 2.0, 8.0));
    GroupBlockValues& cube = scene.groups[0];
    cube.morphs.push_back({0.25f, 0.25f, false, (folder / "smile.viru").string(), 20, 20 + 96 + 8});
    GroupBlockValues& box = scene.groups[1];
    box.writeEveryFrame = true;   // the box moves
    int32_t mapCache = 0;
    MapRecordValues map;
    map.cache = &mapCache;
    map.placement.word1 = 0;
    map.placement.word2 = 0;   // no channel code: the engine leaves the map off and loads no image
    map.placement.word3 = 1;
    M3D_MatIdentity(map.placement.matrix);
    map.imageFile = (folder / "wood.img").string();
    map.opacity = 0.5f;
    box.maps.push_back(map);

    ControlFile file(folder);
    file.Init(2);
    file.Frame(0, scene, settings);
    box.instance.matrix[3][0] = 2.5;
    file.Frame(1, scene, settings);
    const fs::path path = folder / "scene.ccn";
    WriteFile(path, file.Finish());
    // GIMN and GATR of the cube, GATR of the box and the box's map are stored once.
    EXPECT_EQ(file.Section().RecordCount(), 4);

    const std::string decoded = Decode(path);
    ASSERT_EQ(decoded.find("malformed"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"frames\": 2"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"tag\": \"MORF\""), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"tag\": \"TOPA\""), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\"gradient1\": [0.5, [255, 0, 0, 0], [255, 0, 0, 0]]"), std::string::npos) << decoded;

    const std::string out = RunEngine(path);
    auto count = [&](const std::string& line) {
        int n = 0;
        for (std::size_t at = out.find(line + "\n"); at != std::string::npos; at = out.find(line + "\n", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("errorNumber 0"), 1) << out;
    EXPECT_EQ(count("frame 0"), 1) << out;
    EXPECT_EQ(count("frame 1"), 1) << out;
    // Each frame as the scene built it: the options' image type and levels, the camera's projection from a
    // zoom of 1 on the smaller side 480 in a 4 x 4 grid, the lights (the infinite light read as the parallel
    // kind, at half intensity), the world and both groups with position and normal in their vertices.
    EXPECT_EQ(count("imageType 4 subMode 3 renderLevel 4 outputDepth 32"), 2) << out;
    EXPECT_EQ(count("camera parallel 0 projectionScale 1920 pixelRatio 1 eyeDistanceInverse -9.99999985 centre 0 0"), 2)
        << out;
    EXPECT_EQ(count("lights 2"), 2) << out;
    EXPECT_EQ(count("light 0 kind 2 flags 00000001 state 0 position 0 0 -10 colour 1 0.501961 0"), 2) << out;
    EXPECT_EQ(count("light 1 kind 3 flags 00020000 state 0 position 0 0 0 colour 0.5 0.5 0.5"), 2) << out;
    EXPECT_EQ(count("ambient 0.2 0.2 0.4 sum 0 0 0"), 2) << out;
    EXPECT_EQ(count("world background 0 0 255 level 29 fog 1 2 20 0 0.5 0.0555556 value 2"), 2) << out;
    EXPECT_EQ(count("groups 2"), 2) << out;
    EXPECT_EQ(count("group 2 renderFlags 000b020f shadeFlags 00000102 vertexSize 48"), 2) << out;
    EXPECT_EQ(count("group 4 renderFlags 0003020f shadeFlags 00000102 vertexSize 48"), 2) << out;
}

namespace {

// A model file of one group: points and quads (the fourth index 0 for a triangle), every facet light grey.
std::vector<uint8_t> MeshModel(const std::vector<std::array<float, 3>>& points,
                               const std::vector<std::array<uint32_t, 4>>& quads,
                               const std::vector<std::array<float, 3>>& textureVertices = {}) {
    const int width = points.size() < 256 ? 1 : 2;
    ModelBytes cord, elem, tvrt;
    for (const auto& p : points) cord.F32(p[0]).F32(p[1]).F32(p[2]);
    for (const auto& t : textureVertices) tvrt.F32(t[0]).F32(t[1]).F32(t[2]);
    for (const auto& q : quads) {
        elem.U8(0).U8(0).U8(255).U8(200).U8(200).U8(200);
        for (uint32_t i : q) {
            if (width == 2) elem.U8(i >> 8);
            elem.U8(i);
        }
    }
    ModelBytes chunks;
    chunks.Chunk("CORD", cord);
    if (!textureVertices.empty()) chunks.Chunk("TVRT", tvrt);
    chunks.Chunk("ELEM", elem);
    ModelBytes form;
    form.U32(ctl::FourCC("FORM")).U32(uint32_t(chunks.data.size() + 4)).U32(ctl::FourCC("GRUP"));
    form.data.insert(form.data.end(), chunks.data.begin(), chunks.data.end());
    return form.data;
}

// The square [-1, 1] x [-1, 1] at z = 0, its front towards -z (the camera).
std::vector<uint8_t> PlaneModel() { return MeshModel({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{{1, 2, 3, 4}}}); }
// The same square whose vertices carry map coordinates turned a quarter: (x, y) has (-y, x).
std::vector<uint8_t> TurnedPlaneModel() {
    return MeshModel({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{{1, 2, 3, 4}}},
                     {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}});
}

// A unit sphere of 24 bands and 48 slices; longitude 0 faces -z, so the camera sees the map's middle.
std::vector<uint8_t> SphereModel() {
    constexpr int kBands = 24, kSlices = 48;
    const double pi = std::acos(-1.0);
    std::vector<std::array<float, 3>> points{{0, -1, 0}};
    for (int i = 1; i < kBands; ++i) {
        const double lat = -pi / 2 + pi * i / kBands;
        for (int j = 0; j < kSlices; ++j) {
            const double lon = 2 * pi * j / kSlices;
            points.push_back({float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)),
                              float(-std::cos(lat) * std::cos(lon))});
        }
    }
    points.push_back({0, 1, 0});
    const auto ring = [&](int band, int slice) { return uint32_t(2 + (band - 1) * kSlices + slice % kSlices); };
    std::vector<std::array<uint32_t, 4>> quads;
    // Counter-clockwise seen from outside, so that each facet's normal (first edge times second) points out.
    for (int j = 0; j < kSlices; ++j) {
        quads.push_back({1, ring(1, j), ring(1, j + 1), 0});
        for (int i = 1; i + 1 < kBands; ++i) quads.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j + 1)});
        quads.push_back({ring(kBands - 1, j), uint32_t(points.size()), ring(kBands - 1, j + 1), 0});
    }
    return MeshModel(points, quads);
}

struct TextureCase {
    const char* name;
    const char* model;
    uint16_t projection;   // 0 planar, 2 cylindrical, 3 spherical
    double offset[2];
    double scale[2];
};

class TexturedScene : public ControlFileScene, public ::testing::WithParamInterface<TextureCase> {};

}  // namespace

// The map's texels land where an outside computation of the projection puts them: a surface-colour map of a test
// pattern, planar on a square facing the camera (by its points and by the map coordinates of its vertices),
// cubic, cylindrical and spherical on a sphere, at the pattern's own size and magnified twice. (Until the group took its
// map flags from its maps, the whole object showed the one texel at the offsets.)
TEST_P(TexturedScene, ShowsThePatternWhereTheProjectionPutsIt) {
    const TextureCase& c = GetParam();
    const std::string oracle = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/animator/render/tests/texture_oracle.py";
    ASSERT_EQ(Shell("/usr/bin/python3 " + oracle + " pattern " + (folder / "pattern.ppm").string() + " && convert " +
                    (folder / "pattern.ppm").string() + " PNG24:" + (folder / "pattern.png").string() + " 2>&1"),
              "");
    WriteFile(folder / "plane.viru", PlaneModel());
    WriteFile(folder / "turned.viru", TurnedPlaneModel());
    WriteFile(folder / "sphere.viru", SphereModel());

    Scene scene;
    scene.camera.zoom = scene.camera.neighbourZoom = 1.0;
    scene.lights.resize(1);
    LightRecordValues& sun = scene.lights[0];
    sun.type = kLightTypeInfinite;
    sun.direction[2] = sun.neighbourDirection[2] = -1.0f;
    scene.caches.resize(1);
    scene.groups.push_back(ModelGroup(scene.caches[0], folder / c.model, c.model, 0.0, 3.0));
    const bool vertexCoordinates = std::string(c.model) == "turned.viru";
    // Object flag bit 23 has the engine take the model's texture vertices as the points its maps project.
    if (vertexCoordinates) scene.groups[0].instance.word1 |= 1u << 23;
    SurfaceRecord owner;
    Prj_InitSurface(owner);
    CtlRec_PrepareAttributes(scene.groups[0].attributes, owner, owner.flags);

    MapRecordValues map;
    map.placement.word1 = 0x4 | 0x2000;   // a new-style kind word; no depth slab (the plane lies at w = 0)
    map.placement.word2 = 10;             // surface colour
    map.placement.word3 = c.projection;
    M3D_MatIdentity(map.placement.matrix);   // object space is map space
    const int16_t crop[4] = {0, 0, 64, 64};  // top, left, bottom, right
    std::memcpy(map.placement.rect, crop, sizeof crop);
    map.placement.vector1[0] = float(c.offset[0]);
    map.placement.vector1[1] = float(c.offset[1]);
    map.placement.vector2[0] = float(c.scale[0]);
    map.placement.vector2[1] = float(c.scale[1]);
    map.placement.vector2[2] = 1.0f;
    map.placement.value2 = 1.0f;   // a footprint of one texel
    map.imageFile = (folder / "pattern.png").string();
    scene.groups[0].maps.push_back(map);

    ControlFile file(folder);
    file.Init(1);
    file.Frame(0, scene, settings);
    const fs::path path = folder / "textured.ccn";
    WriteFile(path, file.Finish());
    const std::string out = RunEngine(path);
    ASSERT_NE(out.find("errorNumber 0"), std::string::npos) << out;

    const char* const kinds[] = {"planar", "planar", "cylindrical", "spherical", "cubic"};
    const char* kind = vertexCoordinates ? "planar-turned" : kinds[c.projection];
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, " %.9g %.9g %.9g %.9g", c.offset[0], c.offset[1], c.scale[0], c.scale[1]);
    const std::string verdict = Shell("/usr/bin/python3 " + oracle + " " + kind + " " + file.Output().string() + numbers +
                                      " 2>&1; echo status $?");
    EXPECT_NE(verdict.find("status 0"), std::string::npos) << verdict;
}

INSTANTIATE_TEST_SUITE_P(
    Projections, TexturedScene,
    ::testing::Values(TextureCase{"PlanarWhole", "plane.viru", 0, {32, 32}, {32, 32}},
                      TextureCase{"PlanarMagnified", "plane.viru", 0, {32, 32}, {16, 16}},
                      TextureCase{"PlanarOnVertexCoordinates", "turned.viru", 0, {32, 32}, {32, 32}},
                      TextureCase{"CubicOnASphere", "sphere.viru", 4, {32, 32}, {32, 32}},
                      TextureCase{"CylindricalOnASphere", "sphere.viru", 2, {32, 32}, {64 / (2 * 3.14159265358979), 32}},
                      TextureCase{"SphericalWhole", "sphere.viru", 3, {32, 32}, {64 / (2 * 3.14159265358979), 64 / 3.14159265358979}},
                      TextureCase{"SphericalMagnified", "sphere.viru", 3, {32, 32}, {128 / (2 * 3.14159265358979), 128 / 3.14159265358979}}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });
