// A spatial index for shadow rays: construction and splitting, ray traversal and the queries,
// the triangle tree's item tests, and the shadow cache.
#include "framework/util/BSPTree.h"

#include "framework/util/FWPlatformServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFar = 1e10f;
constexpr double kTiny = 1e-10;

double Dot(const float a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Inside(const float p[3], const float min[3], const float max[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= min[i] && p[i] <= max[i])) return false;
    return true;
}

template <class T>
void MoveToFront(std::vector<T*>& list, T* element) {
    list.erase(std::find(list.begin(), list.end(), element));
    list.insert(list.begin(), element);
}

}  // namespace

// ---- Construction and building ----

BSPTree::BSPTree(const extent3<float>& box, std::vector<BSPItem*> items) : bounds(box) {
    // A flat or empty box would give splits of no width.
    for (int a = 0; a < 3; ++a) {
        if (!(bounds.max[a] - bounds.min[a] >= 0.01f)) {
            float p[3] = {0, 0, 0};
            p[a] = 10;
            bounds.Extend(p[0], p[1], p[2]);
            p[a] = -10;
            bounds.Extend(p[0], p[1], p[2]);
        }
    }
    root = new BSPNode;
    std::copy(bounds.min, bounds.min + 3, root->min);
    std::copy(bounds.max, bounds.max + 3, root->max);
    root->items = std::move(items);
    root->hasItems = true;
    filledLeafCount = 1;
}

BSPTree::~BSPTree() {
    std::vector<BSPNode*> nodes{root};
    while (!nodes.empty()) {
        BSPNode* node = nodes.back();
        nodes.pop_back();
        if (node->lower) nodes.push_back(node->lower);
        if (node->upper) nodes.push_back(node->upper);
        delete node;
    }
}

void BSPTree::Build(int32_t maxItemsPerLeaf, int32_t maxTreeDepth, BSPProgress* progress) {
    FW_SetCursor(1);
    maxItems = maxItemsPerLeaf;
    maxDepth = maxTreeDepth;
    stack.clear();
    stack.reserve(static_cast<size_t>(std::max(0, 2 * maxDepth + 2)));
    nodesCreated = 1;
    nodesFinished = 0;
    stack.push_back(root);
    int popped = 0;
    int32_t lastReported = -1;
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        Split(node);
        if (++popped == 11) {
            popped = 0;
            if (progress) {
                auto percent = static_cast<int32_t>(std::floor(double(nodesFinished) / nodesCreated * 100));
                if (percent > lastReported) {
                    progress->SetPercent(percent);
                    lastReported = percent;
                }
            }
        }
    }
    FW_SetCursor(0);
}

void BSPTree::Split(BSPNode* node) {
    size_t n = node->items.size();
    if (static_cast<int64_t>(n) > maxItems && node->depth < maxDepth) {
        ++nodesFinished;
        int a = node->axis;
        float s = (node->min[a] + node->max[a]) / 2;
        BSPNode* children[2] = {new BSPNode, new BSPNode};
        nodesCreated += 2;
        for (BSPNode* child : children) {
            std::copy(node->min, node->min + 3, child->min);
            std::copy(node->max, node->max + 3, child->max);
            child->depth = static_cast<int16_t>(node->depth + 1);
            child->axis = static_cast<int16_t>((a + 1) % 3);
            child->items.reserve(n);
        }
        children[0]->max[a] = s;
        children[1]->min[a] = s;
        node->lower = children[0];
        node->upper = children[1];
        --filledLeafCount;
        for (BSPNode* child : children) {
            for (BSPItem* item : node->items)
                if (ItemOverlapsBox(item, child->min, child->max)) child->items.push_back(item);
            if (child->items.empty()) {
                child->hasItems = false;
                ++nodesFinished;
            } else {
                child->hasItems = true;
                child->items.shrink_to_fit();
                ++filledLeafCount;
            }
        }
        node->items.clear();
        node->items.shrink_to_fit();
        node->hasItems = false;
        for (BSPNode* child : children)
            if (child->hasItems) stack.push_back(child);
    } else {
        ++nodesFinished;
        if (!node->items.empty() && !node->inFilledList) {
            filledLeaves.push_back(node);
            node->inFilledList = true;
        }
    }
}

// ---- Traversal ----

