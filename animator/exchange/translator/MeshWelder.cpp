// Vertex welding. Sections: corner tests; the bucket order; the corner table; the three passes.
#include "animator/exchange/translator/MeshWelder.h"

#include <cmath>
#include <random>

#include "animator/exchange/translator/ModelPreparation.h"
#include "animator/exchange/translator/TranslatePolygon.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "util/UserFeedback.h"

namespace {
constexpr float kLargestFloat = 3.4028235e38f;

// Angle between two normals; a zero-length normal counts as pointing opposite (pi).
float NormalAngle(MeshVector a, MeshVector b) {
    float cosine = Dot(a, b) / (Length(a) * Length(b));
    if (cosine >= 1) cosine = 1;
    if (!(cosine > -1)) cosine = -1;
    return std::acos(cosine);
}

bool SameExtras(const WeldCorner& a, const WeldCorner& b) { return a.texture == b.texture && a.colour == b.colour; }

bool ExtrasLess(const WeldCorner& a, const WeldCorner& b) {
    if (!(a.texture.x == b.texture.x)) return a.texture.x < b.texture.x;
    if (!(a.texture.y == b.texture.y)) return a.texture.y < b.texture.y;
    if (!(a.texture.z == b.texture.z)) return a.texture.z < b.texture.z;
    return a.colour < b.colour;
}
} // namespace

// ---- Corner tests -----------------------------------------------------------------------------------------
int32_t WeldCorner::BucketKey(float minX, float minY, float minZ) const {
    const double s = std::fabs(double(position.x) - minX) + std::fabs(double(position.y) - minY) + std::fabs(double(position.z) - minZ);
    if (!std::isfinite(s)) return 0;
    const uint32_t i = uint32_t(uint64_t(std::fmod(std::trunc(s), 4294967296.0)));
    const double value = double(i) / double(tolerance) +
                         (std::fabs(double(normal.x)) + std::fabs(double(normal.y)) + std::fabs(double(normal.z))) /
                             (2.0 * std::cos(double(angle) / 2.0));
    if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18) return 0;
    const uint32_t low = uint32_t(uint64_t(int64_t(value)));
    return int32_t((low >> 3) & 0x3FFFFu);
}

bool WeldCorner::Matches(const WeldCorner& b) const {
    if (Length(position - b.position) > tolerance) return false;
    return NormalAngle(normal, b.normal) <= angle && SameExtras(*this, b);
}

bool WeldCornerLess(const WeldCorner& a, const WeldCorner& b) {
    const float pa[3] = {a.position.x, a.position.y, a.position.z}, pb[3] = {b.position.x, b.position.y, b.position.z};
    for (int k = 0; k < 3; ++k)
        if (std::fabs(pa[k] - pb[k]) > a.tolerance) return pa[k] < pb[k];
    if (NormalAngle(a.normal, b.normal) < a.angle) return SameExtras(a, b) ? false : ExtrasLess(a, b);
    const float na[3] = {a.normal.x, a.normal.y, a.normal.z}, nb[3] = {b.normal.x, b.normal.y, b.normal.z};
    for (int k = 0; k < 3; ++k)
        if (std::fabs(na[k] - nb[k]) > a.tolerance) return na[k] < nb[k];
    return SameExtras(a, b) ? false : ExtrasLess(a, b);
}

