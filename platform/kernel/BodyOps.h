// Operations on whole bodies: measures, combining and separating, stitching, cleaning, imprints, slices and
// projected wires.
#pragma once

#include "platform/kernel/KernelApi.h"

// The area of a body or face (world coordinates), to the shape kernel's analytic precision; the requested
// accuracy is accepted as callers give it and the reached one answered.
outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy);

// Moves the lumps and wires of `from` into `to` (transforms baked into the geometry of both first) and
// deletes `from`.
outcome api_combine_body(BODY* from, BODY* to);

// Splits a body into one body per lump and per wire: the first stays in `body`, the others go into new bodies
// with the same transform. `bodies` is a new array (delete[]) of all `count` bodies, `body` first.
outcome api_separate_body(BODY* body, int& count, BODY**& bodies);

// Sews the faces of `tool` to those of `target` where their edges meet within resabs (split: 1 also sews
// edges that meet part-way); the result stays in `target` (a shell that closes becomes a solid's) and `tool`
// is deleted.
outcome api_stitch(BODY* target, BODY* tool, int split);

// Merges neighbouring faces on one surface and edges on one curve, in place.
outcome api_clean_body(BODY* body);

// Imprints the curves where the two bodies meet on the faces of both: faces crossed are split along them.
// Both bodies stay, each in place.
outcome api_imprint(BODY* tool, BODY* blank);
// Imprints the two bodies on each other and stitches the second into the first, which holds the result.
outcome api_imprint_stitch(BODY* first, BODY* second);

// A new wire body of the curves where the two bodies meet (chained into wires).
outcome api_abh_slice(BODY* first, BODY* second, BODY*& result);
// A new wire body of the section of the body by the plane through `point` with `normal`.
outcome api_planar_slice(BODY* body, const position& point, const unit_vector& normal, BODY*& result);

// Projects each wire of `wire_body` along `direction` onto the target's faces and imprints the nearest
// projection, when it lies within `length` of the wire; the wire body is left as it is. No projection within reach fails with
// KERNEL_BAD_ARGUMENT.
outcome api_project_wire(BODY* wire_body, BODY* target, const unit_vector& direction, double length);
