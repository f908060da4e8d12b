// Spline conversion, simplification and the surface utilities that prepare faces for spline editing: seams
// split, edges split at surface poles, explicit B-spline surfaces of faces over their parameter boxes.
#include "platform/kernel/LawGeometry.h"

#include "platform/kernel/BodyBuilding.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Cone.hxx>
#include <gp_Sphere.hxx>

#include <cmath>
#include <vector>

namespace {

BODY* OwningBody(ENTITY* e) {
    body_build::check_alive(e);
    BODY* b = is_BODY(e) ? static_cast<BODY*>(e) : shape_convert::owning_body(e);
    if (!b && is_EDGE(e) && static_cast<EDGE*>(e)->coedge()) b = shape_convert::owning_body(static_cast<EDGE*>(e)->coedge());
    if (!b) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    return b;
}

// The faces an entity names: a body's or shell's faces, or the face itself.
std::vector<FACE*> FacesOf(ENTITY* e) {
    std::vector<FACE*> out;
    if (is_FACE(e)) {
        out.push_back(static_cast<FACE*>(e));
        return out;
    }
    ENTITY_LIST faces;
    check_outcome(api_get_faces(e, faces));
    for (int i = 0; i < faces.count(); ++i) out.push_back(static_cast<FACE*>(faces[i]));
    return out;
}

int FaceCount(const TopoDS_Shape& s) {
    int n = 0;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) ++n;
    return n;
}

std::vector<COEDGE*> CoedgesOf(FACE* f) {
    std::vector<COEDGE*> out;
    for (LOOP* l = f->loop(); l; l = l->next()) {
        COEDGE* c = l->start();
        for (COEDGE* it = c; it;) {
            out.push_back(it);
            it = it->next();
            if (it == c) break;
        }
    }
    return out;
}

// The face's surface as an explicit B-spline over its parameter box (the shape kernel's exact conversion).
bs3_surface FaceSpline(FACE* face) {
    BODY* body = OwningBody(face);
    bs3_surface out = nullptr;
    shape_convert::guarded([&] {
        const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
        const TopoDS_Shape* sub = bs.shape_of(face);
        if (!sub) sys_error(geom_message(GEOM_NOT_CONVERTED));
        const TopoDS_Face f = TopoDS::Face(*sub);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        Handle(Geom_Surface) s = BRep_Tool::Surface(f);
        Handle(Geom_BSplineSurface) b =
            GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1));
        if (b.IsNull()) sys_error(geom_message(GEOM_NOT_CONVERTED));
        out = shape_convert::bs3_of(b);
    });
    return out;
}

}  // namespace

bs3_surface bs3_surface_make_sur(FACE* face, double, double* actual_fit) {
    bs3_surface out = nullptr;
    API_BEGIN
        body_build::check_face(face);
        if (!face->geometry()) sys_error(geom_message(GEOM_NO_SURFACE));
        out = FaceSpline(face);
    API_END
    if (actual_fit) *actual_fit = 0;  // the conversion is exact
    return result.ok() ? out : nullptr;
}

outcome api_convert_to_spline(ENTITY* entity) {
    API_BEGIN
        body_build::check_alive(entity);
        if (is_FACE(entity)) {
            FACE* f = static_cast<FACE*>(entity);
            if (!f->geometry()) sys_error(geom_message(GEOM_NO_SURFACE));
            bs3_surface s = FaceSpline(f);
            f->set_geometry(new SPLINE(spline(s)));
        } else {
            BODY* body = body_build::check_body(entity);
            shape_convert::guarded([&] {
                // Faces that wrap round are split first: the graph keeps no seams, and a closed B-spline face
                // without one would not come back whole.
                ShapeUpgrade_ShapeDivideClosed divide(body_build::world_shape(body));
                divide.SetNbSplitPoints(1);
                divide.Perform();
                body_build::replace_with_shape(body, BRepBuilderAPI_NurbsConvert(divide.Result(), Standard_True).Shape());
            });
        }
    API_END
    return result;
}

