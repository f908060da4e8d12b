// Topology of the kernel layer: constructors, links, setters, copies and dumps.
#include "platform/kernel/Topology.h"

#include <cmath>

KERNEL_ENTITY_DEF(TRANSFORM, ENTITY, "transform")
KERNEL_ENTITY_DEF(BODY, ENTITY, "body")
KERNEL_ENTITY_DEF(LUMP, ENTITY, "lump")
KERNEL_ENTITY_DEF(SHELL, ENTITY, "shell")
KERNEL_ENTITY_DEF(FACE, ENTITY, "face")
KERNEL_ENTITY_DEF(LOOP, ENTITY, "loop")
KERNEL_ENTITY_DEF(COEDGE, ENTITY, "coedge")
KERNEL_ENTITY_DEF(EDGE, ENTITY, "edge")
KERNEL_ENTITY_DEF(VERTEX, ENTITY, "vertex")
KERNEL_ENTITY_DEF(WIRE, ENTITY, "wire")

namespace {
// Replaces a use-counted reference: the new one takes a use before the old one drops its own.
template <class G> void Reuse(G*& slot, G* next) {
    if (next) next->add();
    G* old = slot;
    slot = next;
    if (old) old->remove();
}
// Takes a use of a geometry pointer copied from an original.
template <class G> void UseMapped(G*& slot, const copy_map& map) {
    slot = map.map(slot);
    if (slot) slot->add();
}
}  // namespace

bool is_planar_face(const FACE* f) { return f && is_PLANE(f->geometry()); }

// ---- TRANSFORM ---------------------------------------------------------------------------------------------
TRANSFORM::TRANSFORM() = default;
TRANSFORM::TRANSFORM(const transf& t) : t_(t) {}
void TRANSFORM::set_transform(const transf& t) {
    backup();
    t_ = t;
}
void TRANSFORM::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    for (int r = 0; r < 3; ++r) d.vec("row", vector(t_.element(r, 0), t_.element(r, 1), t_.element(r, 2)));
    d.vec("move", t_.translation());
}

// ---- BODY --------------------------------------------------------------------------------------------------
BODY::BODY() = default;
BODY::BODY(LUMP* first_lump) : lump_(first_lump) {
    for (LUMP* l = first_lump; l; l = l->next()) l->set_body(this);
}
BODY::BODY(WIRE* first_wire) : wire_(first_wire) {
    for (WIRE* w = first_wire; w; w = w->next()) w->set_owner(this);
}
void BODY::set_lump(LUMP* l) { backup(); lump_ = l; }
void BODY::set_wire(WIRE* w) { backup(); wire_ = w; }
void BODY::set_transform(TRANSFORM* t) { backup(); Reuse(transform_, t); }
void BODY::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    for (LUMP* l = lump_; l; l = l->next()) list.add(l);
    for (WIRE* w = wire_; w; w = w->next()) list.add(w);
    if (transform_) list.add(transform_);
    ENTITY::copy_scan(list, reason, skip);
}
void BODY::fix_pointers(const copy_map& map) {
    lump_ = map.map(lump_);
    wire_ = map.map(wire_);
    UseMapped(transform_, map);
    ENTITY::fix_pointers(map);
}
void BODY::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("lump", lump_);
    d.ref("wire", wire_);
    d.ref("transform", transform_);
}

// ---- LUMP --------------------------------------------------------------------------------------------------
LUMP::LUMP() = default;
LUMP::LUMP(SHELL* first_shell, LUMP* next) : next_(next), shell_(first_shell) {
    for (SHELL* s = first_shell; s; s = s->next()) s->set_lump(this);
}
ENTITY* LUMP::owner() const { return body_; }
void LUMP::set_next(LUMP* l) { backup(); next_ = l; }
void LUMP::set_shell(SHELL* s) { backup(); shell_ = s; }
void LUMP::set_body(BODY* b) { backup(); body_ = b; }
void LUMP::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    for (SHELL* s = shell_; s; s = s->next()) list.add(s);
    ENTITY::copy_scan(list, reason, skip);
}
void LUMP::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    shell_ = map.map(shell_);
    body_ = map.map(body_);
    ENTITY::fix_pointers(map);
}
void LUMP::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("shell", shell_);
    d.ref("body", body_);
}

