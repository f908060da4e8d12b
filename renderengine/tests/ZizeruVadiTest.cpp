// The engine driven as its host drives it: fill the parameter block, call ZizeruVadi, read the results.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/services/Anio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/PStr.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

using enginetest::Shell;

namespace fs = std::filesystem;
using enginetest::ControlFileBuilder;
using enginetest::PatchWord;
using enginetest::ReadAllBytes;
using enginetest::WordAt;
using enginetest::WriteAllBytes;

CameraParamBlock* gPolledBlock = nullptr;
int gPollCalls = 0;
bool gCancelInPoll = false;

void HostPoll() {
    ++gPollCalls;
    gPolledBlock->pollRequest.store(0);
    if (gCancelInPoll) gPolledBlock->cancel.store(1);
}

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }


class ZizeruVadiTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("job");
        ASSERT_FALSE(folder.empty());
        fs::create_directories(folder / "app");
        fs::create_directories(folder / "job");
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        block = std::make_unique<CameraParamBlock>();
        std::memset(static_cast<void*>(block.get()), 0, sizeof(CameraParamBlock));
        block->version = 1;
        for (int32_t& flag : block->infoFlags) flag = 1;
        block->previewRect[2] = 240;
        block->previewRect[3] = 180;
        block->headerOption30 = 1;
        block->headerOption31 = 1;
        applicationPath = (folder / "app" / "Zedivu").string();
        block->applicationPath = applicationPath.c_str();
        block->pollCallback = HostPoll;
        block->memoryBudget = 16u << 20;
        gPolledBlock = block.get();
        gPollCalls = 0;
        gCancelInPoll = false;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path ControlPath() const { return folder / "job" / "scene.ccn"; }
    uint8_t RunJob(const std::vector<uint8_t>& bytes) {
        WriteAllBytes(ControlPath(), bytes);
        controlPath = ControlPath().string();
        block->controlFilePath = controlPath.c_str();
        return ZizeruVadi(block.get());
    }
    // INIT of one frame into the job folder, a DELT of a scratch file, QUIT.
    std::vector<uint8_t> DeleteScratchJob(const fs::path& scratch) {
        ControlFileBuilder builder(folder);
        builder.Init(1, folder / "job", folder / "job" / "frame.ovd");
        builder.Code(ctl::kDelt).Ref(scratch, ctl::kEntryTemporary);
        builder.Code(ctl::kQuit);
        return builder.Finish();
    }

    fs::path folder;
    std::unique_ptr<CameraParamBlock> block;
    std::string applicationPath;
    std::string controlPath;
};

TEST_F(ZizeruVadiTest, DeletesTheScratchFileAndTheControlFileAndSucceeds) {
    const fs::path scratch = folder / "job" / "Temp.scratch";
    WriteAllBytes(scratch, {1, 2, 3});
    WriteAllBytes(folder / "job" / "frame.ovd", {9});        // an old output: INIT deletes it
    WriteAllBytes(folder / "app" / "Temp.scratch", {4});     // same leaf in the program's folder: never touched
    std::vector<uint8_t> bytes = DeleteScratchJob(scratch);

    // The builders' file, as the independent decoder reads it.
    WriteAllBytes(ControlPath(), bytes);
    std::string decoderPath = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/renderengine/tests/decode_control_file.py";
    std::string json = Shell("/usr/bin/python3 " + decoderPath + " " + ControlPath().string());
    EXPECT_NE(json.find("\"tag\": \"OVDC\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"code\": \"DELT\", \"fields\": [2]}"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"code\": \"QUIT\", \"fields\": []}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"names\": [\"\", " ), std::string::npos) << json;
    EXPECT_NE(json.find("\"section\": {\"code\": 1000, \"count\": 0, \"size\": 12}"), std::string::npos) << json;

    block->pollRequest.store(1);
    EXPECT_EQ(RunJob(bytes), 1);
    EXPECT_EQ(block->errorNumber, 0) << Text(block->errorMessage);
    EXPECT_EQ(block->errorLibrary, 0);
    EXPECT_EQ(block->errorKind, 0);
    EXPECT_EQ(block->cancel.load(), 0);
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_FALSE(fs::exists(ControlPath()));
    EXPECT_FALSE(fs::exists(folder / "job" / "frame.ovd"));
    EXPECT_TRUE(fs::exists(folder / "app" / "Temp.scratch"));
    EXPECT_GE(gPollCalls, 1);
    // The frame range and the memory figure reached the block.
    EXPECT_EQ(block->frameFirst, 0);
    EXPECT_EQ(block->frameLast, 0);
    EXPECT_EQ(Text(block->infoText[6 - 1]), "16,384K");
    EXPECT_EQ(block->infoFlags[6], 1);
    // Nothing of the job is left in the per-user folder but the tile cache's page file.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "cache" / "rastrel"))
        EXPECT_EQ(entry.path().filename(), "CachePageFile");
}

