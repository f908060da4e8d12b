// Hidden-surface scan conversion: every facet that reaches the band is drawn into its facet rows, each cell
// keeping the nearest facet. No depth is stored per cell: a facet meeting another is compared with it as a
// whole once, the verdict cached in the older facet, and only facets that cross are compared cell by cell.
// In layer mode the passes peel the layers behind see-through facets.
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"

struct SpanWalk {
    double pc, pr, p0;            // the current facet's screen plane
    double farthest, nearest;
    FacetScan scan;
    uint32_t cell;                // the current facet as a cell
    FacetRecord* facet;
    BandRecord* band;
    int32_t firstRow, lastRow;
    bool givesWay;                // the facet's object gives way at equal depth
    uint32_t number;              // the facet's number, for progress
};

namespace {

bool Failed() { return Err_Aborted(); }

double Epsilon() { return gWorld.depthScale; }

double NearPlaneDepth() { return gCamera.nearDistance == 0.0 ? -1e99 : -1.0 / gCamera.nearDistance; }

double DepthAt(const FacetRecord* f, double x, double y) {
    return f->screenPlane[0] * x + f->screenPlane[1] * y + f->screenPlane[2];
}

uint32_t VerdictAgainst(const FacetRecord* e, uint32_t nCell) {
    return (e->secondWord & ~3u) == nCell ? (e->secondWord & 3u) : 0u;
}

void ServiceHost(uint32_t number) {
    if (CMRA_ProgressRequested()) Stat_UpdateCount(number, int32_t(number));
    RLOP_Poll();
}

// Each vertex of one facet against another's plane: counts behind, in front and on it.
struct Sides {
    int behind = 0, front = 0, on = 0;
    int Off() const { return behind + front; }
};
Sides Classify(const FacetScan& vertices, const FacetRecord* plane, double epsilon) {
    Sides s;
    for (int k = 0; k < vertices.kind; ++k) {
        const double* v = vertices.vertices[k];
        const double d = DepthAt(plane, v[0], v[1]);
        if (v[2] > d + epsilon) ++s.behind;
        else if (v[2] < d - epsilon) ++s.front;
        else ++s.on;
    }
    return s;
}

bool OffPlane(const double* v, const FacetRecord* plane, double epsilon) {
    double diff = DepthAt(plane, v[0], v[1]) - v[2];
    if (diff < 0) diff = -diff;
    return diff >= epsilon;
}

uint32_t TieVerdict(bool givesWay) { return givesWay ? kVerdictThisNearer : kVerdictOtherNearer; }

}  // namespace

void Scan_FacetDepthRange(const FacetRecord* facet, double* farthest, double* nearest) {
    const int count = int(facet->flags & 3) + 1;
    const bool perspective = !gCamera.parallel;
    const double nearPlane = NearPlaneDepth();
    double hi = 0.0, lo = 0.0;
    for (int k = 0; k < count; ++k) {
        const double d = static_cast<const double*>(facet->vertices[k])[2];
        if (perspective && d >= 0.0) {
            lo = nearPlane;
            if (k == 0) hi = nearPlane;
            continue;
        }
        if (k == 0) {
            hi = lo = d;
            continue;
        }
        if (d > hi) hi = d;
        if (d < lo) lo = d;
    }
    *farthest = hi;
    *nearest = lo;
}

