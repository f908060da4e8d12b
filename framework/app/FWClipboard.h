// The framework's own clipboard: at most one item of each kind (told apart by dynamic type), copied
// to the system clipboard after a cut or copy and refreshed from it before a paste.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

class FWClipboardData {
public:
    virtual ~FWClipboardData() = default;
};

class FWClipboardText : public FWClipboardData {
public:
    explicit FWClipboardText(const char* text = "") : text(text) {}
    FWClipboardText(const char* bytes, uint32_t count) : text(bytes, count) {}
    const FWDynamicString& GetText() const { return text; }

private:
    FWDynamicString text;
};

class ImageBuffer;

// A private copy of a picture, same bounds and depth; deleted with the item.
class FWClipboardImage : public FWClipboardData {
public:
    explicit FWClipboardImage(const ImageBuffer& picture);
    ~FWClipboardImage() override;
    FWClipboardImage(const FWClipboardImage&) = delete;
    FWClipboardImage& operator=(const FWClipboardImage&) = delete;
    ImageBuffer& GetImage() const { return *image; }

private:
    ImageBuffer* image;
};

class FWClipboard {
public:
    FWClipboard() { InitPlatform(); }
    virtual ~FWClipboard();
    FWClipboard(const FWClipboard&) = delete;
    FWClipboard& operator=(const FWClipboard&) = delete;

    // Exactly that dynamic type: a base class does not match its derived items.
    bool HasData(const std::type_info& type) const { return GetData(type) != nullptr; }
    FWClipboardData* GetData(const std::type_info& type) const;
    // Takes the item over; an item of the same type is deleted and the new one takes its place.
    void PutData(FWClipboardData* item);
    void Clear();
    int32_t GetCount() const { return int32_t(items.size()); }
    FWClipboardData* GetItem(int32_t index) const;   // null past the end

    // The exchange with the system clipboard. Export empties it and puts the text item there, or else
    // the image item (as a 32-bit bitmap); import puts the system's text, or else its picture, on
    // this clipboard and leaves an item of the other kind alone.
    void ImportFromSystem();
    void ExportToSystem();
    void ImportSystemClipboard() { ImportFromSystem(); }
    void ExportSystemClipboard() { ExportToSystem(); }
    // The platform's part of making the clipboard: the window layer's clipboard needs nothing.
    void InitPlatform() {}

private:
    std::vector<FWClipboardData*> items;
};

FWClipboard* FW_GetClipboard();
void FW_DeleteClipboard();
