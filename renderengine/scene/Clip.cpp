// Near and clip planes, cutting primitives back to their visible part, and projection into screen space.
#include "renderengine/scene/Clip.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/PStr.h"
#include "renderengine/services/Stat.h"

ClipStatistics gClipStatistics;
SceneExtents gSceneExtents;

namespace {

// One projection: perspective or parallel, with the optional general offset and pixel ratio.
void ProjectWith(double* x, double* y, double* z, bool parallel, double scale, bool general, double centreX,
                 double centreY, double pixelRatio) {
    if (parallel) {
        *x = scale * *x;
        *y = scale * *y;
    } else {
        double w = (*z + 1.0 == 1.0) ? 1e10 : 1.0 / *z;
        *x = scale * w * *x;
        *y = scale * w * *y;
        *z = -w;
    }
    if (general) {
        *x += centreX;
        *y = pixelRatio * *y + centreY;
    }
}

}  // namespace

void CLCS_ResetFrameClipping() {
    gClipStatistics = ClipStatistics{};
    double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) gSceneExtents.minimum[i] = inf, gSceneExtents.maximum[i] = -inf;
}

bool CLCS_BeyondPlanes(const double p[3]) {
    if (p[2] < gCamera.nearDistance) return true;
    if (!gCamera.clipPlane) return false;
    bool below = gCamera.clipPlaneX * p[0] + gCamera.clipPlaneY * p[1] + gCamera.clipPlaneOffset < p[2];
    return below == (gCamera.clipPlaneSide != 0);
}

void CLCS_ClassifyFacet(FacetRecord* f) {
    if ((f->flags & kFacetRemoved) != 0) return;
    uint32_t n = (f->flags & 3) + 1;
    uint32_t beyond = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (CLCS_BeyondPlanes(static_cast<const double*>(f->vertices[i]))) ++beyond;
    if (beyond == n) {
        f->flags |= kFacetRemoved;
        ++gClipStatistics.purged;
        return;
    }
    f->flags = (f->flags & ~(3u << kFacetBeyondShift)) | (beyond << kFacetBeyondShift);
    if (beyond != 0) ++gClipStatistics.clipped;
}

void CLCS_ClipSegmentPoint(const double p[3], const double q[3], double r[3]) {
    double n = gCamera.nearDistance;
    double t = p[2] < n ? (q[2] - n) / (q[2] - p[2]) : 1.0;
    if (gCamera.clipPlane) {
        double h[3] = {p[0], p[1], p[2]};
        bool pBeyond = (gCamera.clipPlaneX * h[0] + gCamera.clipPlaneY * h[1] + gCamera.clipPlaneOffset < h[2]) ==
                       (gCamera.clipPlaneSide != 0);
        if (pBeyond) {
            double lp = gCamera.clipPlaneX * p[0] + gCamera.clipPlaneY * p[1] + gCamera.clipPlaneOffset - p[2];
            double lq = gCamera.clipPlaneX * q[0] + gCamera.clipPlaneY * q[1] + gCamera.clipPlaneOffset - q[2];
            double t2 = 1.0 - lp / (lp - lq);
            t = std::min(t, t2);
        }
    }
    for (int i = 0; i < 3; ++i) r[i] = q[i] + t * (p[i] - q[i]);
}

