// The engine's file layer: records, name resolution, opening with reports, temporary files, the table.
//
// Sections: folders and texts; records and names; existence and opening; reading and writing;
// control table and temporary files; small services.
#include "renderengine/services/Anio.h"

#include <cerrno>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/PStr.h"

namespace {

char gApplicationFolder[kEnginePathBytes];
char gCurrentFolder[kEnginePathBytes];
char gUserFolder[kEnginePathBytes];
char gJobTempFolder[kEnginePathBytes];
int32_t gTempCounter = 0;

// Folder part of path up to and including its last '/'; length 0 when there is none.
std::size_t FolderLength(const char* path) {
    const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    return slash != nullptr ? std::size_t(slash - path + 1) : 0;
}

const char* Leaf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// folder text (first folderLength bytes) followed by name, in arena memory; null and a report on failure.
char* JoinInArena(const char* folder, std::size_t folderLength, const char* name, int32_t errorNumber) {
    std::size_t nameLength = std::strlen(name);
    uint64_t size = folderLength + nameLength + 1;
    char* text = static_cast<char*>(Arena_Allocate(size));
    if (text == nullptr) {
        Err_ReportOutOfMemory(kAnioCode, errorNumber, int64_t(size), nullptr);
        return nullptr;
    }
    std::memcpy(text, folder, folderLength);
    std::memcpy(text + folderLength, name, nameLength + 1);
    return text;
}

// A copy of name with '\' turned into '/', in arena memory.
char* ConvertedCopy(const char* name, int32_t errorNumber) {
    char* copy = JoinInArena("", 0, name, errorNumber);
    if (copy != nullptr) ANIO_ConvertSeparators(copy);
    return copy;
}

// A regular file (or a link to one) at exactly this path.
bool FileExistsAt(const char* path) {
    struct stat info{};
    return path != nullptr && path[0] != 0 && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

void ReplacePath(char*& field, char* replacement) {
    Arena_Free(field);
    field = replacement;
}

// Opens the file's path in mode; for read-only modes a missing file is looked for under its leaf name in
// the application folder, and the record then points there (messages keep the path as given).
std::FILE* OpenWithFallback(EngineFile* file, const char* mode, bool mayFallBack) {
    std::FILE* stream = file->fullPath != nullptr ? std::fopen(file->fullPath, mode) : nullptr;
    if (stream == nullptr && mayFallBack && file->fullPath != nullptr && gApplicationFolder[0] != 0) {
        char* fallback = JoinInArena(gApplicationFolder, std::strlen(gApplicationFolder), Leaf(file->fullPath),
                                     kAnioPathMemory);
        if (fallback != nullptr) {
            stream = std::fopen(fallback, mode);
            if (stream != nullptr) {
                ReplacePath(file->fullPath, fallback);
                file->readFallback = 1;
                ANIO_MakeFileSpec(file);
            } else {
                Arena_Free(fallback);
            }
        }
    }
    return stream;
}

// Shared body of the open operations: sets or clears the stream and flags, reports errorNumber on failure.
std::FILE* OpenFile(EngineFile* file, const char* mode, bool readOnly, int32_t errorNumber) {
    if (file == nullptr) return nullptr;
    if (file->open != 0) ANIO_Close(file);
    // A record found in the application folder is never written there.
    std::FILE* stream = (readOnly || file->readFallback == 0) ? OpenWithFallback(file, mode, readOnly) : nullptr;
    if (stream == nullptr) {
        file->stream = nullptr;
        file->open = 0;
        Err_ReportSystem(kAnioCode, errorNumber, 1, file);
        return nullptr;
    }
    file->stream = stream;
    file->open = 1;
    file->exists = 1;
    return stream;
}

}  // namespace

// --- Folders and names -----------------------------------------------------------------------------------

void ANIO_ConvertSeparators(char* path) {
    for (char* c = path; c != nullptr && *c != 0; ++c)
        if (*c == '\\') *c = '/';
}

void ANIO_SetApplicationFolder(const char* applicationPath) {
    gApplicationFolder[0] = 0;
    gCurrentFolder[0] = 0;
    if (applicationPath == nullptr) return;
    char converted[kEnginePathBytes * 2];
    std::snprintf(converted, sizeof converted, "%s", applicationPath);
    ANIO_ConvertSeparators(converted);
    std::size_t length = FolderLength(converted);
    if (length < 1 || length > kEnginePathBytes - 1) return;
    std::memcpy(gApplicationFolder, converted, length);
    gApplicationFolder[length] = 0;
    std::memcpy(gCurrentFolder, gApplicationFolder, length + 1);
}

const char* ANIO_ApplicationFolder() { return gApplicationFolder; }
const char* ANIO_CurrentFolder() { return gCurrentFolder; }

void ANIO_SetCurrentFolder(const EngineFile* file) {
    if (file == nullptr || file->fullPath == nullptr || file->fullPath[0] == 0) {
        std::memcpy(gCurrentFolder, gApplicationFolder, sizeof gCurrentFolder);
        return;
    }
    std::size_t length = FolderLength(file->fullPath);
    if (length < 1 || length > kEnginePathBytes - 1) {
        gCurrentFolder[0] = 0;
        return;
    }
    std::memcpy(gCurrentFolder, file->fullPath, length);
    gCurrentFolder[length] = 0;
}

char* ANIO_ResolvePath(const char* folder, const char* name) {
    if (name == nullptr) return nullptr;
    char* converted = ConvertedCopy(name, kAnioPathMemory);
    if (converted == nullptr) return nullptr;
    std::size_t length = std::strlen(converted);
    bool hasFolder = (length >= 2 && converted[0] == '/' && converted[1] != '/') ||
                     (converted[0] != '/' && std::strchr(converted, '/') != nullptr);
    if (hasFolder) return converted;
    if (folder == nullptr) folder = gApplicationFolder;
    const char* bare = converted;
    while (*bare == '/') ++bare;
    char* path = JoinInArena(folder, FolderLength(folder), bare, kAnioPathMemory);
    Arena_Free(converted);
    return path;
}

char* ANIO_ResolveLeafInFolder(const char* folder, const char* name) {
    if (name == nullptr) return nullptr;
    char* converted = ConvertedCopy(name, kAnioPathMemory);
    if (converted == nullptr) return nullptr;
    if (folder == nullptr) folder = gCurrentFolder;
    char* path = JoinInArena(folder, FolderLength(folder), Leaf(converted), kAnioPathMemory);
    Arena_Free(converted);
    return path;
}

// --- Records ----------------------------------------------------------------------------------------------

EngineFile* ANIO_NewFile() {
    auto* file = static_cast<EngineFile*>(Arena_Allocate(sizeof(EngineFile)));
    if (file == nullptr) {
        Err_ReportOutOfMemory(kAnioCode, kAnioRecordMemory, int64_t(sizeof(EngineFile)), nullptr);
        return nullptr;
    }
    std::memset(file, 0, sizeof *file);
    return file;
}

bool ANIO_MakeFileSpec(EngineFile* file) {
    file->fileSpec.volume = 0;
    file->fileSpec.folderId = 0;
    const char* path = file->fullPath != nullptr ? file->fullPath : "";
    const char* name = std::strlen(path) < 256 ? path : Leaf(path);
    if (std::strchr(name, '/') == nullptr && std::strlen(gApplicationFolder) + std::strlen(name) <= 255) {
        PStr_FromCStringInto(gApplicationFolder, file->fileSpec.name);
        PStr_Copy(file->fileSpec.name, PStr_Concat(file->fileSpec.name, PStr_FromCString(name), nullptr));
    } else {
        PStr_FromCStringInto(name, file->fileSpec.name);
    }
    return true;
}

EngineFile* ANIO_OpenByName(const char* name, bool* exists) {
    if (exists != nullptr) *exists = false;
    EngineFile* file = ANIO_NewFile();
    if (file == nullptr) return nullptr;
    file->fullPath = ANIO_ResolvePath(nullptr, name);
    if (file->fullPath != nullptr) file->givenPath = JoinInArena("", 0, file->fullPath, kAnioPathMemory);
    ANIO_MakeFileSpec(file);
    bool found = ANIO_Exists(file);
    if (exists != nullptr) *exists = found;
    return file;
}

EngineFile* ANIO_OpenByCountedName(const unsigned char* name, bool* exists) {
    char text[kCountedStringBytes];
    return ANIO_OpenByName(PStr_ToCStringInto(name, text), exists);
}

EngineFile* ANIO_OpenDefaultControlFile() {
    bool exists = false;
    EngineFile* file = ANIO_OpenByName("Zedivu.ccn", &exists);
    if (!exists) {
        ANIO_DisposeFile(file);
        return nullptr;
    }
    return file;
}

EngineFile* ANIO_OpenPageFile(const char* name, bool* exists) {
    if (exists != nullptr) *exists = false;
    if (name == nullptr || name[0] == 0) name = "CachePageFile";
    const char* userFolder = ANIO_UserFolder();
    EngineFile* file = ANIO_NewFile();
    if (file == nullptr) return nullptr;
    if (userFolder[0] != 0) {
        char* converted = ConvertedCopy(name, kAnioPathMemory);
        if (converted != nullptr) {
            file->fullPath = JoinInArena(userFolder, std::strlen(userFolder), Leaf(converted), kAnioPathMemory);
            Arena_Free(converted);
        }
    }
    if (file->fullPath != nullptr) file->givenPath = JoinInArena("", 0, file->fullPath, kAnioPathMemory);
    ANIO_MakeFileSpec(file);
    file->exists = FileExistsAt(file->fullPath) ? 1 : 0;
    if (exists != nullptr) *exists = file->exists != 0;
    return file;
}

EngineFile* ANIO_CloneFile(const EngineFile* file) {
    if (file == nullptr) return nullptr;
    EngineFile* copy = ANIO_NewFile();
    if (copy == nullptr) return nullptr;
    if (file->fullPath != nullptr) copy->fullPath = JoinInArena("", 0, file->fullPath, kAnioPathMemory);
    if (file->givenPath != nullptr) copy->givenPath = JoinInArena("", 0, file->givenPath, kAnioPathMemory);
    if ((file->fullPath != nullptr && copy->fullPath == nullptr) ||
        (file->givenPath != nullptr && copy->givenPath == nullptr)) {
        ANIO_DisposeFile(copy);
        return nullptr;
    }
    copy->fileSpec = file->fileSpec;
    copy->exists = file->exists;
    copy->readFallback = file->readFallback;
    return copy;
}

void ANIO_DisposeFile(EngineFile* file) {
    if (file == nullptr) return;
    if (file->open != 0) ANIO_Close(file);
    Arena_Free(file->table);
    Arena_Free(file->fullPath);
    Arena_Free(file->givenPath);
    Arena_Free(file);
}

const char* ANIO_FullPath(const EngineFile* file) { return file != nullptr ? file->fullPath : nullptr; }
const EngineFileSpec* ANIO_FileSpec(const EngineFile* file) { return file != nullptr ? &file->fileSpec : nullptr; }

unsigned char* ANIO_DisplayName(const EngineFile* file) {
    if (file == nullptr) return nullptr;
    const char* path = file->givenPath != nullptr ? file->givenPath : file->fullPath;
    if (path == nullptr) path = "";
    std::size_t length = std::strlen(path);
    if (length <= 255) return PStr_FromCString(path);
    const char* leaf = Leaf(path);
    std::size_t n = std::strlen(leaf);
    if (n > 252) n = 252;
    unsigned char* result = PStr_NextRingBuffer();
    std::size_t head = 252 - n;
    std::memcpy(result + 1, path, head);
    std::memcpy(result + 1 + head, "...", 3);
    std::memcpy(result + 4 + head, leaf + std::strlen(leaf) - n, n);
    result[0] = 255;
    return result;
}

unsigned char* ANIO_FolderName(const EngineFile* file) {
    char text[kCountedStringBytes];
    const char* path = file != nullptr && file->fullPath != nullptr ? file->fullPath : "";
    std::size_t length = FolderLength(path);
    if (length > 255) length = 255;
    std::memcpy(text, path, length);
    text[length] = 0;
    return PStr_FromCString(text);
}

unsigned char* ANIO_LeafName(const EngineFile* file) {
    const char* path = file != nullptr && file->fullPath != nullptr ? file->fullPath : "";
    return PStr_FromCString(Leaf(path));
}

// The whole paths are compared and hashed: two long paths sharing their first 256 bytes are different files.
bool ANIO_SamePath(const EngineFile* a, const EngineFile* b) {
    return a != nullptr && b != nullptr && a->fullPath != nullptr && b->fullPath != nullptr &&
           std::strcmp(a->fullPath, b->fullPath) == 0;
}

void ANIO_FileIdentity(const EngineFile* file, uint32_t identity[2]) {
    if (file == nullptr) {
        identity[0] = identity[1] = 0;
        return;
    }
    uint32_t h1 = 0x1234567, h2 = 0x7654321;
    const char* path = file->givenPath != nullptr ? file->givenPath : "";
    for (const char* c = path; *c != 0; ++c) {
        uint32_t value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        h1 = (h1 + value) * 0x1234567u;
        h2 = (h2 + value) * 0x7654321u;
    }
    identity[0] = h1;
    identity[1] = h2;
}

bool ANIO_SameIdentity(const EngineFile* file, const uint32_t stored[2]) {
    uint32_t identity[2];
    ANIO_FileIdentity(file, identity);
    return identity[0] == stored[0] && identity[1] == stored[1];
}

uint32_t ANIO_TypeFromName(EngineFile* file) {
    if (!ANIO_Exists(file)) return 0;
    const char* leaf = Leaf(file->fullPath);
    std::size_t length = std::strlen(leaf);
    if (length <= 4 || leaf[length - 4] != '.') return FourCC("????");
    uint32_t code = 0;
    for (std::size_t i = length - 4; i < length; ++i) {
        char c = leaf[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        code = (code << 8) | uint8_t(c);
    }
    return code;
}

// --- Existence and opening ----------------------------------------------------------------------------------

bool ANIO_Exists(EngineFile* file) {
    if (file == nullptr) return false;
    if (file->exists == 0) {
        std::FILE* stream = OpenWithFallback(file, "rb", true);
        if (stream != nullptr) {
            std::fclose(stream);
            file->exists = 1;
        }
    }
    return file->exists != 0;
}

bool ANIO_Check(EngineFile* file, uint32_t, uint32_t) { return ANIO_Exists(file); }

bool ANIO_OpenRead(EngineFile* file) { return OpenFile(file, "rb", true, kAnioOpenRead) != nullptr; }
std::FILE* ANIO_OpenUpdate(EngineFile* file) { return OpenFile(file, "r+b", false, kAnioOpenUpdate); }
bool ANIO_OpenUpdateBuffered(EngineFile* file) {
    return OpenFile(file, "r+b", false, kAnioOpenUpdateBuffered) != nullptr;
}
std::FILE* ANIO_Create(EngineFile* file, uint32_t, uint32_t) { return OpenFile(file, "w+b", false, kAnioCreate); }
bool ANIO_CreateBuffered(EngineFile* file, uint32_t, uint32_t) {
    return OpenFile(file, "w+b", false, kAnioCreateBuffered) != nullptr;
}

void ANIO_Close(EngineFile* file) {
    if (file == nullptr || file->open == 0) return;
    int result = std::fclose(file->stream);
    file->stream = nullptr;
    file->open = 0;
    if (result != 0) Err_ReportSystem(kAnioCode, kAnioClose, 1, file);
}

// Deletes only the file at the record's own path, never a same-named file the read fallback found.
bool ANIO_Delete(EngineFile* file) {
    if (file == nullptr || file->readFallback != 0 || !FileExistsAt(file->fullPath)) return false;
    if (file->open != 0) ANIO_Close(file);
    unlink(file->fullPath);  // never a folder
    file->exists = 0;
    return true;
}

void ANIO_Rename(EngineFile* file, const EngineFile* target) {
    if (file == nullptr || target == nullptr || target->fullPath == nullptr) return;
    if (file->readFallback != 0 || !FileExistsAt(file->fullPath)) return;
    if (file->open != 0) ANIO_Close(file);
    if (std::rename(file->fullPath, target->fullPath) != 0) return;
    char* copy = JoinInArena("", 0, target->fullPath, kAnioPathMemory);
    if (copy != nullptr) ReplacePath(file->fullPath, copy);
}

// --- Reading, writing and positioning --------------------------------------------------------------------------

void ANIO_Read(EngineFile* file, void* buffer, uint64_t n) {
    if (n == 0 || Err_Aborted()) return;
    if (file == nullptr || file->open == 0 || std::fread(buffer, n, 1, file->stream) != 1)
        Err_ReportSystem(kAnioCode, kAnioRead, 0, file);
}

void ANIO_ReadReversed(EngineFile* file, void* buffer, uint64_t n) {
    ANIO_Read(file, buffer, n);
    if (Err_Aborted()) return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (uint64_t i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
}

void ANIO_Write(EngineFile* file, const void* buffer, uint64_t n) {
    if (n == 0 || Err_Aborted()) return;
    if (file == nullptr || file->open == 0 || std::fwrite(buffer, n, 1, file->stream) != 1)
        Err_ReportSystem(kAnioCode, kAnioWrite, 1, file);
}

void ANIO_Seek(EngineFile* file, int64_t position) {
    if (file == nullptr || file->open == 0) return;
    if (fseeko(file->stream, position, SEEK_SET) != 0) Err_ReportSystem(kAnioCode, kAnioSeek, 1, file);
}

int64_t ANIO_Position(EngineFile* file) {
    if (file == nullptr || file->open == 0) return 0;
    return ftello(file->stream);
}

int64_t ANIO_Length(EngineFile* file) {
    if (file == nullptr) return 0;
    bool openedHere = false;
    if (file->open == 0) {
        if (!ANIO_OpenRead(file)) return 0;
        openedHere = true;
    }
    int64_t length = 0;
    int64_t position = ftello(file->stream);
    if (fseeko(file->stream, 0, SEEK_END) != 0) {
        Err_ReportSystem(kAnioCode, kAnioLengthSeekEnd, 1, file);
    } else {
        length = ftello(file->stream);
        if (fseeko(file->stream, position, SEEK_SET) != 0) Err_ReportSystem(kAnioCode, kAnioLengthSeekBack, 1, file);
    }
    if (openedHere) ANIO_Close(file);
    return length;
}

void ANIO_SetLength(EngineFile* file, int64_t n) {
    if (file == nullptr || file->open == 0) return;
    int64_t position = ftello(file->stream);
    std::fflush(file->stream);
    if (ftruncate(fileno(file->stream), n) != 0) {
        Err_ReportSystem(kAnioCode, kAnioSetLengthTruncate, 1, file);
        return;
    }
    if (fseeko(file->stream, position, SEEK_SET) != 0) Err_ReportSystem(kAnioCode, kAnioSetLengthSeekBack, 1, file);
}

void ANIO_Flush(EngineFile* file) {
    if (file == nullptr || file->open == 0) return;
    if (std::fflush(file->stream) != 0) Err_ReportSystem(kAnioCode, kAnioFlush, 1, file);
}

// --- Control table and temporary files -----------------------------------------------------------------------

bool ANIO_LoadControlTable(EngineFile* controlFile) {
    if (controlFile == nullptr || !ANIO_OpenRead(controlFile)) return false;
    int64_t length = ANIO_Length(controlFile);
    unsigned char header[kControlHeaderBytes] = {0};
    if (length < kControlHeaderBytes) {
        Err_ReportInternal(kAnioCode, kAnioTableOutsideFile, length, controlFile);
    } else {
        ANIO_Read(controlFile, header, kControlHeaderBytes);
    }
    auto word = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    if (!Err_Aborted() && word(44) != kControlFileTag)
        Err_ReportInternal(kAnioCode, kAnioControlTag, int32_t(word(44)), controlFile);
    uint32_t tableBytes = word(16);
    uint32_t tableOffset = word(20);
    if (!Err_Aborted() && (tableOffset < kControlHeaderBytes || uint64_t(tableOffset) + tableBytes > uint64_t(length)))
        Err_ReportInternal(kAnioCode, kAnioTableOutsideFile, int64_t(tableOffset), controlFile);
    if (!Err_Aborted()) {
        ANIO_Seek(controlFile, tableOffset);
        Arena_Free(controlFile->table);
        controlFile->table = static_cast<uint8_t*>(Arena_Allocate(tableBytes));
        controlFile->tableBytes = tableBytes;
        if (controlFile->table == nullptr && tableBytes != 0)
            Err_ReportOutOfMemory(kAnioCode, kAnioTableMemory, tableBytes, nullptr);
        else
            ANIO_Read(controlFile, controlFile->table, tableBytes);
    }
    if (Err_Aborted()) {
        Arena_Free(controlFile->table);
        controlFile->table = nullptr;
        controlFile->tableBytes = 0;
    }
    ANIO_Close(controlFile);
    return !Err_Aborted();
}

const char* ANIO_UserFolder() {
    // The folder is remembered for the process, but made again if it was removed since (a cache
    // cleaned between two jobs of one host).
    if (gUserFolder[0] != 0) {
        struct stat known{};
        if (lstat(gUserFolder, &known) == 0 && S_ISDIR(known.st_mode)) return gUserFolder;
        gUserFolder[0] = 0;
    }
    char base[kEnginePathBytes];
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache != nullptr && cache[0] == '/') std::snprintf(base, sizeof base, "%s", cache);
    else if (home != nullptr && home[0] == '/') std::snprintf(base, sizeof base, "%s/.cache", home);
    else return gUserFolder;
    mkdir(base, 0700);
    char folder[kEnginePathBytes];
    if (std::snprintf(folder, sizeof folder, "%s/rastrel/", base) >= int(sizeof folder)) return gUserFolder;
    if (mkdir(folder, 0700) != 0 && errno != EEXIST) return gUserFolder;
    struct stat info{};
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return gUserFolder;
    std::memcpy(gUserFolder, folder, std::strlen(folder) + 1);
    return gUserFolder;
}

EngineFile* ANIO_NewTempFile(const EngineFile*) {
    if (gJobTempFolder[0] == 0) {
        const char* user = ANIO_UserFolder();
        char pattern[kEnginePathBytes - 1];
        if (user[0] == 0 || std::snprintf(pattern, sizeof pattern, "%sjob-XXXXXX", user) >= int(sizeof pattern) ||
            mkdtemp(pattern) == nullptr) {
            Err_ReportSystem(kAnioCode, kAnioTempFile, errno, nullptr);
            return nullptr;
        }
        std::snprintf(gJobTempFolder, sizeof gJobTempFolder, "%s/", pattern);
    }
    EngineFile* file = ANIO_NewFile();
    if (file == nullptr) return nullptr;
    ++gTempCounter;
    char name[32];
    std::snprintf(name, sizeof name, "Temp.%d", gTempCounter);
    file->fullPath = JoinInArena(gJobTempFolder, std::strlen(gJobTempFolder), name, kAnioPathMemory);
    if (file->fullPath == nullptr) {
        ANIO_DisposeFile(file);
        return nullptr;
    }
    int fd = open(file->fullPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Err_ReportSystem(kAnioCode, kAnioTempFile, errno, file);
        ANIO_DisposeFile(file);
        return nullptr;
    }
    close(fd);
    file->givenPath = JoinInArena("", 0, file->fullPath, kAnioPathMemory);
    ANIO_MakeFileSpec(file);
    file->exists = 1;
    return file;
}

void ANIO_DeleteTempFiles(const EngineFile*) {
    char path[kEnginePathBytes + 32];
    while (gTempCounter > 0) {
        if (gJobTempFolder[0] != 0) {
            std::snprintf(path, sizeof path, "%sTemp.%d", gJobTempFolder, gTempCounter);
            unlink(path);
        }
        --gTempCounter;
    }
    if (gJobTempFolder[0] != 0) rmdir(gJobTempFolder);
    gJobTempFolder[0] = 0;
}

int32_t ANIO_TempFileCount() { return gTempCounter; }

// --- Small services -------------------------------------------------------------------------------------------

void ANIO_CopyBytes(const void* source, void* target, uint64_t n) { std::memmove(target, source, n); }

void ANIO_ZeroWords(void* target, uint64_t bytes) { std::memset(target, 0, bytes & ~uint64_t(3)); }

void ANIO_FillWords(void* target, uint64_t bytes, uint32_t value) {
    auto* words = static_cast<unsigned char*>(target);
    for (uint64_t i = 0; i + 4 <= bytes; i += 4) std::memcpy(words + i, &value, 4);
}

void ANIO_ResetJobFiles() {
    ANIO_DeleteTempFiles(nullptr);
    gTempCounter = 0;
    gApplicationFolder[0] = 0;
    gCurrentFolder[0] = 0;
}

int64_t ANIO_FreeSpace(const EngineFile*) { return 2147483647; }
// A file's stamp changes whenever the file is rewritten (its modification time or its size), so a cached
// copy of an edited file is never taken for the file. 0 for a file that is not there.
uint32_t ANIO_FileStamp(const EngineFile* file) {
    struct stat info {};
    if (file == nullptr || file->fullPath == nullptr || stat(file->fullPath, &info) != 0) return 0;
    const uint64_t parts[3] = {uint64_t(info.st_mtim.tv_sec), uint64_t(info.st_mtim.tv_nsec), uint64_t(info.st_size)};
    uint32_t h = 2166136261u;
    for (uint64_t part : parts)
        for (int i = 0; i < 8; ++i) h = (h ^ uint32_t((part >> (8 * i)) & 0xFF)) * 16777619u;
    return h == 0 ? 1 : h;
}
bool ANIO_ReadStoredPreferences(void*, uint64_t) { return false; }
bool ANIO_LastCallOutOfMemory() { return false; }
void ANIO_AttachText(EngineFile*, const unsigned char*, int32_t, int32_t) {}
void ANIO_SelectHostResources() {}
void ANIO_SelectFileResources(EngineFile*) {}
void ANIO_EndJob() {}
void ANIO_ArenaHook() {}
