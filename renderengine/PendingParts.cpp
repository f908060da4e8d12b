// Entry points of engine parts that this build does not have yet, under the names their callers use.
//
// Each does the least that is true without its part: nothing to reset or forget where no state exists yet,
// and an internal error where a command asks for work that cannot be done, so that a job never reports
// success for a frame or a file it did not produce. Each is replaced where its part is built.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/internal/Arena.h"
#include "renderengine/internal/Cacb.h"
#include "renderengine/internal/Clip.h"
#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Ctrl.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Grpr.h"
#include "renderengine/internal/Host.h"
#include "renderengine/internal/Lens.h"
#include "renderengine/internal/Maps.h"
#include "renderengine/internal/Out.h"
#include "renderengine/internal/PostPasses.h"
#include "renderengine/internal/Rayt.h"
#include "renderengine/internal/Rfac.h"
#include "renderengine/internal/Rfrm.h"
#include "renderengine/internal/Rlop.h"
#include "renderengine/internal/Shade.h"
#include "renderengine/internal/Surface.h"
#include "renderengine/internal/World.h"

namespace {

// Report numbers for work this build cannot do, one per entry point.
enum PendingNumber : int32_t {
    kPendingBlur = 900, kPendingGlow = 901, kPendingConvert = 900,
    kPendingPanorama = 900, kPendingObjectMovie = 901, kPendingAddSound = 900, kPendingMapSetUp = 900,
    kPendingProjection = 900, kPendingFog = 900, kPendingMapLoader = 900,
    kPendingLights = 901, kPendingGlowColour = 902,
};

}  // namespace

// The scene reset: the groups of the last frame lived in job memory that the frame command gave back, so they
// are forgotten; the render options and the camera start from their defaults.
void RFRM_ResetScene() {
    GRPR_ResetGroups();
    RFAC_ResetCounters();
    CLCS_ResetFrameClipping();
    CLCS_ResetSurfaceStatistics();
    RFRM_SetRenderOptions(4, 3, 0, 640, 480, 0, 255, 1.0f);
    CTRL_ResetCamera();
}

void RFRM_EndFrame() {}

void RAYT_ResetFrameState() {}

void TRTN_ForgetMapsOfFile(const EngineFile*) {}
void SHDO_ForgetMapsOfFile(const EngineFile*) {}
void TRTN_ReleaseUnusedMaps() {}

// The map loaders: a frame that needs a map cannot be rendered without them, so asking for one fails the job.
bool TRTN_LoadWorldMap(ImagePlane*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 1, nullptr);
    return false;
}
bool TRTN_LoadMapRecord(MapListHeader*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 2, nullptr);
    return false;
}
bool TRTN_LoadMapRecord(LightProjector*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapLoader, 3, nullptr);
    return false;
}
bool SHDO_LoadShadowMap(LightRecord*, MapProgressFn, MapProgressContext*) {
    Err_ReportInternal(FourCC("SHDO"), kPendingMapLoader, 1, nullptr);
    return false;
}
void SCAL_PrepareInstance(RenderGroup*, MapListHeader*) {
    Err_ReportInternal(FourCC("SCAL"), kPendingMapLoader, 4, nullptr);
}
// Nothing was loaded, so there is nothing to release.
void TRTN_ReleaseWorldMap(ImagePlane*) {}
void TRTN_ReleaseMapRecord(MapListHeader*) {}
void TRTN_ReleaseMapRecord(LightProjector*) {}
void TRTN_ReleaseEntryFile2(MapListHeader*) {}
void SHDO_CloseShadowFile(LightRecord*) {}
void GRPR_ReleaseEntryFile(MapListHeader*) {}
void SCAL_ReleaseInstance(MapListHeader*) {}


void QTUT_AddSoundAndFlatten(EngineFile**, EngineFile** movie, uint32_t) {
    Err_ReportInternal(kQtutCode, kPendingAddSound, 0, movie != nullptr ? *movie : nullptr);
}


// The light test of the shading stage: without it no light is taken to reach a point.
bool Light_TestPoint(ShadingContext*, LightRecord*, const float*, float) { return false; }

