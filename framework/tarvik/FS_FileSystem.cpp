// File-system operations over POSIX calls, the folder registry and the standard folders.
//
// Sections: case-insensitive lookup; platform calls that answer an FS error code; public operations;
// names and temporary names; folder registry; standard folders.
#include "framework/tarvik/FS_FileSystem.h"

#include "framework/tarvik/internal/TarvikInternal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using tarvik_internal::NativeDirectoryPath;
using tarvik_internal::NativeFilePath;
using tarvik_internal::ResolveCase;

namespace {

bool Exists(const std::string& native) {
    struct stat info;
    return lstat(native.c_str(), &info) == 0;
}

}  // namespace

std::string tarvik_internal::ResolveCase(const std::string& native) {
    if (native.empty() || Exists(native)) return native;
    bool trailingSlash = native.size() > 1 && native.back() == '/';
    std::vector<std::string> names;
    size_t start = native[0] == '/' ? 1 : 0;
    while (start < native.size()) {
        size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        if (end > start) names.push_back(native.substr(start, end - start));
        start = end + 1;
    }
    std::string resolved = native[0] == '/' ? "" : ".";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        std::string exact = resolved + "/" + name;
        if (Exists(exact)) {
            resolved = exact;
            continue;
        }
        DIR* folder = opendir(resolved.empty() ? "/" : resolved.c_str());
        if (!folder) return native;
        std::string match;
        while (dirent* entry = readdir(folder)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                match = entry->d_name;
                break;
            }
        }
        closedir(folder);
        // A last name that matches nothing is a file still to be made: it keeps its own case inside
        // the folder found.
        if (match.empty() && i + 1 < names.size()) return native;
        resolved += "/" + (match.empty() ? name : match);
    }
    if (native[0] != '/') resolved.erase(0, 2);   // drop the "./" added for a relative path
    if (trailingSlash) resolved += '/';
    return resolved;
}

namespace {

// ---- platform calls: each answers an FS error code --------------------------------------------------

int32_t ErrorOf(const std::string& native) { return FS_ErrorFromErrno(errno, native.c_str()); }

// A rename that never replaces its target, as callers expect; the target's presence is a plain I/O error.
int32_t RenameNoReplace(const std::string& from, const std::string& to, bool folder) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return kFS_NoError;
    if (errno == EEXIST || errno == ENOTEMPTY) return kFS_IOError;
    if (errno != EINVAL && errno != ENOSYS) return ErrorOf(from);
    // File systems without the flag: a hard link fails on an existing target, then the old name goes.
    if (!folder) {
        if (link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? kFS_IOError : ErrorOf(from);
        if (unlink(from.c_str()) != 0) {
            int32_t code = ErrorOf(from);
            unlink(to.c_str());
            return code;
        }
        return kFS_NoError;
    }
    if (Exists(to)) return kFS_IOError;
    return rename(from.c_str(), to.c_str()) == 0 ? kFS_NoError : ErrorOf(from);
}

int32_t PlatformCreateDirectory(const std::string& native) {
    if (mkdir(native.c_str(), 0777) == 0) return kFS_NoError;
    if (errno == ENOENT || errno == ENOTDIR) return kFS_DirectoryNotFound;
    if (errno == EEXIST) return kFS_IOError;   // "already exists" is no file-system code of its own
    return ErrorOf(native);
}

int32_t PlatformFileSize(const std::string& native, uint64_t& size) {
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrorOf(native);
    struct stat info;
    int32_t code = kFS_NoError;
    if (fstat(fd, &info) != 0) code = ErrorOf(native);
    else if (S_ISDIR(info.st_mode)) code = kFS_IOError;
    else size = static_cast<uint64_t>(info.st_size);
    close(fd);
    return code;
}

int32_t PlatformCopyFile(const std::string& from, const std::string& to) {
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return ErrorOf(from);
    struct stat sourceInfo;
    if (fstat(source, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) {
        close(source);
        return kFS_IOError;
    }
    struct stat targetInfo;
    if (stat(to.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino) {
        close(source);   // copying a file onto itself would truncate it
        return kFS_InvalidAccess;
    }
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sourceInfo.st_mode & 0777);
    if (target < 0) {
        int32_t code = ErrorOf(to);
        close(source);
        return code;
    }
    int32_t code = kFS_NoError;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            code = kFS_ReadError;
            break;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                code = errno == ENOSPC || errno == EDQUOT ? kFS_DiskFull : kFS_WriteError;
                break;
            }
            done += put;
        }
        if (code != kFS_NoError) break;
    }
    if (close(target) != 0 && code == kFS_NoError) code = kFS_WriteError;
    close(source);
    return code;
}

enum class EntryKind { File, Folder };

