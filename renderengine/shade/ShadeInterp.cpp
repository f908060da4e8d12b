// Facet interpolation: a facet's vertices back in camera space with the inverse of its linear (points, lines,
// triangles) or bilinear (quadrilaterals) parameterisation, and the attribute interpolants evaluated at the
// facet parameters (u, v) that the parameterisation gives. Interpolating in camera space on the facet's plane
// makes every interpolant perspective-correct.
#include <cmath>
#include <cstring>

#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/scene/Surface.h"

namespace {

constexpr uint32_t kFacetNoVertexData = 0x80;
constexpr uint32_t kFacetReversed = 0x1000;
constexpr uint32_t kObjectSizesInScene = 0x400;
constexpr uint32_t kObjectLinesLit = 0x800;
constexpr uint32_t kObjectSmoothNormals = 0x20000000;

// Pair coordinates (a, b) of a camera-space point by axis: 0 (z, y), 1 (x, z), 2 (x, y).
void Pair(uint32_t axis, const double p[3], double* a, double* b) {
    switch (axis) {
    case 0: *a = p[2], *b = p[1]; break;
    case 1: *a = p[0], *b = p[2]; break;
    default: *a = p[0], *b = p[1]; break;
    }
}

void ToCamera(const double* stored, double p[3]) {
    double x = stored[0], y = stored[1], w = stored[2];
    if (gCamera.generalProjection) {
        x -= gCamera.centreX;
        y = (y - gCamera.centreY) * gCamera.pixelRatioInverse;
    }
    double k = gCamera.projectionScaleInverse;
    if (gCamera.parallel) {
        p[0] = x * k, p[1] = y * k, p[2] = w;
    } else {
        double z = -1.0 / w, s = z * k;
        p[0] = x * s, p[1] = y * s, p[2] = z;
    }
}

bool VertexNormal(const RenderObject* object, const void* vertex, double n[3]) {
    float f[3];
    std::memcpy(f, static_cast<const uint8_t*>(vertex) + object->normalOffset, sizeof f);
    for (int k = 0; k < 3; ++k) n[k] = double(f[k]);
    return !(f[0] == 0.0f && f[1] == 0.0f && f[2] == 0.0f);
}

void NormalizeD(double n[3]) {
    float f[3] = {float(n[0]), float(n[1]), float(n[2])};
    Math_Normalize3F(f);
    for (int k = 0; k < 3; ++k) n[k] = double(f[k]);
}

void SetUpTriangle(FacetInterp* r) {
    uint32_t axis = r->flags & kInterpAxisMask;
    double a0, b0, a1, b1, a2, b2;
    Pair(axis, r->points[0], &a0, &b0);
    Pair(axis, r->points[1], &a1, &b1);
    Pair(axis, r->points[2], &a2, &b2);
    a1 -= a0, b1 -= b0, a2 -= a0, b2 -= b0;
    r->origin[0] = a0, r->origin[1] = b0;
    if (float(1.0 + a1) == 1.0f) {
        r->c0 = -b2 / (a2 * b1);
        r->c1 = 1.0 / b1;
        r->c2 = 1.0 / a2;
        r->c3 = 0.0;
    } else {
        double g = 1.0 / (a1 * b2 - a2 * b1);
        r->c0 = (1.0 + a2 * b1 * g) / a1;
        r->c1 = -a2 * g;
        r->c2 = -b1 * g;
        r->c3 = a1 * g;
    }
}

void SetUpQuadrilateral(FacetInterp* r, bool sign) {
    uint32_t axis = r->flags & kInterpAxisMask;
    double a[4], b[4];
    for (int i = 0; i < 4; ++i) Pair(axis, r->points[i], &a[i], &b[i]);
    double ea = a[1] - a[0], eb = b[1] - b[0];
    double fa = a[3] - a[0], fb = b[3] - b[0];
    double ga = -((a[1] - a[0]) + (a[3] - a[2])), gb = -((b[1] - b[0]) + (b[3] - b[2]));
    double tolerance = (std::fabs(a[2] - a[0]) + std::fabs(b[2] - b[0]) + std::fabs(a[3] - a[1]) +
                        std::fabs(b[3] - b[1])) * 0.00001;
    double m = ea * (b[3] - b[2]) - eb * (a[3] - a[2]);
    double s = ea * fb - eb * fa;
    if (std::fabs(m) < tolerance) {
        r->flags |= kInterpFirstParallel;
        double x = ea - (a[3] - a[2]), y = eb - (b[3] - b[2]);
        double q = 1.0 / (fa * y - fb * x);
        r->c0 = -ga, r->c1 = -gb, r->c2 = x * q, r->c3 = y * q;
        r->constant = s;
    } else if (std::fabs((a[2] - a[1]) * fb - (b[2] - b[1]) * fa) < tolerance) {
        r->flags |= kInterpSecondParallel;
        double x = fa + (a[2] - a[1]), y = fb + (b[2] - b[1]);
        double q = 1.0 / (ea * y - eb * x);
        r->c0 = -ga, r->c1 = -gb, r->c2 = x * q, r->c3 = y * q;
        r->constant = -s;
    } else {
        if (sign == (m < 0.0)) r->flags |= kInterpSmallerRoot;
        else r->flags &= ~kInterpSmallerRoot;
        double i = -0.5 / (ea * gb - eb * ga);
        r->c0 = -i * ga, r->c1 = -i * gb, r->c2 = -2.0 * i * fa, r->c3 = -2.0 * i * fb;
        r->constant = s * i;
    }
    r->origin[0] = a[0], r->origin[1] = b[0];
    r->e[0] = ea, r->e[1] = eb;
    r->f[0] = fa, r->f[1] = fb;
    r->g[0] = ga, r->g[1] = gb;
    r->tolerance = tolerance;
    r->smallTolerance = tolerance * 0.0001;
}

bool SetUpPointOrLine(RenderObject* object, RenderFacet* facet, FacetInterp* r, int32_t n) {
    bool hasNormal = false;
    double normal[3] = {0.0, 0.0, 1.0};
    if ((object->renderFlags & kObjectSmoothNormals) != 0 && (facet->flags & kFacetNoVertexData) == 0) {
        if (n == 2) {
            double n0[3], n1[3];
            bool ok0 = VertexNormal(object, facet->vertices[0], n0);
            bool ok1 = VertexNormal(object, facet->vertices[1], n1);
            if (ok0 && ok1) {
                for (int k = 0; k < 3; ++k) normal[k] = n0[k] + n1[k];
                NormalizeD(normal);
                hasNormal = true;
            } else if ((object->renderFlags & (kObjectSizesInScene | kObjectLinesLit)) ==
                       (kObjectSizesInScene | kObjectLinesLit)) {
                for (int k = 0; k < 3; ++k) normal[k] = r->points[1][k] - r->points[0][k];
                NormalizeD(normal);
                hasNormal = true;
            }
        } else {
            hasNormal = VertexNormal(object, facet->vertices[0], normal);
        }
    }
    if (hasNormal) {
        const double* p0 = r->points[0];
        bool away = gCamera.parallel ? normal[2] > 0.0 : normal[0] * p0[0] + normal[1] * p0[1] + normal[2] * p0[2] > 0.0;
        if (away)
            for (double& c : normal) c = -c;
    } else {
        normal[0] = normal[1] = 0.0, normal[2] = 1.0;
    }
    std::memcpy(r->normal, normal, sizeof normal);
    r->origin[0] = r->origin[1] = 0.0;
    r->c0 = r->c1 = r->c2 = r->c3 = 0.0;
    if (n == 1) {
        r->flags = 2;
    } else {
        double dx = r->points[1][0] - r->points[0][0], dy = r->points[1][1] - r->points[0][1];
        double dz = r->points[1][2] - r->points[0][2];
        double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
        if (ax > ay && ax > az) {
            r->flags = 2, r->origin[0] = r->points[0][0], r->c0 = 1.0 / dx;
        } else if (ax > ay) {
            r->flags = 0, r->origin[0] = r->points[0][2], r->c0 = 1.0 / dz;
        } else if (ay > az) {
            r->flags = 2, r->origin[1] = r->points[0][1], r->c1 = 1.0 / dy;
        } else {
            r->flags = 0, r->origin[0] = r->points[0][2], r->c0 = 1.0 / dz;
        }
    }
    r->flags |= kInterpLinear;
    return hasNormal;
}

}  // namespace

