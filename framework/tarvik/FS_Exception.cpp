// File-system error codes: from errno to a code, and from a code to the thrown exception.
#include "framework/tarvik/FS_Exception.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {

bool ParentFolderExists(const char* nativePath) {
    std::string path(nativePath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return true;   // relative to the current folder
    std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info;
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int32_t FS_ErrorFromErrno(int error, const char* nativePath) {
    switch (error) {
    case 0:
        return kFS_NoError;
    case ENOENT:
        if (nativePath && !ParentFolderExists(nativePath)) return kFS_DirectoryNotFound;
        return kFS_FileNotFound;
    case ENOTDIR:
        return kFS_DirectoryNotFound;
    case EROFS:
        return kFS_WriteError;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return kFS_InvalidAccess;
    case ENOSPC:
    case EDQUOT:
        return kFS_DiskFull;
    case EEXIST:
        return kFS_DuplicateFile;
    case ENOTEMPTY:
        return kFS_DirectoryNotEmpty;
    default:
        return kFS_IOError;
    }
}

void FS_ThrowError(int32_t code) {
    switch (code) {
    case kFS_IOError: throw FS_Exception("an I/O error occurred");
    case kFS_InvalidPrivilege: throw FS_InvalidPrivilegeX();
    case kFS_InvalidAccess: throw FS_InvalidAccessX();
    case kFS_BadPathName: throw FS_BadPathNameX();
    case kFS_FileNotFound: throw FS_FileNotFoundX();
    case kFS_FileAlreadyOpen: throw FS_FileAlreadyOpenX();
    case kFS_NotAFile: throw FS_NotAFileX();
    case kFS_DuplicateFile: throw FS_DuplicateFileX();
    case kFS_ReadError: throw FS_ReadErrorX();
    case kFS_WriteError: throw FS_WriteErrorX();
    case kFS_EndOfData: throw FS_EndOfDataX();
    case kFS_DiskFull: throw FS_DiskFullX();
    case kFS_DirectoryNotFound: throw FS_DirectoryNotFoundX();
    case kFS_DuplicateDirectory: throw FS_DuplicateDirectoryX();
    case kFS_NotADirectory: throw FS_NotADirectoryX();
    case kFS_DirectoryNotEmpty: throw FS_DirectoryNotEmptyX();
    default: return;
    }
}
