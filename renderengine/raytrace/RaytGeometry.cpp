// The ray tracer's small records and geometric tests: media lists, facet lists of the tree's leaves, the split
// rule, the disk probe table, point-in-facet, box clipping, the ray-facet hit and the facet-box overlap.
#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/scene/Surface.h"

namespace {

// The degeneracy limit is a single-precision constant compared in doubles.
const double kDegenerate = double(1e-12f);
constexpr double kSlackLow = -3e-7, kSlackHigh = 1.0000003;
constexpr double kStartDistance = 1e-6;

// Which two coordinates the facet's projection plane keeps (1 drops x, 2 drops y, 3 drops z).
void PlaneAxes(const FacetRecord* facet, int* u, int* v) {
    switch ((facet->flags >> 4) & 3) {
    case 1: *u = 1, *v = 2; return;
    case 2: *u = 0, *v = 2; return;
    default: *u = 0, *v = 1; return;   // 3, and the never-produced 0
    }
}

// The Badouel step for one triangle (C0, C1, C2) in the plane (u, v).
bool InTriangle(const double* c0, const double* c1, const double* c2, int u, int v, const double p[3], double* a,
                double* b) {
    double pu = p[u] - c0[u], pv = p[v] - c0[v];
    double e1u = c1[u] - c0[u], e1v = c1[v] - c0[v];
    double e2u = c2[u] - c0[u], e2v = c2[v] - c0[v];
    double bb, aa;
    if (std::fabs(e1u) < kDegenerate) {
        bb = pu / e2u;
        if (!(bb >= kSlackLow && bb <= kSlackHigh)) return false;
        aa = (pv - bb * e2v) / e1v;
    } else {
        bb = (pv * e1u - pu * e1v) / (e2v * e1u - e2u * e1v);
        if (!(bb >= kSlackLow && bb <= kSlackHigh)) return false;
        aa = (pu - bb * e2u) / e1u;
    }
    if (!(aa >= kSlackLow && aa + bb <= kSlackHigh)) return false;
    *a = aa, *b = bb;
    return true;
}

const double* Corner(const FacetRecord* facet, int i) { return RAYT_VertexPosition(facet->vertices[i]); }

bool Inside(const double p[3], const double minimum[3], const double maximum[3]) {
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= minimum[k] && p[k] <= maximum[k])) return false;
    return true;
}

// Two corners count as one when they are the same record, or agree in the x and y of their first triple and in
// the x and z of their normals.
bool SameCorner(const RenderGroup* ga, const void* a, const RenderGroup* gb, const void* b) {
    if (a == b) return true;
    if ((ga->renderFlags & kGroupNormalSlot) == 0 || (gb->renderFlags & kGroupNormalSlot) == 0) return false;
    const auto* pa = static_cast<const double*>(a);
    const auto* pb = static_cast<const double*>(b);
    if (pa[0] != pb[0] || pa[1] != pb[1]) return false;
    const auto* na = reinterpret_cast<const float*>(static_cast<const uint8_t*>(a) + ga->normalOffset);
    const auto* nb = reinterpret_cast<const float*>(static_cast<const uint8_t*>(b) + gb->normalOffset);
    return na[0] == nb[0] && na[2] == nb[2];
}

bool SharesCorner(const FacetRecord* f, const FacetRecord* origin) {
    int n = RAYT_FacetCorners(f), m = RAYT_FacetCorners(origin);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            if (SameCorner(f->group, f->vertices[i], origin->group, origin->vertices[j])) return true;
    return false;
}

}  // namespace

// --- Media lists ------------------------------------------------------------------------------------------------

bool RAYT_ToggleMedium(MediaStack* list, RenderGroup* object) {
    for (uint32_t i = 1; i <= list->count; ++i) {
        if (list->entries[i].object != object) continue;
        std::memmove(&list->entries[i], &list->entries[i + 1], (list->count - i) * sizeof(MediaEntry));
        --list->count;
        return true;
    }
    if (list->count < kMediaMaxObjects) {
        ++list->count;
    } else {
        std::memmove(&list->entries[1], &list->entries[2], (kMediaMaxObjects - 1) * sizeof(MediaEntry));
    }
    list->entries[list->count] = MediaEntry{object, object->attributes.value2};
    return false;
}

void RAYT_CopyMedia(MediaStack* to, const MediaStack* from) {
    to->count = from->count;
    std::memcpy(to->entries, from->entries, (from->count + 1) * sizeof(MediaEntry));
}

// --- Leaves -----------------------------------------------------------------------------------------------------

