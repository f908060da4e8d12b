// The Radiance and IFF engines against files made by independent tools (ImageMagick, netpbm) and
// against hand-written fixtures of the codings' corners.
#include "animator/media/VidEngineHDR.h"
#include "animator/media/VidEngineIFF.h"

#include "animator/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

using namespace VideoImage;
using namespace media_test;

namespace {

std::vector<PixelWord> ReadAll(Vid_Engine& engine, int* width = nullptr, int* height = nullptr) {
    FWRect bounds;
    engine.GetBounds(bounds);
    std::vector<PixelWord> pixels(size_t(bounds.Width()) * bounds.Height());
    engine.BeginRead(1, bounds.Width());
    engine.ReadRows(pixels.data(), bounds.Height(), bounds.Width() * 4);
    engine.EndRead();
    if (width) *width = bounds.Width();
    if (height) *height = bounds.Height();
    return pixels;
}

// A binary PPM or PFM: header fields, then the payload.
struct NetpbmImage {
    std::string magic;
    int width = 0, height = 0;
    double scale = 0;
    Bytes payload;
};
NetpbmImage ParseNetpbm(const Bytes& bytes) {
    // Four header fields (three for PPM, whose maximum goes to scale), '#' comments skipped, then one
    // white-space byte before the payload.
    NetpbmImage image;
    size_t at = 0;
    std::vector<std::string> fields;
    while (fields.size() < 4 && at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isspace(bytes[at])) {
            ++at;
        } else {
            std::string field;
            while (at < bytes.size() && !std::isspace(bytes[at])) field += char(bytes[at++]);
            fields.push_back(field);
        }
    }
    if (fields.size() < 4) return image;
    image.magic = fields[0];
    image.width = std::stoi(fields[1]);
    image.height = std::stoi(fields[2]);
    image.scale = std::stod(fields[3]);
    image.payload.assign(bytes.begin() + long(at) + 1, bytes.end());
    return image;
}

bool RefusedByEngine(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Vid_ExceptionX&) {
        return true;
    } catch (...) {
        return false;
    }
}

void WritePpm(const std::string& file, int w, int h, uint32_t seed, int colours) {
    Bytes b;
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    b.assign(head.begin(), head.end());
    for (int i = 0; i < w * h; ++i) {
        const uint32_t k = uint32_t(i * 7 + seed) % uint32_t(colours);
        b.push_back(uint8_t(k * 37)); b.push_back(uint8_t(k * 91 + 5)); b.push_back(uint8_t(255 - k * 13));
    }
    WriteFile(file, b);
}

}  // namespace

// --- Radiance --------------------------------------------------------------------------------------------------

TEST(RadianceEngine, DecodesImageMagickPicturesAsItsOwnDecoder) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    TempFolder folder;
    // 7 wide: flat coding; 40 wide: new-style run-length scanlines.
    for (const char* size : {"7x3", "40x5"}) {
        const std::string hdr = folder.File("x.hdr"), pfm = folder.File("x.pfm");
        int status = 0;
        RunCommand(std::string("convert -size ") + size + " gradient:'rgb(250,20,10)'-'rgb(5,120,240)' " + hdr + " && convert " +
                       hdr + " " + pfm, &status);
        ASSERT_EQ(status, 0);
        Vid_EngineHDR engine(PathOf(hdr, FourCC("HDR ")), kVid_Read);
        int w = 0, h = 0;
        const auto pixels = ReadAll(engine, &w, &h);
        FWDynamicString name;
        engine.GetFormatName(name);
        EXPECT_STREQ(name.GetText(), "Radiance RGB Format as spectral radiance energy (watt/steradian/sq.meter)");
        const NetpbmImage reference = ParseNetpbm(ReadFile(pfm));
        ASSERT_EQ(reference.magic, "PF");
        ASSERT_EQ(reference.width, w);
        ASSERT_EQ(reference.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const PixelWord p = pixels[size_t(y) * w + x];
                const int e = int(p >> 24);
                for (int c = 0; c < 3; ++c) {
                    const float mantissa = float((p >> (16 - 8 * c)) & 0xFF);
                    const double ours = e == 0 ? 0.0 : std::ldexp(double(mantissa), e - 136);
                    // PFM rows run bottom to top; a positive scale means big-endian floats.
                    uint8_t bytes[4];
                    std::memcpy(bytes, &reference.payload[(size_t(h - 1 - y) * w + x) * 12 + c * 4], 4);
                    if (reference.scale > 0) std::reverse(bytes, bytes + 4);
                    float theirs;
                    std::memcpy(&theirs, bytes, 4);
                    EXPECT_NEAR(ours, theirs, 1.0 / 128 * std::max(ours, 1.0 / 256)) << size << " " << x << "," << y;
                }
            }
    }
}

