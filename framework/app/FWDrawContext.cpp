// The drawing context's native part on the window layer, and drawing images into images.
#include "framework/app/FWDrawContext.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWindow.h"
#include "framework/app/DiskImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "framework/app/ImageBuffer.h"

namespace {

COLORREF ToColorRef(FWColor32 c) { return RGB(c.red, c.green, c.blue); }
FWColor32 FromColorRef(COLORREF c) { return FWColor32{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

// The scratch image of colour exchange and tint: only ever grown, kept until exit.
std::unique_ptr<ImageBuffer>& Scratch() {
    static std::unique_ptr<ImageBuffer> scratch;
    return scratch;
}

std::unique_ptr<DiskImage>& Background() {
    static std::unique_ptr<DiskImage> background;
    return background;
}

// The text as the device draws it: Mac Roman's U with diaeresis becomes the code page's.
std::string MapText(const char* text, int32_t length) {
    std::string mapped(text, text + std::max<int32_t>(length, 0));
    for (char& c : mapped)
        if (static_cast<uint8_t>(c) == 0x86) c = static_cast<char>(0xDC);
    return mapped;
}

std::string MapText(const FWString& text) { return MapText(text.GetText(), int32_t(text.GetLength())); }

// A native font made for one text call and deleted at its end.
class ScopedFont {
public:
    ScopedFont(HDC dc, const FWFontSpec& fontSpec) : dc(dc) {
        LOGFONTA description;
        std::memset(&description, 0, sizeof description);
        FWFontSpec::FillLogFont(fontSpec, description);
        font = CreateFontIndirectA(&description);
        previous = dc && font ? SelectObject(dc, font) : nullptr;
    }
    ~ScopedFont() {
        if (dc && previous) SelectObject(dc, previous);
        if (font) DeleteObject(font);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    HDC dc;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};

// A pen (and optionally a brush) selected for one call.
class ScopedPen {
public:
    ScopedPen(HDC dc, COLORREF colour, bool withBrush) : dc(dc) {
        pen = CreatePen(PS_SOLID, 1, colour);
        oldPen = SelectObject(dc, pen);
        if (withBrush) {
            brush = CreateSolidBrush(colour);
            oldBrush = SelectObject(dc, brush);
        } else {
            oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        }
    }
    ~ScopedPen() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        if (brush) DeleteObject(brush);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    HDC dc;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
};

void FillDevice(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

bool Near(const uint8_t* pixel, FWColor32 c) {
    return std::abs(int(pixel[2]) - c.red) <= 10 && std::abs(int(pixel[1]) - c.green) <= 10 &&
           std::abs(int(pixel[0]) - c.blue) <= 10;
}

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

// ---- fonts ------------------------------------------------------------------------------------------

void FWFontSpec::FillLogFont(const FWFontSpec& font, LOGFONTA& out) {
    out.lfHeight = font.size + 3;
    out.lfWidth = 0;
    out.lfEscapement = 0;
    out.lfOrientation = 0;
    out.lfWeight = font.style.Has(0) ? 700 : 400;
    out.lfItalic = font.style.Has(1) ? 1 : 0;
    out.lfUnderline = font.style.Has(2) ? 1 : 0;
    out.lfStrikeOut = 0;
    out.lfCharSet = 0;
    out.lfOutPrecision = 7;
    out.lfClipPrecision = 0;
    out.lfQuality = 0;
    out.lfPitchAndFamily = 0;
    const char* face = font.fontNumber == 0 ? "System" : font.fontNumber == 1 ? "Arial"
                     : font.fontNumber == 2 ? "Times New Roman" : "";
    std::strncpy(out.lfFaceName, face, sizeof out.lfFaceName - 1);
}

FWFontMetrics FWFontSpec::GetMetrics(const FWFontSpec& font) {
    FWFontMetrics result;
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (!ic) return result;
    {
        ScopedFont selected(ic, font);
        TEXTMETRICA metrics{};
        if (GetTextMetricsA(ic, &metrics)) {
            result.ascent = metrics.tmAscent;
            result.descent = metrics.tmDescent;
            result.leading = metrics.tmExternalLeading;
        }
    }
    DeleteDC(ic);
    return result;
}

int32_t FWFontSpec::TextWidth(const FWFontSpec& font, const char* text, int32_t length) {
    if (length <= 0 || !text) return 0;
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (!ic) return 0;
    SIZE extent{};
    {
        ScopedFont selected(ic, font);
        std::string mapped = MapText(text, length);
        GetTextExtentPoint32A(ic, mapped.data(), int(mapped.size()), &extent);
    }
    DeleteDC(ic);
    return extent.cx;
}

// ---- construction ------------------------------------------------------------------------------------

FWDrawContext::FWDrawContext() : native(new CWin32DCStuff()) { ResetState(); }

FWDrawContext::FWDrawContext(FWWindow* target) : window(target), native(new CWin32DCStuff(target)) {
    ResetState();
    if (window) SetFont(window->textFont);
}

FWDrawContext::FWDrawContext(FWWindow* target, HDC paintDc) : window(target), native(new CWin32DCStuff(target, paintDc)) {
    ResetState();
    if (window) SetFont(window->textFont);
}

FWDrawContext::FWDrawContext(ImageBuffer* target) : image(target), native(new CWin32DCStuff(target)) { ResetState(); }

FWDrawContext::FWDrawContext(FWView* view)
    : FWDrawContext(view ? dynamic_cast<FWWindow*>(view->GetWindow()) : static_cast<FWWindow*>(nullptr)) {
    if (!window || !view) return;
    const FWPoint origin = view->GetOrigin();
    viewOffsetH = origin.h;
    viewOffsetV = origin.v;
    window->SetOriginH(window->GetOriginH() + viewOffsetH);
    window->SetOriginV(window->GetOriginV() + viewOffsetV);
}

FWDrawContext::~FWDrawContext() {
    if (window && (viewOffsetH || viewOffsetV)) {
        window->SetOriginH(window->GetOriginH() - viewOffsetH);
        window->SetOriginV(window->GetOriginV() - viewOffsetV);
    }
    delete native;
}

void FWDrawContext::SetImage(ImageBuffer* target) {
    delete native;
    window = nullptr;
    image = target;
    native = new CWin32DCStuff(target);
}

void FWDrawContext::CreateNative() {
    if (window) native = new CWin32DCStuff(window);
    else if (image) native = new CWin32DCStuff(image);
    else native = new CWin32DCStuff();
}

void FWDrawContext::DeleteNative() {
    delete native;
    native = nullptr;
}

FWDrawContext::ImageSelection::ImageSelection(FWDrawContext& c) : context(c) {
    if (context.image && context.native) context.native->SelectImage(context.image);
}

FWDrawContext::ImageSelection::~ImageSelection() {
    if (context.image && context.native) context.native->DeselectImage();
}

int32_t FWDrawContext::OffsetH() const {
    int32_t origin = window && !window->drawingFrame ? window->GetOriginH() : 0;
    return origin + (native ? native->originH : 0);
}

int32_t FWDrawContext::OffsetV() const {
    int32_t origin = window && !window->drawingFrame ? window->GetOriginV() : 0;
    return origin + (native ? native->originV : 0);
}

POINT FWDrawContext::ToDevice(int32_t h, int32_t v) const { return POINT{LONG(h + OffsetH()), LONG(v + OffsetV())}; }

RECT FWDrawContext::ToDevice(const FWRect& r) const {
    int32_t dh = OffsetH(), dv = OffsetV();
    return RECT{LONG(r.left + dh), LONG(r.top + dv), LONG(r.right + dh), LONG(r.bottom + dv)};
}

// ---- state -------------------------------------------------------------------------------------------

void FWDrawContext::ResetState() {
    if (!native) return;
    SetClipRect(nullptr);
    SetPenMode(0);
    SetForeColor(FW_Black);
    SetBackColor(FW_GetStandardColor(0));
    native->penPosition = FWPoint();
    native->font = FWFontSpec{};
}

FWRect FWDrawContext::SetClipRect(const FWRect* rect) {
    FWRect previous = GetClipRect();
    if (!native) return previous;
    if (native->clipRegion) {
        DeleteObject(native->clipRegion);
        native->clipRegion = nullptr;
    }
    if (!rect) {
        native->clipRect = FWRect(-30000, -30000, 30000, 30000);
        native->clipSet = 0;
        if (native->dc) SelectClipRgn(native->dc, nullptr);
    } else {
        native->clipRect = *rect;
        native->clipSet = 1;
        RECT device = ToDevice(*rect);
        native->clipRegion = CreateRectRgnIndirect(&device);
        if (native->dc) SelectClipRgn(native->dc, native->clipRegion);
    }
    return previous;
}

FWRect FWDrawContext::GetClipRect() const {
    if (!native || !native->clipSet) return FWRect(-30000, -30000, 30000, 30000);
    return native->clipRect;
}

void FWDrawContext::SetPenMode(int32_t mode) {
    if (!native || (mode != 0 && mode != 1)) return;
    native->penMode = mode == 0 ? R2_COPYPEN : R2_NOTXORPEN;
}

bool FWDrawContext::IsXorMode() const { return native && native->penMode == R2_NOTXORPEN; }

FWColor FWDrawContext::SetForeColor(FWColor colour) {
    FWColor previous = GetForeColor();
    if (native) native->foreColor = ToColorRef(colour);
    return previous;
}

FWColor FWDrawContext::SetForeColor(uint8_t red, uint8_t green, uint8_t blue) {
    return SetForeColor(FWColor{blue, green, red, 0});
}

FWColor FWDrawContext::SetBackColor(FWColor colour) {
    FWColor previous = GetBackColor();
    if (native) native->backColor = ToColorRef(colour);
    return previous;
}

FWColor FWDrawContext::SetBackColor(uint8_t red, uint8_t green, uint8_t blue) {
    return SetBackColor(FWColor{blue, green, red, 0});
}

FWColor FWDrawContext::GetForeColor() const { return native ? FromColorRef(native->foreColor) : FWColor{}; }
FWColor FWDrawContext::GetBackColor() const { return native ? FromColorRef(native->backColor) : FWColor{}; }
FWFontSpec FWDrawContext::GetFont() const { return native ? native->font : FWFontSpec{}; }
void FWDrawContext::SetFont(const FWFontSpec& font) {
    if (native) native->font = font;
}

void FWDrawContext::MoveTo(int32_t h, int32_t v) {
    if (!native) return;
    POINT p = ToDevice(h, v);
    native->penPosition = FWPoint(int16_t(p.x), int16_t(p.y));
}

FWPoint FWDrawContext::GetPen() const {
    if (!native) return FWPoint();
    return FWPoint(int16_t(native->penPosition.h - OffsetH()), int16_t(native->penPosition.v - OffsetV()));
}

void FWDrawContext::GetBounds(FWRect& rect) const {
    if (window && window->GetNativeHandle()) {
        RECT client{};
        GetClientRect(window->GetNativeHandle(), &client);
        rect = FWRect(0, 0, int16_t(client.right - client.left), int16_t(client.bottom - client.top));
    } else if (image) {
        rect = image->bounds;
    }
}

// ---- drawing -----------------------------------------------------------------------------------------

void FWDrawContext::LineTo(int32_t h, int32_t v) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    HDC dc = native->dc;
    POINT end = ToDevice(h, v);
    SetBkColor(dc, native->backColor);
    int previousMode = SetROP2(dc, native->penMode);
    {
        ScopedPen pen(dc, native->foreColor, false);
        MoveToEx(dc, native->penPosition.h, native->penPosition.v, nullptr);
        ::LineTo(dc, end.x, end.y);
    }
    SetROP2(dc, previousMode);
    // The line rule leaves out the end pixel; it is set plainly, whatever the pen mode.
    bool inside = !native->clipRegion || PtInRegion(native->clipRegion, end.x, end.y);
    if (inside) SetPixel(dc, end.x, end.y, native->foreColor);
    native->penPosition = FWPoint(int16_t(end.x), int16_t(end.y));
}

void FWDrawContext::PlotPixel(int32_t h, int32_t v) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    POINT p = ToDevice(h, v);
    SetPixel(native->dc, p.x, p.y, native->foreColor);
    native->penPosition = FWPoint(int16_t(p.x), int16_t(p.y));
}

void FWDrawContext::FrameRect(const FWRect& r) {
    if (!native || !native->dc || r.IsEmpty()) return;
    ImageSelection selected(*this);
    RECT d = ToDevice(r);
    POINT path[5] = {{d.left, d.top}, {d.left, d.bottom - 1}, {d.right - 1, d.bottom - 1}, {d.right - 1, d.top}, {d.left, d.top}};
    int previousMode = SetROP2(native->dc, native->penMode);
    {
        ScopedPen pen(native->dc, native->foreColor, false);
        Polyline(native->dc, path, 5);
    }
    // The path's rule leaves out its closing pixel.
    if (native->penMode == R2_COPYPEN) SetPixel(native->dc, d.left, d.top, native->foreColor);
    SetROP2(native->dc, previousMode);
}

void FWDrawContext::PaintRect(const FWRect* rect) {
    if (!native || !native->dc) return;
    FWRect r;
    if (rect) r = *rect;
    else if (window) window->GetContentRect(r);
    else if (image) r = image->bounds;
    else return;
    ImageSelection selected(*this);
    FillDevice(native->dc, ToDevice(r), native->foreColor);
}

void FWDrawContext::EraseRect(const FWRect* rect) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    RECT d;
    if (rect) {
        d = ToDevice(*rect);
    } else if (window) {
        FWRect r;
        window->GetContentRect(r);
        d = ToDevice(r);
    } else if (image) {
        d = ToDevice(image->bounds);
    } else {
        FWRect client = FW_GetNativeClientRect(native);
        d = RECT{client.left, client.top, client.right, client.bottom};
    }
    FillDevice(native->dc, d, native->backColor);
}

void FWDrawContext::FillRectWithColor(const FWRect* rect, FWColor colour) {
    FWColor previous = SetForeColor(colour);
    PaintRect(rect);
    SetForeColor(previous);
}

void FWDrawContext::EraseRectWithColor(const FWRect* rect, FWColor colour) {
    FWColor previous = SetBackColor(colour);
    EraseRect(rect);
    SetBackColor(previous);
}

void FWDrawContext::FrameOval(const FWRect& r) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    RECT d = ToDevice(r);
    int previousMode = SetROP2(native->dc, native->penMode);
    {
        ScopedPen pen(native->dc, native->foreColor, false);
        Arc(native->dc, d.left, d.top, d.right, d.bottom, d.left, d.top, d.left, d.top);
    }
    SetROP2(native->dc, previousMode);
}

void FWDrawContext::PaintOval(const FWRect& r) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    RECT d = ToDevice(r);
    int previousMode = SetROP2(native->dc, native->penMode);
    {
        ScopedPen pen(native->dc, native->foreColor, true);
        Ellipse(native->dc, d.left, d.top, d.right, d.bottom);
    }
    SetROP2(native->dc, previousMode);
}

