// The framework clipboard and its exchange with the system clipboard.
#include "framework/app/FWClipboard.h"

#include "platform/win32/Win32Shell.h"

#include <cstring>

namespace {
FWClipboard* gClipboard = nullptr;
}

FWClipboard* FW_GetClipboard() {
    if (!gClipboard) gClipboard = new FWClipboard;
    return gClipboard;
}

void FW_DeleteClipboard() {
    delete gClipboard;
    gClipboard = nullptr;
}

FWClipboard::~FWClipboard() { Clear(); }

FWClipboardData* FWClipboard::GetData(const std::type_info& type) const {
    for (FWClipboardData* item : items)
        if (typeid(*item) == type) return item;
    return nullptr;
}

void FWClipboard::PutData(FWClipboardData* item) {
    if (!item) return;
    for (FWClipboardData*& existing : items)
        if (typeid(*existing) == typeid(*item)) {
            if (existing != item) delete existing;
            existing = item;
            return;
        }
    items.push_back(item);
}

void FWClipboard::Clear() {
    for (FWClipboardData* item : items) delete item;
    items.clear();
}

FWClipboardData* FWClipboard::GetItem(int32_t index) const {
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

void FWClipboard::ImportFromSystem() {
    if (!OpenClipboard(nullptr)) return;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
            const char* text = static_cast<const char*>(GlobalLock(block));
            PutData(new FWClipboardText(text, uint32_t(strnlen(text, GlobalSize(block)))));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
}

void FWClipboard::ExportToSystem() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    if (auto* item = static_cast<FWClipboardText*>(GetData(typeid(FWClipboardText)))) {
        const FWDynamicString& text = item->GetText();
        if (HGLOBAL block = GlobalAlloc(GHND, text.GetLength() + 1)) {
            std::memcpy(GlobalLock(block), text.GetText(), text.GetLength() + 1);
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
}
