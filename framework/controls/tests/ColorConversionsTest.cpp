// The colour-model conversions: the float family against python3's colorsys, the byte family against
// values worked by hand from its integer formulas.
#include "framework/controls/ColorConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct ColourRow {
    int r, g, b;     // channels in 65536ths
    double h, s, v;  // colorsys: hue as a fraction of a turn
};

const ColourRow kColorsysTable[] = {
#include "data/colour_table.inc"
};

double TurnDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

TEST(ColorConversions, FloatHSVAgreesWithColorsysBothWays)
{
    for (const ColourRow& row : kColorsysTable) {
        const float r = row.r / 65536.0f, g = row.g / 65536.0f, b = row.b / 65536.0f;
        float h = -1, s = -1, v = -1;
        FW_RGBToHSV(r, g, b, &h, &s, &v);
        SCOPED_TRACE(testing::Message() << "rgb " << row.r << " " << row.g << " " << row.b);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 360.0f);
        EXPECT_LE(TurnDistance(h / 360.0, row.h), 1e-6);
        EXPECT_NEAR(s, row.s, 1e-6);
        EXPECT_NEAR(v, row.v, 1e-6);

        float r2 = -1, g2 = -1, b2 = -1;
        FW_HSVToRGB(static_cast<float>(row.h * 360.0), static_cast<float>(row.s), static_cast<float>(row.v),
                    &r2, &g2, &b2);
        EXPECT_NEAR(r2, r, 1e-6);
        EXPECT_NEAR(g2, g, 1e-6);
        EXPECT_NEAR(b2, b, 1e-6);
    }
}

