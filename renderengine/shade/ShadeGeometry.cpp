// Screen-to-surface geometry of the shading stage: a sub-sample's point on a facet's plane, the pixel footprint
// on a sample's tangent plane, an object's handedness and the single-precision square root.
#include <cmath>

#include "renderengine/control/Ctrl.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"

namespace {

constexpr uint32_t kHandednessKnown = 0x40;   // object flags
constexpr uint32_t kNotMirrored = 0x80;

}  // namespace

void Map_UnprojectToPlane(const RenderFacet* facet, double* x, double* y, double* z, double sx, double sy) {
    // The depth plane is in stored screen units, so it is evaluated before the centre offset comes off.
    double w = facet->screenPlane[1] * sy + facet->screenPlane[0] * sx + facet->screenPlane[2];
    if (gCamera.generalProjection) {
        sx -= gCamera.centreX;
        sy = (sy - gCamera.centreY) * gCamera.pixelRatioInverse;
    }
    if (gCamera.parallel) {
        *x = sx * gCamera.projectionScaleInverse;
        *y = sy * gCamera.projectionScaleInverse;
        *z = w;
    } else {
        double depth = -1.0 / w;
        double s = depth * gCamera.projectionScaleInverse;
        *x = sx * s;
        *y = sy * s;
        *z = depth;
    }
}

void Map_ComputePixelFootprint(ShadeSample* sample) {
    float p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = float(sample->mapPosition[k]);
        n[k] = sample->normal[k];
    }
    float d = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
    float o = sample->neighbourOffset;
    float rx = sample->x + o, ry = sample->y;
    float lx = sample->x, ly = sample->y + o;
    if (gCamera.generalProjection) {
        float cx = float(gCamera.centreX), cy = float(gCamera.centreY);
        rx -= cx, lx -= cx, ry -= cy, ly -= cy;
    }
    // Rays of the perspective camera whatever the projection.
    float kx = float(gCamera.unprojectX), ky = float(gCamera.unprojectY);
    rx *= kx, lx *= kx, ry *= ky, ly *= ky;
    auto offset = [&](float ax, float ay, double out[3], int edgeOnAxis) {
        float t = n[0] * ax + n[1] * ay + n[2];
        if (t == 0.0f) {
            out[0] = out[1] = out[2] = 0.0;
            out[edgeOnAxis] = 1.0;
            return;
        }
        float s = d / t;
        out[0] = double(p[0] - ax * s);
        out[1] = double(p[1] - ay * s);
        out[2] = double(p[2] - s);
    };
    offset(rx, ry, sample->rightFootprintOffset, 0);
    offset(lx, ly, sample->lowerFootprintOffset, 1);
}

bool Shade_IsNotMirrored(RenderObject* object) {
    if ((object->renderFlags & kHandednessKnown) != 0) return (object->renderFlags & kNotMirrored) != 0;
    const double* m = object->transform;
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    bool notMirrored = det > 0.0;
    object->renderFlags |= kHandednessKnown;
    if (notMirrored) object->renderFlags |= kNotMirrored;
    else object->renderFlags &= ~kNotMirrored;
    return notMirrored;
}

namespace {

// One axis of a map position under its tiling mode: 0 as it is, 1 clamped, 3 mirrored, 2 (and any other mode)
// repeated. fmod keeps the sign of its first operand.
float Tile(float a, float size, uint32_t mode) {
    switch (mode) {
    case 0:
        return a;
    case 1:
        if (a < 0.0f) return 0.0f;
        return a > size - 1.0f ? size - 1.0f : a;
    case 3: {
        float m = 2.0f * size;
        if (a < 0.0f) a = m + std::fmod(a, m);
        if (a >= m) a = std::fmod(a, m);
        if (a >= size) a = m - a - 1.0f;
        return a;
    }
    default:
        if (a < 0.0f) a = size + std::fmod(a, size);
        if (a >= size) a = std::fmod(a, size);
        return a;
    }
}

float Clamp(float x, float low, float high) {
    if (x < low) return low;
    return x > high ? high : x;
}

}  // namespace

void Map_ImagePosition(const MapImage* image, float* u, float* v) {
    // Adding and taking off 10000 in single precision snaps both to multiples of 1/1024.
    float x = (*u + 10000.0f) - 10000.0f;
    float y = ((*v - 1.0f) + 10000.0f) - 10000.0f;
    x = Tile(x, image->cropWidth, image->uTiling);
    y = Tile(y, image->cropHeight, image->vTiling);
    x = float(image->cropRect[1]) + x;
    y = float(image->cropRect[2] - 1) - y;
    const float* window = gShadeFrame.auxiliaryWindow;
    *u = Clamp(x, window[0], window[1]);
    *v = Clamp(y, window[2], window[3]);
}

float Shade_FloatSqrt(float x) { return std::sqrt(x); }
