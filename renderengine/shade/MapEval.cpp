// Evaluation of one map at one shading point: projection, footprint, fades by the falloff box and the depth slab,
// then what the map is for (colour, bump, clip, auxiliary sources, or the old-style colour and alpha codes); and
// the light maps (gels) and reflection maps.
//
// A filter that finds no texel leaves its colour or value as it was; the records handed to the filters are
// therefore started from the target's current value, so that a later step that raises the weight (the opacity
// bit of the kind word) never blends in an undefined colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kFilterValueBit = 0x2000;
constexpr uint32_t kAlphaWeightedBit = 0x4000;

enum Slot : int32_t {
    kSurfaceColour = 0, kAmbientFactor = 3, kSpecularColour = 6, kFilterColour = 9, kReflectionColour = 12,
    kEdgeFilterColour = 15, kAddedColour = 18, kDiffuseFactor = 21, kAlpha = 30, kOpacity = 31, kEdgeOpacity = 32,
    kLuminosity = 34, kOptions = 54,
};

// Floor as truncation toward zero after taking 0.999999999 from negative values, kept inside the 32-bit range.
int32_t FloorToward(float v) {
    double d = v < 0.0f ? double(v) - 0.999999999 : double(v);
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d >= 2147483646.0) return INT32_MAX - 1;   // room for the neighbour to its right
    return int32_t(d);
}

// The nearest texel index: plus 0.5 (minus 0.5 when negative), truncated, kept inside the 32-bit range.
int32_t NearestIndex(float v) {
    double d = v < 0.0f ? double(v) - 0.5 : double(v) + 0.5;
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return int32_t(d);
}

// Falloff by the box of the given coordinates; false when the map contributes nothing.
bool Falloff(MapListEntry* m, float a, float b, float c) {
    const float values[3] = {std::fabs(a), std::fabs(b), std::fabs(c)};
    for (int i = 0; i < 3; ++i) {
        float f = m->falloff[i];
        if (f <= 0.0f) continue;
        float r = f - values[i];
        if (r <= 0.0f) return false;
        m->strength = m->strength * r / f;
    }
    return true;
}

bool ObjectFalloff(MapShadingView* s, MapListEntry* m) {
    if ((m->flags & kMapFalloff) == 0) return true;
    const double* p = s->mapPosition;
    double o[3] = {p[0], p[1], p[2]};
    if (s->objectMatrix != nullptr) {
        const double* t = s->objectMatrix;
        for (int i = 0; i < 3; ++i) o[i] = p[0] * t[i] + p[1] * t[4 + i] + p[2] * t[8 + i] + t[12 + i];
    }
    return Falloff(m, float(o[0]), float(o[1]), float(o[2]));
}

void ProjectCoords(MapListEntry* m, uint32_t projection, float c[3]) { Map_Project(m, projection, &c[0], &c[1], &c[2]); }

void Wrap(float* value) {
    if (*value < 0.0f || *value >= 1.0f) *value = *value - std::floor(*value);
}

