// Colour slices: images holding a field of colours that a slice painter computes, kept so a control can
// draw them often and recompute only when the painter's colour changes.
//
// ColorSlice computes every pixel; HorizontalColorSlice one colour per column (the sliders' gradients);
// VerticalColorSlice one per row. A slice is a 32-bit image; it does not own its painter. With no painter,
// no pixel storage or an empty area, Render does nothing and ColorAt yields 0.
#pragma once

#include "framework/app/ImageBuffer.h"

class CSlicePainter;

class ColorSlice : public ImageBuffer {
public:
    // A 32-bit image of the bounds (flags word 1) painted by the painter, which must outlive the slice.
    ColorSlice(const FWRect& bounds, CSlicePainter* painter);

    virtual void Render();
    // The colour the slice shows at column x, row y from its top-left corner; 0 outside it.
    virtual void ColorAt(int16_t x, int16_t y, FWColor32* colour);

    CSlicePainter* GetPainter() const { return painter; }
    void SetPainter(CSlicePainter* p) { painter = p; }

protected:
    bool CanPaint() const;
    bool Inside(int16_t x, int16_t y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
    void Put(int32_t row, int32_t column, FWColor32 colour);

    CSlicePainter* painter;
};

class HorizontalColorSlice : public ColorSlice {
public:
    using ColorSlice::ColorSlice;
    void Render() override;
    void ColorAt(int16_t x, int16_t y, FWColor32* colour) override;
};

class VerticalColorSlice : public ColorSlice {
public:
    using ColorSlice::ColorSlice;
    void Render() override;
    void ColorAt(int16_t x, int16_t y, FWColor32* colour) override;
};