template <typename Action>
void ForEachEntry(const FS_Path& folder, Action& action, EntryKind kind) {
    std::string directory = ResolveCase(NativeDirectoryPath(folder));
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return;
    std::vector<std::string> taken;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (stat((directory + name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode) == (kind == EntryKind::Folder)) taken.push_back(name);
    }
    closedir(listing);
    // The listing is closed before any action runs, so actions may change the folder.
    for (const std::string& name : taken) {
        FS_Path path;
        FS_SetFromNativePath(path, (directory + name).c_str());
        action(path);
    }
}

}  // namespace

// ---- public operations ---------------------------------------------------------------------------

bool FS_FileExists(const FS_Path& path) {
    struct stat info;
    return stat(ResolveCase(NativeFilePath(path)).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FS_DirectoryExists(const FS_Path& path) {
    std::string native = NativeDirectoryPath(path);
    if (native.empty()) return false;
    struct stat info;
    return stat(ResolveCase(native).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void FS_MoveFile(const FS_Path& from, const FS_Path& to) {
    FS_ThrowError(RenameNoReplace(ResolveCase(NativeFilePath(from)), ResolveCase(NativeFilePath(to)), false));
}

void FS_MoveDirectory(const FS_Path& from, const FS_Path& to) {
    std::string source = ResolveCase(NativeDirectoryPath(from));
    std::string target = ResolveCase(NativeDirectoryPath(to));
    if (source.size() > 1) source.pop_back();   // rename wants no trailing slash on the target
    if (target.size() > 1) target.pop_back();
    FS_ThrowError(RenameNoReplace(source, target, true));
}

void FS_DeleteFile(const FS_Path& path) {
    std::string native = ResolveCase(NativeFilePath(path));
    FS_ThrowError(unlink(native.c_str()) == 0 ? kFS_NoError : ErrorOf(native));
}

void FS_DeleteDirectory(const FS_Path& path) {
    std::string native = ResolveCase(NativeDirectoryPath(path));
    if (rmdir(native.c_str()) == 0) return;
    FS_ThrowError(errno == EEXIST ? kFS_DirectoryNotEmpty : ErrorOf(native));
}

void FS_CreateFile(const FS_Path& path) {
    std::string native = ResolveCase(NativeFilePath(path));
    int fd = open(native.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) FS_ThrowError(ErrorOf(native));
    close(fd);
}

uint64_t FS_GetFileSize(const FS_Path& path) {
    uint64_t size = 0;
    FS_ThrowError(PlatformFileSize(ResolveCase(NativeFilePath(path)), size));
    return size;
}

void FS_GetModificationTime(const FS_Path& path, FS_DateTime& time) {
    std::string native = ResolveCase(NativeFilePath(path));
    struct stat info;
    if (stat(native.c_str(), &info) != 0) FS_ThrowError(ErrorOf(native));
    struct tm fields;
    if (!gmtime_r(&info.st_mtime, &fields)) FS_ThrowError(kFS_IOError);
    time.Set(fields.tm_year + 1900, static_cast<uint8_t>(fields.tm_mon), static_cast<uint8_t>(fields.tm_mday - 1),
             static_cast<uint8_t>(fields.tm_hour), static_cast<uint8_t>(fields.tm_min),
             static_cast<uint8_t>(fields.tm_sec));
}

void FS_CopyFile(const FS_Path& from, const FS_Path& to) {
    FS_ThrowError(PlatformCopyFile(ResolveCase(NativeFilePath(from)), ResolveCase(NativeFilePath(to))));
}

void FS_CreateDirectoryPath(const FS_Path& path) {
    FS_Path walk;
    uint32_t i = 0;
    for (; i < path.GetNumNames(); ++i) {
        walk.AppendName(path.GetName(i));
        if (!FS_DirectoryExists(walk)) break;
    }
    if (i == path.GetNumNames()) return;
    std::vector<FS_Path> created;
    try {
        for (;;) {
            FS_ThrowError(PlatformCreateDirectory(NativeDirectoryPath(walk)));
            created.push_back(walk);
            if (++i == path.GetNumNames()) break;
            walk.AppendName(path.GetName(i));
        }
    } catch (const FS_Exception&) {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            if (FS_DirectoryExists(*it)) rmdir(NativeDirectoryPath(*it).c_str());
        throw;
    }
}

void FS_ForEachFile(const FS_Path& folder, FS_FileAction& action) {
    ForEachEntry(folder, action, EntryKind::File);
}

void FS_ForEachDirectory(const FS_Path& folder, FS_DirectoryAction& action) {
    ForEachEntry(folder, action, EntryKind::Folder);
}

// ---- names and temporary names ---------------------------------------------------------------------

bool FS_IsValidName(const FWString& name) {
    uint32_t length = name.GetLength();
    if (length == 0 || length > 255) return false;
    if (name.IsEqualCString(".") || name.IsEqualCString("..")) return false;
    if (name.IsEqualCString("aux") || name.IsEqualCString("con") || name.IsEqualCString("prn")) return false;
    for (uint32_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;   // NUL and control characters
        if (std::strchr("\\/:*?\"<>|", c)) return false;
    }
    return true;
}

void FS_MakeTempFileName(const FS_Path& folder, FS_Path& result) {
    static bool seeded = false;
    static int32_t counter = 0;
    if (!FS_DirectoryExists(folder)) throw FS_DirectoryNotFoundX();
    if (!seeded) {
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        counter = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() & 0x3FFFFFFF);
        seeded = true;
    }
    result = folder;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "__tmp%d", counter);
        counter = counter == INT32_MAX ? 0 : counter + 1;
        result.AppendCName(name);
        if (!FS_FileExists(result)) return;
        result.RemoveLastName();
    }
}

// ---- folder registry -------------------------------------------------------------------------------

namespace {

struct FolderEntry {
    int32_t parent;   // 0: the path is absolute
    FS_Path path;
};

std::unique_ptr<std::map<int32_t, FolderEntry>> gFolders;

std::map<int32_t, FolderEntry>& Folders() {
    if (!gFolders) gFolders = std::make_unique<std::map<int32_t, FolderEntry>>();
    return *gFolders;
}

void ResolveFolder(int32_t number, FS_Path& result, int depth) {
    result.Clear();
    auto it = Folders().find(number);
    // A chain deeper than any sensible registry is a loop: it resolves to nothing.
    if (it == Folders().end() || depth > 64) return;
    if (it->second.parent == 0) {
        result = it->second.path;
        return;
    }
    FS_Path parent;
    ResolveFolder(it->second.parent, parent, depth + 1);
    if (parent.GetNumNames() > 0) FS_AppendRelativePath(parent, it->second.path, result);
}

std::string gPrivateTempFolder;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* user = getpwuid(getuid())) return user->pw_dir;
    return "/tmp";
}

