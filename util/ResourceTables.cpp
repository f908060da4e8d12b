// Integer-table and 64 x 64 grid resources, the material preview's background and tables, a finder
// for the first free number of a sequence, and random sample-point tables.
#include "util/ResourceTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "util/NumericCore.h"
#include "util/ResourceData.h"

namespace {

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// A loaded 'TABL': false when missing or shorter than its header. The count is limited to the
// values the resource really holds.
bool LoadTable(int16_t id, ResourceData& r, int32_t& defaultValue, int32_t& count) {
    (void)id;
    if (!r.GetData() || r.GetLength() < 8) return false;
    defaultValue = ReadInt32(r.GetData());
    count = ReadInt32(r.GetData() + 4);
    const int32_t held = (r.GetLength() - 8) / 4;
    if (count > held) count = held;
    if (count < 0) count = 0;
    return true;
}

void* gPreviewTables[kPreviewTableCount] = {};   // process-wide, not thread-safe

}  // namespace

int32_t MacRes_GetTableEntry(int32_t index, int16_t resourceId) {
    ResourceData r(FourCC("TABL"), resourceId);
    int32_t defaultValue = 0, count = 0;
    if (!LoadTable(resourceId, r, defaultValue, count)) return index;
    if (index < 1 || index > count) return defaultValue;
    return ReadInt32(r.GetData() + 8 + 4 * (index - 1));
}

int32_t MacRes_FindTableEntry(int32_t value, int16_t resourceId) {
    ResourceData r(FourCC("TABL"), resourceId);
    int32_t defaultValue = 0, count = 0;
    if (!LoadTable(resourceId, r, defaultValue, count)) return value;
    for (int32_t i = 1; i <= count; ++i)
        if (ReadInt32(r.GetData() + 8 + 4 * (i - 1)) == value) return i;
    return value;
}

uint8_t* MacRes_LoadByteGrid64(uint32_t type, int16_t id) {
    ResourceData r(type, id);
    if (!r.GetData() || r.GetLength() < 4096) return nullptr;
    uint8_t* grid = static_cast<uint8_t*>(std::malloc(4096));
    if (grid) std::memcpy(grid, r.GetData(), 4096);
    return grid;
}

uint16_t* MacRes_LoadWordGrid64(uint32_t type, int16_t id) {
    ResourceData r(type, id);
    if (!r.GetData() || r.GetLength() < 8192) return nullptr;
    uint16_t* grid = static_cast<uint16_t*>(std::malloc(8192));
    if (!grid) return nullptr;
    for (int i = 0; i < 4096; ++i) grid[i] = static_cast<uint16_t>(r.GetData()[2 * i] << 8 | r.GetData()[2 * i + 1]);
    return grid;
}

void* MatPreview_GetTable(MatPreviewTable which) {
    return which >= 0 && which < kPreviewTableCount ? gPreviewTables[which] : nullptr;
}

void MatPreview_SetTable(MatPreviewTable which, void* table) {
    if (which < 0 || which >= kPreviewTableCount) return;
    if (gPreviewTables[which] != table) std::free(gPreviewTables[which]);
    gPreviewTables[which] = table;
}

void MatPreview_FreeTables() {
    for (void*& t : gPreviewTables) {
        std::free(t);
        t = nullptr;
    }
}

void MatPreview_CheckerColor(const PreviewBackground* preview, int32_t x, int32_t y, ByteColor* out) {
    if (!preview || !out) return;
    const bool odd = ((x / 9 + y / 9) & 1) != 0;
    const ByteColor white{255, 255, 255, 255}, black{255, 0, 0, 0}, light{255, 200, 200, 200}, dark{255, 50, 50, 50};
    switch (preview->mode) {
    case 1: *out = odd ? white : black; break;
    case 2: *out = odd ? light : dark; break;
    case 3: *out = black; break;
    case 4: *out = white; break;
    case 5: *out = preview->custom; break;
    default: break;
    }
}

int32_t IdGapFinder::FirstFree() {
    if (numbers.empty()) return start;
    std::sort(numbers.begin(), numbers.end());
    int64_t candidate = start;
    for (int32_t n : numbers) {
        if (n != candidate) return static_cast<int32_t>(candidate);
        candidate += step;
    }
    return static_cast<int32_t>(int64_t(numbers.back()) + step);
}

namespace {

// Fills entries 1..count-1 with candidates from draw(), each accepted when its squared distance to
// every earlier point exceeds minSquared; after kSampleMaxDraws draws the best candidate is kept.
template <typename Draw, typename PointOf>
SamplePoint* BuildSamples(int32_t count, double minSquared, Draw draw, PointOf pointOf) {
    if (count < 1) return nullptr;
    SamplePoint* table = new (std::nothrow) SamplePoint[size_t(count)];
    if (!table) return nullptr;
    std::vector<double> xs(1, 0.0), ys(1, 0.0);
    table[0] = SamplePoint{0.0, 0.0};
    for (int32_t i = 1; i < count; ++i) {
        SamplePoint best{0, 0};
        double bestDistance = -1.0;
        for (int32_t attempt = 0; attempt < kSampleMaxDraws; ++attempt) {
            const SamplePoint candidate = draw();
            double x, y;
            pointOf(candidate, x, y);
            double nearest = HUGE_VAL;
            for (size_t k = 0; k < xs.size() && nearest > minSquared; ++k)
                nearest = std::min(nearest, (x - xs[k]) * (x - xs[k]) + (y - ys[k]) * (y - ys[k]));
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = candidate;
            }
            if (nearest > minSquared) break;
        }
        table[i] = best;
        double x, y;
        pointOf(best, x, y);
        xs.push_back(x);
        ys.push_back(y);
    }
    return table;
}

}  // namespace

SamplePoint* Sample_DiscTable(int32_t count, double radius) {
    const float degreesToRadians = 0.017453292f;
    return BuildSamples(
        count, 2.0 * radius * radius / count,
        [&] {
            const double angle = Math_RandomSigned() * 360.0 * degreesToRadians;
            const double distance = radius * Math_RandomSigned();
            return SamplePoint{angle, distance};
        },
        [](const SamplePoint& p, double& x, double& y) {
            x = std::cos(p.first) * p.second;
            y = std::sin(p.first) * p.second;
        });
}

SamplePoint* Sample_SquareTable(int32_t count, double size) {
    return BuildSamples(
        count, 2.0 * size / count,
        [&] {
            const double x = Math_RandomSigned() * size;
            const double y = Math_RandomSigned() * size;
            return SamplePoint{x, y};
        },
        [](const SamplePoint& p, double& x, double& y) {
            x = p.first;
            y = p.second;
        });
}
