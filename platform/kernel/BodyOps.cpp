// Operations on whole bodies through the shape kernel. See BodyOps.h.
#include "platform/kernel/BodyOps.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <vector>

using namespace body_build;

outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy) {
    (void)req_rel_accy;
    API_BEGIN
        check_alive(ent);
        shape_convert::guarded([&] {
            TopoDS_Shape s;
            if (is_BODY(ent)) s = world_shape(static_cast<BODY*>(ent));
            else if (is_FACE(ent)) s = face_shape(static_cast<FACE*>(ent));
            else sys_error(kernel_message(KERNEL_WRONG_TYPE));
            GProp_GProps props;
            est_rel_accy = BRepGProp::SurfaceProperties(s, props, 1e-12);
            area = props.Mass();
        });
    API_END
    return result;
}

namespace {

void Bake(BODY* b) {
    if (b->transform()) check_outcome(api_remove_transf(b));
}

// Loose edges chained into wires where they meet, as a new wire body.
BODY* WireBodyOf(const TopoDS_Shape& edges) {
    Handle(TopTools_HSequenceOfShape) loose = new TopTools_HSequenceOfShape;
    for (TopExp_Explorer x(edges, TopAbs_EDGE); x.More(); x.Next()) loose->Append(x.Current());
    if (loose->IsEmpty()) return new BODY();
    Handle(TopTools_HSequenceOfShape) wires;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loose, resabs, Standard_False, wires);
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    for (int i = 1; i <= wires->Length(); ++i) b.Add(all, wires->Value(i));
    return body_from_shape(all);
}

// The shape with the edges imprinted on the faces they lie on.
TopoDS_Shape Imprinted(const TopoDS_Shape& s, const TopoDS_Shape& edges) {
    TopTools_ListOfShape args, tools;
    args.Append(s);
    for (TopExp_Explorer x(edges, TopAbs_EDGE); x.More(); x.Next()) tools.Append(x.Current());
    if (tools.IsEmpty()) return s;
    BRepAlgoAPI_Splitter split;
    split.SetArguments(args);
    split.SetTools(tools);
    split.Build();
    if (!split.IsDone() || split.HasErrors()) sys_error(geom_message(GEOM_BOOLEAN_FAILED));
    return split.Shape();
}

TopoDS_Shape Section(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Section sec(a, b, Standard_False);
    sec.Approximation(Standard_True);
    sec.Build();
    if (!sec.IsDone() || sec.HasErrors()) sys_error(geom_message(GEOM_BOOLEAN_FAILED));
    return sec.Shape();
}

// Sewn faces, with shells that close made into solids.
TopoDS_Shape Sewn(const TopoDS_Shape& a, const TopoDS_Shape& b, bool split) {
    BRepBuilderAPI_Sewing sew(resabs * 10, Standard_True, Standard_True, Standard_True, split ? Standard_False : Standard_True);
    sew.Add(a);
    sew.Add(b);
    sew.Perform();
    const TopoDS_Shape sewn = sew.SewedShape();
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    bool any = false;
    for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) {
        any = true;
        const TopoDS_Shell shell = TopoDS::Shell(x.Current());
        if (BRep_Tool::IsClosed(shell)) {
            ShapeFix_Solid fix(BRepBuilderAPI_MakeSolid(shell).Solid());
            fix.Perform();
            builder.Add(all, fix.Solid());
        } else {
            builder.Add(all, shell);
        }
    }
    for (TopExp_Explorer x(sewn, TopAbs_FACE, TopAbs_SHELL); x.More(); x.Next()) {
        any = true;
        builder.Add(all, x.Current());
    }
    return any ? TopoDS_Shape(all) : sewn;
}

}  // namespace

outcome api_combine_body(BODY* from, BODY* to) {
    API_BEGIN
        check_body(from);
        check_body(to);
        if (from == to) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        if (from->transform() || to->transform()) {
            Bake(from);
            Bake(to);
        }
        LUMP* lumps = from->lump();
        WIRE* wires = from->wire();
        from->set_lump(nullptr);
        from->set_wire(nullptr);
        for (LUMP* l = lumps; l; l = l->next()) l->set_body(to);
        for (WIRE* w = wires; w; w = w->next()) w->set_owner(to);
        auto append_lumps = [&](LUMP* l) {
            if (!to->lump()) return to->set_lump(l);
            LUMP* last = to->lump();
            while (last->next()) last = last->next();
            last->set_next(l);
        };
        auto append_wires = [&](WIRE* w) {
            if (!to->wire()) return to->set_wire(w);
            WIRE* last = to->wire();
            while (last->next()) last = last->next();
            last->set_next(w);
        };
        if (lumps) append_lumps(lumps);
        if (wires) append_wires(wires);
        check_outcome(api_del_entity(from));
    API_END
    return result;
}