void Shade_DominantAxis(double x, double y, double z, int32_t* axis, uint8_t* sign) {
    double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (az >= ax && az >= ay) {
        *axis = 2, *sign = z < 0.0 ? 1 : 0;
    } else if (ax > az && ax >= ay) {
        *axis = 0, *sign = x > 0.0 ? 1 : 0;
    } else {
        *axis = 1, *sign = y > 0.0 ? 1 : 0;
    }
}

bool Shade_SetUpFacetInterp(RenderObject* object, RenderFacet* facet, FacetInterp* interp) {
    int32_t n = int32_t(facet->flags & 3) + 1;
    if (n == 3 && facet->vertices[3] != nullptr) n = 4;
    for (int32_t i = 0; i < n; ++i) ToCamera(static_cast<const double*>(facet->vertices[i]), interp->points[i]);
    if (n <= 2) return SetUpPointOrLine(object, facet, interp, n);

    bool flip = false;
    if (gShadeFrame.facetNormalsStored) {
        std::memcpy(interp->normal, facet->cameraPlane, sizeof interp->normal);
        flip = (facet->flags & kFacetReversed) != 0;
    } else {
        int32_t negated = 0;
        CLCS_TriangleNormal(interp->points[0], interp->points[1], interp->points[2], &negated, &interp->normal[0],
                            &interp->normal[1], &interp->normal[2]);
        flip = negated != 0;
    }
    int32_t axis = 2;
    uint8_t sign = 0;
    Shade_DominantAxis(interp->normal[0], interp->normal[1], interp->normal[2], &axis, &sign);
    if (flip) sign = sign != 0 ? 0 : 1;
    interp->flags = uint32_t(axis) | (flip ? kInterpFlipped : 0u);
    if (n == 3) {
        interp->flags |= kInterpLinear;
        SetUpTriangle(interp);
    } else {
        SetUpQuadrilateral(interp, sign != 0);
    }
    return true;
}

