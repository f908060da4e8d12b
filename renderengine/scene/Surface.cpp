// Facet planes and the surface pass over a group's facets.
#include "renderengine/scene/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/PStr.h"
#include "renderengine/services/Stat.h"

RenderWindow gRenderWindow = {0, 0, 0, 0};
SurfaceStatistics gSurfaceStatistics;

namespace {

constexpr int32_t kNoRow = 2147483647;
constexpr int32_t kNoLastRow = -2147483647 - 1;
constexpr uint32_t kWidthsInCameraUnits = 1u << 10;
constexpr uint32_t kGroupGlow = 1u << 14;

const double* At(void* vertex) { return static_cast<const double*>(vertex); }

// The polygon normal (V1 - V0) x (V2 - V1), turned towards the camera; false when degenerate.
bool TurnedNormal(const double* v0, const double* v1, const double* v2, double n[3], bool* negated) {
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) a[i] = v1[i] - v0[i], b[i] = v2[i] - v1[i];
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    *negated = false;
    if (length < 1e-12) {
        n[0] = n[1] = n[2] = 0.0;
        return false;
    }
    bool away = gCamera.parallel ? n[2] > 0.0 : (n[0] * v1[0] + n[1] * v1[1] + n[2] * v1[2]) > 0.0;
    if (away) *negated = true;
    double scale = (away ? -1.0 : 1.0) / length;
    for (int i = 0; i < 3; ++i) n[i] *= scale;
    return true;
}

// Coverage convention: an extent from lo to hi covers lo < k <= hi.
int32_t FirstCovered(double lo) { return int32_t(std::floor(lo)) + 1; }
int32_t LastCovered(double hi) { return int32_t(std::floor(hi)); }

}  // namespace

void CLCS_ResetSurfaceStatistics() { gSurfaceStatistics = SurfaceStatistics{}; }

bool CLCS_FacetPlane(FacetRecord* f) {
    if ((f->flags & 2) == 0) return true;
    double n[3];
    bool negated = false;
    bool ok = TurnedNormal(At(f->vertices[0]), At(f->vertices[1]), At(f->vertices[2]), n, &negated);
    const double* v1 = At(f->vertices[1]);
    f->cameraPlane[0] = n[0];
    f->cameraPlane[1] = n[1];
    f->cameraPlane[2] = n[2];
    f->cameraPlane[3] = ok ? -(n[0] * v1[0] + n[1] * v1[1] + n[2] * v1[2]) : 0.0;
    if (!ok) return false;
    if (negated) f->flags |= kFacetNegated;
    else f->flags &= ~kFacetNegated;
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    uint32_t axis = (ax > ay && ax > az) ? 1 : (ay > az ? 2 : 3);
    f->flags = (f->flags & ~(3u << 4)) | (axis << 4);
    return true;
}

bool CLCS_FacetNormal(const FacetRecord* f, double* nx, double* ny, double* nz) {
    double n[3];
    bool negated = false;
    bool ok = TurnedNormal(At(f->vertices[0]), At(f->vertices[1]), At(f->vertices[2]), n, &negated);
    *nx = n[0], *ny = n[1], *nz = n[2];
    return ok;
}

bool CLCS_TriangleNormal(const double v0[3], const double v1[3], const double v2[3], int32_t* negated, double* nx,
                         double* ny, double* nz) {
    double n[3];
    bool turned = false;
    bool ok = TurnedNormal(v0, v1, v2, n, &turned);
    *negated = turned ? 1 : 0;
    *nx = n[0], *ny = n[1], *nz = n[2];
    return ok;
}

