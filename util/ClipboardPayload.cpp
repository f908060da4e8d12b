// The program's own copied data and plain text on the clipboard.
#include "util/ClipboardPayload.h"

#include <cstring>

OVClipboardData::OVClipboardData(uint32_t type, int32_t length, const void* bytes) : type(type) {
    if (length <= 0) return;
    data = new uint8_t[size_t(length)];
    if (bytes) std::memcpy(data, bytes, size_t(length));
    else std::memset(data, 0, size_t(length));
    this->length = length;
}

OVClipboardData::~OVClipboardData() { delete[] data; }

namespace {

class InProcessClipboard final : public ClipboardHost {
public:
    void PutText(const char* bytes, uint32_t length) override { text = std::make_unique<FWDynamicString>(bytes, length); }
    void PutPayload(std::unique_ptr<OVClipboardData> item) override { payload = std::move(item); }
    const FWString* FindText() override { return text.get(); }
    const OVClipboardData* FindPayload() override { return payload.get(); }
    void Clear() override {
        text.reset();
        payload.reset();
    }

private:
    std::unique_ptr<FWDynamicString> text;
    std::unique_ptr<OVClipboardData> payload;
};

InProcessClipboard gInProcess;
ClipboardHost* gHost = &gInProcess;   // process-wide, not thread-safe

const OVClipboardData* PayloadOf(uint32_t type) {
    const OVClipboardData* item = gHost->FindPayload();
    return item && item->type == type ? item : nullptr;
}

}  // namespace

void Clip_SetHost(ClipboardHost* host) { gHost = host ? host : &gInProcess; }

void Clip_Put(uint32_t type, const void* bytes, int32_t length) {
    if (length < 0) length = 0;
    if (type == kClipText) gHost->PutText(static_cast<const char*>(bytes), bytes ? uint32_t(length) : 0);
    else gHost->PutPayload(std::make_unique<OVClipboardData>(type, length, bytes));
}

bool Clip_Has(uint32_t type) { return type == kClipText ? gHost->FindText() != nullptr : PayloadOf(type) != nullptr; }

int32_t Clip_GetSize(uint32_t type) {
    if (type == kClipText) {
        const FWString* text = gHost->FindText();
        return text ? int32_t(text->GetLength()) : 0;
    }
    const OVClipboardData* item = PayloadOf(type);
    return item ? item->length : 0;
}

void Clip_Clear() { gHost->Clear(); }

ClipboardContents::ClipboardContents(uint32_t type) : type(type) {
    const uint8_t* bytes = nullptr;
    int32_t n = 0;
    if (type == kClipText) {
        if (const FWString* text = gHost->FindText()) {
            bytes = reinterpret_cast<const uint8_t*>(text->GetText());
            n = int32_t(text->GetLength());
        }
    } else if (const OVClipboardData* item = PayloadOf(type)) {
        bytes = item->data;
        n = item->length;
    }
    if (n <= 0 || !bytes) return;
    data = new uint8_t[size_t(n)];
    std::memcpy(data, bytes, size_t(n));
    length = n;
}

ClipboardContents::~ClipboardContents() { delete[] data; }

void Clip_PutValue(int32_t value) {
    uint8_t bytes[kClipValueBytes];
    const uint32_t marker = kClipValueMarker;
    std::memcpy(bytes, &marker, 4);
    const uint32_t v = uint32_t(value);
    bytes[4] = uint8_t(v >> 24);
    bytes[5] = uint8_t(v >> 16);
    bytes[6] = uint8_t(v >> 8);
    bytes[7] = uint8_t(v);
    Clip_Put(kClipValue, bytes, kClipValueBytes);
}

bool Clip_GetValue(int32_t* out) {
    ClipboardContents item(kClipValue);
    if (item.length < kClipValueBytes || !item.data) return false;
    uint32_t marker = 0;
    std::memcpy(&marker, item.data, 4);
    if (marker != kClipValueMarker) return false;
    const uint32_t v = uint32_t(item.data[4]) << 24 | uint32_t(item.data[5]) << 16 | uint32_t(item.data[6]) << 8 |
                       uint32_t(item.data[7]);
    if (out) *out = int32_t(v);
    return true;
}
