// Faces and sheet bodies: spline faces made from surfaces or fitted through grids of points, covers of wires
// and of a sheet's open boundaries, uncovering, reversing, double-sided sheets and enclosed voids.
#pragma once

#include "platform/kernel/KernelApi.h"

// A one-face sheet body on a copy of the B-spline surface over its whole parameter range.
outcome api_make_spline(const spline& sur, BODY*& body);

// A free face on a bicubic B-spline surface approximating the num_u × num_v grid (point (i, j) at
// pts[i * num_v + j]) within fittol. End directions are not supported: they must be null (else
// GEOM_NOT_CONVERTED).
outcome api_mk_fa_spl_fit(double fittol, int num_u, int num_v, const position pts[], const vector du_s[],
                          const vector du_e[], FACE*& face);

// A free face on the B-spline surface interpolating the grid (as above). End derivatives must be null.
outcome api_mk_fa_spl_intp(int num_u, int num_v, const position pts[], const vector du_s[], const vector du_e[],
                           const vector dv_s[], const vector dv_e[], FACE*& face);

// Covers each closed wire of the body with a face, in place: the wire's coedges become the face's loop (edges,
// vertices and their attributes stay), and the faces form a sheet in a new lump of the body. The surface is
// `surf` when given, else the plane of a planar wire, else a surface the shape kernel fills the wire with.
// Open wires stay wires. The new faces are appended to `faces`. A body without closed wires fails with
// KERNEL_BAD_ARGUMENT.
outcome api_cover_wires(BODY* body, const surface* surf, ENTITY_LIST& faces);
// Covers one closed wire of a body as above.
outcome api_cover_wire(WIRE* wire, const surface* surf, FACE*& face);

// Covers the open boundaries of a sheet body: each ring of edges that only one face uses gets a face (on `surf`
// or as for api_cover_wires), appended to `faces`. A shell left without open boundaries bounds a solid.
outcome api_cover_sheet(BODY* sheet, const surface* surf, ENTITY_LIST& faces);

// Takes a face out of its body, leaving its edges: those no other face uses become the body's wires.
outcome api_uncover_face(FACE* face);

// Turns every face of the body over (an inside-out solid, a sheet facing the other way).
outcome api_reverse_body(BODY* body);
outcome api_reverse_face(FACE* face);

// Makes every face of the body double-sided with nothing inside (a sheet seen from both sides).
outcome api_body_to_2d(BODY* body);

// Closes the shell holding the face into the boundary of a solid: every face of the shell becomes single-sided
// and faces outward, the given face's front outside (side 0) or inside (side 1). The shell must be closed
// (GEOM_OPEN_BODY otherwise); `options` is reserved and must be 0.
outcome api_enclose_void(FACE* face, int side, int options);
