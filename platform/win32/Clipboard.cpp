// The clipboard's text and picture exchange, and the global memory blocks text travels in.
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
HBITMAP gReadBitmap = nullptr;             // the bitmap GetClipboardData last gave out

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
    Win32Display& display = *Win32_Layer().display;
    if (format == CF_TEXT) return display.HasClipboardText() ? TRUE : FALSE;
    if (format == CF_BITMAP) return display.ClipboardImage().isNull() ? FALSE : TRUE;
    return FALSE;
}

HANDLE GetClipboardData(UINT format) {
    if (!gOpen) return nullptr;
    Win32Display& display = *Win32_Layer().display;
    if (format == CF_TEXT) {
        if (!display.HasClipboardText()) return nullptr;
        std::string text = display.ClipboardText();
        gReadBlock = std::make_unique<Win32Global>();
        gReadBlock->bytes.assign(text.begin(), text.end());
        gReadBlock->bytes.push_back(0);
        return gReadBlock.get();
    }
    if (format == CF_BITMAP) {
        QImage image = display.ClipboardImage();
        if (image.isNull()) return nullptr;
        image = image.convertToFormat(QImage::Format_ARGB32);
        HBITMAP bitmap = CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
        if (!bitmap) return nullptr;
        // The bitmap's rows hold the pixels as 32-bit values, alpha in the top byte.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(bitmap->pixels + size_t(y) * size_t(bitmap->rowBytes), image.constScanLine(y), size_t(image.width()) * 4);
        if (gReadBitmap) DeleteObject(gReadBitmap);
        gReadBitmap = bitmap;
        return bitmap;
    }
    return nullptr;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!gOpen || !data) return nullptr;
    if (format == CF_TEXT) {
        std::unique_ptr<Win32Global> owned(static_cast<HGLOBAL>(data));
        // The text ends at its first zero byte, or at the end of the block.
        size_t n = 0;
        while (n < owned->bytes.size() && owned->bytes[n] != 0) ++n;
        Win32_Layer().display->SetClipboardText(std::string(owned->bytes.data(), n));
        return data;
    }
    if (format == CF_BITMAP) {
        auto bitmap = static_cast<HBITMAP>(data);
        if (bitmap->kind != Win32GdiObject::Kind::Bitmap) return nullptr;
        // 32-bit pixels cross as they are (alpha included); palette bitmaps through their colours.
        QImage image = bitmap->depth == 32
                           ? QImage(bitmap->pixels, bitmap->width, bitmap->height, bitmap->rowBytes, QImage::Format_ARGB32).copy()
                           : bitmap->View().convertToFormat(QImage::Format_ARGB32);
        DeleteObject(bitmap);
        if (image.isNull()) return nullptr;
        Win32_Layer().display->SetClipboardImage(image);
        return data;
    }
    return nullptr;
}
