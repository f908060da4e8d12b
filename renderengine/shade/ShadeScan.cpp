// Facet outlines scanned line by line over a band: the scan record, its edges, and the covered span of a line.
// Coverage is half-open on both axes (ymin < y <= ymax, xleft < c <= xright), so facets that share an edge
// never both cover a sub-sample on it.
#include <cmath>
#include <cstring>
#include <utility>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/scene/Surface.h"

namespace {

constexpr int32_t kNoLine = 0x7FFFFFFF;
constexpr uint32_t kObjectSizesInScene = 0x400;
constexpr uint32_t kFacetOneSided = 0x8000;

// The edge's x is kept as its value on line 0 and taken anew on every line, so that the columns of a line do
// not depend on the line where stepping began: a facet cut by a band boundary covers the same cells as in one
// band, whatever the band's height.
void SetUpEdge(FacetEdge* edge, int32_t top, double xa, double ya, double xb, double yb) {
    EdgeSetup setup{};
    CLCS_EdgeStep(&setup, top, xa, ya, xb, yb);
    edge->firstLine = setup.firstRow;
    edge->lastLine = setup.lastRow;
    edge->xStep = setup.step;
    if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
    edge->x = xa - ya * setup.step;
}

// Cuts the outline at the near plane (and the frame's clip plane) into the record's own vertex slots.
void ClipFacetScan(FacetScan* scan) {
    ClipPolygon clip{};
    clip.count = scan->kind;
    clip.beyond = scan->clipBits;
    for (int32_t i = 0; i < scan->kind; ++i) clip.vertices[i] = const_cast<double*>(scan->vertices[i]);
    if (!CLCS_ClipPrimitive(&clip) || clip.vertices[0] != clip.points[0]) return;
    for (int32_t i = 0; i < clip.count; ++i) {
        std::memcpy(scan->clippedVertices[i], clip.points[i], sizeof scan->clippedVertices[i]);
        scan->vertices[i] = scan->clippedVertices[i];
    }
    scan->kind = clip.count;
}

// Size factor at a vertex for sizes given in scene units: P / z in perspective, P in parallel projection.
float SizeFactor(const double* vertex) {
    double p = gCamera.projectionScale;
    return gCamera.parallel ? float(p) : float(-p * vertex[2]);
}

}  // namespace

void Scan_SetUpFacetInterpolation(RenderFacet* facet, FacetScan* scan, const int32_t* band) {
    if (band != nullptr) std::memcpy(scan->band, band, sizeof scan->band);
    scan->kind = int32_t(facet->flags & 3) + 1;
    for (int i = 0; i < 4; ++i) scan->vertices[i] = static_cast<const double*>(facet->vertices[i]);
    scan->vertices[4] = nullptr;
    if (scan->kind < 3) {
        std::memcpy(&scan->size0, &facet->vertices[2], sizeof(float));
        std::memcpy(&scan->size1, &facet->vertices[3], sizeof(float));
        if ((facet->group->renderFlags & kObjectSizesInScene) != 0) {
            float f0 = SizeFactor(scan->vertices[0]);
            if (scan->size0 == scan->size1) {
                scan->size0 = scan->size1 = scan->size0 * f0;
            } else {
                float f1 = gCamera.parallel || scan->kind < 2 ? f0 : SizeFactor(scan->vertices[1]);
                scan->size0 *= f0;
                scan->size1 *= f1;
            }
        }
    }
    scan->clipBits = int32_t((facet->flags >> 2) & 3);
    if (scan->clipBits != 0) ClipFacetScan(scan);
}

void Scan_SetUpFacetEdges(RenderFacet* facet, FacetScan* scan) {
    int32_t top = scan->band[0];
    const double* v0 = scan->vertices[0];
    switch (scan->kind) {
    case 1: {
        double x = v0[0], y = v0[1], s = scan->size0;
        SetUpEdge(&scan->edges[0], top, x - s, y - s, x - s, y + s);
        SetUpEdge(&scan->edges[1], top, x + s, y - s, x + s, y + s);
        scan->edgeCount = 2;
        break;
    }
    case 2: {
        const double* v1 = scan->vertices[1];
        double x0 = v0[0], y0 = v0[1], x1 = v1[0], y1 = v1[1];
        double dx = x1 - x0, dy = y1 - y0, length = dx * dx + dy * dy;
        if (length < double(0.0001f)) {
            double h = (double(scan->size0) + double(scan->size1)) * 0.5;
            SetUpEdge(&scan->edges[0], top, x0 - h, y0 - h, x0 - h, y1 + h);
            SetUpEdge(&scan->edges[1], top, x1 + h, y0 - h, x1 + h, y1 + h);
            scan->edgeCount = 2;
            break;
        }
        double k = 1.0 / std::sqrt(length);
        double a = dx * scan->size0 * k, b = dy * scan->size0 * k;
        double d = dx * scan->size1 * k, e = dy * scan->size1 * k;
        double q0x = x0 - a, q0y = y0 - b, q1x = x1 + d, q1y = y1 + e;
        if ((facet->flags & kFacetOneSided) != 0) {
            q0x += b, q0y -= a;
            q1x += e, q1y -= d;
        }
        double c[4][2] = {{q0x + b, q0y - a}, {q0x - b, q0y + a}, {q1x - e, q1y + d}, {q1x + e, q1y - d}};
        for (int i = 0; i < 4; ++i)
            SetUpEdge(&scan->edges[i], top, c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1]);
        scan->edgeCount = 4;
        break;
    }
    case 3:
    case 4:
    case 5:
        for (int32_t i = 0; i < scan->kind; ++i) {
            const double* a = scan->vertices[i];
            const double* b = scan->vertices[(i + 1) % scan->kind];
            SetUpEdge(&scan->edges[i], top, a[0], a[1], b[0], b[1]);
        }
        scan->edgeCount = scan->kind;
        break;
    default:
        break;
    }
}

bool Scan_FacetSpanOnLine(FacetScan* scan, int32_t line, int32_t* first, int32_t* last) {
    int32_t left = scan->band[1], right = scan->band[3];
    int32_t lo = right, hi = left - 1;
    for (int32_t i = 0; i < scan->edgeCount; ++i) {
        FacetEdge& edge = scan->edges[i];
        if (edge.firstLine > line) continue;
        // Far outside the band only the side matters; the clamp keeps the conversion defined.
        double x = std::fmin(std::fmax(edge.x + double(line) * edge.xStep, -1.0e9), 1.0e9);
        int32_t c = x >= 0.0 ? int32_t(x) : int32_t(x - 0.999999999);
        if (c + 1 < lo) lo = c + 1;
        if (c > hi) hi = c;
        if (line == edge.lastLine) edge.firstLine = kNoLine;
    }
    if (lo < right && hi >= left && lo <= hi) {
        *first = lo > left ? lo : left;
        *last = hi < right - 1 ? hi : right - 1;
        return true;
    }
    *first = kNoLine;
    *last = int32_t(0x80000000u);
    return false;
}
