// Colour slices: every pixel, one colour per column, or one per row, from a slice painter.
#include "framework/controls/ColorSlice.h"

#include "framework/controls/SlicePainters.h"

#include <cstring>

ColorSlice::ColorSlice(const FWRect& bounds, CSlicePainter* p) : ImageBuffer(bounds, 32, 1), painter(p) {}

bool ColorSlice::CanPaint() const
{
    return painter && pixels && depth == 32 && Width() > 0 && Height() > 0;
}

// Pixels are stored blue, green, red, alpha: the in-memory form of FWColor32.
void ColorSlice::Put(int32_t row, int32_t column, FWColor32 colour)
{
    std::memcpy(PixelAt(row, column), &colour, sizeof colour);
}

void ColorSlice::Render()
{
    if (!CanPaint())
        return;
    const int16_t lastX = static_cast<int16_t>(Width() - 1), lastY = static_cast<int16_t>(Height() - 1);
    for (int16_t y = 0; y <= lastY; ++y)
        for (int16_t x = 0; x <= lastX; ++x) {
            FWColor32 c;
            painter->GetColor(x, y, lastX, lastY, &c);
            Put(y, x, c);
        }
}

void ColorSlice::ColorAt(int16_t x, int16_t y, FWColor32* colour)
{
    *colour = FWColor32{};
    if (!CanPaint() || !Inside(x, y))
        return;
    painter->GetColor(x, y, static_cast<int16_t>(Width() - 1), static_cast<int16_t>(Height() - 1), colour);
}

void HorizontalColorSlice::Render()
{
    if (!CanPaint())
        return;
    const int16_t lastX = static_cast<int16_t>(Width() - 1);
    for (int16_t x = 0; x <= lastX; ++x) {
        FWColor32 c;
        painter->GetColor(x, 0, lastX, 0, &c);
        for (int32_t y = 0; y < Height(); ++y)
            Put(y, x, c);
    }
}

void HorizontalColorSlice::ColorAt(int16_t x, int16_t y, FWColor32* colour)
{
    *colour = FWColor32{};
    if (!CanPaint() || !Inside(x, y))
        return;
    painter->GetColor(x, 0, static_cast<int16_t>(Width() - 1), 0, colour);
}

void VerticalColorSlice::Render()
{
    if (!CanPaint())
        return;
    const int16_t lastY = static_cast<int16_t>(Height() - 1);
    for (int16_t y = 0; y <= lastY; ++y) {
        FWColor32 c;
        painter->GetColor(0, y, 0, lastY, &c);
        for (int32_t x = 0; x < Width(); ++x)
            Put(y, x, c);
    }
}

void VerticalColorSlice::ColorAt(int16_t x, int16_t y, FWColor32* colour)
{
    *colour = FWColor32{};
    if (!CanPaint() || !Inside(x, y))
        return;
    painter->GetColor(0, y, 0, static_cast<int16_t>(Height() - 1), colour);
}
