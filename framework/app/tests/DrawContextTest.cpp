// The drawing context's pixel rules on image targets: lines, outlines, pen modes, bevels, colour
// exchange, tint, tiles and text placement.
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/tests/LayerFixture.h"

#include <cstring>

namespace {

class DrawContextTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        FW_InitStandardColors();
    }
    static uint32_t At(const ImageBuffer& image, int h, int v) {
        uint32_t value;
        std::memcpy(&value, image.PixelAt(v, h), 4);
        return value & 0xFFFFFF;
    }
    static int CountNot(const ImageBuffer& image, uint32_t colour) {
        int n = 0;
        for (int v = 0; v < image.Height(); ++v)
            for (int h = 0; h < image.Width(); ++h) n += At(image, h, v) != colour;
        return n;
    }
};

TEST_F(DrawContextTest, LineSetsItsEndPixelInEveryPenMode) {
    ImageBuffer image(FWRect(0, 0, 16, 3), 32, 0);
    image.Fill(FWColor32{0x40, 0x40, 0x40, 255});
    FWDrawContext context(&image);
    context.MoveTo(0, 1);
    context.LineTo(10, 1);
    EXPECT_EQ(CountNot(image, 0x404040), 11);
    EXPECT_EQ(At(image, 10, 1), 0u);
    EXPECT_EQ(context.GetPen().h, 10);

    image.Fill(FWColor32{0x40, 0x40, 0x40, 255});
    context.SetPenMode(1);
    context.SetPenMode(2);   // out of range: not-xor stays
    EXPECT_TRUE(context.IsXorMode());
    context.MoveTo(0, 1);
    context.LineTo(10, 1);
    EXPECT_EQ(At(image, 3, 1), 0xBFBFBFu);   // a black pen inverts under not-xor
    EXPECT_EQ(At(image, 10, 1), 0u);         // the end pixel is set plainly
    EXPECT_EQ(At(image, 11, 1), 0x404040u);
}

TEST_F(DrawContextTest, FrameRectTouchesOnlyTheBoundaryAndImageOffsetsApply) {
    ImageBuffer image(FWRect(5, 5, 17, 17), 32, 0);   // local (5, 5) is pixel (0, 0)
    image.Fill(FW_White);
    FWDrawContext context(&image);
    context.FrameRect(FWRect(6, 6, 16, 16));
    for (int v = 0; v < 12; ++v)
        for (int h = 0; h < 12; ++h) {
            bool boundary = (h == 1 || h == 10) && v >= 1 && v <= 10;
            boundary = boundary || ((v == 1 || v == 10) && h >= 1 && h <= 10);
            EXPECT_EQ(At(image, h, v), boundary ? 0u : 0xFFFFFFu) << h << "," << v;
        }
}

TEST_F(DrawContextTest, StateDefaultsAndPreviousValues) {
    ImageBuffer image(FWRect(0, 0, 4, 4), 32, 0);
    FWDrawContext context(&image);
    EXPECT_EQ(context.GetClipRect(), FWRect(-30000, -30000, 30000, 30000));
    FWRect clip(1, 1, 3, 3);
    context.SetClipRect(&clip);
    EXPECT_EQ(context.SetClipRect(nullptr), clip);
    EXPECT_EQ(context.GetClipRect(), FWRect(-30000, -30000, 30000, 30000));
    EXPECT_EQ(context.GetFont(), (FWFontSpec{1, 9, FWStyleSet{}}));
    FWColor previous = context.SetForeColor(FWColor{1, 2, 3, 255});
    EXPECT_EQ(previous, (FWColor{0, 0, 0, 0}));
    EXPECT_EQ(context.GetForeColor(), (FWColor{1, 2, 3, 0}));   // read back without alpha
    EXPECT_EQ(context.SetBackColor(10, 20, 30), (FWColor{FW_GetStandardColor(0).blue, FW_GetStandardColor(0).green,
                                                        FW_GetStandardColor(0).red, 0}));
    // Clipping holds for fills.
    image.Fill(FW_White);
    context.SetClipRect(&clip);
    context.PaintRect(nullptr);
    EXPECT_EQ(CountNot(image, 0xFFFFFF), 4);
}

TEST_F(DrawContextTest, RaisedFrameLeavesTheTopRightCornerAndEndsDarkAtTheBottomLeft) {
    ImageBuffer image(FWRect(0, 0, 6, 6), 32, 0);
    image.Fill(FWColor32{7, 7, 7, 255});
    FWDrawContext context(&image);
    FWColor base{100, 100, 100, 255};
    context.DrawRaisedFrame(FWRect(0, 0, 6, 6), &base);
    EXPECT_EQ(At(image, 0, 0), 0xB1B1B1u);    // 100 + 155 * 50 / 100
    EXPECT_EQ(At(image, 5, 0), 0x070707u);
    EXPECT_EQ(At(image, 0, 5), 0x323232u);    // 100 - 100 * 50 / 100
    EXPECT_EQ(At(image, 5, 5), 0x323232u);
    EXPECT_EQ(At(image, 2, 2), 0x070707u);
    EXPECT_EQ(context.GetForeColor(), (FWColor{0, 0, 0, 0}));
}

