// Image files: engine choice by type code, detection, the resampler's weights, scaled reading, matte merging
// and the row conversions for display.
#include "animator/media/ImageFile.h"
#include "animator/media/VidEngineIMG.h"
#include "animator/media/VidResampler.h"

#include "animator/media/tests/MediaTestSupport.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

using namespace VideoImage;
using namespace media_test;

namespace {

void WriteNative(const std::string& file, int w, int h, const std::vector<PixelWord>& pixels) {
    ImageFileWriter writer(PathOf(file, kImageTypeNative));
    writer.BeginWrite(w, h, 32, 0.0f);
    writer.WriteRows(pixels.data(), h, w * 4);
    writer.EndWrite();
}

std::vector<PixelWord> ReadNative(const std::string& file, int* w, int* h) {
    ImageFile image(PathOf(file, kImageTypeNative));
    *w = image.GetWidth();
    *h = image.GetHeight();
    std::vector<PixelWord> pixels(size_t(*w) * *h);
    image.BeginRead(1, *w);
    image.ReadRows(pixels.data(), *h, *w * 4);
    return pixels;
}

// Image buffers live on the window layer: a headless one.
class ImageBufferFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
    }
    void TearDown() override { Win32Test::Reset(); }
};

}  // namespace

// --- Resampler -------------------------------------------------------------------------------------------------

TEST(Resampler, WeightsOfEnlargingTwoToFourAndReducingEightToFour) {
    auto twoToFour = Vid_MakeResampleWeights(2, 4, 1.0);
    ASSERT_EQ(twoToFour->taps, 3);
    const std::vector<std::pair<int, int>> enlarge = {{0, 192}, {1, 32}, {1, 0},   {0, 192}, {1, 32}, {1, 0},
                                                      {0, 32},  {1, 192}, {1, 32}, {0, 32},  {1, 192}, {1, 32}};
    for (size_t i = 0; i < enlarge.size(); ++i) {
        EXPECT_EQ(twoToFour->entries[i].index, enlarge[i].first) << i;
        EXPECT_EQ(twoToFour->entries[i].weight, enlarge[i].second) << i;
    }
    auto eightToFour = Vid_MakeResampleWeights(8, 4, 1.0);
    ASSERT_EQ(eightToFour->taps, 5);
    const std::vector<std::pair<int, int>> reduce = {{1, 64}, {0, 96}, {1, 64}, {2, 16}, {3, 0},
                                                     {0, 16}, {1, 64}, {2, 96}, {3, 64}, {4, 16}};
    for (size_t i = 0; i < reduce.size(); ++i) {
        EXPECT_EQ(eightToFour->entries[i].index, reduce[i].first) << i;
        EXPECT_EQ(eightToFour->entries[i].weight, reduce[i].second) << i;
    }
    // One source sample enlarged: the reflected tap stays inside the source.
    const auto single = Vid_MakeResampleWeights(1, 5, 1.0);
    for (const auto& e : single->entries) EXPECT_EQ(e.index, 0);
}

