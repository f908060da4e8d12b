// Map images: the IFF and TGA readers, the native image reader with its row decoders, and the map cache that
// shares one decoded image between maps and brings its pages into the tile cache.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/shade/MapFile.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/output/Out.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
void Put16LE(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// One image of a native image file: uncompressed pixel data as given.
struct NativeImage {
    int32_t width, height;
    uint8_t depth, kind, alphaBits;
    std::vector<uint8_t> palette;   // r, g, b triples
    Bytes data;
    uint16_t background = 0;
    uint16_t colourCount = 0xFFFF;  // 0xFFFF: the palette's size
};

Bytes NativeFile(const std::vector<NativeImage>& images) {
    Bytes b;
    Put16(b, 5);
    Put32(b, uint32_t(images.size()));
    for (const NativeImage& i : images) {
        Put32(b, 0);
        for (int k = 0; k < 4; ++k) Put16(b, 0);
        b.push_back(i.depth);
        b.push_back(i.kind);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, uint32_t(i.height));
        Put16(b, uint32_t(i.width));
        b.push_back(0);
        b.push_back(i.alphaBits);
        Put32(b, uint32_t(i.data.size()));
        Put16(b, i.colourCount == 0xFFFF ? uint32_t(i.palette.size() / 3) : i.colourCount);
        Put16(b, i.background);
        b.insert(b.end(), i.palette.begin(), i.palette.end());
        b.insert(b.end(), i.data.begin(), i.data.end());
    }
    return b;
}

// A 24-bit image whose red byte names the image and whose green and blue bytes are the pixel's place.
NativeImage Tagged24(int32_t width, int32_t height, uint8_t tag) {
    NativeImage i{width, height, 24, 0, 0, {}, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            i.data.push_back(tag);
            i.data.push_back(uint8_t(x));
            i.data.push_back(uint8_t(y));
        }
    return i;
}

class MapFileTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
        gCtrl.sectionData = nullptr;
        gCtrl.framesDone = 0;
        gSettings.cacheMemory = -32768;
        gSettings.pageFileStamp = 0;
        gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
        CACB_Init();
        Arena_SetPurgeCallback(CACB_Purge);
        CACB_OpenPageFile();
        CACB_AddBuffers(8);
    }
    void TearDown() override {
        CACB_FreeRecords();
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gPageFile);
        gPageFile = nullptr;
        EngineJobTest::TearDown();
    }
    EngineFile* Open(const std::string& name) {
        bool exists = false;
        return ANIO_OpenByName((folder / name).c_str(), &exists);
    }
    EngineFile* Write(const std::string& name, const Bytes& bytes) {
        enginetest::WriteAllBytes(folder / name, bytes);
        return Open(name);
    }
    // A map image naming the file, as preparation leaves it.
    static MapImage ImageOf(EngineFile* file, EngineFile* alpha = nullptr, uint32_t frame = 0, uint32_t faces = 1) {
        MapImage image{};
        image.imageFile = file;
        image.alphaFile = alpha;
        image.frameNumber = frame;
        image.faceCount = faces;
        image.sampleCount = 5;
        return image;
    }
    // Loads the image and answers its texels (alpha, red, green, blue bytes) through the lookups, rows from the top.
    static Bytes Texels(MapImage* image) {
        Bytes out;
        int32_t w = image->cropRect[kRectWidth], h = image->cropRect[kRectHeight];
        for (int32_t row = 0; row < h; ++row)
            for (int32_t x = 0; x < w; ++x) {
                float t[4] = {};
                EXPECT_TRUE(Map_FetchTexelARGB(image, x, h - 1 - row, t));
                for (float c : t) out.push_back(uint8_t(c * 255.0f + 0.5f));
            }
        return out;
    }
    static bool RunTool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }
};

// --- Outside formats -----------------------------------------------------------------------------------------------

TEST_F(MapFileTest, TgaWrittenByAnotherProgramLoadsIntoPagesAndReadsBackPixelForPixel) {
    fs::path source = folder / "source.ppm";
    if (!RunTool("convert -size 300x70 gradient:red-blue -fx 'p{i,j}*0.5+(i%7)/14+(j%5)/10' -depth 8 " +
                 source.string()))
        GTEST_SKIP() << "no image converter";
    Bytes ppm = enginetest::ReadAllBytes(source);
    ASSERT_GE(ppm.size(), 300u * 70u * 3u);
    const uint8_t* rgb = ppm.data() + ppm.size() - 300u * 70u * 3u;
    struct Case {
        const char* name;
        const char* options;
        bool flipped;   // the writer marks its first row as the bottom one
    };
    const Case cases[] = {{"top.tga", "-orient TopLeft", false},
                          {"packed.tga", "-orient TopLeft -compress RLE", false},
                          {"bottom.tga", "-orient BottomLeft", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunTool("convert " + source.string() + " " + c.options + " " + (folder / c.name).string()));
        gCtrl.framesDone += 1;
        MapImage image = ImageOf(Open(c.name));
        ASSERT_TRUE(TRTN_FindOrAddMap(&image));
        EXPECT_TRUE(TRTN_LoadMapImage(&image, nullptr, nullptr));
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        EXPECT_EQ(image.pixelSize, 32u);
        EXPECT_EQ(image.pagesAcross, 5u);   // 1200 bytes a row
        EXPECT_EQ(image.imageFile, nullptr);
        Bytes texels = Texels(&image);
        ASSERT_EQ(texels.size(), 300u * 70u * 4u);
        for (std::size_t y = 0; y < 70; ++y)
            for (std::size_t x = 0; x < 300; ++x) {
                const uint8_t* s = rgb + ((c.flipped ? 69 - y : y) * 300 + x) * 3;
                // A 24-bit image's alpha is its largest colour byte.
                const uint8_t expected[4] = {std::max(s[0], std::max(s[1], s[2])), s[0], s[1], s[2]};
                ASSERT_EQ(0, std::memcmp(texels.data() + 4 * (y * 300 + x), expected, 4)) << x << ", " << y;
            }
    }
}

