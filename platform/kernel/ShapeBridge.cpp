// Entity graph <-> Open CASCADE shapes, and mass properties through them. See ShapeBridge.h and ShapeConvert.h.
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

gp_Pnt Pnt(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
gp_Dir Dir(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
position Pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }
unit_vector Unit(const gp_Dir& d) { return unit_vector(d.X(), d.Y(), d.Z()); }
vector Vec(const gp_Dir& d) { return vector(d.X(), d.Y(), d.Z()); }

[[noreturn]] void Fail(kernel_geom_message m) { sys_error(geom_message(m)); }

// ---- B-splines both ways: full knot vectors <-> distinct knots with multiplicities -------------------------
void SplitKnots(const double* full, int n, std::vector<double>& knots, std::vector<int>& mults) {
    for (int i = 0; i < n; ++i) {
        if (!knots.empty() && std::fabs(full[i] - knots.back()) <= resnor) {
            ++mults.back();
        } else {
            knots.push_back(full[i]);
            mults.push_back(1);
        }
    }
}

Handle(Geom_BSplineCurve) CurveOf(bs3_curve c) {
    int dim, deg, n, nk;
    logical rat;
    position* pts;
    double *w, *k;
    bs3_curve_to_array(c, dim, deg, rat, n, pts, w, nk, k);
    std::vector<double> knots;
    std::vector<int> mults;
    SplitKnots(k, nk, knots, mults);
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles(i + 1) = Pnt(pts[i]);
        weights(i + 1) = rat ? w[i] : 1.0;
    }
    delete[] pts;
    delete[] w;
    delete[] k;
    TColStd_Array1OfReal kv(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger mv(1, static_cast<int>(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i) {
        kv(static_cast<int>(i) + 1) = knots[i];
        mv(static_cast<int>(i) + 1) = mults[i];
    }
    return rat ? new Geom_BSplineCurve(poles, weights, kv, mv, deg) : new Geom_BSplineCurve(poles, kv, mv, deg);
}

bs3_curve Bs3Of(Handle(Geom_BSplineCurve) c) {
    if (c->IsPeriodic()) {
        c = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
        c->SetNotPeriodic();
    }
    const int n = c->NbPoles();
    std::vector<position> pts(n);
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i) {
        pts[i] = Pos(c->Pole(i + 1));
        w[i] = c->Weight(i + 1);
    }
    TColStd_Array1OfReal flat(1, c->NbPoles() + c->Degree() + 1);
    c->KnotSequence(flat);
    std::vector<double> k(flat.begin(), flat.end());
    return bs3_curve_from_ctrlpts(c->Degree(), c->IsRational(), c->IsClosed(), FALSE, n, pts.data(),
                                  c->IsRational() ? w.data() : nullptr, resabs, static_cast<int>(k.size()), k.data(),
                                  resnor);
}

Handle(Geom_BSplineSurface) SurfaceOf(bs3_surface s) {
    int dim, fu, fv, pu, pv, nu, nv, du, nuk, dv, nvk;
    logical ru, rv;
    position* pts;
    double *w, *uk, *vk;
    bs3_surface_to_array(s, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    const bool rat = ru || rv;
    std::vector<double> uknots, vknots;
    std::vector<int> umults, vmults;
    SplitKnots(uk, nuk, uknots, umults);
    SplitKnots(vk, nvk, vknots, vmults);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            poles(i + 1, j + 1) = Pnt(pts[i * nv + j]);
            weights(i + 1, j + 1) = rat ? w[i * nv + j] : 1.0;
        }
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    auto arrays = [](const std::vector<double>& k, const std::vector<int>& m, TColStd_Array1OfReal& kv,
                     TColStd_Array1OfInteger& mv) {
        kv.Resize(1, static_cast<int>(k.size()), false);
        mv.Resize(1, static_cast<int>(k.size()), false);
        for (size_t i = 0; i < k.size(); ++i) {
            kv(static_cast<int>(i) + 1) = k[i];
            mv(static_cast<int>(i) + 1) = m[i];
        }
    };
    TColStd_Array1OfReal ukv(1, 1), vkv(1, 1);
    TColStd_Array1OfInteger umv(1, 1), vmv(1, 1);
    arrays(uknots, umults, ukv, umv);
    arrays(vknots, vmults, vkv, vmv);
    return rat ? new Geom_BSplineSurface(poles, weights, ukv, vkv, umv, vmv, du, dv)
               : new Geom_BSplineSurface(poles, ukv, vkv, umv, vmv, du, dv);
}

bs3_surface Bs3Of(Handle(Geom_BSplineSurface) s) {
    if (s->IsUPeriodic() || s->IsVPeriodic()) {
        s = Handle(Geom_BSplineSurface)::DownCast(s->Copy());
        if (s->IsUPeriodic()) s->SetUNotPeriodic();
        if (s->IsVPeriodic()) s->SetVNotPeriodic();
    }
    const int nu = s->NbUPoles(), nv = s->NbVPoles();
    std::vector<position> pts(nu * nv);
    std::vector<double> w(nu * nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            pts[i * nv + j] = Pos(s->Pole(i + 1, j + 1));
            w[i * nv + j] = s->Weight(i + 1, j + 1);
        }
    TColStd_Array1OfReal uf(1, nu + s->UDegree() + 1), vf(1, nv + s->VDegree() + 1);
    s->UKnotSequence(uf);
    s->VKnotSequence(vf);
    std::vector<double> uk(uf.begin(), uf.end()), vk(vf.begin(), vf.end());
    const bool rat = s->IsURational() || s->IsVRational();
    return bs3_surface_from_ctrlpts(s->UDegree(), rat, bs3_form_from_data, 0, nu, s->VDegree(), rat,
                                    bs3_form_from_data, 0, nv, pts.data(), rat ? w.data() : nullptr, resabs,
                                    static_cast<int>(uk.size()), uk.data(), static_cast<int>(vk.size()), vk.data(),
                                    resnor);
}

// ---- Body to shape -----------------------------------------------------------------------------------------
// Shared vertices and edges are made once each, so the shape's topology matches the graph's. A face on a
// periodic surface gets the seam its boundary needs in the shape kernel (the graph has none).
class ToShape {
public:
    explicit ToShape(const transf* bake = nullptr) : bake_(bake) {}

    TopoDS_Shape Body(BODY* body) {
        // Every face first: fixing a curved face may replace edges (parameter curves added to copies), and the
        // replacements must reach every face that uses them before the shells are put together.
        for (LUMP* l = body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next()) {
                if (s->wire()) Fail(GEOM_NOT_CONVERTED);
                for (FACE* f = s->face(); f; f = f->next()) Face(f);
            }
        for (auto& [e, sub] : map) sub = reshape_->Apply(sub);
        for (auto& f : faces) {
            f.second = reshape_->Apply(f.second);
            made_[f.first] = f.second;
        }
        return Parts(body);
    }

    std::map<const ENTITY*, TopoDS_Shape> map;
    std::vector<std::pair<FACE*, TopoDS_Shape>> faces;

private:
    TopoDS_Shape Parts(BODY* body) {
        std::vector<TopoDS_Shape> parts;
        for (LUMP* l = body->lump(); l; l = l->next()) parts.push_back(Lump(l));
        for (WIRE* w = body->wire(); w; w = w->next()) parts.push_back(Wire(w->coedge(), false));
        if (parts.size() == 1) return parts[0];
        TopoDS_Compound c;
        b_.MakeCompound(c);
        for (const TopoDS_Shape& s : parts) b_.Add(c, s);
        return c;
    }

    TopoDS_Shape Lump(LUMP* lump) {
        std::vector<TopoDS_Shape> shells;
        bool closed = true;
        for (SHELL* s = lump->shell(); s; s = s->next()) {
            TopoDS_Shell sh;
            b_.MakeShell(sh);
            for (FACE* f = s->face(); f; f = f->next()) b_.Add(sh, made_.at(f));
            sh.Closed(BRep_Tool::IsClosed(sh));
            closed = closed && sh.Closed();
            shells.push_back(sh);
        }
        if (closed && !shells.empty()) {
            TopoDS_Solid solid;
            b_.MakeSolid(solid);
            for (const TopoDS_Shape& sh : shells) b_.Add(solid, sh);
            return solid;
        }
        if (shells.size() == 1) return shells[0];
        TopoDS_Compound c;
        b_.MakeCompound(c);
        for (const TopoDS_Shape& sh : shells) b_.Add(c, sh);
        return c;
    }

    // The surface of a face; `flip` says its normal (du x dv) is against the graph surface's normal.
    Handle(Geom_Surface) Surface(SURFACE* s, bool& flip) {
        flip = false;
        if (is_PLANE(s)) {
            plane p = static_cast<PLANE*>(s)->def();
            if (bake_) p.transform(*bake_);
            return new Geom_Plane(gp_Ax3(Pnt(p.root_point), Dir(p.normal), Dir(p.u_deriv)));
        }
        if (bake_) Fail(GEOM_NOT_CONVERTED);  // curved faces are transformed with the whole shape
        if (is_CONE(s)) {
            const cone& c = static_cast<CONE*>(s)->def();
            const double r = c.base.major_axis.len();
            if (std::fabs(c.base.radius_ratio - 1) > resnor || r < resabs) Fail(GEOM_NOT_CONVERTED);
            if (c.cylinder()) {
                // An inside-out cylinder: a negative cosine runs u against the axis.
                flip = c.cosine_angle < 0;
                const gp_Dir z = Dir(flip ? -c.base.normal : vector(c.base.normal));
                return new Geom_CylindricalSurface(gp_Ax3(Pnt(c.base.centre), z, Dir(c.base.major_axis)), r);
            }
            // A negative cosine: the same cone about the reversed axis, one parameter reversed.
            flip = c.cosine_angle < 0;
            const gp_Dir z = Dir(flip ? -c.base.normal : vector(c.base.normal));
            const double angle = std::atan2(c.sine_angle, std::fabs(c.cosine_angle));
            return new Geom_ConicalSurface(gp_Ax3(Pnt(c.base.centre), z, Dir(c.base.major_axis)), angle, r);
        }
        if (is_SPHERE(s)) {
            const sphere& sp = static_cast<SPHERE*>(s)->def();
            flip = sp.radius < 0;
            return new Geom_SphericalSurface(gp_Ax3(Pnt(sp.centre), Dir(sp.pole_dir), Dir(sp.uv_oridir)),
                                             std::fabs(sp.radius));
        }
        if (is_TORUS(s)) {
            const torus& t = static_cast<TORUS*>(s)->def();
            flip = t.minor_radius < 0;
            return new Geom_ToroidalSurface(gp_Ax3(Pnt(t.centre), Dir(t.normal), Dir(t.uv_oridir)), t.major_radius,
                                            std::fabs(t.minor_radius));
        }
        if (is_SPLINE(s)) return SurfaceOf(static_cast<SPLINE*>(s)->def().sur());
        Fail(GEOM_NOT_CONVERTED);
    }

    TopoDS_Face Face(FACE* f) {
        SURFACE* s = f->geometry();
        if (!s) Fail(GEOM_NO_SURFACE);
        bool flip = false;
        const Handle(Geom_Surface) surf = Surface(s, flip);
        // The graph's loops run round the face's outward normal (the surface's, turned by a reversed sense);
        // the shape kernel's wires run round the surface's own normal on a forward face, so they are added
        // turned where the two differ, and the face is turned over as a whole.
        const bool turn = (f->sense() == REVERSED) != flip;
        TopoDS_Face face;
        if (!f->loop()) {
            if (is_PLANE(s)) Fail(GEOM_NOT_CONVERTED);  // an unbounded plane has no shape
            face = BRepBuilderAPI_MakeFace(surf, Precision::Confusion()).Face();
        } else {
            b_.MakeFace(face, surf, Precision::Confusion());
            for (LOOP* l = f->loop(); l; l = l->next()) {
                const TopoDS_Wire w = Wire(l->start(), true);
                // A baked mirror turns every loop the other way round its (transformed) normal.
                const bool t = turn != (bake_ && bake_->reflect());
                b_.Add(face, t ? TopoDS::Wire(w.Reversed()) : w);
            }
            if (!is_PLANE(s)) face = Fixed(face);
        }
        if (turn) face.Reverse();
        map[f] = face;  // with its orientation: a reversed face is one whose normal the graph turns
        faces.emplace_back(f, face);
        return face;
    }

    // Parameter curves on a curved face, and the seam a periodic surface needs.
    TopoDS_Face Fixed(const TopoDS_Face& face) {
        Handle(ShapeFix_Face) fix = new ShapeFix_Face(face);
        fix->SetContext(reshape_);
        fix->SetPrecision(Precision::Confusion());
        fix->SetMaxTolerance(1e-4);
        fix->FixOrientationMode() = 0;
        fix->FixSmallAreaWireMode() = 0;
        fix->FixSplitFaceMode() = 0;
        fix->FixMissingSeamMode() = 1;
        fix->FixWireTool()->FixReorderMode() = 0;
        fix->FixWireTool()->FixConnectedMode() = 0;
        fix->FixWireTool()->FixSmallMode() = 0;
        fix->Perform();
        return fix->Face();
    }

    TopoDS_Wire Wire(COEDGE* start, bool closed) {
        TopoDS_Wire w;
        b_.MakeWire(w);
        COEDGE* c = start;
        do {
            bool same = true;
            const TopoDS_Edge e = Edge(c->edge(), same);
            // Coedge senses are relative to the edge; the shape's edge may run against the graph's edge.
            const bool rev = (c->sense() == REVERSED) == same;
            b_.Add(w, rev ? TopoDS_Shape(e.Reversed()) : TopoDS_Shape(e));
            c = c->next();
        } while (c && c != start);
        w.Closed(closed || c == start);
        return w;
    }

    // The edge's shape; `same` says whether it runs the way the graph's edge runs.
    TopoDS_Edge Edge(EDGE* e, bool& same) {
        auto it = edges_.find(e);
        if (it != edges_.end()) {
            same = it->second.second;
            return it->second.first;
        }
        if (!e->geometry() || !e->start() || !e->end()) Fail(GEOM_NOT_CONVERTED);
        TopoDS_Edge edge;
        same = true;
        TopoDS_Vertex v0 = Vertex(e->start()), v1 = Vertex(e->end());
        if (is_STRAIGHT(e->geometry())) {
            position p = e->start_pos(), q = e->end_pos();
            if (bake_) {
                p = p * *bake_;
                q = q * *bake_;
            }
            if ((q - p).len() < resabs) Fail(GEOM_DEGENERATE);
            // The edge runs from its start vertex to its end vertex whatever way its line points.
            b_.MakeEdge(edge, new Geom_Line(Pnt(p), Dir(q - p)), Precision::Confusion());
            AddVertices(edge, v0, v1, 0.0, (q - p).len());
        } else {
            if (bake_) Fail(GEOM_NOT_CONVERTED);
            Handle(Geom_Curve) c;
            const curve& eq = e->geometry()->equation();
            if (is_ELLIPSE(e->geometry())) {
                const ellipse& el = static_cast<const ellipse&>(eq);
                const double a = el.major_axis.len(), r = std::fabs(el.radius_ratio);
                if (a < resabs || r < resnor) Fail(GEOM_DEGENERATE);
                // A negative ratio is the same parametrisation round the reversed normal.
                const gp_Ax2 ax(Pnt(el.centre), Dir(el.radius_ratio < 0 ? -el.normal : vector(el.normal)),
                                Dir(el.major_axis));
                if (std::fabs(r - 1) <= resnor) c = new Geom_Circle(ax, a);
                else if (r < 1) c = new Geom_Ellipse(ax, a, a * r);
                else Fail(GEOM_NOT_CONVERTED);
            } else if (is_INTCURVE(e->geometry())) {
                c = CurveOf(static_cast<const intcurve&>(eq).cur());
            } else {
                Fail(GEOM_NOT_CONVERTED);
            }
            // The edge's parameters run along the edge; a reversed edge runs its curve backwards.
            const interval r = e->param_range();
            const double t0 = e->sense() == FORWARD ? r.start_pt() : -r.end_pt();
            const double t1 = e->sense() == FORWARD ? r.end_pt() : -r.start_pt();
            same = e->sense() == FORWARD;
            b_.MakeEdge(edge, c, Precision::Confusion());
            if (same) AddVertices(edge, v0, v1, t0, t1);
            else AddVertices(edge, v1, v0, t0, t1);
        }
        edges_[e] = {edge, same};
        map[e] = edge;
        return edge;
    }

    void AddVertices(TopoDS_Edge& edge, TopoDS_Vertex v0, TopoDS_Vertex v1, double t0, double t1) {
        v0.Orientation(TopAbs_FORWARD);
        v1.Orientation(TopAbs_REVERSED);
        b_.Add(edge, v0);
        b_.Add(edge, v1);
        b_.Range(edge, t0, t1);
        // Vertices sit on the curve within the layer's resolution; the edge's tolerance covers that gap.
        BRepLib::SameParameter(edge, Precision::Confusion());
    }

    TopoDS_Vertex Vertex(VERTEX* v) {
        auto it = vertices_.find(v);
        if (it != vertices_.end()) return it->second;
        if (!v->geometry()) Fail(GEOM_DEGENERATE);
        TopoDS_Vertex vx;
        const position p = bake_ ? v->geometry()->coords() * *bake_ : v->geometry()->coords();
        b_.MakeVertex(vx, Pnt(p), Precision::Confusion());
        vertices_[v] = vx;
        map[v] = vx;
        return vx;
    }

    const transf* bake_ = nullptr;
    Handle(ShapeBuild_ReShape) reshape_ = new ShapeBuild_ReShape;
    std::map<FACE*, TopoDS_Shape> made_;
    BRep_Builder b_;
    std::map<EDGE*, std::pair<TopoDS_Edge, bool>> edges_;
    std::map<VERTEX*, TopoDS_Vertex> vertices_;
};

TopoDS_Shape Transformed(const TopoDS_Shape& s, const transf& t) {
    if (t.identity()) return s;
    // The layer's maps act on row vectors (p' = p A + t); the shape kernel's on columns, so A is transposed.
    double m[3][3];
    t.matrix(m);
    const vector d = t.translation();
    if (t.is_similarity()) {
        gp_Trsf tr;
        tr.SetValues(m[0][0], m[1][0], m[2][0], d.x(), m[0][1], m[1][1], m[2][1], d.y(), m[0][2], m[1][2], m[2][2],
                     d.z());
        return BRepBuilderAPI_Transform(s, tr, Standard_True).Shape();
    }
    gp_GTrsf g;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.SetValue(r + 1, c + 1, m[c][r]);
    g.SetTranslationPart(gp_XYZ(d.x(), d.y(), d.z()));
    return BRepBuilderAPI_GTransform(s, g, Standard_True).Shape();
}

// ---- Shape to body -----------------------------------------------------------------------------------------
class FromShape {
public:
    BODY* Body(const TopoDS_Shape& shape) {
        LUMP* first = nullptr;
        LUMP* last = nullptr;
        auto add_lump = [&](LUMP* l) {
            if (last) last->set_next(l);
            else first = l;
            last = l;
        };
        for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) add_lump(Lump(x.Current()));
        for (TopExp_Explorer x(shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) add_lump(Lump(x.Current()));
        // Faces on their own become a sheet lump each.
        for (TopExp_Explorer x(shape, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next()) {
            SHELL* sh = new SHELL(Face(TopoDS::Face(x.Current())), nullptr, nullptr);
            add_lump(new LUMP(sh, nullptr));
        }
        WIRE* wfirst = nullptr;
        WIRE* wlast = nullptr;
        auto add_wire = [&](WIRE* w) {
            if (!w) return;
            if (wlast) wlast->set_next(w);
            else wfirst = w;
            wlast = w;
        };
        for (TopExp_Explorer x(shape, TopAbs_WIRE, TopAbs_FACE); x.More(); x.Next())
            add_wire(Wire(TopoDS::Wire(x.Current())));
        for (TopExp_Explorer x(shape, TopAbs_EDGE, TopAbs_WIRE); x.More(); x.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(x.Current());
            if (BRep_Tool::Degenerated(e)) continue;
            bool same = true;
            EDGE* edge = Edge(e, same);
            add_wire(new WIRE(new COEDGE(edge, same ? FORWARD : REVERSED, nullptr, nullptr), nullptr));
        }
        if (!first && !wfirst) Fail(GEOM_DEGENERATE);
        BODY* b = first ? new BODY(first) : new BODY(wfirst);
        if (first && wfirst) {
            b->set_wire(wfirst);
            for (WIRE* w = wfirst; w; w = w->next()) w->set_owner(b);
        }
        return b;
    }

    EDGE* FreeEdge(const TopoDS_Edge& e) {
        bool same = true;
        return Edge(e, same);
    }

    NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> map;

private:
    LUMP* Lump(const TopoDS_Shape& s) {
        SHELL* first = nullptr;
        SHELL* last = nullptr;
        auto add = [&](const TopoDS_Shape& sh) {
            SHELL* n = Shell(sh);
            if (!n) return;
            if (last) last->set_next(n);
            else first = n;
            last = n;
        };
        if (s.ShapeType() == TopAbs_SHELL) add(s);
        else
            for (TopExp_Explorer x(s, TopAbs_SHELL); x.More(); x.Next()) add(x.Current());
        return new LUMP(first, nullptr);
    }

    SHELL* Shell(const TopoDS_Shape& sh) {
        FACE* first = nullptr;
        FACE* last = nullptr;
        for (TopExp_Explorer x(sh, TopAbs_FACE); x.More(); x.Next()) {
            FACE* f = Face(TopoDS::Face(x.Current()));
            if (last) last->set_next(f);
            else first = f;
            last = f;
        }
        if (!first) return nullptr;
        return new SHELL(first, nullptr, nullptr);
    }

    // The graph surface of a face; `flip` when its normal is against the shape surface's (du x dv).
    SURFACE* Surface(const TopoDS_Face& face, bool& flip) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(face);
        while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
        flip = false;
        if (auto p = Handle(Geom_Plane)::DownCast(s)) {
            const gp_Ax3 ax = p->Position();
            flip = !ax.Direct();
            return new PLANE(Pos(ax.Location()), Unit(ax.Direction()));
        }
        if (auto c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
            const gp_Ax3 ax = c->Position();
            flip = !ax.Direct();
            return new CONE(Pos(ax.Location()), Unit(ax.Direction()), c->Radius() * Vec(ax.XDirection()), 1, 0, 1);
        }
        if (auto c = Handle(Geom_ConicalSurface)::DownCast(s)) {
            gp_Ax3 ax = c->Position();
            flip = !ax.Direct();
            double r = c->RefRadius();
            const double a = c->SemiAngle();
            // The graph's cone measures along the generator in units of its base radius: a base circle of no
            // radius (an apex) moves one unit along the axis.
            if (r < resabs) {
                ax.SetLocation(ax.Location().Translated(gp_Vec(ax.Direction()) * std::cos(a)));
                r += std::sin(a);
            }
            return new CONE(Pos(ax.Location()), Unit(ax.Direction()), r * Vec(ax.XDirection()), 1, std::sin(a),
                            std::cos(a));
        }
        if (auto c = Handle(Geom_SphericalSurface)::DownCast(s)) {
            const gp_Ax3 ax = c->Position();
            flip = !ax.Direct();
            SPHERE* sp = new SPHERE(Pos(ax.Location()), c->Radius());
            sphere d = sp->def();
            d.uv_oridir = Unit(ax.XDirection());
            d.pole_dir = Unit(ax.Direction());
            sp->set_def(d);
            return sp;
        }
        if (auto c = Handle(Geom_ToroidalSurface)::DownCast(s)) {
            const gp_Ax3 ax = c->Position();
            flip = !ax.Direct();
            TORUS* t = new TORUS(Pos(ax.Location()), Unit(ax.Direction()), c->MajorRadius(), c->MinorRadius());
            torus d = t->def();
            d.uv_oridir = Unit(ax.XDirection());
            t->set_def(d);
            return t;
        }
        Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s);
        if (bs.IsNull()) bs = GeomConvert::SurfaceToBSplineSurface(s);
        bs3_surface b = Bs3Of(bs);
        if (!b) Fail(GEOM_NOT_CONVERTED);
        return new SPLINE(spline(b));
    }

    FACE* Face(const TopoDS_Face& face) {
        bool flip = false;
        SURFACE* surf = Surface(face, flip);
        // Each wire runs as seen from the face's outward side (the explorer composes the face's orientation
        // into the wire's and the edges'); the outer wire comes first. Seams and degenerate edges are left out,
        // so a wire that ran round a periodic surface through its seam falls apart into the loops it joined.
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        std::vector<TopoDS_Wire> wires;
        for (TopExp_Explorer x(face, TopAbs_WIRE); x.More(); x.Next())
            if (x.Current().IsSame(outer)) wires.insert(wires.begin(), TopoDS::Wire(x.Current()));
            else wires.push_back(TopoDS::Wire(x.Current()));
        LOOP* first = nullptr;
        LOOP* last = nullptr;
        const TopoDS_Face fwd = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
        for (const TopoDS_Wire& w : wires)
            for (LOOP* l : Loops(w, fwd)) {
                if (last) last->set_next(l);
                else first = l;
                last = l;
            }
        const bool reversed = (face.Orientation() == TopAbs_REVERSED) != flip;
        FACE* f = new FACE(first, nullptr, surf, reversed ? REVERSED : FORWARD);
        map.Bind(face.Oriented(TopAbs_FORWARD), f);
        return f;
    }

    std::vector<LOOP*> Loops(const TopoDS_Wire& w, const TopoDS_Face& face) {
        // The wire's edges as coedges, then chained by their vertices (a wire's stored order need not be its
        // running order, and a seam, once left out, splits it).
        std::vector<COEDGE*> rest;
        for (TopExp_Explorer x(w, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(x.Current());
            if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, face)) continue;
            bool same = true;
            EDGE* edge = Edge(e, same);
            const bool rev = (e.Orientation() == TopAbs_REVERSED) == same;
            rest.push_back(new COEDGE(edge, rev ? REVERSED : FORWARD, nullptr, nullptr));
        }
        std::vector<LOOP*> loops;
        while (!rest.empty()) {
            std::vector<COEDGE*> ch = {rest.front()};
            rest.erase(rest.begin());
            while (ch.back()->end() != ch.front()->start()) {
                auto next = std::find_if(rest.begin(), rest.end(), [&](COEDGE* c) { return c->start() == ch.back()->end(); });
                if (next == rest.end()) break;
                ch.push_back(*next);
                rest.erase(next);
            }
            for (size_t i = 0; i < ch.size(); ++i) {
                ch[i]->set_next(ch[(i + 1) % ch.size()]);
                ch[(i + 1) % ch.size()]->set_previous(ch[i]);
            }
            loops.push_back(new LOOP(ch[0], nullptr));
        }
        return loops;
    }

    WIRE* Wire(const TopoDS_Wire& w) {
        COEDGE* first = nullptr;
        COEDGE* prev = nullptr;
        for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
            const TopoDS_Edge& e = x.Current();
            if (BRep_Tool::Degenerated(e)) continue;
            bool same = true;
            EDGE* edge = Edge(e, same);
            const bool rev = (e.Orientation() == TopAbs_REVERSED) == same;
            COEDGE* c = new COEDGE(edge, rev ? REVERSED : FORWARD, prev, nullptr);
            if (!first) first = c;
            prev = c;
        }
        if (!first) return nullptr;
        if (BRep_Tool::IsClosed(w) && prev->end() == first->start()) {
            prev->set_next(first);
            first->set_previous(prev);
        }
        return new WIRE(first, nullptr);
    }

    // `same`: the graph edge runs the way the shape's forward edge runs (always, for new edges).
    EDGE* Edge(const TopoDS_Edge& oriented, bool& same) {
        same = true;
        const TopoDS_Edge e = TopoDS::Edge(oriented.Oriented(TopAbs_FORWARD));
        if (ENTITY* const* found = map.Seek(e)) return static_cast<EDGE*>(*found);
        double t0 = 0, t1 = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
        if (c.IsNull()) Fail(GEOM_NOT_CONVERTED);
        while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
        TopoDS_Vertex f, l;
        TopExp::Vertices(e, f, l);
        VERTEX* v0 = f.IsNull() ? new VERTEX(new APOINT(Pos(c->Value(t0)))) : Vertex(f);
        VERTEX* v1 = l.IsNull() ? new VERTEX(new APOINT(Pos(c->Value(t1)))) : Vertex(l);
        EDGE* edge = nullptr;
        if (Handle(Geom_Line)::DownCast(c)) {
            const position p = v0->geometry()->coords(), q = v1->geometry()->coords();
            edge = new EDGE(v0, v1, new STRAIGHT(p, normalise(q - p)), FORWARD);
        } else if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
            const gp_Ax2 ax = ci->Position();
            edge = new EDGE(v0, v1, new ELLIPSE(Pos(ax.Location()), Unit(ax.Direction()), ci->Radius() * Vec(ax.XDirection()), 1), FORWARD);
        } else if (auto el = Handle(Geom_Ellipse)::DownCast(c)) {
            const gp_Ax2 ax = el->Position();
            edge = new EDGE(v0, v1,
                            new ELLIPSE(Pos(ax.Location()), Unit(ax.Direction()), el->MajorRadius() * Vec(ax.XDirection()),
                                        el->MinorRadius() / el->MajorRadius()),
                            FORWARD);
        } else {
            Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c);
            if (bs.IsNull()) bs = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, t0, t1));
            bs3_curve b = Bs3Of(bs);
            if (!b) Fail(GEOM_NOT_CONVERTED);
            edge = new EDGE(v0, v1, new INTCURVE(intcurve(b, 0, nullptr, nullptr, nullptr, nullptr)), FORWARD);
            if (!Handle(Geom_BSplineCurve)::DownCast(c).IsNull()) edge->set_param_range(interval(t0, t1));
        }
        map.Bind(e, edge);
        return edge;
    }

    VERTEX* Vertex(const TopoDS_Vertex& v) {
        const TopoDS_Shape key = v.Oriented(TopAbs_FORWARD);
        if (ENTITY* const* found = map.Seek(key)) return static_cast<VERTEX*>(*found);
        VERTEX* vx = new VERTEX(new APOINT(Pos(BRep_Tool::Pnt(v))));
        map.Bind(key, vx);
        return vx;
    }
};

