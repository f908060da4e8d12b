// Bodies for the kernel layer's tests, made entity by entity with the constructors, as the modelling program
// makes its own test blocks and sheets.
#pragma once

#include "platform/kernel/KernelApi.h"

#include <cmath>
#include <map>
#include <vector>
#include <utility>

namespace kernel_test {

// One planar face on the loop through the given vertices (outward normal from the loop's turning). Edges are
// shared through `edges`, keyed by vertex pair; an edge runs from its lower-numbered vertex.
inline FACE* MakePlanarFace(const std::vector<int>& loop, const std::vector<VERTEX*>& verts,
                            std::map<std::pair<int, int>, EDGE*>& edges) {
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (size_t i = 0; i < loop.size(); ++i) {
        const int a = loop[i], b = loop[(i + 1) % loop.size()];
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        EDGE*& e = edges[key];
        if (!e) {
            const position p = verts[key.first]->geometry()->coords(), q = verts[key.second]->geometry()->coords();
            e = new EDGE(verts[key.first], verts[key.second], new STRAIGHT(p, normalise(q - p)), FORWARD);
        }
        COEDGE* c = new COEDGE(e, a < b ? FORWARD : REVERSED, prev, nullptr);
        if (!first) first = c;
        prev = c;
    }
    first->set_previous(prev);
    prev->set_next(first);
    const position p0 = verts[loop[0]]->geometry()->coords(), p1 = verts[loop[1]]->geometry()->coords(),
                   p2 = verts[loop[2]]->geometry()->coords();
    return new FACE(new LOOP(first, nullptr), nullptr, new PLANE(p0, normalise((p1 - p0) * (p2 - p1))), FORWARD);
}

inline BODY* MakeBodyFromFaces(const std::vector<position>& corners, const std::vector<std::vector<int>>& loops) {
    std::vector<VERTEX*> verts;
    for (const position& p : corners) verts.push_back(new VERTEX(new APOINT(p)));
    std::map<std::pair<int, int>, EDGE*> edges;
    FACE* first = nullptr;
    FACE* last = nullptr;
    for (const auto& loop : loops) {
        FACE* f = MakePlanarFace(loop, verts, edges);
        if (last) last->set_next(f);
        else first = f;
        last = f;
    }
    return new BODY(new LUMP(new SHELL(first, nullptr, nullptr), nullptr));
}

// An axis-aligned block; corner i has x from bit 0, y from bit 1, z from bit 2.
inline BODY* MakeBlock(const position& lo, const position& hi) {
    std::vector<position> c;
    for (int i = 0; i < 8; ++i)
        c.emplace_back(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    return MakeBodyFromFaces(c, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

// A square sheet of side s on z = 0, facing +z.
inline BODY* MakeSquareSheet(double s) {
    return MakeBodyFromFaces({position(0, 0, 0), position(s, 0, 0), position(s, s, 0), position(0, s, 0)},
                             {{0, 1, 2, 3}});
}

inline int Count(ENTITY* e, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(e, l);
    return l.count();
}

}  // namespace kernel_test

namespace kernel_test {

inline FACE* LinkFaces(const std::vector<FACE*>& faces) {
    for (size_t i = 0; i + 1 < faces.size(); ++i) faces[i]->set_next(faces[i + 1]);
    return faces[0];
}

inline LOOP* SingleCoedgeLoop(EDGE* e, REVBIT sense) {
    COEDGE* c = new COEDGE(e, sense, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return new LOOP(c, nullptr);
}

// A frustum standing on z = 0 about the z axis: base radius r0, top radius r1 at height h (r1 == r0 makes a
// cylinder). Made as the kernel makes it: two circular edges, each with one vertex, and no seam; the side is a
// cone whose generator runs up from the base circle.
inline BODY* MakeFrustum(double r0, double r1, double h) {
    VERTEX* v0 = new VERTEX(new APOINT(position(r0, 0, 0)));
    VERTEX* v1 = new VERTEX(new APOINT(position(r1, 0, h)));
    const unit_vector z(0, 0, 1);
    EDGE* bottom = new EDGE(v0, v0, new ELLIPSE(position(0, 0, 0), z, vector(r0, 0, 0), 1), FORWARD);
    EDGE* top = new EDGE(v1, v1, new ELLIPSE(position(0, 0, h), z, vector(r1, 0, 0), 1), FORWARD);
    FACE* base = new FACE(SingleCoedgeLoop(bottom, REVERSED), nullptr, new PLANE(position(0, 0, 0), -z), FORWARD);
    FACE* cap = new FACE(SingleCoedgeLoop(top, FORWARD), nullptr, new PLANE(position(0, 0, h), z), FORWARD);
    const double slant = std::sqrt((r1 - r0) * (r1 - r0) + h * h);
    LOOP* lower = SingleCoedgeLoop(bottom, FORWARD);
    lower->set_next(SingleCoedgeLoop(top, REVERSED));
    FACE* side = new FACE(lower, nullptr,
                          new CONE(position(0, 0, 0), z, vector(r0, 0, 0), 1, (r1 - r0) / slant, h / slant), FORWARD);
    return new BODY(new LUMP(new SHELL(LinkFaces({base, side, cap}), nullptr, nullptr), nullptr));
}

inline BODY* MakeTorusBody(double major, double minor) {
    FACE* f = new FACE(nullptr, nullptr, new TORUS(position(0, 0, 0), unit_vector(0, 0, 1), major, minor), FORWARD);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// A bi-quadratic sheet over [0, 2] x [0, 2] with a bump in the middle, bounded by its four boundary curves.
inline bs3_curve RowCurve(const position (&p)[3]) {
    const double k[6] = {0, 0, 0, 1, 1, 1};
    return bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, p, nullptr, resabs, 6, k, resnor);
}
inline BODY* MakeBumpSheet() {
    position pts[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) pts[i * 3 + j] = position(i, j, i == 1 && j == 1 ? 1.0 : 0.0);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(2, FALSE, bs3_open, 0, 3, 2, FALSE, bs3_open, 0, 3, pts, nullptr, resabs,
                                             6, k, 6, k, resnor);
    VERTEX* v[4] = {new VERTEX(new APOINT(pts[0])), new VERTEX(new APOINT(pts[6])), new VERTEX(new APOINT(pts[8])),
                    new VERTEX(new APOINT(pts[2]))};
    auto edge = [&](VERTEX* a, VERTEX* b, const position (&row)[3]) {
        return new EDGE(a, b, new INTCURVE(intcurve(RowCurve(row), 0, nullptr, nullptr, nullptr, nullptr)), FORWARD);
    };
    const position r0[3] = {pts[0], pts[3], pts[6]}, r1[3] = {pts[6], pts[7], pts[8]}, r2[3] = {pts[2], pts[5], pts[8]},
                   r3[3] = {pts[0], pts[1], pts[2]};
    EDGE* e[4] = {edge(v[0], v[1], r0), edge(v[1], v[2], r1), edge(v[3], v[2], r2), edge(v[0], v[3], r3)};
    const REVBIT sense[4] = {FORWARD, FORWARD, REVERSED, REVERSED};
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (int i = 0; i < 4; ++i) {
        prev = new COEDGE(e[i], sense[i], prev, nullptr);
        if (!first) first = prev;
    }
    prev->set_next(first);
    first->set_previous(prev);
    FACE* f = new FACE(new LOOP(first, nullptr), nullptr, new SPLINE(spline(s)), FORWARD);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// An open wire: a straight edge and a half circle after it.
inline BODY* MakeLineAndArcWire() {
    VERTEX* a = new VERTEX(new APOINT(position(0, 0, 0)));
    VERTEX* b = new VERTEX(new APOINT(position(2, 0, 0)));
    VERTEX* c = new VERTEX(new APOINT(position(2, 2, 0)));
    EDGE* line = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), FORWARD);
    EDGE* arc = new EDGE(b, c, new ELLIPSE(position(2, 1, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1), FORWARD);
    COEDGE* c0 = new COEDGE(line, FORWARD, nullptr, nullptr);
    new COEDGE(arc, FORWARD, c0, nullptr);
    return new BODY(new WIRE(c0, nullptr));
}

// Moves the lumps of `from` into `to` and deletes `from`.
inline BODY* JoinLumps(BODY* to, BODY* from) {
    LUMP* l = from->lump();
    from->set_lump(nullptr);
    LUMP* last = to->lump();
    while (last->next()) last = last->next();
    last->set_next(l);
    for (LUMP* x = l; x; x = x->next()) x->set_body(to);
    api_del_entity(from);
    return to;
}

}  // namespace kernel_test
