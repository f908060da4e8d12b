// Entity checks. See EntityCheck.h.
#include "platform/kernel/EntityCheck.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Faceter.h"
#include "platform/kernel/ShapeConvert.h"

#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BOPAlgo_CheckResult.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <vector>

check_status_list* check_status_list::add(check_status_list* list, check_status s) {
    if (!list) return new check_status_list(s);
    check_status_list* l = list;
    while (true) {
        if (l->status_ == s) return list;
        if (!l->next_) break;
        l = l->next_;
    }
    l->next_ = new check_status_list(s);
    return list;
}
bool check_status_list::holds(check_status s) const {
    for (const check_status_list* l = this; l; l = l->next_)
        if (l->status_ == s) return true;
    return false;
}

namespace {

// Distinct interior knots with their multiplicities.
std::vector<std::pair<double, int>> InteriorKnots(const double* k, int nk, int degree, int n) {
    std::vector<std::pair<double, int>> out;
    const double lo = k[degree], hi = k[n];
    for (int i = degree + 1; i < n; ++i) {
        if (k[i] <= lo + resnor || k[i] >= hi - resnor) continue;
        if (!out.empty() && std::fabs(out.back().first - k[i]) <= resnor) ++out.back().second;
        else out.emplace_back(k[i], 1);
    }
    (void)nk;
    return out;
}

bool SameDirection(const vector& a, const vector& b) {
    const double la = a.len(), lb = b.len();
    if (la < 1e-14 || lb < 1e-14) return true;
    const vector x = a / la, y = b / lb;
    return (x % y) > 0 && (x * y).len() < 1e-6;
}

vector Curvature(const vector& d, const vector& dd) {
    const double l = d.len();
    if (l < 1e-14) return vector(0, 0, 0);
    return (d * dd) / (l * l * l);
}

}  // namespace

check_status_list* check_bs3_curve(bs3_curve cur, check_status_list* list) {
    if (!cur) return check_status_list::add(list, check_no_equation);
    int dim, p, n, nk;
    logical rat;
    position* pts;
    double *w, *k;
    bs3_curve_to_array(cur, dim, p, rat, n, pts, w, nk, k);
    bool coincident = false;
    for (int i = 0; i + 1 < n; ++i)
        if ((pts[i + 1] - pts[i]).len() < resabs) coincident = true;
    if (coincident) list = check_status_list::add(list, check_coincident);
    const interval r = bs3_curve_range(cur);
    const bool meet = (bs3_curve_position(r.start_pt(), cur) - bs3_curve_position(r.end_pt(), cur)).len() < resabs;
    if (meet != static_cast<bool>(bs3_curve_closed(cur))) list = check_status_list::add(list, check_bad_closure);
    const double eps = 1e-9 * std::fmax(r.length(), 1.0);
    for (const auto& [t, m] : InteriorKnots(k, nk, p, n)) {
        position pl, pr;
        vector dl[2], dr[2];
        bs3_curve_evaluate(t - eps, cur, pl, dl, 2);
        bs3_curve_evaluate(t + eps, cur, pr, dr, 2);
        if ((pl - pr).len() > resabs) list = check_status_list::add(list, check_non_G0);
        else if (m >= p && !SameDirection(dl[0], dr[0])) list = check_status_list::add(list, check_non_G1);
        else if (m == p - 1 && p >= 2) {
            const vector kl = Curvature(dl[0], dl[1]), kr = Curvature(dr[0], dr[1]);
            if ((kl - kr).len() > 1e-6 * std::fmax(1.0, kl.len())) list = check_status_list::add(list, check_non_G2);
        }
    }
    if (!coincident) {
        for (int i = 0; i <= 8 * n; ++i) {
            const double t = r.start_pt() + r.length() * i / (8.0 * n);
            if (bs3_curve_deriv(t, cur).len() < resabs * 1e-3) {
                list = check_status_list::add(list, check_irregular);
                break;
            }
        }
    }
    delete[] pts;
    delete[] w;
    delete[] k;
    return list;
}

