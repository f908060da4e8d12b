// A frame with a shadow-mapped light, run as the host runs a job: the light's map file is read while the frame
// is set up, and a bad map file stops the job with its error in the parameter block.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::ControlFileBuilder;


uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// One frame, shaded at level 3 (shadow maps on), with one light at the eye whose shadow record names map (none
// without a map).
void WriteFrame(ControlFileBuilder& b, const fs::path& output, const fs::path& map) {
    b.Code(ctl::kMain).Ref(output);
    b.Word(4).Word(3).Word(2).Word(64).Word(48).Word(Bits(1.0f)).Word(0).Word(255);
    b.Word(0).Word(1).Double(0.0).Double(1.0 / 30.0).Double(1.0).Double(1.0).Double(0.5);
    b.Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(M_PI / 180.0);
    b.Double(1.0).Double(1.0).Double(1.0).Double(1.0).Double(0.0).Double(0.0).Double(1.0).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : 0.0);
    b.Word(Bits(1.0f)).Word(Bits(1.0f));
    // Light block: one point light with a shadow record (flag bit 4).
    b.Word(1).Word(0);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) b.Double(i % 5 == 0 ? 1.0 : 0.0);
    for (int i = 0; i < 7; ++i) b.Word(0);
    b.Word(2).Word(map.empty() ? 0 : 1u << 4).Word(0xFFFF).Word(0xFFFFFFFF).Word(Bits(1.0f));
    if (!map.empty()) {
        b.Ref(map);
        for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 1.0f, 1.01f}) b.Word(Bits(v));
        b.Word(4).Word(1);  // sample budget, minimum samples
    }
    b.Word(0x00333366);  // ambient colour
    b.Word(0x00FF0000).Word(0).Word(0);
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) b.Word(Bits(v));
    b.Word(0);  // no groups
    b.Code(ctl::kQuit);
}

class ShadowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("shadowframe");
        fs::create_directories(folder / "app");
        fs::create_directories(folder / "job");
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path Control() const { return folder / "job" / "shadow.ccn"; }
    // Writes the map (unless name is empty) and runs a job of one frame whose light uses it.
    std::string Run(const std::string& name, int trim, bool write = true) {
        const fs::path map = name.empty() ? fs::path() : folder / "job" / name;
        if (!name.empty() && write) {
            std::string writer = "/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) +
                                 "/renderengine/tests/write_shadow_map.py " + map.string() + " 2 0 0 70 40 " +
                                 std::to_string(trim);
            EXPECT_EQ(std::system(writer.c_str()), 0);
        }
        ControlFileBuilder builder(folder);
        builder.Init(1, folder / "job", folder / "job" / "frame.ovd");
        WriteFrame(builder, folder / "job" / "frame.ovd", map);
        enginetest::WriteAllBytes(Control(), builder.Finish());
        std::string host = (fs::read_symlink("/proc/self/exe").parent_path() / "rastrel_host").string();
        return Shell(host + " " + Control().string() + " --app " + (folder / "app" / "Zedivu").string() +
                        " --budget 16777216 2>&1");
    }
    fs::path folder;
};

TEST_F(ShadowFrameTest, TheLightsMapIsReadAndACutShortMapStopsTheJob) {
    std::string out = Run("light.shd", 0);
    EXPECT_NE(out.find("errorNumber 0\n"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(Control()));

    // Another file: the first one's map is kept in the page file for the next job and would not be read.
    out = Run("short.shd", 1);
    EXPECT_NE(out.find("errorLibrary SHDO\n"), std::string::npos) << out;
    EXPECT_NE(out.find("errorNumber 4\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(Control()));
}

TEST_F(ShadowFrameTest, AMapIsKeptForTheNextJobUntilAJobLeavesItUnusedOrItsFileChanges) {
    const fs::path map = folder / "job" / "kept.shd";
    EXPECT_NE(Run("kept.shd", 0).find("errorNumber 0\n"), std::string::npos);
    // A bad version put in place with the file's size and time kept: the next job takes the map from the page
    // file and reads nothing, so the damage goes unseen.
    std::vector<uint8_t> bytes = enginetest::ReadAllBytes(map);
    const auto written = fs::last_write_time(map);
    bytes[1] = 7;
    enginetest::WriteAllBytes(map, bytes);
    fs::last_write_time(map, written);
    EXPECT_NE(Run("kept.shd", 0, false).find("errorNumber 0\n"), std::string::npos);
    // A job without the light drops the map at its end; the job after that reads the file again.
    EXPECT_NE(Run("", 0).find("errorNumber 0\n"), std::string::npos);
    std::string out = Run("kept.shd", 0, false);
    EXPECT_NE(out.find("errorLibrary SHDO\n"), std::string::npos) << out;
    EXPECT_NE(out.find("errorNumber 2\n"), std::string::npos) << out;

    // A file rewritten between two jobs is read again: here it is cut short.
    EXPECT_NE(Run("kept.shd", 0).find("errorNumber 0\n"), std::string::npos);
    out = Run("kept.shd", 1);
    EXPECT_NE(out.find("errorLibrary SHDO\n"), std::string::npos) << out;
    EXPECT_NE(out.find("errorNumber 4\n"), std::string::npos) << out;
}

}  // namespace
