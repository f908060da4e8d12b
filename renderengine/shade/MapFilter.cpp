// Map filters: the average of a map over a pixel's footprint, with the weight of the part of the footprint that
// lies on the map. Small footprints are integrated exactly as a box over the texel grid; footprints larger than
// the image's sample spread are sampled at n x n jittered points.
#include <climits>
#include <cmath>

#include "renderengine/control/Cmra.h"
#include "renderengine/frame/Maps.h"

namespace {

int32_t FloorIndex(float value) {
    double v = value < 0.0f ? double(value) - 0.999999999 : double(value);
    if (!(v > double(INT_MIN))) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int32_t(v);
}

int32_t Nearest(float value) {
    double v = value < 0.0f ? double(value) - 0.5 : double(value) + 0.5;
    if (!(v > double(INT_MIN))) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int32_t(v);
}

struct Box {
    int32_t c0, c1, r0, r1;
    float firstColumn, lastColumn, firstRow, lastRow;
    float area;
    bool single;
    float ColumnWeight(int32_t c) const {
        if (c0 == c1) return 1.0f;
        return c == c0 ? firstColumn : c == c1 ? lastColumn : 1.0f;
    }
    float RowWeight(int32_t r) const {
        if (r0 == r1) return 1.0f;
        return r == r0 ? firstRow : r == r1 ? lastRow : 1.0f;
    }
};

Box MakeBox(float u, float v, float du, float dv) {
    Box b{};
    float x0 = u - 0.5f * du, y0 = v - 0.5f * dv;
    float x1 = x0 + du, y1 = y0 + dv;
    b.c0 = FloorIndex(x0);
    b.c1 = FloorIndex(x1);
    b.r0 = FloorIndex(y0);
    b.r1 = FloorIndex(y1);
    if (b.c1 == INT_MAX) {
        b.c1 = INT_MAX - 1;
        if (b.c0 >= b.c1) b.c0 = b.c1;
    }
    if (b.r1 == INT_MAX) {
        b.r1 = INT_MAX - 1;
        if (b.r0 >= b.r1) b.r0 = b.r1;
    }
    b.firstColumn = 1.0f - (x0 - float(b.c0));
    b.lastColumn = x1 - float(b.c1);
    b.firstRow = 1.0f - (y0 - float(b.r0));
    b.lastRow = y1 - float(b.r1);
    b.area = du * dv;
    b.single = b.c0 == b.c1 && b.r0 == b.r1;
    if (b.c0 == b.c1) b.area = dv;
    else if (b.r0 == b.r1) b.area = du;
    return b;
}

bool UsesJitter(const MapImage* image, float du, float dv) { return du * dv > image->sampleSpread; }

// Walks the n x n jittered sample positions (two draws per call).
template <typename Visit>
void JitterWalk(const MapImage* image, float u, float v, float du, float dv, Visit visit) {
    uint32_t jx = CMRA_NextRandom() >> 24;
    uint32_t jy = CMRA_NextRandom() >> 24;
    int32_t n = image->sampleCount;
    float sx = du * image->sampleStep, sy = dv * image->sampleStep;
    float x0 = u - 0.5f * du, y0 = v - 0.5f * dv;
    uint32_t k = 0;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i, ++k) {
            float px = x0 + float(i) * sx + sx * RandomFractions[(jx + k) & 255];
            float py = y0 + float(j) * sy + sy * RandomFractions[(jy + k) & 255];
            visit(Nearest(px), Nearest(py), px, py);
        }
}

