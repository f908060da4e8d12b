// Faces and sheet bodies. Covers, uncovering, reversing and sidedness edit the entity graph itself, so edges,
// vertices and their attributes stay; spline faces come from the shape kernel. See Sheets.h.
#include "platform/kernel/Sheets.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/ShapeBridge.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFill_Filling.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAbs_Shape.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <map>
#include <set>
#include <vector>

using namespace body_build;

namespace {

// A surface entity holding a copy of the equation.
SURFACE* SurfaceEntity(const surface& s) {
    SURFACE* e = nullptr;
    if (is_plane(&s)) e = new PLANE();
    else if (is_cone(&s)) e = new CONE();
    else if (is_sphere(&s)) e = new SPHERE();
    else if (is_torus(&s)) e = new TORUS();
    else if (is_spline(&s)) e = new SPLINE();
    else sys_error(geom_message(GEOM_NOT_CONVERTED));
    e->set_def(s);
    return e;
}

// The coedges of a ring from its start, once round.
std::vector<COEDGE*> Ring(COEDGE* start) {
    std::vector<COEDGE*> out;
    std::set<COEDGE*> seen;
    for (COEDGE* c = start; c && !seen.count(c); c = c->next()) {
        seen.insert(c);
        out.push_back(c);
    }
    return out;
}

// Points along a ring of coedges (vertices and curve samples), in the ring's direction.
std::vector<position> RingPoints(const std::vector<COEDGE*>& ring) {
    std::vector<position> pts;
    for (COEDGE* c : ring) {
        EDGE* e = c->edge();
        if (!e->geometry()) sys_error(geom_message(GEOM_NOT_CONVERTED));
        const interval r = e->param_range();
        const curve& cv = e->geometry()->equation();
        const bool line = is_STRAIGHT(e->geometry());
        const int steps = line ? 1 : 16;
        for (int k = 0; k < steps; ++k) {
            double f = static_cast<double>(k) / steps;
            if (c->sense() == REVERSED) f = 1 - f;
            if (line) {
                pts.push_back(c->start()->geometry()->coords());
            } else {
                // Edge parameters run along the edge; a reversed edge runs its curve backwards (negated).
                const double t = r.start_pt() + f * (r.end_pt() - r.start_pt());
                pts.push_back(cv.eval_position(e->sense() == FORWARD ? t : -t));
            }
        }
    }
    return pts;
}

// The plane of a ring by Newell's method, turning counter-clockwise about the normal; false when the ring is
// not planar within resabs or encloses no area.
bool RingPlane(const std::vector<position>& pts, position& root, unit_vector& normal) {
    vector n(0, 0, 0);
    vector centre(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const position& a = pts[i];
        const position& b = pts[(i + 1) % pts.size()];
        n += vector((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()), (a.x() - b.x()) * (a.y() + b.y()));
        centre += a - position(0, 0, 0);
    }
    if (n.len() <= resabs * resabs) return false;
    normal = normalise(n);
    root = position(0, 0, 0) + (1.0 / pts.size()) * centre;
    for (const position& p : pts)
        if (std::fabs((p - root) % normal) > resabs) return false;
    return true;
}

// The surface a ring is covered with: `surf`, its plane, or a surface the shape kernel fills it with.
SURFACE* CoverSurface(const std::vector<COEDGE*>& ring, const surface* surf) {
    if (surf) return SurfaceEntity(*surf);
    position root;
    unit_vector normal;
    if (RingPlane(RingPoints(ring), root, normal)) return new PLANE(root, normal);
    SURFACE* made = nullptr;
    shape_convert::guarded([&] {
        BODY* owner = shape_convert::owning_body(ring.front());
        const shape_convert::body_shape bs(owner, shape_convert::body_shape::space::own);
        BRepFill_Filling fill;
        for (COEDGE* c : ring) {
            const TopoDS_Shape* e = bs.shape_of(c->edge());
            if (!e) sys_error(geom_message(GEOM_NOT_CONVERTED));
            fill.Add(TopoDS::Edge(*e), GeomAbs_C0);
        }
        fill.Build();
        if (!fill.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
        Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(fill.Face()));
        if (s.IsNull()) sys_error(geom_message(GEOM_NOT_CONVERTED));
        made = new SPLINE(spline(shape_convert::bs3_of(s)));
    });
    return made;
}

// The shell that sheets of covered wires go into: a new one in a new lump of the body.
SHELL* NewSheetShell(BODY* body) {
    SHELL* shell = new SHELL();
    LUMP* lump = new LUMP(shell, nullptr);
    shell->set_lump(lump);
    if (!body->lump()) {
        body->set_lump(lump);
    } else {
        LUMP* last = body->lump();
        while (last->next()) last = last->next();
        last->set_next(lump);
    }
    lump->set_body(body);
    return shell;
}

void AddFace(SHELL* shell, FACE* f) {
    f->set_next(shell->face());
    shell->set_face(f);
    f->set_shell(shell);
}

// Takes the wire out of its body and makes its ring of coedges the loop of a new face in `shell`.
FACE* CoverWire(WIRE* w, const surface* surf, SHELL* shell) {
    const std::vector<COEDGE*> ring = Ring(w->coedge());
    if (ring.empty() || ring.back()->next() != ring.front()) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    SURFACE* s = CoverSurface(ring, surf);
    BODY* body = w->body();
    if (body->wire() == w) {
        body->set_wire(w->next());
    } else {
        for (WIRE* p = body->wire(); p; p = p->next())
            if (p->next() == w) {
                p->set_next(w->next());
                break;
            }
    }
    w->set_coedge(nullptr);
    w->set_next(nullptr);
    w->lose();
    FACE* f = new FACE(new LOOP(ring.front(), nullptr), nullptr, s, FORWARD);
    AddFace(shell, f);
    return f;
}

bool ClosedWire(WIRE* w) {
    const std::vector<COEDGE*> ring = Ring(w->coedge());
    return !ring.empty() && ring.back()->next() == ring.front();
}

// Turns a face over: its sense flips and its loops run the other way, so they still turn counter-clockwise
// about the face's (new) outward normal.
void ReverseFace(FACE* f) {
    f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    for (LOOP* l = f->loop(); l; l = l->next())
        for (COEDGE* c : Ring(l->start())) {
            COEDGE* n = c->next();
            c->set_next(c->previous());
            c->set_previous(n);
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
        }
}

}  // namespace

