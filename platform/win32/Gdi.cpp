// GDI on the layer's bitmaps: device contexts, objects, pixel-exact lines and rectangles, shapes
// rasterised by QPainter with antialiasing off, blits with raster operations, regions.
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Layer.h"
#include "platform/win32/internal/Gdi.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

HGDIOBJ MakeStock(int kind) {
    using K = Win32GdiObject::Kind;
    Win32GdiObject* o = nullptr;
    switch (kind) {
        case WHITE_BRUSH: o = new Win32GdiObject(K::Brush); o->colour = RGB(255, 255, 255); break;
        case LTGRAY_BRUSH: o = new Win32GdiObject(K::Brush); o->colour = RGB(192, 192, 192); break;
        case GRAY_BRUSH: o = new Win32GdiObject(K::Brush); o->colour = RGB(128, 128, 128); break;
        case BLACK_BRUSH: o = new Win32GdiObject(K::Brush); o->colour = 0; break;
        case NULL_BRUSH: o = new Win32GdiObject(K::Brush); o->nullBrush = true; break;
        case WHITE_PEN: o = new Win32GdiObject(K::Pen); o->colour = RGB(255, 255, 255); break;
        case BLACK_PEN: o = new Win32GdiObject(K::Pen); o->colour = 0; break;
        case NULL_PEN: o = new Win32GdiObject(K::Pen); o->penStyle = PS_NULL; break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            LOGFONTA lf{};
            lf.lfHeight = kind == SYSTEM_FONT ? 16 : -11;
            lf.lfWeight = kind == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            o = CreateFontIndirectA(&lf);
            break;
        }
        default: return nullptr;
    }
    o->stock = true;
    return o;
}

QRegion Effective(HDC dc) {
    HGDIOBJ b = dc->bitmap;
    QRegion r(QRect(0, 0, b ? b->width : 0, b ? b->height : 0));
    if (dc->hasClip) r &= dc->clip;
    if (dc->inPaint) r &= dc->paintClip;
    return r;
}

uint32_t RopMask(HGDIOBJ b) { return b->depth == 32 ? 0x00FFFFFFu : b->depth == 8 ? 0xFFu : 1u; }

uint32_t Rop2(int mode, uint32_t pen, uint32_t dst, uint32_t mask) {
    switch (mode) {
        case R2_BLACK: return 0;
        case R2_NOT: return ~dst & mask;
        case R2_XORPEN: return (pen ^ dst) & mask;
        case R2_NOTXORPEN: return ~(pen ^ dst) & mask;
        case R2_NOP: return dst & mask;
        case R2_WHITE: return mask;
        default: return pen & mask;
    }
}

// One pixel in the pen's mode; x, y are surface coordinates.
struct Plotter {
    HDC dc;
    QRegion region;
    uint32_t raw;
    int mode;
    bool Inside(int x, int y) const { return region.contains(QPoint(x, y)); }
    void Plot(int x, int y) const {
        if (!Inside(x, y)) return;
        HGDIOBJ b = dc->bitmap;
        uint32_t mask = RopMask(b);
        uint32_t d = Gdi_ReadRaw(b, x, y);
        uint32_t v = Rop2(mode, raw, d, mask);
        if (b->depth == 32) v |= 0xFF000000u;
        Gdi_WriteRaw(b, x, y, v);
    }
};

// Lines leave out their end pixel, as GDI's do.
void Line(const Plotter& p, int x0, int y0, int x1, int y1, bool dotted) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    while (x0 != x1 || y0 != y1) {
        if (!dotted || (step % 2) == 0) p.Plot(x0, y0);
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void FillDeviceRect(HDC dc, QRect area, uint32_t raw, int mode) {
    Plotter p{dc, Effective(dc) & area, raw, mode};
    HGDIOBJ b = dc->bitmap;
    uint32_t mask = RopMask(b);
    for (const QRect& r : p.region) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t v = Rop2(mode, raw, Gdi_ReadRaw(b, x, y), mask);
                if (b->depth == 32) v |= 0xFF000000u;
                Gdi_WriteRaw(b, x, y, v);
            }
    }
}

