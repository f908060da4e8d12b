// Slice painters and colour slices: painted components at the row ends, the mixer's field split, and every
// rendered column or pixel equal to what ColorAt answers, down to slices one pixel wide.
#include "ControlsFixture.h"
#include "framework/controls/ColorSlice.h"
#include "framework/controls/SlicePainters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

FWColor32 ARGB(uint32_t v) { return FWColor32::FromARGB(v); }

FWColor32 Paint(CSlicePainter& p, int x, int lastX, int y = 0, int lastY = 0)
{
    FWColor32 c = ARGB(0xDEADBEEF);
    p.GetColor(int16_t(x), int16_t(y), int16_t(lastX), int16_t(lastY), &c);
    return c;
}

FWColor32 Pixel(const ImageBuffer& image, int row, int column)
{
    FWColor32 c;
    std::memcpy(&c, image.PixelAt(row, column), sizeof c);
    return c;
}

TEST(SlicePainters, RowEndsAreComponentsZeroAnd255)
{
    CRedRowPainter red;
    red.SetColor(ARGB(0x80102030));
    EXPECT_EQ(Paint(red, 99, 99).ToARGB(), 0x80FF2030u);
    EXPECT_EQ(Paint(red, 0, 99).ToARGB(), 0x80002030u);
    CGreenRowPainter green;
    green.SetColor(ARGB(0x00008000));
    EXPECT_EQ(Paint(green, 50, 100).ToARGB(), 0x00007F00u);  // 50 x 255 / 100 = 127
    CBlueRowPainter blue;
    blue.SetColor(ARGB(0x11223344));
    EXPECT_EQ(Paint(blue, 10, 10).ToARGB(), 0x112233FFu);

    CGrayRowPainter grey;
    grey.SetColor(ARGB(0xFF123456));
    EXPECT_EQ(Paint(grey, 7, 7).ToARGB(), 0x00FFFFFFu);
    EXPECT_EQ(Paint(grey, 0, 7).ToARGB(), 0x00000000u);

    CHueRowPainter hue;
    EXPECT_EQ(Paint(hue, 0, 20).ToARGB(), 0x00FF0000u);
    EXPECT_EQ(Paint(hue, 20, 20).ToARGB(), 0x00FF0000u);

    // Saturation of the stored hue and value: pure red at value 255 runs from white to red.
    CSaturationRowPainter saturation;
    saturation.SetColor(ARGB(0x00FF0000));
    EXPECT_EQ(Paint(saturation, 0, 30).ToARGB(), 0x00FFFFFFu);
    EXPECT_EQ(Paint(saturation, 30, 30).ToARGB(), 0x00FF0000u);
    CValueRowPainter value;
    value.SetColor(ARGB(0x0000FF00));
    EXPECT_EQ(Paint(value, 0, 30).ToARGB(), 0x00000000u);
    EXPECT_EQ(Paint(value, 30, 30).ToARGB(), 0x0000FF00u);

    // CMYK components given packed: cyan byte 0 ... black byte 3.
    CCyanRowPainter cyan;
    cyan.SetCMYK(0x00000000);
    EXPECT_EQ(Paint(cyan, 0, 9).ToARGB(), 0x00FFFFFFu);
    EXPECT_EQ(Paint(cyan, 9, 9).ToARGB(), 0x0000FFFFu);
    CBlackRowPainter black;
    black.SetColor(ARGB(0x00FF8000));
    EXPECT_EQ(Paint(black, 0, 9).ToARGB(), 0x00FF8000u);
    EXPECT_EQ(Paint(black, 9, 9).ToARGB(), 0x00000000u);

    CWhitenessRowPainter whiteness;
    whiteness.SetHWB(0x00000000);  // red, no whiteness, no blackness
    EXPECT_EQ(Paint(whiteness, 0, 9).ToARGB(), 0x00FF0000u);
    EXPECT_EQ(Paint(whiteness, 9, 9).ToARGB(), 0x00FFFFFFu);
    CBlacknessRowPainter blackness;
    blackness.SetColor(ARGB(0x000000FF));
    EXPECT_EQ(Paint(blackness, 0, 9).ToARGB(), 0x000000FFu);
    EXPECT_EQ(Paint(blackness, 9, 9).ToARGB(), 0x00000000u);
}

TEST(SlicePainters, ModelSettersGiveTheStoredColour)
{
    CHSVSlicePainter* hsv = new CValueRowPainter;
    hsv->SetHSV(0x00FFFF55);  // hue 85 (green), full saturation and value
    EXPECT_EQ(hsv->GetStoredColor().ToARGB(), 0x0000FF00u);
    delete hsv;
    CCMYKSlicePainter* cmyk = new CCyanRowPainter;
    cmyk->SetCMYK(0x37FF7F00);  // black 55, yellow 255, magenta 127, cyan 0
    EXPECT_EQ(cmyk->GetStoredColor().ToARGB(), 0x00C86500u);  // (200, 101, 0)
    delete cmyk;
}

