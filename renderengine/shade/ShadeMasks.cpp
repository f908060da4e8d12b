// Channel bits of maps: which shading quantities a map may change, from its old-style codes, its new-style kind,
// or the override values that differ from the object's; and the engine's empty extension hooks.
#include <cstdint>

#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"


namespace {

constexpr uint32_t kSurfaceColour = 0x1, kAmbientFactor = 0x2, kSpecularColour = 0x4, kFilterColour = 0x8;
constexpr uint32_t kReflectionColour = 0x10, kAddedColour = 0x20, kDiffuseFactor = 0x40, kTranslucency = 0x80;
constexpr uint32_t kEdgeAttributes = 0x100, kFalloffAmount = 0x200, kSpecularShape = 0x10000;
constexpr uint32_t kRefractionIndex = 0x20000, kDiffuseExponent = 0x40000, kGlowColour = 0x80000;
constexpr uint32_t kGlowThreshold = 0x100000, kAlpha = 0x200000, kOpacity = 0x400000;
constexpr uint32_t kBrightnessThreshold = 0x800000, kLuminosity = 0x1000000, kFalloffExponent = 0x2000000;

bool Differ(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return true;
    return false;
}

}  // namespace

void Map_AlphaCodeMask(uint32_t alphaCode, uint32_t* bits) {
    static constexpr uint32_t kByCode[13] = {0, 0, 0, kAlpha, 0, kSurfaceColour, kAmbientFactor, kSpecularColour,
                                             kReflectionColour, kOpacity, kLuminosity | kAddedColour,
                                             kEdgeAttributes, kDiffuseFactor};
    if (alphaCode < 13) *bits |= kByCode[alphaCode];
}

void Map_ColorCodeMask(uint32_t colourCode, uint32_t* bits) {
    static constexpr uint32_t kByCode[10] = {0, 0, kSurfaceColour, kAmbientFactor, kSpecularColour,
                                             kReflectionColour, kFilterColour, kAddedColour, kEdgeAttributes,
                                             kDiffuseFactor};
    if (colourCode < 10) *bits |= kByCode[colourCode];
}

void Map_KindMask(uint32_t kindWord, uint32_t* bits) {
    static constexpr uint32_t kByKind[25] = {
        0, 0, 0, kOpacity, kOpacity, kBrightnessThreshold, kLuminosity, kAlpha, kGlowThreshold, kGlowColour,
        kSurfaceColour, kDiffuseFactor, kAmbientFactor, kSpecularColour, kReflectionColour, kFilterColour,
        kAddedColour, kTranslucency, 0x400, 0x2000, 0x800, 0x1000, kFalloffAmount, 0x4000, 0x8000};
    if ((kindWord & 0x80) != 0) *bits |= kOpacity;
    uint32_t kind = kindWord & 0x3F;
    if (kind < 25) *bits |= kByKind[kind];
}

// The shader host's name for the kind bits.
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord) { Map_KindMask(uint32_t(mapKindWord), attributeWord); }

void Map_OverrideDifferenceMask(const AttributeBlock* base, AttributeBlock* override, uint32_t* bits) {
    uint32_t g = override->word1;
    if (!gMapSwitches.diffuseMaps) g &= ~0x20u;
    if (!gMapSwitches.transparencyMaps) g &= ~(0x800u | 0x100u | 0x80u);
    if (!gMapSwitches.specularMaps) g &= ~0x2000u;
    if (!gMapSwitches.luminosityMaps) g &= ~0x100u;
    if (!gMapSwitches.reflectionMaps) g &= ~0x200u;
    override->word1 = g;
    const AttributeBlock& b = *base;
    const AttributeBlock& o = *override;
    auto group = [&](uint32_t bit, bool differs, uint32_t add) {
        if ((g & bit) != 0 && differs) *bits |= add;
    };
    group(0x8000, true, kSurfaceColour | kAlpha);
    group(0x4000, Differ(o.rgb2, b.rgb2, 3), kAmbientFactor);
    group(0x2000, Differ(o.rgb3, b.rgb3, 3), kSpecularColour);
    group(0x2000, o.alpha3 != b.alpha3, kBrightnessThreshold);
    group(0x1000, o.value1 != b.value1, kSpecularShape);
    group(0x800, Differ(o.rgb4, b.rgb4, 3), kFilterColour);
    group(0x800, o.alpha4 != b.alpha4, kOpacity);
    group(0x400, o.value2 != b.value2, kRefractionIndex);
    group(0x200, Differ(o.rgb5, b.rgb5, 3), kReflectionColour);
    group(0x100, Differ(o.rgb6, b.rgb6, 3), kAddedColour);
    group(0x100, o.alpha6 != b.alpha6, kLuminosity);
    group(0x80, o.value4 != b.value4, kFalloffExponent);
    group(0x40, Differ(o.rgb7, b.rgb7, 3) || o.alpha7 != b.alpha7, kEdgeAttributes);
    group(0x20, Differ(o.rgb8, b.rgb8, 3), kDiffuseFactor);
    group(0x10, o.value5 != b.value5, kDiffuseExponent);
    group(0x8, o.value6 != b.value6, kSpecularShape);
}

void Hook_AmbientShaderFile(EngineFile*) {}
void Hook_LightShaderFile(LightRecord*, EngineFile*) {}
void Hook_SpecialMapName(RenderGroup*, void*) {}
void Hook_FrameStart() {}
void Hook_FrameEnd() {}
void Hook_ReadItem(RenderGroup*, void*) {}
