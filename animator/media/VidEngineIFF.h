// IFF ILBM pictures, read only: indexed images of up to eight planes with a colour map, and 24-plane
// true-colour images whose extra planes are read as alpha.
#pragma once

#include "animator/media/VidEngine.h"
#include "framework/tarvik/FS_Path.h"

#include <string>
#include <vector>

namespace VideoImage {

// The file begins 'FORM', a size, 'ILBM'. False for a file it cannot read.
bool Vid_IsIFFFile(const FS_Path& path);

class Vid_EngineIFF final : public Vid_Engine {
public:
    // Write mode is refused (Vid_ExceptionX) before the file is touched. A file that is not 'FORM' ...
    // 'ILBM', chunks that pass the end of the file, sizes beyond 32767 and masking above 8 throw
    // Vid_ParsingX.
    Vid_EngineIFF(const FS_Path& path, int32_t mode);

    double GetFrameTime() override { return 1.0; }
    int32_t GetDepth() override { return planes; }
    int32_t GetAlphaDepth() override { return planes == 24 ? masking : 0; }
    int32_t GetFrameCount() override { return 1; }
    void GetBounds(FWRect& bounds) override { bounds = FWRect(0, 0, int16_t(width), int16_t(height)); }
    int32_t IsHighDynamicRange() override { return 0; }
    uint32_t GetCodecType() override { return FourCC("IFF "); }
    int32_t GetCodecVersion() override { return 1000; }
    void GetFormatName(FWString& name) override { name.Set("Interchange File Format"); }
    void SetBackgroundColor(const float*) override {}
    void SetBackgroundPixel(const uint8_t*) override {}
    void GetBackgroundColor(float colour[4]) override { colour[0] = colour[1] = colour[2] = colour[3] = 0.0f; }
    void GetBackgroundPixel(uint8_t pixel[4]) override { pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0; }
    void BeginRead(int32_t frame, int32_t pixelsPerRow) override;
    // Body data that ends early throws Vid_ParsingX.
    void ReadRows(void* destination, int32_t rows, int32_t rowBytes) override;
    void EndRead() override {}
    void SetPaletteColors(int32_t, const float (*)[4]) override {}
    void SetPaletteWords(int32_t, const PixelWord*) override {}
    void SetPalettePixels(int32_t, const uint8_t (*)[4]) override {}
    void BeginWrite(int32_t, int32_t, int32_t, float) override {}
    void WriteRows(const void*, int32_t, int32_t) override {}
    void EndWrite() override {}

private:
    uint8_t NextByte();
    void ReadPlaneRow(std::vector<uint8_t>& bits);

    std::string fileName;
    std::vector<uint8_t> file;
    int32_t width = 0, height = 0, planes = 0, masking = 0, compression = 0;
    size_t bodyStart = 0, bodyEnd = 0, at = 0;
    std::vector<PixelWord> colourMap;
    uint8_t alphaTable[256] = {};
    // ByteRun1 state: bytes left in a literal or repeat, and the repeated byte.
    uint32_t runLeft = 0;
    bool runLiteral = false;
    uint8_t runByte = 0;
    int32_t pixelsWanted = 0;
    int32_t rowsRead = 0;
    std::vector<PixelWord> row;
    std::vector<uint8_t> planeRow;
};

}  // namespace VideoImage