struct MalformedCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>& bytes, ControlFileBuilder& builder, const fs::path& folder);
    int32_t number;
    uint32_t library;
    int32_t kind;
    const char* messageStart;
};

std::vector<uint8_t> Build(ControlFileBuilder& builder) { return builder.Finish(); }

const MalformedCase kMalformed[] = {
    {"wrong version word",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Code(ctl::kQuit);
         bytes = Build(b);
         PatchWord(bytes, 0, 21);
     },
     1, 0, -1, "This version of Zedivu is not compatible with the version of the control file.  Please re-install "
               "Zedivu.  Error ID: 1  Error value: 21  File: "},
    {"second INIT",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Init(1, f / "job", f / "job" / "other.ovd").Code(ctl::kQuit);
         bytes = Build(b);
     },
     40, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 40  Error value: 0"},
    {"MAIN before INIT",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Code(ctl::kMain).Ref(f / "job" / "frame.ovd").Code(ctl::kQuit);
         bytes = Build(b);
     },
     41, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 41  Error value: 1"},
    {"bad type word",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path&) {
         b.Code(ctl::kQuit);
         bytes = Build(b);
         PatchWord(bytes, 44, FourCC("TEXT"));
     },
     18, FourCC("ANIO"), -1, "An internal error has been detected.  Library: ANIO  Error ID: 18  Error value: 1413830740"},
    {"unknown command",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Code(ctl::FourCC("ZAPP")).Code(ctl::kQuit);
         bytes = Build(b);
     },
     46, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 46  Error value: 1514229840"},
    {"command stream past the end",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path&) {
         b.Code(ctl::kQuit);
         bytes = Build(b);
         PatchWord(bytes, 40, uint32_t(bytes.size() + 1));
     },
     28, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 28"},
    {"record section ends past the end",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path&) {
         b.Code(ctl::kQuit);
         bytes = Build(b);
         PatchWord(bytes, 32, 0xFFFFFFF0u);
     },
     27, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 27"},
    {"file table past the end",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path&) {
         b.Code(ctl::kQuit);
         bytes = Build(b);
         PatchWord(bytes, 16, 0x7FFFFFFFu);
     },
     27, FourCC("ANIO"), -1, "An internal error has been detected.  Library: ANIO  Error ID: 27"},
    {"cut short inside a command",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path&) {
         b.Code(ctl::kQuit);
         bytes = Build(b);
         // Commands at the very end of the file: an INIT whose payload stops after two words.
         PatchWord(bytes, 40, uint32_t(bytes.size()));
         for (uint32_t word : {ctl::kInit, 0u, 1u}) {
             bytes.resize(bytes.size() + 4);
             PatchWord(bytes, bytes.size() - 4, word);
         }
     },
     0, 0, 0, nullptr},
    {"reference past the table",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Code(ctl::kConv).Word(77).Code(ctl::kQuit);
         bytes = Build(b);
     },
     26, FourCC("ANIO"), -1, "An internal error has been detected.  Library: ANIO  Error ID: 26  Error value: 77"},
    {"delete outside the job's folders",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Code(ctl::kDelt).Ref(f / "app" / "keep.me").Code(ctl::kQuit);
         bytes = Build(b);
     },
     47, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 47  Error value: 2"},
    {"delete through a parent name",
     [](std::vector<uint8_t>& bytes, ControlFileBuilder& b, const fs::path& f) {
         b.Init(1, f / "job", f / "job" / "frame.ovd").Code(ctl::kDelt).Ref(f / "job" / ".." / "app" / "keep.me");
         b.Code(ctl::kQuit);
         bytes = Build(b);
     },
     47, FourCC("CTRL"), -1, "An internal error has been detected.  Library: CTRL  Error ID: 47"},
};

