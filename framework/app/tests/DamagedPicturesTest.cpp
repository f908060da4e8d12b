// Truncated, corrupted and hostile pictures, icons, cursors and image frames fail cleanly: the decoders
// either decode or throw the framework's exceptions, and never touch memory outside their buffers (the
// sanitizers watch these runs).
#include "framework/app/ColorCursor.h"
#include "framework/app/DiskImage.h"
#include "framework/app/tests/DiskImageTestSupport.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include "platform/win32/tests/LayerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace diskimage_test;

namespace {

class DamagedPictures : public LayerTest {};

using Decoder = std::function<void(const Bytes&)>;

void DecodeWith(void (DiskImage::*decoder)(FWStream&), const Bytes& bytes) {
    DiskImage image;
    DecodeAs(image, decoder, bytes);
    image.BuildMaskFromAlpha();
}

void DecodeCursor(const Bytes& bytes) {
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, bytes.data(), uint32_t(bytes.size()));
    FWColorCursorData cursor;
    FW_DecodeColorCursor(stream, cursor);
}

void DecodeFrame(const Bytes& bytes) {
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, bytes.data(), uint32_t(bytes.size()));
    DiskImage image;
    image.matte = 1;
    image.ReadFrame(stream, true);
}

// Decodes and reports whether it threw one of the framework's exceptions; anything else fails.
bool FailsCleanly(const Decoder& decode, const Bytes& bytes) {
    try {
        decode(bytes);
    } catch (const FWException&) {
        return true;
    }
    return false;
}

struct Seed {
    std::string name;
    Bytes bytes;
    Decoder decode;
};

// The resource data of each picture type, made by the resource compiler from one image.
std::vector<Seed> CompiledSeeds(const TempFolder& folder) {
    Bytes raw;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            raw.insert(raw.end(), {uint8_t(r * 16), uint8_t(c * 16), uint8_t((r + c) % 3 * 100), uint8_t(c < 12 ? 255 : 0)});
    WriteFile(folder / "i.rgba", raw);
    RunCommand("convert -size 16x16 -depth 8 'rgba:" + folder / "i.rgba" + "' 'PNG32:" + folder / "i.png" + "'");
    WriteText(folder / "m.manifest", "resource 'PICT' 1 { image \"i.png\" }\n"
                                     "resource 'cicn' 1 { image \"i.png\" }\n"
                                     "resource 'ppat' 1 { image \"i.png\" }\n"
                                     "resource 'crsr' 1 { image \"i.png\" }\n"
                                     "resource 'argb' 1 { image \"i.png\" }\n"
                                     "resource 'ics#' 1 { image \"i.png\" }\n"
                                     "resource 'ics4' 1 { image \"i.png\" }\n");
    RunCommand("'" + ResourceCompiler() + "' '" + folder / "m.manifest" + "' '" + folder / "m.rsrc" + "'");
    const int32_t file = Rsrc_OpenResFile(FWDynamicString((folder / "m.rsrc").c_str()), 0);
    std::vector<Seed> seeds;
    auto take = [&](const char* type, Decoder decode) {
        char code[5] = {type[0], type[1], type[2], type[3], 0};
        Rsrc_Handle handle = Rsrc_GetResource(FW_FourCC(code), 1);
        if (!handle) throw std::runtime_error(std::string("missing ") + type);
        const uint8_t* data = static_cast<const uint8_t*>(handle->data);
        seeds.push_back({type, Bytes(data, data + Rsrc_GetHandleSize(handle)), std::move(decode)});
        Rsrc_ReleaseResource(handle);
    };
    take("PICT", [](const Bytes& b) { DecodeWith(&DiskImage::ReadPicture, b); });
    take("cicn", [](const Bytes& b) { DecodeWith(&DiskImage::ReadColorIcon, b); });
    take("ppat", [](const Bytes& b) { DecodeWith(&DiskImage::ReadPattern, b); });
    take("crsr", DecodeCursor);
    take("argb", [](const Bytes& b) { DecodeWith(&DiskImage::ReadArgb, b); });
    take("ics#", [](const Bytes& b) {
        DiskImage image;
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, b.data(), uint32_t(b.size()));
        image.ReadIconBits(stream, 16);
    });
    take("ics4", [](const Bytes& b) {
        DiskImage image;
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, b.data(), uint32_t(b.size()));
        image.ReadIcon4(stream, 16);
    });
    Rsrc_CloseResFile(file);
    return seeds;
}