void Shade_FacetUV(const FacetInterp* r, double a, double b, float* u, float* v) {
    double da = a - r->origin[0], db = b - r->origin[1];
    double uu, vv;
    if ((r->flags & kInterpLinear) != 0) {
        uu = r->c0 * da + r->c1 * db;
        vv = r->c2 * da + r->c3 * db;
    } else {
        double p = da * r->c1 - db * r->c0 + r->constant;
        double q = da * r->c3 - db * r->c2;
        if ((r->flags & kInterpFirstParallel) != 0) {
            uu = std::fabs(p) < r->tolerance ? 0.0 : (da * r->f[1] - db * r->f[0]) / p;
            vv = q;
        } else if ((r->flags & kInterpSecondParallel) != 0) {
            vv = std::fabs(p) < r->tolerance ? 0.0 : (da * r->e[1] - db * r->e[0]) / p;
            uu = q;
        } else {
            double d = p * p + q;
            if (d <= 0.0) {
                uu = vv = 0.0;
            } else {
                double root = (r->flags & kInterpSmallerRoot) != 0 ? p - std::sqrt(d) : p + std::sqrt(d);
                uu = root;
                double ga = root * r->g[0] + r->f[0];
                if (std::fabs(ga) >= r->tolerance) {
                    vv = (da - root * r->e[0]) / ga;
                } else {
                    double gb = root * r->g[1] + r->f[1];
                    if (std::fabs(gb) >= r->smallTolerance) vv = (db - root * r->e[1]) / gb;
                    else vv = std::fabs(ga) >= r->smallTolerance ? (da - root * r->e[0]) / ga : 0.0;
                }
            }
        }
    }
    *u = float(uu);
    *v = float(vv);
}

bool Shade_AddFacetAttribute(ShadeContext* context, int32_t n, float t0, float t1, float t2, float t3) {
    if (context->attributeCount < 0 || uint32_t(context->attributeCount) >= gFacetAttributeCapacity) {
        Err_ReportInternal(kShadeCode, kShadeAttributeTableFull, context->attributeCount, nullptr);
        return false;
    }
    FacetAttribute& entry = gFacetAttributeTable[context->attributeCount++];
    entry.base = t0;
    entry.mode = 0;
    bool varies = false;
    if (n == 2) {
        // A line's value runs along it with u, so that it never keeps another facet's stale mode.
        if (t1 != t0) entry.a = t1 - t0, entry.b = entry.c = 0.0f, varies = true;
    } else if (n == 3) {
        if (t1 != t0 || t2 != t0) entry.a = t1 - t0, entry.b = t2 - t0, varies = true;
    } else if (n >= 4) {
        if (t1 != t0 || t2 != t0 || t3 != t0) entry.a = t1 - t0, entry.b = t2 - t1 - (t3 - t0), entry.c = t3 - t0, varies = true;
    }
    if (varies) {
        entry.mode = 1;
        context->needParameters = 1;
    }
    return varies;
}

float Shade_EvaluateAttribute(const ShadeContext* context, int32_t index, float u, float v) {
    const FacetAttribute& e = gFacetAttributeTable[index];
    if (e.mode == 0) return e.base;
    if ((context->interp.flags & kInterpLinear) != 0) return e.base + e.a * u + e.b * v;
    return e.base + e.a * u + (e.b * u + e.c) * v;
}
