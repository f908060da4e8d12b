// Drawing contexts on views, control lookup by ID, operability and the control pictures.
#include "framework/controls/ControlSupport.h"

#include "framework/util/FWTree.h"

FWWindow* FW_NativeWindowOf(const FWView& view) { return dynamic_cast<FWWindow*>(view.GetWindow()); }

void FW_DrawViewNow(FWView& view) {
    FWWindow* window = FW_NativeWindowOf(view);
    if (!window) return;
    FWDrawContext context(window);
    view.DrawInWindow(context);
}

FWView* FW_FindViewByID(FWViewWindow* window, int32_t id) {
    FWView* root = window ? window->GetRootView() : nullptr;
    if (!root) return nullptr;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next())
        if (v->GetID() == id) return v;
    return nullptr;
}

DiskImage* FW_GetPlaceholderImage() {
    static DiskImage* placeholder = nullptr;
    if (!placeholder) placeholder = DiskImage::Acquire(kFWPlaceholderImageId, FW_FourCC("argb"));
    return placeholder;
}

DiskImage* FW_AcquireControlImage(int32_t id) {
    if (id < 1) return nullptr;
    if (id == kFWPlaceholderImageId) return FW_GetPlaceholderImage();
    for (uint32_t type : {FW_FourCC("argb"), FW_FourCC("cicn"), FW_FourCC("PICT")})
        if (DiskImage* image = DiskImage::Acquire(id, type)) return image;
    return FW_GetPlaceholderImage();
}

void FW_ReleaseControlImage(DiskImage* image) {
    if (image && image != FW_GetPlaceholderImage()) DiskImage::Release(image);
}

bool FW_NotifyHit(FWView& view) {
    FWEventHandler* next = view.GetNextHandler();
    return next ? next->HandleControlHit(&view) : false;
}

void FW_PrintEscaped(std::FILE* out, const FWString& text) {
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(text.GetText()[i]);
        if (c == '"' || c == '\\') std::fprintf(out, "\\%c", c);
        else if (c < 0x20 || c == 0x7F) std::fprintf(out, "\\%03o", c);
        else std::fputc(c, out);
    }
}