uint32_t Scan_ResolveFacetPair(SpanWalk* walk, uint32_t oldCell, int32_t x, int32_t y) {
    FacetRecord* e = Scan_FacetOfCell(oldCell);
    const FacetRecord* n = walk->facet;
    if (e == nullptr) return walk->cell;
    const double eps = Epsilon();
    e->secondWord = walk->cell;
    double eMax = 0.0, eMin = 0.0;
    Scan_FacetDepthRange(e, &eMax, &eMin);
    uint32_t verdict;
    if (walk->farthest - eps <= eMin) {
        verdict = walk->givesWay && eMax - eps <= walk->nearest ? kVerdictThisNearer : kVerdictOtherNearer;
    } else if (eMax < walk->nearest + eps) {
        verdict = kVerdictThisNearer;
    } else {
        FacetScan eScan;
        Scan_SetUpFacetInterpolation(e, &eScan, nullptr);
        const int nE = eScan.kind, nN = walk->scan.kind;
        const Sides eSides = Classify(eScan, n, eps);
        if (eSides.behind > 0 && eSides.front > 0) {
            const Sides nSides = Classify(walk->scan, e, eps);
            if (nSides.behind > 0 && nSides.front > 0) verdict = kVerdictCross;
            else if (nSides.Off() == 0 || (nN == 4 && nSides.Off() == 1)) verdict = TieVerdict(walk->givesWay);
            else verdict = nSides.behind > 0 ? kVerdictThisNearer : kVerdictOtherNearer;
        } else if (nE == 4 && eSides.Off() == 1) {
            verdict = TieVerdict(walk->givesWay);
        } else if (eSides.front == 0) {
            if (eSides.behind == 0 && nE < 3 && nN >= 3) verdict = kVerdictThisNearer;
            else verdict = walk->givesWay && eSides.behind == 0 ? kVerdictThisNearer : kVerdictOtherNearer;
        } else if (eSides.front > 2 || nN >= 3) {
            verdict = kVerdictThisNearer;
        } else if (OffPlane(walk->scan.vertices[0], e, eps)) {
            verdict = kVerdictThisNearer;
        } else if (nE == 2 && nN >= 2) {
            verdict = OffPlane(walk->scan.vertices[1], e, eps) ? kVerdictThisNearer : kVerdictOtherNearer;
        } else {
            verdict = kVerdictOtherNearer;
        }
    }
    e->secondWord |= verdict;
    switch (verdict) {
        case kVerdictOtherNearer: return walk->cell;
        case kVerdictThisNearer: return oldCell;
        default: return DepthAt(e, x, y) < DepthAt(n, x, y) ? oldCell : walk->cell;
    }
}

namespace {

enum class DrawKind { kPlain, kUnderLayer, kLayered, kLayeredBehind };

// The remembered pair of a span: cells holding the loser take the winner without another look.
struct CellMemo {
    uint32_t loser = 0;
    uint32_t winner = 0;
};

// One cell of the current facet N: the plain rules, and with marking the layer bookkeeping.
void DrawCell(SpanWalk* w, uint32_t& cell, int32_t x, int32_t y, CellMemo& memo, bool marking, bool* drawAgain,
              bool* result) {
    const uint32_t n = w->cell;
    if (cell == memo.loser) {
        cell = memo.winner;
        return;
    }
    if (cell == 0) {
        cell = n;
        memo.winner = n;
        memo.loser = 0;
        return;
    }
    const uint32_t old = cell;
    FacetRecord* e = Scan_FacetOfCell(old);
    if (e == nullptr) {
        cell = n;
        return;
    }
    switch (VerdictAgainst(e, n)) {
        case kVerdictNone: cell = Scan_ResolveFacetPair(w, old, x, y); break;
        case kVerdictOtherNearer:
            cell = n;
            memo.winner = n;
            memo.loser = old;
            break;
        case kVerdictThisNearer:
            memo.winner = old;
            memo.loser = old;
            break;
        default: cell = DepthAt(w->facet, x, y) <= DepthAt(e, x, y) ? n : old; break;
    }
    if (!marking) return;
    if (cell == n) {
        e->flags |= kFacetNextLayer;
        *result = true;
    } else if ((e->flags & kFacetSeeThrough) != 0) {
        *drawAgain = true;
        *result = true;
    }
}

// Whether the previous pass's facet P lies nearer than N at the cell.
bool OpenBehind(SpanWalk* w, uint32_t p, int32_t x, int32_t y, uint32_t* lastP, bool* lastAnswer) {
    if (p == *lastP) return *lastAnswer;
    FacetRecord* facet = Scan_FacetOfCell(p);
    if (facet == nullptr) return false;
    switch (VerdictAgainst(facet, w->cell)) {
        case kVerdictNone: return Scan_ResolveFacetPair(w, p, x, y) != w->cell;
        case kVerdictOtherNearer: *lastP = p, *lastAnswer = false; return false;
        case kVerdictThisNearer: *lastP = p, *lastAnswer = true; return true;
        default: return DepthAt(facet, x, y) < DepthAt(w->facet, x, y);
    }
}

bool DrawFacet(SpanWalk* w, DrawKind kind) {
    BandRecord* band = w->band;
    const bool marking = kind == DrawKind::kLayered || kind == DrawKind::kLayeredBehind;
    bool result = false, drawAgain = false;
    uint32_t lastP = 0;
    bool lastAnswer = false;
    for (int32_t row = w->firstRow; row <= w->lastRow && !Failed(); ++row) {
        int32_t first = 0, last = 0;
        if (Scan_FacetSpanOnLine(&w->scan, row, &first, &last)) {
            const int32_t index = row - band->sampleRect.top;
            uint32_t* cells = band->facetRows[index];
            const uint32_t* previous = band->previousRows[index];
            const int32_t left = band->sampleRect.left;
            Row_WidenRange(cells, band->cellBytes, first - left, last - left + 1);
            band->content = 1;
            CellMemo memo{0, w->cell};
            for (int32_t x = first; x <= last; ++x) {
                uint32_t& cell = cells[x - left];
                if (kind == DrawKind::kUnderLayer && previous[x - left] == 0) continue;
                if (kind == DrawKind::kLayeredBehind) {
                    const uint32_t p = previous[x - left] & ~3u;
                    if (p == 0 || p == w->cell) continue;
                    if (!OpenBehind(w, p, x, row, &lastP, &lastAnswer)) continue;
                }
                DrawCell(w, cell, x, row, memo, marking, &drawAgain, &result);
            }
        }
        ServiceHost(w->number);
    }
    if (drawAgain) w->facet->flags |= kFacetNextLayer;
    return result;
}

}  // namespace

