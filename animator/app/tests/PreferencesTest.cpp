// The preferences file: defaults, generations, damaged and newer files, clamps, and the values handed on.
#include "animator/app/AppPreferences.h"

#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/ElementServices.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), true);

using Bytes = std::vector<uint8_t>;

class Preferences : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resources = Rsrc_OpenResFile(FWDynamicString(ANIMATOR_RESOURCES), 1);
        ASSERT_GT(resources, 0);
    }
    static void TearDownTestSuite() { Rsrc_CloseResFile(resources); }

    void SetUp() override {
        Win32Test::Reset();
        char pattern[] = "/tmp/prefs-XXXXXX";
        folder = mkdtemp(pattern);
        FS_GetFolderPath(kFS_PreferencesFolder, savedFolder);
        FS_Path path;
        FS_SetFromNativePath(path, (folder + "/").c_str());
        FS_RegisterFolder(kFS_PreferencesFolder, path);
        Pref_ResetAll();
    }
    void TearDown() override {
        FS_RegisterFolder(kFS_PreferencesFolder, savedFolder);
        std::system(("rm -rf " + folder).c_str());
        Pref_ResetAll();
    }

    std::string File(int generation) const {
        return folder + (generation > 0 ? "/Talvern Preferences " + std::to_string(generation)
                                        : std::string("/Talvern Preferences"));
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // The file of the present record.
    static Bytes Current() {
        Strm_MemoryStream stream;
        Pref_WriteFile(stream);
        Bytes bytes(stream.GetSize());
        stream.SetPosition(0);
        stream.Read(bytes.data(), bytes.size());
        return bytes;
    }
    // Offset of a section's content (its version byte) in a file's bytes.
    static size_t Section(const Bytes& bytes, const char* tag) {
        for (size_t i = 32; i + 8 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], tag, 4) == 0) return i + 8;
        ADD_FAILURE() << "no section " << tag;
        return 0;
    }
    // Puts new content in place of a section's, fixing its size and the enclosing 'pref' size.
    static void ReplaceSection(Bytes& bytes, const char* tag, const Bytes& content) {
        const size_t at = Section(bytes, tag);
        const uint32_t oldSize = Get32(bytes, at - 4);
        bytes.erase(bytes.begin() + at, bytes.begin() + at + oldSize);
        bytes.insert(bytes.begin() + at, content.begin(), content.end());
        Put32(bytes, at - 4, uint32_t(content.size()));
        Put32(bytes, 28, Get32(bytes, 28) - oldSize + uint32_t(content.size()));
    }
    static uint32_t Get32(const Bytes& b, size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
    static void Put32(Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    static void PutF64(Bytes& bytes, size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes[at + i] = uint8_t(bits >> (56 - 8 * i));
    }
    static void PutF32(Bytes& bytes, size_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(bits >> (24 - 8 * i));
    }

    static int32_t resources;
    std::string folder;
    FS_Path savedFolder;
};
int32_t Preferences::resources = 0;

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}
}  // namespace

TEST_F(Preferences, NoFileWritesGenerationThreeThatAnIndependentReaderLists) {
    Pref_Load();
    const std::string listing = RunCommand("python3 '" PREF_READER_SCRIPT "' '" + File(3) + "'");
    EXPECT_EQ(listing,
              "vers 01000000\n"
              "keyf 1 53\nhier 1 5\ngrid 3 153\nrulr 1 8\ndtad 5 18\nmthd 1 13\nuind 2 6\nrtod 1 5\n"
              "colr 3 61\nfcht 1 27\nprvw 2 25\nrend 1 16\nproj 1 6\ndisp 2 13\ninvk 3 41\ndynm 1 25\n"
              "entr 1 17\nobjt 3 27\nlwav 1 21\nicon 2 129\n");
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty());
}

TEST_F(Preferences, OlderGenerationIsReadAndRewrittenAsGenerationThree) {
    Pref_Get().decimalPlaces = 7;
    Pref_Get().keyNewElements = 1;
    Write(File(2), Current());
    const Bytes old = Read(File(2));
    Pref_ResetAll();

    Pref_Load();
    EXPECT_EQ(Pref_Get().decimalPlaces, 7);
    EXPECT_EQ(Pref_KeyNewElements(), 1);
    EXPECT_EQ(Read(File(2)), old);
    EXPECT_EQ(Read(File(3)), Current());
}

TEST_F(Preferences, DamagedSectionLosesOnlyItselfAndTheFileIsRewritten) {
    Pref_Get().chartValue = 5;                        // 'fcht', before the damage
    Pref_Get().displayColors[0] = PrefColor{1, 2, 3, 4};
    Pref_Get().previewDepth = 16;                     // 'prvw', after it
    Bytes bytes = Current();
    bytes[Section(bytes, "colr")] = 0;                // a version byte of 0
    Write(File(3), bytes);
    Pref_ResetAll();

    Pref_Load();
    EXPECT_EQ(Pref_Get().chartValue, 5);
    EXPECT_EQ(Pref_Get().previewDepth, 16);
    EXPECT_EQ(Pref_Get().displayColors[0], (PrefColor{255, 206, 209, 216}));
    EXPECT_EQ(Read(File(3)), Current());
}

