// Map blend modes and the application of a new-style map to the one quantity its kind names.
#include <algorithm>
#include <cmath>

#include "renderengine/services/Helpers.h"
#include "renderengine/frame/Maps.h"

namespace {

constexpr uint32_t kBlendModesOn = 0x8000;
constexpr uint32_t kMonochrome = 0x1000;

float Luminance(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// Modes 0 to 10 and 15, per channel, with b the base and m the map value.
float BlendMode(uint32_t mode, float b, float m) {
    switch (mode) {
    case 0: return m * b;
    case 1: return m + b - m * b;
    case 2: return b <= 0.5f ? 2.0f * m * b : m + (2.0f * b - 1.0f) * (1.0f - m);
    case 3: {
        if (m <= 0.5f) return b * (b + 2.0f * m * (1.0f - b));
        float root = std::sqrt(b);
        return root * (2.0f * m - 1.0f + 2.0f * root * (1.0f - m));
    }
    case 4: return m <= 0.5f ? 2.0f * m * b : b + (2.0f * m - 1.0f) * (1.0f - b);
    case 5:
        if (m < 1.0f) return std::min(b / (1.0f - m), 1.0f);
        return b < 0.00001f ? 0.0f : m;
    case 6:
        if (m > 0.0f) return std::max(1.0f - (1.0f - b) / m, 0.0f);
        return b > 0.9999f ? 1.0f : m;
    case 7: return m < b ? m : b;
    case 8: return m > b ? m : b;
    case 9: return m > b ? m - b : b - m;
    case 10: return b + m * (1.0f - 2.0f * b);
    case 15: return std::min(m + b, 1.0f);
    default: return b;
    }
}

void ToHsv(const float c[3], float hsv[3]) {
    hsv[0] = c[0];
    hsv[1] = c[1];
    hsv[2] = c[2];
    Color_RGBToHSV(&hsv[0], &hsv[1], &hsv[2]);
}

void ToRgb(const float hsv[3], float c[3]) {
    c[0] = hsv[0];
    c[1] = hsv[1];
    c[2] = hsv[2];
    Color_HSVToRGB(&c[0], &c[1], &c[2]);
}

}  // namespace

void Map_SetLuminance(float* red, float* green, float* blue, float target) {
    float* channel[3] = {red, green, blue};
    const float weight[3] = {0.299f, 0.587f, 0.114f};
    float l = Luminance(*red, *green, *blue);
    if (l > target) {
        float s = target / l;
        for (float* c : channel) *c *= s;
        return;
    }
    if (l == target) return;
    float e = target - l;
    int top;
    if (*red > *green && *red > *blue) top = 0;
    else if (*green > *red && *green > *blue) top = 1;
    else top = 2;
    float room = 1.0f - *channel[top];
    if (e <= room) {
        for (float* c : channel) *c += e;
        return;
    }
    int a = top == 0 ? 1 : 0, b = top == 2 ? 1 : 2;
    *channel[top] = 1.0f;
    *channel[a] += room;
    *channel[b] += room;
    float missing = e - room;
    int p, q;
    if (top == 0) { p = *green > *blue ? 1 : 2; }
    else if (top == 1) { p = *red > *blue ? 0 : 2; }
    else { p = *red > *green ? 0 : 1; }
    q = 3 - top - p;
    (void)a;
    (void)b;
    float W = weight[top];
    float o = missing / (1.0f - W);
    if (*channel[p] + o <= 1.0f) {
        *channel[p] += o;
        *channel[q] += o;
    } else {
        float pBefore = *channel[p];
        *channel[p] = 1.0f;
        float raised = *channel[q] + (1.0f - pBefore) + (missing - (1.0f - pBefore) * (1.0f - W)) / weight[q];
        *channel[q] = std::min(raised, 1.0f);
    }
}

void Map_BlendChannel(float* value, const float sample[4], uint32_t kindWord) {
    float a = sample[0];
    if (a <= 0.0f) return;
    float m = Luminance(sample[1], sample[2], sample[3]);
    float b = *value;
    if ((kindWord & kBlendModesOn) != 0) {
        uint32_t mode = (kindWord >> 8) & 15;
        float r;
        if (mode >= 11 && mode <= 13) r = b;
        else if (mode == 14) r = m;
        else r = BlendMode(mode, b, m);
        *value = a >= 1.0f ? r : b + (r - b) * a;
    } else {
        *value = a >= 1.0f ? m : b + (m - b) * a;
    }
}

void Map_BlendColor(float colour[3], const float sample[4], uint32_t kindWord) {
    float a = sample[0];
    if (a <= 0.0f) return;
    float M[3] = {sample[1], sample[2], sample[3]};
    if ((kindWord & kMonochrome) != 0) M[0] = M[1] = M[2] = Luminance(M[0], M[1], M[2]);
    if ((kindWord & kBlendModesOn) == 0) {
        for (int k = 0; k < 3; ++k) colour[k] = a >= 1.0f ? M[k] : colour[k] + (M[k] - colour[k]) * a;
        return;
    }
    const float B[3] = {colour[0], colour[1], colour[2]};
    float R[3];
    uint32_t mode = (kindWord >> 8) & 15;
    float baseLuminance = Luminance(B[0], B[1], B[2]);
    switch (mode) {
    case 11: {
        float mh[3];
        ToHsv(M, mh);
        if (mh[1] == 0.0f) {
            R[0] = R[1] = R[2] = baseLuminance;
        } else {
            float bh[3];
            ToHsv(B, bh);
            float hsv[3] = {mh[0], bh[1], bh[2]};
            ToRgb(hsv, R);
            Map_SetLuminance(&R[0], &R[1], &R[2], baseLuminance);
        }
        break;
    }
    case 12: {
        float maxB = std::max(B[0], std::max(B[1], B[2]));
        float maxM = std::max(M[0], std::max(M[1], M[2]));
        float limit = maxM / maxB;
        float mh[3], bh[3];
        ToHsv(M, mh);
        ToHsv(B, bh);
        float s = bh[1] == 0.0f ? 0.0f : std::min(mh[1], limit);
        float hsv[3] = {bh[0], s, bh[2]};
        ToRgb(hsv, R);
        Map_SetLuminance(&R[0], &R[1], &R[2], baseLuminance);
        break;
    }
    case 13:
        for (int k = 0; k < 3; ++k) R[k] = M[k];
        Map_SetLuminance(&R[0], &R[1], &R[2], baseLuminance);
        break;
    case 14:
        for (int k = 0; k < 3; ++k) R[k] = B[k];
        Map_SetLuminance(&R[0], &R[1], &R[2], Luminance(M[0], M[1], M[2]));
        break;
    default:
        for (int k = 0; k < 3; ++k) R[k] = BlendMode(mode, B[k], M[k]);
        break;
    }
    for (int k = 0; k < 3; ++k) colour[k] = a >= 1.0f ? R[k] : B[k] + (R[k] - B[k]) * a;
}

// Surface value slots the kinds write.
namespace {
enum Slot : int32_t {
    kSurfaceColour = 0, kAmbientFactor = 3, kSpecularColour = 6, kFilterColour = 9, kReflectionColour = 12,
    kAddedColour = 18, kDiffuseFactor = 21, kTranslucencyColour = 24, kGlowColour = 27, kAlpha = 30,
    kOpacity = 31, kBrightnessThreshold = 33, kLuminosity = 34, kGlowThreshold = 35, kFalloffAmount = 40,
    kEdgeAmounts = 41,
};
}  // namespace

void Map_ApplyKind(MapShadingView* sample, float mapSample[4], uint32_t kindWord) {
    float* s = sample->surface;
    if ((kindWord & 0x80) != 0) {
        float o = s[kOpacity];
        float w = mapSample[0];
        if (o < 1.0f) mapSample[0] = o == 0.0f ? 1.0f : (1.0f - o) + w * o;
        s[kOpacity] = 1.0f - (1.0f - o) * (1.0f - w);
    }
    uint32_t kind = kindWord & 0x3F;
    auto one = [&](float* target) { Map_BlendChannel(target, mapSample, kindWord); };
    auto colour = [&](int32_t slot) { Map_BlendColor(s + slot, mapSample, kindWord); };
    switch (kind) {
    case 3: one(sample->transmission); break;
    case 4: one(s + kOpacity); break;
    case 5: one(s + kBrightnessThreshold); break;
    case 6: one(s + kLuminosity); break;
    case 7: one(s + kAlpha); break;
    case 8: one(s + kGlowThreshold); break;
    case 9: colour(kGlowColour); break;
    case 10:
        colour(kSurfaceColour);
        if (sample->auxBuffersInUse && sample->auxChannels != nullptr) {
            float f = 1.0f - std::min(mapSample[0], 1.0f);
            for (int i = 0; i < 3; ++i) sample->auxChannels[3 * i] *= f;
        }
        break;
    case 11: colour(kDiffuseFactor); break;
    case 12: colour(kAmbientFactor); break;
    case 13: colour(kSpecularColour); break;
    case 14: colour(kReflectionColour); break;
    case 15: colour(kFilterColour); break;
    case 16: colour(kAddedColour); break;
    case 17: colour(kTranslucencyColour); break;
    case 18: one(s + kEdgeAmounts + 0); break;
    case 19: one(s + kEdgeAmounts + 3); break;
    case 20: one(s + kEdgeAmounts + 1); break;
    case 21: one(s + kEdgeAmounts + 2); break;
    case 22: one(s + kFalloffAmount); break;
    case 23: one(s + kEdgeAmounts + 4); break;
    case 24: one(s + kEdgeAmounts + 5); break;
    default: break;
    }
}
