// Safe saving: the target changes only at Commit, backups shift, and no failure loses the old content.
#include "framework/tarvik/FS_SafeSaveFile.h"

#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

using namespace tarvik_test;

namespace {

std::set<std::string> Listing(const std::string& native) {
    std::set<std::string> names;
    DIR* folder = opendir(native.c_str());
    while (dirent* entry = readdir(folder))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(folder);
    return names;
}

void Save(const FS_Path& target, const std::string& text, int32_t backups) {
    FS_SafeSaveFile save(target, kStrm_Write, backups);
    save.GetStream()->Write(text.data(), text.size());
    save.Commit();
}

class SafeSaveTest : public ::testing::Test {
protected:
    StartedEnvironment environment;
    TempFolder folder;
};

TEST_F(SafeSaveTest, MissingTargetIsWrittenDirectly) {
    FS_Path target = PathOf(folder / "doc");
    {
        FS_SafeSaveFile save(target, kStrm_Write);
        EXPECT_TRUE(FS_Path::IsEqual(save.GetWorkingPath(), target));
        Strm_WriteUInt32(*save.GetStream(), 7);
    }   // abandoned: the half-written target goes
    EXPECT_FALSE(Exists(folder / "doc"));
    Save(target, "first", 0);
    EXPECT_EQ(ReadText(folder / "doc"), "first");
    EXPECT_EQ(Listing(folder.path), (std::set<std::string>{"doc"}));
}

TEST_F(SafeSaveTest, ExistingTargetChangesOnlyAtCommit) {
    WriteText(folder / "doc", "old");
    chmod((folder / "doc").c_str(), 0644);
    WriteText(folder / "doc.bak", "stale backup");
    FS_Path target = PathOf(folder / "doc");
    {
        FS_SafeSaveFile save(target, kStrm_Write);
        EXPECT_FALSE(FS_Path::IsEqual(save.GetWorkingPath(), target));
        save.GetStream()->Write("new", 3);
        EXPECT_EQ(ReadText(folder / "doc"), "old");
        save.Commit();
    }
    EXPECT_EQ(ReadText(folder / "doc"), "new");
    struct stat info;
    ASSERT_EQ(stat((folder / "doc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);   // the old file's permissions, not the private ones
    EXPECT_EQ(Listing(folder.path), (std::set<std::string>{"doc"}));   // count 0 removes stale backups
}

TEST_F(SafeSaveTest, BackupsShiftAndTheOldestGo) {
    WriteText(folder / "doc", "v3");
    WriteText(folder / "doc.bak", "v2");
    WriteText(folder / "doc.bak 2", "v1");
    WriteText(folder / "doc.bak 3", "v0");
    Save(PathOf(folder / "doc"), "v4", 2);
    EXPECT_EQ(ReadText(folder / "doc"), "v4");
    EXPECT_EQ(ReadText(folder / "doc.bak"), "v3");
    EXPECT_EQ(ReadText(folder / "doc.bak 2"), "v2");
    EXPECT_EQ(Listing(folder.path), (std::set<std::string>{"doc", "doc.bak", "doc.bak 2"}));
    Save(PathOf(folder / "doc"), "v5", 2);
    EXPECT_EQ(ReadText(folder / "doc.bak"), "v4");
    EXPECT_EQ(ReadText(folder / "doc.bak 2"), "v3");
}

TEST_F(SafeSaveTest, BackupNamesAreNeverShortened) {
    // Two documents that share their first 27 characters keep separate backups.
    std::string first = std::string(30, 'n') + "A";
    std::string second = std::string(30, 'n') + "B";
    WriteText(folder / first, "a1");
    WriteText(folder / second, "b1");
    Save(PathOf(folder / first), "a2", 1);
    Save(PathOf(folder / second), "b2", 1);
    EXPECT_EQ(ReadText(folder / (first + ".bak")), "a1");
    EXPECT_EQ(ReadText(folder / (second + ".bak")), "b1");
    EXPECT_STREQ(FS_SafeSaveFile::BackupPath(PathOf("/x/doc"), 12).LastName().GetText(), "doc.bak 12");
    EXPECT_TRUE(FS_Path::IsEqual(FS_SafeSaveFile::BackupPath(PathOf("/x/doc"), 0), PathOf("/x/doc")));
}

TEST_F(SafeSaveTest, WriterThatFailsHalfWayLeavesTheOldFileIntact) {
    WriteText(folder / "doc", "precious");
    try {
        FS_SafeSaveFile save(PathOf(folder / "doc"), kStrm_Write, 1);
        save.GetStream()->Write("partial", 7);
        throw std::runtime_error("the writer gave up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadText(folder / "doc"), "precious");
    EXPECT_EQ(Listing(folder.path), (std::set<std::string>{"doc"}));
}

TEST_F(SafeSaveTest, CommitThatFailsHalfWayLeavesTheOldFileIntact) {
    WriteText(folder / "doc", "precious");
    WriteText(folder / "doc.bak", "older");
    mkdir((folder / "doc.bak 2").c_str(), 0700);   // backup 1 cannot move up: the commit stops there
    {
        FS_SafeSaveFile save(PathOf(folder / "doc"), kStrm_Write, 2);
        save.GetStream()->Write("new", 3);
        EXPECT_THROW(save.Commit(), FS_Exception);
    }
    EXPECT_EQ(ReadText(folder / "doc"), "precious");
    EXPECT_EQ(ReadText(folder / "doc.bak"), "older");
    EXPECT_EQ(Listing(folder.path), (std::set<std::string>{"doc", "doc.bak", "doc.bak 2"}));
}

}  // namespace