void CheckBody(BODY* body) {
    if (!body) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (!is_BODY(body)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
}

int CountOf(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, kind, m);
    return m.Extent();
}

}  // namespace

// ---- shape_convert -----------------------------------------------------------------------------------------
namespace shape_convert {

struct body_shape_data {
    TopoDS_Shape shape;
    std::map<const ENTITY*, TopoDS_Shape> by_entity;
    NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> by_shape;
    std::vector<TopoDS_Shape> face_shapes;
    std::vector<std::pair<FACE*, const TopoDS_Shape*>> faces;
};

body_shape::body_shape(BODY* body, space where, const transf* given) : d_(std::make_unique<body_shape_data>()) {
    CheckBody(body);
    const transf* t = where == space::own ? nullptr
                      : given            ? given
                      : body->transform() ? &body->transform()->transform()
                                          : nullptr;
    // A shear or non-uniform scale is baked into planes, lines and points as they are made (exact); bodies
    // with curved faces are made as they are and transformed as a whole (their surfaces become B-splines).
    bool baked = false;
    if (t && !t->is_similarity()) {
        try {
            ToShape to(t);
            d_->shape = to.Body(body);
            baked = true;
        } catch (const kernel_error& e) {
            if (e.number() != geom_message(GEOM_NOT_CONVERTED)) throw;
        }
    }
    if (!baked) {
        ToShape to;
        d_->shape = to.Body(body);
        for (const auto& [e, s] : to.map) {
            d_->by_entity[e] = s;
            d_->by_shape.Bind(s, const_cast<ENTITY*>(e));
        }
        d_->face_shapes.reserve(to.faces.size());
        for (const auto& f : to.faces) d_->face_shapes.push_back(f.second);
        for (size_t i = 0; i < to.faces.size(); ++i) d_->faces.emplace_back(to.faces[i].first, &d_->face_shapes[i]);
        if (t) d_->shape = Transformed(d_->shape, *t);
    }
}
body_shape::~body_shape() = default;
const TopoDS_Shape& body_shape::shape() const { return d_->shape; }
ENTITY* body_shape::entity_of(const TopoDS_Shape& sub) const {
    ENTITY* const* e = d_->by_shape.Seek(sub.Oriented(TopAbs_FORWARD));
    return e ? *e : nullptr;
}
const TopoDS_Shape* body_shape::shape_of(const ENTITY* e) const {
    auto it = d_->by_entity.find(e);
    return it == d_->by_entity.end() ? nullptr : &it->second;
}
const std::vector<std::pair<FACE*, const TopoDS_Shape*>>& body_shape::faces() const { return d_->faces; }

struct shape_body_data {
    FromShape from;
    BODY* body = nullptr;
};
shape_body::shape_body(const TopoDS_Shape& shape) : d_(std::make_unique<shape_body_data>()) {
    d_->body = d_->from.Body(shape);
}
shape_body::~shape_body() = default;
BODY* shape_body::body() const { return d_->body; }
ENTITY* shape_body::entity_of(const TopoDS_Shape& sub) const {
    ENTITY* const* e = d_->from.map.Seek(sub.Oriented(TopAbs_FORWARD));
    return e ? *e : nullptr;
}

EDGE* edge_from_shape(const TopoDS_Shape& edge) {
    FromShape from;
    return from.FreeEdge(TopoDS::Edge(edge));
}

TopoDS_Shape transformed(const TopoDS_Shape& s, const transf& t) { return Transformed(s, t); }

BODY* owning_body(ENTITY* e) {
    while (e && !is_BODY(e)) e = e->owner();
    return static_cast<BODY*>(e);
}

void guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const Standard_Failure&) {
        sys_error(kernel_message(KERNEL_FOREIGN_EXCEPTION));
    }
}

}  // namespace shape_convert