TEST(SlicePainters, OnePixelWideRowPaintsComponentZero)
{
    CRedRowPainter red;
    red.SetColor(ARGB(0x00FFFFFF));
    EXPECT_EQ(Paint(red, 0, 0).ToARGB(), 0x0000FFFFu);
    CHueLightnessGrayPainter mixer;
    EXPECT_EQ(Paint(mixer, 0, 0, 0, 0).ToARGB(), 0x00000000u);  // a one-row field: no lightness range
    EXPECT_EQ(Paint(mixer, 0, 0, 0, 1).ToARGB(), 0x00000000u);
}

TEST(SlicePainters, MixerFieldAboveGreyRamp)
{
    CHueLightnessGrayPainter mixer;
    // 90 rows: f = 89 x 7 / 8 = 77.
    EXPECT_EQ(Paint(mixer, 0, 127, 0, 89).ToARGB(), 0x00FFFFFFu);   // white top row
    EXPECT_EQ(Paint(mixer, 0, 127, 77, 89).ToARGB(), 0x00000000u);  // black on row f
    EXPECT_EQ(Paint(mixer, 127, 127, 78, 89).ToARGB(), 0x00FFFFFFu); // grey ramp's right end
    EXPECT_EQ(Paint(mixer, 0, 127, 89, 89).ToARGB(), 0x00000000u);
    EXPECT_EQ(Paint(mixer, 64, 127, 80, 89).ToARGB(), 0x00808080u);  // 64 x 255 / 127 = 128
    // Halfway down the field the full colour: lightness (77 - 38) x 255 / 77 = 129.
    const FWColor32 mid = Paint(mixer, 0, 127, 38, 89);
    EXPECT_EQ(mid.red, 255);
    EXPECT_LE(mid.green, 4);
}

// Slices are images of the window layer, so they need the framework running.
class ColorSlices : public ControlsTest {};

TEST_F(ColorSlices, HorizontalColumnsMatchColorAt)
{
    CRedRowPainter red;
    red.SetColor(ARGB(0x00008000));
    for (int width : {1, 2, 13, 104}) {
        HorizontalColorSlice slice(FWRect(5, 3, int16_t(5 + width), 14), &red);
        slice.Render();
        for (int x = 0; x < width; ++x)
            for (int y : {0, 5, 10}) {
                FWColor32 c;
                slice.ColorAt(int16_t(x), int16_t(y), &c);
                ASSERT_EQ(Pixel(slice, y, x).ToARGB(), c.ToARGB()) << "width " << width << " x " << x;
            }
        FWColor32 first, last;
        slice.ColorAt(0, 0, &first);
        slice.ColorAt(int16_t(width - 1), 0, &last);
        EXPECT_EQ(first.ToARGB(), 0x00008000u);
        if (width > 1) {
            EXPECT_EQ(last.ToARGB(), 0x00FF8000u);
        }
    }
}

TEST_F(ColorSlices, FullAndVerticalSlicesMatchColorAt)
{
    CHueLightnessGrayPainter mixer;
    ColorSlice field(FWRect(0, 0, 40, 24), &mixer);
    field.Render();
    VerticalColorSlice column(FWRect(0, 0, 3, 24), &mixer);
    column.Render();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            FWColor32 c;
            field.ColorAt(int16_t(x), int16_t(y), &c);
            ASSERT_EQ(Pixel(field, y, x).ToARGB(), c.ToARGB()) << x << "," << y;
        }
        FWColor32 c;
        column.ColorAt(2, int16_t(y), &c);
        EXPECT_EQ(Pixel(column, y, 0).ToARGB(), c.ToARGB());
        EXPECT_EQ(Pixel(column, y, 2).ToARGB(), c.ToARGB());
    }
}

// Counts calls so a test can see that out-of-range positions never reach the painter.
class CountingPainter : public CSlicePainter {
public:
    void GetColor(int16_t, int16_t, int16_t lastX, int16_t, FWColor32* c) override
    {
        ++calls;
        lastXSeen = lastX;
        *c = FWColor32::FromARGB(0xFF010203);
    }
    int calls = 0;
    int lastXSeen = -1;
};

TEST_F(ColorSlices, OutsideOrUnpaintedYieldsZero)
{
    CountingPainter painter;
    HorizontalColorSlice slice(FWRect(0, 0, 10, 4), &painter);
    slice.Render();
    EXPECT_EQ(painter.calls, 10);  // once a column
    painter.calls = 0;
    for (auto [x, y] : {std::pair{10, 0}, {-1, 0}, {0, 4}, {0, -1}}) {
        FWColor32 c = FWColor32::FromARGB(1);
        slice.ColorAt(int16_t(x), int16_t(y), &c);
        EXPECT_EQ(c.ToARGB(), 0u);
    }
    EXPECT_EQ(painter.calls, 0);

    HorizontalColorSlice narrow(FWRect(0, 0, 1, 4), &painter);
    narrow.Render();
    EXPECT_EQ(painter.lastXSeen, 0);

    ColorSlice empty(FWRect(0, 0, 0, 0), &painter);
    painter.calls = 0;
    empty.Render();
    FWColor32 c;
    empty.ColorAt(0, 0, &c);
    EXPECT_EQ(c.ToARGB(), 0u);
    EXPECT_EQ(painter.calls, 0);

    ColorSlice unpainted(FWRect(0, 0, 4, 4), nullptr);
    unpainted.Render();
    unpainted.ColorAt(1, 1, &c);
    EXPECT_EQ(c.ToARGB(), 0u);
}

} // namespace
