// Facet checks before projection and the occlusion of lens-effect lights by a group's facets.
#include "renderengine/scene/Occlude.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/scene/Surface.h"

namespace {

constexpr uint32_t kLightCandidate = 1u << 7;
constexpr uint32_t kLightHidden = 2;
constexpr double kParallelLimit = 5e-6;

LightRecord* gCandidates = nullptr;

const double* At(void* vertex) { return static_cast<const double*>(vertex); }
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Transform(const double* m, const double p[3], double out[3]) {
    out[0] = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    out[1] = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    out[2] = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
}

// The screen box of a lens effect's samples overlaps the facet's (minimum x, minimum y, maximum x, maximum y).
bool BoxesOverlap(const float* samples, const double* facet) {
    return double(samples[0]) <= facet[2] && double(samples[2]) >= facet[0] && double(samples[1]) <= facet[3] &&
           double(samples[3]) >= facet[1];
}

// Takes a hidden light out of the list (previous: its predecessor, or null at the head).
LightRecord* Hide(LightRecord* previous, LightRecord* light) {
    light->flags &= ~kLightCandidate;
    light->falloffFlags |= kLightHidden;
    LightRecord* next = light->nextCandidate;
    if (previous == nullptr) gCandidates = next;
    else previous->nextCandidate = next;
    light->nextCandidate = nullptr;
    if (gLights.visibleLensEffects > 0) --gLights.visibleLensEffects;
    return next;
}

}  // namespace

LightRecord* CLCS_OcclusionCandidates() { return gCandidates; }

void CLCS_CalcExtents(RenderGroup* g) {
    if ((g->renderFlags & kGroupExtentsKnown) != 0) return;
    if (g->vertexCount == 0) {
        g->renderFlags |= kGroupExtentsKnown;
        return;
    }
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetSimpleStatus(PStr_FromCStringInto("Calculating Extents", activity),
                         PStr_FromCStringInto("Coordinate", noun), 0, int32_t(g->vertexCount), 0, g->vertexCount, 0);
    float lo[3], hi[3];
    const double* first = At(CLCS_VertexAt(g, 0));
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = float(first[k]);
    for (uint32_t i = 1; i < g->vertexCount; ++i) {
        const double* v = At(CLCS_VertexAt(g, i));
        for (int k = 0; k < 3; ++k) {
            float c = float(v[k]);
            if (c < lo[k]) lo[k] = c;
            else if (c > hi[k]) hi[k] = c;
        }
        if (i % 256 == 0) {
            CMRA_Poll();
            if (Err_Aborted()) break;
        }
    }
    Stat_CompleteProgress();
    if (Err_Aborted()) return;
    for (int k = 0; k < 3; ++k) g->bounds[k] = lo[k], g->bounds[3 + k] = hi[k];
    g->renderFlags |= kGroupExtentsKnown;
}

bool CLCS_QuadOnScreen(const double quad[4][3]) {
    ClipPolygon c{};
    c.count = 4;
    double points[4][3];
    for (int i = 0; i < 4; ++i) {
        if (CLCS_BeyondPlanes(quad[i])) ++c.beyond;
        for (int k = 0; k < 3; ++k) points[i][k] = quad[i][k];
        c.vertices[i] = points[i];
    }
    if (c.beyond == 4) return false;
    if (c.beyond != 0) {
        if (!CLCS_ClipPrimitive(&c)) return false;
    } else {
        for (int i = 0; i < 4; ++i) CLCS_Project(&points[i][0], &points[i][1], &points[i][2]);
    }
    FacetRecord f{};
    f.flags = 3;
    int32_t first = 0, last = 0;
    return CLCS_ScreenRows(&f, &c, &first, &last);
}

