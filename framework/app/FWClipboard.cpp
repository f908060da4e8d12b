// The framework clipboard and its exchange with the system clipboard.
#include "framework/app/FWClipboard.h"

#include "framework/app/ImageBuffer.h"
#include "framework/app/ImageOps.h"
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

FWClipboardImage::FWClipboardImage(const ImageBuffer& picture) : image(IB_Duplicate(picture, 1)) {}

FWClipboardImage::~FWClipboardImage() { delete image; }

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

namespace {

// A 32-bit image of the system's bitmap, its pixels as they are; null when the bitmap is unusable.
ImageBuffer* ImageFromBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (GetObjectA(bitmap, int(sizeof info), &info) == 0 || info.bmBitsPixel != 32 || !info.bmBits) return nullptr;
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || info.bmWidth > 0x7FFF || info.bmHeight > 0x7FFF) return nullptr;
    auto* image = new ImageBuffer(FWRect(0, 0, int16_t(info.bmWidth), int16_t(info.bmHeight)), 32, 1);
    if (image->pixels)
        for (int32_t row = 0; row < image->Height(); ++row)
            std::memcpy(image->PixelAt(row, 0), static_cast<const uint8_t*>(info.bmBits) + size_t(row) * size_t(info.bmWidthBytes),
                        size_t(image->Width()) * 4);
    return image;
}

// A 32-bit bitmap with the image's pixels; other depths through their colours.
HBITMAP BitmapFromImage(const ImageBuffer& image) {
    if (!image.pixels || image.Width() <= 0 || image.Height() <= 0) return nullptr;
    HBITMAP bitmap = CreateBitmap(image.Width(), image.Height(), 1, 32, nullptr);
    BITMAP info{};
    if (!bitmap || GetObjectA(bitmap, int(sizeof info), &info) == 0 || !info.bmBits) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    auto* rows = static_cast<uint8_t*>(info.bmBits);
    for (int32_t row = 0; row < image.Height(); ++row) {
        uint8_t* out = rows + size_t(row) * size_t(info.bmWidthBytes);
        for (int32_t column = 0; column < image.Width(); ++column, out += 4) {
            switch (image.depth) {
                case 32:
                    std::memcpy(out, image.PixelAt(row, column), 4);
                    break;
                case 8: {
                    // Value v shows as grey 255 - v, as the image's own palette has it.
                    const uint8_t grey = uint8_t(255 - *image.PixelAt(row, column));
                    out[0] = out[1] = out[2] = grey;
                    out[3] = 0xFF;
                    break;
                }
                default: {
                    const bool set = (image.pixels[size_t(row) * size_t(image.rowBytes) + size_t(column / 8)] >> (7 - column % 8)) & 1;
                    out[0] = out[1] = out[2] = set ? 0xFF : 0;
                    out[3] = 0xFF;
                    break;
                }
            }
        }
    }
    return bitmap;
}

}  // namespace

void FWClipboard::ImportFromSystem() {
    if (!OpenClipboard(nullptr)) return;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        if (auto block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
            const char* text = static_cast<const char*>(GlobalLock(block));
            PutData(new FWClipboardText(text, uint32_t(strnlen(text, GlobalSize(block)))));
            GlobalUnlock(block);
        }
    } else if (IsClipboardFormatAvailable(CF_BITMAP)) {
        // The whole bitmap: the image keeps its full width and height.
        if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
            if (ImageBuffer* image = ImageFromBitmap(bitmap)) {
                PutData(new FWClipboardImage(*image));
                delete image;
            }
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
    } else if (auto* picture = static_cast<FWClipboardImage*>(GetData(typeid(FWClipboardImage)))) {
        if (HBITMAP bitmap = BitmapFromImage(picture->GetImage())) SetClipboardData(CF_BITMAP, bitmap);
    }
    CloseClipboard();
}
