// Group attributes and render flags: the float attribute block, the flags each group record sets, the
// group's camera transforms, and the final flags and shading needs worked out when a group is settled.
//
// Sections: attribute block; record effects; transforms; settling.
#include <cmath>
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Scal.h"
#include "renderengine/control/World.h"

namespace {

inline bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }
inline void Put(uint32_t& word, int bit, bool on) {
    if (on) word |= 1u << bit;
    else word &= ~(1u << bit);
}

void Colour(float rgb[3], const uint8_t colour[4]) {
    for (int i = 0; i < 3; ++i) rgb[i] = ByteToUnit[colour[i + 1]];
}
void Clear(float rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0.0f; }
bool AnyPositive(const float rgb[3]) { return rgb[0] > 0.0f || rgb[1] > 0.0f || rgb[2] > 0.0f; }
bool AnyNonZero(const float rgb[3]) { return rgb[0] != 0.0f || rgb[1] != 0.0f || rgb[2] != 0.0f; }
bool AllOne(const float rgb[3]) { return rgb[0] == 1.0f && rgb[1] == 1.0f && rgb[2] == 1.0f; }

// A shader entry's flags and needs are the attribute bits its library answered with.
uint32_t ShaderFlags(const MapListHeader* entry) {
    return reinterpret_cast<const ShaderInstance*>(entry)->call.attributeWord;
}

double Determinant3(const double m[16]) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

}  // namespace

// --- Attribute block ----------------------------------------------------------------------------------------------

void GRPR_ConvertAttributes(const AttributeRecord& r, AttributeBlock* b) {
    // The record's fields in stream order: colours 6, 7, 8, 9 and 10 are bytes1, colour6, colour7, colour8 and
    // bytes2; factor 12 is factor5; factors 5 to 11 are values7, 13 to 21 values9.
    const uint8_t* colour6 = r.bytes1;
    const uint8_t* colour7 = r.colour6;
    const uint8_t* colour8 = r.colour7;
    const uint8_t* colour9 = r.colour8;
    const uint8_t* colour10 = r.bytes2;
    Colour(b->rgb1, r.colour1);
    Colour(b->rgb2, r.colour2);
    Colour(b->rgb3, r.colour3);
    Colour(b->rgb4, r.colour4);
    Colour(b->rgb5, r.colour5);
    Colour(b->rgb7, colour7);
    Colour(b->rgb6, colour6);
    Colour(b->rgb8, colour8);
    Colour(b->rgb9, colour9);
    Colour(b->rgb10, colour10);
    b->alpha1 = ByteToUnit[r.colour1[0]];
    b->alpha4 = ByteToUnit[r.colour4[0]];
    b->alpha7 = ByteToUnit[colour7[0]];
    b->alpha3 = ByteToUnit[r.colour3[0]];
    b->alpha6 = ByteToUnit[colour6[0]];
    b->alpha10 = ByteToUnit[colour10[0]];
    b->value1 = r.factor1;
    b->value2 = r.factor2 > 1.0f ? r.factor2 : 1.0f;   // also 1.0 for a value that is not a number
    b->value5 = std::fabs(r.values7[0]);
    b->value6 = std::fabs(r.values7[1]);
    b->value19 = r.values9[6];
    b->value7 = r.values7[2];
    b->value8 = r.values7[3];
    b->value9 = r.values7[4];
    b->value10 = r.values7[5];
    b->value11 = r.values7[6];
    b->value12 = r.factor5;
    b->value4 = r.factor4;
    b->value13 = r.values9[0];
    b->value14 = r.values9[1];
    b->value15 = r.values9[2];
    b->value16 = r.values9[3];
    b->value17 = r.values9[4];
    b->value18 = r.values9[5];
    b->word1 = uint16_t(r.kindWord);
    b->word2 = uint16_t(r.word2);
    b->alpha2 = ByteToUnit[r.colour2[0]];
    b->value20 = r.values9[7];
    b->value21 = r.values9[8];

    const FrameSettings& f = gFrame;
    if (!f.feature1) {
        Clear(b->rgb8);
        b->value13 = 0.0f;
    }
    if (!f.transparencies) {
        Clear(b->rgb4);
        b->value4 = 0.0f;
        b->alpha4 = 1.0f;
    }
    if (!f.feature3) {
        Clear(b->rgb3);
        b->value14 = 0.0f;
    }
    if (!f.feature4) {
        Clear(b->rgb6);
        b->value17 = 0.0f;
        b->alpha6 = 0.0f;
    }
    if (!f.feature5) {
        Clear(b->rgb9);
        b->value18 = 0.0f;
    }
    if (!f.reflections) {
        Clear(b->rgb5);
        b->value15 = 0.0f;
    }
}

