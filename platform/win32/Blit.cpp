// BitBlt and StretchBlt with the raster operations the framework uses, between bitmaps of any of
// the three depths, converting as GDI does (a 1-bit source takes the destination's text and
// background colours; a colour source becomes 1 where it equals the source's background colour).
#include "platform/win32/Win32.h"
#include "platform/win32/internal/Gdi.h"

#include <algorithm>

namespace {

bool Inverts(DWORD rop) { return rop == NOTSRCCOPY || rop == DSTINVERT || rop == WHITENESS; }

// The raster operation on raw values; `mask` limits them to the destination's bits.
uint32_t ApplyRop(DWORD rop, uint32_t s, uint32_t d, uint32_t mask, bool colour32) {
    uint32_t v;
    switch (rop) {
        case SRCCOPY: v = s; break;
        case SRCAND: v = s & d; break;
        case SRCPAINT: v = s | d; break;
        case SRCINVERT: v = s ^ d; break;
        case NOTSRCCOPY: v = ~s; break;
        case DSTINVERT: v = ~d; break;
        case BLACKNESS: v = 0; break;
        case WHITENESS: v = 0xFFFFFFFFu; break;
        default: v = s; break;
    }
    if (!colour32) return v & mask;
    // On 32-bit surfaces the bitwise operations carry the alpha byte along; the inverting ones
    // leave an opaque pixel.
    return Inverts(rop) ? ((v & 0x00FFFFFFu) | 0xFF000000u) : (rop == BLACKNESS ? 0xFF000000u : v);
}

// The source pixel as a raw value of the destination's depth.
uint32_t SourceAsDest(HDC dest, HDC source, uint32_t raw) {
    HGDIOBJ d = dest->bitmap, s = source->bitmap;
    if (s->depth == d->depth && (s->depth == 32 || s->palette == d->palette)) return raw;
    QRgb colour;
    if (s->depth == 1) colour = Win32_FromColorRef(raw ? dest->bkColour : dest->textColour);
    else colour = Gdi_RawToRgb(s, raw);
    if (d->depth == 1) return Win32_ToColorRef(colour) == source->bkColour ? 1u : 0u;
    if (d->depth == 32) return s->depth == 32 ? raw : (colour | 0xFF000000u);
    return Gdi_ColourToRaw(d, Win32_ToColorRef(colour));
}

template <typename Sample>
void Transfer(HDC dest, QRect area, DWORD rop, Sample sample) {
    HGDIOBJ d = dest->bitmap;
    uint32_t mask = d->depth == 32 ? 0xFFFFFFFFu : d->depth == 8 ? 0xFFu : 1u;
    QRegion region = Gdi_Effective(dest) & area;
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t s = sample(x - area.left(), y - area.top());
                uint32_t v = ApplyRop(rop, s, Gdi_ReadRaw(d, x, y), mask, d->depth == 32);
                Gdi_WriteRaw(d, x, y, v);
            }
}

bool UsesSource(DWORD rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    if (!dest || !dest->bitmap || width <= 0 || height <= 0) return FALSE;
    QRect area(x + dest->viewport.x, y + dest->viewport.y, width, height);
    if (!UsesSource(rop)) {
        Transfer(dest, area, rop, [](int, int) { return 0u; });
        Gdi_Touch(dest);
        return TRUE;
    }
    if (!source || !source->bitmap) return FALSE;
    HGDIOBJ s = source->bitmap;
    int ox = sx + source->viewport.x, oy = sy + source->viewport.y;
    // A copy of the source, so that a blit within one surface reads the pixels as they were.
    std::vector<uint32_t> copy(size_t(width) * size_t(height), 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int px = ox + i, py = oy + j;
            if (px < 0 || py < 0 || px >= s->width || py >= s->height) continue;
            copy[size_t(j) * width + i] = SourceAsDest(dest, source, Gdi_ReadRaw(s, px, py));
        }
    // Pixels whose source lies outside its surface are left alone.
    QRect valid = QRect(ox, oy, width, height) & QRect(0, 0, s->width, s->height);
    QRect destValid = valid.translated(area.left() - ox, area.top() - oy);
    Transfer(dest, destValid, rop, [&](int i, int j) {
        int ci = i + (destValid.left() - area.left()), cj = j + (destValid.top() - area.top());
        return copy[size_t(cj) * width + ci];
    });
    Gdi_Touch(dest);
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
    if (width == sw && height == sh) return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
    if (!dest || !dest->bitmap || !source || !source->bitmap || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
    HGDIOBJ s = source->bitmap;
    int ox = sx + source->viewport.x, oy = sy + source->viewport.y;
    // The source region in colour, scaled, then each pixel converted to the destination's depth.
    QImage region(sw, sh, QImage::Format_ARGB32);
    region.fill(0);
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            int px = ox + i, py = oy + j;
            if (px < 0 || py < 0 || px >= s->width || py >= s->height) continue;
            uint32_t raw = Gdi_ReadRaw(s, px, py);
            QRgb colour = s->depth == 1 ? (Win32_FromColorRef(raw ? dest->bkColour : dest->textColour))
                        : s->depth == 8 ? (Gdi_RawToRgb(s, raw)) : raw;
            region.setPixel(i, j, colour);
        }
    Qt::TransformationMode mode = dest->stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
    QImage scaled = region.scaled(width, height, Qt::IgnoreAspectRatio, mode);
    HGDIOBJ d = dest->bitmap;
    QRect area(x + dest->viewport.x, y + dest->viewport.y, width, height);
    Transfer(dest, area, rop, [&](int i, int j) -> uint32_t {
        QRgb c = scaled.pixel(i, j);
        if (d->depth == 32) return s->depth == 32 ? c : (c | 0xFF000000u);
        if (d->depth == 1) return Win32_ToColorRef(c) == (s->depth == 1 ? dest->bkColour : source->bkColour) ? 1u : 0u;
        return Gdi_ColourToRaw(d, Win32_ToColorRef(c));
    });
    Gdi_Touch(dest);
    return TRUE;
}
