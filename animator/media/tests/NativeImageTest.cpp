// The native image and z-depth engine against hand-written byte fixtures, round trips and the independent
// reader of the render engine's tests.
#include "animator/media/VidEngineIMG.h"

#include "animator/media/tests/MediaTestSupport.h"
#include "framework/tarvik/FS_Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace VideoImage;
using namespace media_test;

namespace {

constexpr uint32_t kOVDI = FourCC("OVDI");

// A frame header as the format gives it.
void PutFrameHeader(Bytes& b, float time, int t, int l, int bo, int r, int depth, int kind, int dt, int dl, int db,
                    int dr, int compression, int alpha, uint32_t dataSize, int colours, int index) {
    PutF32(b, time);
    PutU16(b, t); PutU16(b, l); PutU16(b, bo); PutU16(b, r);
    b.push_back(uint8_t(depth)); b.push_back(uint8_t(kind));
    PutU16(b, dt); PutU16(b, dl); PutU16(b, db); PutU16(b, dr);
    b.push_back(uint8_t(compression)); b.push_back(uint8_t(alpha));
    PutU32(b, dataSize);
    PutU16(b, colours); PutU16(b, index);
}

// 300 equal pixels in one row, depth 24 with alpha: repeat runs of 128, 128 and 44.
Bytes ThreeHundredEqualPixels() {
    Bytes b;
    PutU16(b, 5); PutU32(b, 1);
    PutFrameHeader(b, 0.5f, 0, 0, 1, 300, 24, 0, 0, 0, 1, 300, 1, 8, 15, 1, 0);
    b.insert(b.end(), {0x10, 0x20, 0x30});                  // background
    for (uint8_t control : {127, 127, 43}) b.insert(b.end(), {control, 0xFF, 0x11, 0x22, 0x33});
    return b;
}

// Two of three rows written: the third is filler inside the data, the data rectangle says 2 rows.
Bytes FrameShortOfRows() {
    Bytes b;
    PutU16(b, 5); PutU32(b, 1);
    PutFrameHeader(b, 0.0f, 0, 0, 3, 2, 24, 0, 0, 0, 2, 2, 1, 8, 19, 1, 0);
    b.insert(b.end(), {0, 0, 0});
    b.insert(b.end(), {0x81, 0xFF, 1, 2, 3, 0xFF, 4, 5, 6});   // literals: two different pixels
    b.insert(b.end(), {0x01, 0xFF, 7, 8, 9});                  // two equal pixels
    b.insert(b.end(), {0x01, 0xFF, 0, 0, 0});                  // filler row
    return b;
}

// A z-depth frame without a range (flag 0): depths 1 and 3, one empty pixel.
Bytes DepthFrameWithoutRange() {
    Bytes b;
    PutU16(b, 5); PutU32(b, 1);
    PutFrameHeader(b, 0.0f, 0, 0, 1, 3, 32, 2, 0, 0, 1, 3, 0, 0, 12, 4, 0);
    PutF32(b, 0.0f); PutF32(b, 0.0f); PutF32(b, 0.0f);
    PutF32(b, 1.0f); PutF32(b, 3.0f); PutF32(b, std::numeric_limits<float>::infinity());
    return b;
}

std::vector<PixelWord> ReadFrame(Vid_Engine& engine, int frame, int width, int rows) {
    std::vector<PixelWord> pixels(size_t(width) * rows, 0xDEADBEEF);
    engine.BeginRead(frame, width);
    engine.ReadRows(pixels.data(), rows, width * 4);
    engine.EndRead();
    return pixels;
}

}  // namespace

TEST(NativeImage, WritesThreeHundredEqualPixelsAsRunsOf128And128And44) {
    TempFolder folder;
    const std::string file = folder.File("runs.ovd");
    {
        Vid_EngineIMG writer(PathOf(file, kOVDI), kVid_Write);
        const uint8_t background[4] = {0x30, 0x20, 0x10, 0xFF};   // memory order blue, green, red, alpha
        writer.SetBackgroundPixel(background);
        std::vector<PixelWord> row(300, 0x00112233);   // depth 24: alpha forced to 255
        writer.BeginWrite(300, 1, 24, 0.5f);
        writer.WriteRows(row.data(), 1, 300 * 4);
        writer.EndWrite();
        EXPECT_EQ(writer.GetFrameCount(), 1);
    }
    EXPECT_EQ(ReadFile(file), ThreeHundredEqualPixels());
}