TEST_F(MapFileTest, NarrowPicturesTheEngineWritesLoadAsMapsThroughEitherImportRoute) {
    // The media layer's importers cannot draw packed rows narrower than about 250 bytes: such pictures (the
    // engine's own small output among them) must still load, by name or by their contents.
    struct Case { const char* name; int32_t bits, width, height; bool mediaImport; };
    const Case cases[] = {{"small.pct", 24, 40, 30, true}, {"plain.pct", 24, 40, 30, false},
                          {"grey.pct", 8, 17, 5, true}, {"unnamed.bin", 24, 40, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.mediaImport ? " through the importer route" : ""));
        std::vector<PixelWord> pixels;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                pixels.push_back(Pixel_Make(255, uint8_t(x * 6), uint8_t(y * 8), uint8_t((x + y) * 3)));
        fs::remove(folder / c.name);
        EngineFile* out = Open(c.name);
        Out_Reset();
        gImageOutput.pict = true;
        gImageOutput.bits = c.bits;
        gImageOutput.frame = EngineRect{0, 0, c.height, c.width, c.width, c.height};
        Out_BeginFrame(out);
        std::vector<void*> rows;
        for (int32_t y = 0; y < c.height; ++y) rows.push_back(&pixels[size_t(y) * c.width]);
        EngineRect band{0, 0, c.height, c.width, c.width, c.height};
        Out_WriteBand(out, rows.data(), &band, true, false);
        Out_EndFrame(out);
        ANIO_DisposeFile(out);
        Out_Reset();
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

        // What the engine's own picture reader draws of it is what the map must hold.
        EngineFile* picture = Open(c.name);
        const int16_t bounds[4] = {0, 0, int16_t(c.height), int16_t(c.width)};
        std::vector<PixelWord> drawn(pixels.size());
        int32_t depth = 0;
        ASSERT_TRUE(QTUT_LoadPictFile(picture, bounds, reinterpret_cast<uint8_t*>(drawn.data()), c.width * 4, &depth,
                                      nullptr, nullptr));
        ANIO_DisposeFile(picture);

        gCtrl.quickTimeMapImport = c.mediaImport;
        gCtrl.framesDone += 1;
        MapImage image = ImageOf(Open(c.name));
        ASSERT_TRUE(TRTN_FindOrAddMap(&image));
        EXPECT_TRUE(TRTN_LoadMapImage(&image, nullptr, nullptr));
        gCtrl.quickTimeMapImport = false;
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        const Bytes texels = Texels(&image);
        ASSERT_EQ(texels.size(), drawn.size() * 4);
        for (size_t i = 0; i < drawn.size(); ++i)
            for (int b = 1; b < 4; ++b)
                ASSERT_EQ(texels[i * 4 + b], Pixel_Byte(drawn[i], b)) << "pixel " << i << " byte " << b;
    }
}

