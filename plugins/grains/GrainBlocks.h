// The grain plug-in's two blocks: the 1120-byte parameter block kept with the scene element (little-endian,
// read and written at its offsets) and the work block: an 832-byte header and three 16 MiB picture buffers.
#pragma once

#include "framework/plugin_api/PlugInABI.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the blocks are little-endian and read in place");

namespace grain {

inline constexpr uint32_t kSignature = PlugCode("GRZT");
inline constexpr int32_t kVersion = 2;
inline constexpr int32_t kParameterBytes = 1120;
inline constexpr int32_t kVersion1Bytes = 60;
inline constexpr int32_t kHeaderBytes = 832;
inline constexpr int32_t kBufferBytes = 16 * 1024 * 1024;
inline constexpr int32_t kWorkBytes = kHeaderBytes + 3 * kBufferBytes;   // 50,332,480
inline constexpr int32_t kNameBytes = 1024;

// Answer of a frame or a custom object that cannot be had (its text names the image file).
inline constexpr int32_t kImageFileError = 35;

namespace param {
inline constexpr size_t kSignature = 0, kVersion = 4, kWidthFactor = 8, kDepthFactor = 16, kFlag = 24,
                        kSpacingX = 32, kHeightScale = 40, kSpacingZ = 48, kShape = 56, kCarried16 = 60,
                        kCarried32 = 64, kFileName = 68, kWidth = 1092, kHeight = 1096, kFirstFrame = 1100,
                        kLastFrame = 1104, kBlackLevel = 1108;
}  // namespace param

namespace work {
inline constexpr size_t kTime = 0, kStep = 8, kPrevious = 16, kCurrent = 24, kNext = 32, kMatrices = 40,
                        kFrame = 808, kFlags = 812, kNoFrame = 816;
// Which buffer holds the current, previous and next picture, and that picture's format (bits below); the
// address words that follow (820, 824, 828) are kept 0: the buffers sit at fixed offsets.
inline constexpr size_t kCurrentSlot = 817, kPreviousSlot = 818, kNextSlot = 819, kAddresses = 820;
inline constexpr uint8_t kSlotIndexMask = 0x03, kSlotAlpha = 0x04, kSlotOtherFormat = 0x08;
inline constexpr size_t Matrix(int n) { return kMatrices + size_t(n - 1) * 128; }   // n = 1 to 6
inline constexpr size_t Buffer(int index) { return size_t(kHeaderBytes) + size_t(index) * size_t(kBufferBytes); }
}  // namespace work

template <typename T>
T Field(const uint8_t* block, size_t offset) {
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}
template <typename T>
void SetField(uint8_t* block, size_t offset, T value) {
    std::memcpy(block + offset, &value, sizeof value);
}

void DefaultParameters(uint8_t block[kParameterBytes]);
void DefaultWorkHeader(uint8_t header[kHeaderBytes]);

// Checks the record's blocks, converts an old or other-order parameter block, asks the host for the sizes
// ('ALOC') when they differ and writes what is new. 0, the refused 'ALOC' answer, or 3 for a bad record.
int32_t EnsureBlocks(PluginInfoRec* header, bool resetParameters, bool resetWork);

// The file name of the parameter block with a terminator at its last byte at the latest.
void FileName(const uint8_t* block, char out[kNameBytes]);

}  // namespace grain
