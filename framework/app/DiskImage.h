// Pictures decoded from resources and native image files, and the process-wide cache that shares them.
//
// Sections: the image and its decoders (Mac pictures, icons and patterns, native image frames), the
// cache. Every decoder reads through a big-endian FWStream and checks each size, count, rectangle and
// offset against the data: damaged data ends the decode with a stream exception or with
// DiskImageDamagedX, never with a read or write outside a buffer.
#pragma once

#include "framework/app/ImageBuffer.h"
#include "framework/util/FWException.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWStream.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <memory>
#include <vector>

// Four-character codes as big-endian 32-bit values.
constexpr uint32_t FW_FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// The 32-bit value 0xAARRGGBB of a framework colour (memory order blue, green, red, alpha).
constexpr uint32_t FW_MakeColor32(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Thrown when a DiskImage cannot be built from its resource.
class DiskImageAllocateFailureX {
public:
    virtual ~DiskImageAllocateFailureX() = default;
};

// Thrown by the decoders when a picture's own numbers contradict each other or its data (a row wider than
// its row bytes, an image too large to hold, ...). Truncated data throws the stream's exceptions instead.
class DiskImageDamagedX : public FWException {
public:
    explicit DiskImageDamagedX(const char* what) : FWException(what) {}
};

// An (red, green, blue) entry of a decoder's colour table.
struct PictColor {
    uint8_t red = 0, green = 0, blue = 0;
};
using PictColorTable = std::vector<PictColor>;

// The pixel-map header of a bits opcode, a cursor or a colour icon.
struct PictPixMapHeader {
    bool isPixMap = false;         // bit 15 of row bytes; clear for a plain 1-bit bitmap
    uint16_t rowBytes = 0;         // as stored, flag bits included
    FWRect bounds;
    int32_t width = 0, height = 0;
    int16_t packType = 0;          // 1 unpacked, 2 packed RGB without pad, 3 PackBits, 4 PackBits planes
    int16_t pixelSize = 1;
    int16_t componentCount = 1;
};

// How a byte count is read before a packed row.
enum class PictCountKind { Byte, Word };

// Largest number of pixels a decoded picture may have (a damaged size must not allocate gigabytes).
inline constexpr int64_t kDiskImageMaxPixels = int64_t(1) << 26;

// A picture decoded into 32-bit image-buffer storage.
class DiskImage : public ImageBuffer {
public:
    DiskImage();
    explicit DiskImage(const FWString& fileName);
    // Decodes the resource at once; throws DiskImageAllocateFailureX when there is none, and passes the
    // decoders' exceptions on.
    DiskImage(int32_t resourceId, uint32_t resourceType);
    ~DiskImage() override;
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    // Resource case when resourceId != 0 or the type is 'OVPV', else frame frameIndex (from 0) of the
    // native image file, or the frame at fileOffset when that is above 0. False when the resource is
    // missing or the picture is not one this reader takes (a picture that is not PICT version 2).
    bool Load(int32_t frameIndex, int32_t fileOffset);
    void SetFileName(const FWString& name);
    void SetResourceId(int32_t id);

    // The shared image for (id, type), decoded on first use; null when it cannot be built.
    static DiskImage* Acquire(int32_t resourceId, uint32_t resourceType);
    // Gives back one reference; images that did not come from the cache (and null) are left alone.
    static void Release(DiskImage* image);
    // Number of images in the cache (for tests and leak checks).
    static int32_t CacheSize();

    // ---- pixel access (32-bit values 0xAARRGGBB, top row first) ----
    bool HasStorage() const { return pixels != nullptr; }
    uint32_t* PixelRow(int32_t row) { return reinterpret_cast<uint32_t*>(pixels + size_t(row) * size_t(rowBytes)); }
    uint32_t Pixel(int32_t row, int32_t column) const {
        return reinterpret_cast<const uint32_t*>(pixels + size_t(row) * size_t(rowBytes))[column];
    }
    // Sets the bounds and allocates zeroed 32-bit storage without a mask; an empty rectangle leaves no
    // storage. Throws DiskImageDamagedX for a rectangle wider or higher than 32767 pixels or of more
    // than kDiskImageMaxPixels pixels.
    void AllocateStorage(const FWRect& newBounds);
    bool HasMask() const { return mask != nullptr; }

    // ---- fields ----
    int32_t resourceId = 0;
    uint32_t resourceType = FW_FourCC("****");
    int32_t fileDepth = 0;
    FWDynamicString fileName;
    int32_t channelMode = 0;       // 0 none, 1 grey, 2 red, 3 green, 4 blue, 5 alpha as grey
    uint8_t matte = 0;
    uint8_t useOwnBackground = 0;
    FWColor32 ownBackground;
    FWColor32 fileBackground;
    uint8_t channelAsGrey = 0;

    // ---- PICT pictures ----
    void ReadPicture(FWStream& stream);
    static PictPixMapHeader ReadPixMapHeader(FWStream& stream, bool withBaseAddress);
    static void ReadColorTable(FWStream& stream, PictColorTable* table, int32_t pixelSize, bool indexByValue);
    static void SkipPixelData(FWStream& stream, const PictPixMapHeader& header);
    void DrawPixelData(FWStream& stream, const FWRect& destination, const PictPixMapHeader& header,
                       const PictColorTable& table, std::vector<uint8_t>& rowBuffer);
    static void UnpackBits(FWStream& stream, uint8_t* row, size_t rowSize, PictCountKind kind);
    static void UnpackWords(FWStream& stream, uint8_t* row, size_t rowSize, PictCountKind kind);
    static void SkipPackedRow(FWStream& stream, PictCountKind kind);
    static void ScatterPlane(size_t count, const uint8_t* plane, uint8_t* destination);
    static void SkipCountedString(FWStream& stream);

    // ---- icons and patterns ----
    void ReadIconBits(FWStream& stream, int32_t size);
    void ReadIcon8(FWStream& stream, int32_t size);
    void ReadIcon4(FWStream& stream, int32_t size);
    void ApplyMaskBits(const uint8_t* maskBytes, size_t maskLength, int32_t maskRowBytes);
    void ReadColorIcon(FWStream& stream);
    void ReadPattern(FWStream& stream);

    // ---- native image frames and 'argb' ----
    void ReadFrame(FWStream& stream, bool allocate);
    static void SkipFrame(FWStream& stream);
    bool ReadPalette(FWStream& stream, int32_t count);
    void ReadArgb(FWStream& stream);
    void DecodeRuns(FWStream& stream, int64_t pixelCount, int32_t valueForm);
    void TransformPixel(uint8_t* bgra) const;
    static void CompositeOver(uint8_t* bgra, FWColor32 background);

private:
    void DecodeResource(FWStream& stream);
    // Decodes rows of indexed (1, 2, 4, 8), 16- and 32-bit pixels of a colour icon or pattern; only red,
    // green and blue are written.
    void DecodeIconRows(FWStream& stream, int32_t rowBytes, int32_t pixelSize, const PictColorTable& table);
    void StorePixel(const uint8_t* bgra);

    std::vector<uint32_t> palette;   // the frame being decoded only
    int64_t storePosition = 0;       // pixels stored by DecodeRuns so far
    bool runsCompressed = true;      // false: the frame's elements are stored one by one
};

// The Mac system colour tables of the 8-bit and 4-bit icons, built on first use.
void FW_InitIconColorTables();
uint32_t FW_IconColor8(uint8_t index);
uint32_t FW_IconColor4(uint8_t index);
