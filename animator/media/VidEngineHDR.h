// Radiance picture files (RGBE), read only: the text header, the resolution string and both scanline
// codings; each pixel arrives as its four RGBE bytes with the exponent in the alpha byte.
#pragma once

#include "animator/media/VidEngine.h"
#include "framework/tarvik/FS_Path.h"

#include <string>
#include <vector>

namespace VideoImage {

// The first ten bytes are "#?RADIANCE". False for a file it cannot read.
bool Vid_IsRadianceFile(const FS_Path& path);

class Vid_EngineHDR final : public Vid_Engine {
public:
    // Write mode is refused (Vid_ExceptionX) before the file is touched: the format is read only.
    // A header or resolution string that cannot be read throws Vid_ParsingX.
    Vid_EngineHDR(const FS_Path& path, int32_t mode);

    double GetFrameTime() override { return 1.0; }
    int32_t GetDepth() override { return 24; }
    int32_t GetAlphaDepth() override { return 0; }
    int32_t GetFrameCount() override { return 1; }
    void GetBounds(FWRect& bounds) override { bounds = FWRect(0, 0, int16_t(scanlineLength), int16_t(scanlineCount)); }
    int32_t IsHighDynamicRange() override { return 1; }
    uint32_t GetCodecType() override { return FourCC("HDR "); }
    int32_t GetCodecVersion() override { return 1000; }
    void GetFormatName(FWString& name) override;
    void SetBackgroundColor(const float*) override {}
    void SetBackgroundPixel(const uint8_t*) override {}
    void GetBackgroundColor(float colour[4]) override { colour[0] = colour[1] = colour[2] = colour[3] = 0.0f; }
    void GetBackgroundPixel(uint8_t pixel[4]) override { pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0; }
    void BeginRead(int32_t frame, int32_t pixelsPerRow) override;
    // Runs that pass the end of a scanline and scanline lengths other than the resolution's throw
    // Vid_ParsingX; so does data that ends early.
    void ReadRows(void* destination, int32_t rows, int32_t rowBytes) override;
    void EndRead() override {}
    void SetPaletteColors(int32_t, const float (*)[4]) override {}
    void SetPaletteWords(int32_t, const PixelWord*) override {}
    void SetPalettePixels(int32_t, const uint8_t (*)[4]) override {}
    void BeginWrite(int32_t, int32_t, int32_t, float) override {}
    void WriteRows(const void*, int32_t, int32_t) override {}
    void EndWrite() override {}

    int32_t GetFormatCode() const { return formatCode; }   // 1 RGBE, 2 XYZE, 0 other

private:
    void ParseHeader();
    void ReadScanline(std::vector<PixelWord>& line);

    std::string fileName;
    std::vector<uint8_t> file;   // the whole file
    size_t at = 0;               // read position in file
    int32_t formatCode = 0;
    int32_t scanlineCount = 0;
    int32_t scanlineLength = 0;
    size_t dataStart = 0;
    bool newStyle = false;
    int32_t rowsRead = 0;
    PixelWord lastPixel = 0;     // repeated by the old-style run markers
    std::vector<PixelWord> line;
};

}  // namespace VideoImage
