// The library's clipboard items on the framework clipboard: text as the framework's text item, the
// program's own payloads ('OV..' and 'FRBE') as one item of their own kind, which stays in this
// process (the system clipboard carries text and pictures only).
#pragma once

#include "framework/app/FWClipboard.h"
#include "util/ClipboardPayload.h"

#include <memory>

class OVClipboardItem final : public FWClipboardData {
public:
    explicit OVClipboardItem(std::unique_ptr<OVClipboardData> payload) : payload(std::move(payload)) {}
    const OVClipboardData* GetPayload() const { return payload.get(); }

private:
    std::unique_ptr<OVClipboardData> payload;
};

class FrameworkClipboardHost final : public ClipboardHost {
public:
    void PutText(const char* bytes, uint32_t length) override;
    void PutPayload(std::unique_ptr<OVClipboardData> item) override;
    const FWString* FindText() override;
    const OVClipboardData* FindPayload() override;
    void Clear() override;
};
