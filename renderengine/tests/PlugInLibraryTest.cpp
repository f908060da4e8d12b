// Plug-in libraries: the allowed folders, the name rule, the entry names in their order, and error texts.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/control/Rplg.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path TestLibrary(const std::string& name) {
    return fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderengine" / "testlibs" / name;
}

std::string Text(const unsigned char* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

class PlugInLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = enginetest::MakeTempFolder("plugins");
        plugIns = folder / "Plugins";
        fs::create_directories(plugIns);
        fs::create_directories(folder / "elsewhere");
        for (const char* name : {"test_plugin_lower_upper.so", "test_plugin_mixed.so", "test_plugin_noentry.so"})
            fs::copy_file(TestLibrary(name), plugIns / name);
        RPLG_SetLibraryFolders(plugIns.c_str(), nullptr);
    }
    void TearDown() override {
        RPLG_SetLibraryFolders(nullptr, nullptr);
        fs::remove_all(folder);
    }

    // Loads the library and answers which entry name was found (1 main, 2 Main, 3 MAIN), or -status.
    int32_t LoadAndAsk(const std::string& path, int32_t status = 0) {
        PlugEntryPoint entry = nullptr;
        void* module = nullptr;
        RPLG_LoadLibrary(path.c_str(), &entry, &module, &status);
        int32_t answer = -status;
        if (status == 0 && entry != nullptr) {
            struct { PlugCallHeader header; int32_t who; } record{};
            EXPECT_EQ(entry(FourCC("WHO?"), sizeof record, &record), 0);
            answer = record.who;
        }
        int32_t unloadStatus = 0;
        EXPECT_TRUE(RPLG_UnloadLibrary(&module, &unloadStatus));
        EXPECT_EQ(module, nullptr);
        return answer;
    }

    fs::path folder, plugIns;
};

TEST_F(PlugInLibraryTest, EntryNamesAreTriedInOrderOnTheLibrarysOwnHandle) {
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_lower_upper.so").string()), 1);
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_mixed.so").string()), 2);
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_noentry.so").string()), -kRplgStatusNoEntry);
    EXPECT_EQ(LoadAndAsk((plugIns / "missing.so").string()), -kRplgStatusNotAllowed);
    // A status already set loads nothing and stays.
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_mixed.so").string(), kRplgStatusNoLibrary), -kRplgStatusNoLibrary);
}

TEST_F(PlugInLibraryTest, NameRuleAppendsADotAndDropsForbiddenCharacters) {
    char prepared[kEnginePathBytes + 1];
    ASSERT_TRUE(RPLG_PrepareLibraryName("/x/lens.plm", prepared));
    EXPECT_STREQ(prepared, "/x/lens.plm");
    ASSERT_TRUE(RPLG_PrepareLibraryName("/x/lens", prepared));
    EXPECT_STREQ(prepared, "/x/lens.");
    ASSERT_TRUE(RPLG_PrepareLibraryName("/x/Plug<ins>/a\xA5?.so", prepared));
    EXPECT_STREQ(prepared, "/x/Plugins/a.so");
    EXPECT_FALSE(RPLG_PrepareLibraryName(std::string(1024, 'a').c_str(), prepared));

    // Both forms load the file they name.
    fs::copy_file(plugIns / "test_plugin_mixed.so", plugIns / "lens");
    EXPECT_EQ(LoadAndAsk((plugIns / "lens").string()), 2);
    EXPECT_EQ(LoadAndAsk((folder / "Plug<ins>" / "test_plugin_mixed.so").string()), 2);
    EXPECT_EQ(LoadAndAsk("/" + std::string(1100, 'a')), -kRplgStatusNoLibrary);
}

TEST_F(PlugInLibraryTest, OnlyLibrariesInsideTheAllowedFolderLoad) {
    fs::copy_file(plugIns / "test_plugin_mixed.so", folder / "elsewhere" / "evil.so");
    fs::create_symlink(folder / "elsewhere" / "evil.so", plugIns / "link.so");
    EXPECT_EQ(LoadAndAsk((folder / "elsewhere" / "evil.so").string()), -kRplgStatusNotAllowed);
    EXPECT_EQ(LoadAndAsk((plugIns / "link.so").string()), -kRplgStatusNotAllowed);
    EXPECT_EQ(LoadAndAsk((plugIns / ".." / "elsewhere" / "evil.so").string()), -kRplgStatusNotAllowed);
    EXPECT_EQ(LoadAndAsk("test_plugin_mixed.so"), -kRplgStatusNotAllowed);   // never searched for by name
    RPLG_SetLibraryFolders(nullptr, nullptr);
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_mixed.so").string()), -kRplgStatusNotAllowed);
    RPLG_SetLibraryFolders(nullptr, plugIns.c_str());   // the shader folder does not admit plug-ins
    EXPECT_EQ(LoadAndAsk((plugIns / "test_plugin_mixed.so").string()), -kRplgStatusNotAllowed);
}

TEST_F(PlugInLibraryTest, ErrorTextsAskThePlugInOnlyForCodesTheEngineDoesNotKnow) {
    PlugEntryPoint entry = nullptr;
    void* module = nullptr;
    int32_t status = 0;
    RPLG_LoadLibrary((plugIns / "test_plugin_mixed.so").c_str(), &entry, &module, &status);
    ASSERT_NE(entry, nullptr);
    PlugCallHeader header{};
    unsigned char text[256];
    RPLG_DescribeError(3, &header, entry, text);
    EXPECT_EQ(Text(text), "Incompatible plug-in parameter record was received");
    RPLG_DescribeError(8, &header, entry, text);
    EXPECT_EQ(Text(text), "A requested plug-in feature or mode is not supported");
    RPLG_DescribeError(10001, &header, entry, text);
    EXPECT_EQ(Text(text), "Grid too fine");
    RPLG_DescribeError(10002, &header, entry, text);   // the plug-in answers 'DESC' with 2
    EXPECT_EQ(Text(text), "Unknown plug-in error reported");
    RPLG_DescribeError(7, &header, nullptr, text);
    EXPECT_EQ(Text(text), "");
    EXPECT_TRUE(RPLG_UnloadLibrary(&module, &status));

    // An earlier failure stays in the status word.
    status = kRplgStatusNoEntry;
    EXPECT_TRUE(RPLG_UnloadLibrary(&module, &status));
    EXPECT_EQ(status, kRplgStatusNoEntry);
}

}  // namespace