// The weighted-mean members: fetch(x, y, texel[4]) answers whether the texel exists and fills `channels` values
// from texel[first]; alphaWeighted multiplies every texel's weight by texel[0].
template <int kChannels, typename Fetch>
bool WeightedMean(const MapImage* image, float u, float v, float du, float dv, int first, bool alphaWeighted,
                  Fetch fetch, float* out, float* coverage) {
    float texel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    if (UsesJitter(image, du, dv)) {
        double hits = 0.0;
        JitterWalk(image, u, v, du, dv, [&](int32_t x, int32_t y, float, float) {
            if (!fetch(x, y, texel)) return;
            double w = alphaWeighted ? double(texel[0]) : 1.0;
            hits += w;
            for (int c = 0; c < kChannels; ++c) sums[c] += w * double(texel[first + c]);
        });
        *coverage = float(hits) * image->sampleWeight;
        if (hits > 0.0) {
            for (int c = 0; c < kChannels; ++c) out[c] = float(sums[c] / hits);
            return true;
        }
        return false;
    }
    Box b = MakeBox(u, v, du, dv);
    double total = 0.0;
    for (int64_t r = b.r0; r <= b.r1; ++r) {
        double rowSums[4] = {0.0, 0.0, 0.0, 0.0}, rowTotal = 0.0;
        for (int64_t c = b.c0; c <= b.c1; ++c) {
            if (!fetch(int32_t(c), int32_t(r), texel)) continue;
            double w = double(b.ColumnWeight(int32_t(c)));
            if (alphaWeighted) w *= double(texel[0]);
            rowTotal += w;
            for (int k = 0; k < kChannels; ++k) rowSums[k] += w * double(texel[first + k]);
        }
        double rw = double(b.RowWeight(int32_t(r)));
        total += rw * rowTotal;
        for (int k = 0; k < kChannels; ++k) sums[k] += rw * rowSums[k];
    }
    *coverage = b.area > 0.0f ? float(total / double(b.area)) : 0.0f;
    if (total > 0.0) {
        for (int k = 0; k < kChannels; ++k) out[k] = float(sums[k] / total);
        return true;
    }
    *coverage = 0.0f;
    return false;
}

// The over-background members: a missing texel counts with the incoming colour.
template <typename Fetch>
void OverBackground(const MapImage* image, float record[4], float u, float v, float du, float dv, Fetch fetch) {
    float incoming[3] = {record[1], record[2], record[3]};
    float texel[4] = {0.0f, incoming[0], incoming[1], incoming[2]};
    double sums[3] = {0.0, 0.0, 0.0};
    if (UsesJitter(image, du, dv)) {
        bool any = false;
        JitterWalk(image, u, v, du, dv, [&](int32_t x, int32_t y, float, float) {
            bool found = fetch(x, y, texel);
            any = any || found;
            for (int k = 0; k < 3; ++k) sums[k] += found ? double(texel[1 + k]) : double(incoming[k]);
        });
        if (any)
            for (int k = 0; k < 3; ++k) record[1 + k] = float(sums[k] * double(image->sampleWeight));
        return;
    }
    Box b = MakeBox(u, v, du, dv);
    if (b.single) {
        if (fetch(b.c0, b.r0, texel))
            for (int k = 0; k < 3; ++k) record[1 + k] = texel[1 + k];
        return;
    }
    for (int64_t r = b.r0; r <= b.r1; ++r) {
        double rowSums[3] = {0.0, 0.0, 0.0};
        for (int64_t c = b.c0; c <= b.c1; ++c) {
            bool found = fetch(int32_t(c), int32_t(r), texel);
            double w = double(b.ColumnWeight(int32_t(c)));
            for (int k = 0; k < 3; ++k) rowSums[k] += w * (found ? double(texel[1 + k]) : double(incoming[k]));
        }
        double rw = double(b.RowWeight(int32_t(r)));
        for (int k = 0; k < 3; ++k) sums[k] += rw * rowSums[k];
    }
    if (b.area > 0.0f)
        for (int k = 0; k < 3; ++k) record[1 + k] = float(sums[k] / double(b.area));
}

bool SingleTexel(const MapImage* image, float u, float v, float du, float dv, int32_t* x, int32_t* y) {
    if (UsesJitter(image, du, dv)) return false;
    Box b = MakeBox(u, v, du, dv);
    *x = b.c0;
    *y = b.r0;
    return b.single;
}

}  // namespace

