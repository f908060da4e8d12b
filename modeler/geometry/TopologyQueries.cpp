// Topology and body tests. See TopologyQueries.h.
#include "modeler/geometry/TopologyQueries.h"

#include "platform/kernel/Journal.h"
#include "platform/kernel/ShapeBridge.h"

namespace {

ENTITY_LIST EdgesOf(ENTITY* e) {
    ENTITY_LIST edges;
    api_get_edges(e, edges);  // a failed listing leaves the list empty
    return edges;
}

bool Free(const EDGE* edge) {
    const COEDGE* c = edge->coedge();
    return !c || !c->partner() || c->partner() == c;
}

}  // namespace

bool AcisUtil_IsTwoManifold(ENTITY* entity) {
    ENTITY_LIST edges = EdgesOf(entity);
    for (int i = 0; i < edges.count(); ++i) {
        const COEDGE* c = static_cast<EDGE*>(edges[i])->coedge();
        if (!c) return false;
        const COEDGE* p = c->partner();
        if (!p || p == c) return false;
        if (p->partner() && p->partner() != c) return false;  // more than two coedges in the ring
    }
    return true;
}

bool AcisUtil_HasFreeEdge(ENTITY* entity) {
    ENTITY_LIST edges = EdgesOf(entity);
    for (int i = 0; i < edges.count(); ++i)
        if (Free(static_cast<EDGE*>(edges[i]))) return true;
    return false;
}

bool AcisUtil_HasFaceWithFreeEdge(ENTITY* entity) {
    ENTITY_LIST faces;
    api_get_faces(entity, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (AcisUtil_HasFreeEdge(faces[i])) return true;
    return false;
}

bool AcisUtil_HasPositiveVolume(BODY* body) {
    DELTA_STATE* ds = nullptr;
    api_note_state(ds);
    double volume = 0, accuracy = 0;
    position centre;
    api_body_mass_pr(body, position(0, 0, 0), unit_vector(0, 0, 1), 1, 0.01, volume, centre, accuracy);
    // Back to the noted state, so nothing the computation attached stays. The noted state is the model as it
    // is now: deleting it would prune it and every older state, the user's undo history with them, so it stays.
    if (ds) api_change_state(ds);
    return volume > resabs;
}

bool AcisUtil_HasPeriodicFace(BODY* body) {
    if (!body) return false;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->first_face(); f; f = f->next_face()) {
                if (!f->geometry()) continue;
                const surface& eq = f->geometry()->equation();
                if (eq.periodic_v() || eq.periodic_u()) return true;
            }
    return false;
}
