// Picture boxes: picture lookup with the shared placeholder, size from the picture, the stored record.
#include "framework/controls/PictureBox.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, PictureBox> gPictureBoxFactory("PictureBox");
}  // namespace

PictureBox::PictureBox(FWViewWindow* window, const FWRect& bounds, int32_t id, uint32_t type) {
    PictureBox::Init(window, bounds, id, type);
}

PictureBox::~PictureBox() { Release(); }

const FWString& PictureBox::GetName() const {
    static FWStr<31> name("PictureBox");
    return name;
}

ImageBuffer* PictureBox::GetIcon() const { return FW_ControlIcon(2008); }

void PictureBox::Release() {
    if (image && image != FW_GetPlaceholderImage()) DiskImage::Release(image);
    image = nullptr;
}

DiskImage* PictureBox::Lookup(int32_t id, std::initializer_list<uint32_t> types) {
    if (id < 1 || id == kFWPlaceholderImageId) return FW_GetPlaceholderImage();
    for (uint32_t type : types)
        if (DiskImage* found = DiskImage::Acquire(id, type)) return found;
    return FW_GetPlaceholderImage();
}

void PictureBox::Init(FWViewWindow* window, const FWRect& bounds, int32_t id, uint32_t type) {
    SetWindow(window);
    imageId = id;
    imageType = type;
    Release();
    image = Lookup(id, {type, FW_FourCC("cicn"), FW_FourCC("PICT")});
    SetBounds(bounds);
}

void PictureBox::InitWithImage(FWViewWindow* window, DiskImage* given) {
    SetWindow(window);
    Release();
    imageId = given ? given->resourceId : 0;
    imageType = given ? given->resourceType : FW_FourCC("argb");
    image = Lookup(imageId, {imageType, FW_FourCC("cicn")});
}

void PictureBox::SetImage(int32_t id) {
    Release();
    imageId = id;
    if (id < 1) return;
    image = Lookup(id, {FW_FourCC("argb"), FW_FourCC("cicn"), FW_FourCC("PICT")});
    SetBounds(GetBounds());
}

void PictureBox::SetBounds(const FWRect& rect) {
    FWRect b = rect;
    if (image) {
        b.right = int16_t(b.left + image->bounds.right + 2);
        b.bottom = int16_t(b.top + image->bounds.bottom + 2);
        imageRect = b;
        imageRect.Grow(-1);
    }
    FWView::SetBounds(b);
}

void PictureBox::Draw(FWDrawContext& c) {
    if (image) c.DrawImage(image, imageRect);
}

bool PictureBox::MouseDown(const FWEvent&) { return NotifyHit(); }

FWView* PictureBox::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    return new PictureBox(GetWindow(), moved, imageId, imageType);
}

void PictureBox::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tviewArray[%d] = new PictureBox(window, rect, %d);\n", index, imageId);
}

void PictureBox::WriteTo(SerialStream& s) {
    s.WriteClassVersion("PictureBox", 1);
    FWView::WriteTo(s);
    s.WriteSInt32(imageId);
    s.WriteSInt16(imageRect.top);
    s.WriteSInt16(imageRect.left);
    s.WriteSInt16(imageRect.bottom);
    s.WriteSInt16(imageRect.right);
}

void PictureBox::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("PictureBox");
    FWView::ReadFrom(s, readingWindow);
    if (version == 1) {
        imageId = s.ReadSInt32();
        imageRect.top = s.ReadSInt16();
        imageRect.left = s.ReadSInt16();
        imageRect.bottom = s.ReadSInt16();
        imageRect.right = s.ReadSInt16();
    }
    imageType = FW_FourCC("argb");
    Release();
    // The stored bounds and picture rectangle are kept as read.
    image = Lookup(imageId, {FW_FourCC("argb"), FW_FourCC("cicn"), FW_FourCC("PICT")});
}
