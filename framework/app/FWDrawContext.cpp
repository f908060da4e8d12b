// The drawing context's native part on the window layer, and drawing images into images.
#include "framework/app/FWDrawContext.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"

namespace {

COLORREF ToColorRef(FWColor32 c) { return RGB(c.red, c.green, c.blue); }

}  // namespace

void CWin32DCStuff::SetDefaults() {
    foreColor = ToColorRef(FW_Black);
    backColor = ToColorRef(FW_GetStandardColor(0));
    font = FWFontSpec{};
    clipRect = FWRect();
    clipSet = 0;
    clipRegion = nullptr;
    penPosition = FWPoint();
}

CWin32DCStuff::CWin32DCStuff() { SetDefaults(); }

CWin32DCStuff::CWin32DCStuff(ImageBuffer* image) {
    SetDefaults();
    kind = kMemoryDc;
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(display);
    DeleteDC(display);
    if (image) {
        originH = -image->bounds.left;
        originV = -image->bounds.top;
    }
}

CWin32DCStuff::CWin32DCStuff(FWWindow* w) : CWin32DCStuff(w ? w->GetNativeHandle() : nullptr) {}

CWin32DCStuff::CWin32DCStuff(FWWindow* w, HDC paintDc) : CWin32DCStuff(w ? w->GetNativeHandle() : nullptr, paintDc) {}

CWin32DCStuff::CWin32DCStuff(HWND w, HDC paintDc) {
    SetDefaults();
    kind = kGivenDc;
    dc = paintDc;
    window = w;
}

CWin32DCStuff::CWin32DCStuff(HWND w) {
    SetDefaults();
    kind = kWindowDc;
    window = w;
    dc = w ? GetDC(w) : nullptr;
    penMode = R2_COPYPEN;
}

CWin32DCStuff::~CWin32DCStuff() {
    DeselectImage();
    if (dc) {
        if (kind == kWindowDc) ReleaseDC(window, dc);
        else if (kind == kMemoryDc) DeleteDC(dc);
    }
    if (clipRegion) DeleteObject(clipRegion);
}

void CWin32DCStuff::SelectImage(ImageBuffer* image) {
    if (!image || !dc) return;
    ImageBufferNative* nativeBitmap = image->GetNativeBitmap();
    if (!nativeBitmap || !nativeBitmap->bitmap) return;
    HGDIOBJ replaced = SelectObject(dc, nativeBitmap->bitmap);
    if (!selectedKeeper) selectedKeeper = replaced;
    originH = -image->bounds.left;
    originV = -image->bounds.top;
}

void CWin32DCStuff::DeselectImage() {
    if (selectedKeeper && dc) SelectObject(dc, selectedKeeper);
    selectedKeeper = nullptr;
}

FWDrawContext::FWDrawContext() : native(new CWin32DCStuff()) { Reset(); }

FWDrawContext::FWDrawContext(ImageBuffer* target) : native(new CWin32DCStuff(target)), image(target) { Reset(); }

FWDrawContext::~FWDrawContext() { delete native; }

void FWDrawContext::SetImage(ImageBuffer* target) {
    delete native;
    native = new CWin32DCStuff(target);
    image = target;
}

void FWDrawContext::Reset() {
    native->foreColor = ToColorRef(FW_Black);
    native->backColor = ToColorRef(FW_GetStandardColor(0));
    native->font = FWFontSpec{1, 9, 0};
    native->clipRect = FWRect(-30000, -30000, 30000, 30000);
    native->clipSet = 0;
    native->penPosition = FWPoint();
    native->penMode = R2_COPYPEN;
    if (native->dc) {
        SelectClipRgn(native->dc, nullptr);
        SetROP2(native->dc, R2_COPYPEN);
    }
}

void FWDrawContext::DrawImage(ImageBuffer* source, const FWRect& destination, int32_t mode) {
    if (!source) return;
    DrawImage(source, source->bounds, destination, mode);
}

void FWDrawContext::DrawImage(ImageBuffer* source, const FWRect& from, const FWRect& to, int32_t) {
    if (!source || !source->GetNativeBitmap() || !native->dc) return;
    native->SelectImage(image);
    HDC sourceDc = CreateCompatibleDC(native->dc);
    int dx = to.left + native->originH, dy = to.top + native->originV;
    int sx = from.left - source->bounds.left, sy = from.top - source->bounds.top;
    bool sameSize = from.Width() == to.Width() && from.Height() == to.Height();
    SetStretchBltMode(native->dc, HALFTONE);
    auto blit = [&](ImageBuffer* what, DWORD rop) {
        HGDIOBJ previous = SelectObject(sourceDc, what->GetNativeBitmap()->bitmap);
        if (sameSize) BitBlt(native->dc, dx, dy, to.Width(), to.Height(), sourceDc, sx, sy, rop);
        else StretchBlt(native->dc, dx, dy, to.Width(), to.Height(), sourceDc, sx, sy, from.Width(), from.Height(), rop);
        SelectObject(sourceDc, previous);
    };
    if (source->mask && source->mask->GetNativeBitmap()) {
        blit(source->mask, SRCAND);
        blit(source, SRCPAINT);
    } else {
        blit(source, SRCCOPY);
    }
    DeleteDC(sourceDc);
    native->DeselectImage();
}
