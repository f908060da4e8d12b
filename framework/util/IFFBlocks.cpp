// The standard IFF blocks: groups, versions, signatures, texts, file references and object ids.
#include "framework/util/IFFBlocks.h"

#include "framework/util/PersistentObj.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kBlockVersion = 1;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// The range of ids written since the registry block, and where its fields stand.
struct WrittenIds {
    uint32_t lowest = 0;
    uint32_t highest = 0;
    uint32_t fieldPosition = 0;
};
WrittenIds gWritten;

uint32_t OpenExpected(FWStream& stream, IFFDispatcher& dispatcher, IFFTag expected) {
    uint32_t size;
    if (dispatcher.OpenBlock(stream, size) != expected) throw IFFUnexpectedIFF();
    return size;
}

void ReadBlockVersion(FWStream& stream) {
    if (stream.ReadUInt8() != kBlockVersion) throw IFFUnknownVersion();
}

uint32_t BytesLeft(FWStream& stream) {
    uint32_t size = stream.GetSize();
    uint32_t position = stream.GetPosition();
    return size > position ? size - position : 0;
}

void ReadAll(FWStream& stream, void* buffer, uint32_t n) {
    if (n > 0 && stream.Read(buffer, n) < n) throw FWReadFailedException();
}

// Opens a 'strg' block up to its characters and returns their count. The size is checked against the
// stream before anything is allocated for the text.
uint32_t OpenStringBlock(FWStream& stream, IFFDispatcher& dispatcher, uint32_t& size) {
    size = OpenExpected(stream, dispatcher, kIFFString);
    if (size < 1 || size > BytesLeft(stream)) throw IFFUnexpectedSize();
    ReadBlockVersion(stream);
    return size - 1;
}

void WriteStringBlock(FWStream& stream, IFFDispatcher& dispatcher, const char* text, uint32_t n) {
    dispatcher.BeginBlock(stream, kIFFString);
    stream.WriteUInt8(kBlockVersion);
    if (n > 0) stream.Write(text, n);
    dispatcher.EndBlock(stream, kIFFString);
}

template <typename Assign>
void ReadWholeString(FWStream& stream, IFFDispatcher& dispatcher, Assign assign) {
    uint32_t size;
    uint32_t n = OpenStringBlock(stream, dispatcher, size);
    std::vector<char> text(n);   // bounded by the bytes the stream holds
    ReadAll(stream, text.data(), n);
    dispatcher.CloseBlock(stream, kIFFString, size);
    assign(n ? text.data() : "", n);
}

void WriteFixed(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag, uint32_t value) {
    dispatcher.BeginBlock(stream, tag);
    stream.WriteUInt32(value);
    dispatcher.EndBlock(stream, tag);
}

uint32_t ReadFixed(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag) {
    uint32_t size = OpenExpected(stream, dispatcher, tag);
    if (size != 4) throw IFFUnexpectedSize();
    uint32_t value = stream.ReadUInt32();
    dispatcher.CloseBlock(stream, tag, size);
    return value;
}

}  // namespace

void IFF_BeginForm(FWStream& stream, IFFDispatcher& dispatcher, IFFTag formType) {
    dispatcher.BeginBlock(stream, kIFFForm);
    stream.WriteUInt32(formType);
}

void IFF_EndForm(FWStream& stream, IFFDispatcher& dispatcher) {
    dispatcher.EndBlock(stream, kIFFForm);
}

IFFTag IFF_OpenForm(FWStream& stream, IFFDispatcher& dispatcher, uint32_t& size) {
    size = OpenExpected(stream, dispatcher, kIFFForm);
    if (size < 4) throw IFFUnexpectedSize();   // no room for the form type
    return stream.ReadUInt32();
}

void IFF_CloseForm(FWStream& stream, IFFDispatcher& dispatcher, uint32_t size) {
    dispatcher.CloseBlock(stream, kIFFForm, size);
}

void IFF_SkipBlock(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag, uint32_t size) {
    FWU_SkipBytes(stream, size);
    dispatcher.CloseBlock(stream, tag, size);
}

void IFF_WriteVersion(FWStream& stream, IFFDispatcher& dispatcher, uint32_t version) {
    WriteFixed(stream, dispatcher, kIFFVersion, version);
}

uint32_t IFF_ReadVersion(FWStream& stream, IFFDispatcher& dispatcher) {
    return ReadFixed(stream, dispatcher, kIFFVersion);
}

void IFF_WriteSignature(FWStream& stream, IFFDispatcher& dispatcher, IFFTag signature) {
    WriteFixed(stream, dispatcher, kIFFSignature, signature);
}

IFFTag IFF_ReadSignature(FWStream& stream, IFFDispatcher& dispatcher) {
    return ReadFixed(stream, dispatcher, kIFFSignature);
}