void FWDrawContext::FrameCircle(int32_t h, int32_t v, int32_t radius) {
    FrameOval(FWRect(int16_t(h - radius), int16_t(v - radius), int16_t(h + radius), int16_t(v + radius)));
}

void FWDrawContext::DrawPolygon(const FWPoint* points, int32_t count, bool fill) {
    if (!native || !native->dc || !points || count <= 0) return;
    ImageSelection selected(*this);
    std::vector<POINT> device;
    device.reserve(size_t(count) + 1);
    for (int32_t i = 0; i < count; ++i) device.push_back(ToDevice(points[i].h, points[i].v));
    device.push_back(device.front());
    int previousMode = SetROP2(native->dc, native->penMode);
    {
        ScopedPen pen(native->dc, native->foreColor, fill);
        if (fill) Polygon(native->dc, device.data(), int(device.size()));
        else Polyline(native->dc, device.data(), int(device.size()));
    }
    SetROP2(native->dc, previousMode);
}

namespace {

FWColor32 Toward(FWColor32 c, int target, int percent) {
    auto move = [&](uint8_t v) { return uint8_t(v + (target - v) * percent / 100); };
    return FWColor32{move(c.blue), move(c.green), move(c.red), c.alpha};
}

}  // namespace

void FWDrawContext::DrawRaisedFrame(const FWRect& r, const FWColor* base) {
    FWColor light = base ? Toward(*base, 255, 50) : FW_GetStandardColor(1);
    FWColor dark = base ? Toward(*base, 0, 50) : FW_GetStandardColor(2);
    int32_t R = r.right - 1, B = r.bottom - 1;
    bool wasXor = IsXorMode();
    FWColor previous = GetForeColor();
    SetPenMode(0);
    SetForeColor(light);
    MoveTo(R - 1, r.top);
    LineTo(r.left, r.top);
    LineTo(r.left, B);
    SetForeColor(dark);
    MoveTo(R, r.top + 1);
    LineTo(R, B);
    LineTo(r.left, B);
    SetPenMode(wasXor ? 1 : 0);
    SetForeColor(previous);
}