outcome api_make_spline(const spline& sur, BODY*& body) {
    API_BEGIN
        if (!sur.sur()) sys_error(geom_message(GEOM_NO_SURFACE));
        shape_convert::guarded([&] {
            const TopoDS_Face f = BRepBuilderAPI_MakeFace(shape_convert::occ_surface(sur.sur()), resabs);
            body = body_from_shape(f);
        });
    API_END
    return result;
}

namespace {

TColgp_Array2OfPnt Grid(int num_u, int num_v, const position pts[]) {
    if (num_u < 2 || num_v < 2 || !pts) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    TColgp_Array2OfPnt grid(1, num_u, 1, num_v);
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j) grid(i + 1, j + 1) = Pnt(pts[i * num_v + j]);
    return grid;
}

FACE* FaceOn(const Handle(Geom_BSplineSurface)& s) {
    return take_face(body_from_shape(BRepBuilderAPI_MakeFace(s, resabs).Shape()));
}

}  // namespace

outcome api_mk_fa_spl_fit(double fittol, int num_u, int num_v, const position pts[], const vector du_s[],
                          const vector du_e[], FACE*& face) {
    API_BEGIN
        if (du_s || du_e) sys_error(geom_message(GEOM_NOT_CONVERTED));
        if (!(fittol > 0)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            GeomAPI_PointsToBSplineSurface fit(Grid(num_u, num_v, pts), 3, 8, GeomAbs_C2, fittol);
            if (!fit.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
            face = FaceOn(fit.Surface());
        });
    API_END
    return result;
}