FacetRecord* RAYT_LeafFacet(const BspLeaf* leaf, uint32_t i) {
    const FacetListBlock* block = leaf->first;
    for (uint32_t k = i / kFacetListSlots; k > 0; --k) block = block->next;
    return block->facets[i % kFacetListSlots];
}

void RAYT_AddFacetToLeaf(BspLeaf* leaf, FacetRecord* facet) {
    uint32_t i = leaf->count;
    if (i % kFacetListSlots == 0) {
        FacetListBlock* block = gRayt.freeBlocks;
        if (block != nullptr) {
            gRayt.freeBlocks = block->next;
        } else {
            block = static_cast<FacetListBlock*>(Arena_Allocate(sizeof(FacetListBlock)));
            if (block == nullptr) {
                Err_ReportOutOfMemory(kRaytCode, kRaytBlockMemory, int64_t(sizeof(FacetListBlock)), nullptr);
                return;
            }
        }
        block->tag = kFacetListTag;
        block->next = nullptr;
        if (leaf->first == nullptr) leaf->first = block;
        else leaf->last->next = block;
        leaf->last = block;
    }
    leaf->last->facets[i % kFacetListSlots] = facet;
    leaf->count = i + 1;
}

namespace {

uint32_t ChildCount(BspRef ref) {
    if (ref == 0) return 0;
    return Bsp_IsSplit(ref) ? Bsp_Split(ref)->count : Bsp_Leaf(ref)->count;
}

}  // namespace

bool RAYT_ShouldSplitLeaf(const BspLeaf* leaf) {
    if (leaf->count <= gRayt.leafThreshold) return false;
    if (leaf->depth >= kTreeMaxDepth) return false;
    if (leaf->depth <= 6) return true;
    const BspSplit* parent = leaf->parent;
    if (parent->low == 0 || parent->high == 0) return true;
    uint32_t count = ChildCount(parent->low);
    if (ChildCount(parent->high) != count) return true;
    const BspSplit* ancestor = parent;
    for (int k = 0; k < 6; ++k) ancestor = ancestor->parent;
    if (ancestor->low == 0 || ancestor->high == 0) return true;
    uint32_t low = ChildCount(ancestor->low), high = ChildCount(ancestor->high);
    return low != high || low != count;
}

void RAYT_InitDiskSamples() {
    gRayt.disk[0][0] = gRayt.disk[0][1] = 0.0f;
    float angle = 0.0f;
    for (int k = 0; k < 8; ++k) {
        gRayt.disk[1 + k][0] = std::sin(angle);
        gRayt.disk[1 + k][1] = std::cos(angle);
        angle += float(M_PI / 4.0);
    }
    const float half[4][2] = {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, -0.5f}, {-0.5f, 0.0f}};
    std::memcpy(&gRayt.disk[9], half, sizeof half);
}

// --- Geometric tests --------------------------------------------------------------------------------------------

bool RAYT_PointInFacet(const FacetRecord* facet, int32_t* which, double* a, double* b, double x, double y,
                       double z) {
    int u, v;
    PlaneAxes(facet, &u, &v);
    const double p[3] = {x, y, z};
    if (InTriangle(Corner(facet, 0), Corner(facet, 1), Corner(facet, 2), u, v, p, a, b)) {
        *which = 2;
        return true;
    }
    if (RAYT_FacetCorners(facet) != 4) return false;
    if (InTriangle(Corner(facet, 0), Corner(facet, 2), Corner(facet, 3), u, v, p, a, b)) {
        *which = 3;
        return true;
    }
    return false;
}

bool RAYT_ClipToBox(const double origin[3], const double direction[3], const double minimum[3],
                    const double maximum[3], double* nearOut, double* farOut) {
    double near = *nearOut, far = *farOut;
    for (int k = 0; k < 3; ++k) {
        double o = origin[k], d = direction[k];
        if (d == 0.0) {
            if (o < minimum[k] || o > maximum[k]) return false;
            continue;
        }
        double exit = ((d < 0.0 ? minimum[k] : maximum[k]) - o) / d;
        double entry = ((d < 0.0 ? maximum[k] : minimum[k]) - o) / d;
        if (exit < near) return false;
        if (!(exit > far)) far = exit;
        if (!(entry < near)) {
            if (entry > far) return false;
            near = entry;
        }
    }
    *nearOut = near, *farOut = far;
    return true;
}