void FWDrawContext::DrawSunkenFrame(const FWRect& r, bool innerFrame) {
    int32_t R = r.right - 1, B = r.bottom - 1;
    bool wasXor = IsXorMode();
    FWColor previous = GetForeColor();
    SetPenMode(0);
    SetForeColor(FW_GetStandardColor(2));
    MoveTo(R - 1, r.top);
    LineTo(r.left, r.top);
    LineTo(r.left, B);
    SetForeColor(FW_GetStandardColor(1));
    MoveTo(R, r.top + 1);
    LineTo(R, B);
    LineTo(r.left, B);
    if (innerFrame) {
        SetForeColor(FW_Black);
        FrameRect(FWRect(int16_t(r.left + 1), int16_t(r.top + 1), int16_t(R), int16_t(B)));
    }
    SetPenMode(wasXor ? 1 : 0);
    SetForeColor(previous);
}

bool FWDrawContext::ReadIntoScratch(const FWRect& r, int32_t& width, int32_t& height) {
    width = r.Width();
    height = r.Height();
    if (!native || !native->dc || !FW_EnsureScratchImage(r)) return false;
    FWRect area(0, 0, int16_t(width), int16_t(height));
    // The scratch image's bounds start at (0, 0), so bitmap and local positions agree.
    CopyToImage(Scratch().get(), r, &area);
    return true;
}