using shape_convert::body_shape;
using shape_convert::guarded;

outcome api_check_body_shape(BODY* body, logical& valid, shape_counts& counts) {
    API_BEGIN
        CheckBody(body);
        guarded([&] {
            const body_shape bs(body, body_shape::space::world);
            const TopoDS_Shape& s = bs.shape();
            valid = BRepCheck_Analyzer(s).IsValid() ? TRUE : FALSE;
            counts.solids = CountOf(s, TopAbs_SOLID);
            counts.shells = CountOf(s, TopAbs_SHELL);
            counts.faces = CountOf(s, TopAbs_FACE);
            counts.wires = CountOf(s, TopAbs_WIRE);
            counts.edges = CountOf(s, TopAbs_EDGE);
            counts.vertices = CountOf(s, TopAbs_VERTEX);
        });
    API_END
    return result;
}

outcome api_body_through_shape(BODY* body, BODY*& out) {
    API_BEGIN
        CheckBody(body);
        guarded([&] {
            const body_shape bs(body, body_shape::space::world);
            out = shape_convert::shape_body(bs.shape()).body();
        });
    API_END
    return result;
}

outcome api_body_mass_pr(BODY* body, const position&, const unit_vector&, int, double req_rel_accy,
                         double& volume, position& cofg, double& est_rel_accy) {
    API_BEGIN
        CheckBody(body);
        guarded([&] {
            const body_shape bs(body, body_shape::space::world);
            const TopoDS_Shape& s = bs.shape();
            // Every shell must be closed: the volume of an open shell means nothing.
            bool any = false;
            for (TopExp_Explorer x(s, TopAbs_SHELL); x.More(); x.Next()) {
                any = true;
                if (!BRep_Tool::IsClosed(x.Current())) Fail(GEOM_OPEN_BODY);
            }
            if (!any) Fail(GEOM_OPEN_BODY);
            GProp_GProps props;
            const double eps = req_rel_accy > 0 && req_rel_accy < 1e-6 ? req_rel_accy : 1e-9;
            est_rel_accy = BRepGProp::VolumeProperties(s, props, eps, Standard_True);
            volume = props.Mass();
            cofg = Pos(props.CentreOfMass());
        });
    API_END
    return result;
}

