// Image buffers and their operations: storage rules, masks, transfers, and the transforms checked
// against ImageMagick on real PNG files.
#include "framework/app/ImageBuffer.h"
#include "framework/app/ImageOps.h"
#include "platform/win32/tests/LayerFixture.h"

#include <cstring>
#include <memory>

namespace {

using ImageBufferTest = LayerTest;

uint32_t At(const ImageBuffer& image, int row, int column) {
    uint32_t v;
    std::memcpy(&v, image.PixelAt(row, column), 4);
    return v;
}
void SetAt(ImageBuffer& image, int row, int column, uint32_t v) { std::memcpy(image.PixelAt(row, column), &v, 4); }
bool MaskBit(const ImageBuffer& mask, int row, int column) {
    return (mask.pixels[row * mask.rowBytes + column / 8] >> (7 - column % 8)) & 1;
}

TEST_F(ImageBufferTest, StorageFollowsThePlatformRowRules) {
    ImageBuffer mono(FWRect(0, 0, 13, 2), 1, 0);
    EXPECT_EQ(mono.rowBytes, 4);
    EXPECT_EQ(mono.bytesPerPixel, 0);
    ImageBuffer grey(FWRect(0, 0, 5, 3), 8, 0);
    EXPECT_EQ(grey.rowBytes, 8);
    grey.Fill(FWColor32{1, 2, 3, 200});
    EXPECT_EQ(grey.PixelAt(2, 4)[0], 200);
    ImageBuffer empty;
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_FALSE(empty.IsOpaque());
    empty.Fill(FW_White);   // nothing to fill
    EXPECT_EQ(&empty.GetDrawContext(), &empty.drawContext);
}

TEST_F(ImageBufferTest, MaskMarksExactlyTheTransparentPixels) {
    ImageBuffer image(FWRect(0, 0, 3, 2), 32, 0);
    image.Fill(FWColor32{255, 0, 0, 255});
    image.BuildMaskFromAlpha();
    EXPECT_EQ(image.mask, nullptr);   // opaque: no mask
    SetAt(image, 0, 1, 0x00FF0000);   // alpha 0
    SetAt(image, 1, 2, 0x000000FF);
    EXPECT_FALSE(image.IsOpaque());
    image.BuildMaskFromAlpha();
    ASSERT_NE(image.mask, nullptr);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(MaskBit(*image.mask, r, c), (r == 0 && c == 1) || (r == 1 && c == 2)) << r << c;
    EXPECT_EQ(At(image, 0, 1), 0u);   // transparent parts turned black
    EXPECT_EQ(At(image, 0, 0), 0xFF0000FFu);

    // New bounds: every new pixel is 0, so the rebuilt mask marks all of them.
    image.SetBounds(FWRect(0, 0, 4, 1));
    ASSERT_NE(image.mask, nullptr);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(MaskBit(*image.mask, 0, c));

    ImageBuffer plain(FWRect(0, 0, 4, 1), 32, 0);
    plain.CopyMaskFrom(image);
    ASSERT_NE(plain.mask, nullptr);
    EXPECT_TRUE(MaskBit(*plain.mask, 0, 3));
    ImageBuffer unmasked(FWRect(0, 0, 4, 1), 32, 0);
    plain.CopyMaskFrom(unmasked);
    EXPECT_EQ(plain.mask, nullptr);
}

TEST_F(ImageBufferTest, DrawingAMaskedImageLetsTheDestinationShowThrough) {
    ImageBuffer picture(FWRect(0, 0, 2, 1), 32, 0);
    SetAt(picture, 0, 0, 0xFFFF0000);
    SetAt(picture, 0, 1, 0x00123456);
    picture.BuildMaskFromAlpha();
    ImageBuffer target(FWRect(10, 20, 12, 21), 32, 0);   // left 10, top 20
    target.Fill(FWColor32{0, 200, 0, 255});
    FWDrawContext& context = target.GetDrawContext();
    context.DrawImage(&picture, FWRect(10, 20, 12, 21));
    EXPECT_EQ(At(target, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(target, 0, 1) & 0xFFFFFF, 0x00C800u);
}

TEST_F(ImageBufferTest, OverlayStaysInsideTheSmallerImage) {
    ImageBuffer small(FWRect(0, 0, 2, 2), 32, 0);
    ImageBuffer big(FWRect(0, 0, 4, 4), 32, 0);
    big.Fill(FWColor32{9, 9, 9, 255});
    small.OverlayNonZero(big);   // the larger source must not write past this buffer
    EXPECT_EQ(At(small, 1, 1), 0xFF090909u);
    SetAt(small, 0, 0, 0);
    SetAt(small, 0, 1, 0xFF00FF00);
    big.OverlayNonZero(small);
    EXPECT_EQ(At(big, 0, 0), 0xFF090909u);
    EXPECT_EQ(At(big, 0, 1), 0xFF00FF00u);
}

TEST_F(ImageBufferTest, TintAndPixelColourUseTruncatedChannels) {
    ImageBuffer image(FWRect(0, 0, 2, 1), 32, 0);
    SetAt(image, 0, 0, 0xFF000000);
    SetAt(image, 0, 1, 0x80000000);
    image.TintOpaque(ColorARGB{0.5f, 1.0f, 0.2f, 0.0f});
    EXPECT_EQ(At(image, 0, 0), 0xFF33FF7Fu);
    EXPECT_EQ(At(image, 0, 1), 0x80000000u);
    ColorARGB c;
    image.GetPixelColor(FWPoint(0, 0), c);
    EXPECT_FLOAT_EQ(c.red, float(0x33 / 255.0));
    EXPECT_FLOAT_EQ(c.alpha, 1.0f);
}

TEST_F(ImageBufferTest, QuarterTurnsMoveEachPixelAsSpecified) {
    // Rows (a, b, c) and (d, e, f).
    ImageBuffer source(FWRect(0, 0, 3, 2), 32, 0);
    for (int i = 0; i < 6; ++i) SetAt(source, i / 3, i % 3, 0xA0 + uint32_t(i));
    std::unique_ptr<ImageBuffer> right(IB_RotateRight(source, 0));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Width(), 2);
    EXPECT_EQ(right->Height(), 3);
    const uint32_t expectRight[3][2] = {{0xA3, 0xA0}, {0xA4, 0xA1}, {0xA5, 0xA2}};
    const uint32_t expectLeft[3][2] = {{0xA2, 0xA5}, {0xA1, 0xA4}, {0xA0, 0xA3}};
    std::unique_ptr<ImageBuffer> left(IB_RotateLeft(source, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(At(*right, r, c), expectRight[r][c]);
            EXPECT_EQ(At(*left, r, c), expectLeft[r][c]);
        }
    ImageBuffer sameSize(FWRect(0, 0, 3, 2), 32, 0);
    IB_RotateRightInto(source, sameSize);   // not W high and H wide: nothing
    EXPECT_EQ(At(sameSize, 0, 0), 0u);

    ImageBuffer odd(FWRect(0, 0, 3, 3), 8, 0);
    for (int i = 0; i < 9; ++i) odd.PixelAt(i / 3, i % 3)[0] = uint8_t(i + 1);
    std::unique_ptr<ImageBuffer> turned(IB_Rotate180(odd, 0));
    IB_Rotate180InPlace(odd);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(odd.PixelAt(i / 3, i % 3)[0], 9 - i);
        EXPECT_EQ(turned->PixelAt(i / 3, i % 3)[0], 9 - i);
    }
}

// A real PNG made by ImageMagick, loaded into a 32-bit buffer; each transform compared with
// ImageMagick's own.
TEST_F(ImageBufferTest, TransformsAgreeWithImageMagick) {
    std::string png = (folder / "plasma.png").string();
    ASSERT_EQ(std::system(("convert -size 7x5 -seed 4 plasma: -depth 8 '" + png + "'").c_str()), 0);
    RgbImage original = ReadImage(png);
    ASSERT_EQ(original.width, 7);
    ImageBuffer image(FWRect(0, 0, 7, 5), 32, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) SetAt(image, y, x, 0xFF000000u | original.Pixel(x, y));

    struct Case { const char* option; ImageBuffer* (*transform)(const ImageBuffer&, int32_t); };
    const Case cases[] = {
        {"-rotate 90", IB_RotateRight}, {"-rotate 270", IB_RotateLeft}, {"-rotate 180", IB_Rotate180},
        {"-flip", IB_Flip}, {"-flop", IB_Mirror},
    };
    for (const Case& c : cases) {
        std::string out = (folder / "expected.png").string();
        ASSERT_EQ(std::system(("convert '" + png + "' " + c.option + " '" + out + "'").c_str()), 0);
        RgbImage expected = ReadImage(out);
        std::unique_ptr<ImageBuffer> result(c.transform(image, 0));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->Width(), expected.width) << c.option;
        ASSERT_EQ(result->Height(), expected.height) << c.option;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                ASSERT_EQ(At(*result, y, x) & 0xFFFFFF, expected.Pixel(x, y)) << c.option << " at " << x << "," << y;
    }
    // The in-place forms give the same as the new ones.
    std::unique_ptr<ImageBuffer> flipped(IB_Flip(image, 0)), mirrored(IB_Mirror(image, 0));
    ImageBuffer copy(FWRect(0, 0, 7, 5), 32, 0);
    IB_Copy(image, copy);
    IB_FlipInPlace(copy);
    EXPECT_EQ(std::memcmp(copy.pixels, flipped->pixels, size_t(copy.rowBytes) * 5), 0);
    IB_Copy(image, copy);
    IB_MirrorInPlace(copy);
    EXPECT_EQ(std::memcmp(copy.pixels, mirrored->pixels, size_t(copy.rowBytes) * 5), 0);
}

