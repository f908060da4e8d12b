// The reader of Mac resource files: wrappers, the resource map, lookups and handle blocks.
//
// Sections: handles; reading helpers; the parsed map; opening (MacBinary, AppleSingle); loading;
// lookups; counting.
#include "framework/tarvik/FWRes_ResourceFile.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/internal/TarvikInternal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int16_t gResError = 0;
int16_t gMemError = 0;

}  // namespace

// ---- handles -------------------------------------------------------------------------------------

FWHandle* FWRes_NewHandle(int32_t size) {
    if (size < 0) {
        gMemError = kFWRes_OutOfMemory;
        return nullptr;
    }
    auto* handle = static_cast<FWHandle*>(std::malloc(kFWHandleHeaderBytes + static_cast<size_t>(size)));
    if (!handle) {
        gMemError = kFWRes_OutOfMemory;
        return nullptr;
    }
    handle->data = reinterpret_cast<char*>(handle) + kFWHandleHeaderBytes;
    handle->size = size;
    gMemError = kFWRes_NoError;
    return handle;
}

FWHandle* FWRes_SetHandleSize(FWHandle* handle, int32_t size) {
    if (!handle || size < 0) {
        gMemError = kFWRes_OutOfMemory;
        return nullptr;
    }
    auto* moved = static_cast<FWHandle*>(std::realloc(handle, kFWHandleHeaderBytes + static_cast<size_t>(size)));
    if (!moved) {
        gMemError = kFWRes_OutOfMemory;
        return nullptr;
    }
    moved->data = reinterpret_cast<char*>(moved) + kFWHandleHeaderBytes;
    moved->size = size;
    gMemError = kFWRes_NoError;
    return moved;
}

int32_t FWRes_GetHandleSize(FWHandle* handle) {
    if (!handle) {
        gMemError = kFWRes_NullHandleSize;
        return 0;
    }
    return handle->size;
}

void FWRes_SetHandleLength(FWHandle* handle, int32_t size) {
    if (handle) handle->size = size;
}

void FWRes_DisposeHandle(FWHandle* handle) {
    if (!handle) {
        gMemError = kFWRes_NullHandleDisposed;
        return;
    }
    std::free(handle);
}

void FWRes_LockHandle(FWHandle*) {}
void FWRes_UnlockHandle(FWHandle*) {}

FWHandle* FWRes_HandleFromData(void* data) {
    if (!data) return nullptr;
    return reinterpret_cast<FWHandle*>(static_cast<char*>(data) - kFWHandleHeaderBytes);
}

// ---- reading helpers -------------------------------------------------------------------------------

namespace {

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Reads exactly n bytes at an offset; false on any shortfall.
bool ReadAt(int fd, uint64_t offset, void* buffer, uint64_t n) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        ssize_t got = pread(fd, bytes, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<uint64_t>(got);
    }
    return true;
}

// Does [offset, offset + length) lie inside [0, limit)? No sum can wrap.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) {
    return offset <= limit && length <= limit - offset;
}

// ---- the parsed map --------------------------------------------------------------------------------

struct Reference {
    int16_t id;
    int16_t nameOffset;     // from the start of the name list; -1 without a name
    uint8_t attributes;     // 0x04: load at open
    uint32_t dataOffset;    // 24-bit, from the start of the data area
    FWHandle* handle = nullptr;
};

struct Type {
    uint32_t code;
    std::vector<Reference> references;
};

struct ResFile {
    std::string path;
    int fd = -1;
    uint64_t forkOffset = 0;    // from the start of the file
    uint64_t dataOffset = 0;    // data area, from the start of the fork
    uint64_t dataLength = 0;
    std::vector<uint8_t> map;   // the whole map
    uint64_t nameListOffset = 0;   // from the start of the map
    std::vector<Type> types;

    ~ResFile() {
        for (Type& type : types)
            for (Reference& reference : type.references)
                if (reference.handle) FWRes_DisposeHandle(reference.handle);
        if (fd >= 0) close(fd);
    }
};

ResFile* gSlots[kFWRes_MaxFiles] = {};
int16_t gCurrentSlot = 0;

ResFile* CurrentFile() {
    return gCurrentSlot >= 0 && gCurrentSlot < kFWRes_MaxFiles ? gSlots[gCurrentSlot] : nullptr;
}

ResFile* FileOf(int16_t reference) {
    return reference >= 1 && reference <= kFWRes_MaxFiles ? gSlots[reference - 1] : nullptr;
}

