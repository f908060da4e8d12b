// Per-facet shading routines: every sub-sample of the band that the current facet covers in the current layer
// is shaded (once per sub-sample, or once per block of the object's block step) and stored into the item word,
// into the colour and filter rows of the first layer, or composited behind the layers in front of it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"

namespace {

constexpr uint32_t kObjectMoving = 0x800000;
constexpr uint32_t kObjectVertexMaps = 0x40000000;
constexpr uint32_t kObjectPreLit = 0x2000;
constexpr uint32_t kOpacityChannel = 0x400000;
constexpr uint32_t kShaderBendsNormal = 0x10000;

enum class StoreKind { Item, FirstLayer, Behind };

struct Routine {
    StoreKind store;
    bool blocks;          // one shading per block of the object's block step
    bool covered;         // the block's coverage mask and summed weight are built
    bool pixels4;         // blocks aligned to absolute multiples of 4 in x
    bool serviceRows;     // host service after each row (per-sample) or block row (blocks)
};

// Feeds the scan one line after another from where it stands, so that a span may be asked for any later line.
struct SpanCursor {
    FacetScan* scan;
    int32_t next;         // the next line the edges expect

    bool At(int32_t line, int32_t* first, int32_t* last) {
        if (line < next) return false;
        bool covered = false;
        while (next <= line) covered = Scan_FacetSpanOnLine(scan, next++, first, last);
        return covered;
    }
};

int32_t FirstEdgeLine(const FacetScan& scan) {
    int32_t first = 0x7FFFFFFF;
    for (int32_t i = 0; i < scan.edgeCount; ++i)
        if (scan.edges[i].firstLine < first) first = scan.edges[i].firstLine;
    return first;
}

uint8_t Byte(uint32_t word, int index) { return uint8_t(word >> (8 * index)); }

bool Finished(uint32_t colour, uint32_t filter) {
    if (filter == kOpaqueFilter) return true;
    return Byte(filter, 0) == 255 && Byte(colour, 1) == 255 && Byte(colour, 2) == 255 && Byte(colour, 3) == 255;
}

float FilterLuminance(uint32_t filter) {
    return (0.299f * float(Byte(filter, 1)) + 0.587f * float(Byte(filter, 2)) + 0.114f * float(Byte(filter, 3))) / 255.0f;
}

// Outside layered mode a shaded sub-sample's item word holds its colour word, marked as shaded by bit 0 so
// that the facet loop passes it by. Bit 0 is also the low bit of the alpha byte: the sub-samples whose alpha
// was even are noted here while the band's facets are shaded, and their mark is taken off once the loop is
// done, so every colour leaves shading exactly as the kernel packed it (an alpha of 200 stays 200).
struct EvenAlphaMarks {
    std::vector<uint8_t> bits;
    int32_t width = 0, height = 0;
    bool active = false;
};
EvenAlphaMarks gEvenAlpha;

uint32_t ItemColour(uint32_t colour, int32_t column, int32_t row) {
    if (colour == 0) return 0;
    if ((colour & 1u) == 0 && gEvenAlpha.active && column >= 0 && row >= 0 && column < gEvenAlpha.width &&
        row < gEvenAlpha.height) {
        const int64_t bit = int64_t(row) * gEvenAlpha.width + column;
        gEvenAlpha.bits[size_t(bit / 8)] |= uint8_t(1u << (bit % 8));
    }
    return colour | 1u;
}

// What a composite behind a sub-sample started from and produced, for the block being stored.
struct BlockMemo {
    bool valid;
    uint32_t startColour, startFilter;
    uint32_t colour, filter, item;
};

void RunRoutine(ShadeContext* context, const Routine& routine) {
    RenderFacet* facet = context->facet;
    RenderObject* object = context->object;
    uint32_t facetWord = context->facetWord;
    const int32_t* band = context->bandRect;
    int32_t bandTop = band[0], bandLeft = band[1], bandBottom = band[2], bandRight = band[3];
    int32_t b = routine.blocks ? int32_t(object->aaGrid > 0 ? object->aaGrid : 1) : 1;
    if (b > 64) b = 64;   // a block is never wider than a pixel of the largest grid
    int32_t firstRow = facet->firstRow > bandTop ? facet->firstRow : bandTop;
    int32_t lastRow = facet->lastRow < bandBottom - 1 ? facet->lastRow : bandBottom - 1;
    int32_t firstEdge = FirstEdgeLine(context->scan);
    if (firstEdge < firstRow) firstRow = firstEdge < bandTop ? bandTop : firstEdge;
    SpanCursor spans{&context->scan, firstEdge < bandTop ? bandTop : firstEdge};
    ShadeSample& s = context->sample;
    float weight = gFrame.sampleWeight;
    uint8_t* mask = gShadeFrame.coverageMask;
    s.coverageMask = mask;
    bool perSample = !routine.blocks;
    if (perSample && mask != nullptr) mask[0] = 1;
    if (perSample && routine.store != StoreKind::Behind) s.coverage = weight;
    bool layered = routine.store != StoreKind::Item;

    for (int32_t blockRow = firstRow - (firstRow - bandTop) % b; blockRow <= lastRow && !Err_Aborted(); blockRow += b) {
        int32_t spanFirst[64], spanLast[64];
        bool hasSpan[64];
        int32_t rows = b;
        int32_t firstSpanned = -1, lastSpanned = -1, minFirst = 0x7FFFFFFF, maxLast = int32_t(0x80000000u);
        for (int32_t r = 0; r < rows; ++r) {
            int32_t line = blockRow + r;
            hasSpan[r] = line <= lastRow && line >= bandTop && spans.At(line, &spanFirst[r], &spanLast[r]);
            if (!hasSpan[r]) continue;
            if (firstSpanned < 0) firstSpanned = r;
            lastSpanned = r;
            if (spanFirst[r] < minFirst) minFirst = spanFirst[r];
            if (spanLast[r] > maxLast) maxLast = spanLast[r];
        }
        if (firstSpanned >= 0) {
            if ((object->renderFlags & kObjectMoving) != 0 && gShadeFrame.motionRows != nullptr)
                context->motionRow =
                    gShadeFrame.motionRows[(blockRow - gFrame.sampleRect.top) >> gFrame.gridShift];
            int32_t firstColumn = routine.pixels4 ? minFirst - (minFirst & 3) : minFirst - (minFirst - bandLeft) % b;
            for (int32_t bx = firstColumn; bx <= maxLast && !Err_Aborted(); bx += b) {
                float summed = 0.0f;
                if (routine.covered) {
                    int32_t bits = b * b;
                    if (mask != nullptr) std::memset(mask, 0, size_t((bits + 7) / 8));
                    for (int32_t r = firstSpanned; r <= lastSpanned; ++r) {
                        uint32_t* row = context->itemRows[blockRow + r - bandTop];
                        for (int32_t c = 0; c < b; ++c) {
                            int32_t x = bx + c;
                            if (!hasSpan[r] || x < bandLeft || x >= bandRight || row[x - bandLeft] != facetWord) continue;
                            int32_t bit = r * b + c;
                            if (mask != nullptr) mask[bit / 8] |= uint8_t(1u << (bit % 8));
                            summed += weight;
                        }
                    }
                    if (!(summed > 0.0f)) continue;
                }
                bool shaded = false;
                uint32_t colour = 0, filter = 0;
                BlockMemo memo{};
                for (int32_t r = firstSpanned; r <= lastSpanned; ++r) {
                    if (!hasSpan[r]) continue;
                    int32_t y = blockRow + r;
                    uint32_t* items = context->itemRows[y - bandTop];
                    uint32_t* colours = layered ? context->colourRows[y - bandTop] : nullptr;
                    uint32_t* filters = layered ? context->filterRows[y - bandTop] : nullptr;
                    int32_t from = bx > bandLeft ? bx : bandLeft;
                    int32_t to = bx + b < bandRight ? bx + b : bandRight;
                    for (int32_t x = from; x < to; ++x) {
                        uint32_t& item = items[x - bandLeft];
                        if (item != facetWord) continue;
                        if (!shaded || perSample) {
                            if (routine.covered) s.coverage = summed;
                            if (routine.store == StoreKind::Behind && (perSample || routine.covered)) {
                                float base = routine.covered ? summed : weight;
                                uint32_t front = colours[x - bandLeft];
                                s.coverage = Byte(front, 0) != 0 ? base * FilterLuminance(filters[x - bandLeft]) : base;
                            }
                            int32_t originX = perSample ? x : bx, originY = perSample ? y : blockRow;
                            Shade_ShadeSample(context, x, y, originX, originY);
                            colour = context->resultColour;
                            filter = context->resultFilter;
                            shaded = true;
                        }
                        switch (routine.store) {
                        case StoreKind::Item:
                            item = ItemColour(colour, x - bandLeft, y - bandTop);
                            break;
                        case StoreKind::FirstLayer:
                            colours[x - bandLeft] = colour;
                            filters[x - bandLeft] = filter;
                            item = Finished(colour, filter) ? 0u : facetWord | 1u;
                            break;
                        case StoreKind::Behind: {
                            uint32_t& c = colours[x - bandLeft];
                            uint32_t& f = filters[x - bandLeft];
                            if (!perSample && memo.valid && c == memo.startColour && f == memo.startFilter) {
                                c = memo.colour, f = memo.filter, item = memo.item;
                                break;
                            }
                            memo.startColour = c, memo.startFilter = f;
                            RLOP_AddLayerBehind(&c, &f, colour, filter);
                            item = Finished(c, f) ? 0u : facetWord | 1u;
                            memo = BlockMemo{true, memo.startColour, memo.startFilter, c, f, item};
                            break;
                        }
                        }
                        if (perSample) shaded = false;
                    }
                }
            }
        }
        if (routine.serviceRows) Shade_ServiceHost(gRowsDone);
    }
}

// Steps over the table entries that the facet set-up wrote before the maps: normal, vertex colours, light maps.
int32_t EntriesBeforeMaps(const ShadeContext* context) {
    int32_t cursor = context->lit != 0 ? 3 : 0;
    if (context->vertexColours != 0) cursor += (context->object->renderFlags & kObjectPreLit) != 0 ? 3 : 4;
    if (context->lightMaps != 0)
        for (LightRecord* light = gLights.projecting; light != nullptr; light = light->nextProjecting)
            if (light->projectedMap != nullptr && (light->projectedMap->flags & kMapApplies) != 0) cursor += 3;
    return cursor;
}

}  // namespace