void FWDrawContext::WriteFromScratch(const FWRect& r, int32_t width, int32_t height) {
    ImageBuffer* scratch = Scratch().get();
    FWRect area(int16_t(scratch->bounds.left), int16_t(scratch->bounds.top), int16_t(scratch->bounds.left + width),
                int16_t(scratch->bounds.top + height));
    DrawImage(scratch, area, r);
}

void FWDrawContext::HiliteRect(const FWRect& r, FWColor a, FWColor b) {
    if (r.IsEmpty() || !native || !native->dc) return;
    if (a.red == 255 - b.red && a.green == 255 - b.green && a.blue == 255 - b.blue) {
        ImageSelection selected(*this);
        RECT d = ToDevice(r);
        InvertRect(native->dc, &d);
        return;
    }
    SwapColorsInRect(r, a, b);
}

void FWDrawContext::SwapColorsInRect(const FWRect& r, FWColor a, FWColor b) {
    int32_t width, height;
    if (r.IsEmpty() || !ReadIntoScratch(r, width, height)) return;
    ImageBuffer* scratch = Scratch().get();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* pixel = scratch->PixelAt(row, column);
            const FWColor32* replacement = Near(pixel, b) ? &a : Near(pixel, a) ? &b : nullptr;
            if (replacement) std::memcpy(pixel, replacement, 4);
        }
    WriteFromScratch(r, width, height);
}