TEST_F(DrawContextTest, HiliteInvertsComplementsAndSwapsNearColours) {
    ImageBuffer image(FWRect(0, 0, 3, 1), 32, 0);
    auto set = [&](int h, uint32_t c) { std::memcpy(image.PixelAt(0, h), &c, 4); };
    set(0, 0xFFFF0000);   // red
    set(1, 0xFF858585);   // within 10 of grey 128
    set(2, 0xFF00FF00);   // neither
    FWDrawContext context(&image);
    context.HiliteRect(FWRect(0, 0, 3, 1), FWColor{0, 0, 255, 255}, FWColor{128, 128, 128, 255});
    EXPECT_EQ(At(image, 0, 0), 0x808080u);
    EXPECT_EQ(At(image, 1, 0), 0xFF0000u);
    EXPECT_EQ(At(image, 2, 0), 0x00FF00u);
    ASSERT_NE(FW_GetScratchImage(), nullptr);
    EXPECT_GE(FW_GetScratchImage()->Width(), 200);
    EXPECT_GE(FW_GetScratchImage()->Height(), 60);
    context.HiliteRect(FWRect(0, 0, 3, 1), FW_Black, FW_White);
    EXPECT_EQ(At(image, 0, 0), 0x7F7F7Fu);
    EXPECT_EQ(At(image, 2, 0), 0xFF00FFu);
}

TEST_F(DrawContextTest, ScratchImageOnlyGrows) {
    ASSERT_TRUE(FW_EnsureScratchImage(FWRect(0, 0, 50, 100)));
    int width = FW_GetScratchImage()->Width();
    EXPECT_GE(width, 200);
    EXPECT_GE(FW_GetScratchImage()->Height(), 100);
    ASSERT_TRUE(FW_EnsureScratchImage(FWRect(0, 0, 10, 10)));
    EXPECT_EQ(FW_GetScratchImage()->Width(), width);
    ASSERT_TRUE(FW_EnsureScratchImage(FWRect(0, 0, width + 5, 10)));
    EXPECT_EQ(FW_GetScratchImage()->Width(), width + 5);
}

TEST_F(DrawContextTest, TintMovesTowardTheTargetAndKeepsTheKeptColour) {
    ImageBuffer image(FWRect(0, 0, 2, 1), 32, 0);
    uint32_t a = 0xFF000000, b = 0xFF2D2D2D;
    std::memcpy(image.PixelAt(0, 0), &a, 4);
    std::memcpy(image.PixelAt(0, 1), &b, 4);
    FWDrawContext context(&image);
    FWColor kept{40, 40, 40, 255};   // 0x2D is within 10, black is not
    context.TintRect(FWRect(0, 0, 2, 1), 0.259, FWColor{200, 100, 0, 255}, &kept);
    EXPECT_EQ(At(image, 0, 0), 0x001932u);   // p = 25: 0 + 100*25/100, 0 + 200*25/100
    EXPECT_EQ(At(image, 1, 0), 0x2D2D2Du);
}

TEST_F(DrawContextTest, TilesStartAtThePhaseThenAtTheAreaEdge) {
    ImageBuffer tile(FWRect(0, 0, 2, 1), 32, 0);
    uint32_t one = 0xFF000001, two = 0xFF000002;
    std::memcpy(tile.PixelAt(0, 0), &one, 4);
    std::memcpy(tile.PixelAt(0, 1), &two, 4);
    ImageBuffer image(FWRect(0, 0, 5, 2), 32, 0);
    FWDrawContext context(&image);
    context.FillWithTiles(&tile, 1, 0, FWRect(0, 0, 5, 2));
    const uint32_t expected[5] = {2, 1, 2, 1, 2};
    for (int h = 0; h < 5; ++h) {
        EXPECT_EQ(At(image, h, 0), expected[h]) << h;
        EXPECT_EQ(At(image, h, 1), expected[h]) << h;
    }
}

TEST_F(DrawContextTest, TextMeasuresMappedBytesAndMovesThePen) {
    FWFontSpec font;
    EXPECT_EQ(FWFontSpec::TextWidth(font, "abc", 0), 0);
    EXPECT_EQ(FWFontSpec::TextWidth(font, "A\x86", 2), FWFontSpec::TextWidth(font, "A\xDC", 2));
    FWFontMetrics metrics = FWFontSpec::GetMetrics(font);
    EXPECT_GT(metrics.ascent, 0);

    ImageBuffer image(FWRect(0, 0, 100, 20), 32, 0);
    image.Fill(FW_White);
    FWDrawContext context(&image);
    FWStr<255> text("Hello");
    int32_t width = FWFontSpec::TextWidth(font, "Hello", 5);
    context.DrawCenteredText(FWRect(0, 0, 100, 20), text, false);
    EXPECT_EQ(context.GetPen().h, (100 - width) / 2 + width);
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTA description{};
    FWFontSpec::FillLogFont(font, description);
    HFONT native = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(ic, native);
    SIZE extent{};
    GetTextExtentPoint32A(ic, "Hello", 5, &extent);
    SelectObject(ic, previous);
    DeleteObject(native);
    DeleteDC(ic);
    EXPECT_EQ(context.GetPen().v, 13 + extent.cy);   // baseline 20 - (20 - 9) / 2 - 2, then the cell height
    EXPECT_GT(CountNot(image, 0xFFFFFF), 0);

    image.Fill(FW_White);
    context.MoveTo(0, 15);
    context.DrawStringFitted(text, 2, false);   // narrower than "...": nothing
    EXPECT_EQ(CountNot(image, 0xFFFFFF), 0);
    EXPECT_EQ(context.GetPen().h, 0);
}

}  // namespace