TEST_F(MapFileTest, TgaVariantsDecodeByTypeDepthAndRowOrder) {
    // 3 x 2 images; pixels as alpha, red, green, blue.
    struct Case {
        const char* name;
        uint8_t imageType, pixelDepth, descriptor;
        Bytes colourMap;          // type 1 map of 24-bit entries when not empty
        Bytes body;
        Bytes expected;           // 6 pixels, buffer rows from the top
    };
    auto grey = [](uint8_t v) { return Bytes{255, v, v, v}; };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Case cases[] = {
        // Grey without colour map; bottom-up: the first file row is the last buffer row.
        {"grey.tga", 3, 8, 0, {}, {1, 2, 3, 4, 5, 6}, cat({grey(4), grey(5), grey(6), grey(1), grey(2), grey(3)})},
        // The same top-down.
        {"top.tga", 3, 8, 0x20, {}, {1, 2, 3, 4, 5, 6}, cat({grey(1), grey(2), grey(3), grey(4), grey(5), grey(6)})},
        // Run-length true colour: a run of three, then three literals (blue, green, red in the file).
        {"rle.tga", 10, 24, 0x20, {}, {0x82, 30, 20, 10, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         cat({Bytes{255, 10, 20, 30}, Bytes{255, 10, 20, 30}, Bytes{255, 10, 20, 30}, Bytes{255, 3, 2, 1},
              Bytes{255, 6, 5, 4}, Bytes{255, 9, 8, 7}})},
        // Colour-mapped with two entries from origin 1; an index before the palette reads opaque black.
        {"mapped.tga", 1, 8, 0x20, {0, 0, 200, 0, 200, 0}, {1, 2, 1, 2, 0, 2},
         cat({Bytes{255, 200, 0, 0}, Bytes{255, 0, 200, 0}, Bytes{255, 200, 0, 0}, Bytes{255, 0, 200, 0},
              Bytes{255, 0, 0, 0}, Bytes{255, 0, 200, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = {0, uint8_t(c.colourMap.empty() ? 0 : 1), c.imageType};
        Put16LE(file, c.colourMap.empty() ? 0 : 1);
        Put16LE(file, uint32_t(c.colourMap.size() / 3));
        file.push_back(c.colourMap.empty() ? 0 : 24);
        Put16LE(file, 0);
        Put16LE(file, 0);
        Put16LE(file, 3);
        Put16LE(file, 2);
        file.push_back(c.pixelDepth);
        file.push_back(c.descriptor);
        file.insert(file.end(), c.colourMap.begin(), c.colourMap.end());
        file.insert(file.end(), c.body.begin(), c.body.end());
        EngineFile* f = Write(c.name, file);
        EngineRect rect{};
        int32_t depth = 0, count = 0;
        ASSERT_TRUE(MapFile_ReadInfo(f, &rect, &depth, &count));
        EXPECT_EQ(rect.width, 3);
        EXPECT_EQ(rect.height, 2);
        EXPECT_EQ(depth, 24);
        Bytes pixels(3 * 2 * 4, 0xEE);
        ASSERT_TRUE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 12));
        EXPECT_EQ(pixels, c.expected);
        ANIO_DisposeFile(f);
    }
}

TEST_F(MapFileTest, TgaLargerThanTheBufferIsDecodedButStoredOnlyInside) {
    Bytes file = {0, 0, 3};
    for (int i = 0; i < 5; ++i) file.push_back(0);
    for (int i = 0; i < 4; ++i) file.push_back(0);
    Put16LE(file, 4);
    Put16LE(file, 4);
    file.push_back(8);
    file.push_back(0x20);
    for (int i = 0; i < 16; ++i) file.push_back(uint8_t(i));
    EngineFile* f = Write("big.tga", file);
    Bytes pixels(2 * 2 * 4 + 4, 0xEE);   // room for 2 x 2 and a guard pixel behind
    EngineRect room{};
    Rec_SetRect(&room, 0, 0, 2, 2);
    int32_t depth = 0, count = 0;
    ASSERT_TRUE(MapFile_ReadPixels(f, &room, &depth, &count, pixels.data(), 8));
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 16), (Bytes{255, 0, 0, 0, 255, 1, 1, 1, 255, 4, 4, 4, 255, 5, 5, 5}));
    EXPECT_EQ(Bytes(pixels.begin() + 16, pixels.end()), (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));
    ANIO_DisposeFile(f);
}

TEST_F(MapFileTest, TgaOfUnsupportedTypePassesTheSizeReaderButNotThePixelReader) {
    Bytes file = {0, 0, 5};
    for (int i = 0; i < 9; ++i) file.push_back(0);
    Put16LE(file, 1);
    Put16LE(file, 1);
    file.push_back(8);
    file.push_back(0);
    file.push_back(0);
    EngineFile* f = Write("odd.tga", file);
    EngineRect rect{};
    int32_t depth = 0, count = 0;
    EXPECT_TRUE(MapFile_ReadInfo(f, &rect, &depth, &count));
    Bytes pixels(4);
    EXPECT_FALSE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 4));
    EXPECT_FALSE(Err_Aborted());
    ANIO_DisposeFile(f);
}

