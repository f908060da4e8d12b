// Sweeps and revolves on the shape kernel: pipe shells for path sweeps (gap types as transition modes, a fixed
// frame for rigid sweeps), prisms and draft prisms for vector sweeps, revolutions for revolves. See Sweeps.h.
#include "platform/kernel/Sweeps.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_TransitionMode.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <GeomFill_Trihedron.hxx>
#include <LocOpe_DPrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <numbers>

using namespace body_build;

namespace {

[[noreturn]] void Fail(kernel_sweep_message m) { sys_error(sweep_message(m)); }

// The profile of a sweep: a face (of some body) or a wire of a wire body.
struct Profile {
    BODY* body = nullptr;
    FACE* face = nullptr;
    TopoDS_Shape shape;  // world coordinates
};

Profile FaceProfile(FACE* face) {
    Profile p;
    p.face = face;
    p.body = get_owning_body(face);
    if (!p.body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    p.shape = face_shape(face);
    return p;
}

Profile ChainProfile(COEDGE* c) {
    if (c->loop()) return FaceProfile(c->loop()->face());
    Profile p;
    p.body = get_owning_body(c);
    if (!p.body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    p.shape = chain_wire(c);
    return p;
}

Profile ProfileOf(ENTITY* e) {
    check_alive(e);
    if (is_FACE(e)) return FaceProfile(static_cast<FACE*>(e));
    if (is_COEDGE(e)) return ChainProfile(static_cast<COEDGE*>(e));
    if (is_WIRE(e)) return ChainProfile(static_cast<WIRE*>(e)->coedge());
    if (is_EDGE(e)) {
        if (!static_cast<EDGE*>(e)->coedge()) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        return ChainProfile(static_cast<EDGE*>(e)->coedge());
    }
    if (is_BODY(e)) {
        BODY* b = static_cast<BODY*>(e);
        if (b->wire()) return ChainProfile(b->wire()->coedge());
        ENTITY_LIST faces;
        api_get_faces(b, faces);
        if (faces.count() != 1) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        return FaceProfile(static_cast<FACE*>(faces[0]));
    }
    sys_error(kernel_message(KERNEL_WRONG_TYPE));
}

TopoDS_Wire PathOf(ENTITY* e) {
    check_alive(e);
    if (is_COEDGE(e)) return chain_wire(static_cast<COEDGE*>(e));
    if (is_WIRE(e)) return chain_wire(static_cast<WIRE*>(e)->coedge());
    if (is_EDGE(e) && static_cast<EDGE*>(e)->coedge()) return chain_wire(static_cast<EDGE*>(e)->coedge());
    if (is_BODY(e) && static_cast<BODY*>(e)->wire()) return chain_wire(static_cast<BODY*>(e)->wire()->coedge());
    sys_error(kernel_message(KERNEL_WRONG_TYPE));
}

BRepBuilderAPI_TransitionMode Transition(int gap_type) {
    switch (gap_type) {
    case 0: return BRepBuilderAPI_RightCorner;
    case 1: return BRepBuilderAPI_RoundCorner;
    case 2: return BRepBuilderAPI_Transformed;
    default: sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    }
}

int WireCount(const TopoDS_Shape& s) {
    int n = 0;
    for (TopExp_Explorer x(s, TopAbs_WIRE); x.More(); x.Next()) ++n;
    return n;
}

// A solid facing outward (the shape kernel's sweeps may come out inside-out).
TopoDS_Shape Outward(TopoDS_Shape s) {
    if (s.ShapeType() != TopAbs_SOLID && s.ShapeType() != TopAbs_COMPSOLID) return s;
    GProp_GProps props;
    BRepGProp::VolumeProperties(s, props);
    if (props.Mass() < 0) s.Reverse();
    return s;
}

// The profile swept along the path: a face into a solid, a wire into a sheet (a solid when asked for and it
// closes). `fixed` keeps the profile's orientation (a rigid sweep).
TopoDS_Shape Pipe(const TopoDS_Shape& profile, const TopoDS_Wire& path, bool fixed, int gap_type, bool solid) {
    const bool face = profile.ShapeType() == TopAbs_FACE;
    TopoDS_Shape made;
    if (face && WireCount(profile) > 1) {
        // Faces with holes go as a whole; corners then follow the path's frame.
        BRepOffsetAPI_MakePipe pipe(path, profile, fixed ? GeomFill_IsFixed : GeomFill_IsCorrectedFrenet);
        pipe.Build();
        if (!pipe.IsDone()) Fail(SWEEP_FAILED);
        made = pipe.Shape();
    } else {
        BRepOffsetAPI_MakePipeShell ps(path);
        if (fixed) ps.SetMode(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)));
        ps.SetTransitionMode(Transition(gap_type));
        ps.Add(face ? TopoDS_Shape(BRepTools::OuterWire(TopoDS::Face(profile))) : profile);
        ps.Build();
        if (!ps.IsDone()) Fail(SWEEP_FAILED);
        if ((face || solid) && !ps.MakeSolid()) Fail(SWEEP_FAILED);
        made = ps.Shape();
    }
    made = Outward(made);
    check_made_surface(made, SURFACE_TWISTED, true);
    return made;
}

// Puts a face's swept solid where it belongs: in place of a one-face sheet, or united into a solid's body.
void PlaceFaceResult(const Profile& p, const TopoDS_Shape& solid) {
    ENTITY_LIST faces;
    api_get_faces(p.body, faces);
    if (faces.count() == 1) {
        replace_with_shape(p.body, solid);
        return;
    }
    BODY* tool = body_from_shape(solid);
    check_outcome(api_boolean(tool, p.body, UNION));
}

void PlaceResult(const Profile& p, const TopoDS_Shape& s) {
    if (p.face) PlaceFaceResult(p, s);
    else replace_with_shape(p.body, s);
}

// The outward normal of a face in the middle of its parameter box.
gp_Vec FaceNormal(const TopoDS_Face& f) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    BRepGProp_Face gf(f);
    gp_Pnt p;
    gp_Vec n;
    gf.Normal((u0 + u1) / 2, (v0 + v1) / 2, p, n);
    return n.Normalized();
}

