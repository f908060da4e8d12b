// Geometry from laws and warps of bodies: faces and edges from laws, space warps, bends, and the spline
// conversions and face preparations that surface editing needs (see README.md, "Faces, edges and warps from
// laws" and "Spline conversion and face preparation").
#pragma once

#include "platform/kernel/KernelApi.h"
#include "platform/kernel/Laws.h"

// A free face whose surface is the law's image of [umin, umax] x [vmin, vmax] (the law takes at most two inputs
// and returns three). The surface is a bicubic B-spline with the law's parameters, within 1e-6 of the face's
// size of the law at every parameter. `other_laws` (count `nlaw`) are accepted as callers pass them: laws named
// by the law are already inside it.
outcome api_face_law(law* face_law, double umin, double umax, double vmin, double vmax, FACE*& face, int nlaw = 0,
                     law** other_laws = nullptr);
// A free edge whose curve is the law's image of [tmin, tmax] (the law takes at most one input, returns three).
outcome api_edge_law(law* edge_law, double tmin, double tmax, EDGE*& edge, int nlaw = 0, law** other_laws = nullptr);

// Maps every point of the body through the law (three inputs or fewer, three outputs), in world coordinates;
// the body keeps its identity and topology. A failure leaves the body as it was.
outcome api_space_warp(BODY* body, law* warp);

// Bends the body (see README.md for the map). `regions` (count `nregions`) restrict the bend zone.
outcome api_bend_entity(ENTITY* body, const position& neutral_root, const unit_vector& neutral_axis,
                        const unit_vector& bend_direction, double radius, double angle, double width = -1,
                        logical centre_bend = FALSE, int nregions = 0, const position* regions = nullptr);

// Every face and edge of the body (or the one face) gets an explicit B-spline surface or curve.
outcome api_convert_to_spline(ENTITY* entity);
// B-spline faces and edges whose poles are coplanar or collinear within resabs become planes and lines.
outcome api_simplify_body(BODY* body);

// ---- Surface utilities of face preparation ---------------------------------------------------------------------
// Splits every face of the entity's body that is closed in u or v (a cylinder's side, a sphere) along its seam,
// so no face wraps round. Faces and edges keep nothing of their own through the split.
outcome sg_split_periodic_faces(ENTITY* entity);
// Splits edges of the entity's faces that pass through a pole of their surface at the pole.
outcome sg_split_edges_at_poles(ENTITY* entity);
// Rebuilds the parameter curves of the entity's coedges (a body, shell or face) on their faces' surfaces.
outcome sg_add_pcurves_to_entity(ENTITY* entity);
// The poles of the face's surface that lie on the face (at most two); answers how many it wrote.
int sg_surface_get_poles(FACE* face, position poles[2]);
// The boundary entity of the face (a coedge, or the vertex) that the point lies on within resabs, or null.
ENTITY* sg_point_on_boundary(const position& p, FACE* face);
// Splits the edge at the vertex (which must lie on it); the new edges go to `new_edges`.
outcome sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, ENTITY_LIST& new_edges);
// Replaces the edge's curve (a periodic one, say) by a bounded B-spline of it between the edge's vertices, as a
// record of the edge's own (edges sharing the old curve keep it).
outcome api_limit_edge_curve(EDGE* edge);
// An explicit B-spline surface of the face's surface over the face's parameter box (fit within `fit_tol`, or
// resabs when 0), or null. `actual_fit` gets the deviation found when it is given.
bs3_surface bs3_surface_make_sur(FACE* face, double fit_tol = 0, double* actual_fit = nullptr);