outcome api_simplify_body(BODY* body) {
    API_BEGIN
        body_build::check_body(body);
        ENTITY_LIST faces, edges;
        check_outcome(api_get_faces(body, faces));
        check_outcome(api_get_edges(body, edges));
        for (int i = 0; i < faces.count(); ++i) {
            FACE* f = static_cast<FACE*>(faces[i]);
            if (!is_SPLINE(f->geometry())) continue;
            const bs3_surface s = static_cast<SPLINE*>(f->geometry())->def().sur();
            const interval ru = bs3_surface_range_u(s), rv = bs3_surface_range_v(s);
            const par_pos mid(0.5 * (ru.start_pt() + ru.end_pt()), 0.5 * (rv.start_pt() + rv.end_pt()));
            const unit_vector n = bs3_surface_normal(mid, s);
            const position root = bs3_surface_position(mid, s);
            bool flat = true;
            for (int a = 0; a < bs3_surface_ncu(s) && flat; ++a)
                for (int b = 0; b < bs3_surface_ncv(s) && flat; ++b) {
                    position p;
                    double w;
                    bs3_surface_ij_ctrlpt(s, a, b, p, w);
                    flat = std::fabs((p - root) % n) <= resabs;
                }
            if (flat) f->set_geometry(new PLANE(root, n));
        }
        for (int i = 0; i < edges.count(); ++i) {
            EDGE* e = static_cast<EDGE*>(edges[i]);
            if (!is_INTCURVE(e->geometry()) || e->start() == e->end()) continue;
            const bs3_curve c = static_cast<INTCURVE*>(e->geometry())->def().cur();
            const position a = bs3_curve_ctrlpt(c, 0), b = bs3_curve_ctrlpt(c, bs3_curve_num_ctlpts(c) - 1);
            const vector ab = b - a;
            if (ab.len() <= resabs) continue;
            const unit_vector dir = normalise(ab);
            bool straight = true;
            for (int k = 0; k < bs3_curve_num_ctlpts(c) && straight; ++k) {
                const vector w = bs3_curve_ctrlpt(c, k) - a;
                straight = (w - (w % dir) * dir).len() <= resabs;
            }
            if (!straight) continue;
            // The line runs from the curve's start to its end, like the B-spline it replaces.
            e->set_geometry(new STRAIGHT(a, dir));
            e->set_param_range(interval());
        }
    API_END
    return result;
}

outcome sg_split_periodic_faces(ENTITY* entity) {
    API_BEGIN
        BODY* body = OwningBody(entity);
        shape_convert::guarded([&] {
            const TopoDS_Shape in = body_build::world_shape(body);
            ShapeUpgrade_ShapeDivideClosed divide(in);
            divide.SetNbSplitPoints(1);
            divide.Perform();
            const TopoDS_Shape out = divide.Result();
            if (FaceCount(out) != FaceCount(in)) body_build::replace_with_shape(body, out);
        });
    API_END
    return result;
}

int sg_surface_get_poles(FACE* face, position poles[2]) {
    int n = 0;
    API_BEGIN
        body_build::check_face(face);
        BODY* body = OwningBody(face);
        shape_convert::guarded([&] {
            const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
            const TopoDS_Shape* sub = bs.shape_of(face);
            if (!sub) return;
            const TopoDS_Face f = TopoDS::Face(*sub);
            GeomAdaptor_Surface s(BRep_Tool::Surface(f));
            std::vector<gp_Pnt> candidates;
            if (s.GetType() == GeomAbs_Sphere) {
                const gp_Sphere sp = s.Sphere();
                const gp_Vec z(sp.Position().Direction());
                candidates.push_back(sp.Location().Translated(sp.Radius() * z));
                candidates.push_back(sp.Location().Translated(-sp.Radius() * z));
            } else if (s.GetType() == GeomAbs_Cone) {
                candidates.push_back(s.Cone().Apex());
            } else if (s.GetType() == GeomAbs_BSplineSurface) {
                // A boundary row of control points collapsed to one point.
                Handle(Geom_BSplineSurface) b = s.BSpline();
                auto row = [&](bool along_u, int index) {
                    const int m = along_u ? b->NbVPoles() : b->NbUPoles();
                    const gp_Pnt first = along_u ? b->Pole(index, 1) : b->Pole(1, index);
                    for (int k = 2; k <= m; ++k)
                        if (first.Distance(along_u ? b->Pole(index, k) : b->Pole(k, index)) > resabs) return;
                    candidates.push_back(first);
                };
                row(true, 1);
                row(true, b->NbUPoles());
                row(false, 1);
                row(false, b->NbVPoles());
            }
            for (const gp_Pnt& p : candidates) {
                if (n == 2) break;
                BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Shape(), f);
                if (d.IsDone() && d.Value() <= resabs) poles[n++] = body_build::Pos(p);
            }
        });
    API_END
    return result.ok() ? n : 0;
}

ENTITY* sg_point_on_boundary(const position& p, FACE* face) {
    if (!face || face->is_deleted()) return nullptr;
    for (COEDGE* c : CoedgesOf(face))
        if ((c->start()->geometry()->coords() - p).len() <= resabs) return c->start();
    for (COEDGE* c : CoedgesOf(face)) {
        EDGE* e = c->edge();
        if (!e->geometry()) continue;
        const curve& cur = e->geometry()->equation();
        double t = cur.param(p);
        const interval r = e->param_range();
        const double lo = std::min(r.start_pt(), r.end_pt()), hi = std::max(r.start_pt(), r.end_pt());
        const double period = cur.param_period();
        if (period > 0) {
            while (t < lo - resnor) t += period;
            while (t > hi + resnor) t -= period;
        }
        if (t < lo - resnor || t > hi + resnor) continue;
        if ((cur.eval_position(t) - p).len() <= resabs) return c;
    }
    return nullptr;
}