bool CLCS_DepthPlane(const ClipPolygon* c, double* a, double* b, double* depth, bool* turnedAway) {
    auto p = [&](int i) { return static_cast<const double*>(c->vertices[i]); };
    *turnedAway = false;
    if (c->count == 1) {
        *a = *b = 0.0;
        *depth = p(0)[2];
        return true;
    }
    if (c->count == 2) {
        double dx = p(1)[0] - p(0)[0], dy = p(1)[1] - p(0)[1];
        if (dx * dx + dy * dy < 1e-4) {
            *a = *b = 0.0;
            *depth = std::min(p(0)[2], p(1)[2]);
        } else if (dx * dx > dy * dy) {
            *a = (p(1)[2] - p(0)[2]) / dx;
            *b = 0.0;
            *depth = p(0)[2] - *a * p(0)[0];
        } else {
            *a = 0.0;
            *b = (p(1)[2] - p(0)[2]) / dy;
            *depth = p(1)[2] - *b * p(1)[1];
        }
        return true;
    }
    double u[3], v[3], n[3];
    for (int i = 0; i < 3; ++i) u[i] = p(1)[i] - p(0)[i], v[i] = p(2)[i] - p(1)[i];
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0.0 || std::fabs(n[2]) / length < 1e-9) return false;
    *turnedAway = n[2] < 0.0;
    *a = -n[0] / n[2];
    *b = -n[1] / n[2];
    *depth = p(1)[2] - *a * p(1)[0] - *b * p(1)[1];
    return true;
}

bool CLCS_ScreenRows(FacetRecord* f, const ClipPolygon* c, int32_t* firstRow, int32_t* lastRow) {
    auto p = [&](int i) { return static_cast<const double*>(c->vertices[i]); };
    double lo[2], hi[2];
    if (c->count >= 3) {
        lo[0] = hi[0] = p(0)[0];
        lo[1] = hi[1] = p(0)[1];
        for (int i = 1; i < c->count; ++i)
            for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], p(i)[k]), hi[k] = std::max(hi[k], p(i)[k]);
    } else if (c->count == 1) {
        double w = c->startWidth;
        for (int k = 0; k < 2; ++k) lo[k] = p(0)[k] - w, hi[k] = p(0)[k] + w;
    } else {
        double w0 = c->startWidth, w1 = c->endWidth;
        double s[2] = {p(0)[0], p(0)[1]}, e[2] = {p(1)[0], p(1)[1]};
        double dx = e[0] - s[0], dy = e[1] - s[1];
        double squared = dx * dx + dy * dy;
        if (squared < 1e-4) {
            double r = (w0 + w1) * 0.5;
            lo[0] = s[0] - r, lo[1] = s[1] - r, hi[0] = e[0] + r, hi[1] = e[1] + r;
        } else {
            double length = std::sqrt(squared);
            double d[2] = {dx / length, dy / length}, u[2] = {dy / length, -dx / length};
            for (int k = 0; k < 2; ++k) s[k] -= w0 * d[k], e[k] += w1 * d[k];
            if ((f->flags & kFacetBesideEdge) != 0)
                for (int k = 0; k < 2; ++k) s[k] += w0 * u[k], e[k] += w1 * u[k];
            for (int k = 0; k < 2; ++k) {
                double corners[4] = {s[k] + w0 * u[k], s[k] - w0 * u[k], e[k] + w1 * u[k], e[k] - w1 * u[k]};
                lo[k] = *std::min_element(corners, corners + 4);
                hi[k] = *std::max_element(corners, corners + 4);
            }
        }
    }
    int32_t firstColumn = FirstCovered(lo[0]), lastColumn = LastCovered(hi[0]);
    int32_t first = FirstCovered(lo[1]), last = LastCovered(hi[1]);
    const RenderWindow& w = gRenderWindow;
    if (firstColumn < w.right && lastColumn >= w.left && first < w.bottom && last >= w.top &&
        firstColumn <= lastColumn && first <= last) {
        *firstRow = first;
        *lastRow = last;
        return true;
    }
    *firstRow = kNoRow;
    *lastRow = kNoLastRow;
    return false;
}

void CLCS_EdgeStep(EdgeSetup* edge, int32_t topRow, double x0, double y0, double x1, double y1) {
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    int32_t first = FirstCovered(y0);
    int32_t last = LastCovered(y1);
    edge->lastRow = last;
    if (last < topRow || last < first) {
        edge->firstRow = kNoRow;
        return;
    }
    if (first < topRow) first = topRow;
    edge->firstRow = first;
    edge->step = (x1 - x0) / (y1 - y0);
    edge->x = (double(first) - y0) * edge->step + x0;
}

