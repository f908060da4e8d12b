// A job whose frame has a light with a volume, run as the host runs it: the light block's volume record is read
// and the frame rendered with its glow pass.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::ControlFileBuilder;
using enginetest::Shell;

uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

uint32_t Bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

// One 16 x 12 frame with one light at the eye that carries a volume (light flag bit 3, RGB gradient bit 27):
// red inside, radii 1000 and 2000 (given smaller first), gradient exponent 1, the density as given. No groups.
void WriteFrame(ControlFileBuilder& b, const fs::path& output, float density) {
    b.Code(ctl::kMain).Ref(output);
    b.Word(4).Word(3).Word(2).Word(16).Word(12).Word(Bits(1.0f)).Word(0).Word(255);
    b.Word(0).Word(1).Double(0.0).Double(1.0 / 30.0).Double(1.0).Double(1.0).Double(0.5);
    b.Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(M_PI / 180.0);
    b.Double(1.0).Double(1.0).Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(1.0).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : 0.0);
    b.Word(Bits(1.0f)).Word(Bits(1.0f));
    b.Word(1).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : 0.0);
    for (int i = 0; i < 7; ++i) b.Word(0);
    b.Word(2).Word((1u << 3) | (1u << 27)).Word(0xFFFF).Word(0xFFFFFFFF).Word(Bits(1.0f));
    b.Word(Bytes(255, 255, 0, 0)).Word(Bytes(0, 0, 0, 255));
    b.Word(Bits(1000.0f)).Word(Bits(2000.0f)).Word(Bits(1.0f)).Word(Bits(density));
    b.Word(0x00000000);  // ambient colour
    b.Word(0x00FF0000).Word(0).Word(0);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) b.Word(Bits(v));
    b.Word(0);  // no groups
    b.Code(ctl::kQuit);
}

class VolumeJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("volumejob");
        fs::create_directories(folder / "app");
        fs::create_directories(folder / "job");
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Runs the job and answers the host's output.
    std::string Run(float density) {
        const fs::path control = folder / "job" / "volume.ccn", frame = folder / "job" / "frame.ovd";
        ControlFileBuilder builder(folder);
        builder.Init(1, folder / "job", frame);
        WriteFrame(builder, frame, density);
        enginetest::WriteAllBytes(control, builder.Finish());
        const std::string rastrel = (fs::read_symlink("/proc/self/exe").parent_path() / "rastrel_host").string();
        return Shell(rastrel + " " + control.string() + " --app " + (folder / "app" / "Zedivu").string() +
                     " --budget 16777216 2>&1");
    }
    fs::path folder;
};

TEST_F(VolumeJobTest, AFrameWithAVolumeLightIsReadAndRenderedToTheEnd) {
    // The volume record sits between the light and the world records: read short or long, the rest of the
    // frame's records would go wrong.
    for (const float density : {0.6f, 1.0f}) {
        const std::string host = Run(density);
        EXPECT_NE(host.find("result 1\n"), std::string::npos) << host;
        EXPECT_NE(host.find("errorNumber 0\n"), std::string::npos) << host;
    }
}

}  // namespace