// The map kinds' own attribute bits come with the texture stage; the bit 7 rule is the host's.
void Map_KindAttributeBits(int32_t mapKindWord, uint32_t* attributeWord) {
    if ((mapKindWord & 0x80) != 0) *attributeWord |= 0x400000;
}
void Map_ApplyValueByKind(ShadingContext*, const float*, int32_t) {}
void Map_ComputePixelFootprint(ShadingContext*) {}
// Without the ray tracer a shader's ray finds nothing: black at distance 0, as outside a shading call.
void RAYT_TraceForShader(ShadingContext*, float colour[3], double* distance, const double*, const double*) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    *distance = 0.0;
}

// Surface preparation comes with the hidden-surface stage; a group's surfaces need nothing before it.
void GRPR_PrepareSurfaces(RenderGroup*) {}
// Map entries come with the texture stage: a group that asks for a map stops the frame rather than render
// without it.
void TRTN_PrepareMap(RenderGroup*, MapRecord*, MapModifiers*, const AttributeRecord*, MapListHeader*) {
    Err_ReportInternal(FourCC("TRTN"), kPendingMapSetUp, 0, nullptr);
}
// Patch lists of deformation blobs come with the deformation code: none is taken to fit.
int32_t DEFM_ApplyPatchList(void*, uint64_t, const void*, uint64_t) { return -1; }
// Without the screen test no group is taken to lie off screen, so none is culled.
bool CLCS_BoxOnScreen(const float*, const double*) { return true; }

// The geometry stage's per-vertex deformation and motion steps and the facets' texture data are not in this
// build: placed geometry that needs them stops the frame rather than render without them.
void Geom_DeformVertex(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 1, nullptr); }
void Geom_MotionStep(RenderGroup*, void*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 2, nullptr); }
void Geom_FacetTexture(RenderGroup*, FacetRecord*) { Err_ReportInternal(kHostCode, kHostPendingDuplicate, 3, nullptr); }
// Projection to the frame's sub-samples comes with the facet stage; a flare that needs it stops the frame.
void CLCS_Project(const double*, double* x, double* y) {
    *x = *y = 0.0;
    Err_ReportInternal(kClcsCode, kPendingProjection, 0, nullptr);
}
// The fog of the shading stage: a flare that fog dims stops the frame.
float Shade_FogAmount(double) {
    Err_ReportInternal(FourCC("SHDE"), kPendingFog, 0, nullptr);
    return 0.0f;
}
// Lighting, fog and glow colours of a shading sample come with the shading stage: a facet that needs them
// stops the frame rather than keep a colour it was never given.
void Shade_AccumulateLights(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingLights, 0, nullptr); }
void Shade_ApplyFog(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingFog, 1, nullptr); }
void Shade_SetGlowPassColor(ShadeSample*) { Err_ReportInternal(FourCC("SHDE"), kPendingGlowColour, 0, nullptr); }

// The description of a written file ends as a text attached to the file, which this platform does not keep.
void Stat_DescribeWrittenFile(EngineFile*, int32_t, int32_t, int32_t) {}

// --- What the band renderer needs of the frame set-up and the shading stage --------------------------------------

// The shading context is the shading stage's to fill; the flat fill below needs nothing of it.
void RRTN_InitShadingContext(BandRecord*) {}

bool RRTN_AllocateBandRows(BandRecord* band, uint32_t rowIndex) {
    const uint64_t pixels = uint64_t(uint32_t(gFrame.sampleRect.width) >> gFrame.gridShift);
    for (uint32_t k = 0; k < band->outputBufferCount; ++k) {
        OutputBuffer& b = band->outputBuffers[k];
        if (b.rows == nullptr) continue;
        b.rows[rowIndex] = Arena_Allocate(pixels * b.elementBytes);
        if (b.rows[rowIndex] == nullptr) {
            for (uint32_t i = 0; i < k; ++i) {
                OutputBuffer& earlier = band->outputBuffers[i];
                if (earlier.rows == nullptr) continue;
                Arena_Free(earlier.rows[rowIndex]);
                earlier.rows[rowIndex] = nullptr;
            }
            return false;
        }
    }
    return true;
}