bool CLCS_BoxOnScreen(const float b[6], const double m[16]) {
    double corners[8][3];
    for (int i = 0; i < 8; ++i) {
        double p[3] = {double(b[(i & 1) ? 3 : 0]), double(b[(i & 2) ? 4 : 1]), double(b[(i & 4) ? 5 : 2])};
        if (m != nullptr) Transform(m, p, corners[i]);
        else for (int k = 0; k < 3; ++k) corners[i][k] = p[k];
    }
    // The six faces, each by its four corners in turn around it.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& face : kFaces) {
        double quad[4][3];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) quad[i][k] = corners[face[i]][k];
        if (CLCS_QuadOnScreen(quad)) return true;
    }
    return false;
}

bool CLCS_FindOcclusionCandidates(RenderGroup* g) {
    gCandidates = nullptr;
    LightRecord** tail = &gCandidates;
    for (LightRecord* light = gLights.lensEffects; light != nullptr; light = light->nextLensEffect) {
        light->nextCandidate = nullptr;
        if ((light->flags & kLightCandidate) == 0 || (light->falloffFlags & kLightHidden) != 0 || GRPR_ExcludesLight(g, light)) continue;
        double lo[3], hi[3];
        double r = light->auxValue > 0.0f ? double(light->auxValue) : 0.0;
        for (int k = 0; k < 3; ++k) lo[k] = double(g->bounds[k]) - r, hi[k] = double(g->bounds[3 + k]) + r;
        const double* p = light->position;
        int side[3];   // 1 positive, -1 negative, 0 spanning
        double entry[3];
        for (int k = 0; k < 3; ++k) {
            if (lo[k] > 0.0) side[k] = 1, entry[k] = lo[k] / p[k];
            else if (hi[k] < 0.0) side[k] = -1, entry[k] = hi[k] / p[k];
            else side[k] = 0, entry[k] = -1.0;
            if (p[k] == 0.0) entry[k] = -1.0;
        }
        bool joins = true;
        if (side[0] != 0 || side[1] != 0 || side[2] != 0) {
            int m = entry[0] > entry[1] && entry[0] > entry[2] ? 0 : (entry[1] > entry[2] ? 1 : 2);
            double t = entry[m];
            for (int j = 0; j < 3 && joins; ++j) {
                if (j == m) continue;
                double q = t * p[j];
                if ((side[j] == 1 && q > hi[j]) || (side[j] == -1 && q < lo[j])) joins = false;
            }
        }
        if (joins) {
            *tail = light;
            tail = &light->nextCandidate;
        }
    }
    return gCandidates != nullptr;
}

bool CLCS_PointInFacet(const FacetRecord* f, int axis, const double point[3]) {
    int a = axis == 0 ? 2 : 0, b = axis == 1 ? 2 : 1;
    const double* v0 = At(f->vertices[0]);
    double px = point[a] - v0[a], py = point[b] - v0[b];
    uint32_t n = (f->flags & 3) + 1;
    for (uint32_t i = 2; i < n; ++i) {
        const double* v1 = At(f->vertices[i - 1]);
        const double* v2 = At(f->vertices[i]);
        double e1x = v1[a] - v0[a], e1y = v1[b] - v0[b], e2x = v2[a] - v0[a], e2y = v2[b] - v0[b];
        double det = e1x * e2y - e1y * e2x;
        if (det == 0.0) continue;
        double u = (px * e2y - py * e2x) / det;
        double v = (e1x * py - e1y * px) / det;
        if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0 && u + v <= 1.0) return true;
    }
    return false;
}