void IFF_WriteCString(FWStream& stream, IFFDispatcher& dispatcher, const char* text) {
    WriteStringBlock(stream, dispatcher, text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

void IFF_WriteString(FWStream& stream, IFFDispatcher& dispatcher, const FWString& text) {
    WriteStringBlock(stream, dispatcher, text.GetText(), text.GetLength());
}

void IFF_WriteStdString(FWStream& stream, IFFDispatcher& dispatcher, const std::string& text) {
    WriteStringBlock(stream, dispatcher, text.data(), static_cast<uint32_t>(text.size()));
}

void IFF_ReadCString(FWStream& stream, IFFDispatcher& dispatcher, char* buffer, uint32_t capacity) {
    uint32_t size;
    uint32_t n = OpenStringBlock(stream, dispatcher, size);
    uint32_t kept = n < capacity ? n : capacity;
    ReadAll(stream, buffer, kept);
    buffer[kept] = 0;
    FWU_SkipBytes(stream, n - kept);
    dispatcher.CloseBlock(stream, kIFFString, size);
}

void IFF_ReadString(FWStream& stream, IFFDispatcher& dispatcher, FWString& text) {
    ReadWholeString(stream, dispatcher, [&](const char* bytes, uint32_t n) { text.Assign(bytes, n); });
}

void IFF_ReadStdString(FWStream& stream, IFFDispatcher& dispatcher, std::string& text) {
    ReadWholeString(stream, dispatcher, [&](const char* bytes, uint32_t n) { text.assign(bytes, n); });
}

void IFF_WriteFileRef(FWStream& stream, IFFDispatcher& dispatcher, const FWFilePath& path) {
    dispatcher.BeginBlock(stream, kIFFFileRef);
    stream.WriteUInt8(kBlockVersion);
    IFF_WriteString(stream, dispatcher, path);
    stream.WriteUInt8(static_cast<uint8_t>(path.GetSeparator()));
    dispatcher.EndBlock(stream, kIFFFileRef);
}

void IFF_ReadFileRef(FWStream& stream, IFFDispatcher& dispatcher, FWFilePath& path) {
    uint32_t size = OpenExpected(stream, dispatcher, kIFFFileRef);
    ReadBlockVersion(stream);
    FWDynamicString text;
    IFF_ReadString(stream, dispatcher, text);
    char separator = static_cast<char>(stream.ReadUInt8());
    dispatcher.CloseBlock(stream, kIFFFileRef, size);
    path.AssignCString(text.GetText());
    path.AdoptSeparator(separator);
}

void IFF_WriteObjectId(FWStream& stream, IFFDispatcher& dispatcher, uint32_t id) {
    WriteFixed(stream, dispatcher, kIFFObjectId, id);
    if (gWritten.lowest == kAllOnes) {
        gWritten.lowest = gWritten.highest = id;
    } else if (id < gWritten.lowest) {
        gWritten.lowest = id;
    } else if (id > gWritten.highest) {
        gWritten.highest = id;
    }
}

uint32_t IFF_ReadObjectId(FWStream& stream, IFFDispatcher& dispatcher) {
    uint32_t size = OpenExpected(stream, dispatcher, kIFFObjectId);
    uint32_t id = stream.ReadUInt32();
    dispatcher.CloseBlock(stream, kIFFObjectId, size);
    return id;
}

void IFF_BeginObjectRegistry(FWStream& stream, IFFDispatcher& dispatcher) {
    dispatcher.BeginBlock(stream, kIFFObjectRegistry);
    stream.WriteUInt8(kBlockVersion);
    gWritten.fieldPosition = stream.GetPosition();
    // The two fields are patched after the objects; they read as "none written" until then.
    stream.WriteUInt32(kAllOnes);
    stream.WriteUInt32(kAllOnes);
    dispatcher.EndBlock(stream, kIFFObjectRegistry);
    gWritten.lowest = gWritten.highest = kAllOnes;
}

void IFF_PatchObjectRegistry(FWStream& stream) {
    FWStreamPositionSaver saver(stream);
    stream.SetPosition(gWritten.fieldPosition);
    stream.WriteUInt32(gWritten.lowest);
    stream.WriteUInt32(gWritten.highest);
}

uint32_t IFF_ReadObjectRegistry(FWStream& stream, IFFDispatcher& dispatcher) {
    uint32_t size = OpenExpected(stream, dispatcher, kIFFObjectRegistry);
    ReadBlockVersion(stream);
    uint32_t lowest = stream.ReadUInt32();
    uint32_t highest = stream.ReadUInt32();
    dispatcher.CloseBlock(stream, kIFFObjectRegistry, size);
    return FWU_BeginIdTranslation(lowest, highest);
}

void IFF_EndObjectRegistry() {
    FWU_FinishLoadAll();
    FWU_EndIdTranslation();
}