outcome api_separate_body(BODY* body, int& count, BODY**& bodies) {
    std::vector<BODY*> out;
    API_BEGIN
        check_body(body);
        out.push_back(body);
        std::vector<LUMP*> lumps;
        std::vector<WIRE*> wires;
        for (LUMP* l = body->lump(); l; l = l->next()) lumps.push_back(l);
        for (WIRE* w = body->wire(); w; w = w->next()) wires.push_back(w);
        // The body keeps its first lump (or, without lumps, its first wire).
        const bool keep_lump = !lumps.empty();
        for (size_t i = 0; i < lumps.size(); ++i) {
            LUMP* l = lumps[i];
            if (i == 0) continue;
            lumps[i - 1]->set_next(nullptr);
            l->set_next(nullptr);
            BODY* b = new BODY(l);
            if (body->transform()) b->set_transform(new TRANSFORM(body->transform()->transform()));
            out.push_back(b);
        }
        for (size_t i = 0; i < wires.size(); ++i) {
            if (i == 0 && !keep_lump) continue;
            WIRE* w = wires[i];
            if (i == 0) body->set_wire(nullptr);
            else wires[i - 1]->set_next(nullptr);
            w->set_next(nullptr);
            BODY* b = new BODY(w);
            if (body->transform()) b->set_transform(new TRANSFORM(body->transform()->transform()));
            out.push_back(b);
        }
    API_END
    if (result.ok()) {
        count = static_cast<int>(out.size());
        bodies = new BODY*[out.size()];
        for (size_t i = 0; i < out.size(); ++i) bodies[i] = out[i];
    }
    return result;
}

outcome api_stitch(BODY* target, BODY* tool, int split) {
    API_BEGIN
        check_body(target);
        check_body(tool);
        if (target == tool) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            replace_with_shape(target, Sewn(world_shape(target), world_shape(tool), split != 0));
            check_outcome(api_del_entity(tool));
        });
    API_END
    return result;
}

outcome api_clean_body(BODY* body) {
    API_BEGIN
        check_body(body);
        shape_convert::guarded([&] {
            ShapeUpgrade_UnifySameDomain unify(world_shape(body), Standard_True, Standard_True, Standard_False);
            unify.Build();
            replace_with_shape(body, unify.Shape());
        });
    API_END
    return result;
}

outcome api_imprint(BODY* tool, BODY* blank) {
    API_BEGIN
        check_body(tool);
        check_body(blank);
        if (tool == blank) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            const TopoDS_Shape a = world_shape(blank), b = world_shape(tool);
            const TopoDS_Shape cut = Section(a, b);
            const TopoDS_Shape na = Imprinted(a, cut), nb = Imprinted(b, cut);
            replace_with_shape(blank, na);
            replace_with_shape(tool, nb);
        });
    API_END
    return result;
}

outcome api_imprint_stitch(BODY* first, BODY* second) {
    API_BEGIN
        check_outcome(api_imprint(second, first));
        check_outcome(api_stitch(first, second, 1));
    API_END
    return result;
}

outcome api_abh_slice(BODY* first, BODY* second, BODY*& result_body) {
    API_BEGIN
        check_body(first);
        check_body(second);
        shape_convert::guarded([&] { result_body = WireBodyOf(Section(world_shape(first), world_shape(second))); });
    API_END
    return result;
}

outcome api_planar_slice(BODY* body, const position& point, const unit_vector& normal, BODY*& result_body) {
    API_BEGIN
        check_body(body);
        shape_convert::guarded([&] {
            BRepAlgoAPI_Section sec(world_shape(body), gp_Pln(Pnt(point), Dir(normal)), Standard_False);
            sec.Approximation(Standard_True);
            sec.Build();
            if (!sec.IsDone() || sec.HasErrors()) sys_error(geom_message(GEOM_BOOLEAN_FAILED));
            result_body = WireBodyOf(sec.Shape());
        });
    API_END
    return result;
}

outcome api_project_wire(BODY* wire_body, BODY* target, const unit_vector& direction, double length) {
    API_BEGIN
        check_body(wire_body);
        check_body(target);
        check_positive(length);
        shape_convert::guarded([&] {
            const TopoDS_Shape t = world_shape(target);
            TopoDS_Compound reach;
            BRep_Builder b;
            b.MakeCompound(reach);
            bool any = false;
            for (const TopoDS_Wire& w : wires_of(wire_body)) {
                // The projection lands on every face along the way; the nearest one is the imprint.
                TopoDS_Shape nearest;
                double best = length + resabs;
                for (BRepProj_Projection proj(w, t, Dir(direction)); proj.More(); proj.Next()) {
                    BRepExtrema_DistShapeShape dist(w, proj.Current());
                    if (dist.IsDone() && dist.Value() <= best) {
                        best = dist.Value();
                        nearest = proj.Current();
                    }
                }
                if (!nearest.IsNull()) {
                    b.Add(reach, nearest);
                    any = true;
                }
            }
            if (!any) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            replace_with_shape(target, Imprinted(t, reach));
        });
    API_END
    return result;
}
