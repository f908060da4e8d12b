// Drawing contexts on views, control lookup by ID, operability and the control pictures.
#include "framework/controls/ControlSupport.h"

#include "framework/app/FWViewMngr.h"
#include "framework/util/FWTree.h"

#include <map>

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

DiskImage* FW_GetPlaceholderImage() { return FW_GetSharedImage(kFWPlaceholderImageId, FW_FourCC("argb")); }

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

void FW_PrintEscaped(std::FILE* out, const FWString& text) {
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(text.GetText()[i]);
        if (c == '"' || c == '\\') std::fprintf(out, "\\%c", c);
        else if (c < 0x20 || c == 0x7F) std::fprintf(out, "\\%03o", c);
        else std::fputc(c, out);
    }
}

DiskImage* FW_ControlIcon(int32_t id) {
    static std::map<int32_t, DiskImage*> icons;
    auto found = icons.find(id);
    if (found != icons.end()) return found->second;
    DiskImage* icon = DiskImage::Acquire(id, FW_FourCC("argb"));
    icons[id] = icon;
    return icon;
}

int32_t FW_WidthOnlyMode(int32_t mode) {
    switch (mode) {
    case 1: case 3: case 5: return 5;
    case 2: case 4: case 6: return 6;
    case 7: case 8: case 9: return 9;
    default: return mode;
    }
}

int32_t FW_HeightOnlyMode(int32_t mode) {
    switch (mode) {
    case 1: case 2: case 7: return 7;
    case 3: case 4: case 8: return 8;
    case 5: case 6: case 9: return 9;
    default: return mode;
    }
}