enum class ByteOrder { Big, Little };

uint16_t Get16(const uint8_t* p, ByteOrder order) { return order == ByteOrder::Big ? Big16(p) : Little16(p); }
uint32_t Get32(const uint8_t* p, ByteOrder order) { return order == ByteOrder::Big ? Big32(p) : Little32(p); }

constexpr uint64_t kMapHeaderBytes = 28;
constexpr uint64_t kTypeEntryBytes = 8;
constexpr uint64_t kReferenceBytes = 12;

// Reads the fork's header and map and checks every count and offset; false for a damaged fork. The
// header, the map offsets, the type count and the type entries use `order`; references stay big-endian.
bool ReadFork(ResFile& file, uint64_t fileSize, ByteOrder order) {
    uint8_t header[16];
    if (!Inside(file.forkOffset, 16, fileSize) || !ReadAt(file.fd, file.forkOffset, header, 16)) return false;
    file.dataOffset = Get32(header, order);
    uint64_t mapOffset = Get32(header + 4, order);
    file.dataLength = Get32(header + 8, order);
    uint64_t mapLength = Get32(header + 12, order);
    uint64_t forkLimit = fileSize - file.forkOffset;
    if (!Inside(file.dataOffset, file.dataLength, forkLimit)) return false;
    if (!Inside(mapOffset, mapLength, forkLimit) || mapLength < kMapHeaderBytes + 2) return false;

    file.map.resize(mapLength);
    if (!ReadAt(file.fd, file.forkOffset + mapOffset, file.map.data(), mapLength)) return false;
    const uint8_t* map = file.map.data();
    uint64_t typeListOffset = Get16(map + 24, order);
    file.nameListOffset = Get16(map + 26, order);
    if (!Inside(typeListOffset, 2, mapLength)) return false;
    // The stored count is the number of types minus 1, so 0xFFFF (-1) means no types.
    uint64_t typeCount = static_cast<uint16_t>(Get16(map + typeListOffset, order) + 1);
    if (!Inside(typeListOffset + 2, typeCount * kTypeEntryBytes, mapLength)) return false;

    file.types.reserve(typeCount);
    for (uint64_t t = 0; t < typeCount; ++t) {
        const uint8_t* entry = map + typeListOffset + 2 + t * kTypeEntryBytes;
        Type type;
        type.code = Get32(entry, order);
        uint64_t count = static_cast<uint64_t>(Get16(entry + 4, order)) + 1;
        uint64_t listOffset = typeListOffset + Get16(entry + 6, order);
        if (!Inside(listOffset, count * kReferenceBytes, mapLength)) return false;
        type.references.reserve(count);
        for (uint64_t r = 0; r < count; ++r) {
            const uint8_t* p = map + listOffset + r * kReferenceBytes;
            Reference reference;
            reference.id = static_cast<int16_t>(Big16(p));
            reference.nameOffset = static_cast<int16_t>(Big16(p + 2));
            reference.attributes = p[4];
            reference.dataOffset = static_cast<uint32_t>(p[5]) << 16 | static_cast<uint32_t>(p[6]) << 8 | p[7];
            type.references.push_back(reference);
        }
        file.types.push_back(std::move(type));
    }
    return true;
}

// The counted string of a reference's name, or null when it has none or it lies outside the map.
const uint8_t* NameOf(const ResFile& file, const Reference& reference) {
    if (reference.nameOffset < 0) return nullptr;
    uint64_t offset = file.nameListOffset + static_cast<uint64_t>(reference.nameOffset);
    if (!Inside(offset, 1, file.map.size())) return nullptr;
    const uint8_t* name = file.map.data() + offset;
    if (!Inside(offset + 1, name[0], file.map.size())) return nullptr;
    return name;
}

// ---- loading ---------------------------------------------------------------------------------------

FWHandle* Load(ResFile& file, Reference& reference) {
    if (reference.handle) return reference.handle;
    uint8_t lengthBytes[4];
    if (!Inside(reference.dataOffset, 4, file.dataLength)) return nullptr;
    uint64_t at = file.forkOffset + file.dataOffset + reference.dataOffset;
    if (!ReadAt(file.fd, at, lengthBytes, 4)) return nullptr;
    uint32_t length = Big32(lengthBytes);
    if (length == 0 || length >= static_cast<uint32_t>(kFWRes_MaxResourceSize)) return nullptr;
    if (!Inside(reference.dataOffset + 4, length, file.dataLength)) return nullptr;
    FWHandle* handle = FWRes_NewHandle(static_cast<int32_t>(length));
    if (!handle) return nullptr;
    if (!ReadAt(file.fd, at + 4, handle->data, length)) {
        FWRes_DisposeHandle(handle);
        return nullptr;
    }
    reference.handle = handle;
    return handle;
}