float Map_FilterCoverage(const MapImage* image, float strength, float u, float v, float du, float dv) {
    if (image->uTiling != 0 && image->vTiling != 0) return strength;
    auto exists = [&](int32_t x, int32_t y) {
        if (image->uTiling == 0 && (x < 0 || x >= image->cropRect[kRectWidth])) return false;
        if (image->vTiling == 0 && (y < 0 || y >= image->cropRect[kRectHeight])) return false;
        return true;
    };
    if (UsesJitter(image, du, dv)) {
        int32_t hits = 0;
        JitterWalk(image, u, v, du, dv, [&](int32_t x, int32_t y, float, float) { hits += exists(x, y) ? 1 : 0; });
        return strength * float(hits) * image->sampleWeight;
    }
    Box b = MakeBox(u, v, du, dv);
    if (b.single) return exists(b.c0, b.r0) ? strength : 0.0f;
    double total = 0.0;
    for (int64_t r = b.r0; r <= b.r1; ++r) {
        double row = 0.0;
        for (int64_t c = b.c0; c <= b.c1; ++c)
            if (exists(int32_t(c), int32_t(r))) row += double(b.ColumnWeight(int32_t(c)));
        total += double(b.RowWeight(int32_t(r))) * row;
    }
    return total > 0.0 && b.area > 0.0f ? strength * float(total / double(b.area)) : 0.0f;
}

void Map_FilterValue(const MapImage* image, float* value, float* weight, float u, float v, float du, float dv) {
    float strength = *weight;
    int32_t x, y;
    if (SingleTexel(image, u, v, du, dv, &x, &y)) {
        float t;
        bool found = Map_FetchTexelValue(image, x, y, &t);
        if (found) *value = t;
        *weight = found ? strength : 0.0f;
        return;
    }
    float coverage = 0.0f;
    WeightedMean<1>(image, u, v, du, dv, 0, false,
                    [&](int32_t tx, int32_t ty, float t[4]) { return Map_FetchTexelValue(image, tx, ty, &t[0]); },
                    value, &coverage);
    *weight = strength * coverage;
}

void Map_FilterColor(const MapImage* image, float record[4], float strength, float u, float v, float du, float dv) {
    int32_t x, y;
    if (SingleTexel(image, u, v, du, dv, &x, &y)) {
        record[0] = Map_FetchTexelColor(image, x, y, record) ? strength : 0.0f;
        return;
    }
    float coverage = 0.0f;
    WeightedMean<3>(image, u, v, du, dv, 1, false,
                    [&](int32_t tx, int32_t ty, float t[4]) { return Map_FetchTexelColor(image, tx, ty, t); },
                    record + 1, &coverage);
    record[0] = strength * coverage;
}

void Map_FilterARGB(const MapImage* image, float record[4], float* weight, float u, float v, float du, float dv) {
    float strength = *weight;
    int32_t x, y;
    if (SingleTexel(image, u, v, du, dv, &x, &y)) {
        float t[4] = {record[0], record[1], record[2], record[3]};
        bool found = Map_FetchTexelARGB(image, x, y, t);
        if (found)
            for (int k = 0; k < 4; ++k) record[k] = t[k];
        *weight = found ? strength : 0.0f;
        return;
    }
    float coverage = 0.0f;
    WeightedMean<4>(image, u, v, du, dv, 0, false,
                    [&](int32_t tx, int32_t ty, float t[4]) { return Map_FetchTexelARGB(image, tx, ty, t); }, record,
                    &coverage);
    *weight = strength * coverage;
}

void Map_FilterAlphaWeightedColor(const MapImage* image, float record[4], float strength, float u, float v, float du,
                                  float dv) {
    int32_t x, y;
    if (SingleTexel(image, u, v, du, dv, &x, &y)) {
        float t[4] = {0.0f, record[1], record[2], record[3]};
        bool found = Map_FetchTexelARGB(image, x, y, t);
        record[0] = found ? t[0] * strength : 0.0f;
        if (found)
            for (int k = 1; k < 4; ++k) record[k] = t[k];
        return;
    }
    float coverage = 0.0f;
    bool any = WeightedMean<3>(image, u, v, du, dv, 1, true,
                               [&](int32_t tx, int32_t ty, float t[4]) { return Map_FetchTexelARGB(image, tx, ty, t); },
                               record + 1, &coverage);
    if (!any) {
        record[0] = record[1] = record[2] = record[3] = 0.0f;
        return;
    }
    record[0] = strength * coverage;
}