TEST(Resampler, CopiesEqualSizesAndNeverPassesFullBytes) {
    std::vector<uint32_t> source(6 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint32_t(i * 0x01020304u);
    std::vector<uint32_t> copy(source.size()), flipped(source.size());
    ASSERT_TRUE(Image_ResampleBuffer(source.data(), 24, 6, 4, copy.data(), 24, 6, 4, false));
    EXPECT_EQ(copy, source);
    ASSERT_TRUE(Image_ResampleBuffer(source.data(), 24, 6, 4, flipped.data(), 24, 6, 4, true));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(flipped[size_t(3 - y) * 6 + x], source[size_t(y) * 6 + x]);
    for (auto [sw, sh, dw, dh] : {std::array{7, 9, 3, 4}, std::array{3, 2, 11, 7}, std::array{1, 1, 4, 3}}) {
        std::vector<uint32_t> white(size_t(sw) * sh, 0xFFFFFFFF), out(size_t(dw) * dh, 0);
        ASSERT_TRUE(Image_ResampleBuffer(white.data(), sw * 4, sw, sh, out.data(), dw * 4, dw, dh, false));
        for (uint32_t p : out) {
            // Truncated weights lose a little (224/256 per pass at an enlargement's borders); no byte spills.
            EXPECT_GE(p & 0xFF, 0xC0u);
            EXPECT_EQ(p, (p & 0xFF) * 0x01010101u);
        }
    }
    EXPECT_FALSE(Image_ResampleBuffer(nullptr, 4, 1, 1, flipped.data(), 4, 1, 1, false));
}

// --- Engine choice and detection -------------------------------------------------------------------------------

TEST(ImageFiles, ChoosesEnginesByTypeAndDetectsByExtensionThenContent) {
    TempFolder folder;
    const std::string native = folder.File("frame"), hdr = folder.File("sky"), text = folder.File("notes");
    WriteNative(native, 2, 2, {1, 2, 3, 4});
    const std::string radiance = "#?RADIANCE\n\n-Y 1 +X 1\n\x10\x20\x30\x80";
    WriteFile(hdr, Bytes(radiance.begin(), radiance.end()));
    WriteFile(text, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});

    EXPECT_EQ(Image_DetectType(PathOf(native, 0)), kImageTypeNative);
    EXPECT_EQ(Image_DetectType(PathOf(hdr, 0)), kImageTypeRadiance);
    EXPECT_EQ(Image_DetectType(PathOf(text, 0)), kImageTypeUnknown);
    EXPECT_TRUE(Image_IsImageFile(PathOf(native, 0)));
    EXPECT_FALSE(Image_IsImageFile(PathOf(text, 0)));
    // A registered extension wins over the content.
    FS_RegisterFileType(FourCC("TEST"), FWDynamicString("tst"), 0);
    const std::string named = folder.File("frame.tst");
    WriteNative(named, 2, 2, {1, 2, 3, 4});
    EXPECT_EQ(Image_DetectType(PathOf(named, 0)), FourCC("TEST"));
    FS_UnregisterFileType(FourCC("TEST"));

    {
        ImageFile file(PathOf(hdr, kImageTypeText));   // 'TEXT' beginning "#?RADIANCE": the Radiance engine
        EXPECT_EQ(file.Engine().GetCodecType(), FourCC("HDR "));
    }
    EXPECT_THROW(ImageFile(PathOf(text, kImageTypeText)), Vid_ExceptionX);
    EXPECT_THROW(ImageFile(PathOf(native, kImageTypeUnknown)), Vid_ExceptionX);

    FWRect bounds;
    FWPoint size;
    int16_t depth = 0, alpha = 0;
    int32_t frames = 0;
    EXPECT_TRUE(Image_GetFileInfo(PathOf(native, kImageTypeNative), &bounds, &size, &depth, &alpha, &frames));
    EXPECT_EQ(size, FWPoint(2, 2));
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(alpha, 8);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(Image_GetFileInfo(PathOf(native, kImageTypeNative)));
    EXPECT_FALSE(Image_GetFileInfo(PathOf(text, kImageTypeNative)));
}

TEST_F(ImageBufferFiles, WritersRefuseReadOnlyAndUnknownTypesWithoutTouchingTheFile) {
    TempFolder folder;
    const std::string file = folder.File("keep");
    WriteFile(file, Bytes{9, 9});
    for (uint32_t type : {kImageTypeRadiance, kImageTypeIFF, FourCC("PICT"), FourCC("JPEG")})
        EXPECT_THROW(ImageFileWriter(PathOf(file, type)), Vid_ExceptionX);
    EXPECT_EQ(ReadFile(file), (Bytes{9, 9}));
    // A 32-bit buffer through a writer made to write 24 bits arrives opaque.
    ImageBuffer buffer(FWRect(0, 0, 3, 2), 32, 0);
    const uint32_t transparent = 0x00102030u;
    for (int i = 0; i < 6; ++i) std::memcpy(buffer.pixels + 4 * i, &transparent, 4);
    {
        ImageFileWriter writer(PathOf(file, kImageTypeNative), true);
        writer.WriteFrame(buffer, 0.0f);
    }
    int w = 0, h = 0;
    EXPECT_EQ(ReadNative(file, &w, &h), std::vector<PixelWord>(6, 0xFF102030u));
}

TEST_F(ImageBufferFiles, LoadsScaledFramesOfASourceRectangle) {
    TempFolder folder;
    const std::string file = folder.File("grid.ovd");
    std::vector<PixelWord> pixels(8 * 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) pixels[size_t(y) * 8 + x] = 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40);
    WriteNative(file, 8, 6, pixels);
    ImageBuffer* loaded = nullptr;
    ASSERT_TRUE(Image_LoadScaled(PathOf(file, kImageTypeNative), 1, FWRect(2, 1, 6, 5), nullptr, &loaded));
    ASSERT_EQ(loaded->Width(), 4);
    ASSERT_EQ(loaded->Height(), 4);
    for (int y = 0; y < 4; ++y)   // same size: a copy of the rectangle
        for (int x = 0; x < 4; ++x) {
            uint32_t p;
            std::memcpy(&p, loaded->PixelAt(y, x), 4);
            EXPECT_EQ(p, pixels[size_t(y + 1) * 8 + x + 2]);
        }
    delete loaded;
    loaded = nullptr;
    const FWRect fit(0, 0, 2, 2);
    ASSERT_TRUE(Image_LoadScaled(PathOf(file, kImageTypeNative), 1, FWRect(0, 0, 8, 6), &fit, &loaded));
    EXPECT_EQ(loaded->Width(), 2);
    delete loaded;
    loaded = nullptr;
    EXPECT_FALSE(Image_LoadScaled(PathOf(file, kImageTypeNative), 1, FWRect(4, 0, 12, 6), nullptr, &loaded));
    delete loaded;
}

