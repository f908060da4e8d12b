// Models for the save file tests, fuzz seeds and benchmarks: one that holds every kind of record of the layer,
// and helpers to save to and restore from memory.
#pragma once

#include "platform/kernel/EntityFiles.h"
#include "platform/kernel/KernelApi.h"
#include "platform/kernel/tests/TestBodies.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kernel_test {

// A rational bicubic 4 x 4 patch over the unit square, gently curved.
inline bs3_surface MakePatch(bool rational) {
    std::vector<position> pts;
    std::vector<double> w;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            pts.emplace_back(i / 3.0, j / 3.0, 0.1 * std::sin(i + 0.5 * j));
            w.push_back(1.0 + 0.1 * ((i + j) % 2));
        }
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, rational, bs3_open, 0, 4, 3, rational, bs3_open, 0, 4, pts.data(),
                                    rational ? w.data() : nullptr, 0, 8, k, 8, k, 0);
}

inline bs2_curve MakeLine2(par_pos a, par_pos b) {
    const par_pos p[] = {a, b};
    const double k[] = {0, 0, 1, 1};
    return bs2_curve_from_ctrlpts(1, FALSE, FALSE, FALSE, 2, p, nullptr, 0, 4, k, 0);
}

// A block of side 2 with a cylindrical hole of radius 0.5 through it along z: the top and bottom faces have a
// circular inner loop (one coedge on a closed edge), and the hole's face is a cylinder with two loops.
inline BODY* MakeBlockWithHole() {
    BODY* block = MakeBlock(position(-1, -1, -1), position(1, 1, 1));
    FACE* bottom = block->lump()->shell()->face();  // {0,2,3,1}: z = -1
    FACE* top = bottom->next();                     // {4,5,7,6}: z = 1
    auto circle_edge = [](double z, VERTEX*& v) {
        v = new VERTEX(new APOINT(position(0.5, 0, z)));
        return new EDGE(v, v, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(0.5, 0, 0), 1.0), FORWARD);
    };
    VERTEX* vb = nullptr;
    VERTEX* vt = nullptr;
    EDGE* eb = circle_edge(-1, vb);
    EDGE* et = circle_edge(1, vt);
    auto hole_loop = [](FACE* f, EDGE* e, REVBIT sense) {
        COEDGE* c = new COEDGE(e, sense, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        LOOP* l = new LOOP(c, nullptr);
        l->set_face(f);
        f->loop()->set_next(l);
        return l;
    };
    hole_loop(bottom, eb, FORWARD);
    hole_loop(top, et, REVERSED);
    // The hole's face: a cylinder (a cone with sine 0), reversed so its normal points into the hole's axis.
    COEDGE* cb = new COEDGE(eb, REVERSED, nullptr, nullptr);
    cb->set_next(cb);
    cb->set_previous(cb);
    COEDGE* ct = new COEDGE(et, FORWARD, nullptr, nullptr);
    ct->set_next(ct);
    ct->set_previous(ct);
    LOOP* l2 = new LOOP(ct, nullptr);
    LOOP* l1 = new LOOP(cb, l2);
    FACE* wall = new FACE(l1, nullptr, new CONE(position(0, 0, -1), unit_vector(0, 0, 1), vector(0.5, 0, 0), 1, 0, 1), REVERSED);
    FACE* last = top;
    while (last->next()) last = last->next();
    last->set_next(wall);
    wall->set_shell(block->lump()->shell());
    return block;
}

