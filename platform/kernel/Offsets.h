// Offsets: a body's faces moved along their normals by a distance (joined with arcs), one face offset into a
// new free face, and planar wires offset in their plane with round corners.
#pragma once

#include "platform/kernel/KernelApi.h"

// Offsets the body in place by `offset` (outward when positive) with arc joins; the body keeps its identity and
// transform (a body with a shear or non-uniform scale has it baked). The box corners are taken as given and not
// used. Fails with OFFSET_FAILED when the shape kernel cannot make it or the result is invalid; nothing changes.
outcome api_offset_body(BODY* body, const double offset, const position& box_low, const position& box_high);

// A new free face on the face's surface offset by `offset` along the face's outward normal, bounded by the
// face's own boundary carried along; in the coordinates of the face's body (its transform left out).
outcome api_offset_face(FACE* face, double offset, FACE*& new_face);

// The wires of a planar wire body offset in their plane by `offset`: positive outward from the region a closed
// wire turns counter-clockwise about `normal`; corners are rounded. The result is a new wire body.
outcome api_offset_planar_wire(BODY* wire_body, double offset, const unit_vector& normal, BODY*& result);