bool CLCS_OccludeByFacet(FacetRecord* f) {
    if ((f->flags & kFacetRemoved) != 0 || (f->flags & 3) < 2) return true;
    double n[3], d;
    if (gGroupFrame.rayTracing) {
        for (int k = 0; k < 3; ++k) n[k] = f->cameraPlane[k];
        d = -f->cameraPlane[3];
    } else {
        CLCS_FacetNormal(f, &n[0], &n[1], &n[2]);
        d = Dot(n, At(f->vertices[0]));
    }
    int axis;
    double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (az >= ax) axis = az >= ay ? 2 : 1;
    else axis = ax >= ay ? 0 : 1;
    bool boxMade = false;
    double box[4] = {0, 0, 0, 0};
    LightRecord* previous = nullptr;
    for (LightRecord* o = gCandidates; o != nullptr;) {
        bool hidden = false;
        double c = Dot(n, o->position);
        LensEffectRecord* lens = o->lensEffect;
        if (std::fabs(c) > kParallelLimit) {
            double s = d / c;
            if (s > 0.0 && s < 1.0) {
                if (o->auxValue > 0.0f && lens != nullptr) {
                    if (!boxMade) {
                        uint32_t count = (f->flags & 3) + 1;
                        for (uint32_t i = 0; i < count; ++i) {
                            const double* v = At(f->vertices[i]);
                            double x = v[0], y = v[1], z = v[2];
                            CLCS_Project(&x, &y, &z);
                            if (i == 0) box[0] = box[2] = x, box[1] = box[3] = y;
                            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                        }
                        boxMade = true;
                    }
                    if (BoxesOverlap(lens->screenBounds, box)) {
                        for (uint32_t i = 0; i < lens->sampleCount && lens->samples != nullptr; ++i) {
                            float* q = lens->samples + 3 * i;
                            if (std::isnan(q[2])) continue;   // covered already, or off the raster
                            double qd[3] = {double(q[0]), double(q[1]), double(q[2])};
                            double j = Dot(n, qd);
                            if (std::fabs(j) <= kParallelLimit) continue;
                            double t = d / j;
                            double hit[3] = {t * qd[0], t * qd[1], t * qd[2]};
                            if (CLCS_PointInFacet(f, axis, hit)) {
                                q[2] = std::nanf("");
                                if (lens->visibleCount > 0) --lens->visibleCount;
                            }
                        }
                        hidden = lens->visibleCount == 0;
                    }
                } else if (!(boxMade && lens != nullptr && !BoxesOverlap(lens->screenBounds, box))) {
                    double hit[3] = {s * o->position[0], s * o->position[1], s * o->position[2]};
                    hidden = CLCS_PointInFacet(f, axis, hit);
                }
            }
        }
        if (hidden) {
            o = Hide(previous, o);
        } else {
            previous = o;
            o = o->nextCandidate;
        }
    }
    return gCandidates != nullptr;
}

void CLCS_CheckFacets(RenderGroup* g) {
    bool flat = !gFrame.depthPass && g->shadingLevel <= 1;
    bool occluder = gLights.visibleLensEffects != 0 && (g->attributes.word1 & kAttributesNoOcclusion) == 0;
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetSimpleStatus(PStr_FromCStringInto("Checking Facets", activity), PStr_FromCStringInto("Facet", noun), 0,
                         int32_t(g->facetCount), 0, g->facetCount, 0);
    bool candidates = false;
    gCandidates = nullptr;
    if (occluder) {
        CLCS_CalcExtents(g);
        candidates = CLCS_FindOcclusionCandidates(g);
        if (!gGroupFrame.rayTracing && !candidates && !CLCS_BoxOnScreen(g->bounds, nullptr)) {
            g->facetCount = 0;
            if (!Err_Aborted()) CLCS_FreeSpareFacetBlocks(g);
            Stat_CompleteProgress();
            return;
        }
    }
    uint32_t count = g->facetCount, kept = 0, i = 0;
    for (; i < count && !Err_Aborted(); ++i) {
        FacetRecord* f = CLCS_FacetAt(g, i);
        CLCS_ClassifyFacet(f);
        bool drop = gGroupFrame.rayTracing ? !CLCS_FacetPlane(f) : (f->flags & kFacetRemoved) != 0;
        if (!drop) {
            if (candidates) candidates = CLCS_OccludeByFacet(f);
            if (flat) CLCS_FlatShadeFacet(g, f);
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
    gCandidates = nullptr;
    if (!Err_Aborted()) CLCS_FreeSpareFacetBlocks(g);
    Stat_CompleteProgress();
}