// ---- opening ---------------------------------------------------------------------------------------

constexpr uint64_t kMacBinaryHeaderBytes = 128;

uint64_t RoundUp128(uint64_t n) { return (n + 127) / 128 * 128; }

bool ReadPrefix(const char* path, uint8_t* buffer, uint64_t n, uint64_t* fileSize) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) >= n &&
              ReadAt(fd, 0, buffer, n);
    if (ok && fileSize) *fileSize = static_cast<uint64_t>(info.st_size);
    close(fd);
    return ok;
}

int FreeSlot() {
    for (int i = 0; i < kFWRes_MaxFiles; ++i)
        if (!gSlots[i]) return i;
    return -1;
}

// Takes a slot for a file whose wrapper gave the fork offset; 0 with an error value on failure.
int16_t OpenFork(const char* path, uint64_t forkOffset, ByteOrder order) {
    int slot = FreeSlot();
    if (slot < 0) {
        gResError = kFWRes_TooManyFiles;
        return 0;
    }
    std::unique_ptr<ResFile> file;
    try {
        file = std::make_unique<ResFile>();
        file->path = std::string(path).substr(0, 255);
        file->fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (file->fd < 0 || fstat(file->fd, &info) != 0) return 0;
        file->forkOffset = forkOffset;
        if (!ReadFork(*file, static_cast<uint64_t>(info.st_size), order)) {
            gResError = kFWRes_NotFound;
            return 0;
        }
    } catch (const std::bad_alloc&) {
        gMemError = kFWRes_OutOfMemory;
        return 0;
    }
    for (Type& type : file->types)
        for (Reference& reference : type.references)
            if (reference.attributes & 0x04) Load(*file, reference);
    gSlots[slot] = file.release();
    gCurrentSlot = static_cast<int16_t>(slot);
    return static_cast<int16_t>(slot + 1);
}

}  // namespace

bool FWRes_IsMacBinary(const char* path) {
    uint8_t header[kMacBinaryHeaderBytes];
    if (!ReadPrefix(path, header, kMacBinaryHeaderBytes, nullptr)) return false;
    if (header[74] != 0 || header[82] != 0) return false;
    for (int i = 102; i <= 115; ++i)
        if (header[i] != 0) return false;
    return static_cast<int8_t>(header[1]) >= 0 && header[1] <= 63;
}

bool FWRes_IsAppleSingle(const char* path) {
    uint8_t header[26];
    if (!ReadPrefix(path, header, sizeof header, nullptr)) return false;
    if (Little32(header) != 0x00051600u || Little32(header + 4) != 0x00020000u) return false;
    for (int word = 2; word < 6; ++word)
        if (Little32(header + 4 * word) != 0) return false;
    return Little16(header + 24) != 0;
}

int16_t FWRes_OpenMacBinary(const char* path) {
    if (!FWRes_IsMacBinary(path)) return 0;
    uint8_t header[kMacBinaryHeaderBytes];
    uint64_t fileSize = 0;
    if (!ReadPrefix(path, header, kMacBinaryHeaderBytes, &fileSize)) return 0;
    uint64_t dataForkLength = Big32(header + 83);
    uint64_t secondaryHeaderLength = Big16(header + 120);
    uint64_t forkOffset = kMacBinaryHeaderBytes + RoundUp128(secondaryHeaderLength) + RoundUp128(dataForkLength);
    return OpenFork(path, forkOffset, ByteOrder::Big);
}

int16_t FWRes_OpenAppleSingle(const char* path) {
    if (!FWRes_IsAppleSingle(path)) return 0;
    uint8_t prefix[26];
    uint64_t fileSize = 0;
    if (!ReadPrefix(path, prefix, sizeof prefix, &fileSize)) return 0;
    uint64_t count = Little16(prefix + 24);
    if (!Inside(26, count * 12, fileSize)) {
        gResError = kFWRes_NotFound;
        return 0;
    }
    std::vector<uint8_t> entries(count * 12);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    bool ok = ReadAt(fd, 26, entries.data(), entries.size());
    close(fd);
    if (!ok) return 0;
    uint64_t forkOffset = 0;
    for (uint64_t e = 0; e < count; ++e) {
        uint32_t id = Little32(&entries[e * 12]);
        uint32_t offset = Little32(&entries[e * 12 + 4]);
        if (id == 2 && forkOffset == 0) forkOffset = offset;
        if (id == 1) forkOffset = offset;
    }
    return OpenFork(path, forkOffset, ByteOrder::Little);
}

