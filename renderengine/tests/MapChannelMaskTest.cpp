// Channel bits of maps from their codes, kinds and override values.
#include <gtest/gtest.h>

#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Maps.h"

namespace {

TEST(MapChannelMask, CodesAndKindsGiveTheirBits) {
    struct Case {
        const char* name;
        void (*mask)(uint32_t, uint32_t*);
        uint32_t code;
        uint32_t bits;
    };
    const Case cases[] = {
        {"alpha 4 (bump)", Map_AlphaCodeMask, 4, 0},
        {"alpha 10", Map_AlphaCodeMask, 10, 0x1000000 | 0x20},
        {"alpha 13", Map_AlphaCodeMask, 13, 0},
        {"colour 1", Map_ColorCodeMask, 1, 0},
        {"colour 6", Map_ColorCodeMask, 6, 0x8},
        {"colour 9", Map_ColorCodeMask, 9, 0x40},
        {"kind 10 with 0x80", Map_KindMask, 10 | 0x80, 0x1 | 0x400000},
        {"kind 0", Map_KindMask, 0, 0},
        {"kind 25", Map_KindMask, 25, 0},
        {"kind 24", Map_KindMask, 24, 0x8000},
        {"kind 17 in a wider word", Map_KindMask, 0x1000 | 17, 0x80},
    };
    for (const Case& c : cases) {
        uint32_t bits = 0;
        c.mask(c.code, &bits);
        EXPECT_EQ(bits, c.bits) << c.name;
    }
}

TEST(MapChannelMask, OverrideGroupsAddBitsOnlyWhereValuesDiffer) {
    MapSwitches saved = gMapSwitches;
    AttributeBlock base{}, override{};
    override.word1 = 0x8000 | 0x4000 | 0x200 | 0x800;
    uint32_t bits = 0;
    Map_OverrideDifferenceMask(&base, &override, &bits);
    EXPECT_EQ(bits, 0x1u | 0x200000u);   // equal values: only the always-on group

    override.rgb4[1] = 0.5f;              // filter colour differs
    override.rgb5[0] = 0.25f;             // reflection colour differs
    bits = 0;
    Map_OverrideDifferenceMask(&base, &override, &bits);
    EXPECT_EQ(bits, 0x1u | 0x200000u | 0x8u | 0x10u);

    // Reflection maps off: the group is removed from the stored mask for good.
    gMapSwitches.reflectionMaps = false;
    bits = 0;
    Map_OverrideDifferenceMask(&base, &override, &bits);
    EXPECT_EQ(override.word1, 0x8000u | 0x4000u | 0x800u);
    gMapSwitches = saved;
    bits = 0;
    Map_OverrideDifferenceMask(&base, &override, &bits);
    EXPECT_EQ(bits & 0x10u, 0u);
}

}  // namespace