// --- Record effects -------------------------------------------------------------------------------------------------

void GRPR_ApplyObjectFlags(RenderGroup* g, const GroupInfoRecord& info) {
    const FrameSettings& f = gFrame;
    uint32_t w = info.renderFlags;
    Put(g->renderFlags, 17, !Bit(w, 31));
    static const int kCopied[][2] = {{15, 11}, {24, 10}, {28, 18}, {21, 25}, {22, 26}, {23, 27}, {16, 13}};
    for (const auto& pair : kCopied) Put(g->renderFlags, pair[1], Bit(w, pair[0]));
    static const int kInverted[][2] = {{11, 3}, {8, 0}, {10, 1}, {9, 2}};
    for (const auto& pair : kInverted) Put(g->renderFlags, pair[1], !Bit(w, pair[0]));
    Put(g->mapFlags, 26, Bit(w, 6));
    Put(g->mapFlags, 27, Bit(w, 5));
    Put(g->shadeFlags, 8, gWorld.fogType != 0 && !Bit(w, 19));
    Put(g->shadeFlags, 24, f.rtReflections && Bit(w, 7));
    Put(g->shadeFlags, 25, f.rtReflections && Bit(w, 13));
    Put(g->shadeFlags, 26, f.rtRefractions && Bit(w, 12));
    g->facing = Bit(w, 18) ? (Bit(w, 17) ? 1 : 2) : 0;
    uint32_t n = w & 7;
    uint32_t grid = f.grid;
    if (f.subSampling && n != 0) {
        grid >>= n;
        if (grid < f.samplingDivisor) grid = f.samplingDivisor;
    }
    g->aaGrid = grid;
    g->aaGridFloat = float(grid);
}

void GRPR_ApplyObjectInfo(RenderGroup* g, const GroupInfoRecord& info) {
    g->childWord = uint32_t(info.trailingWord1);
    g->childCount = uint32_t(info.trailingWord2);
    Rec_CopyMatrix4d(info.matrix1, g->transform);
    Rec_CopyMatrix4d(info.matrix1, g->blurTransform);
    std::memcpy(g->bounds, info.values, sizeof g->bounds);
}

void GRPR_ApplyBlurMatrix(RenderGroup* g, const GroupBlurRecord& blur) { Rec_CopyMatrix4d(blur.matrix, g->blurTransform); }

void GRPR_ApplyBlurFlags(RenderGroup* g, const GroupBlurRecord& blur) {
    uint32_t flags = uint32_t(blur.flagWord);
    Put(g->renderFlags, 23, gFrame.motionBlur && Bit(flags, 31) && Bit(flags, 28));
    Put(g->renderFlags, 22, gFrame.streakBlur && Bit(flags, 31) && !Bit(flags, 28));
    Put(g->renderFlags, 24, Bit(flags, 30));
    g->lineFactor = blur.value;
}