void Map_FilterOverBackground(const MapImage* image, float record[4], float u, float v, float du, float dv) {
    OverBackground(image, record, u, v, du, dv,
                   [&](int32_t x, int32_t y, float t[4]) { return Map_FetchTexelOverBackground(image, x, y, t); });
}

void Map_FilterCubeOverBackground(const MapImage* image, int32_t face, float record[4], float u, float v, float du,
                                  float dv) {
    OverBackground(image, record, u, v, du, dv,
                   [&](int32_t x, int32_t y, float t[4]) { return Map_FetchCubeTexel(image, x, y, face, t); });
}

void Map_FilterThreshold(const MapImage* image, float threshold, float* value, float u, float v, float du, float dv) {
    float incoming = *value;
    double sum = 0.0;
    int32_t present = 0;
    if (image->bilinear == 0 || (du >= 2.0f && dv >= 2.0f)) {
        JitterWalk(image, u, v, du, dv, [&](int32_t x, int32_t y, float, float) {
            float t;
            if (Map_FetchTexelValue(image, x, y, &t)) {
                ++present;
                sum += t >= threshold ? 1.0 : 0.0;
            } else {
                sum += double(incoming);
            }
        });
    } else {
        int32_t n = image->sampleCount;
        float sx = du * image->sampleStep, sy = dv * image->sampleStep;
        float x0 = u - 0.5f * du, y0 = v - 0.5f * dv;
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                float px = x0 + float(i) * sx, py = y0 + float(j) * sy;
                int32_t cx = FloorIndex(px), cy = FloorIndex(py);
                if (cx == INT_MAX) --cx;   // room for the neighbours to the right and above
                if (cy == INT_MAX) --cy;
                float a, b, c, d;
                bool ea = Map_FetchTexelValue(image, cx, cy, &a);
                bool eb = Map_FetchTexelValue(image, cx + 1, cy, &b);
                bool ec = Map_FetchTexelValue(image, cx, cy + 1, &c);
                bool ed = Map_FetchTexelValue(image, cx + 1, cy + 1, &d);
                if (!(ea || eb || ec || ed)) {
                    sum += double(incoming);
                    continue;
                }
                ++present;
                float mixed;
                if (a == b && a == c && a == d) {
                    mixed = a;
                } else {
                    float fx = px - float(cx), fy = py - float(cy);
                    float lower = a + (b - a) * fx, upper = c + (d - c) * fx;
                    mixed = lower + (upper - lower) * fy;
                }
                sum += mixed >= threshold ? 1.0 : 0.0;
            }
    }
    if (present > 0) *value = float(sum) * image->sampleWeight;
}

float Map_AccumulateScreenImage(const MapImage* image, float running[4], float strength, float u, float v, float du,
                                float dv) {
    float record[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (image->ignoreAlpha == 0) Map_FilterAlphaWeightedColor(image, record, strength, u, v, du, dv);
    else Map_FilterColor(image, record, strength, u, v, du, dv);
    float w = record[0];
    if (w <= 0.0f) return w;
    float c = running[0];
    if (w >= 1.0f || c == 0.0f) {
        for (int k = 0; k < 4; ++k) running[k] = record[k];
        return w;
    }
    float t = c + w;
    if (t <= 1.0f) {
        running[0] = t;
        for (int k = 1; k < 4; ++k) running[k] = (running[k] * c + record[k] * w) / t;
    } else {
        running[0] = 1.0f;
        for (int k = 1; k < 4; ++k) running[k] = running[k] * (1.0f - w) + record[k] * w;
    }
    return w;
}