// Height of a bump map at (u, v): the filtered value (bit 0x2000) or the largest filtered channel, times the
// filter's weight.
float NewStyleHeight(MapListEntry* m, float u, float v, float du, float dv) {
    const MapImage* image = &m->image;
    if ((m->kindWord & kFilterValueBit) != 0) {
        float value = 0.0f, weight = m->strength;
        Map_FilterValue(image, &value, &weight, u, v, du, dv);
        return value * weight;
    }
    float record[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if ((m->kindWord & kAlphaWeightedBit) != 0) Map_FilterAlphaWeightedColor(image, record, m->strength, u, v, du, dv);
    else Map_FilterColor(image, record, m->strength, u, v, du, dv);
    return std::max(record[1], std::max(record[2], record[3])) * record[0];
}

void BumpNewStyle(MapShadingView* s, MapListEntry* m, float* nx, float* ny, float* nz) {
    float du = m->footprint[0], dv = m->footprint[1];
    if (!(du < m->bumpRange || dv < m->bumpRange)) return;
    float hx = std::max(du, 1.0f), hy = std::max(dv, 1.0f);
    float u = m->coords[0], v = m->coords[1];
    float h0 = NewStyleHeight(m, u, v, du, dv);
    float h1 = NewStyleHeight(m, u - hx, v, du, dv);
    float h2 = NewStyleHeight(m, u, v + hy, du, dv);
    float d1 = h1 - h0, d2 = h2 - h0;
    if (d1 != 0.0f || d2 != 0.0f) Map_PerturbNormal(s, hx, hy, d1, d2, nx, ny, nz);
}

void BlendToward(float* x, float y, float w) {
    if (w <= 0.0f) return;
    *x = w >= 1.0f ? y : *x + (y - *x) * w;
}

// The current value of the quantity a kind writes, as a colour (a single value in all three channels, whose
// luminance is the value): a filter that finds no texel leaves the record so, and a weight raised later by the
// kind word's opacity bit then blends the target toward itself.
void StartRecord(const MapShadingView* s, uint32_t kindWord, float record[4]) {
    static const int32_t kColourSlot[25] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 27, 0, 21, 3, 6, 12, 9, 18, 24,
                                            -1, -1, -1, -1, -1, -1, -1};
    static const int32_t kValueSlot[25] = {-1, -1, -1, -2, 31, 33, 34, 30, 35, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           41, 44, 42, 43, 40, 45, 46};
    record[0] = 0.0f;
    record[1] = record[2] = record[3] = 0.0f;
    uint32_t kind = kindWord & 0x3F;
    if (kind > 24 || s->surface == nullptr) return;
    if (kColourSlot[kind] >= 0) {
        for (int k = 0; k < 3; ++k) record[1 + k] = s->surface[kColourSlot[kind] + k];
    } else if (kValueSlot[kind] == -2) {
        if (s->transmission != nullptr) record[1] = record[2] = record[3] = *s->transmission;
    } else if (kValueSlot[kind] >= 0) {
        record[1] = record[2] = record[3] = s->surface[kValueSlot[kind]];
    }
}

}  // namespace

void Map_ComputeFootprint(MapListEntry* m) {
    float au = m->leftCoords[0] - m->coords[0], av = m->leftCoords[1] - m->coords[1];
    float bu = m->coords[0] - m->upCoords[0], bv = m->coords[1] - m->upCoords[1];
    float h = m->halfTurnScale, T = m->fullTurnScale;
    if ((m->flags & kMapInterpolated) == 0 && (m->projection == 2 || m->projection == 3)) {
        if (au < -h) au += T;
        else if (au > h) au -= T;
        if (bu < -h) bu += T;
        else if (bu > h) bu -= T;
    }
    if (m->projection == 3 && std::fabs(bu - au) >= h) {
        float e = m->coords[1] - m->vOffset;
        float least = std::min(std::fabs(e), std::min(std::fabs(av + e), std::fabs(e - bv)));
        av = float(kPi / 2.0) * m->vScale - least;
        bv = 0.0f;
    }
    float du = std::max(std::fabs(au), std::max(std::fabs(bu), std::fabs(au + bu)));
    float dv = std::max(std::fabs(av), std::max(std::fabs(bv), std::fabs(av + bv)));
    du = std::min(std::max(du, m->minimumFootprint), m->image.cropWidth);
    dv = std::min(std::max(dv, m->minimumFootprint), m->image.cropHeight);
    m->footprint[0] = du;
    m->footprint[1] = dv;
}

void Map_ProjectAtSample(MapListEntry* m, bool leftMiss, bool upMiss) {
    if ((m->flags & kMapInterpolated) == 0) ProjectCoords(m, m->projection, m->coords);
    if ((m->flags & kMapNeighbours) == 0) {
        m->footprint[0] = m->footprint[1] = m->placementFactor;
        return;
    }
    if ((m->flags & kMapInterpolated) == 0) {
        if (leftMiss) ProjectCoords(m, m->projection, m->leftCoords);
        if (upMiss) ProjectCoords(m, m->projection, m->upCoords);
    }
    Map_ComputeFootprint(m);
}

