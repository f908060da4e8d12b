// Slice painters: one component of a colour model along a row, and the mixer's hue-lightness-grey field.
#include "framework/controls/SlicePainters.h"

#include "framework/controls/ColorConversions.h"

namespace {

// Red << 16 | green << 8 | blue, alpha 0.
FWColor32 Opaque0(uint8_t r, uint8_t g, uint8_t b)
{
    FWColor32 c;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

uint8_t Byte(int t) { return static_cast<uint8_t>(t); }

} // namespace

int SlicePainter_RowComponent(int16_t x, int16_t lastX)
{
    if (lastX <= 0)
        return 0;
    return static_cast<int32_t>(x) * 255 / lastX;
}

void CHSVSlicePainter::SetColor(FWColor32 c)
{
    colour = c;
    FW_RGBToHSV8(c.red, c.green, c.blue, &hue, &saturation, &value);
}

void CHSVSlicePainter::SetHSV(uint32_t packed)
{
    hue = Byte(packed & 0xFF);
    saturation = Byte((packed >> 8) & 0xFF);
    value = Byte((packed >> 16) & 0xFF);
    colour = FWColor32{};
    FW_HSVToRGB8(hue, saturation, value, &colour.red, &colour.green, &colour.blue);
}

void CHWBSlicePainter::SetColor(FWColor32 c)
{
    colour = c;
    FW_RGBToHWB8(c.red, c.green, c.blue, &hue, &whiteness, &blackness);
}

void CHWBSlicePainter::SetHWB(uint32_t packed)
{
    hue = Byte(packed & 0xFF);
    whiteness = Byte((packed >> 8) & 0xFF);
    blackness = Byte((packed >> 16) & 0xFF);
    colour = FWColor32{};
    FW_HWBToRGB8(hue, whiteness, blackness, &colour.red, &colour.green, &colour.blue);
}

void CCMYKSlicePainter::SetColor(FWColor32 c)
{
    colour = c;
    FW_RGBToCMYK8(c.red, c.green, c.blue, &cyan, &magenta, &yellow, &black);
}

void CCMYKSlicePainter::SetCMYK(uint32_t packed)
{
    cyan = Byte(packed & 0xFF);
    magenta = Byte((packed >> 8) & 0xFF);
    yellow = Byte((packed >> 16) & 0xFF);
    black = Byte((packed >> 24) & 0xFF);
    colour = FWColor32{};
    FW_CMYKToRGB8(cyan, magenta, yellow, black, &colour.red, &colour.green, &colour.blue);
}

void CGrayRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    const uint8_t t = Byte(SlicePainter_RowComponent(x, lastX));
    *out = Opaque0(t, t, t);
}

void CRedRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = colour;
    out->red = Byte(SlicePainter_RowComponent(x, lastX));
}

void CGreenRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = colour;
    out->green = Byte(SlicePainter_RowComponent(x, lastX));
}

void CBlueRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = colour;
    out->blue = Byte(SlicePainter_RowComponent(x, lastX));
}

void CHueRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_HueToRGB8(Byte(SlicePainter_RowComponent(x, lastX)), &out->red, &out->green, &out->blue);
}

void CSaturationRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_HSVToRGB8(hue, Byte(SlicePainter_RowComponent(x, lastX)), value, &out->red, &out->green, &out->blue);
}

void CValueRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_HSVToRGB8(hue, saturation, Byte(SlicePainter_RowComponent(x, lastX)), &out->red, &out->green, &out->blue);
}

void CCyanRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_CMYKToRGB8(Byte(SlicePainter_RowComponent(x, lastX)), magenta, yellow, black, &out->red, &out->green, &out->blue);
}

void CMagentaRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_CMYKToRGB8(cyan, Byte(SlicePainter_RowComponent(x, lastX)), yellow, black, &out->red, &out->green, &out->blue);
}

void CYellowRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_CMYKToRGB8(cyan, magenta, Byte(SlicePainter_RowComponent(x, lastX)), black, &out->red, &out->green, &out->blue);
}

void CBlackRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_CMYKToRGB8(cyan, magenta, yellow, Byte(SlicePainter_RowComponent(x, lastX)), &out->red, &out->green, &out->blue);
}

void CWhitenessRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_HWBToRGB8(hue, Byte(SlicePainter_RowComponent(x, lastX)), blackness, &out->red, &out->green, &out->blue);
}

void CBlacknessRowPainter::GetColor(int16_t x, int16_t, int16_t lastX, int16_t, FWColor32* out)
{
    *out = FWColor32{};
    FW_HWBToRGB8(hue, whiteness, Byte(SlicePainter_RowComponent(x, lastX)), &out->red, &out->green, &out->blue);
}

void CHueLightnessGrayPainter::GetColor(int16_t x, int16_t y, int16_t lastX, int16_t lastY, FWColor32* out)
{
    const int f = static_cast<int32_t>(lastY) * 7 / 8;
    const uint8_t hue = Byte(SlicePainter_RowComponent(x, lastX));
    if (y > f) {
        *out = Opaque0(hue, hue, hue);
        return;
    }
    const int lightness = f > 0 ? (f - y) * 255 / f : 0;
    *out = FWColor32{};
    FW_HueLightnessToRGB8(hue, Byte(lightness), &out->red, &out->green, &out->blue);
}