// Pictures of independent encoders: 8-bit indexed and 24-bit direct PackBits rows.
std::vector<Seed> ToolSeeds(const TempFolder& folder) {
    PpmImage image{24, 6, {}};
    for (int k = 0; k < 24 * 6; ++k) image.pixels.push_back(0xFF000000u | uint32_t(k % 7) * 0x251A0Bu);
    WritePpm(folder / "t.ppm", image);
    RunCommand("ppmtopict '" + folder / "t.ppm" + "' > '" + folder / "a.pict" + "' 2>/dev/null");
    RunCommand("convert '" + folder / "t.ppm" + "' -type TrueColor 'PICT:" + folder / "b.pict" + "'");
    auto resource = [&](const std::string& name) {
        const Bytes file = ReadFile(folder / name);
        return Bytes(file.begin() + 512, file.end());
    };
    auto decode = [](const Bytes& b) { DecodeWith(&DiskImage::ReadPicture, b); };
    return {{"ppmtopict", resource("a.pict"), decode}, {"magick", resource("b.pict"), decode}};
}

Seed FrameSeed() {
    Writer w;
    w.U32(0).Rect(0, 0, 3, 5).U8(8).U8(1).Rect(0, 0, 3, 5).U8(1).U8(0).U32(7).U16(3).U16(1);
    w.Raw({255, 0, 0, 0, 255, 0, 0, 0, 255});
    w.Raw({0x04, 1, 0x81, 0, 2, 0x07, 2});
    return {"frame", w.bytes, DecodeFrame};
}

TEST_F(DamagedPictures, TruncatedAndCorruptedInputsFailCleanly) {
    TempFolder folder;
    std::vector<Seed> seeds = CompiledSeeds(folder);
    for (Seed& s : ToolSeeds(folder)) seeds.push_back(std::move(s));
    seeds.push_back(FrameSeed());

    std::mt19937 random(12345);
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        ASSERT_FALSE(FailsCleanly(seed.decode, seed.bytes)) << "the undamaged input must decode";
        // Every truncation (in steps for long inputs) ends with a stream exception or decodes.
        const size_t step = std::max<size_t>(1, seed.bytes.size() / 400);
        for (size_t length = 0; length < seed.bytes.size(); length += step)
            FailsCleanly(seed.decode, Bytes(seed.bytes.begin(), seed.bytes.begin() + long(length)));
        // Corruptions: a few bytes set to values that make sizes and counts extreme.
        const uint8_t extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        for (int trial = 0; trial < 400; ++trial) {
            Bytes damaged = seed.bytes;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k) {
                const size_t at = random() % damaged.size();
                damaged[at] = random() % 2 ? extremes[random() % 6] : uint8_t(random());
            }
            FailsCleanly(seed.decode, damaged);
        }
    }
}

