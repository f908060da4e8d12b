// The image engine interface: one open image or movie file read or written frame by frame in 32-bit pixel
// words, the writer settings base, the engines' exception family and the row conversions for display.
#pragma once

#include "framework/tarvik/Env_Exception.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace VideoImage {

// Four-character codes as the big-endian number of their bytes.
constexpr uint32_t FourCC(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// Pixel word 0xAARRGGBB; in memory the bytes are blue, green, red, alpha.
using PixelWord = uint32_t;

// Images are described by 16-bit rectangles: nothing wider or higher than this is opened.
inline constexpr int32_t kVid_MaxImageSide = 32767;

enum VidMode : int32_t { kVid_Read = 0, kVid_Write = 1 };

// The message of each exception is its class name; detail() says what was wrong and where, for logs and
// tests (empty when the thrower had nothing to add).
class Vid_ExceptionX : public Env_ExceptionX {
public:
    Vid_ExceptionX() = default;
    explicit Vid_ExceptionX(std::string detail) : detailText(std::move(detail)) {}
    const char* name() const override { return "Vid_ExceptionX"; }
    const std::string& detail() const { return detailText; }

private:
    std::string detailText;
};
class Vid_ParsingX : public Vid_ExceptionX {
public:
    using Vid_ExceptionX::Vid_ExceptionX;
    const char* name() const override { return "Vid_ParsingX"; }
};
class Vid_QuickTimeX : public Vid_ExceptionX {
public:
    using Vid_ExceptionX::Vid_ExceptionX;
    const char* name() const override { return "Vid_QuickTimeX"; }
};
class Vid_QuickTimeCancelX : public Vid_ExceptionX {
public:
    using Vid_ExceptionX::Vid_ExceptionX;
    const char* name() const override { return "Vid_QuickTimeCancelX"; }
};

// One open file in one mode. Reading operations on a write-mode engine answer 0 or do nothing; writing
// operations on a read-mode engine do nothing.
class Vid_Engine {
public:
    virtual ~Vid_Engine() = default;
    virtual double GetFrameTime() = 0;                                   // seconds
    virtual int32_t GetDepth() = 0;                                      // bits per pixel, alpha included
    virtual int32_t GetAlphaDepth() = 0;
    virtual int32_t GetFrameCount() = 0;
    virtual void GetBounds(FWRect& bounds) = 0;
    virtual int32_t IsHighDynamicRange() = 0;                            // 1: alpha holds a shared exponent
    virtual uint32_t GetCodecType() = 0;
    virtual int32_t GetCodecVersion() = 0;
    virtual void GetFormatName(FWString& name) = 0;
    virtual void SetBackgroundColor(const float colour[4]) = 0;          // blue, green, red, alpha 0.0-1.0
    virtual void SetBackgroundPixel(const uint8_t pixel[4]) = 0;         // memory order
    virtual void GetBackgroundColor(float colour[4]) = 0;
    virtual void GetBackgroundPixel(uint8_t pixel[4]) = 0;
    virtual void BeginRead(int32_t frame, int32_t pixelsPerRow) = 0;     // frames from 1
    virtual void ReadRows(void* destination, int32_t rows, int32_t rowBytes) = 0;
    virtual void EndRead() = 0;
    virtual void SetPaletteColors(int32_t count, const float (*colours)[4]) = 0;
    virtual void SetPaletteWords(int32_t count, const PixelWord* words) = 0;
    virtual void SetPalettePixels(int32_t count, const uint8_t (*pixels)[4]) = 0;
    virtual void BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime) = 0;
    virtual void WriteRows(const void* source, int32_t rows, int32_t rowBytes) = 0;
    virtual void EndWrite() = 0;
};

// Writer settings of one format.
class Vid_Compressor {
public:
    virtual ~Vid_Compressor() = default;
    virtual int32_t GetVersion() = 0;
    virtual void SetDefaults() = 0;
    virtual bool RunSettingsDialog(bool singleImage) = 0;   // true when the user confirmed settings
    virtual void SetFrameRate(double framesPerSecond) = 0;
};

// Row conversions for display, in place (modes 1-9; any other mode does nothing). With a background pixel
// the colour is first composited over it (mode 6 never composites); every converted pixel gets alpha 0.
void Image_ConvertRows(void* pixels, int32_t rowBytes, int32_t width, int32_t rows, int32_t mode,
                       const PixelWord* background);
void Image_ConvertRows(void* pixels, int32_t rowBytes, int32_t width, int32_t rows, int32_t mode);

// Float colour byte conversions: to a byte multiplies by 255 and truncates (clamped to 0-255).
uint8_t Vid_ColorToByte(float value);
float Vid_ByteToColor(uint8_t value);

}  // namespace VideoImage