TEST_F(Preferences, SectionCutShortKeepsItsDefaultsAndLaterSectionsAreRead) {
    Pref_Get().gridScale = 50;
    Pref_Get().viewQuality = 3;   // 'dtad', after 'grid'
    Bytes bytes = Current();
    const size_t grid = Section(bytes, "grid");
    ReplaceSection(bytes, "grid", Bytes(bytes.begin() + grid, bytes.begin() + grid + 10));
    Write(File(3), bytes);
    Pref_ResetAll();

    Pref_Load();
    EXPECT_EQ(Pref_Get().gridScale, 1000);
    EXPECT_EQ(Pref_Get().viewQuality, 3);
}

TEST_F(Preferences, NewerFileIsReadButNeverWrittenOver) {
    Pref_Get().rulerMajor = 20;
    Bytes bytes = Current();
    bytes[20] = 0x02;   // file version 0x02000000
    Write(File(3), bytes);
    Pref_ResetAll();

    Pref_Load();
    EXPECT_EQ(Pref_Get().rulerMajor, 20);
    EXPECT_EQ(Read(File(3)), bytes);
    EXPECT_FALSE(Pref_Save());
    EXPECT_EQ(Read(File(3)), bytes);
    ASSERT_EQ(Win32Test::MessageBoxTexts().size(), 1u);
    EXPECT_NE(Win32Test::MessageBoxTexts()[0].find("newer version"), std::string::npos);
}

TEST_F(Preferences, NewerSectionVersionIsSkippedAndTheRestRead) {
    Pref_Get().gridScale = 50;
    Pref_Get().viewQuality = 3;
    Bytes bytes = Current();
    bytes[Section(bytes, "grid")] = 4;
    Write(File(3), bytes);
    Pref_ResetAll();

    Pref_Load();
    EXPECT_EQ(Pref_Get().gridScale, 1000);
    EXPECT_EQ(Pref_Get().viewQuality, 3);
    EXPECT_EQ(Read(File(3)), bytes);
}

TEST_F(Preferences, BadHeadersGiveDefaultsAndAFreshFile) {
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"signature content", 8, 'x'}, {"signature tag", 0, 'x'}, {"version below the first", 20, 0x00},
                 {"version tag", 12, 'x'}, {"pref tag", 24, 'x'}};
    for (const auto& c : cases) {
        Pref_Get().rulerMajor = 20;
        Bytes bytes = Current();
        bytes[c.at] = c.value;
        Write(File(3), bytes);
        Pref_ResetAll();
        Pref_Load();
        EXPECT_EQ(Pref_Get().rulerMajor, 10) << c.what;
        EXPECT_EQ(Read(File(3)), Current()) << c.what;
    }
}

TEST_F(Preferences, SizesAndDivisorsAreKeptPositiveWhenRead) {
    Bytes bytes = Current();
    const size_t grid = Section(bytes, "grid");
    PutF64(bytes, grid + 1 + 2 + 24, 0.0);        // gridSpacing x
    PutF64(bytes, grid + 1 + 2 + 48 + 8, -3.0);   // gridMajorSpacing y
    const size_t icon = Section(bytes, "icon");
    PutF32(bytes, icon + 1, -5.0f);               // manipulator icon scale
    PutF32(bytes, icon + 1 + 16 + 8, 0.0f);       // move gizmo axis length
    Write(File(3), bytes);

    Pref_Load();
    EXPECT_EQ(Pref_Get().gridSpacing.x, 1e-10);
    EXPECT_EQ(Pref_Get().gridMajorSpacing.y, 1e-10);
    EXPECT_GT(Pref_Get().manipulatorSettings[0], 0.0f);
    EXPECT_GT(Pref_Get().moveGizmo[2], 0.0f);
}

TEST_F(Preferences, OlderLayoutsAndFixedRulesOfReading) {
    Pref_Get().newRotationLayout = 2;
    Bytes bytes = Current();
    // 'disp' version 1: display code 8, flag word with bit 3, monitor 2.
    ReplaceSection(bytes, "disp", {1, 0, 8, 0, 0, 0, 8, 0, 2, 0, 0, 0, 0, 0, 9});
    // 'keyf' version 7 is read with its one layout.
    bytes[Section(bytes, "keyf")] = 7;
    Write(File(3), bytes);

    Pref_Load();
    EXPECT_EQ(Pref_Get().imageZoomMode, 4);
    EXPECT_EQ(Pref_Get().imageMonitor, 2);
    EXPECT_TRUE(Pref_Get().imageFlagA);
    EXPECT_FALSE(Pref_Get().imageFlagB);
    EXPECT_EQ(Pref_Get().imageBackColor, 9u);
    EXPECT_EQ(Pref_Get().newRotationLayout, 0);
}

TEST_F(Preferences, ValuesReachTheirModulesOnLoadAndReset) {
    Pref_Get().pathTolerance = 0.5;
    Pref_Get().pathStepFactor = 0.25;
    Pref_Get().keyNewElements = 1;
    Pref_Get().interactionDelay = 2.5;
    Write(File(3), Current());
    Pref_Load();
    EXPECT_EQ(Chan_GetHoldTolerance(), 0.5);
    EXPECT_EQ(Chan_GetArcTolerance(), 0.25);
    EXPECT_EQ(Pref_KeyNewElements(), 1);
    EXPECT_EQ(Pref_Get().idleDelayTicks, 150);

    Pref_ResetAll();
    EXPECT_EQ(Chan_GetHoldTolerance(), 0.0001);
    EXPECT_EQ(Pref_KeyNewElements(), 0);
    EXPECT_EQ(Pref_Get().idleDelayTicks, 120);
    EXPECT_EQ(Pref_DelayTicks(0.01), 1);
}