check_status_list* check_bs3_surface(bs3_surface sur, check_status_list* list) {
    if (!sur) return check_status_list::add(list, check_no_equation);
    int dim, fu, fv, pu, pv, nu, nv, du, nuk, dv, nvk;
    logical ru, rv;
    position* pts;
    double *w, *uk, *vk;
    bs3_surface_to_array(sur, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    auto at = [&](int i, int j) { return pts[i * nv + j]; };
    // Coincident neighbours, except along a row that collapses to a point as a whole (a pole).
    bool coincident = false;
    for (int i = 0; i < nu; ++i) {
        bool pole = true;
        for (int j = 0; j + 1 < nv; ++j) pole = pole && (at(i, j + 1) - at(i, j)).len() < resabs;
        for (int j = 0; j + 1 < nv && !pole; ++j)
            if ((at(i, j + 1) - at(i, j)).len() < resabs) coincident = true;
    }
    for (int j = 0; j < nv; ++j) {
        bool pole = true;
        for (int i = 0; i + 1 < nu; ++i) pole = pole && (at(i + 1, j) - at(i, j)).len() < resabs;
        for (int i = 0; i + 1 < nu && !pole; ++i)
            if ((at(i + 1, j) - at(i, j)).len() < resabs) coincident = true;
    }
    if (coincident) list = check_status_list::add(list, check_coincident);
    const interval ur = bs3_surface_range_u(sur), vr = bs3_surface_range_v(sur);
    auto P = [&](double u, double v) { return bs3_surface_position(par_pos(u, v), sur); };
    bool meet_u = true, meet_v = true;
    for (int s = 0; s <= 4; ++s) {
        const double v = vr.start_pt() + vr.length() * s / 4, u = ur.start_pt() + ur.length() * s / 4;
        meet_u = meet_u && (P(ur.start_pt(), v) - P(ur.end_pt(), v)).len() < resabs;
        meet_v = meet_v && (P(u, vr.start_pt()) - P(u, vr.end_pt())).len() < resabs;
    }
    if (meet_u != (bs3_surface_form_u(sur) != bs3_open) || meet_v != (bs3_surface_form_v(sur) != bs3_open))
        list = check_status_list::add(list, check_bad_closure);
    // Knot lines: across each, compare positions, then normals where only positional continuity is built in.
    auto across = [&](double t, int m, int degree, bool in_u) {
        const interval& other = in_u ? vr : ur;
        const double eps = 1e-9 * std::fmax((in_u ? ur : vr).length(), 1.0);
        for (int s = 1; s < 8; ++s) {
            const double o = other.start_pt() + other.length() * s / 8;
            const par_pos a = in_u ? par_pos(t - eps, o) : par_pos(o, t - eps);
            const par_pos b = in_u ? par_pos(t + eps, o) : par_pos(o, t + eps);
            position pa, pb;
            vector da[2], db[2];
            bs3_surface_eval(a, sur, pa, da, nullptr);
            bs3_surface_eval(b, sur, pb, db, nullptr);
            if ((pa - pb).len() > resabs) return check_non_G0;
            if (m >= degree && !SameDirection(da[0] * da[1], db[0] * db[1])) return check_non_G1;
        }
        return check_irregular;  // nothing found
    };
    for (const auto& [t, m] : InteriorKnots(uk, nuk, du, nu)) {
        const check_status s = across(t, m, du, true);
        if (s != check_irregular) list = check_status_list::add(list, s);
    }
    for (const auto& [t, m] : InteriorKnots(vk, nvk, dv, nv)) {
        const check_status s = across(t, m, dv, false);
        if (s != check_irregular) list = check_status_list::add(list, s);
    }
    if (!coincident) {
        // A vanishing normal inside the surface (poles on its boundary rows are allowed).
        for (int i = 1; i < 8; ++i)
            for (int j = 1; j < 8; ++j) {
                const par_pos uv(ur.start_pt() + ur.length() * i / 8, vr.start_pt() + vr.length() * j / 8);
                position p;
                vector d[2];
                bs3_surface_eval(uv, sur, p, d, nullptr);
                if ((d[0] * d[1]).len() < 1e-14) {
                    list = check_status_list::add(list, check_irregular);
                    i = j = 8;
                }
            }
    }
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    return list;
}

namespace {

check_status_list* CheckSurface(const SURFACE* s, check_status_list* list) {
    if (!s) return check_status_list::add(list, check_no_equation);
    const surface& eq = s->equation();
    if (const spline* sp = dynamic_cast<const spline*>(&eq)) return check_bs3_surface(sp->sur(), list);
    bool degenerate = false;
    if (const cone* c = dynamic_cast<const cone*>(&eq)) degenerate = c->base.major_axis.len() < resabs;
    if (const sphere* sp = dynamic_cast<const sphere*>(&eq)) degenerate = std::fabs(sp->radius) < resabs;
    if (const torus* t = dynamic_cast<const torus*>(&eq)) degenerate = std::fabs(t->minor_radius) < resabs;
    return degenerate ? check_status_list::add(list, check_irregular) : list;
}

check_status_list* CheckCurve(const CURVE* c, check_status_list* list) {
    if (!c) return check_status_list::add(list, check_no_equation);
    const curve& eq = c->equation();
    if (const intcurve* ic = dynamic_cast<const intcurve*>(&eq)) return check_bs3_curve(ic->cur(), list);
    if (const ellipse* el = dynamic_cast<const ellipse*>(&eq))
        if (el->major_axis.len() < resabs || std::fabs(el->radius_ratio) < resnor)
            return check_status_list::add(list, check_irregular);
    return list;
}

void Report(FILE* f, const ENTITY* e, const char* what) {
    if (f) std::fprintf(f, "%s %ld: %s\n", e->type_name(), e->id(), what);
}

const char* Text(check_status s) {
    switch (s) {
    case check_irregular: return "irregular curve or surface";
    case check_self_intersects: return "self-intersection";
    case check_bad_closure: return "closure flag does not match the geometry";
    case check_no_equation: return "no geometry";
    case check_coincident: return "coincident control points";
    case check_non_G0: return "position discontinuity";
    case check_non_G1: return "tangent discontinuity";
    case check_non_G2: return "curvature discontinuity";
    case check_invalid_topology: return "invalid shape";
    }
    return "";
}

BODY* BodyOf(ENTITY* e) {
    while (e && !is_BODY(e)) e = e->owner();
    return static_cast<BODY*>(e);
}

}  // namespace

outcome api_check_face(FACE* face, check_status_list*& list) {
    API_BEGIN
        if (!face) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (!is_FACE(face)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        check_status_list* found = CheckSurface(face->geometry(), nullptr);
        if (found) {
            for (check_status_list* l = found; l; l = l->next()) list = check_status_list::add(list, l->status());
            delete found;
            result = outcome(geom_message(GEOM_CHECK_PROBLEMS));
        }
    API_END
    return result;
}

outcome api_check_edge(EDGE* edge, check_status_list*& list) {
    API_BEGIN
        if (!edge) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (!is_EDGE(edge)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        check_status_list* found = CheckCurve(edge->geometry(), nullptr);
        if (found) {
            for (check_status_list* l = found; l; l = l->next()) list = check_status_list::add(list, l->status());
            delete found;
            result = outcome(geom_message(GEOM_CHECK_PROBLEMS));
        }
    API_END
    return result;
}

outcome api_check_wire_self_inters(WIRE* wire) {
    API_BEGIN
        if (!wire) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (!is_WIRE(wire)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        BODY* body = BodyOf(wire);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        shape_convert::guarded([&] {
            kernel_check_interrupt("api_check_wire_self_inters");
            const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
            ENTITY_LIST edges;
            api_get_edges(wire, edges);
            TopoDS_Compound c;
            BRep_Builder b;
            b.MakeCompound(c);
            for (int i = 0; i < edges.count(); ++i)
                if (const TopoDS_Shape* s = bs.shape_of(edges[i])) b.Add(c, *s);
            if (body_build::has_self_crossings(c)) sys_error(geom_message(GEOM_WIRE_SELF_INTERSECTS));
        });
    API_END
    return result;
}

outcome api_check_entity(ENTITY* e, ENTITY_LIST* bad, FILE* report) {
    API_BEGIN
        if (!e) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        kernel_check_interrupt("api_check_entity");
        auto note = [&](ENTITY* x, check_status s) {
            if (bad) bad->add(x);
            Report(report, x, Text(s));
        };
        ENTITY_LIST faces, edges;
        api_get_faces(e, faces);
        api_get_edges(e, edges);
        for (int i = 0; i < faces.count(); ++i) {
            check_status_list* l = CheckSurface(static_cast<FACE*>(faces[i])->geometry(), nullptr);
            for (check_status_list* x = l; x; x = x->next()) note(faces[i], x->status());
            delete l;
        }
        for (int i = 0; i < edges.count(); ++i) {
            check_status_list* l = CheckCurve(static_cast<EDGE*>(edges[i])->geometry(), nullptr);
            for (check_status_list* x = l; x; x = x->next()) note(edges[i], x->status());
            delete l;
        }
        BODY* body = BodyOf(e);
        if (body && faces.count() > 0) {
            try {
                shape_convert::guarded([&] {
                    const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
                    BRepCheck_Analyzer analyzer(bs.shape());
                    if (!analyzer.IsValid()) {
                        bool named = false;
                        for (int i = 0; i < faces.count(); ++i) {
                            const TopoDS_Shape* s = bs.shape_of(faces[i]);
                            if (!s) continue;
                            const Handle(BRepCheck_Result) r = analyzer.Result(*s);
                            if (!r.IsNull() && !r->Status().IsEmpty() && r->Status().First() != BRepCheck_NoError) {
                                note(faces[i], check_invalid_topology);
                                named = true;
                            }
                        }
                        if (!named) note(body, check_invalid_topology);
                    }
                    BOPAlgo_ArgumentAnalyzer ana;
                    ana.SetShape1(bs.shape());
                    ana.ArgumentTypeMode() = Standard_False;
                    ana.SelfInterMode() = Standard_True;
                    ana.Perform();
                    if (ana.HasFaulty()) {
                        bool named = false;
                        for (const BOPAlgo_CheckResult& r : ana.GetCheckResult())
                            for (const TopoDS_Shape& s : r.GetFaultyShapes1())
                                for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
                                    if (ENTITY* f = bs.entity_of(x.Current())) {
                                        note(f, check_self_intersects);
                                        named = true;
                                    }
                        if (!named) note(body, check_self_intersects);
                    }
                });
            } catch (const kernel_error& err) {
                // A body the bridge cannot take yet is checked by the layer's own checks alone.
                if (err.number() != geom_message(GEOM_NOT_CONVERTED) && err.number() != geom_message(GEOM_NO_SURFACE))
                    throw;
            }
        }
    API_END
    return result;
}
