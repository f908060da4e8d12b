// The surface attribute record of groups, materials and texture maps, on its own so that records
// holding one need not see the other file records. Its layout is fixed to the byte (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

using ByteColour = uint8_t[4];   // alpha, red, green, blue

// Payload of "GATR", "TATR" and "BATR". Fields are named by their place in the record.
struct SurfaceAttributes {
    uint16_t flags;               // 0x2200; 0x7FFF for map attributes
    uint8_t pad2[2];
    ByteColour baseColour;
    ByteColour colour3;
    ByteColour specularColour;    // a highlight exists when its red, green or blue is non-zero
    float specularExponent;
    ByteColour colour7;
    float factor8;
    ByteColour colour9;
    ByteColour colour10;
    float factor11;
    float factor12;
    ByteColour colour13;
    ByteColour colour14;
    float factors15[7];           // factors15[1] is the specular factor
    uint16_t flags22;
    uint8_t pad23[2];
    ByteColour colour24;
    float factor25;
    ByteColour colour26;
    float factors27[6];
    float factor33;
    float memoryFactors[2];       // in memory only: the chunks do not store them
};
inline constexpr std::size_t kSurfaceAttributesBytes = 132;
static_assert(sizeof(SurfaceAttributes) == kSurfaceAttributesBytes);
static_assert(offsetof(SurfaceAttributes, baseColour) == 4);
static_assert(offsetof(SurfaceAttributes, specularExponent) == 16);
static_assert(offsetof(SurfaceAttributes, factors15) == 52);
static_assert(offsetof(SurfaceAttributes, flags22) == 80);
static_assert(offsetof(SurfaceAttributes, colour24) == 84);
static_assert(offsetof(SurfaceAttributes, factors27) == 96);
static_assert(offsetof(SurfaceAttributes, factor33) == 120);