void Map_EvaluateAtSample(MapShadingView* s, bool leftMiss, bool upMiss, const float* frame) {
    MapListEntry* m = s->currentMap;
    m->strength = m->opacity;
    if (!ObjectFalloff(s, m)) return;
    if ((m->flags & kMapInterpolated) == 0) {
        if (frame != nullptr)
            Map_ProjectWithTangents(m, m->projection, frame, &m->coords[0], &m->coords[1], &m->coords[2],
                                    m->tangents, m->tangents + 3);
        else
            ProjectCoords(m, m->projection, m->coords);
    }
    if ((m->flags & kMapNeighbours) == 0) {
        m->footprint[0] = m->footprint[1] = m->placementFactor;
    } else {
        if ((m->flags & kMapInterpolated) == 0) {
            if (leftMiss) ProjectCoords(m, m->projection, m->leftCoords);
            if (upMiss) ProjectCoords(m, m->projection, m->upCoords);
        }
        Map_ComputeFootprint(m);
    }
    bool neighbours = (m->flags & kMapNeighbours) != 0;
    if (s->wrapU) {
        Wrap(&m->coords[0]);
        if (neighbours) {
            Wrap(&m->leftCoords[0]);
            Wrap(&m->upCoords[0]);
        }
    }
    if (s->wrapV) {
        Wrap(&m->coords[1]);
        if (neighbours) {
            Wrap(&m->leftCoords[1]);
            Wrap(&m->upCoords[1]);
        }
    }
    Map_EvaluateCurrent(s);
}

void Map_SampleProjected(MapShadingView* s, uint32_t projection, const float* frame) {
    MapListEntry* m = s->currentMap;
    const float* t = m->placement;
    float x = m->coords[0], y = m->coords[1], z = m->coords[2];
    m->coords[0] = x * t[0] + y * t[4] + z * t[8] + t[12];
    m->coords[1] = x * t[1] + y * t[5] + z * t[9] + t[13];
    m->coords[2] = x * t[2] + y * t[6] + z * t[10] + t[14];
    m->strength = m->opacity;
    if ((m->flags & kMapFalloff) != 0 && !Falloff(m, m->coords[0], m->coords[1], m->coords[2])) return;
    if (frame != nullptr)
        Map_ProjectWithTangents(m, projection, frame, &m->coords[0], &m->coords[1], &m->coords[2], m->tangents,
                                m->tangents + 3);
    else
        ProjectCoords(m, projection, m->coords);
    m->footprint[0] = m->footprint[1] = m->placementFactor;
    Map_EvaluateCurrent(s);
}

void Map_EvaluateCurrent(MapShadingView* s) {
    MapListEntry* m = s->currentMap;
    const MapImage* image = &m->image;
    float u = m->coords[0], v = m->coords[1], w = m->coords[2];
    float du = m->footprint[0], dv = m->footprint[1];
    if ((m->flags & kMapNoSlab) == 0) {
        float a;
        if ((m->flags & kMapNeighbours) == 0) {
            a = 1.0f / m->placementFactor;
        } else {
            float g1 = std::fabs(m->leftCoords[2] - w), g2 = std::fabs(w - m->upCoords[2]);
            float g = std::max(g1, std::max(g2, std::fabs((m->leftCoords[2] - w) + (w - m->upCoords[2]))));
            a = 1.0f / (g * m->minimumFootprint);
        }
        float t1, t2;
        if ((m->flags & kMapTwoSidedSlab) != 0) {
            t1 = (1.0f + w) * a + 0.5f;
            t2 = (1.0f - w) * a + 0.5f;
        } else if (m->wScale >= 0.0f) {
            t1 = w * a + 0.5f;
            t2 = (1.0f - w) * a + 0.5f;
        } else {
            t1 = 0.5f - w * a;
            t2 = (1.0f + w) * a + 0.5f;
        }
        for (float t : {t1, t2}) {
            if (t <= 0.0f) return;
            if (t < 1.0f) m->strength *= t;
        }
    }
    if (m->source != 0) {
        float c = Map_FilterCoverage(image, m->strength, u, v, du, dv);
        if (m->source == 1) {
            if (s->auxTotal != nullptr) *s->auxTotal += c;
        } else if (m->source <= 4 && s->auxChannels != nullptr) {
            float px = u, py = v;
            Map_ImagePosition(image, &px, &py);
            float* channel = s->auxChannels + 3 * (m->source - 2);
            channel[0] += c;
            channel[1] = px;
            channel[2] = py;
        }
        return;
    }
    uint32_t kind = m->kindWord & 0x3F;
    if (kind == kOldStyleKind) {
        float* surface = s->surface;
        float* result = s->mapResult;
        int32_t group = -1;
        switch (m->colourCode) {
        case 1: Map_ApplyColorCodeMap(s, false); return;
        case 2: group = kSurfaceColour; break;
        case 3: group = kAmbientFactor; break;
        case 4: group = kSpecularColour; break;
        case 5: group = kReflectionColour; break;
        case 6: group = kFilterColour; break;
        case 7: group = kAddedColour; break;
        case 8: group = kEdgeFilterColour; break;
        case 9: group = kDiffuseFactor; break;
        default: return;
        }
        bool added = m->colourCode == 7;
        for (int k = 0; k < 3; ++k) result[1 + k] = added ? 0.0f : surface[group + k];
        Map_ApplyColorCodeMap(s, true);
        for (int k = 0; k < 3; ++k) surface[group + k] = added ? surface[group + k] + result[1 + k] : result[1 + k];
        return;
    }
    if ((m->flags & kMapBump) != 0) {
        BumpNewStyle(s, m, &s->normal[0], &s->normal[1], &s->normal[2]);
        return;
    }
    if (kind == 3 && m->clipValue > 0.0f) {
        float value = 1.0f;
        Map_FilterThreshold(image, m->clipValue, &value, u, v, du, dv);
        if (s->transmission != nullptr) *s->transmission *= value;
        return;
    }
    float record[4];
    StartRecord(s, m->kindWord, record);
    if ((m->kindWord & kFilterValueBit) != 0) {
        float value = record[1], weight = m->strength;
        Map_FilterValue(image, &value, &weight, u, v, du, dv);
        record[0] = weight;
        record[1] = record[2] = record[3] = value;
    } else if ((m->kindWord & kAlphaWeightedBit) != 0) {
        Map_FilterAlphaWeightedColor(image, record, m->strength, u, v, du, dv);
    } else {
        Map_FilterColor(image, record, m->strength, u, v, du, dv);
    }
    Map_ApplyKind(s, record, m->kindWord);
}