TEST(NativeImage, ReadsHandWrittenFixtures) {
    TempFolder folder;
    const std::string file = folder.File("image.ovd");
    WriteFile(file, ThreeHundredEqualPixels());
    {
        Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
        EXPECT_EQ(engine.GetDepth(), 32);
        EXPECT_EQ(engine.GetAlphaDepth(), 8);
        EXPECT_DOUBLE_EQ(engine.GetFrameTime(), 0.5);
        FWRect bounds;
        engine.GetBounds(bounds);
        EXPECT_EQ(bounds, FWRect(0, 0, 300, 1));
        for (PixelWord p : ReadFrame(engine, 1, 300, 1)) ASSERT_EQ(p, 0xFF112233u);
        float colour[4];
        engine.GetBackgroundColor(colour);
        EXPECT_FLOAT_EQ(colour[2], 0x10 / 255.0f);
        EXPECT_EQ(colour[3], 0.0f);
        FWDynamicString name;
        engine.GetFormatName(name);
        EXPECT_STREQ(name.GetText(), "Orvane Image File Format");
    }
    WriteFile(file, FrameShortOfRows());
    {
        Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
        const auto pixels = ReadFrame(engine, 1, 2, 3);
        EXPECT_EQ(pixels, (std::vector<PixelWord>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF070809, 0xDEADBEEF,
                                                  0xDEADBEEF}));
    }
    WriteFile(file, DepthFrameWithoutRange());
    {
        Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
        FWDynamicString name;
        engine.GetFormatName(name);
        EXPECT_STREQ(name.GetText(), "Orvane Z-Depth File Format");
        EXPECT_FALSE(Vid_IsNativeImageFile(PathOf(file, kOVDI)));   // opened by its type code only
        EXPECT_EQ(ReadFrame(engine, 1, 3, 1), (std::vector<PixelWord>{0xFFFFFFFF, 0xFF000000, 0x00000000}));
    }
}

TEST(NativeImage, ClampsDepthsOutsideTheGivenRange) {
    Bytes b;
    PutU16(b, 5); PutU32(b, 1);
    PutFrameHeader(b, 0.0f, 0, 0, 1, 3, 32, 2, 0, 0, 1, 3, 0, 0, 12, 4, 0);
    PutF32(b, std::numeric_limits<float>::infinity()); PutF32(b, 2.0f); PutF32(b, 4.0f);
    PutF32(b, 1.0f); PutF32(b, 3.0f); PutF32(b, 9.0f);
    TempFolder folder;
    const std::string file = folder.File("z.ovd");
    WriteFile(file, b);
    Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
    EXPECT_EQ(ReadFrame(engine, 1, 3, 1), (std::vector<PixelWord>{0xFFFFFFFF, 0xFF7F7F7F, 0xFF000000}));
}

TEST(NativeImage, TwoEqualBytesStayInsideALiteralRunButTwoEqualPixelsRepeat) {
    TempFolder folder;
    const std::string file = folder.File("indexed.ovd");
    {
        Vid_EngineIMG writer(PathOf(file, kOVDI), kVid_Write);
        const PixelWord palette[3] = {0x000000, 0xFF0000, 0x00FF00};
        writer.SetPaletteWords(3, palette);
        const uint8_t row[5] = {1, 2, 2, 1, 0};
        writer.BeginWrite(5, 1, 8, 0.0f);
        writer.WriteRows(row, 1, 5);
        writer.EndWrite();
    }
    const Bytes bytes = ReadFile(file);
    const Bytes data(bytes.end() - 6, bytes.end());
    EXPECT_EQ(data, (Bytes{0x84, 1, 2, 2, 1, 0}));
    Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
    EXPECT_EQ(ReadFrame(engine, 1, 5, 1),
              (std::vector<PixelWord>{0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFF000000}));
}

