// The clipboard's text exchange and the global memory blocks it travels in.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Layer.h"

#include <cstring>
#include <memory>

struct Win32Global {
    std::vector<char> bytes;
};

namespace {

bool gOpen = false;
std::unique_ptr<Win32Global> gReadBlock;   // the block GetClipboardData last gave out

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    auto* block = new Win32Global;
    block->bytes.assign(bytes, 0);
    return block;
}

void* GlobalLock(HGLOBAL block) { return block && !block->bytes.empty() ? block->bytes.data() : nullptr; }
BOOL GlobalUnlock(HGLOBAL block) { return block ? TRUE : FALSE; }
size_t GlobalSize(HGLOBAL block) { return block ? block->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
    delete block;
    return nullptr;
}

int lstrlenA(const char* text) { return text ? int(std::strlen(text)) : 0; }

BOOL OpenClipboard(HWND) {
    if (gOpen) return FALSE;
    Win32_Layer();
    gOpen = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!gOpen) return FALSE;
    gOpen = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!gOpen) return FALSE;
    Win32_Layer().display->ClearClipboard();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return format == CF_TEXT && Win32_Layer().display->HasClipboardText() ? TRUE : FALSE;
}

HGLOBAL GetClipboardData(UINT format) {
    if (!gOpen || format != CF_TEXT || !Win32_Layer().display->HasClipboardText()) return nullptr;
    std::string text = Win32_Layer().display->ClipboardText();
    gReadBlock = std::make_unique<Win32Global>();
    gReadBlock->bytes.assign(text.begin(), text.end());
    gReadBlock->bytes.push_back(0);
    return gReadBlock.get();
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
    if (!gOpen || !block) return nullptr;
    std::unique_ptr<Win32Global> owned(block);
    if (format != CF_TEXT) return nullptr;
    // The text ends at its first zero byte, or at the end of the block.
    size_t n = 0;
    while (n < owned->bytes.size() && owned->bytes[n] != 0) ++n;
    Win32_Layer().display->SetClipboardText(std::string(owned->bytes.data(), n));
    return block;
}
