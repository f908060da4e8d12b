// Ray tests, trimmed isolines and silhouettes through the shape bridge. See ShapeQueries.h.
#include "platform/kernel/ShapeQueries.h"

#include "platform/kernel/Faceter.h"
#include "platform/kernel/ShapeConvert.h"

#include <Adaptor3d_TopolTool.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_TopolTool.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Contap_Contour.hxx>
#include <Contap_Line.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dHatch_Hatcher.hxx>
#include <Geom2dHatch_Intersector.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <HatchGen_Domain.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using shape_convert::body_shape;

namespace {

gp_Pnt Pnt(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
position Pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }

const transf& BodyTransf(BODY* b, const transf& none) {
    return b && b->transform() ? b->transform()->transform() : none;
}

// Appends a new edge made from a shape-kernel edge, carried by t into world coordinates.
void AddEdge(const TopoDS_Edge& e, const transf& t, ENTITY_LIST* edges) {
    const TopoDS_Shape moved = t.identity() ? TopoDS_Shape(e) : shape_convert::transformed(e, t);
    EDGE* edge = shape_convert::edge_from_shape(moved);
    if (edges) edges->add(edge);
}

}  // namespace

outcome api_ray_test_ents(const position& ray_point, const unit_vector& ray_dir, double ray_radius, int hits_wanted,
                          int n_target, ENTITY* target[], ENTITY_LIST& hits, double*& ray_params) {
    API_BEGIN
        ray_params = nullptr;
        if (n_target < 0 || (n_target > 0 && !target) || ray_radius < 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        std::map<ENTITY*, double> found;
        auto hit = [&](ENTITY* e, double t) {
            if (!e || t < -resabs) return;
            auto it = found.find(e);
            if (it == found.end() || t < it->second) found[e] = t;
        };
        shape_convert::guarded([&] {
            for (int k = 0; k < n_target; ++k) {
                ENTITY* tgt = target[k];
                if (!tgt) sys_error(kernel_message(KERNEL_NULL_ENTITY));
                kernel_check_interrupt("api_ray_test_ents");
                BODY* body = is_BODY(tgt) ? static_cast<BODY*>(tgt) : shape_convert::owning_body(tgt);
                if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
                const body_shape bs(body, body_shape::space::own);
                const TopoDS_Shape* scope = is_BODY(tgt) ? &bs.shape() : bs.shape_of(tgt);
                if (!scope) continue;
                // The ray in the body's own space; parameters go back to world distances along ray_dir.
                const transf none;
                const transf& T = BodyTransf(body, none);
                const transf inv = T.inverse();
                const position p = ray_point * inv;
                const vector d = vector(ray_dir) * inv;
                if (d.len() < 1e-300) continue;
                const double scale = T.scaling() > 0 ? T.scaling() : 1.0;
                const double r = ray_radius / scale;
                const gp_Lin lin(Pnt(p), gp_Dir(d.x(), d.y(), d.z()));
                auto world_t = [&](const gp_Pnt& q) { return ((Pos(q) * T) - ray_point) % ray_dir; };

                Bnd_Box bb;
                BRepBndLib::Add(*scope, bb);
                if (bb.IsVoid()) continue;
                double x0, y0, z0, x1, y1, z1;
                bb.Get(x0, y0, z0, x1, y1, z1);
                const double far = (position(x1, y1, z1) - position(x0, y0, z0)).len() +
                                   (p - position(0.5 * (x0 + x1), 0.5 * (y0 + y1), 0.5 * (z0 + z1))).len() + 1.0;

                IntCurvesFace_ShapeIntersector inter;
                inter.Load(*scope, Precision::Confusion());
                inter.Perform(lin, -r, far);
                if (inter.IsDone())
                    for (int i = 1; i <= inter.NbPnt(); ++i) {
                        const TopoDS_Face& face = inter.Face(i);
                        const gp_Pnt q = inter.Pnt(i);
                        ENTITY* best = bs.entity_of(face);
                        // A crossing within the radius of a vertex or an edge of the face hits that instead.
                        const TopoDS_Vertex qv = BRepBuilderAPI_MakeVertex(q);
                        bool on_vertex = false;
                        for (TopExp_Explorer x(face, TopAbs_VERTEX); x.More() && !on_vertex; x.Next())
                            if (BRep_Tool::Pnt(TopoDS::Vertex(x.Current())).Distance(q) <= r)
                                if (ENTITY* v = bs.entity_of(x.Current())) best = v, on_vertex = true;
                        for (TopExp_Explorer x(face, TopAbs_EDGE); x.More() && !on_vertex; x.Next()) {
                            ENTITY* e = bs.entity_of(x.Current());
                            if (!e) continue;
                            BRepExtrema_DistShapeShape dist(qv, x.Current());
                            if (dist.IsDone() && dist.Value() <= r) {
                                best = e;
                                break;
                            }
                        }
                        hit(best, world_t(q));
                    }
                // Edges the ray passes near (wires, and edges seen edge-on).
                if (r > 0) {
                    const TopoDS_Edge ray = BRepBuilderAPI_MakeEdge(lin, -r, far);
                    TopTools_IndexedMapOfShape edges;
                    TopExp::MapShapes(*scope, TopAbs_EDGE, edges);
                    for (int i = 1; i <= edges.Extent(); ++i) {
                        ENTITY* e = bs.entity_of(edges(i));
                        if (!e || found.count(e)) continue;
                        BRepExtrema_DistShapeShape dist(ray, edges(i));
                        if (dist.IsDone() && dist.NbSolution() > 0 && dist.Value() <= r) hit(e, world_t(dist.PointOnShape1(1)));
                    }
                }
            }
        });
        std::vector<std::pair<double, ENTITY*>> order;
        for (const auto& [e, t] : found) order.emplace_back(t, e);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (a.first == b.first && a.second->id() < b.second->id());
        });
        if (hits_wanted > 0 && static_cast<int>(order.size()) > hits_wanted) order.resize(hits_wanted);
        ray_params = new double[order.empty() ? 1 : order.size()];
        for (size_t i = 0; i < order.size(); ++i) {
            hits.add(order[i].second);
            ray_params[i] = order[i].first;
        }
    API_END
    return result;
}

outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const transf& t, ENTITY_LIST* edges) {
    API_BEGIN
        if (!face) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (!is_FACE(face)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        if (nu < 0 || nv < 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        BODY* body = shape_convert::owning_body(face);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        shape_convert::guarded([&] {
            const body_shape bs(body, body_shape::space::own);
            const TopoDS_Shape* s = bs.shape_of(face);
            if (!s) sys_error(geom_message(GEOM_NOT_CONVERTED));
            const TopoDS_Face f = TopoDS::Face(s->Oriented(TopAbs_FORWARD));
            const Handle(Geom_Surface) surf = BRep_Tool::Surface(f);
            double u0, u1, v0, v1;
            BRepTools::UVBounds(f, u0, u1, v0, v1);
            // The graph's u runs along the shape surface's v on cones, spheres and tori.
            const surface& eq = face->geometry()->equation();
            const bool swap = is_cone(&eq) || is_sphere(&eq) || is_torus(&eq);
            const int n_along_u = swap ? nv : nu, n_along_v = swap ? nu : nv;
            Geom2dHatch_Intersector intersector(1e-10, 1e-10);
            Geom2dHatch_Hatcher hatcher(intersector, 1e-9, Precision::Confusion(), Standard_True, Standard_True);
            for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
                const TopoDS_Edge& e = TopoDS::Edge(x.Current());
                double a, b;
                const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, f, a, b);
                if (pc.IsNull()) continue;
                hatcher.AddElement(Geom2dAdaptor_Curve(pc, a, b), e.Orientation());
            }
            struct iso {
                int index;
                bool u_const;
                double value;
            };
            std::vector<iso> isos;
            for (int i = 1; i <= n_along_u; ++i) {
                const double u = u0 + (u1 - u0) * i / (n_along_u + 1);
                isos.push_back({hatcher.AddHatching(Geom2dAdaptor_Curve(new Geom2d_Line(gp_Pnt2d(u, 0), gp_Dir2d(0, 1)))), true, u});
            }
            for (int j = 1; j <= n_along_v; ++j) {
                const double v = v0 + (v1 - v0) * j / (n_along_v + 1);
                isos.push_back({hatcher.AddHatching(Geom2dAdaptor_Curve(new Geom2d_Line(gp_Pnt2d(0, v), gp_Dir2d(1, 0)))), false, v});
            }
            hatcher.Trim();
            for (const iso& h : isos) {
                hatcher.ComputeDomains(h.index);
                if (!hatcher.IsDone(h.index)) continue;
                const Handle(Geom_Curve) c = h.u_const ? surf->UIso(h.value) : surf->VIso(h.value);
                const double lo = h.u_const ? v0 : u0, hi = h.u_const ? v1 : u1;
                for (int d = 1; d <= hatcher.NbDomains(h.index); ++d) {
                    const HatchGen_Domain& dom = hatcher.Domain(h.index, d);
                    const double a = dom.HasFirstPoint() ? dom.FirstPoint().Parameter() : lo;
                    const double b = dom.HasSecondPoint() ? dom.SecondPoint().Parameter() : hi;
                    if (b - a <= Precision::PConfusion()) continue;
                    AddEdge(BRepBuilderAPI_MakeEdge(c, a, b), t, edges);
                }
            }
        });
    API_END
    return result;
}

