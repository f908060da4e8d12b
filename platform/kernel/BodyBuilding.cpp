// Helpers shared by the body-building files. See BodyBuilding.h.
#include "platform/kernel/BodyBuilding.h"

#include "platform/kernel/Booleans.h"

#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <set>

namespace body_build {

gp_Trsf Trsf(const transf& t) {
    double m[3][3];
    t.matrix(m);
    const vector d = t.translation();
    gp_Trsf tr;
    tr.SetValues(m[0][0], m[1][0], m[2][0], d.x(), m[0][1], m[1][1], m[2][1], d.y(), m[0][2], m[1][2], m[2][2], d.z());
    return tr;
}

void check_alive(const ENTITY* e) {
    if (!e) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (e->is_deleted()) sys_error(kernel_message(KERNEL_DELETED_ENTITY));
}

BODY* check_body(ENTITY* e) {
    check_alive(e);
    if (!is_BODY(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<BODY*>(e);
}

FACE* check_face(ENTITY* e) {
    check_alive(e);
    if (!is_FACE(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<FACE*>(e);
}

COEDGE* check_coedge(ENTITY* e) {
    check_alive(e);
    if (!is_COEDGE(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<COEDGE*>(e);
}

EDGE* check_edge(ENTITY* e) {
    check_alive(e);
    if (!is_EDGE(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<EDGE*>(e);
}

void check_positive(double v) {
    if (!(v > resabs)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
}

BODY* body_from_shape(const TopoDS_Shape& s) {
    TopTools_IndexedMapOfShape subs;
    if (!s.IsNull()) TopExp::MapShapes(s, subs);
    if (subs.Extent() <= 1) sys_error(geom_message(GEOM_DEGENERATE));
    shape_convert::shape_body made(s);
    return made.body();
}

FACE* take_face(BODY* body) {
    SHELL* shell = body->lump()->shell();
    FACE* f = shell->face();
    shell->set_face(f->next());
    f->set_next(nullptr);
    f->set_shell(nullptr);
    check_outcome(api_del_entity(body));
    return f;
}

TopoDS_Shape world_shape(BODY* body) {
    const shape_convert::body_shape bs(body, shape_convert::body_shape::space::world);
    return bs.shape();
}

std::vector<TopoDS_Wire> wires_of(BODY* wire_body) {
    std::vector<TopoDS_Wire> out;
    if (!wire_body->wire()) {
        // Wires may also hang under shells.
        for (LUMP* l = wire_body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next())
                for (WIRE* w = s->wire(); w; w = w->next()) out.push_back(chain_wire(w->coedge()));
        if (out.empty()) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        return out;
    }
    for (WIRE* w = wire_body->wire(); w; w = w->next()) out.push_back(chain_wire(w->coedge()));
    return out;
}

TopoDS_Wire chain_wire(COEDGE* start) {
    check_alive(start);
    BODY* body = shape_convert::owning_body(start);
    if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
    // Walk back to the chain's first coedge for an open chain, so the wire runs whole.
    COEDGE* first = start;
    for (COEDGE* c = start->previous(); c && c != start && c->next() == first; c = c->previous()) first = c;
    BRepBuilderAPI_MakeWire mk;
    std::set<COEDGE*> seen;
    for (COEDGE* c = first; c && !seen.count(c); c = c->next()) {
        seen.insert(c);
        const TopoDS_Shape* e = bs.shape_of(c->edge());
        if (!e) sys_error(geom_message(GEOM_NOT_CONVERTED));
        TopoDS_Edge edge = TopoDS::Edge(*e);
        if (c->sense() == REVERSED) edge.Reverse();
        mk.Add(edge);
        if (!mk.IsDone()) sys_error(geom_message(GEOM_DEGENERATE));
    }
    TopoDS_Shape w = mk.Wire();
    if (body->transform()) w = shape_convert::transformed(w, body->transform()->transform());
    return TopoDS::Wire(w);
}

TopoDS_Shape face_shape(FACE* face) {
    BODY* body = shape_convert::owning_body(face);
    if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
    const TopoDS_Shape* f = bs.shape_of(face);
    if (!f) sys_error(geom_message(GEOM_NOT_CONVERTED));
    TopoDS_Shape s = *f;
    if (body->transform()) s = shape_convert::transformed(s, body->transform()->transform());
    return s;
}

void replace_with_shape(BODY* body, const TopoDS_Shape& s) {
    BODY* made = body_from_shape(s);
    if (body->transform()) body->set_transform(nullptr);
    replace_body_contents(body, made);
}

namespace {

// A face whose normal vanishes somewhere inside it. The boundary is left out: cone apexes and sphere poles are
// where surfaces may legitimately collapse.
bool Pinched(const TopoDS_Face& face) {
    BRepAdaptor_Surface s(face, Standard_False);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    constexpr int n = 9;  // odd, so the middle lines are sampled
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const double u = u0 + (u1 - u0) * i / (n + 1), v = v0 + (v1 - v0) * j / (n + 1);
            gp_Pnt p;
            gp_Vec du, dv;
            s.D1(u, v, p, du, dv);
            const double scale = du.Magnitude() * dv.Magnitude();
            if (scale <= 0 || du.Crossed(dv).Magnitude() <= 1e-9 * scale) return true;
        }
    return false;
}

}  // namespace

void check_made_surface(const TopoDS_Shape& s, err_mess_type error, bool self_crossing) {
    if (s.IsNull()) sys_error(error);
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
        if (Pinched(TopoDS::Face(ex.Current()))) sys_error(error);
    if (!BRepCheck_Analyzer(s).IsValid()) sys_error(error);
    if (self_crossing) {
        if (has_self_crossings(s)) sys_error(error);
    }
}

bool has_self_crossings(const TopoDS_Shape& s) {
    BOPAlgo_ArgumentAnalyzer ana;
    ana.SetShape1(s);
    ana.ArgumentTypeMode() = Standard_False;
    ana.SelfInterMode() = Standard_True;
    ana.SmallEdgeMode() = Standard_False;
    ana.RebuildFaceMode() = Standard_False;
    ana.TangentMode() = Standard_False;
    ana.MergeVertexMode() = Standard_False;
    ana.MergeEdgeMode() = Standard_False;
    ana.ContinuityMode() = Standard_False;
    ana.CurveOnSurfaceMode() = Standard_False;
    ana.Perform();
    return ana.HasFaulty();
}

}  // namespace body_build