// The matte's luminance as alpha, both images scaled bilinearly to the larger size, against a reference
// written in python from the same rules.
TEST(ImageFiles, MergedMatteAlphaEqualsPythonReference) {
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    TempFolder folder;
    const std::string colour = folder.File("c.ovd"), matte = folder.File("m.ovd"), output = folder.File("o.ovd");
    const int cw = 5, ch = 3, mw = 3, mh = 4;
    std::vector<PixelWord> c(size_t(cw) * ch), m(size_t(mw) * mh);
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint32_t(i * 0x0B17233Bu) | 0x80000000u;
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint32_t(i * 0x00371D4Fu) | 0xFF000000u;
    WriteNative(colour, cw, ch, c);
    WriteNative(matte, mw, mh, m);
    Image_MergeMatte(PathOf(colour, kImageTypeNative), PathOf(matte, kImageTypeNative), PathOf(output, kImageTypeNative));
    int w = 0, h = 0;
    const auto merged = ReadNative(output, &w, &h);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 4);

    std::ostringstream script;
    script << "import sys\n"
              "def src(p,w,h):\n return [p[i*w:(i+1)*w] for i in range(h)]\n"
              "def mix(a,b,f):\n return sum(((((a>>s)&255)*(16384-f)+((b>>s)&255)*f)>>14)<<s for s in (0,8,16,24))\n"
              "def sample(rows,w,h,W,H,x,y):\n"
              " sx=(w-1)*16384//(W-1) if W>1 else 0; sy=(h-1)*16384//(H-1) if H>1 else 0\n"
              " def hor(r):\n"
              "  if w==W: return r[x]\n"
              "  pos=sx*x; p=pos>>14; f=pos&16383\n"
              "  return r[p] if f==0 else mix(r[p],r[p+1],f)\n"
              " pos=sy*y; p=pos>>14; f=pos&16383\n"
              " return hor(rows[p]) if f==0 else mix(hor(rows[p]),hor(rows[p+1]),f)\n"
              "C=[int(v) for v in sys.argv[1].split(',')]; M=[int(v) for v in sys.argv[2].split(',')]\n"
           << "cw,ch,mw,mh=" << cw << "," << ch << "," << mw << "," << mh << "\n"
           << "W,H=max(cw,mw),max(ch,mh)\n"
              "out=[]\n"
              "for y in range(H):\n"
              " for x in range(W):\n"
              "  a=sample(src(C,cw,ch),cw,ch,W,H,x,y); m=sample(src(M,mw,mh),mw,mh,W,H,x,y)\n"
              "  l=(19595*((m>>16)&255)+38470*((m>>8)&255)+7471*(m&255))>>16\n"
              "  out.append((a&0xFFFFFF)|(l<<24))\n"
              "print(','.join(str(v) for v in out))\n";
    const std::string path = folder.File("reference.py");
    const std::string text = script.str();
    WriteFile(path, Bytes(text.begin(), text.end()));
    auto join = [](const std::vector<PixelWord>& v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
        return s;
    };
    int status = 0;
    const std::string out = RunCommand("python3 " + path + " " + join(c) + " " + join(m), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, join(merged) + "\n");

    // One-pixel output in each direction: step 0, no division by zero.
    WriteNative(colour, 1, 1, {0xFF102030});
    WriteNative(matte, 1, 1, {0xFFFFFFFF});
    Image_MergeMatte(PathOf(colour, kImageTypeNative), PathOf(matte, kImageTypeNative), PathOf(output, kImageTypeNative));
    EXPECT_EQ(ReadNative(output, &w, &h), (std::vector<PixelWord>{0xFF102030}));
}

// --- Row conversions -------------------------------------------------------------------------------------------

TEST(ImageConvertRows, ModesWithAndWithoutBackground) {
    const PixelWord background = 0x00204060;
    struct Case {
        int mode;
        bool withBackground;
        PixelWord in, out;
    };
    const Case cases[] = {
        {1, false, 0x80FF0000, 0x80FF0000},   // nothing without a background
        {1, true, 0x00FF0000, 0x00204060},    // alpha 0: the background
        {1, true, 0xFF123456, 0x00123456},
        {1, true, 0x80FF0000, 0x008F1F2F},    // red (255 x 128 + 0x20 x 127) / 255 = 0x8F
        {2, false, 0xFF646464, 0x00646464},   // the grey weights add up to 256
        {3, false, 0xFF112233, 0x00110000},
        {5, true, 0xFF112233, 0x00000033},
        {6, true, 0x7F112233, 0x007F7F7F},    // alpha as grey never composites
        {8, false, 0xFF112233, 0x00222222},
        {10, true, 0xFF112233, 0xFF112233},
    };
    for (const Case& c : cases) {
        PixelWord p = c.in;
        if (c.withBackground) Image_ConvertRows(&p, 4, 1, 1, c.mode, &background);
        else Image_ConvertRows(&p, 4, 1, 1, c.mode);
        EXPECT_EQ(p, c.out) << "mode " << c.mode;
    }
}