void FWDrawContext::TintRect(const FWRect& r, double fraction, FWColor target, const FWColor* kept) {
    if (r.IsEmpty()) return;
    TintPixelsInRect(r, int32_t(fraction * 100), target, kept);
}

void FWDrawContext::TintPixelsInRect(const FWRect& r, int32_t percent, FWColor target, const FWColor* kept) {
    int32_t width, height;
    if (r.IsEmpty() || !ReadIntoScratch(r, width, height)) return;
    ImageBuffer* scratch = Scratch().get();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* pixel = scratch->PixelAt(row, column);
            if (kept && Near(pixel, *kept)) continue;
            pixel[0] = uint8_t(pixel[0] + (target.blue - pixel[0]) * percent / 100);
            pixel[1] = uint8_t(pixel[1] + (target.green - pixel[1]) * percent / 100);
            pixel[2] = uint8_t(pixel[2] + (target.red - pixel[2]) * percent / 100);
        }
    WriteFromScratch(r, width, height);
}

void FWDrawContext::DrawImage(ImageBuffer* source, const FWRect& destination, int32_t mode) {
    if (!source) return;
    DrawImage(source, source->bounds, destination, mode);
}

void FWDrawContext::DrawImage(ImageBuffer* source, const FWRect& from, const FWRect& to, int32_t) {
    if (!source || !source->GetNativeBitmap() || !source->GetNativeBitmap()->bitmap || !native || !native->dc) return;
    ImageSelection selected(*this);
    HDC sourceDc = CreateCompatibleDC(native->dc);
    RECT d = ToDevice(to);
    int sx = from.left - source->bounds.left, sy = from.top - source->bounds.top;
    bool sameSize = from.Width() == to.Width() && from.Height() == to.Height();
    bool masked = source->mask && source->mask->GetNativeBitmap() && source->mask->GetNativeBitmap()->bitmap;
    int previousStretch = masked || sameSize ? 0 : SetStretchBltMode(native->dc, HALFTONE);
    auto blit = [&](ImageBuffer* what, DWORD rop) {
        HGDIOBJ previous = SelectObject(sourceDc, what->GetNativeBitmap()->bitmap);
        if (sameSize) BitBlt(native->dc, d.left, d.top, to.Width(), to.Height(), sourceDc, sx, sy, rop);
        else StretchBlt(native->dc, d.left, d.top, to.Width(), to.Height(), sourceDc, sx, sy, from.Width(), from.Height(), rop);
        SelectObject(sourceDc, previous);
    };
    if (masked) {
        blit(source->mask, SRCAND);
        blit(source, SRCPAINT);
    } else {
        blit(source, SRCCOPY);
    }
    if (previousStretch) SetStretchBltMode(native->dc, previousStretch);
    DeleteDC(sourceDc);
}