// A B-spline sheet: one face on a rational patch with four edges, each coedge with a pcurve; one edge is an
// intcurve on the patch whose coedge's pcurve refers to the intcurve's own. The face is double-sided, with material on both sides.
inline BODY* MakeSplineSheet() {
    bs3_surface patch = MakePatch(true);
    SPLINE* sf = new SPLINE(spline(bs3_surface_copy(patch)));
    const par_pos uv[4] = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    std::vector<VERTEX*> v;
    for (const par_pos& p : uv) v.push_back(new VERTEX(new APOINT(bs3_surface_position(p, patch))));
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        CURVE* geom = nullptr;
        PCURVE* pc = nullptr;
        if (i == 0) {
            // An intcurve along v = 0 with its pcurve on the patch.
            position cp[4];
            for (int k = 0; k < 4; ++k) cp[k] = bs3_surface_position(par_pos(k / 3.0, 0), patch);
            const double kn[] = {0, 0, 0, 0, 1, 1, 1, 1};
            bs3_curve c = bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 4, cp, nullptr, 0, 8, kn, 0);
            INTCURVE* ic = new INTCURVE(intcurve(c, 1e-6, new spline(bs3_surface_copy(patch)), nullptr,
                                                 MakeLine2(uv[i], uv[j]), nullptr));
            geom = ic;
            pc = new PCURVE(ic, 1);
        } else {
            const position a = v[i]->geometry()->coords(), b = v[j]->geometry()->coords();
            geom = new STRAIGHT(a, normalise(b - a));
            bs2_curve l = MakeLine2(uv[i], uv[j]);
            spline s(bs3_surface_copy(patch));
            pc = new PCURVE(pcurve(l, &s));
            bs2_curve_delete(l);
        }
        EDGE* e = new EDGE(v[i], v[j], geom, FORWARD, i == 2 ? convex_cvty : unknown_cvty);
        if (i == 3) e->set_param_range(interval(0.0, 1.5));
        COEDGE* c = new COEDGE(e, FORWARD, prev, nullptr);
        c->set_geometry(pc);
        if (!first) first = c;
        prev = c;
    }
    first->set_previous(prev);
    prev->set_next(first);
    FACE* f = new FACE(new LOOP(first, nullptr), nullptr, sf, FORWARD);
    f->set_sides(DOUBLE_SIDED);
    f->set_cont(BOTH_INSIDE);
    bs3_surface_delete(patch);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// A wire body: an open chain of three straight edges.
inline BODY* MakeWireBody() {
    std::vector<VERTEX*> v;
    for (int i = 0; i < 4; ++i) v.push_back(new VERTEX(new APOINT(position(i, i % 2, 0))));
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (int i = 0; i < 3; ++i) {
        const position a = v[i]->geometry()->coords(), b = v[i + 1]->geometry()->coords();
        EDGE* e = new EDGE(v[i], v[i + 1], new STRAIGHT(a, normalise(b - a)), FORWARD);
        COEDGE* c = new COEDGE(e, FORWARD, prev, nullptr);
        if (!first) first = c;
        prev = c;
    }
    WIRE* w = new WIRE(first, nullptr);
    BODY* b = new BODY(w);
    w->set_owner(b);
    return b;
}

// Faces on a sphere and a torus (no loops: closed surfaces), in one body with a transform.
inline BODY* MakeRoundBody() {
    FACE* t = new FACE(nullptr, nullptr, new TORUS(position(0, 0, 3), unit_vector(0, 0, 1), 2, 0.5), FORWARD);
    FACE* s = new FACE(nullptr, t, new SPHERE(position(0, 0, 0), 1.5), FORWARD);
    BODY* b = new BODY(new LUMP(new SHELL(s, nullptr, nullptr), nullptr));
    double m[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    api_apply_transf(b, transf(m, vector(1, 2, 3)));
    return b;
}

// Every kind of record the layer has: topology of every class, every geometry kind, a transform, and the
// generic attributes (a name among them).
inline std::vector<BODY*> MakeEveryKindModel() {
    std::vector<BODY*> bodies = {MakeBlockWithHole(), MakeSplineSheet(), MakeWireBody(), MakeRoundBody()};
    new ATTRIB_GEN_STRING(bodies[0], "EntityName", "Bracket");
    new ATTRIB_GEN_INTEGER(bodies[0]->lump()->shell()->face(), "count", -42, SplitCopy, MergeKeepAll, TransApply, CopyCopy);
    new ATTRIB_GEN_REAL(bodies[1], "weight", 0.1);
    new ATTRIB_GEN_NAME(bodies[2], "marker", SplitLose, MergeLose, TransLose, CopyLose);
    return bodies;
}

inline ENTITY_LIST ListOf(const std::vector<BODY*>& bodies) {
    ENTITY_LIST l;
    for (BODY* b : bodies) l.add(b);
    return l;
}

// Saves a list into memory (text or binary); empty on failure.
inline std::string SaveToString(const ENTITY_LIST& list, bool text, outcome* result = nullptr) {
    FILE* f = std::tmpfile();
    const outcome r = api_save_entity_list(f, text, list);
    if (result) *result = r;
    std::string out;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return r.ok() ? out : std::string();
}

inline outcome RestoreFromString(const std::string& data, bool text, ENTITY_LIST& list) {
    FILE* f = std::tmpfile();
    std::fwrite(data.data(), 1, data.size(), f);
    std::rewind(f);
    const outcome r = api_restore_entity_list(f, text, list);
    std::fclose(f);
    return r;
}

inline std::string DumpAll(const ENTITY_LIST& list) {
    std::string out;
    for (int i = 0; i < list.count(); ++i) out += debug_dump(list[i], false) + "--\n";
    return out;
}

}  // namespace kernel_test