TEST(NativeImage, FramesOfEveryWrittenDepthReadBackAndPassTheIndependentReader) {
    TempFolder folder;
    const std::string file = folder.File("frames.ovd");
    const int w = 13, h = 4;
    std::vector<PixelWord> argb(size_t(w) * h);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(i * 0x01030507u) ^ (i % 3 == 0 ? 0 : 0x80000000u);
    const uint8_t bits[h][2] = {{0xF0, 0x08}, {0x0F, 0x00}, {0xAA, 0x50}, {0xFF, 0xF8}};
    {
        Vid_EngineIMG writer(PathOf(file, kOVDI), kVid_Write);
        writer.BeginWrite(w, h, 32, 0.25f);
        writer.WriteRows(argb.data(), h, w * 4);
        writer.EndWrite();
        writer.BeginWrite(w, h, 24, 0.5f);
        writer.WriteRows(argb.data(), h, w * 4);
        writer.EndWrite();
        const uint8_t white[4] = {255, 255, 255, 255};
        writer.SetBackgroundPixel(white);   // entry 1 of the two-colour table
        writer.BeginWrite(w, h, 1, 0.75f);
        writer.WriteRows(bits, h, 2);
        writer.EndWrite();
        EXPECT_EQ(writer.GetFrameCount(), 3);
    }
    Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
    ASSERT_EQ(engine.GetFrameCount(), 3);
    EXPECT_EQ(ReadFrame(engine, 1, w, h), argb);
    auto opaque = argb;
    for (auto& p : opaque) p |= 0xFF000000u;
    EXPECT_EQ(ReadFrame(engine, 2, w, h), opaque);
    const auto mono = ReadFrame(engine, 3, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool set = (bits[y][x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(mono[size_t(y) * w + x], set ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    EXPECT_EQ(ReadFrame(engine, 0, w, h), argb);   // frame numbers up to 0 read the first frame
    EXPECT_THROW(engine.BeginRead(4, w), Vid_ParsingX);

    if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    int status = 0;
    const std::string out = RunCommand("python3 " + SourceFile("renderengine/tests/read_native_image.py") + " " + file + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("count 3"), std::string::npos);
}

// Bad files refused with Vid_ParsingX, naming what was wrong.
TEST(NativeImage, RefusesDamagedHeaders) {
    struct Case {
        const char* what;
        size_t offset;
        Bytes bytes;
    };
    std::vector<Case> cases;
    auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
        std::copy(v.begin(), v.end(), b.begin() + long(at));
        return b;
    };
    const Bytes good = ThreeHundredEqualPixels();
    cases.push_back({"more than 256 colours", 34, patched(good, 34, {0x01, 0x01})});
    cases.push_back({"frame count beyond the end", 2, patched(good, 2, {0x00, 0x00, 0x00, 0x02})});
    cases.push_back({"data rectangle outside", 20, patched(good, 24, {0x00, 0x02})});
    cases.push_back({"unknown compression", 28, patched(good, 28, {2})});
    cases.push_back({"unknown version", 0, patched(good, 0, {0, 6})});
    cases.push_back({"no frames", 2, patched(good, 2, {0, 0, 0, 0})});
    cases.push_back({"frame data beyond", 30, Bytes(good.begin(), good.end() - 1)});
    TempFolder folder;
    const std::string file = folder.File("bad.ovd");
    for (const Case& c : cases) {
        WriteFile(file, c.bytes);
        try {
            Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Vid_ParsingX& e) {
            EXPECT_NE(e.detail().find(c.what), std::string::npos) << e.detail();
        }
    }
    // A second frame is checked when it is reached.
    Bytes two = good;
    two[5] = 2;
    Bytes second = good;
    second.erase(second.begin(), second.begin() + 6);
    second[22] = 7;   // compression of the second frame
    two.insert(two.end(), second.begin(), second.end());
    WriteFile(file, two);
    Vid_EngineIMG engine(PathOf(file, kOVDI), kVid_Read);
    EXPECT_THROW(engine.BeginRead(2, 300), Vid_ParsingX);
}

TEST(NativeImage, MutationLoopFindsNothing) {
    TempFolder folder;
    const std::string file = folder.File("mutated.ovd");
    auto read = [](const std::string& name) {
        Vid_EngineIMG engine(PathOf(name, kOVDI), kVid_Read);
        FWRect bounds;
        engine.GetBounds(bounds);
        for (int frame = 1; frame <= engine.GetFrameCount(); ++frame) {
            std::vector<PixelWord> pixels(size_t(bounds.Width()) * bounds.Height());
            engine.BeginRead(frame, bounds.Width());
            engine.ReadRows(pixels.data(), bounds.Height(), bounds.Width() * 4);
        }
    };
    auto refused = [](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Vid_ExceptionX&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    for (const Bytes& fixture : {ThreeHundredEqualPixels(), FrameShortOfRows(), DepthFrameWithoutRange()})
        EXPECT_GT(MutationLoop(fixture, file, read, refused), 0);
}
