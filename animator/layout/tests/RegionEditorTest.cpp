// The region editor's outline and hit parts, proportional mapping, value types and display-kind texts.
#include "animator/layout/RegionEditor.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"
#include "util/tests/ResourceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);

std::vector<uint8_t> Pixels(const ImageBuffer& image) {
    return std::vector<uint8_t>(image.pixels, image.pixels + image.rowBytes * image.Height());
}

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
PStr* Counted(const char* s, PStr* buffer) { return Str_CToPascal(s, buffer); }
}  // namespace

TEST(RegionEditor, OutlineDrawnTwiceRestoresThePixelsExactly) {
    ImageBuffer image(FWRect(0, 0, 40, 30), 32, 0);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) {
            const uint32_t word = 0xFF000000u | uint32_t(row * 8) << 16 | uint32_t(column * 6) << 8 | 0x40;
            std::memcpy(image.PixelAt(row, column), &word, 4);
        }
    const auto before = Pixels(image);
    const FWRect region(5, 5, 30, 20);
    RegionEditor editor(&region, nullptr);
    {
        FWDrawContext context(&image);
        editor.DrawOutline(context);
    }
    EXPECT_NE(Pixels(image), before);
    {
        FWDrawContext context(&image);
        editor.DrawOutline(context);
    }
    EXPECT_EQ(Pixels(image), before);
}

TEST(RegionEditor, PressesHitCornersEdgesInsideOrNothing) {
    const FWRect region(100, 100, 200, 160);
    const FWRect frame(0, 0, 400, 300);
    RegionEditor editor(&region, &frame);
    const struct {
        int16_t h, v;
        bool create, symmetric;
        int32_t part;
    } cases[] = {
        {98, 97, false, false, 3},    {203, 158, false, false, 1},  {103, 40, false, false, 7},   // far above: left edge
        {105, 105, false, false, 7},  // exactly 5 from the corner: the edge, not the corner box
        {150, 130, false, false, 5},  {300, 250, false, false, 0},  {300, 250, true, false, 6},
        {103, 40, false, true, 11},   {150, 162, false, true, 14},
    };
    for (const auto& c : cases) {
        FWPoint offset;
        EXPECT_EQ(editor.HitPart(FWPoint(c.h, c.v), c.create, c.symmetric, offset), c.part) << c.h << "," << c.v;
    }
}

TEST(RegionEditor, MapProportionalAnswersFalseWhenNothingChanges) {
    const FWRect full(0, 0, 640, 480), region(64, 48, 576, 432), target(10, 10, 330, 250);
    FWRect out;
    EXPECT_TRUE(Rect_MapProportional(full, region, target, out));
    EXPECT_EQ(out, FWRect(42, 34, 298, 226));
    EXPECT_FALSE(Rect_MapProportional(full, region, target, out));
}

TEST(ValueTypes, ConversionsByType) {
    const float single = 2.5f;
    EXPECT_EQ(ValType_ToScalar(1, &single), 2.5);
    const uint8_t flag = 7;
    double v[3];
    ValType_ToVector(8, &flag, v);
    EXPECT_EQ(v[0] + v[1] + v[2], 3.0);
    uint8_t colour[4];
    ValType_ToColor(8, &flag, colour);
    EXPECT_EQ(colour[0] & colour[1] & colour[2] & colour[3], 255);
    const double grey = 300.7;
    ValType_ToColor(4, &grey, colour);
    EXPECT_EQ(colour[1], 44);   // 300 modulo 256
    const uint8_t packed[4] = {10, 20, 30, 40};
    ValType_ToColor(3, packed, colour);
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[3], 40);
    EXPECT_EQ(ValType_ToScalar(2, packed), 20);
    EXPECT_EQ(ValType_ToScalar(77, packed), 0);
}

class ValueText : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        resources.Add(FourCC("STR#"), 100, StrList({"On", "Off"}));
    }
};

TEST_F(ValueText, FormatsAndParsesByKind) {
    PStr out[256];
    EXPECT_EQ(Text(ValText_FormatCounted(out, 200.7, 1)), "127");
    EXPECT_EQ(Text(ValText_FormatCounted(out, 200.7, 2)), "200");
    EXPECT_EQ(Text(ValText_FormatCounted(out, 0.4, 7)), "Off");
    EXPECT_EQ(Text(ValText_FormatCounted(out, 1.0, 0)), "");
    EXPECT_EQ(ValText_FormatCounted(nullptr, 1.0, 1), nullptr);

    PStr text[256];
    EXPECT_EQ(ValText_ParseCounted(Counted("12", text), 0, 9), 0);
    EXPECT_EQ(ValText_ParseCounted(Counted("on", text), 0, 7), 1);
    EXPECT_EQ(ValText_ParseCounted(Counted("yes", text), 1, 7), 0);
    EXPECT_EQ(ValText_ParseCounted(Counted("-300", text), 0, 1), -128);
    EXPECT_EQ(ValText_ParseCounted(Counted("2.5", text), 0, 5), 2.5);
    EXPECT_EQ(ValText_Normalize(-0.6, 7), 1);
    EXPECT_EQ(ValText_Normalize(-3.5, 2), 3);
}
