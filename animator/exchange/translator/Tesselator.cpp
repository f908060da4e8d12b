// The polygon tessellator. Sections: edges and the working outline; ear clipping; the ear test;
// subdivision; the group pass with its completeness check.
#include "animator/exchange/translator/Tesselator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/exchange/glossanlib/GloStreams.h"
#include "util/UserFeedback.h"

namespace TesselatorSpace {

namespace {
MeshVector Lower(MeshVector a, MeshVector b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
MeshVector Upper(MeshVector a, MeshVector b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float Component(MeshVector v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// 0 X, 1 Y, 2 Z: Y when |d.y| >= |d.x|, else X; Z when |d.z| is at least the larger of the two.
int DominantAxis(MeshVector d) {
    int axis = std::fabs(d.y) >= std::fabs(d.x) ? 1 : 0;
    float larger = std::max(std::fabs(d.x), std::fabs(d.y));
    if (std::fabs(d.z) >= larger) axis = 2;
    return axis;
}
} // namespace

PolygonEdge::PolygonEdge(const PolygonVertex* a, const PolygonVertex* b)
    : from(a->position), to(b->position), fromIndex(a->vertexIndex), toIndex(b->vertexIndex),
      lower(Lower(a->position, b->position)), upper(Upper(a->position, b->position)) {}

TPolygon::TPolygon(MeshGroup& group, int32_t polygonIndex, std::vector<PolygonVertex*> list)
    : TTranslatePolygon(std::move(list)), polygonIndex(polygonIndex), group(group) {}

// ---- Working outline -----------------------------------------------------------------------------------
PolygonVertex* TPolygon::Next(const PolygonVertex* v) const {
    auto it = std::find(working.begin(), working.end(), v);
    if (it == working.end() || ++it == working.end()) return working.front();
    return *it;
}

PolygonVertex* TPolygon::Previous(const PolygonVertex* v) const {
    auto it = std::find(working.begin(), working.end(), v);
    if (it == working.begin() || it == working.end()) return working.back();
    return *(it - 1);
}

void TPolygon::Remove(const PolygonVertex* v) {
    auto it = std::find(working.begin(), working.end(), v);
    if (it != working.end()) working.erase(it);
}

bool TPolygon::FindInList(const std::vector<PolygonVertex*>& list, const PolygonVertex* v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

void TPolygon::Prepare() {
    triangles.clear();
    working = vertices;
    edges.clear();
    for (size_t i = 0; i < vertices.size(); ++i) edges.emplace_back(vertices[i], vertices[(i + 1) % vertices.size()]);
}

// ---- Ear clipping ------------------------------------------------------------------------------------------
bool TPolygon::Tesselate() {
    if (!ClipEars()) Subdivide();
    if (!triangles.empty()) {
        for (const auto& t : triangles) AddToGroup(*t);
        done = true;
        triangles.clear();
    }
    return done;
}

bool TPolygon::ClipEars() {
    if (ClipEarsOnce()) return true;
    planeNormal = planeNormal * -1.0f;
    planeDistance = -planeDistance;
    normal = normal * -1.0f;
    if (ClipEarsOnce()) return true;
    triangles.clear();
    return false;
}

bool TPolygon::ClipEarsOnce() {
    for (StepRule rule : {StepRule::AroundOutline, StepRule::FanFromVertex}) {
        Prepare();
        while (ClipRound(rule)) {
        }
        if (working.empty()) return true;
    }
    return false;
}

bool TPolygon::ClipRound(StepRule rule) {
    const int32_t count = int32_t(working.size());
    if (count < 3) return false;
    PolygonVertex *p, *q, *r;
    if (rule == StepRule::AroundOutline) {
        q = working.front();
        p = Previous(q);
        r = Next(q);
    } else {
        p = working.front();
        q = Next(p);
        r = Next(q);
    }
    int32_t misses = 0, starts = 0;
    bool cut = false;
    for (;;) {
        if (working.size() < 3) return cut;
        if (IsEar(p, q, r)) {
            EmitTriangle(p, q, r);
            cut = true;
            PolygonVertex* noted = Previous(q);
            Remove(q);
            q = noted;
            misses = 0;
            starts = 0;
            if (working.size() <= 2) {
                working.clear();
                return cut;
            }
        }
        bool stop = false;
        if (rule == StepRule::AroundOutline) {
            if (misses == count - 2) {
                stop = true;
            } else {
                q = Next(q);
                p = Previous(q);
                r = Next(q);
            }
        } else if (misses == count - 2) {
            p = Next(p);
            q = Next(p);
            r = Next(q);
            misses = 0;
            ++starts;
            stop = starts == count;
        } else {
            q = Next(q);
            r = Next(q);
        }
        if (stop) return cut;
        ++misses;
    }
}

// ---- The ear test ------------------------------------------------------------------------------------------
bool TPolygon::IsEar(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r) const {
    if (working.size() == 3) return true;
    if (p == q || q == r || p == r) return false;   // the fan rule reaches round to its own start
    const MeshVector P = p->position, Q = q->position, R = r->position;
    // An outline without a plane has no convex corner.
    const float turn = Turn(P, Q, R, planeNormal);
    if (!hasPlane || turn < 0 || std::isnan(turn)) return false;

    const MeshVector n = Cross(Q - P, R - Q);
    const MeshVector T[3] = {P, Q, R};
    for (const PolygonVertex* v : vertices) {
        const MeshVector V = v->position;
        if (V == P || V == Q || V == R) continue;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) inside = Dot(Cross(T[(i + 1) % 3] - T[i], V - T[i]), n) >= 0;
        if (inside) return false;
    }

    const int axis = DominantAxis(n / Length(n));
    const PolygonEdge sides[3] = {PolygonEdge(p, q), PolygonEdge(q, r), PolygonEdge(r, p)};
    for (const PolygonEdge& e : edges) {
        bool isSide = false;
        for (const PolygonEdge& s : sides) isSide = isSide || (e.from == s.from && e.to == s.to);
        if (isSide) continue;
        for (const PolygonEdge& s : sides)
            if (SegmentsCross(e, s, axis)) return false;
    }
    return true;
}

bool TPolygon::SegmentsCross(const PolygonEdge& e, const PolygonEdge& s, int axis) {
    if (e.from == s.from || e.from == s.to || s.from == e.to || s.to == e.to) return false;
    const int u = axis == 0 ? 1 : 0;
    const int v = axis == 2 ? 1 : 2;
    for (int c : {u, v})
        if (!(Component(e.lower, c) < Component(s.upper, c) && Component(e.upper, c) > Component(s.lower, c))) return false;
    const float e0u = Component(e.from, u), e0v = Component(e.from, v), e1u = Component(e.to, u), e1v = Component(e.to, v);
    const float s0u = Component(s.from, u), s0v = Component(s.from, v), s1u = Component(s.to, u), s1v = Component(s.to, v);
    const float denominator = (s1v - s0v) * (e0u - e1u) + (s1u - s0u) * (e1v - e0v);
    if (denominator == 0) return false;
    const float t = ((s1v - s0v) * e0u + s0u * (e0v - s1v) + s1u * (s0v - e0v)) / denominator;
    if (!(t >= 0 && t <= 1)) return false;
    const float sv = -(e0u * (s0v - e1v) + e1u * (e0v - s0v) + s0u * (e1v - e0v)) / denominator;
    return sv >= 0 && sv <= 1;
}

void TPolygon::EmitTriangle(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r) {
    triangles.push_back(std::make_unique<TPolygon>(group, polygonIndex, std::vector<PolygonVertex*>{p, q, r}));
}

void TPolygon::AddToGroup(const TPolygon& t) {
    Glo_IndexList corners;
    for (const PolygonVertex* v : t.vertices) corners.push_back(v->vertexIndex);
    const MeshColour colour = group.GetPolygonColour(polygonIndex);
    const int32_t count = group.AddPolygon(corners, colour.data(), group.GetPolygonMaterial(polygonIndex));
    group.SetFacetNormal(count - 1, t.normal.x, t.normal.y, t.normal.z);
}

// ---- Subdivision ----------------------------------------------------------------------------------------------
void TPolygon::Subdivide() {
    Prepare();
    if (working.size() <= 3) return;
    const int32_t count = int32_t(working.size());
    const std::vector<PolygonVertex*> order = OrderByDistance();
    PolygonVertex *a = order[0], *b = order[1], *c = order[2];
    size_t k = 3;
    int32_t tries = 0;
    while (working.size() >= 3) {
        if (IsEar(a, b, c)) {
            EmitTriangle(a, b, c);
            SplitRegion(a, c, b);
            SplitRegion(b, a, c);
            SplitRegion(c, b, a);
            if (working.size() <= 2) working.clear();
            return;
        }
        if (k >= order.size()) k = 0;
        c = order[k++];
        if (c == b || c == a || tries == count - 3) return;
        ++tries;
    }
}

std::vector<PolygonVertex*> TPolygon::OrderByDistance() const {
    std::vector<PolygonVertex*> order{working.front()};
    std::vector<bool> taken(working.size(), false);
    taken[0] = true;
    const MeshVector first = working.front()->position;
    for (size_t n = 1; n < working.size(); ++n) {
        size_t best = 0;
        float bestDistance = 0;
        for (size_t i = 0; i < working.size(); ++i) {
            if (taken[i]) continue;
            const MeshVector d = working[i]->position - first;
            const float distance = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
            if (best == 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        taken[best] = true;
        order.push_back(working[best]);
    }
    return order;
}

void TPolygon::SplitRegion(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r) {
    if (!FindInList(working, p) || !FindInList(working, r)) return;
    const std::vector<PolygonVertex*> s = CollectChain(p, r);
    if (s.size() == 3) {
        EmitTriangle(p, Next(p), r);
    } else if (s.size() > 3) {
        if (FindInList(s, q)) {
            if (TesselateChain(p, q)) RemoveBetween(p, q);
            if (TesselateChain(q, r)) RemoveBetween(q, r);
        } else if (TesselateChain(p, r)) {
            RemoveBetween(p, r);
        }
    }
}

bool TPolygon::TesselateChain(PolygonVertex* p, PolygonVertex* q) {
    if (!FindInList(working, p) || !FindInList(working, q)) return false;
    std::vector<PolygonVertex*> chain = CollectChain(p, q);
    if (chain.size() < 4) return false;
    TPolygon part(group, polygonIndex, std::move(chain));
    return part.Tesselate();
}

// From p along the outline up to and including q (at most once round).
std::vector<PolygonVertex*> TPolygon::CollectChain(PolygonVertex* p, PolygonVertex* q) const {
    std::vector<PolygonVertex*> chain{p};
    PolygonVertex* v = p;
    while (v != q && chain.size() <= working.size()) {
        v = Next(v);
        chain.push_back(v);
    }
    return chain;
}

void TPolygon::RemoveBetween(PolygonVertex* p, PolygonVertex* q) {
    if (!FindInList(working, p) || !FindInList(working, q)) return;
    PolygonVertex* v = Next(p);
    while (v != q && v != p && v != Previous(q)) {
        PolygonVertex* next = Next(v);
        Remove(v);
        v = next;
    }
}

} // namespace TesselatorSpace

// ---- The group pass --------------------------------------------------------------------------------------------
namespace {

struct Vector3d {
    double x = 0, y = 0, z = 0;
};

Vector3d Position(const MeshGroup& g, int32_t v) {
    const MeshVector p = g.GetCoordinate(v);
    return {p.x, p.y, p.z};
}

// Twice the vector area of an outline (its Newell normal); for a triangle, the cross product.
Vector3d VectorArea(const MeshGroup& g, const Glo_IndexList& corners) {
    Vector3d n;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3d a = Position(g, corners[i]), b = Position(g, corners[(i + 1) % corners.size()]);
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The triangles made for a polygon cover it when there are n - 2 of them and their areas, projected
// on the outline's own normal, add up to the outline's area: a missing piece makes the sum smaller,
// an overlapping or turned-over one larger. Projecting keeps slightly bent outlines acceptable.
bool CoversOutline(const MeshGroup& g, int32_t firstTriangle, const Glo_IndexList& corners) {
    if (g.PolygonCount() - firstTriangle != int32_t(corners.size()) - 2) return false;
    const Vector3d n = VectorArea(g, corners);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0)) return false;
    double sum = 0;
    Glo_IndexList t;
    for (int32_t p = firstTriangle; p < g.PolygonCount(); ++p) {
        g.GetPolygon(p, t);
        const Vector3d a = VectorArea(g, t);
        sum += std::fabs(a.x * n.x + a.y * n.y + a.z * n.z) / length;
    }
    return std::fabs(sum - length) <= 1e-4 * length;
}

} // namespace

GroupTesselator::Result GroupTesselator::Tesselate(MeshGroup& group, int32_t groupIndex) {
    (void)groupIndex;   // numbers only the progress text
    Result result;
    std::vector<int32_t> replaced;
    std::vector<PolygonVertex> records;
    std::vector<PolygonVertex*> outline;
    Glo_IndexList corners;
    const int32_t polygonTotal = group.PolygonCount();
    for (int32_t b = 0; b < polygonTotal; ++b) {
        if (b % 10 == 0) {
            Glo_SetProgress(int64_t(b));
            User_SpinCursor();
        }
        if (group.CornerCount(b) <= 3) continue;
        group.GetPolygon(b, corners);
        records.resize(corners.size());
        outline.clear();
        for (size_t k = 0; k < corners.size(); ++k) {
            records[k] = {group.GetCoordinate(corners[k]), corners[k]};
            outline.push_back(&records[k]);
        }
        const int32_t before = group.PolygonCount();
        TesselatorSpace::TPolygon polygon(group, b, outline);
        polygon.Tesselate();
        if (!CoversOutline(group, before, corners)) {
            while (group.PolygonCount() > before) group.RemovePolygon(group.PolygonCount() - 1);
            if (corners.size() == 4) {
                ++result.kept;
                continue;
            }
            // The last resort: a fan from the first corner, each triangle with its own normal.
            ++result.fanned;
            for (size_t k = 1; k + 1 < corners.size(); ++k) {
                TesselatorSpace::TPolygon triangle(group, b, {outline[0], outline[k], outline[k + 1]});
                polygon.AddToGroup(triangle);
            }
        }
        replaced.push_back(b);
    }
    User_SpinCursor();
    group.RemovePolygons(replaced);
    return result;
}