TEST(RadianceEngine, ParsesHeaderStylesAndCodingCorners) {
    TempFolder folder;
    const std::string file = folder.File("corner.hdr");
    auto header = [](const std::string& eol, const std::string& format, const std::string& resolution) {
        const std::string text = "#?RADIANCE" + eol + (format.empty() ? "" : "FORMAT=" + format + eol) +
                                 "EXPOSURE=1.0" + eol + eol + resolution + "\n";
        return Bytes(text.begin(), text.end());
    };
    // Old-style: a pixel, a marker of 2, a second marker multiplying by 256 (cut at the scanline end).
    for (const std::string eol : {"\n", "\r\n"}) {
        Bytes b = header(eol, "32-bit_rle_xyze", "-Y 2 +X 4");
        b.insert(b.end(), {10, 20, 30, 130, 1, 1, 1, 2, 40, 50, 60, 131});
        b.insert(b.end(), {7, 8, 9, 128, 1, 1, 1, 1, 1, 1, 1, 1});
        WriteFile(file, b);
        Vid_EngineHDR engine(PathOf(file, FourCC("HDR ")), kVid_Read);
        EXPECT_EQ(engine.GetFormatCode(), 2);
        EXPECT_EQ(ReadAll(engine), (std::vector<PixelWord>{0x820A141E, 0x820A141E, 0x820A141E, 0x8328323C, 0x80070809,
                                                            0x80070809, 0x80070809, 0x80070809}));
    }
    // +X 3 +Y 2: three scanlines of two pixels, taken as rows as they stand.
    {
        Bytes b = header("\n", "", "+X 3 +Y 2");
        for (int i = 0; i < 6; ++i) b.insert(b.end(), {uint8_t(i), 0, 0, 128});
        WriteFile(file, b);
        Vid_EngineHDR engine(PathOf(file, FourCC("HDR ")), kVid_Read);
        FWRect bounds;
        engine.GetBounds(bounds);
        EXPECT_EQ(bounds, FWRect(0, 0, 2, 3));
        EXPECT_EQ(engine.GetFormatCode(), 0);
    }
    // New-style: a run past the scanline and a length other than the resolution's are refused.
    auto newStyle = [&](uint8_t lengthLow, uint8_t run) {
        Bytes b = header("\n", "32-bit_rle_rgbe", "-Y 1 +X 8");
        b.insert(b.end(), {2, 2, 0, lengthLow});
        for (int plane = 0; plane < 4; ++plane) b.insert(b.end(), {run, uint8_t(plane + 1)});
        return b;
    };
    WriteFile(file, newStyle(8, 128 + 8));
    {
        Vid_EngineHDR engine(PathOf(file, FourCC("HDR ")), kVid_Read);
        for (PixelWord p : ReadAll(engine)) EXPECT_EQ(p, 0x04010203u);
    }
    WriteFile(file, newStyle(8, 128 + 9));
    {
        Vid_EngineHDR engine(PathOf(file, FourCC("HDR ")), kVid_Read);
        EXPECT_THROW(ReadAll(engine), Vid_ParsingX);
    }
    WriteFile(file, newStyle(9, 128 + 9));
    EXPECT_THROW(Vid_EngineHDR(PathOf(file, FourCC("HDR ")), kVid_Read), Vid_ParsingX);
}

