// Resource bytes from the open resource files: the lookup the library reads through, and a private
// copy of one resource (ResourceData).
#include "util/ResourceData.h"

#include <cstring>

#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWString.h"

namespace {

// The program's open resource files; the framework keeps the data.
class OpenResourceFiles final : public ResourceSource {
public:
    ResourceBytes Find(uint32_t type, int16_t id) override {
        Rsrc_Handle handle = Rsrc_GetResource(type, id);
        if (!handle || Rsrc_ResError() != 0 || !handle->data || handle->size < 0) return {};
        return ResourceBytes{static_cast<const uint8_t*>(handle->data), size_t(handle->size)};
    }
    bool GetName(uint32_t type, int16_t id, uint8_t name[256]) override {
        Rsrc_Handle handle = Rsrc_GetResource(type, id);
        if (!handle || Rsrc_ResError() != 0) return false;
        int32_t foundId = 0;
        uint32_t foundType = 0;
        name[0] = 0;
        Rsrc_GetResInfo(handle, &foundId, &foundType, name);
        return Rsrc_ResError() == 0;
    }
};

OpenResourceFiles gOpenFiles;
ResourceSource* gSource = &gOpenFiles;   // process-wide, not thread-safe

}  // namespace

void Rsrc_SetSource(ResourceSource* source) { gSource = source ? source : &gOpenFiles; }
ResourceSource* Rsrc_GetSource() { return gSource; }
ResourceBytes Rsrc_FindBytes(uint32_t type, int16_t id) { return gSource->Find(type, id); }

void MemoryResourceSource::Add(uint32_t type, int16_t id, std::vector<uint8_t> bytes, const char* name) {
    Entry e;
    e.bytes = std::move(bytes);
    const size_t n = name ? strnlen(name, 255) : 0;
    e.name.assign(name, name + n);
    entries[{type, id}] = std::move(e);
}

void MemoryResourceSource::Remove(uint32_t type, int16_t id) { entries.erase({type, id}); }

ResourceBytes MemoryResourceSource::Find(uint32_t type, int16_t id) {
    auto it = entries.find({type, id});
    if (it == entries.end()) return {};
    static const uint8_t kNoBytes = 0;   // an empty resource exists: its data is not null
    const std::vector<uint8_t>& b = it->second.bytes;
    return ResourceBytes{b.empty() ? &kNoBytes : b.data(), b.size()};
}

bool MemoryResourceSource::GetName(uint32_t type, int16_t id, uint8_t name[256]) {
    auto it = entries.find({type, id});
    if (it == entries.end()) return false;
    name[0] = static_cast<uint8_t>(it->second.name.size());
    if (!it->second.name.empty()) std::memcpy(name + 1, it->second.name.data(), it->second.name.size());
    return true;
}

ResourceData::ResourceData(uint32_t type, int16_t id) : id(id), type(type), length(0), data(nullptr) {
    const ResourceBytes bytes = gSource->Find(type, id);
    if (!bytes.data || bytes.size == 0 || bytes.size > size_t(INT32_MAX)) return;
    data = new uint8_t[bytes.size];
    std::memcpy(data, bytes.data, bytes.size);
    length = static_cast<int32_t>(bytes.size);
}

ResourceData::ResourceData(uint32_t type, int16_t id, void* buffer, int32_t bufferLength) : ResourceData(type, id) {
    if (buffer && data && bufferLength > 0) std::memcpy(buffer, data, size_t(bufferLength < length ? bufferLength : length));
}

ResourceData::~ResourceData() { delete[] data; }

int32_t Rsrc_CountInRange(uint32_t type, int16_t id1, int16_t id2) {
    const int32_t low = id1 < id2 ? id1 : id2, high = id1 < id2 ? id2 : id1;
    int32_t n = 0;
    for (int32_t id = low; id <= high; ++id)
        if (gSource->Find(type, static_cast<int16_t>(id)).data) ++n;
    return n;
}

void Rsrc_GetName(uint32_t type, int16_t id, FWString& string) {
    uint8_t name[256];
    if (gSource->Find(type, id).data && gSource->GetName(type, id, name))
        string.Assign(reinterpret_cast<const char*>(name + 1), name[0]);
}