bool Scan_HideSurfaces(BandRecord* band, bool firstPass) {
    const FrameSettings& f = gFrame;
    const uint32_t colours[4] = {192, firstPass ? 255u : 128u, 0, 255};
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetStatus(PStr_FromCStringInto("Hiding Surfaces", activity), PStr_FromCStringInto("Facet", noun), 0,
                   int32_t(f.facetTotal), 0, f.facetTotal, uint32_t(f.frameRect.height), 0, f.facetTotal,
                   uint32_t(band->outputRect.top - f.frameRect.top),
                   uint32_t(band->outputRect.bottom - f.frameRect.top), colours);
    bool result = false;
    if (f.facetTotal != 0) {
        SpanWalk walk{};
        walk.band = band;
        uint32_t n = 1;
        for (RenderGroup* g = gGroupList.head; g != nullptr && !Failed(); g = g->next) {
            if ((g->renderFlags & kObjectScanConverted) != 0) {
                const bool layered = (g->renderFlags & kObjectLayered) != 0;
                for (uint32_t i = 0; i < g->facetCount && !Failed(); ++i) {
                    const uint32_t number = n + i;
                    ServiceHost(number);
                    FacetRecord* facet = CLCS_FacetAt(g, i);
                    if ((facet->flags & kFacetCulled) != 0) continue;
                    if (!firstPass && (facet->flags & kFacetNextLayer) == 0) continue;
                    facet->flags &= ~kFacetNextLayer;
                    if (facet->lastRow < band->sampleRect.top || facet->firstRow >= band->sampleRect.bottom) continue;
                    Scan_SetUpFacetInterpolation(facet, &walk.scan, reinterpret_cast<const int32_t*>(&band->sampleRect));
                    walk.pc = facet->screenPlane[0];
                    walk.pr = facet->screenPlane[1];
                    walk.p0 = facet->screenPlane[2];
                    walk.givesWay = (g->renderFlags & kObjectGivesWay) != 0;
                    Scan_FacetDepthRange(facet, &walk.farthest, &walk.nearest);
                    walk.cell = Scan_CellOfNumber(number);
                    walk.facet = facet;
                    walk.number = number;
                    walk.firstRow = facet->firstRow > band->sampleRect.top ? facet->firstRow : band->sampleRect.top;
                    walk.lastRow =
                        facet->lastRow < band->sampleRect.bottom - 1 ? facet->lastRow : band->sampleRect.bottom - 1;
                    Scan_SetUpFacetEdges(facet, &walk.scan);
                    if (layered)
                        result = DrawFacet(&walk, firstPass ? DrawKind::kLayered : DrawKind::kLayeredBehind) || result;
                    else
                        DrawFacet(&walk, firstPass ? DrawKind::kPlain : DrawKind::kUnderLayer);
                }
            }
            n += g->facetCount;
        }
    }
    Stat_CompleteProgress();
    return result;
}
