// Queries through the shape bridge that make new geometry or find entities: ray tests, isolines trimmed to a
// face and silhouettes.
#pragma once

#include "platform/kernel/KernelApi.h"

// Fires a ray (world coordinates) at the targets (bodies, faces, edges or vertices). Each face the ray passes
// through is hit at the crossing; an edge or vertex within ray_radius of such a crossing is hit in the face's
// place, and edges the ray passes within ray_radius of are hit too. Hits are in order of the ray parameter (the
// distance along ray_dir from ray_point; only hits ahead of the point count), each entity once; hits_wanted > 0
// keeps the first ones. ray_params is a new array with one parameter per hit, the caller's (delete[]).
outcome api_ray_test_ents(const position& ray_point, const unit_vector& ray_dir, double ray_radius, int hits_wanted,
                          int n_target, ENTITY* target[], ENTITY_LIST& hits, double*& ray_params);

// nu lines of constant u and nv of constant v over the face's parameter box (evenly spaced, inside it), each
// trimmed to the face (a line that crosses a hole stops at it and goes on beyond). The lines are new edges with
// their own vertices, in world coordinates through t, appended to `edges`; they belong to no body.
outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const transf& t, ENTITY_LIST* edges);

// The silhouette of a face seen from `from` looking at `to`: along the view direction (projection 0) or from the
// eye point `from` (projection 1). Each silhouette curve on the face becomes a new edge in world coordinates
// through t (lines and circles exactly, other curves fitted as B-splines), appended to `edges`.
outcome api_silhouette_edges(FACE* face, const transf& t, const position& from, const position& to, int projection,
                             ENTITY_LIST* edges);