void GRPR_ApplyAttributes(RenderGroup* g, const AttributeRecord& r) {
    const FrameSettings& f = gFrame;
    if (!Err_Aborted()) GRPR_ConvertAttributes(r, &g->attributes);
    AttributeBlock& a = g->attributes;
    uint32_t w = uint16_t(r.kindWord), v = uint16_t(r.word2);
    std::memcpy(g->groupColor, r.colour1, 4);
    uint32_t level = ((w >> 8) + 1) & 15;
    g->shadingLevel = level > f.renderLevel ? f.renderLevel : level;
    if (f.depthImage) a.alpha4 = ByteToUnit[r.colour7[0]];   // the alpha of colour 8
    Put(g->shadeFlags, 21, Bit(w, 5));

    bool shadows = gLights.shadowLights > 0;
    uint32_t L = g->shadingLevel;
    bool mode10 = shadows && L >= 3 && !Bit(w, 1);
    bool mode9 = shadows && !Bit(w, 2);
    bool mode12 = mode10 && Bit(w, 3);
    bool mode13 = shadows && L >= 3 && Bit(w, 3) && !mode10;
    bool mode14 = mode10 || mode12 || mode13;
    mode10 = mode10 && !mode12 && !mode13;
    bool mode11 = mode10 && Bit(w, 0);
    Put(g->shadeFlags, 10, mode10);
    Put(g->shadeFlags, 9, mode9);
    Put(g->shadeFlags, 12, mode12);
    Put(g->shadeFlags, 13, mode13);
    Put(g->shadeFlags, 14, mode14);
    Put(g->shadeFlags, 11, mode11);

    Put(g->shadeFlags, 20, Bit(v, 5));
    Put(g->shadeFlags, 19, !f.transparencies || Bit(v, 4));
    Put(g->shadeFlags, 22, Bit(v, 7));
    Put(g->shadeFlags, 18, Bit(v, 3));
    Put(g->shadeFlags, 16, Bit(v, 2));
    Put(g->shadeFlags, 15, Bit(v, 1));
    Put(g->shadeFlags, 17, Bit(v, 6));
    Put(g->renderFlags, 21, Bit(w, 7));
    Put(g->renderFlags, 16, f.switch10 && L >= 2 && Bit(w, 13));
    Put(g->renderFlags, 12, L == 0);

    if (a.value1 < 0.0f) a.value1 = -a.value1;
    if (a.value1 < 5e-6f) a.value1 = 5e-6f;
    if (Bit(w, 14) && a.alpha3 == 1.0f) a.alpha3 = 0.75f;
    if (a.value1 > 0.0f) {
        float base = 1.0f / (16384.0f * a.value6);
        float exponent = 1.0f / a.value1;
        g->highlightCutoff = std::pow(base, exponent);
    } else {
        g->highlightCutoff = 1e10f;   // only a value that is not a number gets here
    }
    Put(g->shadeFlags, 6, a.value6 > 0.0f && a.value6 != 1.0f);
    Put(g->shadeFlags, 0, !AllOne(a.rgb2));
    Put(g->shadeFlags, 1, a.value6 > 0.0f && AnyPositive(a.rgb3));
    Put(g->shadeFlags, 2, a.alpha3 < 1.0f);
    Put(g->shadeFlags, 3, AnyPositive(a.rgb6));
    Put(g->shadeFlags, 4, !AllOne(a.rgb8));
    Put(g->shadeFlags, 5, a.value5 != 1.0f && a.value5 != 0.0f);
    Put(g->shadeFlags, 7, AnyPositive(a.rgb9));

    float grid = float(f.grid);
    float x = 0.5f * r.factor3;
    if (Bit(g->renderFlags, 10)) {
        g->lineWidth = std::fabs(x);
    } else {
        if (x <= 0.0f) x = f.defaultLineWidth;
        if (Bit(g->renderFlags, 12) && !Bit(g->renderFlags, 8) && x <= 0.01f) g->lineWidth = grid * 0.5f;
        else g->lineWidth = grid * x;
    }
}

// --- Transforms -----------------------------------------------------------------------------------------------------

void GRPR_PrepareTransforms(RenderGroup* g) {
    if (Err_Aborted()) return;
    Mat4_Multiply(g->transform, gCamera.viewMatrix);
    Mat4_InvertAffine(g->inverseTransform, g->transform);
    if (Bit(g->renderFlags, 23) || Bit(g->renderFlags, 22)) {
        Mat4_Multiply(g->blurTransform, gCamera.blurViewMatrix);
        Mat4_InvertAffine(g->inverseBlurTransform, g->blurTransform);
        // The motion over the blur interval carried on past the frame time at the same rate.
        Rec_CopyMatrix4d(g->transform, g->forwardTransform);
        Mat4_Multiply(g->forwardTransform, g->inverseBlurTransform);
        Mat4_Multiply(g->forwardTransform, g->transform);
    } else {
        Rec_CopyMatrix4d(g->transform, g->forwardTransform);
        Rec_CopyMatrix4d(g->transform, g->blurTransform);
        Rec_CopyMatrix4d(g->inverseTransform, g->inverseBlurTransform);
    }
    if (g->facing != 0 && Determinant3(g->transform) > 0.0) g->facing = g->facing == 1 ? 2 : 1;
}

// --- Settling -------------------------------------------------------------------------------------------------------

