// The kernel layer's api_ calls: start and options, topology lists, copies, deletion, transforms, face unhooking,
// boxes and working coordinate systems.
#include "platform/kernel/KernelApi.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

KERNEL_ENTITY_DEF(WCS, ENTITY, "wcs")

// ---- Start, stop, components, options ----------------------------------------------------------------------
namespace {
struct KernelSession {
    bool started = false;
    std::vector<std::string> log;
    std::map<std::string, int> int_options = {
        {"entity_history", 0}, {"part_history", 0},        {"distributed_history", 0},
        {"test_share", 0},     {"approx_eval", 0},         {"poll_for_ctrl_c_opt", 0},
        {"lop_check_invert", 0}, {"lop_repair_self_int", 0}, {"d3_checks", 1},
        {"Bl_remote_ints", 0},  // kept for the blend dialogs; no build reads it
        {"bin#ary_format", 0},  // byte order of binary save files: 0 host, 1 big-endian, 2 little-endian
    };
    std::map<std::string, std::string> str_options = {{"iges_dbt_file", ""}};
    WCS* active_wcs = nullptr;
};
KernelSession& Session() {
    static KernelSession s;
    return s;
}
outcome Logged(const char* what) {
    Session().log.emplace_back(what);
    return outcome();
}
}  // namespace

outcome api_start_modeller(int) {
    KernelSession& s = Session();
    s = KernelSession();
    s.started = true;
    s.log.emplace_back("api_start_modeller");
    return outcome();
}

outcome api_stop_modeller() {
    Session().log.emplace_back("api_stop_modeller");
    Session().started = false;
    Session().active_wcs = nullptr;
    kernel_journal::reset();
    return outcome();
}

bool kernel_started() { return Session().started; }
const std::vector<std::string>& kernel_call_log() { return Session().log; }

#define KERNEL_COMPONENT(name)                                        \
    outcome api_initialize_##name() { return Logged("api_initialize_" #name); } \
    outcome api_terminate_##name() { return Logged("api_terminate_" #name); }
KERNEL_COMPONENT(kernel)
KERNEL_COMPONENT(blending)
KERNEL_COMPONENT(advanced_blending)
KERNEL_COMPONENT(booleans)
KERNEL_COMPONENT(clearance)
KERNEL_COMPONENT(constructors)
KERNEL_COMPONENT(covering)
KERNEL_COMPONENT(euler_ops)
KERNEL_COMPONENT(faceter)
KERNEL_COMPONENT(generic_attributes)
KERNEL_COMPONENT(intersectors)
KERNEL_COMPONENT(offsetting)
KERNEL_COMPONENT(operators)
KERNEL_COMPONENT(face_removal)
KERNEL_COMPONENT(skinning)
KERNEL_COMPONENT(spline)
KERNEL_COMPONENT(sweeping)
KERNEL_COMPONENT(local_ops)
#undef KERNEL_COMPONENT
outcome api_initialize_iges(FILE*) { return Logged("api_initialize_iges"); }
outcome api_terminate_iges() { return Logged("api_terminate_iges"); }

outcome api_set_int_option(const char* name, int value) {
    KernelSession& s = Session();
    auto it = name ? s.int_options.find(name) : s.int_options.end();
    if (it == s.int_options.end()) return outcome(kernel_message(KERNEL_UNKNOWN_OPTION));
    it->second = value;
    s.log.push_back(std::string("option ") + name + "=" + std::to_string(value));
    return outcome();
}

outcome api_set_dbl_option(const char* name, double) {
    (void)name;
    return outcome(kernel_message(KERNEL_UNKNOWN_OPTION));
}

outcome api_set_str_option(const char* name, const char* value) {
    KernelSession& s = Session();
    auto it = name ? s.str_options.find(name) : s.str_options.end();
    if (it == s.str_options.end()) return outcome(kernel_message(KERNEL_UNKNOWN_OPTION));
    it->second = value ? value : "";
    s.log.push_back(std::string("option ") + name + "=" + it->second);
    return outcome();
}

int kernel_int_option(const char* name) {
    auto it = name ? Session().int_options.find(name) : Session().int_options.end();
    return it == Session().int_options.end() ? 0 : it->second;
}