// Applies a coverage mask (alpha > 127 covers) drawn at the surface point `at`.
void ApplyMask(HDC dc, const QImage& mask, QPoint at, uint32_t raw, int mode) {
    Plotter p{dc, Effective(dc), raw, mode};
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(line[x]) > 127) p.Plot(at.x() + x, at.y() + y);
    }
}

QPoint Dev(HDC dc, int x, int y) { return QPoint(x + dc->viewport.x, y + dc->viewport.y); }

bool PenDraws(HDC dc) { return dc->pen && dc->pen->penStyle != PS_NULL; }
bool BrushFills(HDC dc) { return dc->brush && !dc->brush->nullBrush; }

void Touch(HDC dc) {
    if (dc->kind == Win32Dc::Kind::Window && dc->hwnd && Win32_IsLive(dc->hwnd)) Win32_NotifyContent(dc->hwnd);
}

template <typename Draw>
QImage CoverageOf(QRect box, Draw draw) {
    QImage mask(box.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-box.topLeft());
    draw(painter);
    painter.end();
    return mask;
}

HDC NewDc(Win32Dc::Kind kind) {
    HDC dc = new Win32Dc;
    dc->kind = kind;
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    return dc;
}

HGDIOBJ NewBitmap(int width, int height, int depth, const QVector<QRgb>& palette) {
    auto* b = new Win32GdiObject(Win32GdiObject::Kind::Bitmap);
    b->width = std::max(0, width);
    b->height = std::max(0, height);
    b->depth = depth;
    b->rowBytes = ((b->width * depth + 31) / 32) * 4;
    b->storage.assign(size_t(b->rowBytes) * size_t(std::max(1, b->height)), 0);
    b->pixels = b->storage.data();
    b->palette = palette;
    if (depth == 1 && b->palette.size() < 2) b->palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (depth == 8 && b->palette.size() < 256) {
        while (b->palette.size() < 256) b->palette.push_back(qRgb(0, 0, 0));
    }
    return b;
}

}  // namespace

// ---- pixel helpers shared with the text and blit code ----

uint32_t Gdi_ReadRaw(HGDIOBJ b, int x, int y) {
    const uint8_t* row = b->pixels + size_t(y) * b->rowBytes;
    switch (b->depth) {
        case 32: { uint32_t v; std::memcpy(&v, row + size_t(x) * 4, 4); return v; }
        case 8: return row[x];
        default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

void Gdi_WriteRaw(HGDIOBJ b, int x, int y, uint32_t v) {
    uint8_t* row = b->pixels + size_t(y) * b->rowBytes;
    switch (b->depth) {
        case 32: std::memcpy(row + size_t(x) * 4, &v, 4); break;
        case 8: row[x] = uint8_t(v); break;
        default: {
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            row[x >> 3] = v ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        }
    }
}

uint32_t Gdi_ColourToRaw(HGDIOBJ b, COLORREF c) {
    int r = GetRValue(c), g = GetGValue(c), bl = GetBValue(c);
    if (b->depth == 32) return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(bl);
    // The nearest palette entry, as GDI maps a colour on palette bitmaps.
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < b->palette.size(); ++i) {
        QRgb p = b->palette[i];
        long d = long(qRed(p) - r) * (qRed(p) - r) + long(qGreen(p) - g) * (qGreen(p) - g) + long(qBlue(p) - bl) * (qBlue(p) - bl);
        if (bestDistance < 0 || d < bestDistance) { best = i; bestDistance = d; }
    }
    return uint32_t(best);
}

QRgb Gdi_RawToRgb(HGDIOBJ b, uint32_t raw) {
    if (b->depth == 32) return raw;
    if (int(raw) < b->palette.size()) return b->palette[int(raw)] | 0xFF000000u;
    return qRgb(0, 0, 0);
}

QRegion Gdi_Effective(HDC dc) { return Effective(dc); }
void Gdi_Touch(HDC dc) { Touch(dc); }
void Gdi_ApplyMask(HDC dc, const QImage& mask, QPoint at, COLORREF colour) {
    if (!dc->bitmap) return;
    ApplyMask(dc, mask, at, Gdi_ColourToRaw(dc->bitmap, colour), R2_COPYPEN);
}
void Gdi_FillDevice(HDC dc, QRect area, COLORREF colour) {
    if (!dc->bitmap) return;
    FillDeviceRect(dc, area, Gdi_ColourToRaw(dc->bitmap, colour), R2_COPYPEN);
}

COLORREF Win32_ToColorRef(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }
QRgb Win32_FromColorRef(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void Win32_DeleteGdi(HGDIOBJ object) { delete object; }

// ---- device contexts ----

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        // The screen: the front top-level window stands for it.
        auto& tops = Win32_Layer().topLevels;
        if (tops.empty()) return nullptr;
        hwnd = tops.front();
    }
    if (!Win32_IsLive(hwnd)) return nullptr;
    HDC dc = NewDc(Win32Dc::Kind::Window);
    dc->hwnd = hwnd;
    dc->bitmap = hwnd->backing;
    return dc;
}