void GRPR_ApplyAttachmentFlags(RenderGroup* g) {
    for (const MapListHeader* e = g->attachments; e != nullptr; e = e->next) {
        if (e->kind == kMapKindTexture || e->kind == kMapKindReflection) {
            // A dropped map (flag bit 22) asks nothing of the vertices. A texture map wants map positions at the
            // vertices (bit 31), and with them the surface frame for a bump (bit 30) or a displacement (bit 29).
            uint32_t flags = reinterpret_cast<const MapListEntry*>(e)->flags;
            if ((flags & kMapDropped) != 0) continue;
            if (e->kind == kMapKindReflection) {
                g->mapFlags |= 1u << 28;
                continue;
            }
            g->mapFlags |= 1u << 31;
            if ((flags & kMapBump) != 0) g->mapFlags |= 1u << 30;
            if ((flags & kMapDisplaces) != 0) g->mapFlags |= 1u << 29;
        } else if (e->kind == 2) {
            g->mapFlags |= (1u << 31) | (1u << 30);
        } else if (e->kind == kMapKindShader) {
            uint32_t s = ShaderFlags(e);
            g->mapFlags |= 1u << 31;
            if (Bit(s, 16)) g->mapFlags |= 1u << 30;
            if (Bit(s, 14)) g->mapFlags |= 1u << 29;
            if (Bit(s, 15)) g->mapFlags |= 1u << 28;
            if (Bit(s, 17)) g->shadeFlags |= 1u << 28;
            if (Bit(s, 18) && gFrame.rtShaders) g->shadeFlags |= 1u << 27;
        }
    }
}

void GRPR_ComputeShadingNeeds(RenderGroup* g) {
    AttributeBlock& a = g->attributes;
    uint32_t m = g->needsMask;
    // What the maps may change: the light's projected map, each texture map that is not dropped, each shader.
    for (const LightRecord* light = gLights.first; light != nullptr; light = light->next) {
        const MapListEntry* projected = light->projectedMap;
        if (projected != nullptr && (projected->flags & kMapDropped) == 0 && !GRPR_ExcludesLight(g, light))
            m |= projected->channelBits;
    }
    for (const MapListHeader* e = g->attachments; e != nullptr; e = e->next) {
        if (e->kind == kMapKindShader) m |= ShaderFlags(e);
        if (e->kind == kMapKindTexture && (reinterpret_cast<const MapListEntry*>(e)->flags & kMapDropped) == 0)
            m |= reinterpret_cast<const MapListEntry*>(e)->channelBits;
    }
    uint32_t& s = g->shadeFlags;
    if (Bit(g->renderFlags, 28) && !Bit(g->renderFlags, 13)) m |= (1u << 21) | 1u;
    if (Bit(s, 21)) m |= (1u << 21) | (1u << 22);
    if (Bit(s, 12)) m |= 1u << 22;
    if (Bit(s, 13)) m |= (1u << 21) | 1u;
    if (Bit(s, 16)) m |= 1u << 2;
    if (Bit(s, 17)) m |= 1u << 5;
    if (Bit(s, 15)) m |= 1u << 4;
    if (Bit(s, 18)) m |= 1u << 3;
    auto need = [&](bool test, uint32_t bits) {
        if (!test) return;
        m |= bits;
        s |= 1u << 23;
    };
    need(a.value4 != 0.0f || Bit(m, 25), (1u << 22) | (1u << 3));
    need((a.value13 != 0.0f || Bit(m, 26)) && (Bit(m, 6) || AnyNonZero(a.rgb8)), 1u << 6);
    need((a.value14 != 0.0f || Bit(m, 27)) && (Bit(m, 2) || AnyNonZero(a.rgb3)), 1u << 2);
    need((a.value15 != 0.0f || Bit(m, 28)) && (Bit(m, 4) || AnyNonZero(a.rgb5)), 1u << 4);
    need((a.value16 != 0.0f || Bit(m, 29)) && (Bit(m, 1) || AnyNonZero(a.rgb2)), 1u << 1);
    need((a.value17 != 0.0f || Bit(m, 30)) && (Bit(m, 5) || AnyNonZero(a.rgb6)), 1u << 5);
    need(a.value18 != 0.0f || Bit(m, 31), 1u << 7);
    need(Bit(a.word2, 0), (1u << 2) | (1u << 3) | (1u << 4));
    if (Bit(s, 19)) {
        if (AnyNonZero(a.rgb8)) m |= 1u << 6;
        if (AnyNonZero(a.rgb6) || Bit(s, 20)) m |= 1u << 5;
        if (gCtrl.glowLayer != 0 && gCtrl.glowLayer == g->layer) {
            if (AnyNonZero(a.rgb10)) m |= 1u << 19;
            if (a.alpha6 != 0.0f) m |= 1u << 24;
        }
    }
    if (Bit(s, 26) && AnyNonZero(a.rgb4)) m |= (1u << 3) | (1u << 4);
    if (Bit(m, 16)) {
        g->highlightCutoff = 0.0f;
        s |= 1u << 6;
        if (a.value6 == 0.0f) s |= 1u << 1;
    }
    static const int kFromMask[][2] = {{1, 0}, {2, 1}, {23, 2}, {5, 3}, {6, 4}, {18, 5}, {7, 7}};
    for (const auto& pair : kFromMask)
        if (Bit(m, pair[0])) s |= 1u << pair[1];
    g->needsMask = m;
}