// ---- Walks -------------------------------------------------------------------------------------------------
namespace {

void Require(const ENTITY* e) {
    if (!e) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (e->is_deleted()) sys_error(kernel_message(KERNEL_DELETED_ENTITY));
}

// One step up the topology: a vertex goes to its edge, an edge to its coedge, an attribute to its owner.
ENTITY* UpOne(const ENTITY* e) {
    if (is_VERTEX(e)) return static_cast<const VERTEX*>(e)->edge();
    if (is_EDGE(e)) return static_cast<const EDGE*>(e)->coedge();
    if (is_ATTRIB(e)) return static_cast<const ATTRIB*>(e)->entity();
    return e->owner();
}

struct Walk {
    ENTITY_LIST lumps, shells, faces, loops, coedges, edges, vertices, wires;
};

void WalkCoedge(COEDGE* c, Walk& w) {
    w.coedges.add(c);
    if (EDGE* e = c->edge()) {
        w.edges.add(e);
        if (e->start()) w.vertices.add(e->start());
        if (e->end()) w.vertices.add(e->end());
    }
}
void WalkLoop(LOOP* l, Walk& w) {
    w.loops.add(l);
    COEDGE* c = l->start();
    while (c && w.coedges.lookup(c) < 0) {
        WalkCoedge(c, w);
        c = c->next();
    }
}
void WalkWire(WIRE* wi, Walk& w) {
    w.wires.add(wi);
    for (COEDGE* c = wi->coedge(); c && w.coedges.lookup(c) < 0; c = c->next()) WalkCoedge(c, w);
    for (COEDGE* c = wi->coedge() ? wi->coedge()->previous() : nullptr; c && w.coedges.lookup(c) < 0; c = c->previous())
        WalkCoedge(c, w);
}
void WalkFace(FACE* f, Walk& w) {
    w.faces.add(f);
    for (LOOP* l = f->loop(); l; l = l->next()) WalkLoop(l, w);
}
void WalkShell(SHELL* s, Walk& w) {
    w.shells.add(s);
    for (FACE* f = s->face(); f; f = f->next()) WalkFace(f, w);
    for (WIRE* wi = s->wire(); wi; wi = wi->next()) WalkWire(wi, w);
}
void WalkLump(LUMP* l, Walk& w) {
    w.lumps.add(l);
    for (SHELL* s = l->shell(); s; s = s->next()) WalkShell(s, w);
}
void WalkBody(BODY* b, Walk& w) {
    for (LUMP* l = b->lump(); l; l = l->next()) WalkLump(l, w);
    for (WIRE* wi = b->wire(); wi; wi = wi->next()) WalkWire(wi, w);
}

bool Touches(COEDGE* c, const ENTITY* what) {
    EDGE* e = c->edge();
    if (!e) return false;
    return e == what || e->start() == what || e->end() == what;
}

// The walk below e; a vertex or edge gets the topology around it instead.
void WalkEntity(ENTITY* e, Walk& w) {
    if (is_BODY(e)) WalkBody(static_cast<BODY*>(e), w);
    else if (is_LUMP(e)) WalkLump(static_cast<LUMP*>(e), w);
    else if (is_SHELL(e)) WalkShell(static_cast<SHELL*>(e), w);
    else if (is_FACE(e)) WalkFace(static_cast<FACE*>(e), w);
    else if (is_LOOP(e)) WalkLoop(static_cast<LOOP*>(e), w);
    else if (is_WIRE(e)) WalkWire(static_cast<WIRE*>(e), w);
    else if (is_COEDGE(e)) WalkCoedge(static_cast<COEDGE*>(e), w);
    else if (is_EDGE(e) || is_VERTEX(e)) {
        Walk all;
        if (BODY* b = get_owning_body(e)) WalkBody(b, all);
        else if (is_EDGE(e) && static_cast<EDGE*>(e)->coedge()) WalkCoedge(static_cast<EDGE*>(e)->coedge(), all);
        for (int i = 0; i < all.coedges.count(); ++i) {
            auto* c = static_cast<COEDGE*>(all.coedges[i]);
            if (!Touches(c, e)) continue;
            w.coedges.add(c);
            w.edges.add(c->edge());
            if (LOOP* l = c->loop()) {
                if (FACE* f = l->face()) w.faces.add(f);
                w.loops.add(l);
            }
            if (WIRE* wi = c->wire()) w.wires.add(wi);
        }
        if (is_EDGE(e)) {
            auto* ed = static_cast<EDGE*>(e);
            w.edges.clear();
            w.edges.add(ed);
            if (ed->start()) w.vertices.add(ed->start());
            if (ed->end()) w.vertices.add(ed->end());
        } else {
            w.vertices.add(e);
        }
        for (int i = 0; i < w.faces.count(); ++i) {
            FACE* f = static_cast<FACE*>(w.faces[i]);
            if (f->shell()) {
                w.shells.add(f->shell());
                if (f->shell()->lump()) w.lumps.add(f->shell()->lump());
            }
        }
    }
}

template <ENTITY_LIST Walk::*member> outcome ListOf(ENTITY* e, ENTITY_LIST& out) {
    API_BEGIN
        Require(e);
        Walk w;
        WalkEntity(e, w);
        out.add(w.*member);
    API_END
    return result;
}

}  // namespace