TEST(RadianceEngine, RefusesWriteModeBeforeTouchingTheFile) {
    TempFolder folder;
    const std::string file = folder.File("keep.hdr");
    WriteFile(file, Bytes{1, 2, 3});
    EXPECT_THROW(Vid_EngineHDR(PathOf(file, FourCC("HDR ")), kVid_Write), Vid_ExceptionX);
    EXPECT_THROW(Vid_EngineIFF(PathOf(file, FourCC("IFF ")), kVid_Write), Vid_ExceptionX);
    EXPECT_EQ(ReadFile(file), (Bytes{1, 2, 3}));
}

// --- IFF -------------------------------------------------------------------------------------------------------

TEST(IFFEngine, DecodesNetpbmPicturesAsNetpbmDoes) {
    if (!HaveTool("ppmtoilbm") || !HaveTool("ilbmtoppm")) GTEST_SKIP() << "netpbm missing";
    TempFolder folder;
    const std::string ppm = folder.File("in.ppm"), iff = folder.File("x.iff"), back = folder.File("back.ppm");
    struct Case {
        int w, h, colours;
        const char* options;
        int planes;
    };
    const Case cases[] = {
        {13, 4, 12, "", 4},                        // indexed, ByteRun1, 3 fill bits per plane row
        {13, 4, 12, "-nocompress", 4},
        {40, 6, 200, "-maxplanes 8", 8},
        {17, 3, 500, "-24force", 24},
        {16, 2, 500, "-24force -nocompress", 24},
    };
    for (const Case& c : cases) {
        WritePpm(ppm, c.w, c.h, 3, c.colours);
        int status = 0;
        RunCommand(std::string("ppmtoilbm ") + c.options + " " + ppm + " > " + iff + " 2>/dev/null && ilbmtoppm " + iff +
                       " > " + back + " 2>/dev/null", &status);
        ASSERT_EQ(status, 0) << c.options;
        Vid_EngineIFF engine(PathOf(iff, FourCC("ILBM")), kVid_Read);
        EXPECT_EQ(engine.GetDepth(), c.planes);
        EXPECT_EQ(engine.GetAlphaDepth(), 0);
        int w = 0, h = 0;
        const auto pixels = ReadAll(engine, &w, &h);
        const NetpbmImage reference = ParseNetpbm(ReadFile(back));
        ASSERT_EQ(reference.width, w);
        ASSERT_EQ(reference.height, h);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t* rgb = &reference.payload[i * 3];
            ASSERT_EQ(pixels[i], 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2])
                << c.options << " pixel " << i;
        }
    }
}

namespace {

// A 24-plane (plus masking) ILBM of width 3, height 1, stored plain, with an odd chunk before BMHD.
Bytes TrueColourIlbm(int masking, uint8_t alphaBits) {
    Bytes body;
    const uint8_t red = 0xA0, green = 0x0F, blue = 0x81;   // every pixel the same
    auto plane = [&body](bool on) { body.push_back(on ? 0xE0 : 0x00); body.push_back(0); };
    for (int p = 0; p < 24 + masking; ++p) {
        const uint8_t value = p < 8 ? red : p < 16 ? green : p < 24 ? blue : alphaBits;
        plane((value >> (p % 8)) & 1);
    }
    Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
    b.insert(b.end(), {'A', 'N', 'N', 'O', 0, 0, 0, 3, 'a', 'b', 'c', 0});   // odd size, pad byte
    b.insert(b.end(), {'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 3, 0, 1, 0, 0, 0, 0, 24, uint8_t(masking), 0, 0,
                       0, 0, 1, 1, 0, 3, 0, 1});
    b.insert(b.end(), {'B', 'O', 'D', 'Y'});
    PutU32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    const uint32_t size = uint32_t(b.size() - 8);
    b[4] = uint8_t(size >> 24); b[5] = uint8_t(size >> 16); b[6] = uint8_t(size >> 8); b[7] = uint8_t(size);
    return b;
}

}  // namespace