// ---- SHELL -------------------------------------------------------------------------------------------------
SHELL::SHELL() = default;
SHELL::SHELL(FACE* first_face, SUBSHELL*, SHELL* next) : next_(next), face_(first_face) {
    for (FACE* f = first_face; f; f = f->next()) f->set_shell(this);
}
SHELL::SHELL(WIRE* first_wire, SUBSHELL*, SHELL* next) : next_(next), wire_(first_wire) {
    for (WIRE* w = first_wire; w; w = w->next()) w->set_owner(this);
}
ENTITY* SHELL::owner() const { return lump_; }
void SHELL::set_next(SHELL* s) { backup(); next_ = s; }
void SHELL::set_face(FACE* f) { backup(); face_ = f; }
void SHELL::set_wire(WIRE* w) { backup(); wire_ = w; }
void SHELL::set_lump(LUMP* l) { backup(); lump_ = l; }
void SHELL::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    for (FACE* f = face_; f; f = f->next()) list.add(f);
    for (WIRE* w = wire_; w; w = w->next()) list.add(w);
    ENTITY::copy_scan(list, reason, skip);
}
void SHELL::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    face_ = map.map(face_);
    wire_ = map.map(wire_);
    lump_ = map.map(lump_);
    ENTITY::fix_pointers(map);
}
void SHELL::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("face", face_);
    d.ref("wire", wire_);
    d.ref("lump", lump_);
}

// ---- FACE --------------------------------------------------------------------------------------------------
FACE::FACE() = default;
FACE::FACE(LOOP* first_loop, FACE* next, SURFACE* geometry, REVBIT sense) : next_(next), loop_(first_loop), sense_(sense) {
    for (LOOP* l = first_loop; l; l = l->next()) l->set_face(this);
    Reuse(geometry_, geometry);
}
ENTITY* FACE::owner() const { return shell_; }
void FACE::set_next(FACE* f) { backup(); next_ = f; }
void FACE::set_loop(LOOP* l) { backup(); loop_ = l; }
void FACE::set_shell(SHELL* s) { backup(); shell_ = s; }
void FACE::set_geometry(SURFACE* s) { backup(); Reuse(geometry_, s); }
void FACE::set_sense(REVBIT s) { backup(); sense_ = s; }
void FACE::set_sides(FACE_SIDES s) { backup(); sides_ = s; }
void FACE::set_cont(FACE_CONT c) { backup(); cont_ = c; }
void FACE::lose() {
    if (is_deleted()) return;
    backup();
    Reuse(geometry_, static_cast<SURFACE*>(nullptr));
    ENTITY::lose();
}
void FACE::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    for (LOOP* l = loop_; l; l = l->next()) list.add(l);
    if (geometry_) list.add(geometry_);
    ENTITY::copy_scan(list, reason, skip);
}
void FACE::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    loop_ = map.map(loop_);
    shell_ = map.map(shell_);
    UseMapped(geometry_, map);
    ENTITY::fix_pointers(map);
}
void FACE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("loop", loop_);
    d.ref("shell", shell_);
    d.ref("surface", geometry_);
    d.integer("sense", sense_);
    d.integer("sides", sides_);
    if (cont_ != BOTH_OUTSIDE) d.integer("cont", cont_);
}

// ---- LOOP --------------------------------------------------------------------------------------------------
LOOP::LOOP() = default;
LOOP::LOOP(COEDGE* start, LOOP* next) : next_(next), start_(start) {
    COEDGE* c = start;
    do {
        if (!c) break;
        c->set_owner(this);
        c = c->next();
    } while (c != start);
}
ENTITY* LOOP::owner() const { return face_; }
void LOOP::set_next(LOOP* l) { backup(); next_ = l; }
void LOOP::set_start(COEDGE* c) { backup(); start_ = c; }
void LOOP::set_face(FACE* f) { backup(); face_ = f; }
void LOOP::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    COEDGE* c = start_;
    while (c && list.lookup(c) < 0) {
        list.add(c);
        c = c->next();
    }
    ENTITY::copy_scan(list, reason, skip);
}
void LOOP::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    start_ = map.map(start_);
    face_ = map.map(face_);
    ENTITY::fix_pointers(map);
}
void LOOP::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("start", start_);
    d.ref("face", face_);
}