BODY* get_owning_body(const ENTITY* e) {
    for (int guard = 0; e && guard < 64; ++guard) {
        if (is_BODY(e)) return const_cast<BODY*>(static_cast<const BODY*>(e));
        e = UpOne(e);
    }
    return nullptr;
}

outcome api_get_owner(ENTITY* e, ENTITY*& owner) {
    API_BEGIN
        Require(e);
        ENTITY* top = e;
        for (int guard = 0; guard < 64; ++guard) {
            ENTITY* up = UpOne(top);
            if (!up) break;
            top = up;
        }
        owner = top;
    API_END
    return result;
}

outcome api_get_lumps(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::lumps>(e, out); }
outcome api_get_shells(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::shells>(e, out); }
outcome api_get_faces(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::faces>(e, out); }
outcome api_get_loops(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::loops>(e, out); }
outcome api_get_coedges(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::coedges>(e, out); }
outcome api_get_edges(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::edges>(e, out); }
outcome api_get_vertices(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::vertices>(e, out); }
outcome api_get_wires(ENTITY* e, ENTITY_LIST& out) { return ListOf<&Walk::wires>(e, out); }

// ---- Copy --------------------------------------------------------------------------------------------------
outcome api_copy_body(BODY* body, BODY*& copy) {
    API_BEGIN
        Require(body);
        ENTITY_LIST roots, copies;
        roots.add(body);
        kernel_copy_entities(roots, copies);
        copy = static_cast<BODY*>(copies[0]);
    API_END
    return result;
}

outcome api_copy_entity(ENTITY* e, ENTITY*& copy) {
    API_BEGIN
        Require(e);
        ENTITY_LIST roots, copies;
        roots.add(e);
        kernel_copy_entities(roots, copies);
        copy = copies[0];
    API_END
    return result;
}