TEST_F(ZizeruVadiTest, MalformedControlFilesGiveEngineErrorsAndKeepTheFile) {
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.name);
        WriteAllBytes(folder / "app" / "keep.me", {7});
        std::vector<uint8_t> bytes;
        {
            ControlFileBuilder builder(folder);
            c.damage(bytes, builder, folder);
        }
        block->errorNumber = block->errorLibrary = block->errorKind = 0;
        block->errorMessage[0] = 0;
        block->cancel.store(0);
        EXPECT_EQ(RunJob(bytes), 1);
        EXPECT_TRUE(fs::exists(ControlPath()));
        EXPECT_TRUE(fs::exists(folder / "app" / "keep.me"));
        if (c.messageStart == nullptr) {
            EXPECT_NE(block->errorNumber, 0);  // any read error: the file is refused, nothing crashes
            EXPECT_EQ(uint32_t(block->errorLibrary), FourCC("BFIO"));
            continue;
        }
        EXPECT_EQ(block->errorNumber, c.number);
        EXPECT_EQ(uint32_t(block->errorLibrary), c.library);
        EXPECT_EQ(block->errorKind, c.kind);
        EXPECT_EQ(Text(block->errorMessage).rfind(c.messageStart, 0), 0u) << Text(block->errorMessage);
        if (c.number == 47) {   // a refused path is named, with the reason
            EXPECT_NE(Text(block->errorMessage).find("outside them: "), std::string::npos) << Text(block->errorMessage);
            EXPECT_NE(Text(block->errorMessage).find("keep.me"), std::string::npos) << Text(block->errorMessage);
        }
        EXPECT_EQ(block->cancel.load(), 0);
    }
}

