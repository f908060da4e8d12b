// Picture resources made by the resource compiler from PNG images decode back to the same pixels and
// masks; the image cache shares and frees them by reference count.
#include "framework/app/ColorCursor.h"
#include "framework/app/DiskImage.h"
#include "framework/app/tests/DiskImageTestSupport.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include "platform/win32/tests/LayerFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace diskimage_test;

namespace {

struct Argb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB
    uint32_t At(int r, int c) const { return pixels[size_t(r * width + c)]; }
};

Argb MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    Argb image{width, height, {}};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image.pixels.push_back(pixel(r, c));
    return image;
}

// Written as a PNG by ImageMagick from raw RGBA bytes, so the compiler reads an outside file.
void WritePng(const std::string& path, const Argb& image) {
    Bytes raw;
    for (uint32_t p : image.pixels) raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    WriteFile(path + ".rgba", raw);
    RunCommand("convert -size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " -depth 8 'rgba:" +
               path + ".rgba' 'PNG32:" + path + "'");
}

bool Opaque(uint32_t p) { return p >> 24 == 255; }

// What a decoded resource picture holds after the mask is built: transparent pixels are 0.
uint32_t AfterMask(uint32_t p) { return p >> 24 ? p : 0; }

// An oval of opaque pixels in colours taken from a table, transparent outside.
Argb IconImage(int size, const std::vector<uint32_t>& colors) {
    return MakeImage(size, size, [&](int r, int c) {
        const double dr = r - (size - 1) / 2.0, dc = c - (size - 1) / 2.0;
        if (dr * dr + dc * dc > size * size / 4.5) return uint32_t(0);
        return 0xFF000000u | colors[size_t(r * 3 + c) % colors.size()];
    });
}

class PictureResources : public LayerTest {
protected:
    void Compile(const std::string& manifest) {
        WriteText(folder / "pictures.manifest", manifest);
        RunCommand("'" + ResourceCompiler() + "' '" + folder / "pictures.manifest" + "' '" + folder / "pictures.rsrc" + "'");
        reference = Rsrc_OpenResFile(FWDynamicString((folder / "pictures.rsrc").c_str()), 0);
        ASSERT_GT(reference, 0);
    }
    void TearDown() override {
        if (reference > 0) Rsrc_CloseResFile(reference);
        LayerTest::TearDown();
    }

    TempFolder folder;
    int32_t reference = 0;
};

std::vector<uint32_t> SystemColors8() {
    std::vector<uint32_t> colors;
    for (int i = 0; i < 256; i += 7) colors.push_back(FW_IconColor8(uint8_t(i)) & 0x00FFFFFF);
    return colors;
}

std::vector<uint32_t> SystemColors4() {
    std::vector<uint32_t> colors;
    for (int i = 0; i < 15; ++i) colors.push_back(FW_IconColor4(uint8_t(i)) & 0x00FFFFFF);
    return colors;
}