// ---- COEDGE ------------------------------------------------------------------------------------------------
COEDGE::COEDGE() = default;
COEDGE::COEDGE(EDGE* edge, REVBIT sense, COEDGE* previous, COEDGE* next)
    : next_(next), previous_(previous), edge_(edge), sense_(sense) {
    if (previous) previous->set_next(this);
    if (next) next->set_previous(this);
    if (!edge) return;
    COEDGE* first = edge->coedge();
    if (!first) {
        edge->set_coedge(this);
        return;
    }
    // Join the partner ring after its last member.
    COEDGE* last = first;
    while (last->partner() && last->partner() != first) last = last->partner();
    last->set_partner(this);
    partner_ = first;
}
LOOP* COEDGE::loop() const { return is_LOOP(owner_) ? static_cast<LOOP*>(owner_) : nullptr; }
WIRE* COEDGE::wire() const { return is_WIRE(owner_) ? static_cast<WIRE*>(owner_) : nullptr; }
VERTEX* COEDGE::start() const { return edge_ ? (sense_ == FORWARD ? edge_->start() : edge_->end()) : nullptr; }
VERTEX* COEDGE::end() const { return edge_ ? (sense_ == FORWARD ? edge_->end() : edge_->start()) : nullptr; }
void COEDGE::set_next(COEDGE* c) { backup(); next_ = c; }
void COEDGE::set_previous(COEDGE* c) { backup(); previous_ = c; }
void COEDGE::set_partner(COEDGE* c) { backup(); partner_ = c; }
void COEDGE::set_edge(EDGE* e) { backup(); edge_ = e; }
void COEDGE::set_sense(REVBIT s) { backup(); sense_ = s; }
void COEDGE::set_owner(ENTITY* o) { backup(); owner_ = o; }
void COEDGE::set_geometry(PCURVE* p) { backup(); Reuse(geometry_, p); }
void COEDGE::lose() {
    if (is_deleted()) return;
    backup();
    // Leave the partner ring and the edge.
    if (partner_) {
        COEDGE* before = partner_;
        while (before->partner() && before->partner() != this) before = before->partner();
        if (before->partner() == this) before->set_partner(partner_ == before ? nullptr : partner_);
    }
    if (edge_ && edge_->coedge() == this) edge_->set_coedge(partner_ != this ? partner_ : nullptr);
    partner_ = nullptr;
    Reuse(geometry_, static_cast<PCURVE*>(nullptr));
    ENTITY::lose();
}
void COEDGE::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    if (edge_) list.add(edge_);
    if (geometry_) list.add(geometry_);
    ENTITY::copy_scan(list, reason, skip);
}
void COEDGE::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    previous_ = map.map(previous_);
    partner_ = map.map(partner_);
    edge_ = map.map(edge_);
    owner_ = map(owner_);
    UseMapped(geometry_, map);
    ENTITY::fix_pointers(map);
}
void COEDGE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("previous", previous_);
    d.ref("partner", partner_);
    d.ref("edge", edge_);
    d.integer("sense", sense_);
    d.ref("owner", owner_);
    d.ref("pcurve", geometry_);
}