void VectorSweep(const Profile& p, const vector& v, double draft_angle) {
    if (v.len() <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    TopoDS_Shape made;
    if (draft_angle != 0) {
        if (!p.face || !is_PLANE(p.face->geometry())) Fail(SWEEP_DRAFT_NOT_PLANAR);
        const TopoDS_Face f = TopoDS::Face(p.shape);
        const gp_Vec n = FaceNormal(f);
        const gp_Vec d = Vec(v);
        if (n.Crossed(d).Magnitude() > resnor * 1e3 * d.Magnitude()) Fail(SWEEP_DRAFT_NOT_PLANAR);
        // The draft prism measures its height along the leaning sides; the extrusion's is along the normal.
        if (std::fabs(draft_angle) >= std::numbers::pi / 2) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        LocOpe_DPrism prism(f, n.Dot(d) / std::cos(draft_angle), draft_angle);
        if (!prism.IsDone()) Fail(SWEEP_FAILED);
        made = prism.Shape();
    } else {
        BRepPrimAPI_MakePrism prism(p.shape, Vec(v));
        if (!prism.IsDone()) Fail(SWEEP_FAILED);
        made = prism.Shape();
    }
    made = Outward(made);
    check_made_surface(made, SURFACE_TWISTED, false);
    PlaceResult(p, made);
}

TopoDS_Shape Revolve(const TopoDS_Shape& s, const position& root, const unit_vector& dir, double angle) {
    if (!(std::fabs(angle) > resnor) || std::fabs(angle) > 2 * std::numbers::pi + resnor)
        sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    BRepPrimAPI_MakeRevol revol(s, gp_Ax1(Pnt(root), Dir(dir)), angle);
    if (!revol.IsDone()) Fail(SWEEP_FAILED);
    TopoDS_Shape made = Outward(revol.Shape());
    check_made_surface(made, SURFACE_TWISTED, true);
    return made;
}

void CheckRevolveForm(int steps, double draft_angle) {
    if (steps != 0 || draft_angle != 0) Fail(SWEEP_REVOLVE_FORM);
}

void CheckPathForm(const sweep_options* o) {
    if (o && (o->get_twist_angle() != 0 || o->get_steps() != 0 || o->get_draft_angle() != 0 || o->get_to_face()))
        Fail(SWEEP_PATH_FORM);
}

}  // namespace

// ---- Path sweeps -------------------------------------------------------------------------------------------
outcome api_sw_face_wire(FACE* face, int, BODY* path, double draft_angle, int) {
    API_BEGIN
        check_face(face);
        check_body(path);
        if (draft_angle != 0) Fail(SWEEP_PATH_FORM);
        shape_convert::guarded([&] {
            const Profile p = FaceProfile(face);
            PlaceFaceResult(p, Pipe(p.shape, PathOf(path), false, 0, true));
        });
    API_END
    return result;
}

outcome api_sw_chain_path(COEDGE* profile, int, COEDGE* path, double draft_angle) {
    API_BEGIN
        check_coedge(profile);
        check_coedge(path);
        if (draft_angle != 0) Fail(SWEEP_PATH_FORM);
        shape_convert::guarded([&] {
            const Profile p = ChainProfile(profile);
            PlaceResult(p, Pipe(p.shape, PathOf(path), false, 0, false));
        });
    API_END
    return result;
}

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* opts, BODY*& new_body) {
    API_BEGIN
        CheckPathForm(opts);
        shape_convert::guarded([&] {
            const Profile p = ProfileOf(profile);
            const TopoDS_Wire spine = PathOf(path);
            const sweep_options defaults;
            const sweep_options& o = opts ? *opts : defaults;
            PlaceResult(p, Pipe(p.shape, spine, o.get_rigid(), o.get_gap_type(), o.get_solid()));
            new_body = p.body;
        });
    API_END
    return result;
}

