// File-system error codes: errno mapping and the exception class of every code.
#include "framework/tarvik/FS_Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

std::string ThrownName(int32_t code) {
    try {
        FS_ThrowError(code);
    } catch (const Env_ExceptionX& e) {
        return e.name();
    }
    return "";
}

TEST(FSThrowError, ThrowsTheClassOfEachCode) {
    const char* names[] = {"",
                           "FS_Exception", "FS_InvalidPrivilegeX", "FS_InvalidAccessX", "FS_BadPathNameX",
                           "FS_FileNotFoundX", "FS_FileAlreadyOpenX", "FS_NotAFileX", "FS_DuplicateFileX",
                           "FS_ReadErrorX", "FS_WriteErrorX", "FS_EndOfDataX", "FS_DiskFullX",
                           "FS_DirectoryNotFoundX", "FS_DuplicateDirectoryX", "FS_NotADirectoryX",
                           "FS_DirectoryNotEmptyX"};
    for (int32_t code = 0; code <= 16; ++code) EXPECT_EQ(ThrownName(code), names[code]) << code;
    EXPECT_EQ(ThrownName(17), "");
    EXPECT_EQ(ThrownName(-1), "");
}

TEST(FSThrowError, SubclassesAreCaughtAsTheirBases) {
    EXPECT_THROW(FS_ThrowError(kFS_FileNotFound), FS_FileNotFoundX);
    EXPECT_THROW(FS_ThrowError(kFS_FileNotFound), FS_Exception);
    EXPECT_THROW(FS_ThrowError(kFS_FileNotFound), Env_ExceptionX);
    EXPECT_STREQ(FS_FileNotOpenX().name(), "FS_FileNotOpenX");
}

TEST(FSErrorFromErrno, MapsTheSystemErrors) {
    EXPECT_EQ(FS_ErrorFromErrno(0), kFS_NoError);
    EXPECT_EQ(FS_ErrorFromErrno(ENOENT), kFS_FileNotFound);
    EXPECT_EQ(FS_ErrorFromErrno(ENOENT, "/no-such-folder-here/x"), kFS_DirectoryNotFound);
    EXPECT_EQ(FS_ErrorFromErrno(ENOENT, "/tmp/no-such-file-here"), kFS_FileNotFound);
    EXPECT_EQ(FS_ErrorFromErrno(ENOTDIR), kFS_DirectoryNotFound);
    EXPECT_EQ(FS_ErrorFromErrno(ENOSPC), kFS_DiskFull);
    EXPECT_EQ(FS_ErrorFromErrno(EEXIST), kFS_DuplicateFile);
    EXPECT_EQ(FS_ErrorFromErrno(ENOTEMPTY), kFS_DirectoryNotEmpty);
    EXPECT_EQ(FS_ErrorFromErrno(EROFS), kFS_WriteError);
    EXPECT_EQ(FS_ErrorFromErrno(EBUSY), kFS_InvalidAccess);
    EXPECT_EQ(FS_ErrorFromErrno(EACCES), kFS_IOError);
}

}  // namespace