// ---- EDGE --------------------------------------------------------------------------------------------------
EDGE::EDGE() = default;
EDGE::EDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense, EDGE_cvty convexity)
    : start_(start), end_(end), sense_(sense), convexity_(convexity) {
    if (start && !start->edge()) start->set_edge(this);
    if (end && !end->edge()) end->set_edge(this);
    Reuse(geometry_, geometry);
}
position EDGE::start_pos() const { return start_ && start_->geometry() ? start_->geometry()->coords() : position(); }
position EDGE::end_pos() const { return end_ && end_->geometry() ? end_->geometry()->coords() : position(); }
double EDGE::start_param() const { return param_range().start_pt(); }
double EDGE::end_param() const { return param_range().end_pt(); }
interval EDGE::param_range() const {
    if (!range_.empty() || !geometry_) return range_;
    // Parameters run along the edge: a reversed edge runs the curve backwards, so its parameters are negated.
    const curve& c = geometry_->equation();
    const double sign = sense_ == FORWARD ? 1.0 : -1.0;
    double a = sign * c.param(start_pos()), b = sign * c.param(end_pos());
    const double period = c.param_period();
    if (period > 0) {
        while (b <= a + resnor) b += period;  // a closed edge runs the whole period
    }
    return interval(a, b);
}
void EDGE::set_start(VERTEX* v) { backup(); start_ = v; }
void EDGE::set_end(VERTEX* v) { backup(); end_ = v; }
void EDGE::set_coedge(COEDGE* c) { backup(); coedge_ = c; }
void EDGE::set_geometry(CURVE* c) { backup(); Reuse(geometry_, c); }
void EDGE::set_sense(REVBIT s) { backup(); sense_ = s; }
void EDGE::set_param_range(const interval& r) { backup(); range_ = r; }
void EDGE::set_convexity(EDGE_cvty c) { backup(); convexity_ = c; }
void EDGE::lose() {
    if (is_deleted()) return;
    backup();
    Reuse(geometry_, static_cast<CURVE*>(nullptr));
    ENTITY::lose();
}
void EDGE::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    if (start_) list.add(start_);
    if (end_) list.add(end_);
    if (geometry_) list.add(geometry_);
    ENTITY::copy_scan(list, reason, skip);
}
void EDGE::fix_pointers(const copy_map& map) {
    start_ = map.map(start_);
    end_ = map.map(end_);
    coedge_ = map.map(coedge_);
    UseMapped(geometry_, map);
    ENTITY::fix_pointers(map);
}
void EDGE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("start", start_);
    d.ref("end", end_);
    d.ref("coedge", coedge_);
    d.ref("curve", geometry_);
    d.integer("sense", sense_);
    d.integer("convexity", convexity_);
    if (!range_.empty()) {
        d.real("t0", range_.start_pt());
        d.real("t1", range_.end_pt());
    }
}

// ---- VERTEX ------------------------------------------------------------------------------------------------
VERTEX::VERTEX() = default;
VERTEX::VERTEX(APOINT* point) { Reuse(geometry_, point); }
void VERTEX::set_edge(EDGE* e) { backup(); edge_ = e; }
void VERTEX::set_geometry(APOINT* p) { backup(); Reuse(geometry_, p); }
void VERTEX::lose() {
    if (is_deleted()) return;
    backup();
    Reuse(geometry_, static_cast<APOINT*>(nullptr));
    ENTITY::lose();
}
void VERTEX::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    if (geometry_) list.add(geometry_);
    ENTITY::copy_scan(list, reason, skip);
}
void VERTEX::fix_pointers(const copy_map& map) {
    edge_ = map.map(edge_);
    UseMapped(geometry_, map);
    ENTITY::fix_pointers(map);
}
void VERTEX::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("edge", edge_);
    d.ref("point", geometry_);
}

// ---- WIRE --------------------------------------------------------------------------------------------------
WIRE::WIRE() = default;
WIRE::WIRE(COEDGE* first, WIRE* next) : next_(next), coedge_(first) {
    COEDGE* c = first;
    while (c) {
        c->set_owner(this);
        c = c->next();
        if (c == first) break;
    }
}
BODY* WIRE::body() const { return is_BODY(owner_) ? static_cast<BODY*>(owner_) : nullptr; }
SHELL* WIRE::shell() const { return is_SHELL(owner_) ? static_cast<SHELL*>(owner_) : nullptr; }
void WIRE::set_next(WIRE* w) { backup(); next_ = w; }
void WIRE::set_coedge(COEDGE* c) { backup(); coedge_ = c; }
void WIRE::set_owner(ENTITY* o) { backup(); owner_ = o; }
void WIRE::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    // A wire's coedges run both ways from its first one and may end without closing.
    for (COEDGE* c = coedge_; c && list.lookup(c) < 0; c = c->next()) list.add(c);
    for (COEDGE* c = coedge_ ? coedge_->previous() : nullptr; c && list.lookup(c) < 0; c = c->previous()) list.add(c);
    ENTITY::copy_scan(list, reason, skip);
}
void WIRE::fix_pointers(const copy_map& map) {
    next_ = map.map(next_);
    coedge_ = map.map(coedge_);
    owner_ = map(owner_);
    ENTITY::fix_pointers(map);
}
void WIRE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("next", next_);
    d.ref("coedge", coedge_);
    d.ref("owner", owner_);
}