TEST_F(PictureResources, IconsDecodeBackToTheirPixelsAndMasks) {
    const Argb large8 = IconImage(32, SystemColors8());
    const Argb large4 = IconImage(32, SystemColors4());
    const Argb mini = IconImage(12, {0x000000, 0xFFFFFF, 0x202020});
    WritePng(folder / "large8.png", large8);
    WritePng(folder / "large4.png", large4);
    WritePng(folder / "mini.png", mini);
    ASSERT_NO_FATAL_FAILURE(Compile("resource 'ICN#' 128 { image \"large8.png\" }\n"
                                    "resource 'icl8' 128 { image \"large8.png\" }\n"
                                    "resource 'ICN#' 129 { image \"large4.png\" }\n"
                                    "resource 'icl4' 129 { image \"large4.png\" }\n"
                                    "resource 'icl8' 130 { image \"large8.png\" }\n"
                                    "resource 'icm#' 131 { image \"mini.png\" }\n"));

    DiskImage* icl8 = DiskImage::Acquire(128, FW_FourCC("icl8"));
    DiskImage* icl4 = DiskImage::Acquire(129, FW_FourCC("icl4"));
    DiskImage* unmasked = DiskImage::Acquire(130, FW_FourCC("icl8"));
    DiskImage* bits = DiskImage::Acquire(128, FW_FourCC("ICN#"));
    DiskImage* small = DiskImage::Acquire(131, FW_FourCC("icm#"));
    ASSERT_TRUE(icl8 && icl4 && unmasked && bits && small);
    ASSERT_EQ(small->Width(), 12);
    ASSERT_EQ(small->Height(), 12);
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            ASSERT_EQ(icl8->Pixel(r, c), AfterMask(large8.At(r, c))) << r << ", " << c;
            ASSERT_EQ(icl4->Pixel(r, c), AfterMask(large4.At(r, c))) << r << ", " << c;
            // Without its 'ICN#' the icon is fully opaque.
            ASSERT_EQ(unmasked->Pixel(r, c), 0xFF000000u | large8.At(r, c)) << r << ", " << c;
            const uint32_t p = large8.At(r, c);
            const bool dark = (((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000 < 128;
            ASSERT_EQ(bits->Pixel(r, c), Opaque(p) ? (dark ? 0xFF000000u : 0xFFFFFFFFu) : 0u) << r << ", " << c;
        }
    }
    EXPECT_TRUE(icl8->HasMask());
    EXPECT_FALSE(unmasked->HasMask());
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            ASSERT_EQ(small->Pixel(r, c) != 0, Opaque(mini.At(r, c))) << r << ", " << c;
    for (DiskImage* image : {icl8, icl4, unmasked, bits, small}) DiskImage::Release(image);
    EXPECT_EQ(DiskImage::CacheSize(), 0);
}

TEST_F(PictureResources, ColourIconsPatternsPicturesAndArgbDecodeBack) {
    // Few colours give indexed pixels, many colours direct ones; alpha varies in the 'argb' and 'PICT'.
    const Argb fewColors = MakeImage(20, 13, [](int r, int c) {
        return (r + c) % 5 == 0 ? 0u : 0xFF000000u | uint32_t((r * 40) % 256) << 16 | uint32_t(c % 6) * 50;
    });
    const Argb manyColors = MakeImage(23, 17, [](int r, int c) {
        return c == 0 ? 0u : 0xFF000000u | uint32_t(r * 11) << 16 | uint32_t(c * 9) << 8 | uint32_t((r * c) % 256);
    });
    const Argb opaque = MakeImage(8, 8, [](int r, int c) { return 0xFF000000u | uint32_t(r * 30) << 8 | uint32_t(c * 31); });
    const Argb translucent = MakeImage(70, 9, [](int r, int c) {
        return uint32_t((c * 4 + r) % 256) << 24 | uint32_t(c * 3) << 16 | uint32_t(r * 20) << 8 | uint32_t(c % 4) * 60;
    });
    WritePng(folder / "few.png", fewColors);
    WritePng(folder / "many.png", manyColors);
    WritePng(folder / "opaque.png", opaque);
    WritePng(folder / "translucent.png", translucent);
    ASSERT_NO_FATAL_FAILURE(Compile("resource 'cicn' 140 { image \"few.png\" }\n"
                                    "resource 'cicn' 141 { image \"many.png\" }\n"
                                    "resource 'ppat' 150 { image \"opaque.png\" }\n"
                                    "resource 'ppat' 151 { image \"many.png\" }\n"
                                    "resource 'argb' 17 { image \"translucent.png\" }\n"
                                    "resource 'PICT' 900 { image \"translucent.png\" }\n"
                                    "resource 'PICT' 901 { image \"opaque.png\" }\n"));
    struct Case {
        int32_t id;
        const char* type;
        const Argb* source;
        bool forceOpaque;   // patterns are always opaque
    };
    const Case cases[] = {
        {140, "cicn", &fewColors, false},   {141, "cicn", &manyColors, false}, {150, "ppat", &opaque, true},
        {151, "ppat", &manyColors, true},   {17, "argb", &translucent, false}, {900, "PICT", &translucent, false},
        {901, "PICT", &opaque, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
        char type[5] = {c.type[0], c.type[1], c.type[2], c.type[3], 0};
        DiskImage* image = DiskImage::Acquire(c.id, FW_FourCC(type));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->Width(), c.source->width);
        ASSERT_EQ(image->Height(), c.source->height);
        for (int r = 0; r < image->Height(); ++r) {
            for (int col = 0; col < image->Width(); ++col) {
                const uint32_t p = c.source->At(r, col);
                const uint32_t expected = c.forceOpaque ? (0xFF000000u | p) : AfterMask(p);
                ASSERT_EQ(image->Pixel(r, col), expected) << r << ", " << col;
            }
        }
        DiskImage::Release(image);
    }
    EXPECT_EQ(DiskImage::CacheSize(), 0);
}

TEST_F(PictureResources, ColourCursorDecodesToItsPixelsMaskAndHotSpot) {
    const Argb arrow = MakeImage(16, 16, [](int r, int c) {
        return c <= r ? 0xFF000000u | uint32_t(r * 16) << 16 | uint32_t(c * 16) : 0u;
    });
    WritePng(folder / "arrow.png", arrow);
    ASSERT_NO_FATAL_FAILURE(Compile("resource 'crsr' 1000 { image \"arrow.png\" hotspot 3 5 }\n"));
    Rsrc_Handle handle = Rsrc_GetResource(FW_FourCC("crsr"), 1000);
    ASSERT_NE(handle, nullptr);
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, handle->data, uint32_t(Rsrc_GetHandleSize(handle)));
    FWColorCursorData cursor;
    ASSERT_TRUE(FW_DecodeColorCursor(stream, cursor));
    EXPECT_EQ(cursor.hotSpotV, 3);
    EXPECT_EQ(cursor.hotSpotH, 5);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const bool transparent = cursor.andMask[4 * r + c / 8] >> (7 - c % 8) & 1;
            EXPECT_EQ(transparent, !Opaque(arrow.At(r, c))) << r << ", " << c;
            EXPECT_EQ(cursor.color[16 * r + c], arrow.At(r, c) & 0x00FFFFFF) << r << ", " << c;
        }
    }
    Rsrc_ReleaseResource(handle);

    HCURSOR native = FW_GetColorCursor(1000);
    EXPECT_NE(native, nullptr);
    DestroyCursor(native);
    EXPECT_EQ(FW_GetColorCursor(1001), nullptr);
}