int ReleaseDC(HWND, HDC hdc) {
    if (!hdc || hdc->kind != Win32Dc::Kind::Window) return 0;
    Touch(hdc);
    delete hdc;
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!Win32_IsLive(hwnd) || !paint) return nullptr;
    HDC dc = NewDc(Win32Dc::Kind::Window);
    dc->hwnd = hwnd;
    dc->bitmap = hwnd->backing;
    QRegion invalid = hwnd->invalid;
    QRect box = invalid.boundingRect();
    bool erase = hwnd->eraseWanted;
    hwnd->invalid = QRegion();
    hwnd->eraseWanted = false;
    dc->inPaint = true;
    dc->paintClip = invalid;
    paint->hdc = dc;
    paint->rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    paint->fErase = TRUE;
    if (erase) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    Touch(paint->hdc);
    delete paint->hdc;
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    HDC dc = NewDc(Win32Dc::Kind::Memory);
    dc->defaultBitmap = NewBitmap(1, 1, 1, {});
    dc->bitmap = dc->defaultBitmap;
    return dc;
}

HDC CreateDCA(const char*, const char*, const char*, const void*) {
    // The display as a device: drawing on it draws into the front top-level window.
    HDC dc = GetDC(nullptr);
    if (dc) return dc;
    return NewDc(Win32Dc::Kind::Info);
}

HDC CreateICA(const char*, const char*, const char*, const void*) { return NewDc(Win32Dc::Kind::Info); }

BOOL DeleteDC(HDC hdc) {
    if (!hdc) return FALSE;
    if (hdc->kind == Win32Dc::Kind::Window) Touch(hdc);
    delete hdc->defaultBitmap;
    delete hdc;
    return TRUE;
}

int GetDeviceCaps(HDC, int index) {
    QRect screen = Win32_Layer().display->ScreenRect();
    switch (index) {
        case BITSPIXEL: return 32;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case HORZRES: return screen.width();
        case VERTRES: return screen.height();
        case 117: return screen.height();   // DESKTOPVERTRES
        case 118: return screen.width();    // DESKTOPHORZRES
        default: return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (!hdc || !object) return nullptr;
    using K = Win32GdiObject::Kind;
    HGDIOBJ previous = nullptr;
    switch (object->kind) {
        case K::Pen: previous = hdc->pen; hdc->pen = object; break;
        case K::Brush: previous = hdc->brush; hdc->brush = object; break;
        case K::Font: previous = hdc->font; hdc->font = object; break;
        case K::Bitmap:
            if (hdc->kind != Win32Dc::Kind::Memory) return nullptr;
            previous = hdc->bitmap;
            hdc->bitmap = object;
            break;
        case K::Region:
            return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, object)));
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->stock) return FALSE;
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int kind) {
    static auto* stock = new std::map<int, HGDIOBJ>;   // kept for the program's life
    auto found = stock->find(kind);
    if (found != stock->end()) return found->second;
    HGDIOBJ o = MakeStock(kind);
    if (o) (*stock)[kind] = o;
    return o;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
    if (!object || !out) return 0;
    if (object->kind == Win32GdiObject::Kind::Bitmap && size >= int(sizeof(BITMAP))) {
        BITMAP bm{0, object->width, object->height, object->rowBytes, 1, WORD(object->depth), object->pixels};
        std::memcpy(out, &bm, sizeof bm);
        return int(sizeof bm);
    }
    if (object->kind == Win32GdiObject::Kind::Font && size >= int(sizeof(LOGFONTA))) {
        std::memcpy(out, &object->logFont, sizeof(LOGFONTA));
        return int(sizeof(LOGFONTA));
    }
    return 0;
}