// ---- Delete ------------------------------------------------------------------------------------------------
namespace {
// Takes e out of the list its owner keeps it in.
void Unlink(ENTITY* e) {
    if (is_FACE(e)) {
        FACE* f = static_cast<FACE*>(e);
        if (SHELL* s = f->shell()) {
            if (s->face() == f) s->set_face(f->next());
            else
                for (FACE* p = s->face(); p; p = p->next())
                    if (p->next() == f) { p->set_next(f->next()); break; }
        }
        f->set_next(nullptr);
        f->set_shell(nullptr);
    } else if (is_SHELL(e)) {
        SHELL* s = static_cast<SHELL*>(e);
        if (LUMP* l = s->lump()) {
            if (l->shell() == s) l->set_shell(s->next());
            else
                for (SHELL* p = l->shell(); p; p = p->next())
                    if (p->next() == s) { p->set_next(s->next()); break; }
        }
        s->set_next(nullptr);
        s->set_lump(nullptr);
    } else if (is_LUMP(e)) {
        LUMP* l = static_cast<LUMP*>(e);
        if (BODY* b = l->body()) {
            if (b->lump() == l) b->set_lump(l->next());
            else
                for (LUMP* p = b->lump(); p; p = p->next())
                    if (p->next() == l) { p->set_next(l->next()); break; }
        }
        l->set_next(nullptr);
        l->set_body(nullptr);
    } else if (is_WIRE(e)) {
        WIRE* w = static_cast<WIRE*>(e);
        ENTITY* o = w->owner();
        WIRE* first = is_BODY(o) ? static_cast<BODY*>(o)->wire() : is_SHELL(o) ? static_cast<SHELL*>(o)->wire() : nullptr;
        if (first == w) {
            if (is_BODY(o)) static_cast<BODY*>(o)->set_wire(w->next());
            else static_cast<SHELL*>(o)->set_wire(w->next());
        } else {
            for (WIRE* p = first; p; p = p->next())
                if (p->next() == w) { p->set_next(w->next()); break; }
        }
        w->set_next(nullptr);
        w->set_owner(nullptr);
    }
}

void Delete(ENTITY* e) {
    if (is_BODY(e)) {
        BODY* b = static_cast<BODY*>(e);
        b->set_transform(nullptr);
        Walk w;
        WalkBody(b, w);
        for (ENTITY_LIST* list : {&w.coedges, &w.loops, &w.faces, &w.wires, &w.shells, &w.lumps, &w.edges, &w.vertices})
            for (int i = 0; i < list->count(); ++i) (*list)[i]->lose();
        b->lose();
        return;
    }
    if (is_FACE(e) || is_SHELL(e) || is_LUMP(e) || is_WIRE(e)) {
        Unlink(e);
        Walk w;
        WalkEntity(e, w);
        for (ENTITY_LIST* list : {&w.coedges, &w.loops, &w.faces, &w.wires, &w.shells, &w.lumps})
            for (int i = 0; i < list->count(); ++i) (*list)[i]->lose();
        // Edges and vertices go only when nothing else uses them.
        for (int i = 0; i < w.edges.count(); ++i) {
            auto* ed = static_cast<EDGE*>(w.edges[i]);
            if (!ed->coedge()) ed->lose();
        }
        for (int i = 0; i < w.vertices.count(); ++i) {
            auto* v = static_cast<VERTEX*>(w.vertices[i]);
            if (!v->edge() || v->edge()->is_deleted()) v->lose();
        }
        return;
    }
    e->lose();
}
}  // namespace

outcome api_delent(ENTITY* e) {
    API_BEGIN
        Require(e);
        Delete(e);
    API_END
    return result;
}

outcome api_del_entity(ENTITY* e) { return api_delent(e); }

// ---- Transforms --------------------------------------------------------------------------------------------
namespace {
void NotifyTransform(BODY* body, const transf& t) {
    ENTITY_LIST all;
    kernel_scan(body, all, SCAN_DUMP);
    for (int i = 0; i < all.count(); ++i)
        if (!is_ATTRIB(all[i])) trans_attrib(all[i], t);
}
}  // namespace

outcome api_apply_transf(ENTITY* e, const transf& t) {
    API_BEGIN
        Require(e);
        if (t.singular()) sys_error(kernel_message(KERNEL_SINGULAR_TRANSF));
        if (is_BODY(e)) {
            BODY* body = static_cast<BODY*>(e);
            const transf total = body->transform() ? body->transform()->transform() * t : t;
            if (body->transform() && body->transform()->use_count() == 1) body->transform()->set_transform(total);
            else body->set_transform(new TRANSFORM(total));
            NotifyTransform(body, t);
        } else {
            ENTITY_LIST done;
            e->apply_transform(t, done);
            trans_attrib(e, t);
        }
    API_END
    return result;
}

outcome api_change_body_trans(BODY* body, const transf* t) {
    API_BEGIN
        Require(body);
        if (t && t->singular()) sys_error(kernel_message(KERNEL_SINGULAR_TRANSF));
        body->set_transform(t ? new TRANSFORM(*t) : nullptr);
    API_END
    return result;
}

