// One picture from the application's resources with a one-pixel margin; the box takes the picture's
// size. A group control, so other views can be its children; a click is reported at once.
#pragma once

#include "framework/app/FWGroupViews.h"

#include <cstdint>
#include <cstdio>

class DiskImage;

class PictureBox : public FWGroupControl {
public:
    PictureBox() = default;
    PictureBox(FWViewWindow* window, const FWRect& bounds, int32_t imageId, uint32_t imageType);
    ~PictureBox() override;

    // Takes id and type from an existing picture and holds its own reference: the type, else 'cicn',
    // else the placeholder (directly for an id below 1 or 17). Does not set the bounds.
    virtual void InitWithImage(FWViewWindow* window, DiskImage* image);
    // Looks the picture up (stored type, 'cicn', 'PICT', else the placeholder), then sets the bounds.
    virtual void Init(FWViewWindow* window, const FWRect& bounds, int32_t imageId, uint32_t imageType);

    // Releases the current picture; an id below 1 leaves none, another is looked up as 'argb',
    // 'cicn', 'PICT' (the placeholder when none is found) and the box takes its size. No redraw.
    void SetImage(int32_t id);
    int32_t GetImageId() const { return imageId; }
    uint32_t GetImageType() const { return imageType; }
    DiskImage* GetImage() const { return image; }
    const FWRect& GetImageRect() const { return imageRect; }

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    // With a picture: its size plus the margin on each side; the picture goes inside by 1.
    void SetBounds(const FWRect& rect) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "PictureBox"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t) const override { return 9; }

private:
    void Release();
    // The first picture found among the types, else the shared placeholder.
    static DiskImage* Lookup(int32_t id, std::initializer_list<uint32_t> types);

    int32_t imageId = 0;
    uint32_t imageType = 0x61726762;   // 'argb'
    FWRect imageRect;
    DiskImage* image = nullptr;        // counted reference, or the shared placeholder (never released)
};