outcome sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, ENTITY_LIST& new_edges) {
    API_BEGIN
        body_build::check_edge(edge);
        body_build::check_alive(vertex);
        if (!edge->geometry() || !vertex->geometry()) sys_error(geom_message(GEOM_DEGENERATE));
        const position at = vertex->geometry()->coords();
        if (vertex == edge->start() || vertex == edge->end() || (edge->start_pos() - at).len() <= resabs ||
            (edge->end_pos() - at).len() <= resabs)
            sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        const curve& cur = edge->geometry()->equation();
        if ((cur.eval_position(cur.param(at)) - at).len() > resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        VERTEX* end = edge->end();
        const bool explicit_range = edge->has_param_range();
        const interval r = edge->param_range();
        // The second piece runs from the vertex to the old end on the same (shared) curve.
        EDGE* piece = new EDGE(vertex, end, edge->geometry(), edge->sense(), edge->convexity());
        edge->set_end(vertex);
        if (explicit_range) {
            double t = cur.param(at);
            const double lo = std::min(r.start_pt(), r.end_pt()), hi = std::max(r.start_pt(), r.end_pt());
            if (const double period = cur.param_period(); period > 0) {
                while (t < lo) t += period;
                while (t > hi) t -= period;
            }
            if (edge->sense() == FORWARD) {
                edge->set_param_range(interval(lo, t));
                piece->set_param_range(interval(t, hi));
            } else {
                edge->set_param_range(interval(t, hi));
                piece->set_param_range(interval(lo, t));
            }
        }
        if (end->edge() == edge && end != edge->start()) end->set_edge(piece);
        if (!vertex->edge()) vertex->set_edge(edge);
        // Each coedge of the edge gets a partner on the new piece, after it when it runs with the edge and before
        // it when it runs against it. Parameter curves of the split coedges are dropped (rebuilt on conversion).
        std::vector<COEDGE*> ring;
        if (COEDGE* first = edge->coedge())
            for (COEDGE* c = first; c;) {
                ring.push_back(c);
                c = c->partner();
                if (c == first) break;
            }
        for (COEDGE* c : ring) {
            COEDGE* made = c->sense() == FORWARD ? new COEDGE(piece, FORWARD, c, c->next())
                                                 : new COEDGE(piece, REVERSED, c->previous(), c);
            made->set_owner(c->owner());
            if (c->geometry()) c->set_geometry(nullptr);
        }
        new_edges.add(piece);
    API_END
    return result;
}

outcome sg_split_edges_at_poles(ENTITY* entity) {
    API_BEGIN
        body_build::check_alive(entity);
        ENTITY_LIST made;
        for (FACE* f : FacesOf(entity)) {
            position poles[2];
            const int n = sg_surface_get_poles(f, poles);
            for (int i = 0; i < n; ++i) {
                ENTITY* on = sg_point_on_boundary(poles[i], f);
                if (!on || !is_COEDGE(on)) continue;
                VERTEX* v = new VERTEX(new APOINT(poles[i]));
                check_outcome(sg_split_edge_at_vertex(static_cast<COEDGE*>(on)->edge(), v, made));
            }
        }
    API_END
    return result;
}

outcome sg_add_pcurves_to_entity(ENTITY* entity) {
    API_BEGIN
        body_build::check_alive(entity);
        BODY* body = OwningBody(entity);
        // The graph's parameter curves are a cache of the shape kernel's: stale ones (the surface changed) are
        // dropped, and the conversion must give every coedge of the entity's faces a curve on its face.
        std::vector<FACE*> faces = FacesOf(entity);
        for (FACE* f : faces)
            for (COEDGE* c : CoedgesOf(f))
                if (c->geometry()) c->set_geometry(nullptr);
        shape_convert::guarded([&] {
            const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
            for (FACE* f : faces) {
                const TopoDS_Shape* fs = bs.shape_of(f);
                if (!fs) sys_error(geom_message(GEOM_NOT_CONVERTED));
                for (TopExp_Explorer ex(*fs, TopAbs_EDGE); ex.More(); ex.Next()) {
                    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
                    if (BRep_Tool::Degenerated(e)) continue;
                    double a, b;
                    if (BRep_Tool::CurveOnSurface(e, TopoDS::Face(*fs), a, b).IsNull())
                        sys_error(geom_message(GEOM_NOT_CONVERTED));
                }
            }
        });
    API_END
    return result;
}

outcome api_limit_edge_curve(EDGE* edge) {
    API_BEGIN
        body_build::check_edge(edge);
        if (!edge->geometry()) sys_error(geom_message(GEOM_DEGENERATE));
        BODY* body = OwningBody(edge);
        bs3_curve bounded = nullptr;
        shape_convert::guarded([&] {
            const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
            const TopoDS_Shape* sub = bs.shape_of(edge);
            if (!sub) sys_error(geom_message(GEOM_NOT_CONVERTED));
            double f, l;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(*sub), f, l);
            if (c.IsNull()) sys_error(geom_message(GEOM_DEGENERATE));
            Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
            bounded = shape_convert::bs3_of(b);
        });
        // A new record for this edge alone: other edges sharing the old curve keep it.
        edge->set_geometry(new INTCURVE(intcurve(bounded, 0, nullptr, nullptr, nullptr, nullptr)));
        edge->set_param_range(interval());
    API_END
    return result;
}