HPEN CreatePen(int style, int, COLORREF colour) {
    auto* o = new Win32GdiObject(Win32GdiObject::Kind::Pen);
    o->penStyle = style;
    o->colour = colour;
    return o;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* o = new Win32GdiObject(Win32GdiObject::Kind::Brush);
    o->colour = colour;
    return o;
}

COLORREF SetTextColor(HDC hdc, COLORREF c) { if (!hdc) return 0; std::swap(hdc->textColour, c); return c; }
COLORREF GetTextColor(HDC hdc) { return hdc ? hdc->textColour : 0; }
COLORREF SetBkColor(HDC hdc, COLORREF c) { if (!hdc) return 0; std::swap(hdc->bkColour, c); return c; }
COLORREF GetBkColor(HDC hdc) { return hdc ? hdc->bkColour : 0; }
int SetBkMode(HDC hdc, int mode) { if (!hdc) return 0; std::swap(hdc->bkMode, mode); return mode; }
int SetROP2(HDC hdc, int mode) { if (!hdc) return 0; std::swap(hdc->rop2, mode); return mode; }
int GetROP2(HDC hdc) { return hdc ? hdc->rop2 : 0; }
UINT SetTextAlign(HDC hdc, UINT align) { if (!hdc) return 0; std::swap(hdc->textAlign, align); return align; }
int SetStretchBltMode(HDC hdc, int mode) { if (!hdc) return 0; std::swap(hdc->stretchMode, mode); return mode; }

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    if (!hdc) return FALSE;
    if (previous) *previous = hdc->viewport;
    hdc->viewport = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
    if (!hdc || !origin) return FALSE;
    *origin = hdc->viewport;
    return TRUE;
}

DWORD GetSysColor(int) { return RGB(0, 0, 0); }

