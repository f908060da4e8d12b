// The shape plug-in's two blocks: the 688-byte parameter block kept with the scene element and the work block
// (792-byte header and the vertex index grid), their field offsets, defaults, byte-order conversion, and the
// check that every handler runs before it trusts them.
//
// Both blocks are byte-exact little-endian records (the host stores the parameter block in project files), so
// fields are read and written at their offsets, never through an overlaid struct.
#pragma once

#include "framework/plugin_api/PlugInABI.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the blocks are little-endian and read in place");

namespace shape {

inline constexpr uint32_t kSignature = PlugCode("SHP2");
inline constexpr int32_t kVersion = 3;
inline constexpr int32_t kParameterBytes = 688;
inline constexpr int32_t kWorkHeaderBytes = 792;

// Parameter block offsets (the names the generators use).
namespace param {
inline constexpr size_t kSignature = 0, kVersion = 4, kVertexCapacity = 24, kGridRowLength = 28;
inline constexpr size_t kKind = 32, kNameGroup = 33, kGroupAttribute = 34, kTextured = 35, kStickMode = 37,
                        kBallMode = 38, kFaces = 39;
inline constexpr size_t kStickLatitude = 40, kStickLongitude = 44;   // + 8: render
inline constexpr size_t kStickRadius = 56;
inline constexpr size_t kBallLatitude = 64, kBallLongitude = 68;     // + 8: render
inline constexpr size_t kBallRadius = 80;
inline constexpr size_t kStickColour = 88, kBallColour = 92, kFaceColour = 96;
inline constexpr size_t kPlaneWidth = 104, kPlaneHeight = 112, kPlaneDivisions = 120, kPlaneOrientation = 128;
inline constexpr size_t kCubeX = 136, kCubeY = 144, kCubeZ = 152, kCubeDivisions = 160;
inline constexpr size_t kCylinderHeight = 168, kCylinderRadius = 176, kCylinderLatitude = 184,
                        kCylinderLongitude = 188, kCylinderAxis = 200, kCylinderEnds = 201;
inline constexpr size_t kConeHeight = 208, kConeRadius = 216, kConeLatitude = 224, kConeLongitude = 228,
                        kConeDirection = 240, kConeBase = 241;
inline constexpr size_t kSphereRadius = 248, kSphereLatitude = 256, kSphereLongitude = 260, kHemisphere = 272,
                        kHemisphereClosed = 273, kSpherePole = 274;
inline constexpr size_t kTorusRing = 280, kTorusSection = 288, kTorusRingDivisions = 296,
                        kTorusSectionDivisions = 300, kTorusAxis = 312;
inline constexpr size_t kTubeHeight = 320, kTubeInner = 328, kTubeOuter = 336, kTubeLatitude = 344,
                        kTubeLongitude = 348, kTubeAxis = 360;
inline constexpr size_t kRockRadius = 368, kRockSmoothness = 376, kRockSeed = 384, kRockDetail = 388;
inline constexpr size_t kGeodesicRadius = 392, kGeodesicEccentricity = 400, kGeodesicFrequency = 408,
                        kGeodesicClass = 412, kGeodesicSolid = 413, kGeodesicWhole = 414, kBuckyball = 415;
inline constexpr size_t kPolyhedronScale = 416, kPolyhedronNumber = 424;
inline constexpr size_t kCapsuleLength = 432, kCapsuleRadius = 440, kCapsuleLatitude = 448,
                        kCapsuleLongitude = 452, kCapsuleAxis = 464, kCapsuleCaps = 465;
inline constexpr size_t kTeapotScale = 472, kTeapotDetail = 480;     // + 4: render
inline constexpr size_t kHemisphereAngle = 488;
}  // namespace param

// Work block offsets.
namespace work {
inline constexpr size_t kPointMatrix = 0, kNormalMatrix = 128, kReferenceMatrix = 256;
// The fourth of the six matrix slots is not used by any generator; it holds the instance's channel handles, so
// that two shapes of one program never share them.
inline constexpr size_t kChannelHandles = 384;
inline constexpr size_t kTime = 768, kFrame = 784, kGroupFlags = 788, kGrid = 792;
}  // namespace work

enum ShapeKind : uint8_t {
    kPlane = 0, kCube, kCylinder, kCone, kSphere, kTorus, kTube, kCapsule, kTeapot, kRock, kGeodesic, kPolyhedron
};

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

// Fills a 688-byte block with the defaults (a plane of 4 and 20 divisions, faces on, no sticks or balls).
void DefaultParameters(uint8_t* block);
// Fills the 792-byte work header: identity matrices, time, frame and flags 0.
void DefaultWork(uint8_t* block);
// Converts a block written in the other byte order: every int32 and float64 field from 8 to 495 is reversed,
// bytes, colours and reserved bytes stay; then 'SHP2' and version 3 are written in native order.
void SwapParameterBlock(uint8_t* block);

// Upper limits on detail counts beyond the dialog's lower limits: a block from a project file can hold any
// number, and the work block and scratch memory they size must stay reasonable.
inline constexpr int32_t kMaxDivisions = 65536;
inline constexpr int64_t kMaxVertexCapacity = int64_t(1) << 24;   // grid entries (64 MiB of work block)
inline constexpr int32_t kMaxTeapotDetail = 256;
inline constexpr int32_t kMaxRockDetail = 10;
inline constexpr int32_t kMaxGeodesicFrequency = 512;

// Whether the detail counts of the block's kind and of its sticks and balls lie within the dialog's lower
// limits and the caps above (both preview and render fields).
bool CountsValid(const uint8_t* block);
// The number of grid entries the block's kind, sticks and balls need (computed in 64 bits), raised to even.
int64_t VertexCapacity(const uint8_t* block);

// The shared check of a record's blocks. The parameter block is accepted (converted from the other byte order
// when needed) or replaced by defaults; the work block is kept unless reset is asked or it is too small. When a
// size is wrong the host is asked for both blocks ('ALOC') and the header words are updated. Returns 0; 3 when
// the block's counts are out of range (nothing is asked of the host); the host's answer when 'ALOC' fails, or
// 1 when the host answered with smaller blocks than asked. Nothing is written past the sizes of the header.
int32_t CheckBlocks(PluginInfoRec* header, bool resetWork);

}  // namespace shape