TEST_F(ZizeruVadiTest, QfxSettingsWithoutADeviceRenderToFilesAndBadSettingsFail) {
    // No device is installed here: a good settings file leaves the job running, told once in the status.
    std::string good = "NTSC\nDevice\n3\n0\n1\n1\n2.2\n4\n7\n";
    WriteAllBytes(folder / "app" / "QFXSettings.txt", std::vector<uint8_t>(good.begin(), good.end()));
    const fs::path scratch = folder / "job" / "Temp.scratch";
    WriteAllBytes(scratch, {1});
    block->errorNumber = 0;
    EXPECT_EQ(RunJob(DeleteScratchJob(scratch)), 1);
    EXPECT_EQ(block->errorNumber, 0);
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_EQ(Text(block->statusText), "QFX device unavailable: files");

    // An unknown video format code is still refused.
    std::string bad = "NTSC\nDevice\n3\n0\n1\n1\n2.2\n44\n7\n";
    WriteAllBytes(folder / "app" / "QFXSettings.txt", std::vector<uint8_t>(bad.begin(), bad.end()));
    block->errorNumber = 0;
    EXPECT_EQ(RunJob(DeleteScratchJob(folder / "job" / "x")), 1);
    EXPECT_EQ(block->errorNumber, kCtrlQfxFormat);
    EXPECT_EQ(uint32_t(block->errorLibrary), FourCC("CTRL"));
    fs::remove(folder / "app" / "QFXSettings.txt");

    // A settings block in the control file too short for the fields taken from it is refused.
    ControlFileBuilder builder(folder, ctl::kOptionQfxBlock);
    builder.Code(ctl::kQuit);
    std::vector<uint8_t> bytes = builder.Finish();
    // Insert the block (size word 8, eight bytes) right after the header and move the offsets behind it.
    std::vector<uint8_t> block8 = {0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    bytes.insert(bytes.begin() + ctl::kHeaderBytes, block8.begin(), block8.end());
    for (int word : {5, 7, 9, 10, 13}) PatchWord(bytes, 4 * word, WordAt(bytes, 4 * word) + 12);
    block->errorNumber = 0;
    EXPECT_EQ(RunJob(bytes), 1);
    EXPECT_EQ(block->errorNumber, kCtrlQfxBlockShort);
}

TEST_F(ZizeruVadiTest, CancelInThePollCallbackStopsTheJobWithoutAnError) {
    const fs::path scratch = folder / "job" / "Temp.scratch";
    WriteAllBytes(scratch, {1});
    block->pollRequest.store(1);
    gCancelInPoll = true;
    EXPECT_EQ(RunJob(DeleteScratchJob(scratch)), 1);
    EXPECT_EQ(block->cancel.load(), 1);
    EXPECT_EQ(block->errorNumber, 0);
    EXPECT_EQ(gPollCalls, 2);  // at the first poll point, and once at the end of the job
    EXPECT_TRUE(fs::exists(scratch));
    EXPECT_TRUE(fs::exists(ControlPath()));
}

TEST_F(ZizeruVadiTest, NothingRenderedIsAFailureForTheHost) {
    // No control file: result 0 with the reason in the error fields.
    std::string missing = (folder / "job" / "missing.ccn").string();
    block->controlFilePath = missing.c_str();
    EXPECT_EQ(ZizeruVadi(block.get()), 0);
    EXPECT_EQ(uint32_t(block->errorLibrary), FourCC("ANIO"));
    EXPECT_EQ(block->errorNumber, kAnioOpenRead);

    // A block of another version: result 0 and nothing touched.
    block->errorNumber = 0;
    block->version = 2;
    EXPECT_EQ(ZizeruVadi(block.get()), 0);
    EXPECT_EQ(block->errorNumber, 0);
    block->version = 1;

    // A frame cannot be rendered before scene input and the band renderer exist: an error, never success.
    ControlFileBuilder builder(folder);
    builder.Init(1, folder / "job", folder / "job" / "frame.ovd").Code(ctl::kMain).Ref(folder / "job" / "frame.ovd");
    for (int i = 0; i < 8; ++i) builder.Word(i == 3 || i == 4 ? 64 : 0);
    builder.Code(ctl::kQuit);
    EXPECT_EQ(RunJob(builder.Finish()), 1);
    EXPECT_NE(block->errorNumber, 0);
    EXPECT_TRUE(fs::exists(ControlPath()));
}

TEST_F(ZizeruVadiTest, BudgetBelowTheJobsNeedFailsAtInit) {
    block->memoryBudget = 400000;
    EXPECT_EQ(RunJob(DeleteScratchJob(folder / "job" / "x")), 1);
    EXPECT_EQ(uint32_t(block->errorLibrary), FourCC("CTRL"));
    EXPECT_EQ(block->errorNumber, kCtrlMemoryReserve);
    EXPECT_EQ(block->errorKind, -3);
    EXPECT_EQ(Text(block->errorMessage),
              "This application ran out of memory.  Library: CTRL  Error ID: 39  Allocation size: 460300");
}

TEST_F(ZizeruVadiTest, PreferencesFileSetsTheEngineSettings) {
    fs::create_directories(folder / "app" / "OV Resources");
    const std::string prefs = "rtshadow,0\r\nRTRECURSION 0\r\n  RTBSP\t2\r\nBLOCKSIZE 100 trailing words\r\nCACHEMEMORY -5\r\n";
    WriteAllBytes(folder / "app" / "OV Resources" / "CameraPreferences.txt", std::vector<uint8_t>(prefs.begin(), prefs.end()));
    EXPECT_EQ(RunJob(DeleteScratchJob(folder / "job" / "x")), 1);
    EXPECT_EQ(block->errorNumber, 0);
    EXPECT_FALSE(gSettings.rtShadowAllowed);
    EXPECT_TRUE(gSettings.rtReflectionAllowed);
    EXPECT_EQ(gSettings.rayLevels, 10u);  // the control file's ray depth word replaces the preference
    EXPECT_EQ(gSettings.subdivisionThreshold, 3u);
    EXPECT_EQ(gSettings.readPieceSize, 1024u);
    EXPECT_EQ(gSettings.cacheMemory, -5);
}

TEST_F(ZizeruVadiTest, TablesAreTheSameForEveryJob) {
    EXPECT_EQ(RunJob(DeleteScratchJob(folder / "job" / "x")), 1);
    float firstJitter = DiscJitter[100][0];
    const uint8_t row0[8] = {1, 129, 33, 161, 9, 137, 41, 169};
    const uint8_t row1[4] = {193, 65, 225, 97};
    EXPECT_EQ(std::memcmp(DitherMatrix[0], row0, 8), 0);
    EXPECT_EQ(std::memcmp(DitherMatrix[1], row1, 4), 0);
    int counts[256] = {0};
    for (auto& row : DitherMatrix)
        for (uint8_t value : row) ++counts[value];
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[255], 2);
    for (int v = 1; v < 255; ++v) ASSERT_EQ(counts[v], 1) << v;
    EXPECT_EQ(RunJob(DeleteScratchJob(folder / "job" / "x")), 1);
    EXPECT_EQ(DiscJitter[100][0], firstJitter);
    EXPECT_FLOAT_EQ(ByteToUnit[255], 1.0f);
}

TEST_F(ZizeruVadiTest, TestHostRunsAControlFileFromTheShell) {
    const fs::path scratch = folder / "job" / "Temp.scratch";
    WriteAllBytes(scratch, {1});
    WriteAllBytes(ControlPath(), DeleteScratchJob(scratch));
    // The host program is built beside this test program.
    std::string host = (fs::read_symlink("/proc/self/exe").parent_path() / "rastrel_host").string();
    std::string output = Shell("XDG_CACHE_HOME=" + (folder / "cache").string() + " " + host + " " +
                             ControlPath().string() + " --budget 16777216 --app " + applicationPath + "; echo status $?");
    EXPECT_NE(output.find("result 1\nerrorNumber 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(scratch));
}

}  // namespace