// Until per-sample shading exists every covered cell takes its facet's own colour: outside layer mode the
// colour word replaces the facet; in layer mode the colour is composited as an opaque layer, which closes the
// cell. Depth and black-and-white frames keep their facet cells.
void Shade_ShadeBand(BandRecord* band, bool) {
    if (gFrame.depthPass || gFrame.bwImage) return;
    const uint32_t rows = uint32_t(band->sampleRect.height);
    for (uint32_t i = 0; i < rows && !Err_Aborted(); ++i) {
        uint32_t* cells = band->facetRows[i];
        const int32_t* range = Row_Range(cells, band->cellBytes);
        for (int32_t x = range[0]; x < range[1]; ++x) {
            const uint32_t cell = cells[x];
            if (cell == 0 || (cell & 1) != 0) continue;
            const FacetRecord* facet = Scan_FacetOfCell(cell);
            if (facet == nullptr) continue;
            uint32_t colour;
            std::memcpy(&colour, facet->colour, 4);
            if (!gFrame.layerMode) {
                cells[x] = colour;
                continue;
            }
            const uint32_t opaque = Pixel_Make(255, 0, 0, 0);
            RLOP_AddLayerBehind(&band->colourRows[i][x], &band->filterRows[i][x], colour, opaque);
            const uint32_t filter = band->filterRows[i][x], seen = band->colourRows[i][x];
            const bool closed = filter == opaque || (Pixel_Byte(filter, 0) == 255 && Pixel_Byte(seen, 1) == 255 &&
                                                     Pixel_Byte(seen, 2) == 255 && Pixel_Byte(seen, 3) == 255);
            cells[x] = closed ? 0 : (cell | 1);
        }
        CMRA_Poll();
    }
}

// Glows come with the volume and glow stage: none is evaluated, so none adds coverage.
float Shade_AccumulateVolumeSample(GlowRecord*, float*, float, float, float, float, float) { return 0.0f; }
// The scene readers do not build glow lists yet.
GlowRecord* gBackgroundGlows = nullptr;
GlowRecord* gForegroundGlows = nullptr;

// Information texts are refreshed with the status groups of the host.
void Stat_UpdateInfo(int32_t) {}

void Pix_ApplyLayer(uint32_t* colour, uint32_t layer) {
    uint32_t A = Pixel_Byte(*colour, 0), ch[3] = {Pixel_Byte(*colour, 1), Pixel_Byte(*colour, 2), Pixel_Byte(*colour, 3)};
    uint32_t a = Pixel_Byte(layer, 0);
    const uint32_t c = std::max({ch[0], ch[1], ch[2]});
    const uint32_t h = std::max({Pixel_Byte(layer, 1), Pixel_Byte(layer, 2), Pixel_Byte(layer, 3)});
    if (c < 255 && h > 0) {
        if (c > 0) {
            const uint32_t o = std::max(255 - h, c);
            a = (a * (o + 1)) >> 8;
            for (uint32_t& v : ch) v = (v * (65280 / o)) >> 8;
        } else {
            a = ((256 - h) * a) >> 8;
        }
    }
    A = (A * (a + 1)) >> 8;
    *colour = A > 0 ? Pixel_Make(uint8_t(A), uint8_t(std::min(ch[0], 255u)), uint8_t(std::min(ch[1], 255u)),
                                 uint8_t(std::min(ch[2], 255u)))
                    : 0;
}

// The facet outline stepped line by line. The near-plane clipping of an outline comes with the shading
// stage's own version of these; facets reaching here are taken as they are.
void Scan_SetUpFacetInterpolation(FacetRecord* facet, FacetScan* scan, const EngineRect* band) {
    if (band != nullptr) scan->band = *band;
    scan->kind = int32_t(facet->flags & 3) + 1;
    for (int k = 0; k < 4; ++k) scan->vertices[k] = static_cast<const double*>(facet->vertices[k]);
    scan->vertices[4] = nullptr;
    scan->clipBits = int32_t((facet->flags >> 2) & 3);
    if (scan->kind >= 3) return;
    std::memcpy(&scan->size0, &facet->vertices[2], 4);
    std::memcpy(&scan->size1, &facet->vertices[3], 4);
    const RenderGroup* g = facet->group;
    if (g == nullptr || (g->renderFlags & 0x400) == 0) return;
    const double P = gCamera.projectionScale;
    const float f0 = float(gCamera.parallel ? P : -P * scan->vertices[0][2]);
    if (scan->size0 == scan->size1) {
        scan->size0 = scan->size1 = scan->size0 * f0;
        return;
    }
    const float f1 = scan->kind == 2 && !gCamera.parallel ? float(-P * scan->vertices[1][2]) : f0;
    scan->size0 *= f0;
    scan->size1 *= f1;
}

