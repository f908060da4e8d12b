// Moving a vertex of a planar body.
#include "modeler/geometry/PlanarVertexMove.h"

bool AcisUtil_IsFartherFromLineRoot(STRAIGHT* line, const position& a, const position& b) {
    const position r = line->root_point();
    return (b - r).len() > (a - r).len();
}

namespace {
position PointOf(VERTEX* v) { return v->geometry()->coords(); }
bool TouchesVertex(const EDGE* e, const VERTEX* v) { return e->start() == v || e->end() == v; }
}  // namespace

void AcisUtil_MovePlanarVertex(VERTEX* vertex, const position& p) {
    ENTITY* owner = nullptr;
    if (!api_get_owner(vertex, owner).ok() || !is_BODY(owner)) return;
    BODY* body = static_cast<BODY*>(owner);
    ENTITY_LIST faces, edges;
    if (!api_get_faces(vertex, faces).ok()) return;
    for (int i = 0; i < faces.count(); ++i)
        if (!is_planar_face(static_cast<FACE*>(faces[i]))) return;
    if (!api_get_edges(vertex, edges).ok()) return;
    for (int i = 0; i < edges.count(); ++i)
        if (!is_STRAIGHT(static_cast<EDGE*>(edges[i])->geometry())) return;
    const transf inverse = body->transform() ? body->transform()->transform().inverse() : transf();

    API_BEGIN
        const position old = PointOf(vertex);
        const position q = p * inverse;
        vertex->set_geometry(new APOINT(q));
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            const position o = PointOf(e->start() == vertex ? e->end() : e->start());
            auto* line = static_cast<STRAIGHT*>(e->geometry());
            if (AcisUtil_IsFartherFromLineRoot(line, old, o)) e->set_geometry(new STRAIGHT(q, normalise(o - q)));
            else e->set_geometry(new STRAIGHT(o, normalise(q - o)));
        }
        for (int i = 0; i < faces.count(); ++i) {
            auto* f = static_cast<FACE*>(faces[i]);
            COEDGE* s = f->loop() ? f->loop()->start() : nullptr;
            if (!s) sys_error(1);
            COEDGE* chosen = s->edge() == vertex->edge() ? s->next() : s;
            // An edge ending at the moved vertex gives no plane: take the next one round the loop that does not.
            COEDGE* first = chosen;
            while (chosen && (!chosen->edge() || TouchesVertex(chosen->edge(), vertex))) {
                chosen = chosen->next();
                if (chosen == first) chosen = nullptr;
            }
            if (!chosen) sys_error(1);
            const position A = PointOf(chosen->edge()->start()), B = PointOf(chosen->edge()->end());
            const unit_vector n = normalise((A - q) * (B - q));
            const unit_vector old_normal = static_cast<PLANE*>(f->geometry())->normal();
            auto* plane = new PLANE(q, n);
            if (n % old_normal < 0) plane->set_normal(-n);
            f->set_geometry(plane);
        }
    API_END
}