std::string PreferencesFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    std::string talvern = base + "/Talvern";
    mkdir(base.c_str(), 0700);
    mkdir(talvern.c_str(), 0700);
    return talvern + "/Preferences";
}

std::string MakePrivateTempFolder() {
    struct stat info;
    if (!gPrivateTempFolder.empty() && stat(gPrivateTempFolder.c_str(), &info) == 0) return gPrivateTempFolder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)
                           ? std::string(runtime) : std::string("/tmp");
    std::string pattern = base + "/talvern-XXXXXX";
    if (!mkdtemp(pattern.data())) return base;   // no private folder: the registered path still names one
    gPrivateTempFolder = pattern;
    return gPrivateTempFolder;
}

}  // namespace

void tarvik_internal::CreateFolderRegistry() { gFolders = std::make_unique<std::map<int32_t, FolderEntry>>(); }
void tarvik_internal::DestroyFolderRegistry() { gFolders.reset(); }

void tarvik_internal::RemovePrivateTempFolder() {
    if (gPrivateTempFolder.empty()) return;
    nftw(gPrivateTempFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    gPrivateTempFolder.clear();
}

void FS_RegisterFolder(int32_t number, const FS_Path& path) {
    Folders()[number] = FolderEntry{0, path};
}

void FS_RegisterRelativeFolder(int32_t number, const FS_Path& relative, int32_t parentNumber) {
    Folders()[number] = FolderEntry{parentNumber, relative};
}

void FS_GetFolderPath(int32_t number, FS_Path& result) {
    ResolveFolder(number, result, 0);
}

void FS_AppendRelativePath(const FS_Path& base, const FS_Path& relative, FS_Path& result) {
    FS_Path out = base;   // base and result may be the same object
    for (uint32_t i = 0; i < relative.GetNumNames(); ++i) {
        const FWString& name = relative.GetName(i);
        if (!name.IsEmpty()) {
            out.AppendName(name);
        } else {
            if (out.GetNumNames() == 0) throw FS_BadPathNameX();
            out.RemoveLastName();
        }
    }
    result = out;
}

void FS_InitStandardFolders() {
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    program[length > 0 ? length : 0] = 0;
    FS_Path path;
    FS_SetFromNativePath(path, program);
    FS_RegisterFolder(kFS_ProgramFileFolder, path);
    path.RemoveLastName();
    FS_RegisterFolder(kFS_ProgramFolder, path);

    // The program's folder is not writable for its users: these two live in per-user places.
    FS_Path preferences;
    FS_SetFromNativePath(preferences, PreferencesFolder().c_str());
    FS_RegisterFolder(kFS_PreferencesFolder, preferences);
    if (!FS_DirectoryExists(preferences)) mkdir(NativeDirectoryPath(preferences).c_str(), 0700);

    FS_Path temp;
    FS_SetFromNativePath(temp, MakePrivateTempFolder().c_str());
    FS_RegisterFolder(kFS_TempFolder, temp);
}

bool FS_CanSaveToOpenedFile() { return true; }
