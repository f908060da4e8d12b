// The bridge between the entity graph and the shape kernel underneath (Open CASCADE), and the measurements
// made through it. The graph stays the source of truth: a body is converted into a shape for each algorithm
// and the result is converted back into entities. The shape types stay inside the .cpp file; callers see the
// layer's own calls and plain counts.
//
// Converted so far: planar faces bounded by straight edges (any number of loops), full spheres (a spherical
// face without loops), closed shells as solids and open shells as shells, body transforms (similarities as
// exact transforms, other affine maps baked). Other kinds fail with GEOM_NOT_CONVERTED and change nothing.
#pragma once

#include "platform/kernel/KernelApi.h"

// What a converted shape holds, counted as distinct sub-shapes.
struct shape_counts {
    int solids = 0;
    int shells = 0;
    int faces = 0;
    int wires = 0;
    int edges = 0;
    int vertices = 0;
};

// Converts the body and checks the shape with the shape kernel's own validity analyser. `valid` is its answer;
// `counts` what the shape holds.
outcome api_check_body_shape(BODY* body, logical& valid, shape_counts& counts);

// Converts the body into a shape and that shape back into a new body (planar faces with straight edges).
// Used by algorithms whose result comes back as a shape, and by the tests as a round trip.
outcome api_body_through_shape(BODY* body, BODY*& result);

// Mass properties of a closed body. The projection plane (root, normal), the selector and the requested
// relative accuracy are accepted as the callers give them; the volume is signed (an inside-out body is
// negative) and computed to the analytic precision of the shape kernel. A body with an open shell fails with
// GEOM_OPEN_BODY, a face without geometry with GEOM_NO_SURFACE.
outcome api_body_mass_pr(BODY* body, const position& root, const unit_vector& normal, int selector,
                         double req_rel_accy, double& volume, position& cofg, double& est_rel_accy);

// The boxes of vertices and samples of edge curves (the fallbacks of get_body_box, get_face_box and
// get_edge_box for what the bridge does not convert).
box sampled_body_box(BODY* body, transf* t = nullptr);
box sampled_face_box(FACE* face, transf* t = nullptr);
box sampled_edge_box(EDGE* edge, transf* t = nullptr);