TEST(ColorConversions, FloatHSVEdges)
{
    float h = -1, s = -1, v = -1;
    FW_RGBToHSV(0.5f, 0.5f, 0.5f, &h, &s, &v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.5f);
    FW_RGBToHSV(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(h + s + v, 0.0f);

    // 360 and 720 are the same hue as 0; 400 is 40.
    float r0, g0, b0, r, g, b;
    FW_HSVToRGB(0.0f, 0.7f, 0.9f, &r0, &g0, &b0);
    for (float same : {360.0f, 720.0f}) {
        FW_HSVToRGB(same, 0.7f, 0.9f, &r, &g, &b);
        EXPECT_EQ(r, r0);
        EXPECT_EQ(g, g0);
        EXPECT_EQ(b, b0);
    }
    float r40, g40, b40;
    FW_HSVToRGB(40.0f, 1.0f, 1.0f, &r40, &g40, &b40);
    FW_HSVToRGB(400.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_NEAR(r, r40, 1e-5);
    EXPECT_NEAR(g, g40, 1e-5);
    EXPECT_NEAR(b, b40, 1e-5);

    // A negative hue has no sextant: the outputs are left as they were.
    r = 0.25f, g = 0.5f, b = 0.75f;
    FW_HSVToRGB(-10.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);
    FW_HSVToRGB(std::nanf(""), 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(r, 0.25f);

    // Typed values are not clamped: a saturation of 1.5 gives a negative channel.
    FW_HSVToRGB(0.0f, 1.5f, 1.0f, &r, &g, &b);
    EXPECT_FLOAT_EQ(b, -0.5f);
}

TEST(ColorConversions, FloatCMYK)
{
    float c, m, y, k;
    FW_RGBToCMYK(0, 0, 0, &c, &m, &y, &k);
    EXPECT_EQ(c + m + y, 0.0f);
    EXPECT_EQ(k, 1.0f);
    FW_RGBToCMYK(1.0f, 0.5f, 0.25f, &c, &m, &y, &k);
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_FLOAT_EQ(m, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.75f);
    EXPECT_FLOAT_EQ(k, 0.0f);
    float r, g, b;
    FW_CMYKToRGB(0.2f, 0.4f, 0.6f, 0.5f, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 0.4f);
    EXPECT_FLOAT_EQ(g, 0.3f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    FW_CMYKToRGB(1.0f, 0.0f, 0.0f, 0.5f, &r, &g, &b);  // ink past 1 is capped
    EXPECT_FLOAT_EQ(r, 0.0f);
}

struct Bytes3 {
    int a, b, c;
    bool operator==(const Bytes3&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Bytes3& v) { return out << "(" << v.a << ", " << v.b << ", " << v.c << ")"; }

using ByteFunction = void (*)(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t*, std::uint8_t*, std::uint8_t*);

Bytes3 Call(ByteFunction f, int a, int b, int c)
{
    std::uint8_t x = 0, y = 0, z = 0;
    f(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c), &x, &y, &z);
    return {x, y, z};
}

struct ByteCase {
    const char* name;
    ByteFunction f;
    Bytes3 in, out;
};

void HueValue(std::uint8_t h, std::uint8_t v, std::uint8_t, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { FW_HueValueToRGB8(h, v, r, g, b); }
void Hue(std::uint8_t h, std::uint8_t, std::uint8_t, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { FW_HueToRGB8(h, r, g, b); }
void HueLightness(std::uint8_t h, std::uint8_t l, std::uint8_t, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { FW_HueLightnessToRGB8(h, l, r, g, b); }
void HueOnly(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* h, std::uint8_t* z1, std::uint8_t* z2) { FW_RGBToHue8(r, g, b, h); *z1 = *z2 = 0; }

TEST(ColorConversions, ByteFunctionsGiveWorkedValues)
{
    const ByteCase cases[] = {
        {"rgb>hsv red", FW_RGBToHSV8, {255, 0, 0}, {0, 255, 255}},
        {"rgb>hsv blue", FW_RGBToHSV8, {0, 0, 255}, {170, 255, 255}},
        {"rgb>hsv green", FW_RGBToHSV8, {0, 255, 0}, {85, 255, 255}},
        // (0 - 128) x 255 / 1530 = -21, kept as its low eight bits.
        {"rgb>hsv rose wraps", FW_RGBToHSV8, {255, 0, 128}, {235, 255, 255}},
        {"rgb>hsv black", FW_RGBToHSV8, {0, 0, 0}, {0, 0, 0}},
        {"rgb>hsv grey", FW_RGBToHSV8, {90, 90, 90}, {0, 0, 90}},
        // d = 150, s = 150 x 255 / 200 = 191; hue (50 - 100) x 255 / 900 = -14 (toward zero), + 85 = 71.
        {"rgb>hsv mixed", FW_RGBToHSV8, {100, 200, 50}, {71, 191, 200}},
        {"rgb>hue", HueOnly, {255, 0, 128}, {235, 0, 0}},
        {"rgb>hue grey", HueOnly, {7, 7, 7}, {0, 0, 0}},
        {"hsv>rgb grey", FW_HSVToRGB8, {99, 0, 77}, {77, 77, 77}},
        {"hsv>rgb red", FW_HSVToRGB8, {0, 255, 255}, {255, 0, 0}},
        {"hsv>rgb 255 is 0", FW_HSVToRGB8, {255, 255, 255}, {255, 0, 0}},
        // e = 600, i = 2, f = 90: p = 100 x 55 / 255 = 21, t = 100 x (65025 - 200 x 165) / 65025 = 49.
        {"hsv>rgb sextant 2", FW_HSVToRGB8, {100, 200, 100}, {21, 100, 49}},
        {"hue value", HueValue, {100, 200, 0}, {0, 200, 70}},
        {"hue value 255", HueValue, {255, 200, 0}, {200, 0, 0}},
        {"hue 0", Hue, {0, 0, 0}, {255, 0, 0}},
        {"hue 100", Hue, {100, 0, 0}, {0, 255, 90}},
        {"hue 200", Hue, {200, 0, 0}, {180, 0, 255}},
        {"hsl grey", FW_HSLToRGB8, {10, 60, 0}, {60, 60, 60}},
        // l 128: hi = 65025, lo = 65280 - 65025 = 255, so the low channels keep 255 / 255 = 1.
        {"hsl red", FW_HSLToRGB8, {0, 128, 255}, {255, 1, 1}},
        // l < 128: hi = 64 x 319 = 20416, lo = 32640 - 20416 = 12224; x = 0 gives lo/255 = 47.
        {"hsl dark red", FW_HSLToRGB8, {0, 64, 64}, {80, 47, 47}},
        {"hue lightness white", HueLightness, {50, 255, 0}, {255, 255, 255}},
        {"hue lightness black", HueLightness, {50, 0, 0}, {0, 0, 0}},
        {"hue lightness green", HueLightness, {85, 128, 0}, {1, 255, 1}},
        {"rgb>hwb", FW_RGBToHWB8, {100, 200, 50}, {71, 50, 55}},
        {"rgb>hwb grey", FW_RGBToHWB8, {30, 30, 30}, {0, 30, 225}},
        {"hwb>rgb w+b over 255 is grey", FW_HWBToRGB8, {40, 200, 100}, {155, 155, 155}},
        {"hwb>rgb", FW_HWBToRGB8, {0, 0, 0}, {255, 0, 0}},
        // e = 342, i = 1 (odd), f = 87: f' = 168, n = 50 + 150 x 168 / 255 = 148.
        {"hwb>rgb odd sextant", FW_HWBToRGB8, {57, 50, 55}, {148, 200, 50}},
    };
    for (const ByteCase& c : cases)
        EXPECT_EQ(Call(c.f, c.in.a, c.in.b, c.in.c), c.out) << c.name;
}

TEST(ColorConversions, ByteLuminanceAndCMYK)
{
    EXPECT_EQ(FW_Luminance8(255, 255, 255), 255);
    EXPECT_EQ(FW_Luminance8(0, 0, 0), 0);
    EXPECT_EQ(FW_Luminance8(255, 0, 0), 76);

    std::uint8_t c, m, y, k, r, g, b;
    FW_RGBToCMYK8(0, 0, 0, &c, &m, &y, &k);
    EXPECT_EQ((Bytes3{c, m, y}), (Bytes3{0, 0, 0}));
    EXPECT_EQ(k, 255);
    FW_CMYKToRGB8(c, m, y, k, &r, &g, &b);
    EXPECT_EQ((Bytes3{r, g, b}), (Bytes3{0, 0, 0}));
    // k = 55; c = 0, m = 100 x 255 / 200 = 127, y = 200 x 255 / 200 = 255.
    FW_RGBToCMYK8(200, 100, 0, &c, &m, &y, &k);
    EXPECT_EQ((Bytes3{c, m, y}), (Bytes3{0, 127, 255}));
    EXPECT_EQ(k, 55);
    FW_CMYKToRGB8(c, m, y, k, &r, &g, &b);
    EXPECT_EQ((Bytes3{r, g, b}), (Bytes3{200, 101, 0}));
}

} // namespace