outcome api_remove_transf(BODY* body) {
    API_BEGIN
        Require(body);
        if (TRANSFORM* tr = body->transform()) {
            const transf t = tr->transform();
            ENTITY_LIST all, done;
            kernel_scan(body, all, SCAN_COPY);
            for (int i = 0; i < all.count(); ++i)
                if (is_APOINT(all[i]) || is_CURVE(all[i]) || is_SURFACE(all[i])) all[i]->apply_transform(t, done);
            body->set_transform(nullptr);
        }
    API_END
    return result;
}

// ---- Unhook a face -----------------------------------------------------------------------------------------
namespace {
void LeaveRing(COEDGE* c) {
    EDGE* e = c->edge();
    COEDGE* partner = c->partner();
    if (partner) {
        COEDGE* before = partner;
        while (before->partner() && before->partner() != c) before = before->partner();
        if (before->partner() == c) before->set_partner(partner == before ? nullptr : partner);
    }
    if (e && e->coedge() == c) e->set_coedge(partner != c ? partner : nullptr);
    c->set_partner(nullptr);
}
void JoinRing(COEDGE* c, EDGE* e) {
    c->set_edge(e);
    COEDGE* first = e->coedge();
    if (!first) {
        e->set_coedge(c);
        return;
    }
    COEDGE* last = first;
    while (last->partner() && last->partner() != first) last = last->partner();
    last->set_partner(c);
    c->set_partner(first);
}
template <class G> G* CopyGeometry(G* g) {
    if (!g) return nullptr;
    ENTITY_LIST roots, copies;
    roots.add(g);
    kernel_copy_entities(roots, copies);
    return static_cast<G*>(copies[0]);
}
}  // namespace

outcome api_unhook_face(FACE* face, BODY*& new_body) {
    API_BEGIN
        Require(face);
        BODY* old = get_owning_body(face);
        if (!old || !face->shell()) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        Walk fw;
        WalkFace(face, fw);
        std::set<const ENTITY*> own;
        for (int i = 0; i < fw.coedges.count(); ++i) own.insert(fw.coedges[i]);
        auto shared_edge = [&](EDGE* e) {
            COEDGE* c = e->coedge();
            for (int guard = 0; c && guard < 1024; ++guard) {
                if (!own.count(c)) return true;
                c = c->partner();
                if (c == e->coedge()) break;
            }
            return false;
        };
        // Vertices used by an edge that stays behind are duplicated.
        Walk bw;
        WalkBody(old, bw);
        std::map<VERTEX*, VERTEX*> vmap;
        for (int i = 0; i < bw.edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(bw.edges[i]);
            if (fw.edges.lookup(e) >= 0 && !shared_edge(e)) continue;  // moves with the face
            for (VERTEX* v : {e->start(), e->end()})
                if (v && fw.vertices.lookup(v) >= 0 && !vmap.count(v))
                    vmap[v] = new VERTEX(CopyGeometry(v->geometry()));
        }
        auto mapv = [&](VERTEX* v) { return vmap.count(v) ? vmap[v] : v; };
        for (int i = 0; i < fw.edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(fw.edges[i]);
            if (shared_edge(e)) {
                EDGE* ne = new EDGE(mapv(e->start()), mapv(e->end()), CopyGeometry(e->geometry()), e->sense(), e->convexity());
                for (int k = 0; k < fw.coedges.count(); ++k) {
                    auto* c = static_cast<COEDGE*>(fw.coedges[k]);
                    if (c->edge() == e) {
                        LeaveRing(c);
                        JoinRing(c, ne);
                    }
                }
            } else {
                if (e->start() != mapv(e->start())) e->set_start(mapv(e->start()));
                if (e->end() != mapv(e->end())) e->set_end(mapv(e->end()));
            }
        }
        // New vertices point at an edge of the face; old ones at an edge that stayed behind.
        Walk after;
        WalkFace(face, after);
        for (auto& [v, nv] : vmap) {
            for (int i = 0; i < after.edges.count(); ++i) {
                auto* e = static_cast<EDGE*>(after.edges[i]);
                if (e->start() == nv || e->end() == nv) { nv->set_edge(e); break; }
            }
            if (v->edge() && after.edges.lookup(v->edge()) >= 0) {
                for (int i = 0; i < bw.edges.count(); ++i) {
                    auto* e = static_cast<EDGE*>(bw.edges[i]);
                    if (after.edges.lookup(e) < 0 && (e->start() == v || e->end() == v)) { v->set_edge(e); break; }
                }
            }
        }
        Unlink(face);
        new_body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
        if (old->transform()) new_body->set_transform(new TRANSFORM(old->transform()->transform()));
    API_END
    return result;
}