void Map_PerturbNormal(MapShadingView* s, float hx, float hy, float d1, float d2, float* nx, float* ny, float* nz) {
    MapListEntry* m = s->currentMap;
    float amount = m->strength * m->bumpHeight;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    if (d1 != 0.0f)
        for (int i = 0; i < 3; ++i) offset[i] = (d1 / hx) * m->tangents[i];
    if (d2 != 0.0f)
        for (int i = 0; i < 3; ++i) offset[i] += (d2 / hy) * m->tangents[3 + i];
    float n[3] = {*nx + amount * offset[0], *ny + amount * offset[1], *nz + amount * offset[2]};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0f) {
        *nx = n[0] / length;
        *ny = n[1] / length;
        *nz = n[2] / length;
    }
}

void Map_BumpNeighbourNormal(MapShadingView* s, float* nx, float* ny, float* nz) {
    MapListEntry* m = s->currentMap;
    float du = m->footprint[0], dv = m->footprint[1];
    if (!(du < m->bumpRange || dv < m->bumpRange)) return;
    float hx = std::max(du, 1.0f), hy = std::max(dv, 1.0f);
    m->strength = m->opacity;
    if (!ObjectFalloff(s, m)) return;
    float u = m->coords[0], v = m->coords[1];
    if ((m->kindWord & 0x3F) == kOldStyleKind) {
        const MapImage* image = &m->image;
        float value = 0.0f, weight = m->strength;
        Map_FilterValue(image, &value, &weight, u, v, du, dv);
        float h0 = weight <= 0.0f ? 0.0f : weight >= 1.0f ? value : value * weight;
        auto neighbour = [&](float x, float y) {
            float nv = 0.0f, nw = m->strength;
            Map_FilterValue(image, &nv, &nw, x, y, hx, hy);
            float h = h0;
            BlendToward(&h, nv, nw);
            return h;
        };
        float d1 = neighbour(u - hx, v) - h0, d2 = neighbour(u, v + hy) - h0;
        if (d1 != 0.0f || d2 != 0.0f) Map_PerturbNormal(s, hx, hy, d1, d2, nx, ny, nz);
        return;
    }
    BumpNewStyle(s, m, nx, ny, nz);
}