bool BSPTree::RootSpan(const FWRay& ray) {
    const float* o = ray.origin;
    const float* d = ray.direction;
    int start = FW_DominantAxis(ray);
    double t[2];
    int count = 0;
    for (int k = 0; k < 3 && count < 2; ++k) {
        int a = (start + k) % 3;
        if (d[a] == 0) continue;   // parallel to both faces of this axis
        for (float face : {root->min[a], root->max[a]}) {
            double tt = (double(face) - o[a]) / d[a];
            bool within = true;
            for (int b = 0; b < 3 && within; ++b) {
                if (b == a) continue;
                double p = o[b] + tt * d[b];
                within = p >= root->min[b] && p <= root->max[b];
            }
            if (!within) continue;
            if (count == 1 && !(std::fabs(tt - t[0]) > kTiny)) continue;
            t[count++] = tt;
            if (count == 2) break;
        }
    }
    if (count < 2) return false;
    root->entry = static_cast<float>(std::min(t[0], t[1]));
    root->exit = static_cast<float>(std::max(t[0], t[1]));
    return true;
}

void BSPTree::PushChildren(BSPNode* node, const FWRay& ray, float limit) {
    auto push = [this](BSPNode* child, float entry, float exit) {
        child->entry = entry;
        child->exit = exit;
        stack.push_back(child);
    };
    int a = node->axis;
    float e = node->entry, x = node->exit;
    float s = node->lower->max[a];
    float o = ray.origin[a], d = ray.direction[a];
    // A direction parallel to the split never crosses it: on the split it runs inside the plane.
    double t = d != 0 ? (double(s) - o) / d : (s == o ? 0.0 : HUGE_VAL);
    if (!(t > -kTiny && t < kTiny)) {
        BSPNode* nearChild = o >= s ? node->upper : node->lower;
        BSPNode* farChild = nearChild == node->upper ? node->lower : node->upper;
        if (t > x || t < -kTiny) {
            push(nearChild, e, x);
        } else if (t >= e || e >= limit) {
            if (t < limit) push(farChild, static_cast<float>(t), x);
            push(nearChild, e, static_cast<float>(t));   // visited first
        } else {
            push(farChild, e, x);
        }
    } else {
        bool beyond = s <= o + d * x;
        if (x > 0)
            push(beyond ? node->upper : node->lower, static_cast<float>(t), x);
        else
            push(beyond ? node->lower : node->upper, static_cast<float>(t), static_cast<float>(t));
    }
}

template <class Visit>
void BSPTree::Traverse(const FWRay& ray, float limit, Visit visit) {
    if (!RootSpan(ray)) return;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        if (node->IsFilledLeaf()) {
            if (visit(node)) return;
        } else if (node->IsInner()) {
            PushChildren(node, ray, limit);
        }
    }
}

// ---- Queries ----

bool BSPTree::IsOccluded(const FWRay& ray, float maxDistance, int32_t flag) {
    bool occluded = false;
    Traverse(ray, maxDistance, [&](BSPNode* leaf) {
        BSPHit hit;
        hit.distance = kFar;
        for (BSPItem* item : leaf->items) {
            if (IntersectItem(item, ray, hit, flag) && hit.distance < maxDistance - 0.01f) {
                occluded = true;
                return true;
            }
        }
        return false;
    });
    return occluded;
}

bool BSPTree::IsInShadow(const FWRay& ray, float distance) {
    if (shadowCache) {
        std::vector<ShadowCache::Element*> walk = shadowCache->inUse;
        for (ShadowCache::Element* element : walk) {
            BSPHit hit;
            hit.distance = kFar;
            if (!IntersectItem(element->item, ray, hit, 0)) {
                if (++element->misses > ShadowCache::kMaxMisses) {
                    auto& inUse = shadowCache->inUse;
                    inUse.erase(std::find(inUse.begin(), inUse.end(), element));
                    shadowCache->free.push_back(element);
                }
            } else if (hit.distance < distance) {
                MoveToFront(shadowCache->inUse, element);
                element->misses = 0;
                return true;
            }
        }
    }
    BSPItem* occluder = nullptr;
    Traverse(ray, kFar, [&](BSPNode* leaf) {
        BSPHit hit;
        hit.distance = kFar;
        for (BSPItem* item : leaf->items) {
            if (IntersectItem(item, ray, hit, 0) && hit.distance < distance - 0.01f) {
                occluder = item;
                return true;
            }
        }
        return false;
    });
    if (!occluder) return false;
    if (shadowCache) {
        ShadowCache::Element* element;
        auto& inUse = shadowCache->inUse;
        if (static_cast<int>(inUse.size()) == ShadowCache::kElements) {
            element = inUse.back();   // the least recently successful one is recycled
            MoveToFront(inUse, element);
        } else {
            element = shadowCache->free.front();
            shadowCache->free.erase(shadowCache->free.begin());
            inUse.insert(inUse.begin(), element);
        }
        element->item = occluder;
        element->misses = 0;
    }
    return true;
}