int16_t FWRes_OpenFile(const char* path) {
    gResError = kFWRes_NoError;
    struct stat info;
    if (!path || stat(path, &info) != 0) return 0;
    int16_t reference = FWRes_OpenAppleSingle(path);
    if (reference > 0) return reference;
    reference = FWRes_OpenMacBinary(path);
    return reference > 0 ? reference : 0;
}

namespace {
std::string CountedText(const uint8_t* counted) {
    return counted ? std::string(reinterpret_cast<const char*>(counted + 1), counted[0]) : std::string();
}

// A plug-in's name as it may stand in a file name of the plug-in folder: no separators, no climbing
// out, no NUL or control characters.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}
}  // namespace

int16_t FWRes_OpenFileNamed(const uint8_t* path) {
    std::string text = CountedText(path);
    if (text.find('\0') != std::string::npos) {
        gResError = kFWRes_NotFound;
        return 0;
    }
    return FWRes_OpenFile(text.c_str());
}

int16_t FWRes_OpenPlugInFile(const uint8_t* name, int16_t kind) {
    std::string text = CountedText(name);
    if (kind != kFWRes_PlugInKind) return FWRes_OpenFileNamed(name);
    if (!IsPlainName(text)) {
        gResError = kFWRes_NotFound;
        return 0;
    }
    FS_Path folder;
    FS_GetFolderPath(kFS_ProgramFolder, folder);
    std::string path = tarvik_internal::NativeDirectoryPath(folder) + "OV Rivaded/" + text + ".rsrc";
    return FWRes_OpenFile(path.c_str());
}

void FWRes_Reset() {
    for (int16_t reference = 1; reference <= kFWRes_MaxFiles; ++reference) FWRes_CloseFile(reference);
    gCurrentSlot = 0;
    gResError = kFWRes_NoError;
}

int16_t FWRes_CloseFile(int16_t reference) {
    if (reference < 1 || reference > kFWRes_MaxFiles) return reference;
    ResFile*& slot = gSlots[reference - 1];
    if (!slot) return 0;
    delete slot;
    slot = nullptr;
    return reference;
}

int16_t FWRes_CurrentFile() { return static_cast<int16_t>(gCurrentSlot + 1); }

void FWRes_UseFile(int16_t reference) { gCurrentSlot = static_cast<int16_t>(reference - 1); }

int16_t FWRes_GetError() { return gResError; }
int16_t FWRes_GetMemError() { return gMemError; }

// ---- lookups ---------------------------------------------------------------------------------------

namespace {

Type* FindType(ResFile& file, uint32_t code) {
    for (Type& type : file.types)
        if (type.code == code) return &type;
    return nullptr;
}

Reference* FindId(Type& type, int16_t id) {
    for (Reference& reference : type.references)
        if (reference.id == id) return &reference;
    return nullptr;
}

FWHandle* GetInOneFile(ResFile* file, uint32_t type, int16_t id) {
    gResError = kFWRes_NoError;
    Type* found = file ? FindType(*file, type) : nullptr;
    Reference* reference = found ? FindId(*found, id) : nullptr;
    if (!reference) {
        gResError = kFWRes_NotFound;
        return nullptr;
    }
    return Load(*file, *reference);
}

}  // namespace

FWHandle* FWRes_GetResourceInCurrentFile(uint32_t type, int16_t id) {
    return GetInOneFile(CurrentFile(), type, id);
}

FWHandle* FWRes_GetResourceInFile(int16_t reference, uint32_t type, int16_t id) {
    return GetInOneFile(FileOf(reference), type, id);
}

FWHandle* FWRes_GetResource(uint32_t type, int16_t id) {
    for (int slot = kFWRes_MaxFiles - 1; slot >= 0; --slot) {
        ResFile* file = gSlots[slot];
        Type* found = file ? FindType(*file, type) : nullptr;
        Reference* reference = found ? FindId(*found, id) : nullptr;
        if (!reference) continue;
        FWHandle* handle = Load(*file, *reference);
        gResError = handle ? kFWRes_NoError : kFWRes_LoadFailed;   // a found resource clears an earlier miss
        return handle;
    }
    gResError = kFWRes_NotFound;
    return nullptr;
}