bool Map_PassesClipTest(MapListEntry* m) {
    float c[3] = {m->coords[0], m->coords[1], m->coords[2]};
    if ((m->flags & kMapInterpolated) == 0) ProjectCoords(m, m->projection, c);
    const MapImage* image = &m->image;
    if (image->bilinear != 0) {
        int32_t cx = FloorToward(c[0]), cy = FloorToward(c[1]);
        auto fx = float(cx), fy = float(cy);
        float a, b, cc, d;
        bool ea = Map_FetchTexelValue(image, cx, cy, &a);
        bool eb = Map_FetchTexelValue(image, cx + 1, cy, &b);
        bool ec = Map_FetchTexelValue(image, cx, cy + 1, &cc);
        bool ed = Map_FetchTexelValue(image, cx + 1, cy + 1, &d);
        if (!(ea || eb || ec || ed)) return true;
        float value;
        if (a == b && a == cc && a == d) {
            value = a;
        } else {
            float lower = a + (b - a) * (c[0] - fx), upper = cc + (d - cc) * (c[0] - fx);
            value = lower + (upper - lower) * (c[1] - fy);
        }
        return m->clipValue <= value;
    }
    float value;
    if (!Map_FetchTexelValue(image, NearestIndex(c[0]), NearestIndex(c[1]), &value)) return true;
    return m->clipValue <= value;
}

void Map_SampleDisplacement(MapListEntry* m, float* height) {
    float value = *height, weight = m->strength;
    Map_FilterValue(&m->image, &value, &weight, m->coords[0], m->coords[1], m->footprint[0], m->footprint[1]);
    if (weight > 0.0f) *height = weight >= 1.0f ? value : *height + (value - *height) * weight;
    *height *= m->displacement;
}

// --- Old-style maps ---------------------------------------------------------------------------------------------

void Map_ApplyColorCodeMap(MapShadingView* s, bool hasDestination) {
    MapListEntry* m = s->currentMap;
    const MapImage* image = &m->image;
    float* r = s->mapResult;
    float* surface = s->surface;
    float u = m->coords[0], v = m->coords[1], du = m->footprint[0], dv = m->footprint[1];
    uint32_t code = m->alphaCode;
    if (code < 1 || code > 12) return;
    r[0] = code == 3 ? surface[kAlpha] : code >= 5 ? 1.0f : 0.0f;
    auto blendValue = [&](float x, float y, float fu, float fv) {
        float value = r[0], weight = m->strength;
        Map_FilterValue(image, &value, &weight, x, y, fu, fv);
        BlendToward(&r[0], value, weight);
    };
    auto blendARGB = [&](float x, float y, float fu, float fv) {
        float t[4] = {r[0], r[1], r[2], r[3]};
        float weight = m->strength;
        Map_FilterARGB(image, t, &weight, x, y, fu, fv);
        for (int k = 0; k < 4; ++k) BlendToward(&r[k], t[k], weight);
    };
    switch (code) {
    case 1:
        if (hasDestination) {
            float t[4] = {0.0f, r[1], r[2], r[3]};
            Map_FilterColor(image, t, m->strength, u, v, du, dv);
            for (int k = 1; k < 4; ++k) BlendToward(&r[k], t[k], t[0]);
        }
        break;
    case 2:
        if (hasDestination) {
            float t[4] = {0.0f, r[1], r[2], r[3]};
            if (image->ignoreAlpha != 0) Map_FilterColor(image, t, m->strength, u, v, du, dv);
            else Map_FilterAlphaWeightedColor(image, t, m->strength, u, v, du, dv);
            if (t[0] > 0.0f) {
                r[0] = t[0];
                for (int k = 1; k < 4; ++k) BlendToward(&r[k], t[k], t[0]);
            }
        }
        break;
    case 3:
        if (hasDestination) blendARGB(u, v, du, dv);
        else blendValue(u, v, du, dv);
        surface[kAlpha] = r[0];
        break;
    case 4:
        if ((m->flags & kMapBump) != 0 && du < m->bumpRange && dv < m->bumpRange) {
            float hx = std::max(du, 1.0f), hy = std::max(dv, 1.0f);
            if (hasDestination) blendARGB(u, v, hx, hy);
            else blendValue(u, v, hx, hy);
            float h0 = r[0];
            auto neighbour = [&](float x, float y) {
                float value = 0.0f, weight = m->strength;
                Map_FilterValue(image, &value, &weight, x, y, hx, hy);
                float h = h0;
                BlendToward(&h, value, weight);
                return h;
            };
            float d1 = neighbour(u - hx, v) - h0, d2 = neighbour(u, v + hy) - h0;
            if (d1 != 0.0f || d2 != 0.0f)
                Map_PerturbNormal(s, hx, hy, d1, d2, &s->normal[0], &s->normal[1], &s->normal[2]);
        } else {
            blendARGB(u, v, du, dv);
        }
        break;
    default: {
        if (hasDestination) blendARGB(u, v, du, dv);
        else blendValue(u, v, du, dv);
        if (r[0] < 1.0f) {
            auto scale = [&](int32_t slot, int n) {
                for (int k = 0; k < n; ++k) surface[slot + k] *= r[0];
            };
            switch (code) {
            case 5: scale(kSurfaceColour, 3); break;
            case 6: scale(kAmbientFactor, 3); break;
            case 7: scale(kSpecularColour, 3); break;
            case 8: scale(kReflectionColour, 3); break;
            case 9: scale(kOpacity, 1); break;
            case 10: scale(kLuminosity, 1); scale(kAddedColour, 3); break;
            case 11: scale(kEdgeOpacity, 1); break;
            default: scale(kDiffuseFactor, 3); break;
            }
        }
        break;
    }
    }
    if ((m->flags & kMapOverrides) != 0) Map_BlendOverrides(s, r[0]);
}

