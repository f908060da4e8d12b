// Resource bytes from the open resource files: the lookup the library reads through, and a private
// copy of one resource (ResourceData).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class FWString;

// The bytes of one resource as stored (big-endian layout); data is null when the resource is missing.
// The bytes belong to the source and stay valid while it holds the resource.
struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Where the library finds resources. By default the open resource files, searched from the last
// opened (Rsrc_GetResource); tests may install an in-memory source. Process-wide, not thread-safe.
class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    virtual ResourceBytes Find(uint32_t type, int16_t id) = 0;
    // The resource's name as a counted string (length byte, up to 255 characters); false when missing.
    virtual bool GetName(uint32_t type, int16_t id, uint8_t name[256]) = 0;
};

void Rsrc_SetSource(ResourceSource* source);   // null: the open resource files again
ResourceSource* Rsrc_GetSource();
ResourceBytes Rsrc_FindBytes(uint32_t type, int16_t id);

// A source holding resources in memory.
class MemoryResourceSource final : public ResourceSource {
public:
    void Add(uint32_t type, int16_t id, std::vector<uint8_t> bytes, const char* name = "");
    void Remove(uint32_t type, int16_t id);
    ResourceBytes Find(uint32_t type, int16_t id) override;
    bool GetName(uint32_t type, int16_t id, uint8_t name[256]) override;

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> name;
    };
    std::map<std::pair<uint32_t, int16_t>, Entry> entries;
};

// A private heap copy of one resource's bytes. A missing resource leaves length 0 and data null.
struct ResourceData {
    int32_t id;
    uint32_t type;
    int32_t length;
    uint8_t* data;

    ResourceData(uint32_t type, int16_t id);
    // Also writes the first min(bufferLength, length) bytes of the copy into buffer.
    ResourceData(uint32_t type, int16_t id, void* buffer, int32_t bufferLength);
    ~ResourceData();
    ResourceData(const ResourceData&) = delete;
    ResourceData& operator=(const ResourceData&) = delete;

    uint8_t* GetData() const { return data; }
    int32_t GetLength() const { return length; }
};

// Number of ids from the smaller to the larger of id1 and id2 (both included) with a resource of type.
int32_t Rsrc_CountInRange(uint32_t type, int16_t id1, int16_t id2);
// Sets the string to the resource's name when the resource exists; otherwise leaves it.
void Rsrc_GetName(uint32_t type, int16_t id, FWString& string);

// The 32-bit value of a four-character code, first character in the high byte.
constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}
