// File streams of the plug-in interface: raw bytes and big-endian numbers on a Strm_FileStream.
#include "framework/plugin_api/ApiFileRef.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/tarvik/Strm_FileStream.h"

#include <memory>

namespace {

Strm_FileStream* Stream(OV_Stream stream) { return reinterpret_cast<Strm_FileStream*>(stream); }

void DeleteStream(void* object) { delete static_cast<Strm_FileStream*>(object); }

// Runs a stream operation; any exception of the stream layer gives -1.
template <typename Operation>
int Guarded(OV_Stream stream, Operation operation) {
    if (stream == nullptr) return -1;
    try {
        Strm_DataStream data(*Stream(stream));
        operation(data);
        return 0;
    } catch (...) {
        return -1;
    }
}

template <typename Value, typename Read>
int ReadValue(OV_Stream stream, Value* out, Read read) {
    if (out == nullptr) return -1;
    Value value{};
    int result = Guarded(stream, [&](Strm_DataStream& data) { value = Value(read(data)); });
    if (result == 0) *out = value;
    return result;
}

}  // namespace

extern "C" {

OV_Stream OV_OpenFileStream(OV_FileRef file, int mode) {
    if (file == nullptr || mode < kStrm_Read || mode > kStrm_ReadWrite) return nullptr;
    try {
        const auto& record = *reinterpret_cast<OV_FileRefRecord*>(file);
        Api_ExtensionRegistration registration(record);
        FS_Path path;
        Api_FileRefToPath(record, path);
        auto stream = std::make_unique<Strm_FileStream>(path, mode);
        Api_RememberObject(stream.get(), DeleteStream);
        return reinterpret_cast<OV_Stream>(stream.release());
    } catch (...) {
        return nullptr;
    }
}

int OV_SetStreamPosition(OV_Stream stream, int position) {
    if (position < 0) return -1;
    return Guarded(stream, [&](Strm_DataStream& data) { data.GetStream().SetPosition(uint64_t(position)); });
}

int OV_GetStreamPosition(OV_Stream stream) {
    if (stream == nullptr) return -1;
    try {
        return int(Stream(stream)->GetPosition());
    } catch (...) {
        return -1;
    }
}

int OV_GetStreamSize(OV_Stream stream) {
    if (stream == nullptr) return -1;
    try {
        return int(Stream(stream)->GetSize());
    } catch (...) {
        return -1;
    }
}

int OV_ReadStream(OV_Stream stream, void* buffer, int* count) {
    if (stream == nullptr || count == nullptr || buffer == nullptr || *count < 0) return -1;
    int result = Guarded(stream, [&](Strm_DataStream& data) { data.GetStream().Read(buffer, uint64_t(*count)); });
    if (result != 0) *count = 0;
    return result;
}

int OV_WriteStream(OV_Stream stream, const void* buffer, int* count) {
    if (stream == nullptr || count == nullptr || buffer == nullptr || *count < 0) return -1;
    int result = Guarded(stream, [&](Strm_DataStream& data) { data.GetStream().Write(buffer, uint64_t(*count)); });
    if (result != 0) *count = 0;
    return result;
}

int OV_WriteUInt8(OV_Stream stream, int value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteUInt8(uint8_t(value)); });
}

int OV_WriteSInt16(OV_Stream stream, int value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteUInt16(uint16_t(value)); });
}

int OV_WriteUInt16(OV_Stream stream, int value) { return OV_WriteSInt16(stream, value); }

int OV_WriteSInt32(OV_Stream stream, int value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteUInt32(uint32_t(value)); });
}

int OV_WriteUInt32(OV_Stream stream, unsigned value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteUInt32(value); });
}

int OV_WriteFloat32(OV_Stream stream, float value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteFloat32(value); });
}

int OV_WriteFloat64(OV_Stream stream, double value) {
    return Guarded(stream, [&](Strm_DataStream& data) { data.WriteFloat64(value); });
}

int OV_ReadUInt8(OV_Stream stream, unsigned char* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return data.ReadUInt8(); });
}

int OV_ReadSInt16(OV_Stream stream, short* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return int16_t(data.ReadUInt16()); });
}

int OV_ReadUInt16(OV_Stream stream, uint16_t* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return data.ReadUInt16(); });
}

int OV_ReadSInt32(OV_Stream stream, int* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return int32_t(data.ReadUInt32()); });
}

int OV_ReadUInt32(OV_Stream stream, unsigned* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return data.ReadUInt32(); });
}

int OV_ReadFloat32(OV_Stream stream, float* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return data.ReadFloat32(); });
}

int OV_ReadFloat64(OV_Stream stream, double* value) {
    return ReadValue(stream, value, [](Strm_DataStream& data) { return data.ReadFloat64(); });
}

}  // extern "C"