outcome api_mk_fa_spl_intp(int num_u, int num_v, const position pts[], const vector du_s[], const vector du_e[],
                           const vector dv_s[], const vector dv_e[], FACE*& face) {
    API_BEGIN
        if (du_s || du_e || dv_s || dv_e) sys_error(geom_message(GEOM_NOT_CONVERTED));
        shape_convert::guarded([&] {
            GeomAPI_PointsToBSplineSurface fit;
            fit.Interpolate(Grid(num_u, num_v, pts));
            if (!fit.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
            face = FaceOn(fit.Surface());
        });
    API_END
    return result;
}

outcome api_cover_wires(BODY* body, const surface* surf, ENTITY_LIST& faces) {
    API_BEGIN
        check_body(body);
        std::vector<WIRE*> closed;
        for (WIRE* w = body->wire(); w; w = w->next())
            if (ClosedWire(w)) closed.push_back(w);
        if (closed.empty()) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        SHELL* shell = NewSheetShell(body);
        std::vector<FACE*> made;
        for (WIRE* w : closed) made.push_back(CoverWire(w, surf, shell));
        for (FACE* f : made) faces.add(f);
    API_END
    return result;
}

outcome api_cover_wire(WIRE* wire, const surface* surf, FACE*& face) {
    API_BEGIN
        check_alive(wire);
        if (!is_WIRE(wire)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        if (!wire->body() || !ClosedWire(wire)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        face = CoverWire(wire, surf, NewSheetShell(wire->body()));
    API_END
    return result;
}

outcome api_cover_sheet(BODY* sheet, const surface* surf, ENTITY_LIST& faces) {
    API_BEGIN
        check_body(sheet);
        // Coedges of faces whose edge no other coedge uses: the open boundary. Each gets a partner running
        // the other way, keyed by its start vertex so the partners chain into rings.
        std::map<VERTEX*, COEDGE*> by_start;
        std::vector<std::pair<COEDGE*, SHELL*>> caps;
        ENTITY_LIST coedges;
        api_get_coedges(sheet, coedges);
        for (int i = 0; i < coedges.count(); ++i) {
            COEDGE* c = static_cast<COEDGE*>(coedges[i]);
            if (!c->loop() || (c->partner() && c->partner() != c)) continue;
            COEDGE* cap = new COEDGE(c->edge(), c->sense() == FORWARD ? REVERSED : FORWARD, nullptr, nullptr);
            by_start[cap->start()] = cap;
            caps.emplace_back(cap, c->loop()->face()->shell());
        }
        if (caps.empty()) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        for (auto& [cap, shell] : caps) {
            auto it = by_start.find(cap->end());
            if (it == by_start.end()) sys_error(geom_message(GEOM_DEGENERATE));
            cap->set_next(it->second);
            it->second->set_previous(cap);
        }
        std::set<COEDGE*> used;
        std::vector<FACE*> made;
        for (auto& [cap, shell] : caps) {
            if (used.count(cap)) continue;
            const std::vector<COEDGE*> ring = Ring(cap);
            if (ring.back()->next() != ring.front()) sys_error(geom_message(GEOM_DEGENERATE));
            for (COEDGE* c : ring) used.insert(c);
            FACE* f = new FACE(new LOOP(cap, nullptr), nullptr, CoverSurface(ring, surf), FORWARD);
            AddFace(shell, f);
            made.push_back(f);
        }
        for (FACE* f : made) faces.add(f);
    API_END
    return result;
}

outcome api_uncover_face(FACE* face) {
    API_BEGIN
        check_face(face);
        BODY* body = get_owning_body(face);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        // Runs of coedges whose edge only this face uses become wires of the body (on new coedges).
        for (LOOP* l = face->loop(); l; l = l->next()) {
            const std::vector<COEDGE*> ring = Ring(l->start());
            auto alone = [](COEDGE* c) { return !c->partner() || c->partner() == c; };
            const size_t n = ring.size();
            size_t first = n;
            for (size_t i = 0; i < n; ++i)
                if (!alone(ring[i])) {
                    first = i;
                    break;
                }
            if (first == n) {
                // The whole ring is free: one closed wire.
                COEDGE* head = nullptr;
                COEDGE* prev = nullptr;
                for (COEDGE* c : ring) {
                    prev = new COEDGE(c->edge(), c->sense(), prev, nullptr);
                    if (!head) head = prev;
                }
                prev->set_next(head);
                head->set_previous(prev);
                WIRE* w = new WIRE(head, body->wire());
                body->set_wire(w);
                w->set_owner(body);
                continue;
            }
            COEDGE* head = nullptr;
            COEDGE* prev = nullptr;
            for (size_t k = 1; k <= n; ++k) {
                COEDGE* c = ring[(first + k) % n];
                if (alone(c)) {
                    prev = new COEDGE(c->edge(), c->sense(), prev, nullptr);
                    if (!head) head = prev;
                } else if (head) {
                    WIRE* w = new WIRE(head, body->wire());
                    body->set_wire(w);
                    w->set_owner(body);
                    head = prev = nullptr;
                }
            }
        }
        SHELL* shell = face->shell();
        check_outcome(api_delent(face));
        if (shell && !shell->face() && !shell->wire()) {
            LUMP* lump = shell->lump();
            check_outcome(api_delent(shell));
            if (lump && !lump->shell()) check_outcome(api_delent(lump));
        }
    API_END
    return result;
}

outcome api_reverse_body(BODY* body) {
    API_BEGIN
        check_body(body);
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (int i = 0; i < faces.count(); ++i) ReverseFace(static_cast<FACE*>(faces[i]));
    API_END
    return result;
}

outcome api_reverse_face(FACE* face) {
    API_BEGIN
        ReverseFace(check_face(face));
    API_END
    return result;
}

outcome api_body_to_2d(BODY* body) {
    API_BEGIN
        check_body(body);
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (int i = 0; i < faces.count(); ++i) {
            FACE* f = static_cast<FACE*>(faces[i]);
            f->set_sides(DOUBLE_SIDED);
            f->set_cont(BOTH_OUTSIDE);
        }
    API_END
    return result;
}

outcome api_enclose_void(FACE* face, int side, int options) {
    API_BEGIN
        check_face(face);
        if ((side != 0 && side != 1) || options != 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        SHELL* shell = face->shell();
        BODY* body = get_owning_body(face);
        if (!shell || !body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        // Closed: every edge of the shell is used by exactly two of its coedges.
        std::map<EDGE*, int> uses;
        std::vector<FACE*> faces;
        for (FACE* f = shell->face(); f; f = f->next()) {
            faces.push_back(f);
            for (LOOP* l = f->loop(); l; l = l->next())
                for (COEDGE* c : Ring(l->start())) ++uses[c->edge()];
        }
        for (const auto& [e, n] : uses)
            if (n != 2) sys_error(geom_message(GEOM_OPEN_BODY));
        for (FACE* f : faces) f->set_sides(SINGLE_SIDED);
        double volume = 0, acc = 0;
        position c;
        check_outcome(api_body_mass_pr(body, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-6, volume, c, acc));
        if ((volume < 0) != (side == 1))
            for (FACE* f : faces) ReverseFace(f);
    API_END
    return result;
}
