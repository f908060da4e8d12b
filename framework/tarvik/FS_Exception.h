// File-system error codes and the FS_Exception family they turn into.
#pragma once

#include "framework/tarvik/Env_Exception.h"

#include <cstdint>

// FS error codes: 0 success, 1 to 16 the failures below. No other values are produced.
enum : int32_t {
    kFS_NoError = 0,
    kFS_IOError = 1,
    kFS_InvalidPrivilege = 2,
    kFS_InvalidAccess = 3,
    kFS_BadPathName = 4,
    kFS_FileNotFound = 5,
    kFS_FileAlreadyOpen = 6,
    kFS_NotAFile = 7,
    kFS_DuplicateFile = 8,
    kFS_ReadError = 9,
    kFS_WriteError = 10,
    kFS_EndOfData = 11,
    kFS_DiskFull = 12,
    kFS_DirectoryNotFound = 13,
    kFS_DuplicateDirectory = 14,
    kFS_NotADirectory = 15,
    kFS_DirectoryNotEmpty = 16,
};

// The message is passed on construction but not kept: an exception is identified by its class.
class FS_Exception : public Env_ExceptionX {
public:
    explicit FS_Exception(const char* message = "an I/O error occurred") { (void)message; }
    const char* name() const override { return "FS_Exception"; }
};

#define FS_DECLARE_EXCEPTION(Class, Message)                              \
    class Class : public FS_Exception {                                   \
    public:                                                               \
        Class() : FS_Exception(Message) {}                                \
        const char* name() const override { return #Class; }              \
    }

FS_DECLARE_EXCEPTION(FS_InvalidPrivilegeX, "you don't have access privileges");
FS_DECLARE_EXCEPTION(FS_InvalidAccessX, "the file could not be opened because of an access violation");
FS_DECLARE_EXCEPTION(FS_BadPathNameX, "an illegal file name was used");
FS_DECLARE_EXCEPTION(FS_FileNotFoundX, "the file was not found");
FS_DECLARE_EXCEPTION(FS_FileAlreadyOpenX, "the file was already open");
FS_DECLARE_EXCEPTION(FS_NotAFileX, "the specified object was not a file");
FS_DECLARE_EXCEPTION(FS_DuplicateFileX, "there were two files with the same name");
FS_DECLARE_EXCEPTION(FS_ReadErrorX, "there was an error while reading");
FS_DECLARE_EXCEPTION(FS_WriteErrorX, "there was an error while writing");
FS_DECLARE_EXCEPTION(FS_EndOfDataX, "there was no more data");
FS_DECLARE_EXCEPTION(FS_DiskFullX, "the disk was full");
FS_DECLARE_EXCEPTION(FS_DirectoryNotFoundX, "the directory was not found");
FS_DECLARE_EXCEPTION(FS_DuplicateDirectoryX, "there were two directories with the same name");
FS_DECLARE_EXCEPTION(FS_NotADirectoryX, "the specified object was not a directory");
FS_DECLARE_EXCEPTION(FS_DirectoryNotEmptyX, "the directory was not empty");
FS_DECLARE_EXCEPTION(FS_FileNotOpenX, "the file was not open");   // no code: only the streams throw it

#undef FS_DECLARE_EXCEPTION

// The FS error code for a failed system call's errno. ENOENT means "file not found" (5) unless the
// folder that should hold `nativePath` is itself missing, then "directory not found" (13); pass null
// when there is no path to look at.
int32_t FS_ErrorFromErrno(int error, const char* nativePath = nullptr);

// Returns for 0 and for codes outside 1..16; otherwise throws the exception of the code by value.
void FS_ThrowError(int32_t code);
