// Face removal on the shape kernel's defeaturing, and the layer's own face tweak on the entity graph.
#include "platform/kernel/LocalOps.h"

#include "platform/kernel/Attrib.h"
#include "platform/kernel/Blends.h"
#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/ShapeBridge.h"

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace body_build;
using shape_convert::body_shape;
using shape_convert::shape_body;

namespace {

BODY* BodyOfFace(FACE* f) {
    ENTITY* owner = nullptr;
    if (!api_get_owner(f, owner).ok() || !owner || !is_BODY(owner)) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
    return static_cast<BODY*>(owner);
}

// Takes a face without geometry out of its shell; its edges stay with the faces that share them.
void TakeOutBareFace(FACE* face) {
    BODY* body = BodyOfFace(face);
    std::set<WIRE*> before;
    for (WIRE* w = body->wire(); w; w = w->next()) before.insert(w);
    check_outcome(api_uncover_face(face));
    // Edges no other face used were left as wires: they went with the face.
    std::vector<WIRE*> made;
    for (WIRE* w = body->wire(); w; w = w->next())
        if (!before.count(w)) made.push_back(w);
    for (WIRE* w : made) check_outcome(api_del_entity(w));
}

// Moves the attributes of `from` onto the pieces it became (split_owner for every further piece).
void FollowPieces(ENTITY* from, const std::vector<ENTITY*>& pieces) {
    if (pieces.empty()) return;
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

void RemoveFaces(const std::vector<FACE*>& faces) {
    std::vector<FACE*> solid_faces;
    for (FACE* f : faces) {
        check_face(f);
        if (!f->geometry()) TakeOutBareFace(f);
        else solid_faces.push_back(f);
    }
    if (solid_faces.empty()) return;
    BODY* body = BodyOfFace(solid_faces.front());
    for (FACE* f : solid_faces)
        if (BodyOfFace(f) != body) sys_error(blend_message(BLEND_NOT_ONE_BODY));
    shape_convert::guarded([&] {
        const TRANSFORM* bt = body->transform();
        const bool own = !bt || bt->transform().is_similarity();
        const body_shape src(body, own ? body_shape::space::own : body_shape::space::world);
        BRepAlgoAPI_Defeaturing df;
        df.SetShape(src.shape());
        df.SetRunParallel(Standard_False);
        for (FACE* f : solid_faces) {
            const TopoDS_Shape* s = src.shape_of(f);
            if (!s) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
            df.AddFaceToRemove(*s);
        }
        df.Build();
        if (!df.IsDone() || df.HasErrors() || df.Shape().IsNull() || !BRepCheck_Analyzer(df.Shape()).IsValid())
            sys_error(blend_message(LOP_REMOVE_FAILED));
        // A face the healing kept (it could not close the gap) was not removed.
        for (FACE* f : solid_faces)
            if (!df.IsDeleted(*src.shape_of(f))) sys_error(blend_message(LOP_REMOVE_FAILED));
        shape_body back(df.Shape());
        BODY* made = back.body();
        ENTITY_LIST olds;
        api_get_faces(body, olds);
        api_get_edges(body, olds);
        api_get_vertices(body, olds);
        for (int i = 0; i < olds.count(); ++i) {
            ENTITY* e = olds[i];
            const TopoDS_Shape* s = e->attrib() ? src.shape_of(e) : nullptr;
            if (!s) continue;
            std::vector<ENTITY*> pieces;
            if (df.IsDeleted(*s)) {
            } else if (df.Modified(*s).IsEmpty()) {
                if (ENTITY* n = back.entity_of(*s)) pieces.push_back(n);
            } else {
                for (const TopoDS_Shape& m : df.Modified(*s))
                    if (ENTITY* n = back.entity_of(m)) pieces.push_back(n);
            }
            FollowPieces(e, pieces);
        }
        if (!own) body->set_transform(nullptr);
        replace_body_contents(body, made);
    });
}

}  // namespace

outcome api_remove_face(FACE* face) {
    API_BEGIN
        RemoveFaces({check_face(face)});
    API_END
    return result;
}

outcome api_remove_faces(int nface, FACE* faces[], const position&, const position&) {
    API_BEGIN
        if (nface <= 0 || !faces) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        RemoveFaces(std::vector<FACE*>(faces, faces + nface));
    API_END
    return result;
}

// ---- The tweak -------------------------------------------------------------------------------------------------

namespace {

SURFACE* SurfaceEntity(const surface& s) {
    SURFACE* e = nullptr;
    if (is_plane(&s)) e = new PLANE();
    else if (is_cone(&s)) e = new CONE();
    else if (is_sphere(&s)) e = new SPHERE();
    else if (is_torus(&s)) e = new TORUS();
    else if (is_spline(&s)) e = new SPLINE();
    else sys_error(geom_message(GEOM_NOT_CONVERTED));
    e->set_def(s);
    return e;
}

// Solves the symmetric 3x3 system m x = b by Cramer's rule; false when it is singular.
bool Solve3(const double m[3][3], const double b[3], double x[3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-30) return false;
    for (int k = 0; k < 3; ++k) {
        double c[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) c[i][j] = j == k ? b[i] : m[i][j];
        x[k] = (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
               det;
    }
    return true;
}

// The point where the surfaces meet nearest `start`: Newton steps on the distances to the surfaces' tangent
// planes (a damped least-squares step, so fewer than three surfaces give the nearest point of their meeting).
bool MeetingPoint(const std::vector<const surface*>& surfs, const position& start, position& out) {
    position x = start;
    for (int it = 0; it < 100; ++it) {
        double m[3][3] = {{1e-12, 0, 0}, {0, 1e-12, 0}, {0, 0, 1e-12}};
        double b[3] = {0, 0, 0};
        double worst = 0;
        for (const surface* s : surfs) {
            position foot;
            unit_vector n;
            par_pos uv;
            s->point_perp(x, foot, n, uv);
            const double r = (foot - x) % n;  // signed distance along the normal
            worst = std::max(worst, std::fabs(r));
            const double nv[3] = {n.x(), n.y(), n.z()};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) m[i][j] += nv[i] * nv[j];
                b[i] += nv[i] * r;
            }
        }
        if (worst < 1e-13) {
            out = x;
            return true;
        }
        double dx[3];
        if (!Solve3(m, b, dx)) return false;
        x = x + vector(dx[0], dx[1], dx[2]);
    }
    return false;
}

// The distinct surfaces (new where the face is tweaked) of the faces around a vertex or along an edge.
std::vector<const surface*> SurfacesAround(ENTITY* e, const std::map<FACE*, const surface*>& fresh) {
    ENTITY_LIST faces;
    api_get_faces(e, faces);
    std::vector<const surface*> out;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        auto it = fresh.find(f);
        const surface* s = it != fresh.end() ? it->second : (f->geometry() ? &f->geometry()->equation() : nullptr);
        if (!s) sys_error(geom_message(GEOM_NO_SURFACE));
        out.push_back(s);
    }
    return out;
}