bool RAYT_FacetHitGeometry(const RayRecord* ray, const BspLeaf* leaf, const FacetRecord* facet, FacetHit* hit) {
    const double* n = facet->cameraPlane;
    const double* o = ray->origin;
    const double* d = ray->direction;
    double denominator = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    if (!(std::fabs(denominator) > kDegenerate)) return false;
    const RenderGroup* object = facet->group;
    if (object->facing != 0) {
        bool back = (facet->flags & kFacetNegated) != 0 ? denominator < 0.0 : denominator > 0.0;
        if (back != (object->facing == 2)) return false;
    }
    double t = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2] + n[3]) / denominator;
    if (!(t > kStartDistance && t < ray->windowHigh)) return false;
    double* p = hit->point;
    for (int k = 0; k < 3; ++k) p[k] = o[k] + t * d[k];
    if (!Inside(p, leaf->minimum, leaf->maximum)) return false;
    if (!RAYT_PointInFacet(facet, &hit->triangle, &hit->a, &hit->b, p[0], p[1], p[2])) return false;
    const RaySampleFields& trace = ray->trace;
    if (trace.skipAdjacent != 0 && trace.originFacet != nullptr && SharesCorner(facet, trace.originFacet))
        return false;
    hit->distance = t;
    return true;
}

bool RAYT_IntersectFacet(RayRecord* ray, const BspLeaf* leaf, FacetRecord* facet) {
    FacetHit hit;
    if (!RAYT_FacetHitGeometry(ray, leaf, facet, &hit)) return false;
    RaySampleFields& trace = ray->trace;
    RenderGroup* object = facet->group;
    double t = hit.distance;
    if (t < ray->windowLow) {
        trace.workingStale = 1;
    } else {
        // Coincident surfaces: the ray takes the surface through which it leaves an object it is in.
        if (trace.hitFacet != nullptr && trace.hitFacet->group == object) return false;
        if (trace.workingStale != 0) {
            RAYT_CopyMedia(&trace.working, &trace.current);
            if (trace.hitFacet != nullptr) RAYT_ToggleMedium(&trace.working, trace.hitFacet->group);
            trace.workingStale = 0;
        }
        bool inside = false;
        for (uint32_t i = 1; i <= trace.working.count && !inside; ++i) inside = trace.working.entries[i].object == object;
        if (!inside) return false;
    }
    ray->hitDistance = t;
    ray->windowLow = t - t * 1e-6;
    ray->windowHigh = t + t * 1e-6;
    std::memcpy(ray->hitPoint, hit.point, sizeof hit.point);
    trace.hitFacet = facet;
    trace.hitTriangle = hit.triangle;
    ray->weightA = hit.a, ray->weightB = hit.b;
    return true;
}

bool RAYT_FacetOverlapsBox(const FacetRecord* facet, const BspLeaf* leaf) {
    int n = RAYT_FacetCorners(facet);
    const double* minimum = leaf->minimum;
    const double* maximum = leaf->maximum;
    for (int i = 0; i < n; ++i)
        if (Inside(Corner(facet, i), minimum, maximum)) return true;
    for (int k = 0; k < 3; ++k) {
        bool below = true;
        for (int i = 0; i < n && below; ++i) below = Corner(facet, i)[k] < minimum[k];
        if (below) return false;
    }
    for (int k = 0; k < n; ++k) {
        const double* start = Corner(facet, (k + n - 1) % n);
        const double* end = Corner(facet, k);
        double direction[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
        double near = 0.0, far = 1.0;
        if (RAYT_ClipToBox(start, direction, minimum, maximum, &near, &far)) return true;
    }
    const double* lo = minimum;
    const double* hi = maximum;
    const double diagonals[4][2][3] = {
        {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}},
        {{hi[0], lo[1], lo[2]}, {lo[0], hi[1], hi[2]}},
        {{hi[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}},
        {{lo[0], hi[1], lo[2]}, {hi[0], lo[1], hi[2]}},
    };
    const double* plane = facet->cameraPlane;
    for (const auto& diagonal : diagonals) {
        const double* s = diagonal[0];
        double d[3] = {diagonal[1][0] - s[0], diagonal[1][1] - s[1], diagonal[1][2] - s[2]};
        double denominator = plane[0] * d[0] + plane[1] * d[1] + plane[2] * d[2];
        if (!(std::fabs(denominator) > kDegenerate)) continue;
        double t = -(plane[0] * s[0] + plane[1] * s[1] + plane[2] * s[2] + plane[3]) / denominator;
        if (!(t >= 0.0 && t <= 1.0)) continue;
        int32_t which;
        double a, b;
        if (RAYT_PointInFacet(facet, &which, &a, &b, s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]))
            return true;
    }
    return false;
}
