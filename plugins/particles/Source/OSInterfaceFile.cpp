#include "plugins/particles/Source/OSInterfaceFile.h"

#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/PlugInError.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>

namespace spindrel {

namespace {

constexpr const char* kSource = "Source\\OSInterfaceFile";
constexpr uint32_t kPreferencesType = 0x54454D50u;   // 'TEMP'
constexpr const char* kPreferencesName = "SpindrelBasic Preferences";

void PutInt32(uint8_t* at, int32_t value) {
    auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

std::array<uint8_t, kPreferenceRecordSize> BuildDefaults() {
    std::array<uint8_t, kPreferenceRecordSize> r{};
    r[0] = 0xFF;                       // preview background: byte 0 unused, then red, green, blue
    PutInt32(&r[4], 0);
    PutInt32(&r[8], 1);
    PutInt32(&r[12], 1);
    PutInt32(&r[16], 10000);
    PutInt32(&r[20], 100);
    PutInt32(&r[24], 2);
    PutInt32(&r[28], 0);
    std::memcpy(&r[32], "10.0", 4);    // 20-byte text, zero-filled
    double step = 0.1;
    uint64_t bits;
    std::memcpy(&bits, &step, 8);
    for (int i = 0; i < 8; ++i) r[56 + i] = uint8_t(bits >> (8 * i));
    PutInt32(&r[64], 1);
    const int32_t groups[8] = {15, 2, 2, 2, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) PutInt32(&r[68 + 4 * i], groups[i]);
    const int32_t flags[11] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 11; ++i) PutInt32(&r[108 + 4 * i], flags[i]);
    PutInt32(&r[152], 20000);
    return r;
}

const std::array<uint8_t, kPreferenceRecordSize> kDefaults = BuildDefaults();

// The folder that holds the host's home folder; null without a home.
OV_DirectoryRef PreviewRoot() {
    OV_DirectoryRef d = host::OV_GetHomeDirectory();
    if (d == nullptr) return nullptr;
    host::OV_RemoveLastDirectoryName(d);
    return d;
}

OV_FileRef PreferencesRef() {
    OV_DirectoryRef folder = host::OV_GetPreferencesDirectory();
    if (folder == nullptr) return nullptr;
    OV_FileRef file = host::OV_MakeFileRef(folder, kPreferencesName, kPreferencesType, "");
    host::OV_DestroyDirectoryRef(folder);
    return file;
}

}  // namespace

const uint8_t* DefaultPreferenceRecord() { return kDefaults.data(); }

int32_t OSInterfaceFile_c::OpenFile(OV_FileRef file, OV_Stream* stream, int32_t mode, int32_t deleteFirst) {
    if (stream == nullptr) return -1;
    *stream = nullptr;
    if (file == nullptr) return -1;
    if (deleteFirst) host::OV_DeleteFile(file);
    *stream = host::OV_OpenFileStream(file, mode);
    return *stream ? 0 : -1;
}

int32_t OSInterfaceFile_c::DeleteFileByRef(OV_FileRef file) {
    host::OV_DeleteFile(file);
    return 0;
}

int32_t OSInterfaceFile_c::CloseFile(OV_FileRef file, OV_Stream stream) {
    if (stream) host::OV_CloseStream(stream);
    if (file) host::OV_DestroyFileRef(file);
    return 0;
}

int32_t OSInterfaceFile_c::WriteBytes(int32_t* count, const void* data, OV_Stream stream) {
    int n = *count;
    int32_t result = host::OV_WriteStream(stream, data, &n);
    *count = n;
    return result == 0 ? 0 : -1;
}

int32_t OSInterfaceFile_c::ReadBytes(int32_t* count, void* buffer, OV_Stream stream) {
    int n = *count;
    int32_t result = host::OV_ReadStream(stream, buffer, &n);
    *count = n;
    return result == 0 ? 0 : -1;
}

int32_t OSInterfaceFile_c::SetPosition(OV_Stream stream, int32_t position) {
    return host::OV_SetStreamPosition(stream, position) == 0 ? 0 : -1;
}

int32_t OSInterfaceFile_c::WriteText(int32_t, OV_Stream stream, const char* text) {
    if (text == nullptr) return 0;
    const char* rest = text;
    int32_t left = int32_t(std::strlen(text));
    while (left > 0) {
        int32_t count = left;
        if (WriteBytes(&count, rest, stream) != 0 || count <= 0) return RecordError(-1, kSource, __LINE__, 1);
        rest += count;
        left -= count;
    }
    return 0;
}

int32_t OSInterfaceFile_c::MakePreviewFileRef(OV_FileRef* out, const char* subfolder, const char* name,
                                              uint32_t type) {
    if (out == nullptr) return -1;
    *out = nullptr;
    if (!IsSafePreviewFolderName(subfolder)) return RecordError(-1, kSource, __LINE__);
    OV_DirectoryRef d = PreviewRoot();
    if (d == nullptr) return -1;
    host::OV_AppendDirectoryName(d, "SLBasicPreviews");
    host::OV_AppendDirectoryName(d, subfolder);
    *out = host::OV_MakeFileRef(d, name, type, "");
    host::OV_DestroyDirectoryRef(d);
    return 0;
}

int32_t OSInterfaceFile_c::CreatePreviewFolder(const char* subfolder) {
    if (!IsSafePreviewFolderName(subfolder)) return RecordError(-1, kSource, __LINE__);
    OV_DirectoryRef d = PreviewRoot();
    if (d == nullptr) return 0;
    int32_t result = 0;
    if (host::OV_AppendDirectoryName(d, "SLBasicPreviews") != 0 || host::OV_CreateDirectory(d) != 0)
        result = -1;
    else if (host::OV_AppendDirectoryName(d, subfolder) != 0 || host::OV_CreateDirectory(d) != 0)
        result = -1;
    host::OV_DestroyDirectoryRef(d);
    return result;
}

int32_t OSInterfaceFile_c::MakeTempFileRef(OV_FileRef* out, const char* name, uint32_t type) {
    if (out == nullptr) return -1;
    *out = nullptr;
    OV_DirectoryRef d = host::OV_GetTemporaryDirectory();
    if (d == nullptr) return -1;
    *out = host::OV_MakeFileRef(d, name, type, "tmp");
    host::OV_DestroyDirectoryRef(d);
    return 0;
}

void OSInterfaceFile_c::ReadPreferences(uint8_t record[kPreferenceRecordSize]) {
    bool ok = false;
    OV_FileRef file = PreferencesRef();
    if (file != nullptr) {
        OV_Stream stream = host::OV_OpenFileStream(file, 0);
        if (stream != nullptr) {
            // Read into a copy so that a short file leaves nothing half-written in the record.
            uint8_t image[kPreferenceRecordSize];
            int32_t count = kPreferenceRecordSize;
            ok = ReadBytes(&count, image, stream) == 0 && count == kPreferenceRecordSize &&
                 host::OV_GetStreamSize(stream) == kPreferenceRecordSize;
            if (ok) std::memcpy(record, image, kPreferenceRecordSize);
            CloseFile(file, stream);
        } else {
            stream = host::OV_OpenFileStream(file, 1);
            if (stream != nullptr) {
                int32_t count = kPreferenceRecordSize;
                WriteBytes(&count, kDefaults.data(), stream);
            }
            CloseFile(file, stream);
        }
    }
    if (!ok) std::memcpy(record, kDefaults.data(), kPreferenceRecordSize);
}

void OSInterfaceFile_c::WritePreferences(const uint8_t record[kPreferenceRecordSize]) {
    OV_FileRef file = PreferencesRef();
    if (file == nullptr) return;
    OV_Stream stream = host::OV_OpenFileStream(file, 1);
    if (stream == nullptr) {
        host::OV_DestroyFileRef(file);
        return;
    }
    int32_t count = kPreferenceRecordSize;
    WriteBytes(&count, record, stream);
    CloseFile(file, stream);
}

bool IsSafePreviewFolderName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    size_t n = std::strlen(name);
    if (n > 63 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::string SafePreviewFolderName(const char* name) {
    if (IsSafePreviewFolderName(name)) return name;
    // A fresh name: the clock and the process make it unlikely to meet another system's folder.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long digits = (unsigned long)(now.tv_sec % 100000) * 10000ul + (unsigned long)(now.tv_nsec / 100000);
    digits = digits * 31ul + (unsigned long)getpid();
    return "Preview" + std::to_string(digits % 1000000000ul);
}

}  // namespace spindrel