TEST(IFFEngine, ReadsExtraPlanesOfTrueColourImagesAsAlpha) {
    TempFolder folder;
    const std::string file = folder.File("alpha.iff");
    struct Case {
        int masking;
        uint8_t stored;
        PixelWord expected;
    };
    for (const Case& c : {Case{0, 0, 0xFFA00F81}, Case{8, 0x5A, 0x5AA00F81}, Case{1, 1, 0xFFA00F81},
                          Case{1, 0, 0x00A00F81}, Case{2, 1, 0x55A00F81}}) {
        WriteFile(file, TrueColourIlbm(c.masking, c.stored));
        Vid_EngineIFF engine(PathOf(file, FourCC("ILBM")), kVid_Read);
        EXPECT_EQ(engine.GetAlphaDepth(), c.masking);
        std::vector<PixelWord> two(2);
        engine.BeginRead(1, 2);   // fewer pixels than the width: the left part
        engine.ReadRows(two.data(), 1, 8);
        EXPECT_EQ(two, (std::vector<PixelWord>{c.expected, c.expected})) << c.masking;
    }
}

TEST(IFFEngine, IndexesPastTheColourMapGiveBlackAndBadFilesAreRefused) {
    TempFolder folder;
    const std::string file = folder.File("short.iff");
    // Four planes, a colour map of two entries, every pixel index 15.
    Bytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 62, 'I', 'L', 'B', 'M',
               'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 3, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 1, 0, 3, 0, 1,
               'C', 'M', 'A', 'P', 0, 0, 0, 6, 1, 2, 3, 4, 5, 6,
               'B', 'O', 'D', 'Y', 0, 0, 0, 8, 0xE0, 0, 0xE0, 0, 0xE0, 0, 0xE0, 0};
    WriteFile(file, b);
    {
        Vid_EngineIFF engine(PathOf(file, FourCC("ILBM")), kVid_Read);
        EXPECT_EQ(ReadAll(engine), (std::vector<PixelWord>(3, 0xFF000000u)));
    }
    Bytes masked = b;
    masked[29] = 9;   // masking 9
    WriteFile(file, masked);
    EXPECT_THROW(Vid_EngineIFF(PathOf(file, FourCC("ILBM")), kVid_Read), Vid_ParsingX);
    WriteFile(file, Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'});
    EXPECT_THROW(Vid_EngineIFF(PathOf(file, FourCC("ILBM")), kVid_Read), Vid_ParsingX);

    auto read = [](const std::string& name) {
        Vid_EngineIFF engine(PathOf(name, FourCC("ILBM")), kVid_Read);
        ReadAll(engine);
    };
    EXPECT_GT(MutationLoop(b, file, read, RefusedByEngine), 0);
    EXPECT_GT(MutationLoop(TrueColourIlbm(8, 3), file, read, RefusedByEngine), 0);
}

TEST(RadianceEngine, MutationLoopFindsNothing) {
    TempFolder folder;
    const std::string file = folder.File("m.hdr");
    std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    Bytes b(text.begin(), text.end());
    for (int line = 0; line < 2; ++line) {
        b.insert(b.end(), {2, 2, 0, 8});
        for (int plane = 0; plane < 4; ++plane) b.insert(b.end(), {132, 9, 4, 1, 2, 3, 4});
    }
    Bytes old(text.begin(), text.end() - 1);
    old.back() = '8';
    old.push_back('\n');
    for (int i = 0; i < 4; ++i) old.insert(old.end(), {10, 20, 30, 128, 1, 1, 1, 3});
    auto read = [](const std::string& name) {
        Vid_EngineHDR engine(PathOf(name, FourCC("HDR ")), kVid_Read);
        ReadAll(engine);
    };
    EXPECT_GT(MutationLoop(b, file, read, RefusedByEngine), 0);
    EXPECT_GT(MutationLoop(old, file, read, RefusedByEngine), 0);
}