// ---- drawing ----

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    if (!hdc) return FALSE;
    if (previous) *previous = hdc->pos;
    hdc->pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!hdc) return FALSE;
    if (hdc->bitmap && PenDraws(hdc)) {
        Plotter p{hdc, Effective(hdc), Gdi_ColourToRaw(hdc->bitmap, hdc->pen->colour), hdc->rop2};
        QPoint a = Dev(hdc, hdc->pos.x, hdc->pos.y), b = Dev(hdc, x, y);
        Line(p, a.x(), a.y(), b.x(), b.y(), hdc->pen->penStyle == PS_DOT);
        Touch(hdc);
    }
    hdc->pos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!hdc || !points || count < 2) return FALSE;
    POINT saved = hdc->pos;
    MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i) LineTo(hdc, points[i].x, points[i].y);
    hdc->pos = saved;
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (!hdc || !points || count < 2 || !hdc->bitmap) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << Dev(hdc, points[i].x, points[i].y);
    if (BrushFills(hdc)) {
        QRect box = poly.boundingRect();
        QImage mask = CoverageOf(box, [&](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(poly, Qt::OddEvenFill);
        });
        ApplyMask(hdc, mask, box.topLeft(), Gdi_ColourToRaw(hdc->bitmap, hdc->brush->colour), hdc->rop2);
    }
    if (PenDraws(hdc)) {
        Plotter p{hdc, Effective(hdc), Gdi_ColourToRaw(hdc->bitmap, hdc->pen->colour), hdc->rop2};
        for (int i = 0; i < count; ++i) {
            QPoint a = poly[i], b = poly[(i + 1) % count];
            Line(p, a.x(), a.y(), b.x(), b.y(), hdc->pen->penStyle == PS_DOT);
        }
    }
    Touch(hdc);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc || !hdc->bitmap) return FALSE;
    QPoint a = Dev(hdc, left, top), b = Dev(hdc, right, bottom);
    if (b.x() - a.x() < 1 || b.y() - a.y() < 1) return TRUE;
    bool pen = PenDraws(hdc);
    if (BrushFills(hdc)) {
        // Without a pen the filled area is one pixel smaller each way.
        QRect inner = pen ? QRect(QPoint(a.x() + 1, a.y() + 1), QPoint(b.x() - 2, b.y() - 2))
                          : QRect(a, QPoint(b.x() - 2, b.y() - 2));
        if (!inner.isEmpty()) FillDeviceRect(hdc, inner, Gdi_ColourToRaw(hdc->bitmap, hdc->brush->colour), hdc->rop2);
    }
    if (pen) {
        Plotter p{hdc, Effective(hdc), Gdi_ColourToRaw(hdc->bitmap, hdc->pen->colour), hdc->rop2};
        int r = b.x() - 1, btm = b.y() - 1;
        for (int x = a.x(); x <= r; ++x) { p.Plot(x, a.y()); if (btm != a.y()) p.Plot(x, btm); }
        for (int y = a.y() + 1; y < btm; ++y) { p.Plot(a.x(), y); if (r != a.x()) p.Plot(r, y); }
    }
    Touch(hdc);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc || !hdc->bitmap) return FALSE;
    QPoint a = Dev(hdc, left, top), b = Dev(hdc, right, bottom);
    QRect box(a, QPoint(b.x() - 1, b.y() - 1));
    if (box.isEmpty()) return TRUE;
    QRect area = box.adjusted(-1, -1, 1, 1);
    if (BrushFills(hdc)) {
        QImage mask = CoverageOf(area, [&](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRectF(box.x(), box.y(), box.width() - 1, box.height() - 1).adjusted(0.5, 0.5, 0.5, 0.5));
        });
        ApplyMask(hdc, mask, area.topLeft(), Gdi_ColourToRaw(hdc->bitmap, hdc->brush->colour), hdc->rop2);
    }
    if (PenDraws(hdc)) {
        QImage mask = CoverageOf(area, [&](QPainter& painter) {
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRect(box.x(), box.y(), box.width() - 1, box.height() - 1));
        });
        ApplyMask(hdc, mask, area.topLeft(), Gdi_ColourToRaw(hdc->bitmap, hdc->pen->colour), hdc->rop2);
    }
    Touch(hdc);
    return TRUE;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    if (!hdc || !hdc->bitmap || !PenDraws(hdc)) return FALSE;
    QPoint a = Dev(hdc, left, top), b = Dev(hdc, right, bottom);
    QRect box(a, QPoint(b.x() - 1, b.y() - 1));
    if (box.isEmpty()) return TRUE;
    double cx = (a.x() + b.x()) / 2.0, cy = (a.y() + b.y()) / 2.0;
    QPoint s = Dev(hdc, xStart, yStart), e = Dev(hdc, xEnd, yEnd);
    double start = std::atan2(-(s.y() - cy), s.x() - cx) * 180.0 / M_PI;
    double end = std::atan2(-(e.y() - cy), e.x() - cx) * 180.0 / M_PI;
    double span = end - start;
    if (span <= 0) span += 360.0;   // counter-clockwise from start to end
    QRect area = box.adjusted(-1, -1, 1, 1);
    QImage mask = CoverageOf(area, [&](QPainter& painter) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawArc(QRect(box.x(), box.y(), box.width() - 1, box.height() - 1), int(std::lround(start * 16)), int(std::lround(span * 16)));
    });
    ApplyMask(hdc, mask, area.topLeft(), Gdi_ColourToRaw(hdc->bitmap, hdc->pen->colour), hdc->rop2);
    Touch(hdc);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    if (!hdc || !hdc->bitmap) return COLORREF(-1);
    QPoint d = Dev(hdc, x, y);
    Plotter p{hdc, Effective(hdc), Gdi_ColourToRaw(hdc->bitmap, colour), R2_COPYPEN};
    if (!p.Inside(d.x(), d.y())) return COLORREF(-1);
    p.Plot(d.x(), d.y());
    Touch(hdc);
    return Win32_ToColorRef(Gdi_RawToRgb(hdc->bitmap, Gdi_ReadRaw(hdc->bitmap, d.x(), d.y())));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    if (!hdc || !hdc->bitmap) return COLORREF(-1);
    QPoint d = Dev(hdc, x, y);
    HGDIOBJ b = hdc->bitmap;
    if (d.x() < 0 || d.y() < 0 || d.x() >= b->width || d.y() >= b->height) return COLORREF(-1);
    return Win32_ToColorRef(Gdi_RawToRgb(b, Gdi_ReadRaw(b, d.x(), d.y())));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!hdc || !rect || !brush || !hdc->bitmap) return 0;
    if (brush->nullBrush) return 1;
    QPoint a = Dev(hdc, rect->left, rect->top), b = Dev(hdc, rect->right, rect->bottom);
    if (b.x() <= a.x() || b.y() <= a.y()) return 1;
    FillDeviceRect(hdc, QRect(a, QPoint(b.x() - 1, b.y() - 1)), Gdi_ColourToRaw(hdc->bitmap, brush->colour), R2_COPYPEN);
    Touch(hdc);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!hdc || !rect || !brush || !hdc->bitmap) return 0;
    if (brush->nullBrush) return 1;
    QPoint a = Dev(hdc, rect->left, rect->top), b = Dev(hdc, rect->right, rect->bottom);
    if (b.x() <= a.x() || b.y() <= a.y()) return 1;
    uint32_t raw = Gdi_ColourToRaw(hdc->bitmap, brush->colour);
    int r = b.x() - 1, btm = b.y() - 1;
    FillDeviceRect(hdc, QRect(QPoint(a.x(), a.y()), QPoint(r, a.y())), raw, R2_COPYPEN);
    FillDeviceRect(hdc, QRect(QPoint(a.x(), btm), QPoint(r, btm)), raw, R2_COPYPEN);
    FillDeviceRect(hdc, QRect(QPoint(a.x(), a.y()), QPoint(a.x(), btm)), raw, R2_COPYPEN);
    FillDeviceRect(hdc, QRect(QPoint(r, a.y()), QPoint(r, btm)), raw, R2_COPYPEN);
    Touch(hdc);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (!hdc || !rect || !hdc->bitmap) return FALSE;
    QPoint a = Dev(hdc, rect->left, rect->top), b = Dev(hdc, rect->right, rect->bottom);
    if (b.x() <= a.x() || b.y() <= a.y()) return TRUE;
    FillDeviceRect(hdc, QRect(a, QPoint(b.x() - 1, b.y() - 1)), 0, R2_NOT);
    Touch(hdc);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!hdc || !rect || !hdc->bitmap) return FALSE;
    QPoint a = Dev(hdc, rect->left, rect->top), b = Dev(hdc, rect->right, rect->bottom);
    if (b.x() <= a.x() || b.y() <= a.y()) return TRUE;
    Plotter p{hdc, Effective(hdc), 0, R2_NOT};
    int r = b.x() - 1, btm = b.y() - 1;
    // Every other pixel of the boundary, each visited once, so that a second call undoes the first.
    QRegion done;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) != 0 || done.contains(QPoint(x, y))) return;
        done += QRect(x, y, 1, 1);
        p.Plot(x, y);
    };
    for (int x = a.x(); x <= r; ++x) { dot(x, a.y()); dot(x, btm); }
    for (int y = a.y(); y <= btm; ++y) { dot(a.x(), y); dot(r, y); }
    Touch(hdc);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    if (!hdc || !hdc->bitmap) return FALSE;
    QPoint a = Dev(hdc, x, y);
    QRect area(a.x(), a.y(), width, height);
    area = area.normalized();
    HGDIOBJ b = hdc->bitmap;
    uint32_t brush = BrushFills(hdc) ? Gdi_ColourToRaw(b, hdc->brush->colour) : 0;
    switch (rop) {
        case PATCOPY: FillDeviceRect(hdc, area, brush, R2_COPYPEN); break;
        case PATINVERT: FillDeviceRect(hdc, area, brush, R2_XORPEN); break;
        case DSTINVERT: FillDeviceRect(hdc, area, 0, R2_NOT); break;
        case BLACKNESS: FillDeviceRect(hdc, area, Gdi_ColourToRaw(b, RGB(0, 0, 0)), R2_COPYPEN); break;
        case WHITENESS: FillDeviceRect(hdc, area, Gdi_ColourToRaw(b, RGB(255, 255, 255)), R2_COPYPEN); break;
        default: return FALSE;
    }
    Touch(hdc);
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    if (!hdc || !region || !brush || !hdc->bitmap || brush->nullBrush) return FALSE;
    uint32_t raw = Gdi_ColourToRaw(hdc->bitmap, brush->colour);
    for (const QRect& r : region->region.translated(hdc->viewport.x, hdc->viewport.y)) FillDeviceRect(hdc, r, raw, R2_COPYPEN);
    Touch(hdc);
    return TRUE;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
    if (!hdc || !hdc->bitmap) return FALSE;
    HGDIOBJ b = hdc->bitmap;
    QRect area = scroll ? QRect(Dev(hdc, scroll->left, scroll->top), Dev(hdc, scroll->right - 1, scroll->bottom - 1))
                        : QRect(0, 0, b->width, b->height);
    if (clip) area &= QRect(Dev(hdc, clip->left, clip->top), Dev(hdc, clip->right - 1, clip->bottom - 1));
    area &= QRect(0, 0, b->width, b->height);
    QRect moved = area.translated(dx, dy) & area;
    QImage copy = b->View().copy();
    for (int y = moved.top(); y <= moved.bottom(); ++y)
        for (int x = moved.left(); x <= moved.right(); ++x) {
            int sx = x - dx, sy = y - dy;
            const uchar* row = copy.constScanLine(sy);
            uint32_t v = b->depth == 32 ? reinterpret_cast<const uint32_t*>(row)[sx]
                       : b->depth == 8 ? row[sx] : (row[sx >> 3] >> (7 - (sx & 7))) & 1;
            Gdi_WriteRaw(b, x, y, v);
        }
    QRegion exposed = QRegion(area) - QRegion(moved);
    QRect box = exposed.boundingRect().translated(-hdc->viewport.x, -hdc->viewport.y);
    if (updateRect) *updateRect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    if (update) update->region = exposed.translated(-hdc->viewport.x, -hdc->viewport.y);
    Touch(hdc);
    return TRUE;
}