// Hand-made hostile inputs and the failure each gives.
TEST_F(DamagedPictures, HostileSizesAreRefused) {
    // A picture frame of 32767 x 32767 pixels is not allocated.
    Writer huge;
    huge.U16(0).Rect(0, 0, 32767, 32767).U16(0x0011).U16(0x02FF).U16(0x00FF);
    EXPECT_THROW(DecodeWith(&DiskImage::ReadPicture, huge.bytes), DiskImageDamagedX);

    // A bits opcode whose pixel map is far wider than the picture lands clipped, inside the image.
    Writer wide;
    wide.U16(0).Rect(0, 0, 2, 2).U16(0x0011).U16(0x02FF);
    wide.U16(0x009A).U32(0xFF).U16(0x8000 | 4000).Rect(0, 0, 1, 1000).U16(0).U16(1).U32(0).U32(0).U32(0).U16(16);
    wide.U16(32).U16(3).U16(8).U32(0).U32(0).U32(0).Rect(0, 0, 1, 1000).Rect(0, 0, 1, 1000).U16(0);
    wide.Zeros(4000).U16(0x00FF);
    DiskImage clipped;
    DecodeAs(clipped, &DiskImage::ReadPicture, wide.bytes);
    EXPECT_EQ(clipped.Width(), 2);

    // An 'argb' of width 0 or beyond 32767 is refused.
    Writer zero;
    zero.U32(0).U32(5);
    EXPECT_THROW(DecodeWith(&DiskImage::ReadArgb, zero.bytes), DiskImageDamagedX);
    Writer vast;
    vast.U32(70000).U32(1);
    EXPECT_THROW(DecodeWith(&DiskImage::ReadArgb, vast.bytes), DiskImageDamagedX);

    // A colour icon whose mask rows are too short for its width.
    Writer icon;
    icon.U32(0).U16(0x8000 | 16).Rect(0, 0, 4, 40).Zeros(18).U16(8).Zeros(20).U16(2).Zeros(12).U16(2).Zeros(12);
    icon.Zeros(4 * 2 + 4 * 2).U32(0).U16(0).U16(0xFFFF).Zeros(16 * 4);
    EXPECT_THROW(DecodeWith(&DiskImage::ReadColorIcon, icon.bytes), DiskImageDamagedX);

    // A pattern whose offsets point past its end.
    Writer pattern;
    pattern.U16(1).U32(28).U32(0x7FFFFFF0).Zeros(18).U32(0).U16(0x8002).Rect(0, 0, 2, 2).Zeros(18).U16(8);
    pattern.Zeros(8).U32(0xFFFFFF00);
    EXPECT_THROW(DecodeWith(&DiskImage::ReadPattern, pattern.bytes), FWException);

    // A frame whose background index and pixel values lie beyond its palette: black, no read outside.
    Writer frame;
    frame.U32(0).Rect(0, 0, 1, 2).U8(8).U8(1).Rect(0, 0, 1, 2).U8(1).U8(0).U32(4).U16(1).U16(9);
    frame.Raw({1, 2, 3}).Raw({0x81, 0, 200});
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, frame.bytes.data(), uint32_t(frame.bytes.size()));
    DiskImage image;
    image.ReadFrame(stream, true);
    EXPECT_EQ(image.Pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(image.Pixel(0, 1), 0xFF000000u);
    EXPECT_EQ(image.fileBackground.ToARGB(), 0xFF000000u);
}

TEST_F(DamagedPictures, CursorWithImpossibleFieldsIsRefused) {
    auto cursor = [](int rowBytes, int pixelSize, int tableIndex) {
        Writer w;
        w.U16(0x8001).Zeros(18).Zeros(32).Zeros(32).U16(3).U16(5).Zeros(12).U16(0x8000u | uint32_t(rowBytes));
        w.Zeros(26).U16(uint32_t(pixelSize)).Zeros(16).Zeros(size_t(rowBytes) * 16);
        w.Zeros(6).U16(0).U16(uint32_t(tableIndex)).U16(0xFFFF).U16(0).U16(0);
        return w.bytes;
    };
    FWColorCursorData data;
    auto decode = [&](const Bytes& b) {
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, b.data(), uint32_t(b.size()));
        return FW_DecodeColorCursor(stream, data);
    };
    EXPECT_TRUE(decode(cursor(16, 8, 7)));
    EXPECT_FALSE(decode(cursor(16, 8, 300)));   // colour-table index beyond 255
    EXPECT_FALSE(decode(cursor(4, 8, 7)));      // rows too short for 16 pixels
    EXPECT_FALSE(decode(cursor(16, 3, 7)));     // no such pixel size
}

}  // namespace
