// The file layer: preferences file, preview folder and the error trace file.
#include "plugins/particles/Source/OSInterfaceFile.h"
#include "plugins/particles/Source/PlugInError.h"
#include "plugins/particles/tests/ParticlesTestSupport.h"

#include "framework/plugin_api/ApiSupport.h"
#include "framework/tarvik/FS_FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace spindrel;

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the host's preferences folder at a temporary folder for the test's lifetime.
class PreferencesFolder {
public:
    explicit PreferencesFolder(const std::string& native) {
        FS_GetFolderPath(kFS_PreferencesFolder, saved_);
        FS_Path folder;
        FS_SetFromNativePath(folder, (native + "/").c_str());
        FS_RegisterFolder(kFS_PreferencesFolder, folder);
    }
    ~PreferencesFolder() { FS_RegisterFolder(kFS_PreferencesFolder, saved_); }

private:
    FS_Path saved_;
};

}  // namespace

TEST(Preferences, MissingFileIsCreatedWithTheDefaultsAndAShortFileIsLeftAlone) {
    particles_test::TempFolder temp;
    PreferencesFolder preferences(temp.path);
    const std::string file = temp.path + "/SpindrelBasic Preferences";

    uint8_t record[kPreferenceRecordSize];
    std::memset(record, 0xAB, sizeof record);
    OSInterfaceFile_c::ReadPreferences(record);
    EXPECT_EQ(std::memcmp(record, DefaultPreferenceRecord(), kPreferenceRecordSize), 0);
    std::string written = Contents(file);
    ASSERT_EQ(written.size(), 160u);
    EXPECT_EQ(std::memcmp(written.data(), DefaultPreferenceRecord(), 160), 0);
    // Little-endian fields: 10000 at 16, 0.1 at 56, 20000 at 152, the text "10.0" at 32.
    EXPECT_EQ(std::string(written.data() + 16, 4), std::string("\x10\x27\0\0", 4));
    EXPECT_EQ(std::string(written.data() + 152, 4), std::string("\x20\x4e\0\0", 4));
    EXPECT_EQ(std::string(written.data() + 56, 8), std::string("\x9a\x99\x99\x99\x99\x99\xb9\x3f", 8));
    EXPECT_STREQ(written.data() + 32, "10.0");

    // A saved record comes back as written.
    record[4] = 7;
    OSInterfaceFile_c::WritePreferences(record);
    uint8_t back[kPreferenceRecordSize] = {};
    OSInterfaceFile_c::ReadPreferences(back);
    EXPECT_EQ(back[4], 7);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(100, 'x');
    OSInterfaceFile_c::ReadPreferences(back);
    EXPECT_EQ(std::memcmp(back, DefaultPreferenceRecord(), kPreferenceRecordSize), 0);
    EXPECT_EQ(Contents(file).size(), 100u);
}

TEST(PreviewFolder, OneSafeNameOnly) {
    struct { const char* name; bool safe; } names[] = {
        {"Particles 1", true}, {"", false}, {".", false}, {"..", false}, {"../../etc", false}, {"a/b", false},
        {"a\\b", false}, {"C:x", false}, {"tab\there", false}, {"...", true}};
    for (auto& n : names) EXPECT_EQ(IsSafePreviewFolderName(n.name), n.safe) << n.name;
    EXPECT_EQ(SafePreviewFolderName("Smoke"), "Smoke");
    std::string fresh = SafePreviewFolderName("../x");
    EXPECT_EQ(fresh.rfind("Preview", 0), 0u);
    EXPECT_GT(fresh.size(), 7u);
    EXPECT_EQ(fresh.find_first_not_of("0123456789", 7), std::string::npos);

    particles_test::TempFolder temp;
    FS_Path home;
    FS_SetFromNativePath(home, (temp.path + "/Host/").c_str());
    Api_HomeDirectoryScope scope(&home);
    EXPECT_EQ(OSInterfaceFile_c::CreatePreviewFolder("Smoke"), 0);
    EXPECT_EQ(OSInterfaceFile_c::CreatePreviewFolder("Smoke"), 0);   // already there
    struct stat info{};
    EXPECT_EQ(stat((temp.path + "/SLBasicPreviews/Smoke").c_str(), &info), 0);
    EXPECT_EQ(OSInterfaceFile_c::CreatePreviewFolder(".."), -1);
    OV_FileRef file = reinterpret_cast<OV_FileRef>(1);
    EXPECT_EQ(OSInterfaceFile_c::MakePreviewFileRef(&file, "../..", "x", 0), -1);
    EXPECT_EQ(file, nullptr);

    ASSERT_EQ(OSInterfaceFile_c::MakePreviewFileRef(&file, "Smoke", "SLControlData", 0), 0);
    OV_Stream stream = nullptr;
    EXPECT_EQ(OSInterfaceFile_c::OpenFile(file, &stream, 0, 0), -1);   // missing, read mode
    EXPECT_EQ(stream, nullptr);
    ASSERT_EQ(OSInterfaceFile_c::OpenFile(file, &stream, 1, 1), 0);
    EXPECT_EQ(OSInterfaceFile_c::WriteText(0, stream, ""), 0);
    EXPECT_EQ(OSInterfaceFile_c::WriteText(0, stream, "abc"), 0);
    OSInterfaceFile_c::CloseFile(file, stream);
    EXPECT_EQ(Contents(temp.path + "/SLBasicPreviews/Smoke/SLControlData"), "abc");

    // The error trace goes to SLTRACE/sltrace once the user has made that folder, newest first.
    FlushErrorTrace();   // recording on
    RecordError(-6, "Source\\OSInterfaceFile", 12, 1);
    RecordError(-6, "Source\\OvasPlugIn", 34);
    EXPECT_STRNE(FlushErrorTrace(), "");   // no folder: the text carries the places
    ASSERT_EQ(OSInterfaceFile_c::CreatePreviewFolder("SLTRACE"), 0);
    RecordError(-6, "Source\\OSInterfaceFile", 12, 1);
    RecordError(-6, "Source\\OvasPlugIn", 34);
    EXPECT_STREQ(FlushErrorTrace(), "");
    EXPECT_EQ(Contents(temp.path + "/SLBasicPreviews/SLTRACE/sltrace"),
              "Source\\OvasPlugIn:34\rSource\\OSInterfaceFile:12\r");
    ClearErrorTrace();
}