TEST_F(MapFileTest, IffPicturesWrittenByAnotherProgramMatchTheirSource) {
    // A 17-pixel-wide picture: every plane row is padded to 32 bits.
    fs::path ppm = folder / "source.ppm";
    Bytes source = {'P', '6', '\n', '1', '7', ' ', '3', '\n', '2', '5', '5', '\n'};
    Bytes rgb;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 17; ++x) {
            // 24 colours: a colour map of even size, so no chunk needs a pad byte.
            rgb.push_back(uint8_t((x % 8) * 30));
            rgb.push_back(uint8_t(y * 100));
            rgb.push_back(uint8_t((x % 2) * 200));
        }
    source.insert(source.end(), rgb.begin(), rgb.end());
    enginetest::WriteAllBytes(ppm, source);
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {{"deep.iff", "-24force -nocompress"}, {"deep-packed.iff.old", "-24force -compress"},
                          {"mapped.iff", "-maxplanes 8 -compress"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!RunTool(std::string("ppmtoilbm ") + c.options + " " + ppm.string() + " > " + (folder / c.name).string()))
            GTEST_SKIP() << "no bit-plane picture writer";
        EngineFile* f = Open(c.name);
        EngineRect rect{};
        int32_t depth = 0, count = 0;
        ASSERT_TRUE(MapFile_ReadInfo(f, &rect, &depth, &count));
        EXPECT_EQ(rect.width, 17);
        EXPECT_EQ(rect.height, 3);
        EXPECT_EQ(depth, 24);
        Bytes pixels(17 * 3 * 4);
        ASSERT_TRUE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 17 * 4));
        for (std::size_t p = 0; p < 17 * 3; ++p) {
            const uint8_t expected[4] = {255, rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
            ASSERT_EQ(0, std::memcmp(pixels.data() + 4 * p, expected, 4)) << "pixel " << p;
        }
        ANIO_DisposeFile(f);
    }
}

// A hand-made bit-plane file: one row, width 2, 24 colour planes and the given alpha planes.
Bytes DeepIff(uint8_t masking, bool withColourMap, uint8_t planes) {
    Bytes body;
    int32_t total = planes == 24 ? 24 + masking : planes;
    for (int32_t plane = 0; plane < total; ++plane) {
        // Pixel 0 has every bit set, pixel 1 none: first byte 0b10000000, then the 16-column padding.
        body.push_back(0x80);
        body.push_back(0x00);
    }
    Bytes chunks;
    Put32(chunks, FourCC("BMHD"));
    Put32(chunks, 20);
    Put16(chunks, 2);
    Put16(chunks, 1);
    Put16(chunks, 0);
    Put16(chunks, 0);
    chunks.push_back(planes);
    chunks.push_back(masking);
    chunks.push_back(0);
    chunks.push_back(0);
    Put16(chunks, 0);
    chunks.push_back(1);
    chunks.push_back(1);
    Put16(chunks, 2);
    Put16(chunks, 1);
    if (withColourMap) {
        Put32(chunks, FourCC("CMAP"));
        Put32(chunks, 6);
        for (uint8_t v : {10, 20, 30, 40, 50, 60}) chunks.push_back(v);
    }
    Put32(chunks, FourCC("BODY"));
    Put32(chunks, uint32_t(body.size()));
    chunks.insert(chunks.end(), body.begin(), body.end());
    Bytes file;
    Put32(file, FourCC("FORM"));
    Put32(file, uint32_t(chunks.size() + 4));
    Put32(file, FourCC("ILBM"));
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

TEST_F(MapFileTest, IffAlphaPlanesAndPalettesFollowTheMaskingByte) {
    struct Case {
        uint8_t planes, masking;
        bool colourMap;
        int32_t depth;
        Bytes first, second;
    };
    const Case cases[] = {
        {24, 8, false, 32, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {24, 0, false, 24, {255, 255, 255, 255}, {255, 0, 0, 0}},
        {24, 1, false, 24, {255, 255, 255, 255}, {0, 0, 0, 0}},
        // Palette of two entries: index 3 and index 0; entries past the map are opaque black.
        {2, 0, true, 24, {255, 0, 0, 0}, {255, 10, 20, 30}},
        {2, 0, false, 24, {255, 0, 0, 0}, {255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.planes) << " planes, masking " << int(c.masking));
        EngineFile* f = Write("hand.iff", DeepIff(c.masking, c.colourMap, c.planes));
        EngineRect rect{};
        int32_t depth = 0, count = 0;
        ASSERT_TRUE(MapFile_ReadInfo(f, &rect, &depth, &count));
        EXPECT_EQ(depth, c.depth);
        Bytes pixels(8);
        ASSERT_TRUE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 8));
        EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), c.first);
        EXPECT_EQ(Bytes(pixels.begin() + 4, pixels.end()), c.second);
        ANIO_DisposeFile(f);
    }
}

TEST_F(MapFileTest, IffColourMapLongerThanThePaletteIsCutAtItsEnd) {
    Bytes file = DeepIff(0, false, 8);
    // Insert a CMAP of 300 colours before the BODY.
    Bytes cmap;
    Put32(cmap, FourCC("CMAP"));
    Put32(cmap, 900);
    for (int i = 0; i < 900; ++i) cmap.push_back(uint8_t(i));
    std::size_t body = 12 + 28;
    file.insert(file.begin() + long(body), cmap.begin(), cmap.end());
    uint32_t formSize = uint32_t(file.size() - 8);
    file[4] = uint8_t(formSize >> 24);
    file[5] = uint8_t(formSize >> 16);
    file[6] = uint8_t(formSize >> 8);
    file[7] = uint8_t(formSize);
    EngineFile* f = Write("long.iff", file);
    EngineRect rect{};
    Rec_SetRect(&rect, 0, 0, 2, 1);
    int32_t depth = 0, count = 0;
    Bytes pixels(8);
    ASSERT_TRUE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 8));
    // Index 255 is entry 255 of the map: bytes 765, 766, 767.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{255, uint8_t(765), uint8_t(766), uint8_t(767)}));
    ANIO_DisposeFile(f);
}