// ---- The bucket order --------------------------------------------------------------------------------------
namespace {

// A treap in which a new corner goes left of a placed one only when WeldCornerLess(new, placed):
// equivalent corners end up after those placed before them, and the order is never asked to compare
// two placed corners. Priorities come from a fixed seed, so every run builds the same tree.
class CornerBucket {
public:
    void Insert(WeldCorner* corner, std::mt19937& random) { root = Insert(root, corner, random()); }
    void InOrder(std::vector<WeldCorner*>& out) const {
        std::vector<int32_t> stack;
        int32_t n = root;
        while (n >= 0 || !stack.empty()) {
            while (n >= 0) {
                stack.push_back(n);
                n = nodes[size_t(n)].left;
            }
            n = stack.back();
            stack.pop_back();
            out.push_back(nodes[size_t(n)].corner);
            n = nodes[size_t(n)].right;
        }
    }

private:
    struct Node {
        WeldCorner* corner;
        uint32_t priority;
        int32_t left = -1, right = -1;
    };
    int32_t Insert(int32_t at, WeldCorner* corner, uint32_t priority) {
        if (at < 0) {
            nodes.push_back({corner, priority});
            return int32_t(nodes.size()) - 1;
        }
        if (WeldCornerLess(*corner, *nodes[size_t(at)].corner)) {
            int32_t child = Insert(nodes[size_t(at)].left, corner, priority);
            nodes[size_t(at)].left = child;
            if (nodes[size_t(child)].priority > nodes[size_t(at)].priority) {   // rotate right
                nodes[size_t(at)].left = nodes[size_t(child)].right;
                nodes[size_t(child)].right = at;
                return child;
            }
        } else {
            int32_t child = Insert(nodes[size_t(at)].right, corner, priority);
            nodes[size_t(at)].right = child;
            if (nodes[size_t(child)].priority > nodes[size_t(at)].priority) {   // rotate left
                nodes[size_t(at)].right = nodes[size_t(child)].left;
                nodes[size_t(child)].left = at;
                return child;
            }
        }
        return at;
    }
    std::vector<Node> nodes;
    int32_t root = -1;
};

} // namespace

// ---- The corner table ------------------------------------------------------------------------------------------
CornerTable::CornerTable(const MeshGroup& source) : copy(source) { corners.reserve(source.CornerIndices().size()); }

WeldCorner* CornerTable::Add(const WeldCorner& corner) {
    corners.push_back(corner);
    return &corners.back();
}

WeldCorner* CornerTable::Find(int32_t polygon, int32_t sourceIndex) const {
    const int32_t first = copy.PolygonStarts()[size_t(polygon)];
    const int32_t end = first + copy.CornerCount(polygon);
    for (int32_t k = first; k < end; ++k)
        if (corners[size_t(k)].sourceIndex == sourceIndex) return const_cast<WeldCorner*>(&corners[size_t(k)]);
    return nullptr;
}

int32_t CornerTable::NewIndex(WeldCorner& c) {
    if (!c.indexed) {
        c.indexed = true;
        c.newIndex = indexed++;
    }
    return c.newIndex;
}

void CornerTable::BuildGroup(MeshGroup& out) const {
    const bool textures = copy.HasTextureVertices();
    const bool colours = copy.HasColours();
    Glo_IndexList list, kept;
    for (int32_t p = 0; p < copy.PolygonCount(); ++p) {
        copy.GetPolygon(p, list);
        kept.clear();
        for (int32_t v : list) {
            const WeldCorner* c = Find(p, v);
            if (c->dropped) continue;
            kept.push_back(c->newIndex);
            out.SetCoordinate(c->newIndex, c->position.x, c->position.y, c->position.z);
            out.SetNormal(c->newIndex, c->normal.x, c->normal.y, c->normal.z);
            if (textures) out.SetTextureVertex(c->newIndex, c->texture.x, c->texture.y, c->texture.z);
            if (colours) out.SetColour(c->newIndex, c->colour.data());
        }
        const MeshVector facet = copy.GetFacetNormal(p);
        out.SetFacetNormal(out.PolygonCount(), facet.x, facet.y, facet.z);
        out.AddPolygon(kept, copy.GetPolygonColour(p).data(), copy.GetPolygonMaterial(p));
    }
}

