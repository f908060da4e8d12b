// File references of the control file: paths from table entries, records for them, and where a job may write.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/PStr.h"

namespace {

constexpr uint32_t kTableTag = 1002;
constexpr uint32_t kEntryFolder = 2;

uint32_t Word(const uint8_t* table, uint64_t at) {
    return (uint32_t(table[at]) << 24) | (uint32_t(table[at + 1]) << 16) | (uint32_t(table[at + 2]) << 8) |
           uint32_t(table[at + 3]);
}

char* CopyInArena(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Arena_Allocate(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    else Err_ReportOutOfMemory(kAnioCode, kAnioPathMemory, int64_t(n), nullptr);
    return copy;
}

// The canonical form of a folder that exists, with a trailing '/'; empty when it cannot be resolved.
std::string CanonicalFolder(const std::string& folder) {
    if (folder.empty()) return {};
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return {};
    std::string result = resolved;
    if (result.back() != '/') result += '/';
    return result;
}

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? std::string(".") : std::string(path, std::size_t(slash - path + 1));
}

bool HasParentName(const char* path) {
    std::string p = std::string("/") + path + "/";
    return p.find("/../") != std::string::npos;
}

}  // namespace

uint32_t CTRL_EntryPathSize(const uint8_t* table, uint32_t tableBytes, uint32_t count, uint32_t flags,
                            uint32_t position) {
    uint64_t size = 1;
    uint64_t p = position;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 2 > tableBytes) return 0;
        uint32_t length = (uint32_t(table[p]) << 8) | table[p + 1];
        p += 2;
        if (p + length > tableBytes) return 0;
        size += length + (i + 1 < count ? 1 : 0);
        p += length;
    }
    if ((flags & kEntryFolder) != 0) size += 1;
    return uint32_t(size);
}

void CTRL_BuildEntryPath(const uint8_t* table, uint32_t count, uint32_t flags, uint32_t* position, char* buffer) {
    uint32_t p = *position;
    char* out = buffer;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = (uint32_t(table[p]) << 8) | table[p + 1];
        p += 2;
        std::memcpy(out, table + p, length);
        out += length;
        p += length;
        if (i + 1 < count) *out++ = '/';
    }
    if ((flags & kEntryFolder) != 0) *out++ = '/';
    *out = 0;
    *position = p;
}

void CTRL_GetEntryPaths(const uint8_t* table, uint32_t tableBytes, uint32_t index, EntryPaths* out,
                        bool wantAlternate) {
    std::memset(out, 0, sizeof *out);
    if (table == nullptr || tableBytes < 8 || Word(table, 0) != kTableTag || index >= Word(table, 4)) return;
    if (8 + 4 * uint64_t(index) + 4 > tableBytes) return;
    uint64_t entry = Word(table, 8 + 4 * uint64_t(index));
    if (entry + 27 > tableBytes) return;  // the fixed fields and the first count
    uint32_t flags = Word(table, entry + 4);
    out->mainOutput = (flags & 1) != 0;
    out->temporary = (flags & 4) != 0;
    uint32_t count = Word(table, entry + 23);
    uint32_t position = uint32_t(entry + 27);
    uint32_t size = CTRL_EntryPathSize(table, tableBytes, count, flags, position);
    char* mainPath = size != 0 ? static_cast<char*>(Arena_Allocate(size)) : nullptr;
    if (mainPath == nullptr) return;
    CTRL_BuildEntryPath(table, count, flags, &position, mainPath);
    out->mainPath = mainPath;
    if (uint64_t(position) + 4 >= tableBytes) return;
    uint32_t count2 = Word(table, position);
    if (count2 == 0) return;
    uint32_t position2 = position + 4;
    uint32_t size2 = CTRL_EntryPathSize(table, tableBytes, count2, flags, position2);
    char* second = size2 != 0 ? static_cast<char*>(Arena_Allocate(size2)) : nullptr;
    if (second == nullptr) return;
    CTRL_BuildEntryPath(table, count2, flags, &position2, second);
    if (wantAlternate) out->alternatePath = mainPath;
    else Arena_Free(mainPath);
    out->mainPath = second;
}

EngineFile* ANIO_ResolveFileEntry(EngineFile* controlFile, uint32_t index) {
    if (controlFile == nullptr) return nullptr;
    EntryPaths paths;
    CTRL_GetEntryPaths(controlFile->table, controlFile->tableBytes, index, &paths, true);
    if (paths.mainPath == nullptr) return nullptr;
    EngineFile* file = ANIO_NewFile();
    if (file != nullptr) {
        if (paths.temporary) {
            std::string folder = FolderOf(controlFile->fullPath != nullptr ? controlFile->fullPath : "");
            file->fullPath = ANIO_ResolveLeafInFolder(folder.c_str(), paths.mainPath);
        } else {
            file->fullPath = ANIO_ResolvePath(nullptr, paths.mainPath);
        }
        if (file->fullPath != nullptr) {
            if (paths.alternatePath != nullptr) ANIO_ConvertSeparators(paths.alternatePath);
            file->givenPath = CopyInArena(paths.alternatePath != nullptr ? paths.alternatePath : file->fullPath);
        }
        ANIO_MakeFileSpec(file);
        if (file->fullPath == nullptr) {
            ANIO_DisposeFile(file);
            file = nullptr;
        }
    }
    Arena_Free(paths.mainPath);
    Arena_Free(paths.alternatePath);
    return file;
}

EngineFile* CTRL_OpenFileEntry(EngineFile* controlFile, uint32_t index) {
    EngineFile* file = ANIO_ResolveFileEntry(controlFile, index);
    if (file == nullptr && !Err_Aborted()) Err_ReportInternal(kAnioCode, kAnioEntryWithoutPath, index, nullptr);
    return file;
}

bool CTRL_CheckWritable(const EngineFile* file, uint32_t index) {
    if (file == nullptr) return false;
    bool allowed = false;
    const char* path = file->fullPath;
    struct stat info{};
    bool isLink = path != nullptr && lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
    if (path != nullptr && path[0] != 0 && file->readFallback == 0 && !HasParentName(path) && !isLink) {
        std::string folder = CanonicalFolder(FolderOf(path));
        std::string roots[3] = {
            CanonicalFolder(gCtrl.stream != nullptr && gCtrl.stream->fullPath != nullptr ? FolderOf(gCtrl.stream->fullPath)
                                                                                        : std::string()),
            CanonicalFolder(gBlock != nullptr && gBlock->outputFolder != nullptr ? gBlock->outputFolder : ""),
            CanonicalFolder(ANIO_UserFolder()),
        };
        for (const std::string& root : roots)
            if (!folder.empty() && !root.empty() && folder.compare(0, root.size(), root) == 0) allowed = true;
    }
    if (!allowed) {
        // The number alone reads as a fault of the engine; the user needs the path and the reason.
        std::string why = "The job may write and delete files only in its own folders; this path is outside them: ";
        why += path != nullptr ? path : "(none)";
        Err_ReportInternal(kCtrlCode, kCtrlPathNotAllowed, index, nullptr, PStr_FromCString(why.c_str()));
    }
    return allowed;
}

bool ANIO_DeleteTableEntry(EngineFile* controlFile, uint32_t index) {
    EngineFile* file = ANIO_ResolveFileEntry(controlFile, index);
    bool deleted = file != nullptr && CTRL_CheckWritable(file, index) && ANIO_Delete(file);
    ANIO_DisposeFile(file);
    return deleted;
}