TEST_F(MapFileTest, IffChunkOfOddSizeIsFollowedByItsPadByte) {
    // A 3-colour map is 9 bytes; writers put a pad byte after it that its size does not count.
    Bytes file = DeepIff(0, false, 2);
    Bytes cmap;
    Put32(cmap, FourCC("CMAP"));
    Put32(cmap, 9);
    for (uint8_t v : {10, 20, 30, 40, 50, 60, 70, 80, 90, 0}) cmap.push_back(v);
    file.insert(file.begin() + long(12 + 28), cmap.begin(), cmap.end());
    uint32_t formSize = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[size_t(4 + i)] = uint8_t(formSize >> (24 - 8 * i));
    EngineFile* f = Write("odd.iff", file);
    EngineRect rect{};
    int32_t depth = 0, count = 0;
    ASSERT_TRUE(MapFile_ReadInfo(f, &rect, &depth, &count));
    Bytes pixels(8);
    ASSERT_TRUE(MapFile_ReadPixels(f, &rect, &depth, &count, pixels.data(), 8));
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{255, 0, 0, 0}));       // index 3: past the map
    EXPECT_EQ(Bytes(pixels.begin() + 4, pixels.end()), (Bytes{255, 10, 20, 30}));     // index 0
    ANIO_DisposeFile(f);
}

// --- Native images and the map cache -------------------------------------------------------------------------------