void FWDrawContext::CopyToImage(ImageBuffer* target, const FWRect& source, const FWRect* destination) {
    if (!target || !target->GetNativeBitmap() || !target->GetNativeBitmap()->bitmap || !native || !native->dc) return;
    const FWRect& to = destination ? *destination : source;
    ImageSelection selected(*this);
    RECT d = ToDevice(source);
    HDC targetDc = CreateCompatibleDC(native->dc);
    HGDIOBJ previous = SelectObject(targetDc, target->GetNativeBitmap()->bitmap);
    BitBlt(targetDc, to.left, to.top, source.Width(), source.Height(), native->dc, d.left, d.top, SRCCOPY);
    SelectObject(targetDc, previous);
    DeleteDC(targetDc);
}

void FWDrawContext::FillWithTiles(ImageBuffer* source, int32_t phaseH, int32_t phaseV, const FWRect& destination) {
    if (!source) return;
    FillWithTilesFromArea(source, source->bounds, phaseH, phaseV, destination);
}

void FWDrawContext::FillWithTilesFromArea(ImageBuffer* source, const FWRect& area, int32_t phaseH, int32_t phaseV,
                                          const FWRect& dst) {
    int32_t tileW = area.Width(), tileH = area.Height();
    if (!source || dst.IsEmpty() || tileW <= 0 || tileH <= 0) return;
    int32_t sourceTop = area.top + ((phaseV % tileH) + tileH) % tileH;
    for (int32_t v = dst.top; v < dst.bottom;) {
        int32_t pieceH = std::min<int32_t>(area.bottom - sourceTop, dst.bottom - v);
        int32_t sourceLeft = area.left + ((phaseH % tileW) + tileW) % tileW;
        for (int32_t h = dst.left; h < dst.right;) {
            int32_t pieceW = std::min<int32_t>(area.right - sourceLeft, dst.right - h);
            DrawImage(source, FWRect(int16_t(sourceLeft), int16_t(sourceTop), int16_t(sourceLeft + pieceW), int16_t(sourceTop + pieceH)),
                      FWRect(int16_t(h), int16_t(v), int16_t(h + pieceW), int16_t(v + pieceH)));
            h += pieceW;
            sourceLeft = area.left;
        }
        v += pieceH;
        sourceTop = area.top;
    }
}

