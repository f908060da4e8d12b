// The shape plug-in in the render engine: a control file whose one group is the plug-in's cube, rendered by
// the engine's test host program; the cube becomes an ordinary render group and shows in the frame.
#include "plugins/shapes/ShapeBlocks.h"
#include "renderengine/tests/ControlFileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace param = shape::param;
using enginetest::ControlFileBuilder;

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

void Doubles(ControlFileBuilder& b, const double* values, int count) {
    for (int i = 0; i < count; ++i) b.Double(values[i]);
}

// One frame of 64 x 48 pixels: a perspective camera at the origin looking along +Z, one light, a red
// background, and one group made by the plug-in at the library path with the given parameter block, placed
// by its object record at (0, 0, z).
void WriteFrame(ControlFileBuilder& b, const fs::path& output, const fs::path& plugIn, const uint8_t* block, double z) {
    b.Code(ctl::kMain).Ref(output);
    b.Word(4).Word(3).Word(0).Word(64).Word(48);   // image type 4, 24-bit colour, 64 x 48
    b.Word(Bits(1.0f)).Word(0).Word(255);
    b.Word(0).Word(1).Double(0.0).Double(1.0 / 30.0).Double(1.0).Double(40.0).Double(0.5);
    b.Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(M_PI / 180.0);
    b.Double(1.0).Double(1.0).Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(1.0).Word(0);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Doubles(b, identity, 16);
    Doubles(b, identity, 16);
    b.Word(Bits(1.0f)).Word(Bits(1.0f));
    // One white point light behind the camera.
    b.Word(1).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : (i == 14 ? -10.0 : 0.0));
    for (int i = 0; i < 7; ++i) b.Word(0);
    b.Word(2).Word(0).Word(65535).Word((65535u << 16) | 65535u).Word(Bits(1.0f));
    b.Word(0x00333333);                                  // ambient
    b.Word(0x00FF0000).Word(0).Word(0x00808080);         // red background, no fog
    for (float v : {10.0f, 2.0f, 0.0f, 0.0f, 0.5f}) b.Word(Bits(v));
    b.Word(1);                                           // one group: the plug-in's
    b.Word(0).Word(0);
    b.Ref(plugIn).Word(1).Word(uint32_t(shape::kParameterBytes));
    for (int i = 0; i < shape::kParameterBytes; i += 4)
        b.Word((uint32_t(block[i]) << 24) | (uint32_t(block[i + 1]) << 16) | (uint32_t(block[i + 2]) << 8) | block[i + 3]);
    // Object record: its matrix places the group at (0, 0, z); unit bounds; name "shape"; no children.
    std::vector<uint32_t> info = {PlugCode("GIMN"), 196};
    for (int i = 0; i < 16; ++i) {
        double v = i % 5 == 0 ? 1.0 : (i == 14 ? z : 0.0);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        info.push_back(uint32_t(bits >> 32));
        info.push_back(uint32_t(bits));
    }
    for (float v : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) info.push_back(Bits(v));
    info.push_back(0);
    info.insert(info.end(), {0x05736861u, 0x70650000u, 0, 0, 0, 0, 0, 0});
    info.insert(info.end(), {0, 0});
    for (uint32_t w : info) b.Word(w);
    b.Word(0);
}

// Renders one frame whose one group is the plug-in's shape of the block; the host's output and the image.
struct RenderedFrame {
    std::string hostOutput, image;
};
RenderedFrame Render(const uint8_t* block, const std::string& name) {
    fs::path folder = fs::temp_directory_path() / ("shape-engine-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "job");
    fs::create_directories(folder / "app");
    fs::create_directories(folder / "Plugins");
    fs::path plugIn = folder / "Plugins" / "Morvel Shape OVT.plm";
    fs::copy_file(SHAPE_PLUGIN, plugIn);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    ControlFileBuilder builder(folder);
    builder.Init(1, folder / "job", folder / "job" / "frame.ovd");
    WriteFrame(builder, folder / "job" / "frame.ovd", plugIn, block, 6.0);
    builder.Code(ctl::kQuit);
    fs::path control = folder / "job" / "scene.ccn";
    {
        std::vector<uint8_t> bytes = builder.Finish();
        std::ofstream(control, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    RenderedFrame frame;
    frame.hostOutput = Shell(std::string(RASTREL_HOST) + " '" + control.string() + "' --app '" +
                             (folder / "app" / "Zedivu").string() + "' --budget 16777216 --plugin-folder '" +
                             (folder / "Plugins").string() + "' --frame-state 2>&1");
    frame.image = Shell(std::string("/usr/bin/python3 '") + READ_NATIVE_IMAGE + "' '" +
                        (folder / "job" / "frame.ovd").string() + "' 2>&1");
    fs::remove_all(folder);
    return frame;
}

TEST(ShapeInTheEngine, CubeAndSphereBecomeRenderGroupsAndShowInTheFrame) {
    uint8_t cube[688];
    shape::DefaultParameters(cube);
    cube[param::kKind] = shape::kCube;
    shape::SetField<int32_t>(cube, param::kCubeDivisions + 4, 2);   // the render divisions
    for (size_t o : {param::kCubeX, param::kCubeY, param::kCubeZ}) shape::SetField<double>(cube, o, 2.0);
    uint8_t sphere[688];
    shape::DefaultParameters(sphere);
    sphere[param::kKind] = shape::kSphere;
    shape::SetField<double>(sphere, param::kSphereRadius, 1.5);
    sphere[param::kFaceColour + 2] = 255;   // green and blue

    struct Case {
        const uint8_t* block;
        const char* name;
        const char* centre;   // alpha, red, green, blue of the centre pixel
    };
    for (const Case& c : {Case{cube, "cube", "ff0000ff"}, Case{sphere, "sphere", ""}}) {
        RenderedFrame frame = Render(c.block, c.name);
        EXPECT_NE(frame.hostOutput.find("errorNumber 0\n"), std::string::npos) << c.name << ": " << frame.hostOutput;
        EXPECT_NE(frame.hostOutput.find("groups 1\n"), std::string::npos) << c.name << ": " << frame.hostOutput;
        size_t pixels = frame.image.find("pixels ");
        ASSERT_NE(pixels, std::string::npos) << c.name << ": " << frame.image.substr(0, 300);
        std::string hex = frame.image.substr(pixels + 7);
        // A corner is background only (no coverage; the file's palette holds the red background); the centre is
        // covered by the shape in its face colour.
        auto pixel = [&](int x, int y) { return hex.substr(size_t((y * 64 + x) * 8), 8); };
        EXPECT_EQ(pixel(0, 0), "00000000") << c.name;
        std::string centre = pixel(32, 24);
        EXPECT_EQ(centre.substr(0, 4), "ff00") << c.name << " " << centre;   // covered, no red
        if (*c.centre != 0) EXPECT_EQ(centre, c.centre) << c.name;
        else EXPECT_NE(centre.substr(4, 2), "00") << c.name << " " << centre;   // the sphere's green shows
        EXPECT_NE(frame.image.find("\npalette ff0000\n"), std::string::npos) << c.name;
    }
}

}  // namespace