bool CLCS_PrepareFacet(FacetRecord* f, bool outlines, uint32_t facing) {
    if ((f->flags & kFacetRemoved) != 0) return false;
    RenderGroup* g = f->group;
    ClipPolygon c{};
    c.count = int32_t(f->flags & 3) + 1;
    c.beyond = int32_t((f->flags >> kFacetBeyondShift) & 3);
    bool polygon = c.count >= 3;
    for (int i = 0; i < (polygon ? c.count : c.count); ++i) c.vertices[i] = f->vertices[i];
    if (!polygon) {
        std::memcpy(&c.startWidth, &f->vertices[2], 4);
        std::memcpy(&c.endWidth, &f->vertices[3], 4);
        if (g != nullptr && (g->renderFlags & kWidthsInCameraUnits) != 0) {
            auto convert = [&](float w, const double* p) {
                return float(gCamera.parallel ? w * gCamera.projectionScale : w * gCamera.projectionScale * -p[2]);
            };
            bool equal = c.startWidth == c.endWidth;
            c.startWidth = convert(c.startWidth, At(f->vertices[0]));
            c.endWidth = equal ? c.startWidth : convert(c.endWidth, At(f->vertices[c.count - 1]));
        }
    }
    if (c.beyond != 0 && !CLCS_ClipPrimitive(&c)) {
        ++gSurfaceStatistics.offWindow;
        return false;
    }
    bool turnedAway = false;
    bool planeOk = true, rowsOk = true;
    double a = 0.0, b = 0.0, depth = 0.0;
    if (outlines && polygon) {
        planeOk = CLCS_DepthPlane(&c, &a, &b, &depth, &turnedAway);
        if (planeOk) rowsOk = CLCS_ScreenRows(f, &c, &f->firstRow, &f->lastRow);
    } else {
        rowsOk = CLCS_ScreenRows(f, &c, &f->firstRow, &f->lastRow);
        if (rowsOk) planeOk = CLCS_DepthPlane(&c, &a, &b, &depth, &turnedAway);
    }
    if (!planeOk) {
        f->flags |= kFacetRemoved | kFacetEdgeOn;
        ++gClipStatistics.purged;
        return outlines;
    }
    if (!rowsOk) {
        f->flags |= kFacetRemoved;
        ++gSurfaceStatistics.offWindow;
        return outlines;
    }
    f->screenPlane[0] = a;
    f->screenPlane[1] = b;
    f->screenPlane[2] = depth;
    if (polygon && ((facing == 1 && !turnedAway) || (facing == 2 && turnedAway))) {
        f->flags |= kFacetRemoved;
        ++gClipStatistics.purged;
        return outlines;
    }
    if (turnedAway) f->flags |= kFacetTurnedAway;
    else f->flags &= ~kFacetTurnedAway;
    return true;
}

void CLCS_CalcSurfaces(RenderGroup* g) {
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetSimpleStatus(PStr_FromCStringInto("Calculating Surfaces", activity), PStr_FromCStringInto("Facet", noun),
                         0, int32_t(g->facetCount), 0, g->facetCount, 0);
    bool outlines = (g->renderFlags & kGroupOutlines) != 0;
    uint32_t kept = 0;
    uint32_t count = g->facetCount;
    uint32_t i = 0;
    for (; i < count && !Err_Aborted(); ++i) {
        FacetRecord* f = CLCS_FacetAt(g, i);
        if ((g->renderFlags & kGroupGlow) != 0) f->flags |= kFacetGlow;
        bool keep = CLCS_PrepareFacet(f, outlines, g->facing) || gGroupFrame.rayTracing;
        if (keep) {
            if ((f->flags & kFacetRemoved) == 0 || gGroupFrame.rayTracing) {
                ++gSurfaceStatistics.elements;
                switch (f->flags & 3) {
                    case 0: ++gSurfaceStatistics.points; break;
                    case 1: ++gSurfaceStatistics.lines; break;
                    case 2: ++gSurfaceStatistics.triangles; break;
                    default: ++gSurfaceStatistics.quadrangles; break;
                }
            }
            if (kept != i) std::memcpy(CLCS_FacetAt(g, kept), f, g->facetSize);
            ++kept;
        }
        if ((i + 1) % 64 == 0) {
            if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(i + 1, int32_t(i + 1));
            CMRA_Poll();
        }
    }
    // Facets not reached before an abort stay where they are.
    for (; i < count; ++i, ++kept)
        if (kept != i) std::memcpy(CLCS_FacetAt(g, kept), CLCS_FacetAt(g, i), g->facetSize);
    g->facetCount = kept;
    if (!Err_Aborted()) CLCS_FreeSpareFacetBlocks(g);
    Stat_CompleteProgress();
}