void FWDrawContext::ScrollRect(const FWRect& r, int32_t dh, int32_t dv) {
    if ((dh == 0 && dv == 0) || !window || !window->GetNativeHandle()) return;
    RECT d = ToDevice(r);
    if (dh < 0) d.left -= dh; else d.right -= dh;
    if (dv < 0) d.top -= dv; else d.bottom -= dv;
    ScrollWindowEx(window->GetNativeHandle(), dh, dv, &d, nullptr, nullptr, nullptr, SW_INVALIDATE);
    UpdateWindow(window->GetNativeHandle());
}

void FWDrawContext::ScrollRectAndErase(const FWRect& r, FWRect& uncovered, int32_t dh, int32_t dv) {
    if ((dh == 0 && dv == 0) || !window || !window->GetNativeHandle()) return;
    HWND handle = window->GetNativeHandle();
    RECT d = ToDevice(r);
    RECT clip = ToDevice(GetClipRect());
    RECT exposed{};
    ScrollWindowEx(handle, dh, dv, &d, native && native->clipSet ? &clip : nullptr, nullptr, &exposed, SW_INVALIDATE | SW_ERASE);
    if (native && native->dc && window->GetNative()) FillDevice(native->dc, exposed, window->GetNative()->contentColor);
    ValidateRect(handle, &exposed);
    uncovered = FWRect(int16_t(exposed.left - OffsetH()), int16_t(exposed.top - OffsetV()),
                       int16_t(exposed.right - OffsetH()), int16_t(exposed.bottom - OffsetV()));
}

// ---- text --------------------------------------------------------------------------------------------

void FWDrawContext::DrawStringAt(const char* text, int32_t length) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    HDC dc = native->dc;
    std::string mapped = MapText(text, length);
    ScopedFont font(dc, native->font);
    SetTextColor(dc, native->foreColor);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    TextOutA(dc, native->penPosition.h, native->penPosition.v, mapped.data(), int(mapped.size()));
    SIZE extent{};
    GetTextExtentPoint32A(dc, mapped.data(), int(mapped.size()), &extent);
    native->penPosition.h = int16_t(native->penPosition.h + extent.cx);
    native->penPosition.v = int16_t(native->penPosition.v + extent.cy);
}

void FWDrawContext::DrawString(const FWString& text) { DrawStringAt(text.GetText(), int32_t(text.GetLength())); }