bool OnSurface(const surface& s, const position& p) {
    position foot;
    unit_vector n;
    par_pos uv;
    s.point_perp(p, foot, n, uv);
    return (foot - p).len() <= resabs;
}

// The tweak itself. `moved` (for api_move_faces) carries edges whose faces all move.
void Tweak(const std::vector<FACE*>& faces, const std::vector<const surface*>& news, const std::vector<int>& reverse,
           const transf* moved) {
    if (faces.empty()) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    BODY* body = BodyOfFace(check_face(faces.front()));
    std::map<FACE*, const surface*> fresh;
    for (size_t i = 0; i < faces.size(); ++i) {
        check_face(faces[i]);
        if (BodyOfFace(faces[i]) != body) sys_error(blend_message(BLEND_NOT_ONE_BODY));
        if (!news[i]) sys_error(geom_message(GEOM_NO_SURFACE));
        fresh[faces[i]] = news[i];
    }
    // Everything the new surfaces touch: the faces' vertices and every edge at those vertices.
    ENTITY_LIST verts, edges;
    for (FACE* f : faces) api_get_vertices(f, verts);
    for (int i = 0; i < verts.count(); ++i) api_get_edges(verts[i], edges);
    // New vertex positions, all worked out before anything changes.
    std::map<VERTEX*, position> at;
    for (int i = 0; i < verts.count(); ++i) {
        VERTEX* v = static_cast<VERTEX*>(verts[i]);
        position p;
        if (!MeetingPoint(SurfacesAround(v, fresh), v->geometry()->coords(), p))
            sys_error(blend_message(LOP_TOPOLOGY_CHANGE));
        at[v] = p;
    }
    auto where = [&](VERTEX* v) { return at.count(v) ? at[v] : v->geometry()->coords(); };
    // New edge curves.
    std::map<EDGE*, CURVE*> curves;
    for (int i = 0; i < edges.count(); ++i) {
        EDGE* e = static_cast<EDGE*>(edges[i]);
        const position p0 = e->start()->geometry()->coords(), p1 = e->end()->geometry()->coords();
        const position q0 = where(e->start()), q1 = where(e->end());
        const std::vector<const surface*> around = SurfacesAround(e, fresh);
        if (e->geometry() && is_STRAIGHT(e->geometry())) {
            // A straight edge turned round or shrunk to nothing would change the body's topology.
            const vector old_dir = p1 - p0, new_dir = q1 - q0;
            if (new_dir.len() <= resabs || old_dir % new_dir <= 0) sys_error(blend_message(LOP_TOPOLOGY_CHANGE));
            bool planes = true;
            for (const surface* s : around) planes = planes && is_plane(s);
            if (!planes) {
                for (double t : {0.25, 0.5, 0.75})
                    for (const surface* s : around)
                        if (!OnSurface(*s, q0 + t * new_dir)) sys_error(blend_message(LOP_EDGE_CURVE));
            }
            curves[e] = new STRAIGHT(q0, normalise(new_dir));
            continue;
        }
        if (!e->geometry()) continue;
        // A curved edge: moved with its faces, or kept when it still lies on its new surfaces.
        bool all_moved = moved != nullptr;
        ENTITY_LIST ef;
        api_get_faces(e, ef);
        for (int k = 0; k < ef.count(); ++k) all_moved = all_moved && fresh.count(static_cast<FACE*>(ef[k]));
        if (all_moved) {
            curve* c = e->geometry()->equation().copy();
            c->transform(*moved);
            CURVE* ce = nullptr;
            if (is_STRAIGHT(e->geometry())) ce = new STRAIGHT();
            else if (is_ELLIPSE(e->geometry())) ce = new ELLIPSE();
            else ce = new INTCURVE();
            ce->set_def(*c);
            delete c;
            curves[e] = ce;
            continue;
        }
        // A circle where a plane cuts a cylinder square to its axis: the plane moved along the axis cuts it
        // in the same circle carried along.
        if (is_ELLIPSE(e->geometry()) && around.size() == 2) {
            const ellipse& el = static_cast<ELLIPSE*>(e->geometry())->def();
            const plane* pl = nullptr;
            for (const surface* s : around)
                if (is_plane(s)) pl = static_cast<const plane*>(s);
            const double along = pl ? el.normal % pl->normal : 0;
            if (pl && std::fabs(std::fabs(along) - 1) < resnor) {
                ellipse moved_circle = el;
                moved_circle.centre = el.centre + (((pl->root_point - el.centre) % pl->normal) / along) * el.normal;
                bool fits = true;
                for (double t : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0})
                    for (const surface* s : around) fits = fits && OnSurface(*s, moved_circle.eval_position(t));
                if (fits) {
                    ELLIPSE* ce = new ELLIPSE();
                    ce->set_def(moved_circle);
                    curves[e] = ce;
                    continue;
                }
            }
        }
        const curve& c = e->geometry()->equation();
        const double t0 = c.param(p0), t1 = c.param(p1);
        for (double f : {0.0, 0.3, 0.7, 1.0})
            for (const surface* s : around)
                if (!OnSurface(*s, c.eval_position(t0 + f * (t1 - t0)))) sys_error(blend_message(LOP_EDGE_CURVE));
        if ((q0 - p0).len() > resabs || (q1 - p1).len() > resabs) sys_error(blend_message(LOP_EDGE_CURVE));
    }
    // Now change the graph: surfaces, vertices, edges (every setter is journalled, so a refusal below rolls back).
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i]->set_geometry(SurfaceEntity(*news[i]));
        if (i < reverse.size() && reverse[i]) faces[i]->set_sense(faces[i]->sense() == FORWARD ? REVERSED : FORWARD);
    }
    for (auto& [v, p] : at) v->set_geometry(new APOINT(p));
    for (auto& [e, c] : curves) {
        e->set_geometry(c);
        e->set_param_range(interval());
    }
    // The shape kernel's validity check on the result.
    logical valid = FALSE;
    shape_counts counts;
    const outcome checked = api_check_body_shape(body, valid, counts);
    if (!checked.ok() || !valid) sys_error(blend_message(LOP_INVALID_RESULT));
    double volume = 0, acc = 0;
    position centre;
    if (api_body_mass_pr(body, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-6, volume, centre, acc).ok() && volume <= 0)
        sys_error(blend_message(LOP_INVALID_RESULT));
}

}  // namespace

