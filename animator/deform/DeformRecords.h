// The records every deformer command points to: the deformer settings (the 544-byte 'DCLS' image), the
// region data (the 392-byte 'RCLS' image), the command record header and the point record.
//
// The settings and region records have exactly the byte layout of their blob chunks (in native order), so
// the blob walk hands the chunk contents to the kernels where they lie. Pointers never sit inside them: the
// 'DCLS' word at 540 holds the offset of the deformer's 'WORK' content within its blob (0 for none), and the
// kernels receive the resolved work pointer beside the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t Deform_Code(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// ---- Results ----
enum DeformResultCode : int32_t {
    kDeformOk = 0,
    kDeformFailed = 1,            // bad type number, or a host failure
    kDeformNoWorkMemory = 2,      // the private work data could not be allocated
    kDeformNotHandled = 3,        // a command the kind does not answer
    kDeformBadChunk = 7,          // a chunk tag, length or record that does not fit
    kDeformBadVersion = 8,        // a blob whose version word is not 4
    kDeformDragTaken = 9,
    kDeformPickHit = 10,
};

inline constexpr int16_t kDeformProtocolVersion = 4;
inline constexpr int32_t kDeformFormatVersion = 4;
inline constexpr int16_t kDeformTypeCount = 12;

enum DeformType : int16_t {
    kDeformScale = 0, kDeformShear = 1, kDeformTwist = 2, kDeformTaper = 3, kDeformBend = 4, kDeformBulge = 5,
    kDeformWaveLinear = 6, kDeformWaveCircular = 7, kDeformStretch = 8, kDeformBezier = 9, kDeformBezierII = 10,
    kDeformKnochen = 11,
};

// ---- Deformer settings: 544 bytes, the 'DCLS' image ----
inline constexpr std::size_t kDeformSettingsBytes = 544;
inline constexpr std::size_t kDeformParameterBytes = 508;
// Flag word: bits 0-5 pick the sides of the region box that limit the deformer.
inline constexpr int32_t kDeformBoxBits = 0x3F;
inline constexpr int32_t kDeformAxisBitsMask = 0x1F80;   // bits 7-12

struct DeformerSettings {
    int32_t entryId;          // 0: the deformer's channel folder
    int32_t nameId;           // 4: channel-name id of the folder's name
    int16_t type;             // 8
    uint8_t zero10[6];        // 10
    double amount;            // 16: the type's own unit (percent, degrees, scene units)
    int8_t axis;              // 24: 0 x, 1 y, 2 z, -1 no single axis
    uint8_t enable[3];        // 25: x, y, z
    int32_t flags;            // 28
    uint8_t parameters[kDeformParameterBytes];   // 32: the type's fields, the rest zero
    uint32_t workOffset;      // 540: offset of the 'WORK' content within the blob, 0 for none
};
static_assert(sizeof(DeformerSettings) == kDeformSettingsBytes, "DeformerSettings must equal the DCLS image");
static_assert(offsetof(DeformerSettings, amount) == 16 && offsetof(DeformerSettings, axis) == 24 &&
              offsetof(DeformerSettings, flags) == 28 && offsetof(DeformerSettings, parameters) == 32 &&
              offsetof(DeformerSettings, workOffset) == 540);

// Typed access to the parameter area by the offsets of the 'DCLS' record (32 is the first parameter byte).
inline double Deform_ParamDouble(const DeformerSettings& s, std::size_t dclsOffset) {
    double v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + dclsOffset, 8);
    return v;
}
inline void Deform_SetParamDouble(DeformerSettings& s, std::size_t dclsOffset, double v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + dclsOffset, &v, 8);
}
inline int16_t Deform_ParamInt16(const DeformerSettings& s, std::size_t dclsOffset) {
    int16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + dclsOffset, 2);
    return v;
}
inline void Deform_SetParamInt16(DeformerSettings& s, std::size_t dclsOffset, int16_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + dclsOffset, &v, 2);
}
inline uint8_t Deform_ParamByte(const DeformerSettings& s, std::size_t dclsOffset) {
    return reinterpret_cast<const uint8_t*>(&s)[dclsOffset];
}
inline void Deform_SetParamByte(DeformerSettings& s, std::size_t dclsOffset, uint8_t v) {
    reinterpret_cast<uint8_t*>(&s)[dclsOffset] = v;
}

// Parameter fields per type, as 'DCLS' offsets.
namespace deform_param {
inline constexpr std::size_t kTaperEaseIn = 32, kTaperEaseOut = 33;
inline constexpr std::size_t kBendMode = 32;
inline constexpr std::size_t kBulgeMode = 32;
inline constexpr std::size_t kWaveLinearWaves = 32, kWaveLinearPhase = 40, kWaveLinearMode = 48;
inline constexpr std::size_t kWaveCircularWaves = 32;
inline constexpr std::size_t kStretchSourceLow = 32, kStretchSourceHigh = 56, kStretchMatrix = 80,
                             kStretchInverse = 208, kStretchSoftness = 336, kStretchCaptured = 344;
inline constexpr std::size_t kKnochenBoneCount = 288;
inline constexpr std::size_t kBezierIISegments = 529;
}  // namespace deform_param

// ---- Region data: 392 bytes, the 'RCLS' image ----
inline constexpr std::size_t kDeformRegionBytes = 392;

struct DeformRegionData {
    int32_t regionId;         // 0: the region's channel folder
    uint8_t name[36];         // 4: counted string; not carried in blobs
    double position[3];       // 40
    double angles[3];         // 64: degrees about x, y, z
    double low[3];            // 88: box corners in region coordinates
    double high[3];           // 112
    double matrix[16];        // 136: region to element coordinates, row vectors
    double inverse[16];       // 264
};
static_assert(sizeof(DeformRegionData) == kDeformRegionBytes, "DeformRegionData must equal the RCLS image");
static_assert(offsetof(DeformRegionData, position) == 40 && offsetof(DeformRegionData, low) == 88 &&
              offsetof(DeformRegionData, matrix) == 136 && offsetof(DeformRegionData, inverse) == 264);

// ---- Command records ----
// Common callback and command callback: (code or selector, record size in bytes, record).
using DeformCallback = int32_t (*)(uint32_t code, int32_t size, void* record);

struct DeformCommandHeader {
    DeformCallback common;    // null in the render engine
    void* host;               // the Deformation; null in the render engine and in 'DDSZ'
    int16_t version;          // kDeformProtocolVersion
};

// 'DFRM': deform one point in place (region coordinates).
struct DeformPointRecord {
    DeformCommandHeader header;
    DeformerSettings* settings;
    const DeformRegionData* region;
    double* point;
    void* work;               // the deformer's private work data, resolved beside the settings; may be null
};
