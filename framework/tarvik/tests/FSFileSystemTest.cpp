// File-system operations on real files in a per-test folder: existence, rename, delete, create, size,
// time, copy, folder paths, listings, names, temporary names and the folder registry.
#include "framework/tarvik/FS_FileSystem.h"

#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvik_test;

namespace {

class FSFileSystemTest : public ::testing::Test {
protected:
    StartedEnvironment environment;
    TempFolder folder;
};

TEST_F(FSFileSystemTest, ExistenceTellsFilesFromFolders) {
    WriteText(folder / "file", "x");
    EXPECT_TRUE(FS_FileExists(PathOf(folder / "file")));
    EXPECT_FALSE(FS_DirectoryExists(PathOf(folder / "file")));
    EXPECT_TRUE(FS_DirectoryExists(PathOf(folder.path)));
    EXPECT_FALSE(FS_FileExists(PathOf(folder.path)));
    EXPECT_FALSE(FS_FileExists(PathOf(folder / "missing")));
}

TEST_F(FSFileSystemTest, FailuresThrowTheirClasses) {
    WriteText(folder / "a", "a");
    WriteText(folder / "b", "b");
    mkdir((folder / "full").c_str(), 0700);
    WriteText(folder / "full/inside", "");

    EXPECT_THROW(FS_CreateFile(PathOf(folder / "a")), FS_DuplicateFileX);
    EXPECT_THROW(FS_DeleteFile(PathOf(folder / "missing")), FS_FileNotFoundX);
    EXPECT_THROW(FS_DeleteFile(PathOf(folder / "nofolder/missing")), FS_DirectoryNotFoundX);
    EXPECT_THROW(FS_DeleteDirectory(PathOf(folder / "full")), FS_DirectoryNotEmptyX);
    EXPECT_THROW(FS_GetFileSize(PathOf(folder / "missing")), FS_FileNotFoundX);
    // A rename never replaces its target: a plain FS_Exception, and both files keep their content.
    try {
        FS_MoveFile(PathOf(folder / "a"), PathOf(folder / "b"));
        FAIL() << "the rename replaced its target";
    } catch (const FS_Exception& e) {
        EXPECT_STREQ(e.name(), "FS_Exception");
    }
    EXPECT_EQ(ReadText(folder / "b"), "b");
    EXPECT_EQ(ReadText(folder / "a"), "a");
}

TEST_F(FSFileSystemTest, CreatesMovesCopiesAndDeletes) {
    FS_CreateFile(PathOf(folder / "new"));
    EXPECT_EQ(FS_GetFileSize(PathOf(folder / "new")), 0u);
    FS_MoveFile(PathOf(folder / "new"), PathOf(folder / "moved"));
    EXPECT_FALSE(Exists(folder / "new"));
    WriteText(folder / "source", "content");
    WriteText(folder / "target", "old and longer");
    FS_CopyFile(PathOf(folder / "source"), PathOf(folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), "content");
    EXPECT_THROW(FS_CopyFile(PathOf(folder / "source"), PathOf(folder / "source")), FS_Exception);
    EXPECT_EQ(ReadText(folder / "source"), "content");
    FS_DeleteFile(PathOf(folder / "moved"));
    EXPECT_FALSE(Exists(folder / "moved"));

    mkdir((folder / "dir").c_str(), 0700);
    FS_MoveDirectory(PathOf(folder / "dir"), PathOf(folder / "dir2"));
    FS_DeleteDirectory(PathOf(folder / "dir2"));
    EXPECT_FALSE(Exists(folder / "dir2"));
}

TEST_F(FSFileSystemTest, SizesPastFourGigabytesAreWhole) {
    int fd = open((folder / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5'000'000'123LL), 0);   // sparse: no disk space is used
    close(fd);
    EXPECT_EQ(FS_GetFileSize(PathOf(folder / "sparse")), 5'000'000'123ull);
}

TEST_F(FSFileSystemTest, ModificationTimeIsUtcWithMonthAndDayFromZero) {
    WriteText(folder / "dated", "x");
    struct tm fields = {};
    fields.tm_year = 2003 - 1900;
    fields.tm_mon = 1;    // February
    fields.tm_mday = 14;
    fields.tm_hour = 23;
    fields.tm_min = 5;
    fields.tm_sec = 9;
    time_t when = timegm(&fields);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "dated").c_str(), times, 0), 0);
    FS_DateTime stamp;
    FS_GetModificationTime(PathOf(folder / "dated"), stamp);
    FS_DateTime expected;
    expected.Set(2003, 1, 13, 23, 5, 9);
    EXPECT_TRUE(stamp.IsEqual(expected));
    expected.Set(2003, 1, 13, 23, 5, 10);
    EXPECT_FALSE(stamp.IsEqual(expected));
}

TEST_F(FSFileSystemTest, CreateDirectoryPathMakesOnlyTheMissingAndUndoesOnFailure) {
    mkdir((folder / "a").c_str(), 0700);
    FS_CreateDirectoryPath(PathOf(folder / "a/b/c"));
    EXPECT_TRUE(FS_DirectoryExists(PathOf(folder / "a/b/c")));

    std::string tooLong(300, 'n');   // the last creation fails
    EXPECT_THROW(FS_CreateDirectoryPath(PathOf(folder / ("a/x/y/" + tooLong))), FS_Exception);
    EXPECT_FALSE(Exists(folder / "a/x"));
    EXPECT_TRUE(Exists(folder / "a/b/c"));
}

struct Collect : FS_FileAction, FS_DirectoryAction {
    void operator()(const FS_Path& path) override { names.insert(path.LastName().GetText()); }
    std::set<std::string> names;
};

TEST_F(FSFileSystemTest, ListingsSeparateFilesAndFolders) {
    WriteText(folder / "one.txt", "");
    WriteText(folder / "two", "");
    mkdir((folder / "sub").c_str(), 0700);
    Collect files, folders, none;
    FS_ForEachFile(PathOf(folder.path), files);
    FS_ForEachDirectory(PathOf(folder.path), folders);
    FS_ForEachFile(PathOf(folder / "missing"), none);
    EXPECT_EQ(files.names, (std::set<std::string>{"one.txt", "two"}));
    EXPECT_EQ(folders.names, (std::set<std::string>{"sub"}));
    EXPECT_TRUE(none.names.empty());
}

TEST(FSIsValidName, AcceptsPlainNamesOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"", false}, {std::string(256, 'a'), false}, {std::string(255, 'a'), true}, {"con", false},
        {"CON", true}, {"aux.txt", true}, {"a:b", false}, {"a/b", false}, {"a\\b", false}, {"a?", false},
        {".", false}, {"..", false}, {"...", true}, {".hidden", true}, {std::string("a\0b", 3), false},
        {"tab\there", false}, {"del\x7f", false}, {"caf\xe9", true},
    };
    for (const auto& [name, valid] : cases) {
        FWDynamicString text(name.data(), static_cast<uint32_t>(name.size()));
        EXPECT_EQ(FS_IsValidName(text), valid) << name;
    }
}

