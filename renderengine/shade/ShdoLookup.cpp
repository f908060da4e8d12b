// Shadow-map lookups: the sample's footprint projected into the map's raster, sampled texel by texel when it
// is small or by a jittered grid when it is large, and the depth keys compared with a bias that grows toward
// the footprint's edge and a soft ramp that turns near misses into partial shadow.
#include "renderengine/shade/Shdo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"

namespace {

constexpr uint32_t kPlaneKeys = 0x800;
constexpr uint32_t kCountedAveraging = 0x200;

// Samples of a group shaded at a coarser grid than the frame's stand for blocks of this many sub-samples.
int32_t BlockStep(const RenderGroup* object) {
    if (object == nullptr || object->aaGrid == 0 || gFrame.grid <= object->aaGrid) return 1;
    return int32_t(gFrame.grid / object->aaGrid);
}

// A camera-space point in the map's raster; false when it lies nearer than a perspective map's near distance.
bool Project(const ShadowView* v, const double p[3], float* w, float* x, float* y) {
    const double* m = v->projection;
    const double z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
    const double rx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    const double ry = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    if (v->perspective != 0) {
        if (double(v->nearDistance) > z) return false;
        const double inverse = 1.0 / z;
        *w = float(inverse);
        *x = float(rx * inverse + double(v->centre[0]));
        *y = float(ry * inverse + double(v->centre[1]));
    } else {
        *w = 1.0f;
        *x = float(rx);
        *y = float(ry);
    }
    return true;
}

// floor, as the texel index of a raster coordinate.
int32_t TexelFloor(float v) { return int32_t(v < 0.0f ? double(v) - 0.999999999 : double(v)); }

// The depth key of a texel; the page is looked up again only when the tile changes.
struct TexelReader {
    const ShadowView* view;
    int32_t tileColumn = -1, tileRow = -1;
    const uint8_t* data = nullptr;

    float Key(int32_t i, int32_t j) {
        i = std::clamp(i, 0, view->rasterRect[4] - 1);
        j = std::clamp(j, 0, view->rasterRect[5] - 1);
        const int32_t column = i / 64, row = j / 64;
        if (column != tileColumn || row != tileRow) {
            tileColumn = column;
            tileRow = row;
            data = CACB_ReadablePage(view->pageEntries + row * view->tilesAcross + column);
        }
        if (data == nullptr) return 0.0f;  // no page could be had: the job has failed
        const uint8_t* p = data + (j % 64) * 256 + (i % 64) * 4;
        // The keys are stored as the file gave them: little-endian.
        const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        float key;
        std::memcpy(&key, &bits, sizeof key);
        return key;
    }
};

struct Averages {
    float lit = 0.0f, total = 0.0f;
};

template <bool kPlane, bool kCounted>
void AddSample(const ShadowQuery* q, TexelReader& reader, float px, float py, int32_t i, int32_t j, float weight,
               Averages* a) {
    const ShadowView* v = q->view;
    const double* plane = v->receiverPlane;
    const double k = kPlane ? plane[2] + plane[0] * double(px) + plane[1] * double(py) : double(-q->keyScale);
    const float base = q->keyScale * (kPlane ? v->planeBias : v->bias);
    const float L = std::max(std::fabs(px - q->centreX), std::fabs(py - q->centreY));
    const float b = L > 1.0f ? base * L : base;
    const float key = reader.Key(i, j);
    const float t = kPlane ? float(k - double(key) - double(b)) : float(k) - key - b;
    const float r = b * v->softness;
    if (kCounted) {
        if (key == 0.0f) return;  // nothing behind the texel to judge by
        if (t > 0.0f) {
            a->total += weight;
            if (t < r) a->lit += weight * (1.0f - t / r);
        } else if (t >= -4.0f * b) {
            a->lit += weight;
            a->total += weight;
        }
    } else {
        if (key == 0.0f || t <= 0.0f) a->lit += weight;
        else if (t < r) a->lit += weight * (1.0f - t / r);
    }
}

template <bool kPlane, bool kCounted, bool kGrid>
float Kernel(ShadowQuery* q) {
    TexelReader reader{q->view};
    Averages a;
    if (kGrid) {
        uint32_t jx = CMRA_NextRandom() >> 24;
        uint32_t jy = CMRA_NextRandom() >> 24;
        for (uint32_t c = 0; c < q->columns; ++c)
            for (uint32_t r = 0; r < q->rows; ++r) {
                const float px = q->x + float(c) * q->stepX + q->stepX * RandomFractions[jx++ % 256];
                const float py = q->y + float(r) * q->stepY + q->stepY * RandomFractions[jy++ % 256];
                AddSample<kPlane, kCounted>(q, reader, px, py, TexelFloor(px), TexelFloor(py), 1.0f, &a);
            }
        if (!kCounted) a.total = float(q->columns * q->rows);
    } else {
        for (int32_t j = q->firstRow; j <= q->lastRow; ++j) {
            const float rowWeight = j == q->firstRow ? q->firstRowWeight : (j == q->lastRow ? q->lastRowWeight : 1.0f);
            for (int32_t i = q->firstColumn; i <= q->lastColumn; ++i) {
                const float columnWeight =
                    i == q->firstColumn ? q->firstColumnWeight : (i == q->lastColumn ? q->lastColumnWeight : 1.0f);
                AddSample<kPlane, kCounted>(q, reader, float(i), float(j), i, j, columnWeight * rowWeight, &a);
            }
        }
        if (!kCounted) a.total = q->columnSpan * q->rowSpan;
    }
    float factor = a.lit == a.total ? 1.0f : a.lit / a.total;
    const float o = q->outsideFraction;
    if (o > 0.0f) factor = q->view->outsideLit != 0 ? o + (1.0f - o) * factor : (1.0f - o) * factor;
    return factor;
}

void Extend(float box[4], float x, float y) {
    box[0] = std::min(box[0], x);
    box[1] = std::max(box[1], x);
    box[2] = std::min(box[2], y);
    box[3] = std::max(box[3], y);
}

}  // namespace