TEST_F(PictureResources, CacheSharesImagesAndFreesThemOnTheLastRelease) {
    WritePng(folder / "opaque.png", MakeImage(4, 4, [](int, int) { return 0xFF123456u; }));
    ASSERT_NO_FATAL_FAILURE(Compile("resource 'argb' 5 { image \"opaque.png\" }\n"
                                    "resource 'OVPV' 9 { image \"opaque.png\" }\n"
                                    "resource 'PICT' 6 { bytes 00 0a 00 00 00 00 00 02 00 02 11 01 ff }\n"));
    EXPECT_EQ(DiskImage::Acquire(0, FW_FourCC("PICT")), nullptr);
    EXPECT_EQ(DiskImage::Acquire(77, FW_FourCC("argb")), nullptr);   // no such resource
    EXPECT_EQ(DiskImage::Acquire(6, FW_FourCC("PICT")), nullptr);    // version 1: not taken
    EXPECT_EQ(DiskImage::CacheSize(), 0);

    DiskImage* first = DiskImage::Acquire(5, FW_FourCC("argb"));
    DiskImage* second = DiskImage::Acquire(5, FW_FourCC("argb"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    DiskImage impostor;   // same id and type, not from the cache
    impostor.resourceId = 5;
    impostor.resourceType = FW_FourCC("argb");
    DiskImage::Release(&impostor);
    DiskImage::Release(first);
    EXPECT_EQ(DiskImage::CacheSize(), 1);
    EXPECT_EQ(second->Pixel(3, 3), 0xFF123456u);
    DiskImage::Release(second);
    EXPECT_EQ(DiskImage::CacheSize(), 0);

    // Id 0 with 'OVPV' serves the first preview picture of the open files.
    DiskImage* preview = DiskImage::Acquire(0, FW_FourCC("OVPV"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Pixel(0, 0), 0xFF123456u);
    DiskImage::Release(preview);
}

}  // namespace