FWHandle* FWRes_GetIndexedResourceInCurrentFile(uint32_t type, int16_t index) {
    ResFile* file = CurrentFile();
    Type* found = file ? FindType(*file, type) : nullptr;
    if (!found || index < 1 || static_cast<size_t>(index) > found->references.size()) return nullptr;
    return Load(*file, found->references[static_cast<size_t>(index - 1)]);
}

FWHandle* FWRes_GetIndexedResource(uint32_t type, int16_t index) {
    if (index < 1) return nullptr;
    size_t remaining = static_cast<size_t>(index);
    for (ResFile* file : gSlots) {
        Type* found = file ? FindType(*file, type) : nullptr;
        if (!found) continue;
        if (remaining > found->references.size()) {
            remaining -= found->references.size();
            continue;
        }
        return Load(*file, found->references[remaining - 1]);
    }
    return nullptr;
}

FWHandle* FWRes_GetNamedResource(uint32_t type, const uint8_t* name) {
    ResFile* file = nullptr;
    for (ResFile* candidate : gSlots)
        if (candidate) {
            file = candidate;
            break;
        }
    Type* found = file && name ? FindType(*file, type) : nullptr;
    if (found) {
        for (Reference& reference : found->references) {
            const uint8_t* stored = NameOf(*file, reference);
            if (stored && stored[0] == name[0] && std::memcmp(stored + 1, name + 1, name[0]) == 0)
                return Load(*file, reference);
        }
    }
    gResError = kFWRes_NotFound;
    return nullptr;
}

bool FWRes_GetResourceInfo(FWHandle* handle, int16_t* id, uint32_t* type, uint8_t* name) {
    for (ResFile* file : gSlots) {
        if (!file || !handle) continue;
        for (Type& candidate : file->types) {
            for (Reference& reference : candidate.references) {
                if (reference.handle != handle) continue;
                if (id) *id = reference.id;
                if (type) *type = candidate.code;
                if (name) {
                    const uint8_t* stored = NameOf(*file, reference);
                    if (stored) std::memcpy(name, stored, 1u + stored[0]);
                    else name[0] = 0;
                }
                return true;
            }
        }
    }
    gResError = kFWRes_NotLoaded;
    return false;
}

void FWRes_DetachResource(FWHandle* handle) {
    bool held = false;
    for (ResFile* file : gSlots) {
        if (!file || !handle) continue;
        for (Type& type : file->types)
            for (Reference& reference : type.references)
                if (reference.handle == handle) {
                    reference.handle = nullptr;
                    held = true;
                }
    }
    if (!held) gMemError = kFWRes_NotLoaded;
}

void FWRes_ReleaseResource(FWHandle* handle) {
    FWRes_DetachResource(handle);
    FWRes_DisposeHandle(handle);
}

// ---- counting --------------------------------------------------------------------------------------

int16_t FWRes_CountTypesInCurrentFile() {
    ResFile* file = CurrentFile();
    if (!file) {
        gResError = kFWRes_NoCurrentFile;
        return -1;
    }
    return static_cast<int16_t>(file->types.size());
}

int16_t FWRes_CountTypes() {
    size_t count = 0;
    for (ResFile* file : gSlots)
        if (file) count += file->types.size();
    return static_cast<int16_t>(count);
}

void FWRes_GetIndexedTypeInCurrentFile(uint32_t* type, int16_t index) {
    ResFile* file = CurrentFile();
    if (!file) {
        gResError = kFWRes_NoCurrentFile;
        return;
    }
    if (type && index >= 1 && static_cast<size_t>(index) <= file->types.size())
        *type = file->types[static_cast<size_t>(index - 1)].code;
}

int16_t FWRes_CountResourcesInCurrentFile(uint32_t type) {
    ResFile* file = CurrentFile();
    Type* found = file ? FindType(*file, type) : nullptr;
    if (!found) {
        gResError = kFWRes_NotLoaded;
        return 0;
    }
    return static_cast<int16_t>(found->references.size());
}

int16_t FWRes_CountResources(uint32_t type) {
    size_t count = 0;
    bool any = false;
    for (ResFile* file : gSlots) {
        Type* found = file ? FindType(*file, type) : nullptr;
        if (!found) continue;
        any = true;
        count += found->references.size();
    }
    if (!any) {
        gResError = kFWRes_NotLoaded;
        return 0;
    }
    return static_cast<int16_t>(count);
}