TEST_F(FSFileSystemTest, TemporaryNamesAreFreshAndNeedTheFolder) {
    FS_Path first, second;
    FS_MakeTempFileName(PathOf(folder.path), first);
    FS_MakeTempFileName(PathOf(folder.path), second);
    EXPECT_FALSE(FS_Path::IsEqual(first, second));
    EXPECT_EQ(std::string(first.LastName().GetText()).rfind("__tmp", 0), 0u);
    EXPECT_FALSE(FS_FileExists(first));
    EXPECT_THROW(FS_MakeTempFileName(PathOf(folder / "missing"), first), FS_DirectoryNotFoundX);
}

TEST_F(FSFileSystemTest, FolderRegistryResolvesRelativeFolders) {
    FS_RegisterFolder(10, PathOf("/base/projects"));
    FS_Path relative;
    relative.AppendCName("");
    relative.AppendCName("Data");
    FS_RegisterRelativeFolder(11, relative, 10);
    FS_Path result;
    FS_GetFolderPath(11, result);
    FWDynamicString text;
    FS_GetNativeDirectoryPath(result, text);
    EXPECT_STREQ(text.GetText(), "/base/Data/");

    FS_GetFolderPath(12345, result);
    EXPECT_EQ(result.GetNumNames(), 0u);
    FS_RegisterRelativeFolder(13, relative, 12345);   // a parent without entry gives nothing
    FS_GetFolderPath(13, result);
    EXPECT_EQ(result.GetNumNames(), 0u);

    FS_Path up;
    up.AppendCName("");
    up.AppendCName("");
    EXPECT_THROW(FS_AppendRelativePath(PathOf("single"), up, result), FS_BadPathNameX);
}

TEST_F(FSFileSystemTest, StandardFoldersAreRegistered) {
    FS_Path program, folderOfProgram;
    FS_GetFolderPath(kFS_ProgramFileFolder, program);
    FS_GetFolderPath(kFS_ProgramFolder, folderOfProgram);
    EXPECT_TRUE(FS_FileExists(program));
    program.RemoveLastName();
    EXPECT_TRUE(FS_Path::IsEqual(program, folderOfProgram));
    EXPECT_TRUE(FS_CanSaveToOpenedFile());
}

TEST_F(FSFileSystemTest, MissingExactCaseFallsBackToAnyCase) {
    mkdir((folder / "Models").c_str(), 0700);
    WriteText(folder / "Models/Chair.OBJ", "chair");
    FS_Path stored = PathOf(folder / "models/chair.obj");
    EXPECT_TRUE(FS_FileExists(stored));
    EXPECT_EQ(FS_GetFileSize(stored), 5u);
    EXPECT_TRUE(FS_DirectoryExists(PathOf(folder / "MODELS")));
    EXPECT_FALSE(FS_FileExists(PathOf(folder / "models/table.obj")));
    FS_CreateFile(PathOf(folder / "MODELS/Table.obj"));   // made in the folder that exists
    EXPECT_TRUE(Exists(folder / "Models/Table.obj"));
}

}  // namespace
