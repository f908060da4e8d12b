// Offsets on the shape kernel: the offset-shape builder for bodies, one face's offset surface, and the planar
// wire offset builder.
#include "platform/kernel/Offsets.h"

#include "platform/kernel/Blends.h"
#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffset_Offset.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>

using namespace body_build;
using shape_convert::body_shape;

outcome api_offset_body(BODY* body, const double offset, const position&, const position&) {
    API_BEGIN
        check_body(body);
        if (!std::isfinite(offset)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            // The offset runs in the body's own space when its transform is a similarity (the distance scaled
            // into that space), else in world space with the transform baked.
            const TRANSFORM* bt = body->transform();
            const bool own = !bt || bt->transform().is_similarity();
            const double d = own && bt ? offset / bt->transform().scaling() : offset;
            const body_shape src(body, own ? body_shape::space::own : body_shape::space::world);
            if (!TopExp_Explorer(src.shape(), TopAbs_FACE).More()) sys_error(blend_message(OFFSET_FAILED));
            BRepOffsetAPI_MakeOffsetShape mk;
            mk.PerformByJoin(src.shape(), d, 1e-7, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc);
            if (!mk.IsDone() || mk.Shape().IsNull() || !BRepCheck_Analyzer(mk.Shape()).IsValid())
                sys_error(blend_message(OFFSET_FAILED));
            BODY* made = body_from_shape(mk.Shape());
            if (!own) body->set_transform(nullptr);
            replace_body_contents(body, made);
        });
    API_END
    return result;
}

outcome api_offset_face(FACE* face, double offset, FACE*& new_face) {
    new_face = nullptr;
    API_BEGIN
        check_face(face);
        if (!std::isfinite(offset)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        if (!face->geometry()) sys_error(geom_message(GEOM_NO_SURFACE));
        shape_convert::guarded([&] {
            BODY* owner = shape_convert::owning_body(face);
            TopoDS_Face f;
            if (owner) {
                const body_shape src(owner, body_shape::space::own);
                const TopoDS_Shape* s = src.shape_of(face);
                if (!s) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
                f = TopoDS::Face(*s);
            } else {
                f = TopoDS::Face(face_shape(face));
            }
            // The face's offset surface (an offset surface of its own, or the same kind where one exists) with
            // its boundary carried along the normals.
            BRepOffset_Offset off(f, offset);
            const TopoDS_Face made = off.Face();
            if (made.IsNull() || !BRepCheck_Analyzer(made).IsValid()) sys_error(blend_message(OFFSET_FAILED));
            new_face = take_face(body_from_shape(made));
        });
    API_END
    if (!result.ok()) new_face = nullptr;
    return result;
}

outcome api_offset_planar_wire(BODY* wire_body, double offset, const unit_vector& normal, BODY*& result_body) {
    result_body = nullptr;
    API_BEGIN
        check_body(wire_body);
        if (!std::isfinite(offset) || std::fabs(offset) <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            TopoDS_Compound all;
            BRep_Builder bb;
            bb.MakeCompound(all);
            const std::vector<TopoDS_Wire> wires = wires_of(wire_body);
            if (wires.empty()) sys_error(kernel_message(KERNEL_WRONG_TYPE));
            for (const TopoDS_Wire& w : wires) {
                const bool closed = BRep_Tool::IsClosed(w);
                BRepBuilderAPI_MakeFace plane(w, Standard_True);
                if (!plane.IsDone()) sys_error(blend_message(OFFSET_WIRE_NOT_PLANAR));
                Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(plane.Face()));
                if (pl.IsNull()) sys_error(blend_message(OFFSET_WIRE_NOT_PLANAR));
                gp_Dir n = pl->Axis().Direction();
                if (plane.Face().Orientation() == TopAbs_REVERSED) n.Reverse();
                // The shape kernel offsets outward from the face the wire bounds; the caller's normal decides
                // which way round the wire turns.
                const double d = n.Dot(Dir(normal)) >= 0 ? offset : -offset;
                BRepOffsetAPI_MakeOffset mk(plane.Face(), GeomAbs_Arc, closed ? Standard_False : Standard_True);
                mk.Perform(d);
                if (!mk.IsDone() || mk.Shape().IsNull()) sys_error(blend_message(OFFSET_FAILED));
                for (TopExp_Explorer x(mk.Shape(), TopAbs_WIRE); x.More(); x.Next()) bb.Add(all, x.Current());
            }
            result_body = body_from_shape(all);
        });
    API_END
    if (!result.ok()) result_body = nullptr;
    return result;
}