void FWDrawContext::DrawStringFitted(const FWString& text, int32_t width, bool) {
    FWFontSpec font = GetFont();
    if (FWFontSpec::TextWidth(font, text.GetText(), int32_t(text.GetLength())) <= width) {
        DrawString(text);
        return;
    }
    std::string candidate(text.GetText(), size_t(int32_t(text.GetLength())));
    for (size_t keep = candidate.size(); keep >= 1; --keep) {
        std::string shortened = candidate.substr(0, keep) + "...";
        if (FWFontSpec::TextWidth(font, shortened.data(), int32_t(shortened.size())) <= width) {
            DrawStringAt(shortened.data(), int32_t(shortened.size()));
            return;
        }
    }
}

void FWDrawContext::DrawTextInRect(const FWRect& r, const FWString& text) {
    if (!native || !native->dc) return;
    ImageSelection selected(*this);
    HDC dc = native->dc;
    std::string mapped = MapText(text);
    RECT d = ToDevice(r);
    {
        ScopedFont font(dc, native->font);
        SetTextColor(dc, native->foreColor);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        DrawTextA(dc, mapped.data(), int(mapped.size()), &d, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    }
    RECT end = ToDevice(r);
    native->penPosition = FWPoint(int16_t(end.right), int16_t(end.bottom));
}

void FWDrawContext::DrawShadowedText(int32_t h, int32_t v, const FWString& text, FWColor colour, FWColor shadow,
                                     int32_t width, bool flag) {
    FWColor previous = SetForeColor(shadow);
    auto draw = [&] {
        if (width != 0) DrawStringFitted(text, width, flag);
        else DrawString(text);
    };
    MoveTo(h + 1, v + 1);
    draw();
    SetForeColor(colour);
    MoveTo(h, v);
    draw();
    SetForeColor(previous);
}

void FWDrawContext::DrawEngravedText(int32_t h, int32_t v, const FWString& text, bool disabled, int32_t width, bool flag) {
    DrawShadowedText(h, v, text, disabled ? FW_GetStandardColor(10) : FW_Black, FW_GetStandardColor(1), width, flag);
}

void FWDrawContext::DrawCenteredText(const FWRect& r, const FWString& text, bool engraved) {
    DrawCenteredTextOfWidth(r, text, FWFontSpec::TextWidth(GetFont(), text.GetText(), int32_t(text.GetLength())), engraved);
}

void FWDrawContext::DrawCenteredTextOfWidth(const FWRect& r, const FWString& text, int32_t width, bool engraved) {
    int32_t h = r.left + ((r.right - r.left) - width) / 2;
    int32_t v = r.bottom - ((r.bottom - r.top) - GetFont().size) / 2 - 2;
    if (engraved) {
        DrawEngravedText(h, v, text, false, 0, false);
    } else {
        MoveTo(h, v);
        DrawString(text);
    }
}

// ---- program-wide ------------------------------------------------------------------------------------

FWRect FW_GetNativeClientRect(CWin32DCStuff* holder) {
    RECT client{};
    if (holder && holder->window) GetClientRect(holder->window, &client);
    return FWRect(int16_t(client.left), int16_t(client.top), int16_t(client.right), int16_t(client.bottom));
}

void FW_SetBackgroundImage(DiskImage* image) { Background().reset(image); }

DiskImage* FW_GetBackgroundImage() { return Background().get(); }

bool FW_EnsureScratchImage(const FWRect& r) {
    int32_t w = r.Width(), h = r.Height();
    std::unique_ptr<ImageBuffer>& scratch = Scratch();
    if (!scratch) scratch = std::make_unique<ImageBuffer>();
    ImageBuffer& image = *scratch;
    bool has = image.pixels && image.GetNativeBitmap() && image.GetNativeBitmap()->bitmap;
    if (has && image.Width() >= w && image.Height() >= h) return true;
    int32_t newW = has ? std::max(image.Width(), w) : std::max(w, 200);
    int32_t newH = has ? std::max(image.Height(), h) : std::max(h, 60);
    image.SetBounds(FWRect(0, 0, int16_t(newW), int16_t(newH)));
    return image.pixels && image.GetNativeBitmap() && image.GetNativeBitmap()->bitmap;
}

ImageBuffer* FW_GetScratchImage() { return Scratch().get(); }