namespace {
// The edge's x is kept as its value at line 0, so that x on a line does not depend on where stepping began:
// a facet cut by a band boundary covers the same cells as in one band.
void Edge(FacetEdge* edge, int32_t top, double xa, double ya, double xb, double yb) {
    EdgeSetup e{};
    CLCS_EdgeStep(&e, top, xa, ya, xb, yb);
    edge->firstLine = e.firstRow;
    edge->lastLine = e.lastRow;
    edge->xStep = e.step;
    if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
    edge->x = xa - ya * e.step;
}
}  // namespace

void Scan_SetUpFacetEdges(FacetRecord* facet, FacetScan* scan) {
    const int32_t top = scan->band.top;
    const double* v0 = scan->vertices[0];
    switch (scan->kind) {
        case 1: {
            const double s = scan->size0;
            Edge(&scan->edges[0], top, v0[0] - s, v0[1] - s, v0[0] - s, v0[1] + s);
            Edge(&scan->edges[1], top, v0[0] + s, v0[1] - s, v0[0] + s, v0[1] + s);
            scan->edgeCount = 2;
            return;
        }
        case 2: {
            const double* v1 = scan->vertices[1];
            const double dx = v1[0] - v0[0], dy = v1[1] - v0[1];
            const double L = dx * dx + dy * dy;
            if (L < double(0.0001f)) {
                const double h = (double(scan->size0) + double(scan->size1)) * 0.5;
                Edge(&scan->edges[0], top, v0[0] - h, v0[1] - h, v0[0] - h, v1[1] + h);
                Edge(&scan->edges[1], top, v1[0] + h, v0[1] - h, v1[0] + h, v1[1] + h);
                scan->edgeCount = 2;
                return;
            }
            const double k = 1.0 / std::sqrt(L);
            const double A = dx * scan->size0 * k, B = dy * scan->size0 * k;
            const double D = dx * scan->size1 * k, E = dy * scan->size1 * k;
            double q0[2] = {v0[0] - A, v0[1] - B}, q1[2] = {v1[0] + D, v1[1] + E};
            if ((facet->flags & 0x8000) != 0) {
                q0[0] += B, q0[1] -= A;
                q1[0] += E, q1[1] -= D;
            }
            const double c[4][2] = {{q0[0] + B, q0[1] - A}, {q0[0] - B, q0[1] + A}, {q1[0] - E, q1[1] + D},
                                    {q1[0] + E, q1[1] - D}};
            for (int i = 0; i < 4; ++i)
                Edge(&scan->edges[i], top, c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1]);
            scan->edgeCount = 4;
            return;
        }
        case 3:
        case 4:
        case 5:
            for (int i = 0; i < scan->kind; ++i) {
                const double* a = scan->vertices[i];
                const double* b = scan->vertices[(i + 1) % scan->kind];
                Edge(&scan->edges[i], top, a[0], a[1], b[0], b[1]);
            }
            scan->edgeCount = scan->kind;
            return;
        default: return;
    }
}

bool Scan_FacetSpanOnLine(FacetScan* scan, int32_t line, int32_t* first, int32_t* last) {
    int32_t lo = scan->band.right, hi = scan->band.left - 1;
    for (int i = 0; i < scan->edgeCount; ++i) {
        FacetEdge& e = scan->edges[i];
        if (e.firstLine > line) continue;
        const double x = e.x + double(line) * e.xStep;
        const int32_t c = int32_t(x >= 0.0 ? x : x - 0.999999999);
        if (c + 1 < lo) lo = c + 1;
        if (c > hi) hi = c;
        if (line == e.lastLine) e.firstLine = 0x7fffffff;
    }
    if (lo < scan->band.right && hi >= scan->band.left && lo <= hi) {
        *first = lo > scan->band.left ? lo : scan->band.left;
        *last = hi < scan->band.right - 1 ? hi : scan->band.right - 1;
        return true;
    }
    *first = 0x7fffffff;
    *last = int32_t(0x80000000u);
    return false;
}