outcome api_tweak_faces(int nface, FACE* faces[], SURFACE* tool_surfaces[], int reverse[], const position&,
                        const position&) {
    API_BEGIN
        if (nface <= 0 || !faces || !tool_surfaces) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        std::vector<FACE*> fs(faces, faces + nface);
        std::vector<const surface*> news;
        std::vector<int> rev;
        for (int i = 0; i < nface; ++i) {
            check_alive(tool_surfaces[i]);
            news.push_back(&tool_surfaces[i]->equation());
            rev.push_back(reverse ? reverse[i] : 0);
        }
        // Copies, so a tool surface that is one of the faces' own stays valid while the faces change.
        std::vector<std::unique_ptr<surface>> copies;
        for (const surface*& s : news) {
            copies.emplace_back(s->copy());
            s = copies.back().get();
        }
        Tweak(fs, news, rev, nullptr);
    API_END
    return result;
}

outcome api_move_faces(int nface, FACE* faces[], const transf& tr, const position&, const position&) {
    API_BEGIN
        if (nface <= 0 || !faces) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        std::vector<FACE*> fs(faces, faces + nface);
        std::vector<std::unique_ptr<surface>> copies;
        std::vector<const surface*> news;
        for (FACE* f : fs) {
            check_face(f);
            if (!f->geometry()) sys_error(geom_message(GEOM_NO_SURFACE));
            copies.emplace_back(f->geometry()->equation().copy());
            copies.back()->transform(tr);
            news.push_back(copies.back().get());
        }
        Tweak(fs, news, {}, &tr);
    API_END
    return result;
}