bool SHDO_ProjectFootprint(ShadowQuery* q) {
    ShadowView* v = q->view;
    const ShadeSample* s = q->sample;
    float w, x0, y0, x1, y1, unused;
    if (!Project(v, s->blockPoint, &w, &x0, &y0)) return false;
    q->keyScale = w;
    if (!Project(v, s->blockUpPoint, &unused, &x1, &y1)) return false;
    float box[4] = {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
    // Along a row, the previous block's block point and block up point are this block's left and diagonal
    // points, already projected.
    const bool reuse = s->sampleId[0] == v->cacheKey[0] && s->sampleId[1] == v->cacheKey[1];
    if (reuse) {
        Extend(box, v->cachedPoints[0], v->cachedPoints[1]);
        Extend(box, v->cachedPoints[2], v->cachedPoints[3]);
    }
    v->cachedPoints[0] = x0;
    v->cachedPoints[1] = y0;
    v->cachedPoints[2] = x1;
    v->cachedPoints[3] = y1;
    v->cacheKey[0] = s->sampleId[0] + BlockStep(s->object);
    v->cacheKey[1] = s->sampleId[1];
    if (!reuse) {
        float x, y;
        if (!Project(v, s->blockDiagonalPoint, &unused, &x, &y)) return false;
        Extend(box, x, y);
        if (!Project(v, s->blockLeftPoint, &unused, &x, &y)) return false;
        Extend(box, x, y);
    }
    q->halfWidth = std::max((box[1] - box[0]) * v->footprintScale, v->minimumFootprint);
    q->halfHeight = std::max((box[3] - box[2]) * v->footprintScale, v->minimumFootprint);
    q->x = x0;
    q->y = y0;
    return true;
}

bool SHDO_ProjectPoint(ShadowQuery* q) {
    float w, x, y;
    if (!Project(q->view, q->sample->position, &w, &x, &y)) return false;
    q->keyScale = w;
    q->x = x;
    q->y = y;
    q->halfWidth = q->halfHeight = q->view->minimumFootprint;
    return true;
}

bool SHDO_PlanFootprint(ShadowQuery* q) {
    const ShadowView* v = q->view;
    const float hx = std::min(q->halfWidth, v->rasterSize[0]), hy = std::min(q->halfHeight, v->rasterSize[1]);
    float x0 = q->x - hx, x1 = q->x + hx, y0 = q->y - hy, y1 = q->y + hy;
    const float xMin = v->rasterBounds[0], xMax = v->rasterBounds[1];
    const float yMin = v->rasterBounds[2], yMax = v->rasterBounds[3];
    if (!(x0 < xMax && x1 >= xMin && y0 < yMax && y1 >= yMin)) return false;
    float out = 0.0f;
    if (x0 < xMin) {
        out = (xMin - x0) * (y1 - y0);
        x0 = xMin;
    }
    if (y0 < yMin) {
        out += (x1 - x0) * (yMin - y0);
        y0 = yMin;
    }
    if (x1 > xMax) {
        out += (y1 - y0) * (x1 - xMax);
        x1 = xMax;
    }
    if (y1 > yMax) {
        out += (x1 - x0) * (y1 - yMax);
        y1 = yMax;
    }
    if (out > 0.0f) out = out / ((2.0f * hx) * (2.0f * hy));
    q->outsideFraction = out;
    const float dx = x1 - x0, dy = y1 - y0;
    q->centreX = q->x;
    q->centreY = q->y;
    if (uint32_t(dx * dy) < v->sampleBudget) {
        const int32_t fx0 = TexelFloor(x0), fy0 = TexelFloor(y0), fx1 = TexelFloor(x1), fy1 = TexelFloor(y1);
        if (fx0 == fx1) {
            q->firstColumnWeight = q->lastColumnWeight = 1.0f;
            q->columnSpan = 1.0f;
        } else {
            q->firstColumnWeight = 1.0f - (x0 - float(fx0));
            q->lastColumnWeight = x1 - float(fx1);
            q->columnSpan = dx;
        }
        if (fy0 == fy1) {
            q->firstRowWeight = q->lastRowWeight = 1.0f;
            q->rowSpan = 1.0f;
        } else {
            q->firstRowWeight = 1.0f - (y0 - float(fy0));
            q->lastRowWeight = y1 - float(fy1);
            q->rowSpan = dy;
        }
        q->firstColumn = fx0;
        q->lastColumn = fx1;
        q->firstRow = fy0;
        q->lastRow = fy1;
        q->x = float(fx0);
        q->y = float(fy0);
        q->stepX = dx;
        q->stepY = dy;
        q->columns = 0;
        return true;
    }
    const uint32_t budget = v->sampleBudget, minimum = v->minimumSamples;
    const double rows = std::round(std::sqrt(double(budget) * double(dy) / double(dx)));  // halves away from 0
    q->rows = std::clamp(uint32_t(rows), minimum, budget);
    q->columns = std::clamp(budget / q->rows, minimum, budget);
    q->stepX = dx / float(q->columns);
    q->stepY = dy / float(q->rows);
    q->x = x0;
    q->y = y0;
    return true;
}

float SHDO_KernelPointCountedGrid(ShadowQuery* q) { return Kernel<false, true, true>(q); }
float SHDO_KernelPointCountedBox(ShadowQuery* q) { return Kernel<false, true, false>(q); }
float SHDO_KernelPointAreaGrid(ShadowQuery* q) { return Kernel<false, false, true>(q); }
float SHDO_KernelPointAreaBox(ShadowQuery* q) { return Kernel<false, false, false>(q); }
float SHDO_KernelPlaneCountedGrid(ShadowQuery* q) { return Kernel<true, true, true>(q); }
float SHDO_KernelPlaneCountedBox(ShadowQuery* q) { return Kernel<true, true, false>(q); }
float SHDO_KernelPlaneAreaGrid(ShadowQuery* q) { return Kernel<true, false, true>(q); }
float SHDO_KernelPlaneAreaBox(ShadowQuery* q) { return Kernel<true, false, false>(q); }

float SHDO_ShadowFactor(ShadeSample* sample, ShadowView* view) {
    ShadowQuery q{};
    q.sample = sample;
    q.view = view;
    const bool inside = sample->parentSample != nullptr ? SHDO_ProjectPoint(&q) : SHDO_ProjectFootprint(&q);
    if (!inside || view->pageEntries == nullptr || !SHDO_PlanFootprint(&q)) return view->outsideLit != 0 ? 1.0f : 0.0f;
    const bool plane = (sample->shadingFlags & kPlaneKeys) != 0;
    const bool counted = (sample->shadingFlags & kCountedAveraging) != 0;
    const bool grid = q.columns != 0;
    if (plane) {
        if (counted) return grid ? SHDO_KernelPlaneCountedGrid(&q) : SHDO_KernelPlaneCountedBox(&q);
        return grid ? SHDO_KernelPlaneAreaGrid(&q) : SHDO_KernelPlaneAreaBox(&q);
    }
    if (counted) return grid ? SHDO_KernelPointCountedGrid(&q) : SHDO_KernelPointCountedBox(&q);
    return grid ? SHDO_KernelPointAreaGrid(&q) : SHDO_KernelPointAreaBox(&q);
}

bool SHDO_ApplyShadowToLight(ShadeSample* sample, ShadowView* view, float* intensity, float* red, float* green,
                             float* blue) {
    const float s = SHDO_ShadowFactor(sample, view);
    if (s == 1.0f) return true;
    if (view->partial != 0) {
        float* channels[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c)
            *channels[c] *= s == 0.0f ? view->litBase[c] : view->litBase[c] + s * view->darkening[c];
        return true;
    }
    if (s > 0.0f) {
        *intensity *= s;
        return true;
    }
    return false;
}
