// The program's own copied data ('OV..' types) and plain text ('TEXT') on the clipboard: one payload
// of any type beside one text, each replacing the previous one of its kind.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/util/FWString.h"
#include "util/ResourceData.h"

inline constexpr uint32_t kClipText = FourCC("TEXT");
// One 32-bit value (the image analysis window's cell): a marker 100 in the machine's byte order,
// then the value's four bytes, most significant first.
inline constexpr uint32_t kClipValue = FourCC("FRBE");
inline constexpr int32_t kClipValueBytes = 4 + 4;
inline constexpr uint32_t kClipValueMarker = 100;

// A payload item: type, length and its own heap copy of the bytes.
class OVClipboardData {
public:
    OVClipboardData() = default;
    OVClipboardData(uint32_t type, int32_t length, const void* bytes);
    virtual ~OVClipboardData();
    OVClipboardData(const OVClipboardData&) = delete;
    OVClipboardData& operator=(const OVClipboardData&) = delete;

    uint32_t type = 0;
    int32_t length = 0;
    uint8_t* data = nullptr;
};

// Where the clipboard items live: at most one payload and one text. The program installs the
// framework clipboard behind this; the default keeps both in this process. Process-wide, user-interface
// thread only.
class ClipboardHost {
public:
    virtual ~ClipboardHost() = default;
    virtual void PutText(const char* bytes, uint32_t length) = 0;
    virtual void PutPayload(std::unique_ptr<OVClipboardData> item) = 0;   // replaces any payload
    virtual const FWString* FindText() = 0;                               // null when none
    virtual const OVClipboardData* FindPayload() = 0;                     // null when none
    virtual void Clear() = 0;
};
void Clip_SetHost(ClipboardHost* host);   // null restores the in-process clipboard

void Clip_Put(uint32_t type, const void* bytes, int32_t length);
bool Clip_Has(uint32_t type);
int32_t Clip_GetSize(uint32_t type);   // 0 when there is no item of that type
void Clip_Clear();

// A private copy of the clipboard's item of a type; empty when there is none.
struct ClipboardContents {
    explicit ClipboardContents(uint32_t type);
    ~ClipboardContents();
    ClipboardContents(const ClipboardContents&) = delete;
    ClipboardContents& operator=(const ClipboardContents&) = delete;

    uint32_t type;
    int32_t length = 0;
    uint8_t* data = nullptr;
};

// Puts the value as the 'FRBE' item.
void Clip_PutValue(int32_t value);
// The value of the clipboard's 'FRBE' item; false (out untouched) when there is none, it is shorter
// than 8 bytes or its marker is not 100.
bool Clip_GetValue(int32_t* out);