// ---- Vector sweeps -----------------------------------------------------------------------------------------
outcome api_sw_face_vec(FACE* face, int, const vector& v, double draft_angle, int) {
    API_BEGIN
        check_face(face);
        shape_convert::guarded([&] { VectorSweep(FaceProfile(face), v, draft_angle); });
    API_END
    return result;
}

outcome api_sw_face_norm(FACE* face, int, double distance, double draft_angle, int) {
    API_BEGIN
        check_face(face);
        shape_convert::guarded([&] {
            const Profile p = FaceProfile(face);
            VectorSweep(p, distance * Vector(FaceNormal(TopoDS::Face(p.shape))), draft_angle);
        });
    API_END
    return result;
}

outcome api_sw_chain_vec(COEDGE* profile, const vector& v, double draft_angle, int) {
    API_BEGIN
        check_coedge(profile);
        shape_convert::guarded([&] {
            const Profile p = ChainProfile(profile);
            if (draft_angle != 0 && !p.face) Fail(SWEEP_DRAFT_NOT_PLANAR);
            VectorSweep(p, v, draft_angle);
        });
    API_END
    return result;
}

// ---- Revolves ----------------------------------------------------------------------------------------------
outcome api_sw_face_axis(FACE* face, int, const position& root, const unit_vector& dir, double angle, int steps,
                         double draft_angle, int) {
    API_BEGIN
        check_face(face);
        CheckRevolveForm(steps, draft_angle);
        shape_convert::guarded([&] {
            const Profile p = FaceProfile(face);
            PlaceFaceResult(p, Revolve(p.shape, root, dir, angle));
        });
    API_END
    return result;
}

outcome api_sw_chain_axis(COEDGE* profile, const position& root, const unit_vector& dir, double angle, int steps,
                          double draft_angle, int) {
    API_BEGIN
        check_coedge(profile);
        CheckRevolveForm(steps, draft_angle);
        shape_convert::guarded([&] {
            const Profile p = ChainProfile(profile);
            PlaceResult(p, Revolve(p.shape, root, dir, angle));
        });
    API_END
    return result;
}

outcome api_sw_wire_axis_sol(BODY* wire_body, const position& root, const unit_vector& dir, double angle, int steps,
                             double draft_angle, int) {
    API_BEGIN
        check_body(wire_body);
        CheckRevolveForm(steps, draft_angle);
        shape_convert::guarded([&] {
            TopoDS_Compound all;
            BRep_Builder b;
            b.MakeCompound(all);
            for (const TopoDS_Wire& w : wires_of(wire_body)) {
                BRepBuilderAPI_MakeFace face(w, Standard_True);
                const bool solid = w.Closed() && face.IsDone();
                b.Add(all, Revolve(solid ? TopoDS_Shape(face.Face()) : TopoDS_Shape(w), root, dir, angle));
            }
            replace_with_shape(wire_body, all);
        });
    API_END
    return result;
}

// ---- Rigid sweeps ------------------------------------------------------------------------------------------
outcome api_rsw_face_path(FACE* face, int, COEDGE* path, const sweep_options* opts) {
    API_BEGIN
        check_face(face);
        check_coedge(path);
        CheckPathForm(opts);
        shape_convert::guarded([&] {
            const Profile p = FaceProfile(face);
            PlaceFaceResult(p, Pipe(p.shape, PathOf(path), true, opts ? opts->get_gap_type() : 0, true));
        });
    API_END
    return result;
}

outcome api_rsw_wire_path(BODY* wire_body, COEDGE* path, const sweep_options* opts) {
    API_BEGIN
        check_body(wire_body);
        check_coedge(path);
        CheckPathForm(opts);
        shape_convert::guarded([&] {
            const Profile p = ProfileOf(wire_body);
            replace_with_shape(wire_body, Pipe(p.shape, PathOf(path), true, opts ? opts->get_gap_type() : 0,
                                               opts && opts->get_solid()));
        });
    API_END
    return result;
}

outcome api_rsw_wire_vec(BODY* wire_body, const vector& v, const sweep_options* opts) {
    API_BEGIN
        check_body(wire_body);
        if (!wire_body->wire()) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        CheckPathForm(opts);
        if (v.len() <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            TopoDS_Compound all;
            BRep_Builder b;
            b.MakeCompound(all);
            for (const TopoDS_Wire& w : wires_of(wire_body)) {
                BRepPrimAPI_MakePrism prism(w, Vec(v));
                if (!prism.IsDone()) Fail(SWEEP_FAILED);
                b.Add(all, prism.Shape());
            }
            replace_with_shape(wire_body, all);
        });
    API_END
    return result;
}
