// The string lists, error tables and integer tables read from a resource file made by the resource
// compiler, through the open resource files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/ChunkFile.h"
#include "util/ResourceTables.h"
#include "util/StringLists.h"

namespace {
std::string S(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
}  // namespace

TEST(ResourceFile, StringsMessagesAndTablesFromCompiledFile) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const char* binary = std::getenv("SUITE_BINARY_DIR");
    ASSERT_TRUE(source && binary) << "run through CTest";
    const std::filesystem::path compiler = std::filesystem::path(binary) / "resources" / "suite_rescomp";
    ASSERT_TRUE(std::filesystem::exists(compiler)) << compiler;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "util_resources";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "strings.rsrc";
    const std::string command = "'" + compiler.string() + "' '" + source + "/util/tests/data/strings.manifest' '" +
                                file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    FS_Path path;
    FS_SetFromNativePath(path, file.c_str());
    Rsrc_FileScope scope(path);
    ASSERT_NE(scope.reference, 0);
    Rsrc_SetSource(nullptr);   // the open resource files

    EXPECT_EQ(MacRes_CountStrings(26000), 3);
    PStr p[256];
    MacRes_GetPascalString(p, 26000, 2);
    EXPECT_EQ(S(p), std::string(200, 'L'));
    StringList list(26000);
    EXPECT_EQ(list.CountResourcePart(), 3);
    FWStr<255> s;
    list.GetString(3, s);
    EXPECT_STREQ(s.GetText(), "Scale");

    ErrMsg_LoadTables();
    ErrMsg_GetMessage(s, 150);
    EXPECT_STREQ(s.GetText(), "Exact 150");
    ErrMsg_GetMessage(s, 120);
    EXPECT_STREQ(s.GetText(), "Disk trouble");
    ErrMsg_GetMessage(s, 7);
    EXPECT_STREQ(s.GetText(), "Error 7");
    ErrMsg_ClearTables();

    EXPECT_EQ(MacRes_GetTableEntry(2, 700), 20);
    EXPECT_EQ(MacRes_FindTableEntry(30, 700), 3);
    FWStr<255> name;
    Rsrc_GetName(FourCC("STR#"), 1, name);
    EXPECT_STREQ(name.GetText(), "Chunk questions");

    // The empty-group question comes from string 3 of list 1.
    class Recorder final : public UserFeedback {
    public:
        bool AskYesNo(const FWString& question) override {
            asked.assign(question.GetText(), question.GetLength());
            return true;
        }
        std::string asked;
    } recorder;
    User_SetFeedback(&recorder);
    Chunk_LastTag = FourCC("FORM");
    Chunk_LastFormType = FourCC("LITE");
    ChunkIterator empty(0);
    uint8_t none = 0;
    Strm_MemoryStream stream(&none, 0);
    EXPECT_FALSE(empty.Next(stream));
    User_SetFeedback(nullptr);
    EXPECT_EQ(recorder.asked, "The group LITE in chunk FORM is empty. Read on?");
    std::filesystem::remove_all(dir);
}
