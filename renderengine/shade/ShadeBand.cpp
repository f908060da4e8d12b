// The band shading driver: the stage reports, the glow pass, and either the facet loop (every visible facet
// shaded once, in the order of its first covered sub-sample) or the flat fill of frames that do not shade
// per sample.
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/services/PStr.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/services/Stat.h"

namespace {

void ReportStage(const ShadeContext* context, const char* text, uint32_t firstColour, uint32_t secondColour) {
    const int32_t* band = context->bandRect;
    const int32_t* pixels = context->pixelRect;
    int32_t frameTop = gFrame.frameRect.top;
    const uint32_t colours[4] = {firstColour, secondColour, 0, 255};
    int32_t total = int32_t(gShadeFrame.facetTotal);
    Stat_SetStatus(PStr_FromCString(text), PStr_FromCString("Facet"), 0, total, total, uint32_t(band[5]),
                   uint32_t(gFrame.frameRect.height), uint32_t(band[5]), 0, uint32_t(pixels[0] - frameTop),
                   uint32_t(pixels[2] - frameTop), colours);
}

using FacetRoutine = void (*)(ShadeContext*);

FacetRoutine ChooseRoutine(const ShadeContext* context, bool firstLayer) {
    uint32_t b = context->object->aaGrid;
    bool coverage = gShadeFrame.auxiliaryOn || gShadeFrame.rayTracedShadows;
    if (gShadeFrame.layeredMode) {
        if (gShadeFrame.zBufferMode) return Shade_FacetIdentity;
        if (firstLayer && !gShadeFrame.lightGlows) {
            if (b <= 1) return Shade_LayerFirstSamples;
            return coverage ? Shade_LayerFirstCoveredBlocks : Shade_LayerFirstBlocks;
        }
        if (b <= 1) return Shade_LayerBehindSamples;
        return coverage ? Shade_LayerBehindCoveredBlocks : Shade_LayerBehindBlocks;
    }
    if (b <= 1) return Shade_FacetSamples;
    if (coverage) return Shade_FacetCoveredBlocks;
    if (gFrame.grid == 4 && b == 4) return Shade_FacetPixels4;
    return Shade_FacetBlocks;
}

}  // namespace

void Shade_ShadeBand(ShadeContext* context, bool firstLayer) {
    if (context->sample.lightMapResults == nullptr) context->sample.lightMapResults = gShadeFrame.lightMapResults;
    bool glows = gShadeFrame.lightGlows;
    if (glows) {
        ReportStage(context, "Shading Glows", 160, 192);
        if (gFrame.grid <= 1) {
            if (firstLayer) Shade_GlowBandFirst(context);
            else Shade_GlowBandBehind(context);
        } else {
            if (firstLayer) Shade_GlowPixelsFirst(context);
            else Shade_GlowPixelsBehind(context);
        }
        Stat_CompleteProgress();
    }
    ReportStage(context, "Shading Surfaces", 128, glows ? 160u : 192u);
    if (context->hasSurfaces != 0 && !Err_Aborted()) {
        if (gShadeFrame.perSampleShading && (!gShadeFrame.zBufferMode || gShadeFrame.layeredMode))
            Shade_ShadeFacets(context, firstLayer);
        else if (!gShadeFrame.zBufferMode && !gShadeFrame.edgesMode)
            Shade_FillFlatColours(context);
    } else if (glows) {
        // The glow shows even where no surface is, so the stages after shading treat the band as drawn.
        context->hasSurfaces = 1;
    }
    Stat_CompleteProgress();
}

void Shade_ShadeFacets(ShadeContext* context, bool firstLayer) {
    gRowsDone = 0;
    int32_t height = context->bandRect[5];
    const bool marks = !gShadeFrame.layeredMode;
    if (marks) Shade_BeginShadedMarks(context);
    for (int32_t r = 0; r < height && !Err_Aborted(); ++r) {
        uint32_t* row = context->itemRows[r];
        const int32_t* range = Shade_RowRange(context, row);
        for (int32_t i = range[0]; range[1] != 0 && i < range[1] && !Err_Aborted(); ++i) {
            uint32_t word = row[i];
            if (word == 0 || (word & 1) != 0) continue;
            RenderFacet* facet = Shade_FacetOfItem(word);
            if (facet == nullptr) continue;
            context->facet = facet;
            context->facetWord = word;
            context->firstLayer = firstLayer ? 1 : 0;
            Shade_PrepareFacet(context);
            Scan_SetUpFacetEdges(facet, &context->scan);
            ChooseRoutine(context, firstLayer)(context);
        }
        ++gRowsDone;
        Shade_ServiceHost(gRowsDone);
    }
    if (marks) Shade_EndShadedMarks(context);
}

