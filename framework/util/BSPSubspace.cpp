// A convex region of space given by its bounding polygons, and the leaves of a BSP tree that it overlaps.
#include "framework/util/BSPSubspace.h"

#include <cmath>

namespace {

constexpr double kTiny = 1e-10;

double PlaneValue(const SubspacePolygon& p, const float point[3]) {
    return double(p.normal[0]) * point[0] + double(p.normal[1]) * point[1] + double(p.normal[2]) * point[2] + p.d;
}

bool Positive(float v) { return v > 0; }

}  // namespace

void BSP_BoxCorner(const float min[3], const float max[3], int corner, float out[3]) {
    // Which corners take the maximum on each axis.
    static const bool kMaxX[8] = {true, false, false, true, false, true, true, false};
    static const bool kMaxY[8] = {true, true, true, true, false, false, false, false};
    static const bool kMaxZ[8] = {true, true, false, false, false, false, true, true};
    out[0] = kMaxX[corner] ? max[0] : min[0];
    out[1] = kMaxY[corner] ? max[1] : min[1];
    out[2] = kMaxZ[corner] ? max[2] : min[2];
}

const std::vector<BSPNode*>& Subspace::Setup(int32_t pointCount, const float (*points)[3], int16_t count,
                                             SubspacePolygon* polygonArray, int16_t edgeCount,
                                             const SubspaceEdge* edges) {
    leaves.clear();
    collected.clear();
    polygonCount = count;
    polygons = polygonArray;
    bounds = extent3<float>();
    for (int32_t i = 0; i < pointCount; ++i) bounds.Extend(points[i][0], points[i][1], points[i][2]);

    for (int16_t i = 0; i < count; ++i) {
        SubspacePolygon& p = polygons[i];
        const float* p0 = points[p.vertex[0]];
        FW_TriangleNormal(p0, points[p.vertex[1]], points[p.vertex[2]], p.normal);
        const float* n = p.normal;
        p.d = -(n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
        bool up = Positive(n[2]);
        if (Positive(n[0]) && Positive(n[1])) {
            p.cornerAlong = up ? 0 : 3;
            p.cornerAgainst = up ? 4 : 7;
        } else if (Positive(n[0])) {
            p.cornerAlong = up ? 6 : 5;
            p.cornerAgainst = up ? 2 : 1;
        } else if (Positive(n[1])) {
            p.cornerAlong = up ? 1 : 2;
            p.cornerAgainst = up ? 5 : 6;
        } else {
            p.cornerAlong = up ? 7 : 4;
            p.cornerAgainst = up ? 3 : 0;
        }
    }

    for (auto& list : silhouettes) list.clear();
    for (int16_t e = 0; e < edgeCount; ++e) {
        const SubspaceEdge& edge = edges[e];
        const float* n0 = polygons[edge.polygon[0]].normal;
        const float* n1 = polygons[edge.polygon[1]].normal;
        for (int f = 0; f < 3; ++f) {
            bool opposite = (n0[f] > 0 && n1[f] < 0) || (n0[f] < 0 && n1[f] > 0);
            if (!opposite || static_cast<int>(silhouettes[f].size()) >= kMaxSilhouettes) continue;
            int u = (f + 1) % 3, v = (f + 2) % 3;
            const float* a = points[edge.vertex[0]];
            const float* b = points[edge.vertex[1]];
            SubspaceSilhouette entry;
            entry.edge = e;
            float du = b[u] - a[u];
            if (du == 0) {
                entry.vertical = true;   // no slope: the line is u = constant
                entry.intercept = b[u];
            } else {
                entry.slope = (b[v] - a[v]) / du;
                entry.intercept = b[v] - entry.slope * b[u];
            }
            float s[3];
            for (int k = 0; k < 3; ++k) s[k] = n0[k] + n1[k];
            if (f == 0)
                entry.corner = s[1] > 0 ? (s[2] > 0 ? 0 : 3) : (s[2] > 0 ? 6 : 5);
            else if (f == 1)
                entry.corner = s[2] > 0 ? (s[0] > 0 ? 0 : 1) : (s[0] > 0 ? 3 : 2);
            else
                entry.corner = s[0] > 0 ? (s[1] > 0 ? 3 : 5) : (s[1] > 0 ? 2 : 4);
            silhouettes[f].push_back(entry);
        }
    }
    Collect();
    return leaves;
}

SubspaceClass Subspace::Classify(const float min[3], const float max[3]) const {
    for (int a = 0; a < 3; ++a)
        if (bounds.max[a] < min[a] || bounds.min[a] > max[a]) return SubspaceClass::Outside;
    bool inside = true;
    for (int16_t i = 0; i < polygonCount; ++i) {
        const SubspacePolygon& p = polygons[i];
        float corner[3];
        BSP_BoxCorner(min, max, p.cornerAgainst, corner);
        // The box's nearest corner is on the outer side of this plane: the whole box is outside.
        if (PlaneValue(p, corner) >= -kTiny) return SubspaceClass::Outside;
        BSP_BoxCorner(min, max, p.cornerAlong, corner);
        if (PlaneValue(p, corner) > kTiny) inside = false;
    }
    return inside ? SubspaceClass::Inside : SubspaceClass::Partly;
}

void Subspace::Append(BSPNode* leaf) {
    if (collected.insert(leaf).second) leaves.push_back(leaf);
}

void Subspace::Collect() {
    std::vector<BSPNode*> stack{tree.Root()};
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        SubspaceClass c = Classify(node->min, node->max);
        if (c == SubspaceClass::Outside) continue;
        if (node->IsFilledLeaf()) {
            Append(node);
        } else if (node->IsInner()) {
            if (c == SubspaceClass::Partly) {
                stack.push_back(node->upper);
                stack.push_back(node->lower);
            } else {
                // Wholly inside: every filled leaf below belongs to the region.
                std::vector<BSPNode*> below{node};
                while (!below.empty()) {
                    BSPNode* n = below.back();
                    below.pop_back();
                    if (n->IsFilledLeaf()) Append(n);
                    if (n->upper) below.push_back(n->upper);
                    if (n->lower) below.push_back(n->lower);
                }
            }
        }
    }
}