TEST_F(MapFileTest, AnimatedAndCubicMapsPickTheirImagesOfAMultiImageFile) {
    std::vector<NativeImage> images;
    for (uint8_t i = 0; i < 12; ++i) images.push_back(Tagged24(4, 4, uint8_t(100 + i)));
    Write("twelve.img", NativeFile(images));
    Write("three.img", NativeFile({images[0], images[1], images[2]}));
    Write("six.img", NativeFile({images.begin(), images.begin() + 6}));
    struct Case {
        const char* file;
        uint32_t frame, faces;
        std::vector<uint8_t> tags;   // red byte of each face
    };
    const Case cases[] = {
        {"three.img", 4, 1, {101}},
        {"six.img", 1, 6, {100, 101, 102, 103, 104, 105}},
        {"twelve.img", 1, 6, {106, 107, 108, 109, 110, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MapImage image = ImageOf(Open(c.file), nullptr, c.frame, c.faces);
        ASSERT_TRUE(TRTN_FindOrAddMap(&image));
        TRTN_LoadMapImage(&image, nullptr, nullptr);
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        for (uint32_t face = 0; face < c.faces; ++face) {
            float t[4] = {};
            // Texel (1, 0) of a face is image pixel (1, 3): green 1, blue 3.
            ASSERT_TRUE(Map_FetchCubeTexel(&image, 1, 0, int32_t(face), t));
            EXPECT_EQ(uint8_t(t[1] * 255.0f + 0.5f), c.tags[face]) << "face " << face;
            EXPECT_EQ(uint8_t(t[2] * 255.0f + 0.5f), 1);
            EXPECT_EQ(uint8_t(t[3] * 255.0f + 0.5f), 3);
        }
    }
}

TEST_F(MapFileTest, PaletteImagesKeepIndicesUnlessAnAlphaImageAsksForFullPixels) {
    // 2-bit palette image 5 wide: each row takes two bytes.
    NativeImage palette{5, 2, 2, 1, 0, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {}};
    palette.data = {0b00011011, 0b00000000, 0b11100100, 0b01000000};
    palette.background = 1;
    Write("indexed.img", NativeFile({palette}));
    NativeImage alpha = Tagged24(5, 2, 77);
    Write("alpha.img", NativeFile({alpha}));

    MapImage plain = ImageOf(Open("indexed.img"));
    ASSERT_TRUE(TRTN_FindOrAddMap(&plain));
    TRTN_LoadMapImage(&plain, nullptr, nullptr);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(plain.pixelSize, 8u);
    EXPECT_EQ(plain.pagesAcross, 1u);
    EXPECT_FLOAT_EQ(plain.background[1], ByteToUnit[255]);
    // Row 0 from the top holds indices 0, 1, 2, 3, 0; texel y 1 is that row.
    const float expectedRed[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const float expectedBlue[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t x = 0; x < 5; ++x) {
        float t[4] = {};
        ASSERT_TRUE(Map_FetchTexelARGB(&plain, x, 1, t));
        EXPECT_FLOAT_EQ(t[1], expectedRed[x] * ByteToUnit[255] / 1.0f) << x;
        EXPECT_FLOAT_EQ(t[3], x == 3 ? ByteToUnit[255] : expectedBlue[x]) << x;
    }
    // Row 1 holds 3, 2, 1, 0, 1.
    float t[4] = {};
    ASSERT_TRUE(Map_FetchTexelARGB(&plain, 0, 0, t));
    EXPECT_FLOAT_EQ(t[3], ByteToUnit[255]);

    MapImage withAlpha = ImageOf(Open("indexed.img"), Open("alpha.img"));
    ASSERT_TRUE(TRTN_FindOrAddMap(&withAlpha));
    EXPECT_NE(withAlpha.cacheEntry, plain.cacheEntry);
    TRTN_LoadMapImage(&withAlpha, nullptr, nullptr);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(withAlpha.pixelSize, 32u);
    // The alpha image's alpha (its largest colour byte, 77 or more) replaces the palette colours' alpha.
    ASSERT_TRUE(Map_FetchTexelARGB(&withAlpha, 1, 1, t));
    EXPECT_FLOAT_EQ(t[0], ByteToUnit[77]);
    EXPECT_FLOAT_EQ(t[1], ByteToUnit[255]);
}

TEST_F(MapFileTest, TwoMapsOfOneImageShareOneEntryAndOtherSettingsMakeTheirOwn) {
    Write("a.img", NativeFile({Tagged24(2, 2, 1)}));
    Write("b.img", NativeFile({Tagged24(2, 2, 2)}));
    MapImage first = ImageOf(Open("a.img"));
    MapImage second = ImageOf(Open("a.img"));
    MapImage otherAlpha = ImageOf(Open("a.img"), Open("b.img"));
    MapImage otherEffect = ImageOf(Open("a.img"));
    otherEffect.effectCode = 7;
    MapImage noFile = ImageOf(nullptr);
    EXPECT_TRUE(TRTN_FindOrAddMap(&first));
    EXPECT_FALSE(TRTN_FindOrAddMap(&second));
    EXPECT_EQ(second.cacheEntry, first.cacheEntry);
    EXPECT_TRUE(TRTN_FindOrAddMap(&otherAlpha));
    EXPECT_TRUE(TRTN_FindOrAddMap(&otherEffect));
    EXPECT_FALSE(TRTN_FindOrAddMap(&noFile));
    EXPECT_EQ(noFile.cacheEntry, nullptr);
    EXPECT_EQ(gCacheDirectory.mapCount, 3);
    EXPECT_TRUE(TRTN_LoadMapImage(&first, nullptr, nullptr));
    EXPECT_FALSE(TRTN_LoadMapImage(&second, nullptr, nullptr));   // already decoded
    EXPECT_EQ(second.pageTables[0], first.pageTables[0]);

    // Deleting the alpha file's file forgets the entry that used it as alpha; the others stay.
    EngineFile* b = Open("b.img");
    TRTN_ForgetMapsOfFile(b);
    ANIO_DisposeFile(b);
    EXPECT_EQ(gCacheDirectory.mapCount, 2);
    EngineFile* a = Open("a.img");
    TRTN_ForgetMapsOfFile(a);
    ANIO_DisposeFile(a);
    EXPECT_EQ(gCacheDirectory.mapCount, 0);
    TRTN_CloseMapFiles(&otherAlpha);
    TRTN_CloseMapFiles(&otherEffect);
}

TEST_F(MapFileTest, AnAnimatedMapReplacesItsLastFrameUnlessThatFrameWasUsedInThisFrame) {
    Write("anim.img", NativeFile({Tagged24(2, 2, 1), Tagged24(2, 2, 2), Tagged24(2, 2, 3), Tagged24(2, 2, 4),
                                  Tagged24(2, 2, 5)}));
    MapImage frame3 = ImageOf(Open("anim.img"), nullptr, 3);
    MapImage frame4 = ImageOf(Open("anim.img"), nullptr, 4);
    ASSERT_TRUE(TRTN_FindOrAddMap(&frame3));
    ASSERT_TRUE(TRTN_FindOrAddMap(&frame4));   // both in one frame
    EXPECT_EQ(gCacheDirectory.mapCount, 2);
    TRTN_CloseMapFiles(&frame3);
    TRTN_CloseMapFiles(&frame4);
    gCtrl.framesDone = 1;
    MapImage next = ImageOf(Open("anim.img"), nullptr, 4);
    EXPECT_FALSE(TRTN_FindOrAddMap(&next));    // frame 4 is served; frame 3 stays until a new frame replaces it
    MapImage later = ImageOf(Open("anim.img"), nullptr, 0);
    gCtrl.framesDone = 2;
    EXPECT_TRUE(TRTN_FindOrAddMap(&later));
    EXPECT_EQ(gCacheDirectory.mapCount, 1);
    TRTN_CloseMapFiles(&next);
    TRTN_CloseMapFiles(&later);
}

TEST_F(MapFileTest, CropLargerThanTheImageIsClampedPerAxisAndAnEmptyCropTakesTheWholeImage) {
    Write("crop.img", NativeFile({Tagged24(6, 4, 1)}));
    struct Case {
        int32_t crop[6];
        int32_t expected[6];
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, {0, 0, 4, 6, 6, 4}},
        {{1, 2, 3, 12, 10, 2}, {1, 0, 3, 6, 6, 2}},
        {{0, 1, 9, 3, 2, 9}, {0, 1, 4, 3, 2, 4}},
    };
    for (const Case& c : cases) {
        gCtrl.framesDone += 1;
        MapImage image = ImageOf(Open("crop.img"));
        std::memcpy(image.cropRect, c.crop, sizeof c.crop);
        TRTN_FindOrAddMap(&image);
        TRTN_LoadMapImage(&image, nullptr, nullptr);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(image.cropRect[i], c.expected[i]) << i;
        EXPECT_FLOAT_EQ(image.cropWidth, float(c.expected[kRectWidth]));
    }
}

TEST_F(MapFileTest, SizesAndCountsReadFromImageFilesAreChecked) {
    NativeImage direct = Tagged24(2, 2, 1);
    direct.colourCount = 300;   // a direct-colour image claiming a palette longer than 256 entries
    direct.palette.assign(900, 0);
    NativeImage empty = Tagged24(2, 2, 1);
    empty.width = 0;
    NativeImage wrongCount{2, 2, 4, 1, 0, std::vector<uint8_t>(3 * 15, 0), Bytes(2, 0)};
    struct Case {
        const char* name;
        std::vector<NativeImage> images;
        int32_t number;
    };
    const Case cases[] = {
        {"direct.img", {direct}, kTrtnColourCount},
        {"empty.img", {empty}, kTrtnImageSize},
        {"count.img", {wrongCount}, kTrtnColourCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Err_ResetJobErrors();
        MapImage image = ImageOf(Write(c.name, NativeFile(c.images)));
        ASSERT_TRUE(TRTN_FindOrAddMap(&image));
        TRTN_LoadMapImage(&image, nullptr, nullptr);
        EXPECT_TRUE(Err_Aborted());
        EXPECT_EQ(gJobErrors.libraryCode, kTrtnCode);
        EXPECT_EQ(gJobErrors.number, c.number);
        EXPECT_EQ(image.imageFile, nullptr);   // closed whatever happened
        EXPECT_EQ(image.pixelSize, 0u);        // a failed read is never looked up
    }
}

TEST_F(MapFileTest, AnAlphaImageOfAnotherSizeIsRefused) {
    Write("colour.img", NativeFile({Tagged24(4, 4, 1)}));
    Write("small.img", NativeFile({Tagged24(2, 2, 1)}));
    MapImage image = ImageOf(Open("colour.img"), Open("small.img"));
    ASSERT_TRUE(TRTN_FindOrAddMap(&image));
    TRTN_LoadMapImage(&image, nullptr, nullptr);
    EXPECT_TRUE(Err_Aborted());
    EXPECT_EQ(gJobErrors.number, kTrtnImageSize);
    EXPECT_EQ(image.cacheEntry->complete, 0);
}

TEST_F(MapFileTest, AnImagePlaneLoadsItsPictureOfTheSequenceAsAStandAloneMap) {
    Write("plane.img", NativeFile({Tagged24(4, 2, 1), Tagged24(4, 2, 2)}));
    ImagePlane plane{};
    plane.file = Open("plane.img");
    plane.imageIndex = 1;
    const int16_t rect[4] = {0, 1, 2, 3};
    std::memcpy(plane.rect, rect, sizeof rect);
    plane.samples = 3;
    plane.inverseSamples = 1.0f / 3.0f;
    ASSERT_TRUE(TRTN_FindOrAddMap(&plane));
    EXPECT_EQ(plane.file, nullptr);   // the picture's file now belongs to its image
    EXPECT_TRUE(TRTN_LoadWorldMap(&plane, nullptr, nullptr));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(plane.image.imageFile, nullptr);
    float t[4] = {};
    ASSERT_TRUE(Map_FetchTexelColor(&plane.image, 0, 0, t));   // crop column 0 is image column 1, bottom row 1
    EXPECT_EQ(uint8_t(t[1] * 255.0f + 0.5f), 2);
    EXPECT_EQ(uint8_t(t[2] * 255.0f + 0.5f), 1);
    EXPECT_EQ(uint8_t(t[3] * 255.0f + 0.5f), 1);
    EXPECT_FALSE(Map_FetchTexelColor(&plane.image, 2, 0, t));
    TRTN_ReleaseWorldMap(&plane);
}

TEST_F(MapFileTest, ALightsProjectorBecomesItsProjectedMapAndTintsTheLight) {
    Write("gel.img", NativeFile({Tagged24(4, 4, 200)}));
    LightProjector projector{};
    projector.file = Open("gel.img");
    const int16_t rect[4] = {0, 0, 4, 4};
    std::memcpy(projector.rect, rect, sizeof rect);
    projector.offset[0] = projector.offset[1] = 0.5f;
    projector.scale[0] = projector.scale[1] = 0.5f;
    projector.projectionValue = 1.0f;
    projector.scaleValue = 0.25f;
    projector.samples = 5;
    projector.inverseSamples = 0.2f;
    projector.inverseSamplesSquared = 0.04f;
    projector.sampleSpread = 37.5f;
    projector.index = 1;
    for (int i = 0; i < 16; i += 5) projector.transform[i] = 1.0f;
    LightRecord light{};
    light.projector = &projector;
    gLights = FrameLights{};
    gLights.first = &light;

    ASSERT_TRUE(TRTN_FindOrAddMap(&projector));
    ASSERT_NE(light.projectedMap, nullptr);
    EXPECT_EQ(gLights.projecting, &light);
    EXPECT_EQ(light.projectedMapSlot, 1);
    EXPECT_TRUE(TRTN_LoadMapRecord(&projector, nullptr, nullptr));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

    // A point of the projector's space seen in perspective: u = 2 + 2 x / z, v = 2 + 2 y / z in texels.
    MapListEntry* map = light.projectedMap;
    map->coords[0] = 0.75f;
    map->coords[1] = 0.25f;
    map->coords[2] = 1.0f;
    Map_ProjectAtSample(map, false, false);
    EXPECT_FLOAT_EQ(map->coords[0], 3.5f);
    EXPECT_FLOAT_EQ(map->coords[1], 2.5f);
    float results[2][4] = {}, surface[59] = {};
    MapShadingView view{};
    view.surface = surface;
    view.lightMapResults = results;
    light.colourAtPoint[0] = light.colourAtPoint[1] = light.colourAtPoint[2] = 1.0f;
    light.lit = 1;
    MapLightView gel{map, light.projectedMapSlot, light.colourAtPoint, 1.0f, &light.lit};
    Map_EvaluateLightMap(&view, &gel);
    Map_ApplyLightMap(&view, &gel);
    // Texel (3, 2) is image pixel (3, 1): red 200, green 3, blue 1.
    EXPECT_FLOAT_EQ(light.colourAtPoint[0], ByteToUnit[200]);
    EXPECT_FLOAT_EQ(light.colourAtPoint[1], ByteToUnit[3]);
    EXPECT_FLOAT_EQ(light.colourAtPoint[2], ByteToUnit[1]);
    EXPECT_EQ(light.lit, 1);
    // At a ray hit the coordinates come projected already; the light's entry of the sample gets the texel.
    auto sample = std::make_unique<ShadeSample>();
    float hitResults[2][4] = {};
    sample->lightMapResults = &hitResults[0][0];
    Shade_EvaluateLightMap(sample.get(), &light);
    EXPECT_FLOAT_EQ(hitResults[1][1], ByteToUnit[200]);
    EXPECT_FLOAT_EQ(hitResults[1][3], ByteToUnit[1]);
    TRTN_ReleaseMapRecord(&projector);
    gLights = FrameLights{};
}

TEST_F(MapFileTest, RowDecodersSkipRowsAboveTheRectangleAndStoreOnlyItsColumns) {
    // 16-bit values of a 4 x 3 image, uncompressed.
    Bytes data;
    const uint16_t values[12] = {0x7FFF, 0x001F, 0x7C00, 0x03E0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (uint16_t v : values) Put16(data, v);
    EngineFile* f = Write("rows.bin", data);
    ASSERT_TRUE(BFIO_Open(f));
    BFIO_ReadBufferOf(f)->rle.count = 0x7FFFFFFF;
    MapRowReader reader{};
    reader.firstRow = 0;
    reader.firstColumn = 0;
    reader.endRow = 3;
    reader.endColumn = 4;
    reader.width = 4;
    reader.rowCount = 3;
    reader.stream = f;
    Bytes block(2 * 8, 0);
    const int32_t rect[4] = {0, 1, 1, 3};   // row 0, columns 1 and 2
    int32_t row = 0;
    Map_DecodeRows16(&reader, rect, block.data(), 8, &row, nullptr, nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), (Bytes{255, 0, 0, 255, 255, 255, 0, 0}));
    BFIO_Close(f);
    ANIO_DisposeFile(f);

    // Packed 2-bit rows of 5 pixels take two bytes each; the second call skips nothing and picks up row 1.
    Bytes packed = {0b00011011, 0b00000000, 0b11100100, 0b01000000};
    f = Write("packed.bin", packed);
    ASSERT_TRUE(BFIO_Open(f));
    BFIO_ReadBufferOf(f)->rle.count = 0x7FFFFFFF;
    MapRowReader p{};
    p.bitsPerPixel = 2;
    p.endRow = 2;
    p.endColumn = 5;
    p.width = 5;
    p.rowCount = 2;
    p.stream = f;
    Bytes bytes(5, 0);
    const int32_t second[4] = {1, 0, 2, 5};
    row = 0;
    Map_DecodeRowsPackedToBytes(&p, second, bytes.data(), 5, &row, nullptr, nullptr);
    EXPECT_EQ(bytes, (Bytes{3, 2, 1, 0, 1}));
    BFIO_Close(f);
    ANIO_DisposeFile(f);
}

}  // namespace
