// Entity graph <-> Open CASCADE shapes, and mass properties through them. See ShapeBridge.h.
#include "platform/kernel/ShapeBridge.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <Bnd_Box.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <map>
#include <vector>

namespace {

gp_Pnt Pnt(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
gp_Dir Dir(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
position Pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }

[[noreturn]] void Fail(kernel_geom_message m) { sys_error(geom_message(m)); }

// Body to shape, with the maps from entities to the shapes made for them (shared edges and vertices are made
// once, so the shape's topology matches the graph's).
class ToShape {
public:
    // The body's shape with its own transform, or `given` in its place.
    TopoDS_Shape Body(BODY* body, const transf* given = nullptr) {
        std::vector<TopoDS_Shape> lumps;
        for (LUMP* l = body->lump(); l; l = l->next()) lumps.push_back(Lump(l));
        if (body->wire()) Fail(GEOM_NOT_CONVERTED);
        TopoDS_Shape shape;
        if (lumps.size() == 1) {
            shape = lumps[0];
        } else {
            TopoDS_Compound c;
            b_.MakeCompound(c);
            for (const TopoDS_Shape& s : lumps) b_.Add(c, s);
            shape = c;
        }
        if (!bake_) {
            const transf* t = given ? given : body->transform() ? &body->transform()->transform() : nullptr;
            if (t) shape = Transformed(shape, *t);
        }
        return shape;
    }

    // A shear or non-uniform scale is baked into planes, lines and points as they are made (exact); bodies with
    // curved faces are made as they are and transformed as a whole (their surfaces become B-splines).
    TopoDS_Shape BodyBaked(BODY* body, const transf* given) {
        const transf* t = given ? given : body->transform() ? &body->transform()->transform() : nullptr;
        if (!t || t->is_similarity()) return Body(body, given);
        ToShape baked;
        baked.bake_ = t;
        try {
            return baked.Body(body);
        } catch (const kernel_error& e) {
            if (e.number() != geom_message(GEOM_NOT_CONVERTED)) throw;
        }
        return Body(body, given);
    }

private:
    static TopoDS_Shape Transformed(const TopoDS_Shape& s, const transf& t) {
        if (t.identity()) return s;
        // The layer's maps act on row vectors (p' = p A + t); the shape kernel's on columns, so A is transposed.
        double m[3][3];
        t.matrix(m);
        const vector d = t.translation();
        if (t.is_similarity()) {
            gp_Trsf tr;
            tr.SetValues(m[0][0], m[1][0], m[2][0], d.x(), m[0][1], m[1][1], m[2][1], d.y(), m[0][2], m[1][2],
                         m[2][2], d.z());
            return BRepBuilderAPI_Transform(s, tr, Standard_True).Shape();
        }
        gp_GTrsf g;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) g.SetValue(r + 1, c + 1, m[c][r]);
        g.SetTranslationPart(gp_XYZ(d.x(), d.y(), d.z()));
        return BRepBuilderAPI_GTransform(s, g, Standard_True).Shape();
    }

    TopoDS_Shape Lump(LUMP* lump) {
        std::vector<TopoDS_Shell> shells;
        bool closed = true;
        for (SHELL* s = lump->shell(); s; s = s->next()) {
            if (s->wire()) Fail(GEOM_NOT_CONVERTED);
            TopoDS_Shell sh;
            b_.MakeShell(sh);
            for (FACE* f = s->face(); f; f = f->next()) b_.Add(sh, Face(f));
            sh.Closed(BRep_Tool::IsClosed(sh));
            closed = closed && sh.Closed();
            shells.push_back(sh);
        }
        if (closed && !shells.empty()) {
            TopoDS_Solid solid;
            b_.MakeSolid(solid);
            for (const TopoDS_Shell& sh : shells) b_.Add(solid, sh);
            return solid;
        }
        if (shells.size() == 1) return shells[0];
        TopoDS_Compound c;
        b_.MakeCompound(c);
        for (const TopoDS_Shell& sh : shells) b_.Add(c, sh);
        return c;
    }

    TopoDS_Face Face(FACE* f) {
        SURFACE* s = f->geometry();
        if (!s) Fail(GEOM_NO_SURFACE);
        TopoDS_Face face;
        if (is_PLANE(s)) {
            plane p = static_cast<PLANE*>(s)->def();
            if (bake_) p.transform(*bake_);
            const gp_Ax3 ax(Pnt(p.root_point), Dir(p.normal), Dir(p.u_deriv));
            b_.MakeFace(face, new Geom_Plane(ax), Precision::Confusion());
            if (!f->loop()) Fail(GEOM_NOT_CONVERTED);  // an unbounded plane has no shape
            // A reversed face's loops run round its outward normal, against the surface's: they are added
            // reversed to the face on the surface, which is then turned over as a whole.
            for (LOOP* l = f->loop(); l; l = l->next()) {
                const TopoDS_Wire w = Wire(l);
                // A baked mirror turns every loop the other way round its (transformed) normal.
                const bool turn = (f->sense() == REVERSED) != (bake_ && bake_->reflect());
                b_.Add(face, turn ? TopoDS::Wire(w.Reversed()) : w);
            }
        } else if (is_SPHERE(s) && !f->loop() && !bake_) {
            const sphere& sp = static_cast<SPHERE*>(s)->def();
            const gp_Ax2 ax(Pnt(sp.centre), Dir(sp.pole_dir), Dir(sp.uv_oridir));
            face = BRepPrimAPI_MakeSphere(ax, sp.radius).Face();
        } else {
            Fail(GEOM_NOT_CONVERTED);
        }
        if (f->sense() == REVERSED) face.Reverse();
        return face;
    }

    TopoDS_Wire Wire(LOOP* l) {
        TopoDS_Wire w;
        b_.MakeWire(w);
        COEDGE* c = l->start();
        do {
            const TopoDS_Edge e = Edge(c->edge());
            b_.Add(w, c->sense() == REVERSED ? TopoDS_Shape(e.Reversed()) : TopoDS_Shape(e));
            c = c->next();
        } while (c && c != l->start());
        w.Closed(Standard_True);
        return w;
    }

    TopoDS_Edge Edge(EDGE* e) {
        auto it = edges_.find(e);
        if (it != edges_.end()) return it->second;
        if (!e->geometry() || !is_STRAIGHT(e->geometry()) || !e->start() || !e->end()) Fail(GEOM_NOT_CONVERTED);
        position p = e->start_pos(), q = e->end_pos();
        if (bake_) {
            p = p * *bake_;
            q = q * *bake_;
        }
        if ((q - p).len() < resabs) Fail(GEOM_DEGENERATE);
        // The edge runs from its start vertex to its end vertex whatever way its line points.
        Handle(Geom_Line) line = new Geom_Line(Pnt(p), Dir(q - p));
        TopoDS_Edge edge;
        b_.MakeEdge(edge, line, Precision::Confusion());
        TopoDS_Vertex v0 = Vertex(e->start()), v1 = Vertex(e->end());
        v0.Orientation(TopAbs_FORWARD);
        v1.Orientation(TopAbs_REVERSED);
        b_.Add(edge, v0);
        b_.Add(edge, v1);
        b_.Range(edge, 0.0, (q - p).len());
        edges_[e] = edge;
        return edge;
    }

    TopoDS_Vertex Vertex(VERTEX* v) {
        auto it = vertices_.find(v);
        if (it != vertices_.end()) return it->second;
        if (!v->geometry()) Fail(GEOM_DEGENERATE);
        TopoDS_Vertex vx;
        const position p = bake_ ? v->geometry()->coords() * *bake_ : v->geometry()->coords();
        b_.MakeVertex(vx, Pnt(p), Precision::Confusion());
        vertices_[v] = vx;
        return vx;
    }

    const transf* bake_ = nullptr;
    BRep_Builder b_;
    std::map<EDGE*, TopoDS_Edge> edges_;
    std::map<VERTEX*, TopoDS_Vertex> vertices_;
};

// Shape to body: planar faces with straight edges.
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
        if (!first) Fail(GEOM_DEGENERATE);
        return new BODY(first);
    }