bool BSPTree::FindNearestHit(const FWRay& ray, BSPHit& result, int32_t flag) {
    result.distance = kFar;
    BSPHit candidate;
    candidate.distance = kFar;
    Traverse(ray, kFar, [&](BSPNode* leaf) {
        for (BSPItem* item : leaf->items) {
            IntersectItem(item, ray, candidate, flag);
            if (candidate.distance < result.distance) result = candidate;
        }
        return false;   // every leaf along the ray is visited
    });
    return result.distance < 1e9f;
}

void BSPTree::CollectLeavesAlongRay(const FWRay& ray) {
    Traverse(ray, kFar, [&](BSPNode* leaf) {
        if (!leaf->inRayList) {
            leaf->inRayList = true;
            leavesAlongRay.push_back(leaf);
        }
        return false;
    });
}

void BSPTree::ClearLeavesAlongRay() {
    for (BSPNode* leaf : leavesAlongRay) leaf->inRayList = false;
    leavesAlongRay.clear();
}

BSPNode* BSPTree::FindLeaf(const float point[3]) {
    if (!Inside(point, bounds.min, bounds.max)) return nullptr;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        if (node->IsFilledLeaf()) return node;
        if (!node->IsInner()) continue;
        // Boxes are inclusive: a point on the split reaches both children, the upper tried first.
        if (Inside(point, node->lower->min, node->lower->max)) stack.push_back(node->lower);
        if (Inside(point, node->upper->min, node->upper->max)) stack.push_back(node->upper);
    }
    return nullptr;
}

// ---- The triangle tree ----