void Map_BlendOverrides(MapShadingView* s, float amount) {
    MapListEntry* m = s->currentMap;
    if (amount <= 0.0f || m->overrideValues == nullptr) return;
    uint32_t mask;
    std::memcpy(&mask, m->overrideValues + kOptions, 4);
    struct Group {
        uint32_t bit;
        int32_t first, count, second, secondCount;
    };
    static const Group kGroups[] = {
        {0x8000, 0, 3, 0, 0},  {0x4000, 3, 3, 0, 0},  {0x2000, 6, 3, 33, 1}, {0x1000, 36, 1, 0, 0},
        {0x800, 9, 3, 31, 1},  {0x400, 37, 1, 0, 0},  {0x200, 12, 3, 0, 0},  {0x100, 18, 3, 34, 1},
        {0x80, 47, 1, 0, 0},   {0x40, 15, 3, 32, 1},  {0x20, 21, 3, 0, 0},   {0x10, 38, 1, 0, 0},
        {0x8, 39, 1, 0, 0},
    };
    const float* o = m->overrideValues;
    float* surface = s->surface;
    auto blend = [&](int32_t slot) {
        surface[slot] = amount == 1.0f ? o[slot] : surface[slot] + (o[slot] - surface[slot]) * amount;
    };
    for (const Group& g : kGroups) {
        if ((mask & g.bit) == 0) continue;
        for (int32_t i = 0; i < g.count; ++i) blend(g.first + i);
        for (int32_t i = 0; i < g.secondCount; ++i) blend(g.second + i);
    }
}

// --- Light maps and reflection maps -------------------------------------------------------------------------------

void Map_EvaluateLightMap(MapShadingView* s, const MapLightView* light) {
    MapListEntry* m = light->map;
    if (m == nullptr) return;
    const MapImage* image = &m->image;
    float u = m->coords[0], v = m->coords[1], du = m->footprint[0], dv = m->footprint[1];
    float record[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    if (m->kindWord != 0) StartRecord(s, m->kindWord, record);
    if (m->kindWord == 0) {
        Map_FilterOverBackground(image, record, u, v, du, dv);
    } else if ((m->kindWord & kFilterValueBit) != 0) {
        float value = record[1], weight = m->opacity;
        Map_FilterValue(image, &value, &weight, u, v, du, dv);
        record[0] = weight;
        record[1] = record[2] = record[3] = value;
    } else if ((m->kindWord & kAlphaWeightedBit) != 0) {
        Map_FilterAlphaWeightedColor(image, record, m->opacity, u, v, du, dv);
    } else {
        Map_FilterColor(image, record, m->opacity, u, v, du, dv);
    }
    if (s->lightMapResults != nullptr && light->slot >= 0) std::memcpy(s->lightMapResults[light->slot], record, 16);
}

void Map_ApplyLightMap(MapShadingView* s, MapLightView* light) {
    MapListEntry* m = light->map;
    if (m == nullptr || s->lightMapResults == nullptr || light->slot < 0) return;
    float* r = s->lightMapResults[light->slot];
    if (m->kindWord == 0) {
        float* c = light->colourAtPoint;
        for (int k = 0; k < 3; ++k) c[k] *= r[1 + k];
        if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f) *light->lit = 0;
        return;
    }
    r[0] = std::min(r[0] * light->intensityFactor, 1.0f);
    Map_ApplyKind(s, r, m->kindWord);
    *light->lit = 0;
}