TEST_F(ImageBufferTest, OneBitFlipMovesWholeRowBytes) {
    ImageBuffer mono(FWRect(0, 0, 10, 3), 1, 0);
    mono.pixels[0] = 0xF0;
    mono.pixels[1] = 0x40;
    std::unique_ptr<ImageBuffer> flipped(IB_Flip(mono, 0));
    EXPECT_EQ(flipped->pixels[2 * flipped->rowBytes], 0xF0);
    EXPECT_EQ(flipped->pixels[2 * flipped->rowBytes + 1], 0x40);
    IB_FlipInPlace(mono);
    EXPECT_EQ(mono.pixels[0], 0);
    EXPECT_EQ(mono.pixels[2 * mono.rowBytes], 0xF0);
}

TEST_F(ImageBufferTest, PixelRulesOfTheTransfers) {
    ImageBuffer s(FWRect(0, 0, 1, 1), 32, 0), d(FWRect(0, 0, 1, 1), 32, 0);
    struct Case { const char* name; uint32_t source, dest, expected; void (*op)(const ImageBuffer&, ImageBuffer&); };
    const Case cases[] = {
        {"blend half", 0x80FF0000, 0xFF0000FF, 0x008000 * 0 + 0x0080007F, IB_BlendOver},
        {"blend opaque", 0xFF102030, 0xFF0000FF, 0xFF102030, IB_BlendOver},
        {"blend clear", 0x00102030, 0xFF0000FF, 0xFF0000FF, IB_BlendOver},
        {"add saturates", 0xFFC80000, 0xFF640000, 0x00FF0000, IB_Add},
        {"visible", 0x00112233, 0xFF000000, 0xFF000000, IB_CopyVisible},
        {"copy", 0x01020304, 0xFF000000, 0x01020304, IB_Copy},
    };
    for (const Case& c : cases) {
        SetAt(s, 0, 0, c.source);
        SetAt(d, 0, 0, c.dest);
        c.op(s, d);
        EXPECT_EQ(At(d, 0, 0), c.expected) << c.name;
    }
    // Sharpen is limited to 0..255 instead of wrapping.
    SetAt(s, 0, 0, 0x00000000);
    SetAt(d, 0, 0, 0xF0F0F0F0);
    IB_Sharpen(s, d, 255);
    EXPECT_EQ(At(d, 0, 0), 0xFFFFFFFFu);
    SetAt(s, 0, 0, 0x000000FF);
    SetAt(d, 0, 0, 0x00000010);
    IB_Sharpen(s, d, 255);
    EXPECT_EQ(At(d, 0, 0), 0u);
    IB_SetAlpha(d, 7);
    EXPECT_EQ(At(d, 0, 0), 0x07000000u);
}