// ---- bitmaps ----

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD) {
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int depth = h.biBitCount;
    if ((depth != 1 && depth != 8 && depth != 32) || h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != BI_RGB) return nullptr;
    QVector<QRgb> palette;
    if (depth != 32) {
        int n = h.biClrUsed ? int(h.biClrUsed) : (1 << depth);
        for (int i = 0; i < n; ++i) {
            const RGBQUAD& q = info->bmiColors[i];
            palette.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
    }
    // Rows are stored top-down whatever the header's sign; the framework only asks for top-down.
    HGDIOBJ b = NewBitmap(h.biWidth, std::abs(h.biHeight), depth, palette);
    if (bits) *bits = b->pixels;
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return NewBitmap(width, height, 32, {}); }

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits) {
    if (bitCount != 1 && bitCount != 32) return nullptr;
    HGDIOBJ b = NewBitmap(width, height, int(bitCount), {});
    if (bits) {
        // Rows of the caller's data are aligned to 2 bytes, as device-dependent bitmaps are.
        int srcRow = ((width * int(bitCount) + 15) / 16) * 2;
        for (int y = 0; y < b->height; ++y)
            std::memcpy(b->pixels + size_t(y) * b->rowBytes, static_cast<const uint8_t*>(bits) + size_t(y) * srcRow, size_t(srcRow));
    }
    return b;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    if (!bitmap || bitmap->kind != Win32GdiObject::Kind::Bitmap || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        if (h.biBitCount == 0) {
            h.biWidth = bitmap->width;
            h.biHeight = bitmap->height;
            h.biPlanes = 1;
            h.biBitCount = WORD(bitmap->depth);
        }
        int rowBytes = ((bitmap->width * h.biBitCount + 31) / 32) * 4;
        h.biSizeImage = DWORD(rowBytes * bitmap->height);
        return bitmap->height;
    }
    if (h.biBitCount != bitmap->depth) return 0;
    bool topDown = h.biHeight < 0;
    int copied = 0;
    for (UINT i = 0; i < lines && int(start + i) < bitmap->height; ++i) {
        int row = int(start + i);
        int srcRow = topDown ? row : bitmap->height - 1 - row;
        std::memcpy(static_cast<uint8_t*>(bits) + size_t(i) * bitmap->rowBytes, bitmap->pixels + size_t(srcRow) * bitmap->rowBytes,
                    size_t(bitmap->rowBytes));
        ++copied;
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    if (!bitmap || bitmap->kind != Win32GdiObject::Kind::Bitmap || !info || !bits) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int depth = h.biBitCount;
    if (depth != 1 && depth != 8 && depth != 32) return 0;
    int width = std::min<int>(h.biWidth, bitmap->width);
    int rowBytes = ((h.biWidth * depth + 31) / 32) * 4;
    bool topDown = h.biHeight < 0;
    int height = std::abs(h.biHeight);
    int copied = 0;
    for (UINT i = 0; i < lines && int(start + i) < height; ++i) {
        int srcLine = int(start + i);
        int y = topDown ? srcLine : height - 1 - srcLine;
        if (y >= bitmap->height) continue;
        const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(i) * rowBytes;
        for (int x = 0; x < width; ++x) {
            QRgb colour;
            if (depth == 32) {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                colour = v;
            } else {
                int index = depth == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
                const RGBQUAD& q = info->bmiColors[index];
                colour = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
            uint32_t raw = bitmap->depth == 32 ? colour : Gdi_ColourToRaw(bitmap, Win32_ToColorRef(colour));
            Gdi_WriteRaw(bitmap, x, y, raw);
        }
        ++copied;
    }
    return copied;
}

// ---- regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new Win32GdiObject(Win32GdiObject::Kind::Region);
    if (right > left && bottom > top) o->region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    return o;
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

namespace {
int Complexity(const QRegion& r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }
}  // namespace

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    if (!dest || !a || (mode != RGN_COPY && !b)) return ERROR;
    QRegion result;
    switch (mode) {
        case RGN_AND: result = a->region & b->region; break;
        case RGN_OR: result = a->region | b->region; break;
        case RGN_XOR: result = a->region ^ b->region; break;
        case RGN_DIFF: result = a->region - b->region; break;
        case RGN_COPY: result = a->region; break;
        default: return ERROR;
    }
    dest->region = result;
    return Complexity(result);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!region) return FALSE;
    region->region = right > left && bottom > top ? QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))) : QRegion();
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) return ERROR;
    region->region.translate(dx, dy);
    return Complexity(region->region);
}