bool BSP_MakeTriangle(BSPTriangle& triangle, const BSPMesh& mesh, int32_t v0, int32_t v1, int32_t v2) {
    triangle.vertex[0] = v0;
    triangle.vertex[1] = v1;
    triangle.vertex[2] = v2;
    const float* p0 = mesh.positions[v0];
    bool sound = FW_TriangleNormal(p0, mesh.positions[v1], mesh.positions[v2], triangle.normal);
    const float* n = triangle.normal;
    triangle.d = -(n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
    float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    triangle.projectionAxis = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    return sound;
}

namespace {

struct Polygon {
    double p[3][3];
    const float* normal;
    double d;
    int u, v;   // the two axes of the 2-D tests
};

Polygon MakePolygon(const BSPTriangle& t, const BSPMesh& mesh) {
    Polygon poly;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) poly.p[i][k] = mesh.positions[t.vertex[i]][k];
    poly.normal = t.normal;
    poly.d = t.d;
    poly.u = (t.projectionAxis + 1) % 3;
    poly.v = (t.projectionAxis + 2) % 3;
    return poly;
}

int OutCode(const double p[3], const float min[3], const float max[3]) {
    int code = 0;
    for (int a = 0; a < 3; ++a) {
        if (p[a] < min[a] - kTiny) code |= 1 << (2 * a);
        if (p[a] > max[a] + kTiny) code |= 2 << (2 * a);
    }
    return code;
}

// Whether the segment meets the box, by out-code clipping; undecided after six steps counts as no.
bool SegmentMeetsBox(const double a[3], const double b[3], const float min[3], const float max[3]) {
    double p[2][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
    int code[2] = {OutCode(p[0], min, max), OutCode(p[1], min, max)};
    for (int step = 0; step < 6; ++step) {
        if (code[0] == 0 && code[1] == 0) return true;
        if (code[0] & code[1]) return false;
        int out = code[0] ? 0 : 1;
        int other = 1 - out;
        int bit = 0;
        while (!(code[out] & (1 << bit))) ++bit;
        int axis = bit / 2;
        double plane = (bit % 2) ? max[axis] : min[axis];
        double span = p[other][axis] - p[out][axis];
        if (span == 0) return false;
        double t = (plane - p[out][axis]) / span;
        for (int k = 0; k < 3; ++k) p[out][k] += t * (p[other][k] - p[out][k]);
        p[out][axis] = plane;
        code[out] = OutCode(p[out], min, max);
    }
    return false;
}

// The crossings test in the plane of the axes u and v.
bool PointInPolygon(const Polygon& poly, const double point[3]) {
    const int u = poly.u, v = poly.v;
    bool inside = false;
    const double* prev = poly.p[2];
    for (int i = 0; i < 3; ++i) {
        const double* cur = poly.p[i];
        if ((prev[v] > point[v]) != (cur[v] > point[v])) {
            bool prevRight = prev[u] > point[u], curRight = cur[u] > point[u];
            if (prevRight && curRight) {
                inside = !inside;
            } else if (prevRight || curRight) {
                bool crosses = (prev[u] - point[u]) * (cur[v] - point[v]) >= (prev[v] - point[v]) * (cur[u] - point[u]);
                if ((cur[v] > prev[v]) == crosses) inside = !inside;
            }
        }
        prev = cur;
    }
    return inside;
}

}  // namespace

bool BSPTriangleTree::ItemOverlapsBox(BSPItem* item, const float min[3], const float max[3]) {
    const auto& triangle = static_cast<const BSPTriangle&>(*item);
    Polygon poly = MakePolygon(triangle, mesh);
    int codes[3], common = ~0;
    for (int i = 0; i < 3; ++i) {
        codes[i] = OutCode(poly.p[i], min, max);
        if (codes[i] == 0) return true;
        common &= codes[i];
    }
    if (common != 0) return false;
    for (int i = 0; i < 3; ++i)
        if (SegmentMeetsBox(poly.p[(i + 2) % 3], poly.p[i], min, max)) return true;
    // The box diagonal across the plane: the corner lowest and the corner highest along the normal.
    double lowCorner[3], highCorner[3];
    for (int a = 0; a < 3; ++a) {
        lowCorner[a] = poly.normal[a] > 0 ? min[a] : max[a];
        highCorner[a] = poly.normal[a] > 0 ? max[a] : min[a];
    }
    double fLow = Dot(poly.normal, lowCorner) + poly.d, fHigh = Dot(poly.normal, highCorner) + poly.d;
    if (fLow > kTiny || fHigh < -kTiny) return false;
    double crossing[3];
    double share = fLow != fHigh ? fLow / (fLow - fHigh) : 0;
    for (int a = 0; a < 3; ++a) crossing[a] = lowCorner[a] + share * (highCorner[a] - lowCorner[a]);
    return PointInPolygon(poly, crossing);
}

bool BSPTriangleTree::IntersectItem(BSPItem* item, const FWRay& ray, BSPHit& hit, int32_t flag) {
    auto& triangle = static_cast<BSPTriangle&>(*item);
    if (triangle.lastRay == ray.number) return false;   // already tested against this ray
    triangle.lastRay = ray.number;
    if (item == excludedItem) return false;
    Polygon poly = MakePolygon(triangle, mesh);
    const double origin[3] = {ray.origin[0], ray.origin[1], ray.origin[2]};
    const double direction[3] = {ray.direction[0], ray.direction[1], ray.direction[2]};
    double denominator = Dot(poly.normal, direction);
    if (!(std::fabs(denominator) > kTiny)) return false;
    double t = -(Dot(poly.normal, origin) + poly.d) / denominator;
    if (!(t > 0.1 && t < hit.distance)) return false;
    double point[3];
    for (int a = 0; a < 3; ++a) point[a] = origin[a] + t * direction[a];

    float normal[3] = {triangle.normal[0], triangle.normal[1], triangle.normal[2]};
    if (!flag || !mesh.normals) {
        if (!PointInPolygon(poly, point)) return false;
    } else {
        // Barycentric coordinates in the projection plane, relative to vertex 0.
        const int u = poly.u, v = poly.v;
        double pu = point[u] - poly.p[0][u], pv = point[v] - poly.p[0][v];
        double au = poly.p[1][u] - poly.p[0][u], av = poly.p[1][v] - poly.p[0][v];
        double bu = poly.p[2][u] - poly.p[0][u], bv = poly.p[2][v] - poly.p[0][v];
        constexpr double kLow = -3e-7, kHigh = 1.0000003;
        double alpha = -1, beta = -1;
        if (std::fabs(au) < kTiny) {
            if (bu == 0 || av == 0) return false;   // degenerate in this projection
            beta = pu / bu;
            if (beta >= kLow && beta <= kHigh) alpha = (pv - beta * bv) / av;
        } else {
            double det = bv * au - bu * av;
            if (det == 0) return false;
            beta = (pv * au - pu * av) / det;
            if (beta >= kLow && beta <= kHigh) alpha = (pu - beta * bu) / au;
        }
        if (!(beta >= kLow && beta <= kHigh && alpha >= kLow && alpha + beta <= kHigh)) return false;
        double w0 = 1 - alpha - beta;
        for (int a = 0; a < 3; ++a)
            normal[a] = static_cast<float>(w0 * mesh.normals[triangle.vertex[0]][a] +
                                           alpha * mesh.normals[triangle.vertex[1]][a] +
                                           beta * mesh.normals[triangle.vertex[2]][a]);
        FW_NormalizeFloat3(normal);
    }
    hit.item = item;
    hit.distance = static_cast<float>(t);
    for (int a = 0; a < 3; ++a) {
        hit.point[a] = static_cast<float>(point[a]);
        hit.normal[a] = normal[a];
    }
    return true;
}

// ---- The shadow cache ----

ShadowCache::ShadowCache() {
    for (Element& element : elements) free.push_back(&element);
}

void ShadowCache::Clear() {
    for (Element* element : inUse) free.push_back(element);
    inUse.clear();
}