void Shade_FillFlatColours(ShadeContext* context) {
    int32_t height = context->bandRect[5];
    for (int32_t r = 0; r < height && !Err_Aborted(); ++r) {
        uint32_t* row = context->itemRows[r];
        const int32_t* range = Shade_RowRange(context, row);
        if (range[1] == 0) continue;
        Shade_ServiceHost(r);
        for (int32_t i = range[0]; i < range[1]; ++i) {
            if (row[i] == 0) continue;
            const RenderFacet* facet = Shade_FacetOfItem(row[i]);
            uint32_t colour = 0;
            if (facet != nullptr) std::memcpy(&colour, facet->colour, sizeof colour);   // bytes a, r, g, b as they stand
            row[i] = colour;
        }
    }
}

void Shade_PrepareFrameValues(const uint8_t* coverageMask) {
    const FrameSettings& f = gFrame;
    ShadeFrame& frame = gShadeFrame;
    frame.layeredMode = f.layerMode;
    frame.zBufferMode = f.depthPass;
    frame.edgesMode = f.bwImage;
    frame.lightGlows = f.glows && !f.depthPass;
    // Frames below the shading levels with normals take their facets' own colours, except where layers are
    // resolved: only the per-facet routines fill the colour and filter rows (or, for depth, the facet rows).
    frame.perSampleShading = !f.bwImage && (f.layerMode || (!f.depthPass && f.renderLevel >= 2));
    frame.rayTracedShadows = gLights.rayShadows;
    frame.facetNormalsStored = f.rayTracing;
    frame.facetTotal = f.facetTotal;
    frame.dither = f.word3Bit18;   // the frame's dither flag, as the sampling reads it
    // With an output gamma the packed colours are gamma-encoded, as the sampler expects when it takes them back
    // into linear light; its 12-bit encoding table is the output curve.
    frame.outputCurve = f.gammaBOn ? f.encodeB : nullptr;
    // The motion store's records are the motion rows: a pixel word, then dx and dy.
    frame.motionRows = f.motionBlur ? reinterpret_cast<float**>(gMotionStore.rows) : nullptr;
    frame.coverageMask = const_cast<uint8_t*>(coverageMask);
    frame.neighbourSlots = gFrameSetUp.shadingBuffer;
    frame.neighbourSlotBytes = gFrameSetUp.shadingRecordSize;
    frame.neighbourSlotCount = gFrameSetUp.shadingBuffer == nullptr ? 0 : uint32_t(f.sampleRect.width) + f.grid;
    // The auxiliary images' position window: the frame's image.
    frame.auxiliaryWindow[0] = 0.0f, frame.auxiliaryWindow[1] = float(f.width - 1);
    frame.auxiliaryWindow[2] = 0.0f, frame.auxiliaryWindow[3] = float(f.height - 1);
    // One (weight, red, green, blue) result per light-map slot for the band's samples.
    int32_t slots = 0;
    for (const LightRecord* light = gLights.projecting; light != nullptr; light = light->nextProjecting)
        if (light->projectedMapSlot + 1 > slots) slots = light->projectedMapSlot + 1;
    frame.lightMapResults = nullptr;
    if (slots > 0) {
        const int64_t bytes = int64_t(slots) * 4 * int64_t(sizeof(float));
        frame.lightMapResults = static_cast<float*>(Arena_Allocate(uint64_t(bytes)));
        if (frame.lightMapResults == nullptr) Err_ReportOutOfMemory(kShadeCode, kShadeLightMapResultsMemory, bytes, nullptr);
        else std::memset(frame.lightMapResults, 0, size_t(bytes));
    }
    gFacetAttributeTable = reinterpret_cast<FacetAttribute*>(gFrameSetUp.layerTable);
    gFacetAttributeCapacity = gFrameSetUp.layerTable == nullptr ? 0 : uint32_t(gFrameSetUp.layerWords);
}
