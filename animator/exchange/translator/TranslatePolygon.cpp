#include "animator/exchange/translator/TranslatePolygon.h"

#include <algorithm>

namespace TTranslatePolygonSpace {

TTranslatePolygon::TTranslatePolygon(std::vector<PolygonVertex*> list) : vertices(std::move(list)) { ComputePlane(); }

void TTranslatePolygon::Reverse() { std::reverse(vertices.begin(), vertices.end()); }

void TTranslatePolygon::EdgeDirection() {
    if (vertices.size() < 2) return;
    MeshVector d = vertices[1]->position - vertices[0]->position;
    if (!(vertices[1]->position == vertices[0]->position)) normal = d / Length(d);
}

void TTranslatePolygon::ComputePlane() {
    const size_t n = vertices.size();
    if (n < 2) return;
    if (n == 2) {
        EdgeDirection();
        return;
    }
    const MeshVector p0 = vertices[0]->position;
    size_t i1 = 1;
    while (i1 < n && vertices[i1]->position == p0) ++i1;
    if (i1 == n) return;
    const MeshVector p1 = vertices[i1]->position;
    const MeshVector v = p1 - p0;
    const PolygonVertex* farthest = nullptr;
    float best = 0;
    for (size_t i = i1 + 1; i < n; ++i) {
        const MeshVector m = vertices[i]->position;
        if (m == p0 || m == p1 || Length(Cross(v, m - p1)) == 0) continue;
        const float t = Dot(m - p0, v) / Dot(v, v);
        const float distance = Length(m - (p0 + v * t));
        if (distance >= best) {
            best = distance;
            farthest = vertices[i];
        }
    }
    if (!farthest) {
        EdgeDirection();
        return;
    }
    MeshVector pn = Cross(v, farthest->position - p1);
    pn = pn / Length(pn);
    planeNormal = pn;
    planeDistance = Dot(pn, p0);
    normal = pn;
    hasPlane = true;
}

} // namespace TTranslatePolygonSpace
