// Booleans through the shape bridge, with attributes following the operation's history.
#include "platform/kernel/Booleans.h"

#include "platform/kernel/Attrib.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <memory>
#include <vector>

using shape_convert::body_shape;
using shape_convert::shape_body;

namespace {

void CheckBody(BODY* b) {
    if (!b) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (!is_BODY(b)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    if (b->is_deleted()) sys_error(kernel_message(KERNEL_DELETED_ENTITY));
}

gp_Trsf Trsf(const transf& t) {
    double m[3][3];
    t.matrix(m);
    const vector d = t.translation();
    gp_Trsf tr;
    tr.SetValues(m[0][0], m[1][0], m[2][0], d.x(), m[0][1], m[1][1], m[2][1], d.y(), m[0][2], m[1][2], m[2][2], d.z());
    return tr;
}

// Moves the attributes of `from` onto the pieces it became: all onto the first, then split_owner for each
// further piece (which copies, keeps or loses by the attribute's own action).
void FollowSplit(ENTITY* from, const std::vector<ENTITY*>& pieces) {
    if (pieces.empty()) return;  // gone: the attributes go with the old entity
    ENTITY* first = pieces[0];
    std::vector<ATTRIB*> moved;
    for (ATTRIB* a = from->attrib(); a;) {
        ATTRIB* next = a->next();
        from->remove_attrib(a);
        first->add_attrib(a);
        moved.push_back(a);
        a = next;
    }
    for (size_t k = 1; k < pieces.size(); ++k)
        for (ATTRIB* a : moved)
            if (!a->is_deleted() && a->entity() == first) a->split_owner(pieces[k]);
}

}  // namespace

void replace_body_contents(BODY* target, BODY* from) {
    std::vector<ENTITY*> old;
    for (LUMP* l = target->lump(); l; l = l->next()) old.push_back(l);
    for (WIRE* w = target->wire(); w; w = w->next()) old.push_back(w);
    for (ENTITY* e : old) check_outcome(api_del_entity(e));
    LUMP* lumps = from->lump();
    WIRE* wires = from->wire();
    from->set_lump(nullptr);
    from->set_wire(nullptr);
    for (LUMP* l = lumps; l; l = l->next()) l->set_body(target);
    for (WIRE* w = wires; w; w = w->next()) w->set_owner(target);
    target->set_lump(lumps);
    target->set_wire(wires);
    check_outcome(api_del_entity(from));
}

outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE op) {
    API_BEGIN
        CheckBody(tool);
        CheckBody(blank);
        if (tool == blank) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        shape_convert::guarded([&] {
            // The operation runs in the blank's own space when its transform is a similarity (the result keeps
            // that transform), otherwise in world space with the transform baked into the result.
            const TRANSFORM* bt = blank->transform();
            const bool own = !bt || bt->transform().is_similarity();
            const body_shape a(blank, own ? body_shape::space::own : body_shape::space::world);
            transf to_blank;
            if (tool->transform()) to_blank = tool->transform()->transform();
            if (own && bt) to_blank = to_blank * bt->transform().inverse();
            const body_shape b(tool, body_shape::space::own);
            TopoDS_Shape tool_shape = b.shape();
            if (!to_blank.identity()) {
                if (!to_blank.is_similarity()) {
                    // A tool sheared relative to the blank: its map into the blank's space is baked.
                    const body_shape bw(tool, body_shape::space::world, &to_blank);
                    tool_shape = bw.shape();
                } else {
                    tool_shape = BRepBuilderAPI_Transform(tool_shape, Trsf(to_blank), Standard_True).Shape();
                }
            }
            // A sheet subtracted from a solid cuts it: every piece stays, on either side of the sheet.
            const bool sheet_tool = !TopExp_Explorer(tool_shape, TopAbs_SOLID).More() &&
                                    TopExp_Explorer(tool_shape, TopAbs_FACE).More() &&
                                    TopExp_Explorer(a.shape(), TopAbs_SOLID).More();
            std::unique_ptr<BRepAlgoAPI_BuilderAlgo> algo;
            switch (op) {
            case UNION: algo = std::make_unique<BRepAlgoAPI_Fuse>(a.shape(), tool_shape); break;
            case INTERSECTION: algo = std::make_unique<BRepAlgoAPI_Common>(a.shape(), tool_shape); break;
            case SUBTRACTION:
                if (sheet_tool) {
                    auto split = std::make_unique<BRepAlgoAPI_Splitter>();
                    TopTools_ListOfShape args, tools;
                    args.Append(a.shape());
                    tools.Append(tool_shape);
                    split->SetArguments(args);
                    split->SetTools(tools);
                    split->Build();
                    algo = std::move(split);
                } else {
                    algo = std::make_unique<BRepAlgoAPI_Cut>(a.shape(), tool_shape);
                }
                break;
            default: sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            }
            if (!algo->IsDone() || algo->HasErrors()) sys_error(geom_message(GEOM_BOOLEAN_FAILED));
            const TopoDS_Shape res = algo->Shape();
            TopTools_IndexedMapOfShape subs;
            TopExp::MapShapes(res, subs);
            BODY* made = nullptr;
            std::unique_ptr<shape_body> back;
            if (subs.Extent() > 1) {
                back = std::make_unique<shape_body>(res);
                made = back->body();
            } else {
                made = new BODY();
            }
            // Faces and edges of the blank follow the history; the tool's are new to the blank.
            auto follow = [&](const body_shape& src, bool blank_side) {
                (void)blank_side;
                ENTITY_LIST faces, edges;
                api_get_faces(blank_side ? blank : tool, faces);
                api_get_edges(blank_side ? blank : tool, edges);
                for (ENTITY_LIST* list : {&faces, &edges})
                    for (int i = 0; i < list->count(); ++i) {
                        ENTITY* e = (*list)[i];
                        if (!e->attrib() || !back) continue;
                        const TopoDS_Shape* s = src.shape_of(e);
                        if (!s) continue;
                        std::vector<ENTITY*> pieces;
                        if (algo->IsDeleted(*s)) {
                        } else if (algo->Modified(*s).IsEmpty()) {
                            if (ENTITY* n = back->entity_of(*s)) pieces.push_back(n);
                        } else {
                            for (const TopoDS_Shape& m : algo->Modified(*s))
                                if (ENTITY* n = back->entity_of(m)) pieces.push_back(n);
                        }
                        FollowSplit(e, pieces);
                    }
            };
            // Only own-space conversions carry maps; a baked blank loses the history of its faces.
            if (own) follow(a, true);
            if (to_blank.is_similarity() && to_blank.identity()) follow(b, false);
            if (!own) blank->set_transform(nullptr);
            replace_body_contents(blank, made);
            check_outcome(api_del_entity(tool));
        });
    API_END
    return result;
}

outcome api_unite(BODY* tool, BODY* blank) { return api_boolean(tool, blank, UNION); }
outcome api_intersect(BODY* tool, BODY* blank) { return api_boolean(tool, blank, INTERSECTION); }
outcome api_subtract(BODY* tool, BODY* blank) { return api_boolean(tool, blank, SUBTRACTION); }