void Map_EvaluateReflection(MapShadingView* s, bool leftMiss, bool upMiss) {
    MapListEntry* m = s->currentMap;
    const MapImage* image = &m->image;
    float* r = s->mapResult;
    r[0] = 1.0f;
    r[1] = r[2] = r[3] = 0.0f;
    if (m->projection == 5) {
        float u = m->uScale * s->x + m->uOffset, v = m->vScale * s->y + m->vOffset;
        if ((m->flags & kMapNeighbours) == 0) {
            Map_FetchTexelOverBackground(image, FloorToward(u), FloorToward(v), r);
        } else {
            m->cubeFace = 0;
            m->coords[0] = u;
            m->coords[1] = v;
            if (leftMiss) {
                m->leftCoords[0] = u - m->uScale;
                m->leftCoords[1] = v;
            }
            if (upMiss) {
                m->upCoords[0] = u;
                m->upCoords[1] = v - m->vScale;
            }
            m->minimumFootprint = m->placementFactor * s->footprintScale;
            Map_ComputeFootprint(m);
            Map_FilterOverBackground(image, r, u, v, m->footprint[0], m->footprint[1]);
        }
    } else {
        m->cubeFace = 6;
        if (Map_ProjectReflected(m, &m->cubeFace, s->normal, &m->coords[0], &m->coords[1], &m->coords[2])) {
            float kept[3] = {m->coords[0], m->coords[1], m->coords[2]};
            bool cubic = m->projection == 4;
            if (cubic) Map_CubeFaceCoords(m, m->cubeFace, &m->coords[0], &m->coords[1], m->coords[2]);
            if ((m->flags & kMapNeighbours) == 0) {
                m->footprint[0] = m->footprint[1] = m->placementFactor;
            } else {
                uint32_t face = m->cubeFace;
                if (leftMiss && s->leftNormal != nullptr)
                    Map_ProjectReflected(m, &face, s->leftNormal, &m->leftCoords[0], &m->leftCoords[1],
                                         &m->leftCoords[2]);
                face = m->cubeFace;
                if (upMiss && s->upNormal != nullptr)
                    Map_ProjectReflected(m, &face, s->upNormal, &m->upCoords[0], &m->upCoords[1], &m->upCoords[2]);
                if (cubic) {
                    Map_CubeFaceCoords(m, m->cubeFace, &m->leftCoords[0], &m->leftCoords[1], m->leftCoords[2]);
                    Map_CubeFaceCoords(m, m->cubeFace, &m->upCoords[0], &m->upCoords[1], m->upCoords[2]);
                }
                m->minimumFootprint = m->placementFactor * s->footprintScale;
                Map_ComputeFootprint(m);
            }
            if (cubic)
                Map_FilterCubeOverBackground(image, int32_t(m->cubeFace), r, m->coords[0], m->coords[1],
                                             m->footprint[0], m->footprint[1]);
            else
                Map_FilterOverBackground(image, r, m->coords[0], m->coords[1], m->footprint[0], m->footprint[1]);
            std::memcpy(m->coords, kept, sizeof kept);
        }
    }
    for (int k = 0; k < 3; ++k) s->reflectedLight[k] += m->strength * r[1 + k];
}

void Map_EvaluateReflectionAtHit(MapShadingView* s) {
    MapListEntry* m = s->currentMap;
    if (m->projection == 5) return;
    float* r = s->mapResult;
    r[0] = 1.0f;
    r[1] = r[2] = r[3] = 0.0f;
    m->cubeFace = 6;
    if (Map_ProjectReflected(m, &m->cubeFace, s->normal, &m->coords[0], &m->coords[1], &m->coords[2])) {
        bool cubic = m->projection == 4;
        if (cubic) Map_CubeFaceCoords(m, m->cubeFace, &m->coords[0], &m->coords[1], m->coords[2]);
        m->footprint[0] = m->footprint[1] = m->placementFactor;
        if (cubic)
            Map_FilterCubeOverBackground(&m->image, int32_t(m->cubeFace), r, m->coords[0], m->coords[1],
                                         m->footprint[0], m->footprint[1]);
        else
            Map_FilterOverBackground(&m->image, r, m->coords[0], m->coords[1], m->footprint[0], m->footprint[1]);
    }
    for (int k = 0; k < 3; ++k) s->reflectedLight[k] += m->strength * r[1 + k];
}
