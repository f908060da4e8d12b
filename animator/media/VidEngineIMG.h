// The suite's own image and z-depth file ('OVDI'): frames of run-length coded pixels, read and written.
//
// File: version (u16, 5 written, 1-5 read), frame count (i32), then per frame a 32-byte header, its colour
// table (colour count x red, green, blue) or for a z-depth frame three floats (range flag, nearest,
// farthest), then its pixel data. Big-endian throughout.
#pragma once

#include "animator/media/VidEngine.h"
#include "framework/tarvik/FS_Path.h"

#include <memory>
#include <string>
#include <vector>

class Strm_FileStream;

namespace VideoImage {

inline constexpr size_t kImgFileHeaderBytes = 2 + 4;
// Frame header: time f32; bounds t, l, b, r i16; depth u8; kind u8; data rectangle t, l, b, r i16;
// compression u8; alpha bits u8; data size u32; colour count u16; background index u16.
inline constexpr size_t kImgFrameHeaderBytes = 4 + 8 + 1 + 1 + 8 + 1 + 1 + 4 + 2 + 2;
inline constexpr uint16_t kImgVersion = 5;

enum ImgFrameKind : uint8_t { kImgDirect = 0, kImgIndexed = 1, kImgZDepth = 2 };

struct ImgFrameHeader {
    float frameTime = 0.0f;
    FWRect bounds;
    uint8_t depth = 0;
    uint8_t kind = 0;
    FWRect data;             // the stored rows and columns
    uint8_t compression = 0; // 0 none, 1 run-length
    uint8_t alphaBits = 0;
    uint32_t dataSize = 0;
    uint16_t colourCount = 0;
    uint16_t backgroundIndex = 0;
};

// The header check of type detection: version 1-5, count >= 0, non-empty bounds, depth 1, 8 or 24, alpha
// bits 0 or 8, colour count 1, 2 or 256 and background index below it. False for any file it cannot read.
bool Vid_IsNativeImageFile(const FS_Path& path);

class Vid_EngineIMG final : public Vid_Engine {
public:
    // Read mode checks the file header and the first frame and throws Vid_ParsingX for a damaged file;
    // write mode creates the file anew.
    Vid_EngineIMG(const FS_Path& path, int32_t mode);
    ~Vid_EngineIMG() override;

    double GetFrameTime() override;
    int32_t GetDepth() override;
    int32_t GetAlphaDepth() override;
    int32_t GetFrameCount() override;
    void GetBounds(FWRect& bounds) override;
    int32_t IsHighDynamicRange() override { return 0; }
    uint32_t GetCodecType() override { return FourCC("IMAG"); }
    int32_t GetCodecVersion() override { return 1000; }
    void GetFormatName(FWString& name) override;
    void SetBackgroundColor(const float colour[4]) override;
    void SetBackgroundPixel(const uint8_t pixel[4]) override;
    void GetBackgroundColor(float colour[4]) override;
    void GetBackgroundPixel(uint8_t pixel[4]) override;
    // Frame numbers <= 0 read the first frame; numbers past the frame count throw Vid_ParsingX.
    void BeginRead(int32_t frame, int32_t pixelsPerRow) override;
    void ReadRows(void* destination, int32_t rows, int32_t rowBytes) override;
    void EndRead() override {}
    void SetPaletteColors(int32_t count, const float (*colours)[4]) override;
    void SetPaletteWords(int32_t count, const PixelWord* words) override;
    void SetPalettePixels(int32_t count, const uint8_t (*pixels)[4]) override;
    // Depths 1, 8, 24 and 32; any other depth throws Vid_ExceptionX.
    void BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime) override;
    void WriteRows(const void* source, int32_t rows, int32_t rowBytes) override;
    void EndWrite() override;

private:
    struct Decoder;
    struct Encoder;

    uint64_t FrameOffset(int32_t frame);
    ImgFrameHeader ReadFrameHeader(uint64_t offset);
    void ReadColourTable(const ImgFrameHeader& header, uint64_t offset);
    void SetBackgroundFromIndex(const ImgFrameHeader& header);
    void ScanDepthRange();
    void WriteFrameHeader(const ImgFrameHeader& header);

    int32_t mode;
    std::string fileName;   // for failure texts
    std::unique_ptr<Strm_FileStream> stream;
    uint64_t fileSize = 0;
    int32_t frameCount = 0;
    std::vector<uint64_t> frameOffsets;   // known frame starts, filled on demand
    ImgFrameHeader first;                 // first frame (write mode: the frame being written)
    ImgFrameHeader current;               // the frame being read
    uint8_t background[4] = {0, 0, 0, 255};   // red, green, blue, alpha
    uint8_t table[256][3] = {};               // red, green, blue
    float zFlag = 0.0f, zNear = 0.0f, zFar = 0.0f, zScale = 1.0f;

    // Reading: the current frame's pixel data, decoded row by row.
    std::vector<uint8_t> frameData;
    std::unique_ptr<Decoder> decoder;
    std::vector<PixelWord> rowBuffer;
    int32_t rowsRead = 0;

    // Writing.
    uint64_t frameHeaderAt = 0;
    std::unique_ptr<Encoder> encoder;
    int32_t writeWidth = 0, writeHeight = 0, writeDepth = 0, rowsWritten = 0;
    bool writing = false;
};

// The native writer settings: nothing written depends on them; one instance for the program's life.
class Vid_CompressorIMG final : public Vid_Compressor {
public:
    int32_t GetVersion() override { return 1000; }
    void SetDefaults() override { settings = 1; }
    bool RunSettingsDialog(bool) override { return false; }
    void SetFrameRate(double) override {}

private:
    int32_t settings = 1;
};
Vid_CompressorIMG& Vid_GetCompressorIMG();

}  // namespace VideoImage
