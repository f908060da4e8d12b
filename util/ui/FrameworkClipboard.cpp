// The library's clipboard items on the framework clipboard.
#include "util/ui/FrameworkClipboard.h"

void FrameworkClipboardHost::PutText(const char* bytes, uint32_t length) {
    FW_GetClipboard()->PutData(bytes ? new FWClipboardText(bytes, length) : new FWClipboardText(""));
}

void FrameworkClipboardHost::PutPayload(std::unique_ptr<OVClipboardData> item) {
    FW_GetClipboard()->PutData(new OVClipboardItem(std::move(item)));
}

const FWString* FrameworkClipboardHost::FindText() {
    auto* item = static_cast<FWClipboardText*>(FW_GetClipboard()->GetData(typeid(FWClipboardText)));
    return item ? &item->GetText() : nullptr;
}

const OVClipboardData* FrameworkClipboardHost::FindPayload() {
    auto* item = static_cast<OVClipboardItem*>(FW_GetClipboard()->GetData(typeid(OVClipboardItem)));
    return item ? item->GetPayload() : nullptr;
}

void FrameworkClipboardHost::Clear() { FW_GetClipboard()->Clear(); }