// ---- The three passes ---------------------------------------------------------------------------------------------
bool MeshWelder::Weld(const MeshGroup& source, MeshGroup& output, const ImportOptions& options, int32_t groupIndex) {
    (void)groupIndex;   // numbers only the progress texts
    User_SpinCursor();
    if (source.VertexCount() == 0 || source.PolygonCount() == 0) return false;
    CornerTable table(source);
    output.CopyName(source);
    output.Clear();

    // Pass 1: the shortest edge gives the tolerance; the smallest coordinates anchor the bucket keys.
    float minEdge = kLargestFloat, minX = kLargestFloat, minY = kLargestFloat, minZ = kLargestFloat;
    Glo_IndexList list;
    for (int32_t p = 0; p < source.PolygonCount(); ++p) {
        if (p % 10 == 0) Glo_SetProgress(int64_t(p));
        source.GetPolygon(p, list);
        const size_t n = list.size();
        for (size_t k = 0; k < n; ++k) {
            const MeshVector c = source.GetCoordinate(list[k]);
            const float edge = Length(c - source.GetCoordinate(list[(k + 1) % n]));
            if (edge < minEdge) minEdge = edge;
            if (c.x < minX) minX = c.x;
            if (c.y < minY) minY = c.y;
            if (c.z < minZ) minZ = c.z;
        }
    }
    const float tolerance = minEdge / 100.0f;
    const float angle = options.smoothShadingAngle * 0.017453292f;

    // Pass 2: one corner per polygon corner, carrying the facet normal of its polygon. A group that
    // came with vertex normals and kept them has no facet normals: its corners carry those normals.
    const bool facets = source.HasFacetNormals();
    const bool textures = source.HasTextureVertices();
    const bool colours = source.HasColours();
    std::map<int32_t, CornerBucket> buckets;
    std::mt19937 random(0x5EED);
    size_t cornerCount = 0;
    for (int32_t p = 0; p < source.PolygonCount(); ++p) {
        if (p % 10 == 0) Glo_SetProgress(int64_t(p));
        source.GetPolygon(p, list);
        const MeshVector facet = source.GetFacetNormal(p);
        for (int32_t v : list) {
            WeldCorner corner;
            corner.position = source.GetCoordinate(v);
            corner.normal = facets ? facet : source.GetNormal(v);
            corner.sourceIndex = corner.newIndex = v;
            corner.polygon = p;
            corner.angle = angle;
            corner.tolerance = tolerance;
            if (textures) corner.texture = source.GetTextureVertex(v);
            if (colours) corner.colour = source.GetColour(v);
            WeldCorner* c = table.Add(corner);
            ++cornerCount;
            buckets[c->BucketKey(minX, minY, minZ)].Insert(c, random);
        }
    }

    // Pass 3: each run of corners matching its leader becomes one vertex.
    int64_t runs = 0;
    std::vector<WeldCorner*> order, run;
    for (const auto& [key, bucket] : buckets) {
        order.clear();
        bucket.InOrder(order);
        size_t i = 0;
        while (i < order.size()) {
            if (++runs % 10 == 0) {
                Glo_SetProgress(int64_t(runs));
                User_SpinCursor();
            }
            WeldCorner& leader = *order[i++];
            const int32_t index = table.NewIndex(leader);
            run.assign(1, &leader);
            MeshVector sum = leader.position;
            while (i < order.size() && leader.Matches(*order[i])) {
                WeldCorner& b = *order[i++];
                if (b.polygon == leader.polygon) {
                    b.dropped = true;
                    continue;
                }
                run.push_back(&b);
                sum = sum + b.position;
            }
            if (run.size() < 2) continue;
            MeshVector low{kLargestFloat, kLargestFloat, kLargestFloat}, high{-kLargestFloat, -kLargestFloat, -kLargestFloat};
            for (const WeldCorner* c : run) {
                low = {std::min(low.x, c->normal.x), std::min(low.y, c->normal.y), std::min(low.z, c->normal.z)};
                high = {std::max(high.x, c->normal.x), std::max(high.y, c->normal.y), std::max(high.z, c->normal.z)};
            }
            const MeshVector centre = low + (high - low) / 2.0f;
            const MeshVector average = sum / float(run.size());
            for (WeldCorner* c : run) {
                c->normal = centre;
                c->position = average;
                c->newIndex = index;
                c->indexed = true;
            }
        }
    }
    (void)cornerCount;
    table.BuildGroup(output);
    return true;
}