void Shade_FacetSamples(ShadeContext* c) { RunRoutine(c, {StoreKind::Item, false, false, false, false}); }
void Shade_FacetBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::Item, true, false, false, false}); }
void Shade_FacetPixels4(ShadeContext* c) { RunRoutine(c, {StoreKind::Item, true, false, true, false}); }
void Shade_FacetCoveredBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::Item, true, true, false, false}); }
void Shade_LayerFirstSamples(ShadeContext* c) { RunRoutine(c, {StoreKind::FirstLayer, false, false, false, true}); }
void Shade_LayerFirstBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::FirstLayer, true, false, false, false}); }
void Shade_LayerFirstCoveredBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::FirstLayer, true, true, false, false}); }
void Shade_LayerBehindSamples(ShadeContext* c) { RunRoutine(c, {StoreKind::Behind, false, false, false, true}); }
void Shade_LayerBehindBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::Behind, true, false, false, true}); }
void Shade_LayerBehindCoveredBlocks(ShadeContext* c) { RunRoutine(c, {StoreKind::Behind, true, true, false, true}); }

void Shade_FacetIdentity(ShadeContext* context) {
    RenderFacet* facet = context->facet;
    uint32_t facetWord = context->facetWord;
    const int32_t* band = context->bandRect;
    int32_t firstRow = facet->firstRow > band[0] ? facet->firstRow : band[0];
    int32_t lastRow = facet->lastRow < band[2] - 1 ? facet->lastRow : band[2] - 1;
    int32_t firstEdge = FirstEdgeLine(context->scan);
    SpanCursor spans{&context->scan, firstEdge < band[0] ? band[0] : firstEdge};
    if (firstEdge < firstRow) firstRow = spans.next;
    for (int32_t y = firstRow; y <= lastRow && !Err_Aborted(); ++y) {
        int32_t first = 0, last = 0;
        if (!spans.At(y, &first, &last)) continue;
        uint32_t* items = context->itemRows[y - band[0]];
        uint32_t* colours = context->colourRows[y - band[0]];
        for (int32_t x = first; x <= last; ++x) {
            uint32_t& item = items[x - band[1]];
            if (item != facetWord) continue;
            if (context->mapFlag1 == 0 || Shade_IsSampleKept(context, x, y)) {
                colours[x - band[1]] = facetWord;
                item = 0;
            } else {
                item = facetWord | 1u;
            }
        }
    }
}

