// Bodies for the kernel layer's tests, made entity by entity with the constructors, as the modelling program
// makes its own test blocks and sheets.
#pragma once

#include "platform/kernel/KernelApi.h"

#include <map>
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
