// The numbered exception, stored file references, four-character codes, the same-file test and counted strings.
#include "framework/plugin_api/ApiStreams.h"

#include "framework/tarvik/FS_DateTime.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/FS_FileSystem.h"

#include <cstdio>
#include <cstring>
#include <vector>

OV_Exception::OV_Exception(int32_t number, bool flag) : FWException(buffer), errorNumber(number) {
    std::snprintf(buffer, sizeof buffer, "an error (%d) occurred", static_cast<int>(number));
    reported = flag;
}

OV_Exception::OV_Exception(const OV_Exception& other) : FWException(buffer), errorNumber(other.errorNumber) {
    std::memcpy(buffer, other.buffer, sizeof buffer);
    reported = other.reported;
}

OV_Exception& OV_Exception::operator=(const OV_Exception& other) {
    std::memcpy(buffer, other.buffer, sizeof buffer);
    message = buffer;
    reported = other.reported;
    errorNumber = other.errorNumber;
    return *this;
}

namespace {
void RequireLeft(Strm_Stream& stream, uint64_t n) {
    const uint64_t size = stream.GetSize(), position = stream.GetPosition();
    if (position > size || n > size - position) throw FS_EndOfDataX();
}
}  // namespace

void Api_WritePath(Strm_Stream& s, const FS_Path& path) {
    Strm_WriteUInt32(s, path.GetFileType());
    Strm_WriteUInt32(s, path.GetNumNames());
    for (uint32_t i = 0; i < path.GetNumNames(); ++i) {
        const FWString& name = path.GetName(i);
        Strm_WriteUInt32(s, name.GetLength());
        if (name.GetLength()) s.Write(name.GetText(), name.GetLength());
    }
}

void Api_ReadPath(Strm_Stream& s, FS_Path& path) {
    path.Clear();
    path.SetFileType(Strm_ReadUInt32(s));
    const uint32_t count = Strm_ReadUInt32(s);
    if (count > kApiMaxPathNames) throw FS_EndOfDataX();
    RequireLeft(s, uint64_t(count) * 4);
    std::vector<char> text;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = Strm_ReadUInt32(s);
        if (length > kApiMaxPathNameBytes) throw FS_EndOfDataX();
        RequireLeft(s, length);
        text.resize(length);
        if (length) s.Read(text.data(), length);
        FWDynamicString name(length ? text.data() : "", length);
        path.AppendName(name);
    }
}

void Api_WriteFourCC(Strm_Stream& s, const uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) Strm_WriteUInt8(s, bytes[i]);
}

void Api_ReadFourCC(Strm_Stream& s, uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) bytes[i] = Strm_ReadUInt8(s);
}

bool Api_IsSameFile(const FS_Path& a, const FS_Path& b) {
    if (!FS_FileExists(a) || !FS_FileExists(b)) return false;
    if (FS_GetFileSize(a) != FS_GetFileSize(b)) return false;
    FS_DateTime timeA, timeB;
    FS_GetModificationTime(a, timeA);
    FS_GetModificationTime(b, timeB);
    return timeA.IsEqual(timeB);
}

void Api_CountedToString(const uint8_t* counted, FWString& string) {
    string.Assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

namespace {
void ToCounted(const FWString& string, uint8_t* buffer, uint32_t capacity) {
    const uint32_t n = string.GetLength() < capacity ? string.GetLength() : capacity;
    buffer[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(buffer + 1, string.GetText(), n);
}
}  // namespace

void Api_StringToCounted255(const FWString& s, uint8_t* buffer) { ToCounted(s, buffer, 255); }
void Api_StringToCounted63(const FWString& s, uint8_t* buffer) { ToCounted(s, buffer, 63); }
void Api_StringToCounted31(const FWString& s, uint8_t* buffer) { ToCounted(s, buffer, 31); }
void Api_StringToCounted15(const FWString& s, uint8_t* buffer) { ToCounted(s, buffer, 15); }