bool Shade_IsSampleKept(ShadeContext* context, int32_t x, int32_t y) {
    RenderObject* object = context->object;
    if (object->attachments == nullptr) return true;
    Shade_ServiceHost(gRowsDone);
    ShadeSample& s = context->sample;
    s.sampleId[0] = x, s.sampleId[1] = y;
    s.x = float(x), s.y = float(y);
    Map_UnprojectToPlane(context->facet, &s.position[0], &s.position[1], &s.position[2], x, y);
    double r2 = s.position[0] * s.position[0] + s.position[1] * s.position[1] + s.position[2] * s.position[2];
    float distance = float(std::sqrt(r2));
    s.viewDistance = s.fogDistance = distance;
    if (!gCamera.parallel && distance > 0.0f) {
        for (int i = 0; i < 3; ++i) s.view[i] = float(-s.position[i] / double(distance));
    } else {
        s.view[0] = s.view[1] = 0.0f, s.view[2] = -1.0f;
    }
    for (double* p : {s.mapPosition, s.leftPosition, s.upPosition, s.mapLeftPosition, s.mapUpPosition})
        std::memcpy(p, s.position, sizeof s.position);
    float u = 0.0f, v = 0.0f;
    if (context->needParameters != 0) {
        double a, b;
        switch (context->interp.flags & kInterpAxisMask) {
        case 0: a = s.position[2], b = s.position[1]; break;
        case 1: a = s.position[0], b = s.position[2]; break;
        default: a = s.position[0], b = s.position[1]; break;
        }
        Shade_FacetUV(&context->interp, a, b, &u, &v);
    }
    auto entry = [&](int32_t i) {
        return uint32_t(i) < gFacetAttributeCapacity ? Shade_EvaluateAttribute(context, i, u, v) : 0.0f;
    };
    // The normal entries exist only for lit facets; the cursor keeps in step with what the facet set-up wrote.
    if (context->lit != 0) {
        for (int i = 0; i < 3; ++i) s.normal[i] = context->smoothNormal != 0 ? entry(i) : gFacetAttributeTable[i].base;
        if (context->smoothNormal != 0) Math_Normalize3F(s.normal);
        std::memcpy(s.baseNormal, s.normal, sizeof s.normal);
    }
    s.transmission = context->surfaceValues.alpha2;
    int32_t cursor = EntriesBeforeMaps(context);
    bool kept = true;
    for (MapListHeader* record = object->attachments; record != nullptr && kept && !Err_Aborted(); record = record->next) {
        if (record->kind == 0) {
            auto* map = reinterpret_cast<MapListEntry*>(record);
            if ((map->flags & kMapApplies) == 0) continue;
            int32_t count = 3;
            if ((map->flags & kMapBump) != 0) count += (map->flags & kMapInterpolated) != 0 ? 6 : 9;
            if ((map->channelBits & kOpacityChannel) != 0) {
                for (int i = 0; i < 3; ++i) map->coords[i] = entry(cursor + i);
                kept = Map_PassesClipTest(map);
            }
            cursor += count;
        } else if (record->kind == 4) {
            auto* shader = reinterpret_cast<ShaderInstance*>(record);
            ShaderCallRecord& call = shader->call;
            call.sample = &s;
            call.surface = &context->surfaceValues;
            for (int i = 0; i < 3; ++i) call.texturePoint[i] = call.neighbour1[i] = call.neighbour2[i] = entry(cursor + i);
            cursor += 3;
            if ((call.optionWord & kShaderBendsNormal) != 0 && (object->renderFlags & kObjectVertexMaps) != 0) {
                for (int i = 0; i < 9; ++i) call.frame[i] = entry(cursor + i);
                cursor += 9;
            }
            std::memcpy(context->lightTestFloats, s.normal, sizeof context->lightTestFloats);
            context->lightAccess = 1;
            kept = SCAL_TestCoverage(shader, context);
        }
    }
    return kept;
}

void Shade_BeginShadedMarks(const ShadeContext* context) {
    gEvenAlpha.width = std::max(context->bandRect[4], 0);
    gEvenAlpha.height = std::max(context->bandRect[5], 0);
    gEvenAlpha.bits.assign((size_t(gEvenAlpha.width) * size_t(gEvenAlpha.height) + 7) / 8, 0);
    gEvenAlpha.active = true;
}

void Shade_EndShadedMarks(ShadeContext* context) {
    if (!gEvenAlpha.active) return;
    gEvenAlpha.active = false;
    for (int32_t r = 0; r < gEvenAlpha.height; ++r) {
        uint32_t* row = context->itemRows[r];
        for (int32_t c = 0; c < gEvenAlpha.width; ++c) {
            const int64_t bit = int64_t(r) * gEvenAlpha.width + c;
            if ((gEvenAlpha.bits[size_t(bit / 8)] & (1u << (bit % 8))) != 0) row[c] &= ~1u;
        }
    }
}