bool CLCS_ClipPrimitive(ClipPolygon* c) {
    int n = c->count;
    double pts[4][3];
    bool beyond[4];
    for (int i = 0; i < n; ++i) {
        std::memcpy(pts[i], c->vertices[i], sizeof pts[i]);
        CLCS_Unproject(&pts[i][0], &pts[i][1], &pts[i][2]);
        beyond[i] = CLCS_BeyondPlanes(pts[i]);
    }
    int inside = -1;
    for (int i = 0; i < n; ++i)
        if (!beyond[i] && beyond[(i + 1) % n]) {
            inside = i;
            break;
        }
    if (inside < 0) {
        // Nothing beyond leaves the primitive as it is; everything beyond leaves nothing of it.
        for (int i = 0; i < n; ++i)
            if (!beyond[i]) return true;
        return false;
    }
    int o = (inside + 1) % n;
    int m = 0;
    for (int i = 0; i < n; ++i) m += beyond[i] ? 1 : 0;
    auto at = [&](int k) { return pts[(o + k) % n]; };
    double out[5][3];
    int count = 0;
    auto keep = [&](const double* p) { std::memcpy(out[count++], p, sizeof out[0]); };
    auto cut = [&](const double* a, const double* b) { CLCS_ClipSegmentPoint(a, b, out[count++]); };
    const double* I = pts[inside];
    if (n == 2) {
        // The outside end moves to the crossing; the order of the ends is kept.
        double crossing[3];
        CLCS_ClipSegmentPoint(at(0), I, crossing);
        std::memcpy(out[o], crossing, sizeof crossing);
        std::memcpy(out[inside], I, sizeof out[0]);
        count = 2;
    } else if (n == 3 && m == 1) {
        keep(at(1)), keep(I), cut(at(0), I), cut(at(0), at(1));
    } else if (n == 3) {
        keep(I), cut(at(0), I), cut(at(1), I);
    } else if (m == 1) {
        keep(at(1)), keep(at(2)), keep(I), cut(at(0), I), cut(at(0), at(1));
    } else if (m == 2) {
        keep(at(2)), keep(I), cut(at(0), I), cut(at(1), at(2));
    } else {
        keep(I), cut(at(0), I), cut(at(2), I);
    }
    c->count = count;
    for (int k = 0; k < count; ++k) {
        std::memcpy(c->points[k], out[k], sizeof out[k]);
        CLCS_Project(&c->points[k][0], &c->points[k][1], &c->points[k][2]);
        c->vertices[k] = c->points[k];
    }
    return true;
}

void CLCS_Project(double* x, double* y, double* z) {
    ProjectWith(x, y, z, gCamera.parallel, gCamera.projectionScale, gCamera.generalProjection, gCamera.centreX,
                gCamera.centreY, gCamera.pixelRatio);
}

void CLCS_ProjectBlurStart(double* x, double* y, double* z) {
    ProjectWith(x, y, z, !gCamera.blurPerspectiveOn, gCamera.blurProjectionScale, gCamera.blurGeneralProjection,
                gCamera.blurCentreX, gCamera.blurCentreY, gCamera.blurPixelRatio);
}

void CLCS_Unproject(double* x, double* y, double* z) {
    if (gCamera.generalProjection) {
        *x -= gCamera.centreX;
        *y = (*y - gCamera.centreY) * gCamera.pixelRatioInverse;
    }
    if (gCamera.parallel) {
        *x *= gCamera.projectionScaleInverse;
        *y *= gCamera.projectionScaleInverse;
    } else {
        *z = -1.0 / *z;
        *x = *x * *z * gCamera.projectionScaleInverse;
        *y = *y * *z * gCamera.projectionScaleInverse;
    }
}

void CLCS_CalcCoordinates(RenderGroup* g) {
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetSimpleStatus(PStr_FromCStringInto("Calculating Coordinates", activity),
                         PStr_FromCStringInto("Coordinate", noun), 0, int32_t(g->vertexCount), 0, g->vertexCount, 0);
    for (uint32_t j = 0; j < g->vertexCount && !Err_Aborted(); ++j) {
        auto* p = static_cast<double*>(CLCS_VertexAt(g, j));
        if (gGroupFrame.rayTracing) {
            std::memcpy(p + 3, p, 3 * sizeof(double));
            for (int i = 0; i < 3; ++i) {
                gSceneExtents.minimum[i] = std::min(gSceneExtents.minimum[i], p[i]);
                gSceneExtents.maximum[i] = std::max(gSceneExtents.maximum[i], p[i]);
            }
        }
        CLCS_Project(&p[0], &p[1], &p[2]);
        if ((j + 1) % 256 == 0) {
            if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(j + 1, int32_t(j + 1));
            CMRA_Poll();
        }
    }
    Stat_CompleteProgress();
}