TEST_F(ImageBufferTest, RectangleTransfersClipBothSidesTogether) {
    ImageBuffer s(FWRect(0, 0, 20, 4), 32, 0), d(FWRect(0, 0, 20, 4), 32, 0);
    s.Fill(FWColor32{1, 2, 3, 255});
    // The destination runs 10 pixels past the right edge: only the part that fits is copied.
    IB_CopyVisibleRect(s, d, FWRect(0, 0, 15, 2), FWRect(15, 0, 30, 2));
    EXPECT_EQ(At(d, 0, 15), 0xFF030201u);
    EXPECT_EQ(At(d, 1, 19), 0xFF030201u);
    EXPECT_EQ(At(d, 0, 14), 0u);
    EXPECT_EQ(At(d, 2, 15), 0u);
    // Rectangles of different sizes: nothing.
    ImageBuffer e(FWRect(0, 0, 20, 4), 32, 0);
    IB_CopyVisibleRect(s, e, FWRect(0, 0, 5, 2), FWRect(0, 0, 6, 2));
    EXPECT_EQ(At(e, 0, 0), 0u);
    IB_CopyKeyedRect(s, e, FWRect(0, 0, 2, 1), FWRect(0, 0, 2, 1), FWColor32{1, 2, 3, 255});
    EXPECT_EQ(At(e, 0, 0), 0u);
    IB_SetAlphaRect(e, FWRect(-5, -5, 2, 1), 9);
    EXPECT_EQ(At(e, 0, 1), 0x09000000u);
    EXPECT_EQ(At(e, 0, 2), 0u);
}

}  // namespace