outcome api_silhouette_edges(FACE* face, const transf& t, const position& from, const position& to, int projection,
                             ENTITY_LIST* edges) {
    API_BEGIN
        if (!face) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (!is_FACE(face)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        BODY* body = shape_convert::owning_body(face);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        shape_convert::guarded([&] {
            const body_shape bs(body, body_shape::space::own);
            const TopoDS_Shape* s = bs.shape_of(face);
            if (!s) sys_error(geom_message(GEOM_NOT_CONVERTED));
            const TopoDS_Face f = TopoDS::Face(s->Oriented(TopAbs_FORWARD));
            // The view in the face's own coordinates: t takes them to the world.
            const transf inv = t.inverse();
            const position eye = from * inv;
            const vector dir = (to - from) * inv;
            if (projection == 0 && dir.len() < resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            Handle(BRepAdaptor_Surface) adaptor = new BRepAdaptor_Surface(f);
            Handle(Adaptor3d_TopolTool) domain = new BRepTopAdaptor_TopolTool(adaptor);
            Contap_Contour contour;
            if (projection == 0) contour.Perform(adaptor, domain, gp_Vec(dir.x(), dir.y(), dir.z()));
            else contour.Perform(adaptor, domain, Pnt(eye));
            if (!contour.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
            for (int i = 1; i <= contour.NbLines(); ++i) {
                const Contap_Line& line = contour.Line(i);
                // The line's vertices bound it where it leaves the face.
                std::vector<double> bounds;
                for (int k = 1; k <= line.NbVertex(); ++k) bounds.push_back(line.Vertex(k).ParameterOnLine());
                std::sort(bounds.begin(), bounds.end());
                switch (line.TypeContour()) {
                case Contap_Lin: {
                    if (bounds.size() < 2) break;
                    const Handle(Geom_Line) g = new Geom_Line(line.Line());
                    for (size_t k = 0; k + 1 < bounds.size(); k += 2)
                        if (bounds[k + 1] - bounds[k] > Precision::Confusion())
                            AddEdge(BRepBuilderAPI_MakeEdge(g, bounds[k], bounds[k + 1]), t, edges);
                    break;
                }
                case Contap_Circle: {
                    const Handle(Geom_Circle) g = new Geom_Circle(line.Circle());
                    if (bounds.size() < 2) AddEdge(BRepBuilderAPI_MakeEdge(g), t, edges);
                    else
                        for (size_t k = 0; k + 1 < bounds.size(); k += 2)
                            AddEdge(BRepBuilderAPI_MakeEdge(g, bounds[k], bounds[k + 1]), t, edges);
                    break;
                }
                case Contap_Walking: {
                    const int n = line.NbPnts();
                    if (n < 2) break;
                    TColgp_Array1OfPnt pts(1, n);
                    for (int k = 1; k <= n; ++k) pts(k) = line.Point(k).Value();
                    GeomAPI_PointsToBSpline fit(pts, 3, 8, GeomAbs_C2, 1e-7);
                    if (fit.IsDone()) AddEdge(BRepBuilderAPI_MakeEdge(fit.Curve()), t, edges);
                    break;
                }
                case Contap_Restriction: break;  // along the face's own boundary: its edges already show it
                }
            }
        });
    API_END
    return result;
}
