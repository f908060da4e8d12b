// Edges and wire bodies, built and edited in the entity graph itself. See Wires.h.
#include "platform/kernel/Wires.h"

#include "platform/kernel/BodyBuilding.h"

#include <cmath>
#include <set>
#include <vector>

using namespace body_build;

namespace {

VERTEX* NewVertex(const position& p) { return new VERTEX(new APOINT(p)); }

// A geometry entity holding a copy of the equation.
CURVE* CurveEntity(const curve& c) {
    if (auto* s = dynamic_cast<const straight*>(&c)) return new STRAIGHT(s->root_point, s->direction);
    if (auto* e = dynamic_cast<const ellipse*>(&c)) return new ELLIPSE(e->centre, e->normal, e->major_axis, e->radius_ratio);
    if (auto* i = dynamic_cast<const intcurve*>(&c)) return new INTCURVE(*i);
    sys_error(geom_message(GEOM_NOT_CONVERTED));
}

bool Near(const position& a, const position& b) { return (a - b).len() <= resabs; }

// Replaces `old` by `by` at the end of the edge where it sits; `old` goes when no other edge holds it.
void ShareVertex(EDGE* e, VERTEX* old, VERTEX* by) {
    if (old == by) return;
    if (e->start() == old) e->set_start(by);
    if (e->end() == old) e->set_end(by);
    if (!by->edge()) by->set_edge(e);
    if (old->edge() == e) old->lose();
}

// The coedges of a wire from its first one, in order (a closed ring once round).
std::vector<COEDGE*> Chain(WIRE* w) {
    std::vector<COEDGE*> out;
    std::set<COEDGE*> seen;
    for (COEDGE* c = w->coedge(); c && !seen.count(c); c = c->next()) {
        seen.insert(c);
        out.push_back(c);
    }
    return out;
}

bool Closed(const std::vector<COEDGE*>& chain) { return !chain.empty() && chain.back()->next() == chain.front(); }

void ReverseWire(WIRE* w) {
    const std::vector<COEDGE*> chain = Chain(w);
    if (chain.empty()) return;
    const bool closed = Closed(chain);
    for (COEDGE* c : chain) {
        COEDGE* n = c->next();
        c->set_next(c->previous());
        c->set_previous(n);
        c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
    }
    if (!closed) w->set_coedge(chain.back());
}

// Links coedges made for the edges (with the given senses) into a chain, closed when asked; answers the first.
COEDGE* LinkChain(const std::vector<EDGE*>& edges, const std::vector<REVBIT>& senses, bool closed) {
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (size_t i = 0; i < edges.size(); ++i) {
        COEDGE* c = new COEDGE(edges[i], senses[i], prev, nullptr);
        if (!first) first = c;
        prev = c;
    }
    if (closed && first) {
        prev->set_next(first);
        first->set_previous(prev);
    }
    return first;
}

void AddWire(BODY* body, WIRE* w) {
    if (!body->wire()) {
        body->set_wire(w);
    } else {
        WIRE* last = body->wire();
        while (last->next()) last = last->next();
        last->set_next(w);
    }
    w->set_owner(body);
}

WIRE* CheckWire(ENTITY* e) {
    check_alive(e);
    if (!is_WIRE(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<WIRE*>(e);
}

}  // namespace

outcome api_mk_ed_line(const position& start, const position& end, EDGE*& edge) {
    API_BEGIN
        if ((end - start).len() <= resabs) sys_error(geom_message(GEOM_DEGENERATE));
        edge = new EDGE(NewVertex(start), NewVertex(end), new STRAIGHT(start, normalise(end - start)), FORWARD);
    API_END
    return result;
}

outcome api_mk_ed_bs3_curve(bs3_curve cur, EDGE*& edge) {
    API_BEGIN
        if (!cur) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        const interval r = bs3_curve_range(cur);
        const position a = bs3_curve_position(r.start_pt(), cur), b = bs3_curve_position(r.end_pt(), cur);
        VERTEX* v0 = NewVertex(a);
        VERTEX* v1 = Near(a, b) ? v0 : NewVertex(b);
        EDGE* e = new EDGE(v0, v1, new INTCURVE(intcurve(bs3_curve_copy(cur), 0, nullptr, nullptr, nullptr, nullptr)),
                           FORWARD);
        e->set_param_range(r);
        edge = e;
    API_END
    return result;
}

outcome api_curve_arc_3pt(const position& p1, const position& p2, const position& p3, logical full, EDGE*& edge) {
    API_BEGIN
        // The circle's centre: where the perpendicular bisectors of p1p2 and p2p3 meet in their plane.
        const vector a = p2 - p1, b = p3 - p2, n = a * b;
        if (n.len() <= resabs * std::max(a.len(), b.len())) sys_error(geom_message(GEOM_DEGENERATE));
        const vector u = p1 - p3, w = p2 - p3;  // centre = p3 + ((|u|² w - |w|² u) × (u × w)) / (2 |u × w|²)
        const vector uw = u * w;
        const position centre = p3 + (1.0 / (2 * (uw % uw))) * (((u % u) * w - (w % w) * u) * uw);
        VERTEX* v0 = NewVertex(p1);
        VERTEX* v1 = full ? v0 : NewVertex(p3);
        edge = new EDGE(v0, v1, new ELLIPSE(centre, normalise(n), p1 - centre, 1.0), FORWARD);
    API_END
    return result;
}

outcome api_edge(EDGE* in_edge, EDGE*& out_edge) {
    API_BEGIN
        check_edge(in_edge);
        if (!in_edge->geometry() || !in_edge->start() || !in_edge->end()) sys_error(geom_message(GEOM_NOT_CONVERTED));
        VERTEX* v0 = NewVertex(in_edge->start_pos());
        VERTEX* v1 = in_edge->start() == in_edge->end() ? v0 : NewVertex(in_edge->end_pos());
        EDGE* e = new EDGE(v0, v1, CurveEntity(in_edge->geometry()->equation()), in_edge->sense());
        if (in_edge->has_param_range()) e->set_param_range(in_edge->param_range());
        out_edge = e;
    API_END
    return result;
}

outcome api_make_ewire(int n_edges, EDGE* edges[], BODY*& body) {
    API_BEGIN
        if (n_edges < 1 || !edges) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        std::vector<EDGE*> list(edges, edges + n_edges);
        for (EDGE* e : list) {
            check_edge(e);
            if (e->coedge() || !e->start() || !e->end()) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        }
        std::vector<REVBIT> senses(list.size(), FORWARD);
        auto start_of = [&](size_t i) { return senses[i] == FORWARD ? list[i]->start() : list[i]->end(); };
        auto end_of = [&](size_t i) { return senses[i] == FORWARD ? list[i]->end() : list[i]->start(); };
        auto pos = [](VERTEX* v) { return v->geometry()->coords(); };
        if (list.size() > 1) {
            // The first edge runs towards the second.
            const bool meets = Near(pos(list[0]->end()), pos(list[1]->start())) || Near(pos(list[0]->end()), pos(list[1]->end()));
            if (!meets) senses[0] = REVERSED;
        }
        for (size_t i = 1; i < list.size(); ++i) {
            VERTEX* joint = end_of(i - 1);
            if (Near(pos(list[i]->start()), pos(joint))) senses[i] = FORWARD;
            else if (Near(pos(list[i]->end()), pos(joint))) senses[i] = REVERSED;
            else sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            ShareVertex(list[i], start_of(i), joint);
        }
        const bool closed = list.size() > 1 ? Near(pos(end_of(list.size() - 1)), pos(start_of(0)))
                                            : list[0]->start() == list[0]->end();
        if (closed && list.size() > 1) ShareVertex(list.back(), end_of(list.size() - 1), start_of(0));
        body = new BODY(new WIRE(LinkChain(list, senses, closed), nullptr));
    API_END
    return result;
}

outcome api_build_wire(BODY* in_body, logical closed, int n, const position pts[], curve* const cur[], BODY*& body) {
    API_BEGIN
        if (in_body) check_body(in_body);
        const int segments = closed ? n : n - 1;
        if (!pts || segments < 1 || (closed && n < 2)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        std::vector<VERTEX*> verts;
        for (int i = 0; i < n; ++i) verts.push_back(NewVertex(pts[i]));
        std::vector<EDGE*> edges;
        for (int i = 0; i < segments; ++i) {
            const position& a = pts[i];
            const position& b = pts[(i + 1) % n];
            CURVE* c = cur && cur[i] ? CurveEntity(*cur[i]) : nullptr;
            if (!c) {
                if (Near(a, b)) sys_error(geom_message(GEOM_DEGENERATE));
                c = new STRAIGHT(a, normalise(b - a));
            }
            edges.push_back(new EDGE(verts[i], verts[(i + 1) % n], c, FORWARD));
        }
        WIRE* w = new WIRE(LinkChain(edges, std::vector<REVBIT>(edges.size(), FORWARD), closed), nullptr);
        if (in_body) {
            AddWire(in_body, w);
            body = in_body;
        } else {
            body = new BODY(w);
        }
    API_END
    return result;
}

outcome api_reverse_wire(WIRE* wire) {
    API_BEGIN
        ReverseWire(CheckWire(wire));
    API_END
    return result;
}

outcome api_reverse_wire(BODY* wire_body) {
    API_BEGIN
        check_body(wire_body);
        if (!wire_body->wire()) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        for (WIRE* w = wire_body->wire(); w; w = w->next()) ReverseWire(w);
    API_END
    return result;
}

outcome api_clean_wire(BODY* wire_body) {
    API_BEGIN
        check_body(wire_body);
        for (WIRE* w = wire_body->wire(); w; w = w->next()) {
            // Drops coedge c from its wire, the neighbours meeting at c's start vertex.
            auto drop = [&](COEDGE* c, VERTEX* keep, VERTEX* gone) {
                COEDGE* p = c->previous();
                COEDGE* n = c->next();
                if (p == c) p = n = nullptr;
                if (p) p->set_next(n);
                if (n) n->set_previous(p);
                if (w->coedge() == c) w->set_coedge(n ? n : p);
                EDGE* e = c->edge();
                c->lose();
                e->lose();
                if (n && gone != keep) ShareVertex(n->edge(), gone, keep);
                else if (gone != keep && gone->edge() == e) gone->lose();
                if (keep->edge() == e) keep->set_edge(n ? n->edge() : p ? p->edge() : nullptr);
            };
            for (bool changed = true; changed;) {
                changed = false;
                const std::vector<COEDGE*> chain = Chain(w);
                for (COEDGE* c : chain) {
                    EDGE* e = c->edge();
                    if (chain.size() > 1 && is_STRAIGHT(e->geometry()) && e->start() != e->end() &&
                        Near(e->start_pos(), e->end_pos())) {
                        drop(c, c->start(), c->end());
                        changed = true;
                        break;
                    }
                    COEDGE* n = c->next();
                    if (!n || n == c || n->edge() == e || !is_STRAIGHT(e->geometry()) || !is_STRAIGHT(n->edge()->geometry()))
                        continue;
                    const vector d1 = c->end()->geometry()->coords() - c->start()->geometry()->coords();
                    const vector d2 = n->end()->geometry()->coords() - n->start()->geometry()->coords();
                    if ((normalise(d1) * normalise(d2)).len() > resnor * 1e3 || d1 % d2 <= 0) continue;
                    if (n->end() == c->start()) continue;  // two edges closing a ring on a line: leave them
                    // c takes over n's far vertex; n goes.
                    VERTEX* joint = c->end();
                    VERTEX* far = n->end();
                    if (c->sense() == FORWARD) e->set_end(far);
                    else e->set_start(far);
                    if (e->has_param_range()) e->set_param_range(interval());
                    COEDGE* nn = n->next();
                    c->set_next(nn == n ? nullptr : nn);
                    if (nn && nn != n) nn->set_previous(c);
                    if (w->coedge() == n) w->set_coedge(c);
                    EDGE* ne = n->edge();
                    n->lose();
                    if (far->edge() == ne) far->set_edge(e);
                    ne->lose();
                    joint->lose();
                    changed = true;
                    break;
                }
            }
        }
    API_END
    return result;
}

outcome api_remove_wire_edge(EDGE* edge) {
    API_BEGIN
        check_edge(edge);
        COEDGE* c = edge->coedge();
        WIRE* w = c ? c->wire() : nullptr;
        if (!w || !w->body()) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        BODY* body = w->body();
        const std::vector<COEDGE*> chain = Chain(w);
        const bool closed = Closed(chain);
        COEDGE* p = c->previous() == c ? nullptr : c->previous();
        COEDGE* n = c->next() == c ? nullptr : c->next();
        if (p) p->set_next(nullptr);
        if (n) n->set_previous(nullptr);
        if (!p && !n) {
            c->set_next(nullptr);
            c->set_previous(nullptr);
        }
        if (closed) {
            if (n) w->set_coedge(n);
        } else if (p && n) {
            WIRE* tail = new WIRE(n, w->next());
            w->set_next(tail);
            tail->set_owner(body);
        } else if (n) {
            w->set_coedge(n);
        }
        VERTEX* ends[2] = {edge->start(), edge->end()};
        c->lose();
        edge->lose();
        for (VERTEX* v : ends) {
            if (!v || v->is_deleted()) continue;
            EDGE* other = p && (p->edge()->start() == v || p->edge()->end() == v)   ? p->edge()
                          : n && (n->edge()->start() == v || n->edge()->end() == v) ? n->edge()
                                                                                    : nullptr;
            if (other) {
                if (v->edge() == edge) v->set_edge(other);
            } else {
                v->lose();
            }
        }
        if (!p && !n) {
            w->set_coedge(nullptr);
            check_outcome(api_del_entity(w));
        }
    API_END
    return result;
}

outcome forward_convert_body_wires(BODY* body) {
    API_BEGIN
        check_body(body);
        for (WIRE* w = body->wire(); w; w = w->next())
            for (COEDGE* c : Chain(w)) {
                if (c->sense() == FORWARD) continue;
                EDGE* e = c->edge();
                if (e->coedge() != c || c->partner()) continue;  // an edge other coedges share keeps its way
                const bool ranged = e->has_param_range();
                const interval r = e->param_range();
                VERTEX* s = e->start();
                e->set_start(e->end());
                e->set_end(s);
                e->set_sense(e->sense() == FORWARD ? REVERSED : FORWARD);
                if (ranged) e->set_param_range(interval(-r.end_pt(), -r.start_pt()));
                c->set_sense(FORWARD);
            }
    API_END
    return result;
}