void GRPR_SettleFlags(RenderGroup* g, int32_t cullRequest) {
    const FrameSettings& f = gFrame;
    if (GroupExtension* x = g->extension; x != nullptr) {
        if (Bit(x->changed, 0)) GRPR_ApplyObjectFlags(g, x->info);
        if (Bit(x->changed, 1)) GRPR_ApplyBlurFlags(g, x->blur);
        if (Bit(x->changed, 2)) GRPR_ApplyAttributes(g, x->attributes);
        // Kept map copies need the texture stage's map set-up, which reuses the group's existing entries.
        for (int i = 0; i < 2; ++i)
            if (Bit(x->changed, 5 + i))
                TRTN_PrepareMap(g, &x->textureMaps[i], &x->textureModifiers[i],
                                x->textureAttributes[i].kindWord == 0x7FFF ? nullptr : &x->textureAttributes[i], nullptr);
        if (Bit(x->changed, 7) && g->shadingLevel >= 1)
            TRTN_PrepareMap(g, &x->reflectionMap, &x->reflectionModifiers, nullptr, nullptr);
        if (Err_Aborted()) return;
    }
    if (g->shadingLevel == 0 && f.rayTracing) g->shadeFlags &= ~((1u << 24) | (1u << 25) | (1u << 26));
    GRPR_ApplyAttachmentFlags(g);
    AttributeBlock& a = g->attributes;
    if (f.depthPass && Bit(a.word1, 2)) g->renderFlags &= ~kGroupVisible;

    uint32_t& r = g->renderFlags;
    Put(r, 28, !Bit(r, 21) && f.colorBlending && Bit(r, 25));
    Put(r, 25, Bit(r, 28));
    Put(r, 29, Bit(r, 26));
    Put(r, 26, Bit(r, 29));
    bool deformed = g->deformBlob != nullptr || g->morphTargets != nullptr;
    Put(r, 30, (deformed || Bit(r, 27)) && Bit(g->mapFlags, 31));
    Put(r, 27, Bit(r, 27) && Bit(r, 30));
    Put(r, 31, Bit(r, 23) || Bit(r, 22));

    if (gLights.projectors != nullptr || g->attachments != nullptr || Bit(r, 13)) g->shadingLevel = 3;
    else if (g->shadingLevel == 0 && Bit(r, 11)) g->shadingLevel = 3;
    GRPR_ComputeShadingNeeds(g);

    if (!f.rayTracing && cullRequest == 1 && gSettings.cullGroupsAllowed &&
        (gLights.visibleLensEffects == 0 || Bit(a.word1, 2)) && g->deformBlob == nullptr && !Bit(r, 8) &&
        !Bit(g->mapFlags, 29) && !CLCS_BoxOnScreen(g->bounds, g->transform))
        r &= ~kGroupVisible;

    if (f.transparencies && !Bit(a.word1, 6)) {
        bool marked = Bit(g->needsMask, 22) || a.alpha4 < 1.0f;
        if (!marked && !Bit(g->shadeFlags, 19) && gCtrl.glowLayer == 0 && !f.depthPass)
            marked = AnyPositive(a.rgb4) || Bit(g->needsMask, 3);
        if (marked) {
            r |= 1u << 15;
            if (!Bit(g->shadeFlags, 26)) r |= 1u << 14;
        } else {
            g->shadeFlags &= ~((1u << 19) | (1u << 20) | (1u << 18));
            Clear(a.rgb4);
        }
    }
    Put(r, 9, gCtrl.glowLayer == 0 || (gCtrl.glowLayer == g->layer && (a.alpha10 > 0.0f || Bit(g->needsMask, 20))));
    Put(r, 19, deformed || Bit(g->mapFlags, 29));
}