private:
    LUMP* Lump(const TopoDS_Shape& s) {
        SHELL* first = nullptr;
        SHELL* last = nullptr;
        auto add = [&](const TopoDS_Shape& sh) {
            SHELL* n = Shell(sh);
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
        return new SHELL(first, nullptr, nullptr);
    }

    FACE* Face(const TopoDS_Face& face) {
        Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (pl.IsNull()) Fail(GEOM_NOT_CONVERTED);
        const gp_Ax3 ax = pl->Position();
        PLANE* plane = new PLANE(Pos(ax.Location()), unit_vector(ax.Direction().X(), ax.Direction().Y(), ax.Direction().Z()));
        // The outer wire first, then the holes; each runs as seen from the face's outward side (the explorer
        // composes the face's orientation into the wire's and the edges').
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        std::vector<TopoDS_Wire> wires;
        for (TopExp_Explorer x(face, TopAbs_WIRE); x.More(); x.Next())
            if (x.Current().IsSame(outer)) wires.insert(wires.begin(), TopoDS::Wire(x.Current()));
            else wires.push_back(TopoDS::Wire(x.Current()));
        LOOP* first = nullptr;
        LOOP* last = nullptr;
        for (const TopoDS_Wire& w : wires) {
            LOOP* l = Loop(w);
            if (last) last->set_next(l);
            else first = l;
            last = l;
        }
        return new FACE(first, nullptr, plane, face.Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD);
    }

    LOOP* Loop(const TopoDS_Wire& w) {
        COEDGE* first = nullptr;
        COEDGE* prev = nullptr;
        for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
            const TopoDS_Edge& e = x.Current();
            COEDGE* c = new COEDGE(Edge(e), e.Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD, prev, nullptr);
            if (!first) first = c;
            prev = c;
        }
        if (!first) Fail(GEOM_DEGENERATE);
        first->set_previous(prev);
        prev->set_next(first);
        return new LOOP(first, nullptr);
    }

    EDGE* Edge(const TopoDS_Edge& oriented) {
        const TopoDS_Edge e = TopoDS::Edge(oriented.Oriented(TopAbs_FORWARD));
        for (const auto& [shape, edge] : edges_)
            if (shape.IsSame(e)) return edge;
        double t0 = 0, t1 = 0;
        Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BRep_Tool::Curve(e, t0, t1));
        if (line.IsNull()) Fail(GEOM_NOT_CONVERTED);
        VERTEX* v0 = Vertex(TopExp::FirstVertex(e));
        VERTEX* v1 = Vertex(TopExp::LastVertex(e));
        const position p = v0->geometry()->coords(), q = v1->geometry()->coords();
        EDGE* edge = new EDGE(v0, v1, new STRAIGHT(p, normalise(q - p)), FORWARD);
        edges_.emplace_back(e, edge);
        return edge;
    }

    VERTEX* Vertex(const TopoDS_Vertex& v) {
        for (const auto& [shape, vertex] : vertices_)
            if (shape.IsSame(v)) return vertex;
        VERTEX* vx = new VERTEX(new APOINT(Pos(BRep_Tool::Pnt(v))));
        vertices_.emplace_back(v, vx);
        return vx;
    }

    std::vector<std::pair<TopoDS_Shape, EDGE*>> edges_;
    std::vector<std::pair<TopoDS_Shape, VERTEX*>> vertices_;
};

// Shape-kernel exceptions become the layer's error inside the frame, never a crash.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (const Standard_Failure&) {
        sys_error(kernel_message(KERNEL_FOREIGN_EXCEPTION));
    }
}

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

outcome api_check_body_shape(BODY* body, logical& valid, shape_counts& counts) {
    API_BEGIN
        CheckBody(body);
        Guarded([&] {
            const TopoDS_Shape s = ToShape().BodyBaked(body, nullptr);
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
        Guarded([&] { out = FromShape().Body(ToShape().BodyBaked(body, nullptr)); });
    API_END
    return result;
}

outcome api_body_mass_pr(BODY* body, const position&, const unit_vector&, int, double req_rel_accy,
                         double& volume, position& cofg, double& est_rel_accy) {
    API_BEGIN
        CheckBody(body);
        Guarded([&] {
            const TopoDS_Shape s = ToShape().BodyBaked(body, nullptr);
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
        const TopoDS_Shape s = ToShape().BodyBaked(body, t);
        Bnd_Box bb;
        BRepBndLib::AddOptimal(s, bb, Standard_False, Standard_False);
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
