// Face preparation for spline editing on the kernel's surface utilities.
#include "modeler/geometry/SplineFacePrep.h"

#include "platform/kernel/LawGeometry.h"

#include <cmath>

namespace {

// The faces of a face, a shell or a body (each shell of each lump); none for other kinds.
std::vector<FACE*> FacesToConvert(ENTITY* entity) {
    std::vector<FACE*> out;
    if (!entity || entity->is_deleted()) return out;
    auto shell_faces = [&](SHELL* s) {
        for (FACE* f = s->face(); f; f = f->next()) out.push_back(f);
    };
    const int kind = entity->identity(1);
    if (kind == FACE_TYPE) {
        out.push_back(static_cast<FACE*>(entity));
    } else if (kind == SHELL_TYPE) {
        shell_faces(static_cast<SHELL*>(entity));
    } else if (kind == BODY_TYPE) {
        for (LUMP* l = static_cast<BODY*>(entity)->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next()) shell_faces(s);
    }
    return out;
}

}  // namespace

bool AcisUtil_PrepareSplineFaces(ENTITY* entity, bool) {
    sg_split_periodic_faces(entity);
    sg_split_edges_at_poles(entity);
    for (FACE* f : FacesToConvert(entity)) AcisUtil_ConvertFaceToSpline(f);
    return true;
}

void AcisUtil_ConvertFaceToSpline(FACE* face) {
    if (!face || face->is_deleted() || !face->geometry()) return;
    bs3_surface s = bs3_surface_make_sur(face, 0, nullptr);
    if (!s) return;
    API_BEGIN
        face->set_geometry(new SPLINE(spline(s)));
    API_END
    for (LOOP* l = face->loop(); l; l = l->next()) {
        COEDGE* start = l->start();
        for (COEDGE* c = start; c;) {
            EDGE* e = c->edge();
            if (e && e->geometry()) {
                const curve& cur = e->geometry()->equation();
                const double period = cur.param_period();
                const interval r = e->param_range();
                // A curve that covers exactly one period stays; a shorter piece of a periodic curve is bounded.
                if (period > 0 && std::fabs(period - std::fabs(r.end_pt() - r.start_pt())) > resnor)
                    api_limit_edge_curve(e);
            }
            c = c->next();
            if (c == start) break;
        }
    }
    sg_add_pcurves_to_entity(face);
}

void AcisUtil_SplitEdgesAtPoles(ENTITY* entity) {
    ENTITY_LIST faces;
    if (!entity || !api_get_faces(entity, faces).ok()) return;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        position poles[2];
        const int n = sg_surface_get_poles(f, poles);
        if (n > 0) AcisUtil_SplitBoundaryAtPoints(f, n, poles);
    }
}

bool AcisUtil_SplitBoundaryAtPoints(FACE* face, int count, const position* points, bool) {
    bool split = false;
    ENTITY_LIST made;
    for (int i = 0; i < count; ++i) {
        ENTITY* on = sg_point_on_boundary(points[i], face);
        if (!on || on->identity(1) != COEDGE_TYPE) continue;
        VERTEX* v = nullptr;
        API_BEGIN
            v = new VERTEX(new APOINT(points[i]));
        API_END
        if (v && sg_split_edge_at_vertex(static_cast<COEDGE*>(on)->edge(), v, made).ok()) split = true;
    }
    return split;
}