BOOL PtInRegion(HRGN region, int x, int y) { return region && region->region.contains(QPoint(x, y)) ? TRUE : FALSE; }

int GetRgnBox(HRGN region, RECT* box) {
    if (!region || !box) return ERROR;
    QRect r = region->region.boundingRect();
    *box = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return Complexity(region->region);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    if (!hdc) return ERROR;
    if (!region) {
        hdc->hasClip = false;
        hdc->clip = QRegion();
        return SIMPLEREGION;
    }
    hdc->hasClip = true;
    hdc->clip = region->region;
    return Complexity(hdc->clip);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc) return ERROR;
    QPoint a = Dev(hdc, left, top), b = Dev(hdc, right, bottom);
    QRegion r = b.x() > a.x() && b.y() > a.y() ? QRegion(QRect(a, QPoint(b.x() - 1, b.y() - 1))) : QRegion();
    if (!hdc->hasClip) {
        HGDIOBJ bm = hdc->bitmap;
        hdc->clip = QRegion(QRect(0, 0, bm ? bm->width : 0, bm ? bm->height : 0));
        hdc->hasClip = true;
    }
    hdc->clip &= r;
    return Complexity(hdc->clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (!hdc) return ERROR;
    QPoint a = Dev(hdc, left, top), b = Dev(hdc, right, bottom);
    if (!hdc->hasClip) {
        HGDIOBJ bm = hdc->bitmap;
        hdc->clip = QRegion(QRect(0, 0, bm ? bm->width : 0, bm ? bm->height : 0));
        hdc->hasClip = true;
    }
    if (b.x() > a.x() && b.y() > a.y()) hdc->clip -= QRect(a, QPoint(b.x() - 1, b.y() - 1));
    return Complexity(hdc->clip);
}

int GetClipBox(HDC hdc, RECT* box) {
    if (!hdc || !box) return ERROR;
    QRegion r = Effective(hdc);
    QRect b = r.boundingRect().translated(-hdc->viewport.x, -hdc->viewport.y);
    *box = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return Complexity(r);
}