box get_body_box(BODY* body, transf* t) {
    if (!body) return box();
    // Converting changes nothing in the model, so no frame is needed; a body the bridge cannot take (or a
    // failure inside the shape kernel) gets the sampled box instead.
    try {
        const body_shape bs(body, body_shape::space::world, t);
        Bnd_Box bb;
        BRepBndLib::AddOptimal(bs.shape(), bb, Standard_False, Standard_False);
        if (bb.IsVoid()) return sampled_body_box(body, t);
        bb.SetGap(0.0);  // the shape kernel widens by its own tolerances; the layer's margin is resabs
        double x0, y0, z0, x1, y1, z1;
        bb.Get(x0, y0, z0, x1, y1, z1);
        const vector w(resabs, resabs, resabs);
        return box(position(x0, y0, z0) - w, position(x1, y1, z1) + w);
    } catch (const kernel_error&) {
    } catch (const Standard_Failure&) {
    }
    return sampled_body_box(body, t);
}

namespace {

// The tight box of one face or edge of a body, or an empty box when the bridge cannot take the body.
box SubShapeBox(ENTITY* e, transf* t) {
    BODY* body = shape_convert::owning_body(e);
    if (!body) return box();
    try {
        const body_shape bs(body, body_shape::space::own);
        const TopoDS_Shape* s = bs.shape_of(e);
        if (!s) return box();
        const transf* tr = t ? t : body->transform() ? &body->transform()->transform() : nullptr;
        const TopoDS_Shape shape = tr ? shape_convert::transformed(*s, *tr) : *s;
        Bnd_Box bb;
        BRepBndLib::AddOptimal(shape, bb, Standard_False, Standard_False);
        if (bb.IsVoid()) return box();
        bb.SetGap(0.0);
        double x0, y0, z0, x1, y1, z1;
        bb.Get(x0, y0, z0, x1, y1, z1);
        const vector w(resabs, resabs, resabs);
        return box(position(x0, y0, z0) - w, position(x1, y1, z1) + w);
    } catch (const kernel_error&) {
    } catch (const Standard_Failure&) {
    }
    return box();
}

}  // namespace

box get_face_box(FACE* face, transf* t) {
    if (!face) return box();
    const box b = SubShapeBox(face, t);
    return b.empty() ? sampled_face_box(face, t) : b;
}

box get_edge_box(EDGE* edge, transf* t) {
    if (!edge) return box();
    const box b = SubShapeBox(edge, t);
    return b.empty() ? sampled_edge_box(edge, t) : b;
}

// ---- B-spline conversions for the other algorithm files (declared in BodyBuilding.h) -----------------------
namespace shape_convert {
Handle(Geom_BSplineCurve) occ_curve(bs3_curve c) { return CurveOf(c); }
bs3_curve bs3_of(const Handle(Geom_BSplineCurve)& c) { return Bs3Of(c); }
Handle(Geom_BSplineSurface) occ_surface(bs3_surface s) { return SurfaceOf(s); }
bs3_surface bs3_of(const Handle(Geom_BSplineSurface)& s) { return Bs3Of(s); }
}  // namespace shape_convert