// ---- Boxes -------------------------------------------------------------------------------------------------
namespace {
void AddEdge(box& b, EDGE* e, const transf* t) {
    b |= e->start_pos() * t;
    b |= e->end_pos() * t;
    if (!e->geometry() || is_STRAIGHT(e->geometry())) return;
    const interval r = e->param_range();
    if (r.empty()) return;
    const curve& c = e->geometry()->equation();
    const double sign = e->sense() == FORWARD ? 1.0 : -1.0;
    for (int i = 0; i <= 32; ++i) b |= c.eval_position(sign * (r.start_pt() + r.length() * i / 32)) * t;
}
box Widen(const box& b) {
    if (b.empty()) return b;
    const vector d(resabs, resabs, resabs);
    return box(b.low() - d, b.high() + d);
}
const transf* BodyTransf(const ENTITY* e, transf* given) {
    if (given) return given;
    BODY* b = get_owning_body(e);
    return b && b->transform() ? &b->transform()->transform() : nullptr;
}
}  // namespace

box sampled_edge_box(EDGE* edge, transf* t) {
    box b;
    if (edge) AddEdge(b, edge, BodyTransf(edge, t));
    return Widen(b);
}

box sampled_face_box(FACE* face, transf* t) {
    box b;
    if (!face) return b;
    Walk w;
    WalkFace(face, w);
    const transf* tr = BodyTransf(face, t);
    for (int i = 0; i < w.edges.count(); ++i) AddEdge(b, static_cast<EDGE*>(w.edges[i]), tr);
    return Widen(b);
}

// The box from vertices and samples of edge curves; get_body_box (ShapeBridge.cpp) falls back on it for bodies
// the shape bridge does not convert yet.
box sampled_body_box(BODY* body, transf* t) {
    box b;
    if (!body) return b;
    Walk w;
    WalkBody(body, w);
    const transf* tr = BodyTransf(body, t);
    for (int i = 0; i < w.edges.count(); ++i) AddEdge(b, static_cast<EDGE*>(w.edges[i]), tr);
    for (int i = 0; i < w.vertices.count(); ++i) {
        auto* v = static_cast<VERTEX*>(w.vertices[i]);
        if (v->geometry()) b |= v->geometry()->coords() * tr;
    }
    return Widen(b);
}

// ---- WCS ---------------------------------------------------------------------------------------------------
WCS::WCS() = default;
WCS::WCS(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis)
    : origin_(origin), x_(x_axis), y_(y_axis) {}
transf WCS::to_model() const { return coordinate_transf(origin_, x_, y_); }
void WCS::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.pos("origin", origin_);
    d.vec("x", x_);
    d.vec("y", y_);
}
bool is_WCS(const ENTITY* e) { return is_entity_of<WCS>(e); }

outcome api_wcs_create(const position& origin, const position& x_pt, const position& y_pt, WCS*& wcs) {
    API_BEGIN
        const vector x = x_pt - origin;
        const vector y0 = y_pt - origin;
        if (x.len() <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        const unit_vector ux = normalise(x);
        const vector y = y0 - (y0 % ux) * ux;
        if (y.len() <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        wcs = new WCS(origin, ux, normalise(y));
    API_END
    return result;
}

outcome api_wcs_set_active(WCS* wcs) {
    if (wcs && wcs->is_deleted()) return outcome(kernel_message(KERNEL_DELETED_ENTITY));
    Session().active_wcs = wcs;
    return outcome();
}

WCS* wcs_get_active() {
    WCS* w = Session().active_wcs;
    return w && !w->is_deleted() ? w : nullptr;
}
