// Edges and wire bodies: edges of lines, arcs and B-spline curves, wire bodies from edges or from points and
// curves, reversing, cleaning, removing edges and forward conversion of a body's wires.
#pragma once

#include "platform/kernel/KernelApi.h"

// A free edge on the straight line from start to end. Points closer than resabs give GEOM_DEGENERATE.
outcome api_mk_ed_line(const position& start, const position& end, EDGE*& edge);

// A free edge on a copy of the B-spline curve over its whole range (one vertex when the curve is closed).
// The caller keeps `cur`.
outcome api_mk_ed_bs3_curve(bs3_curve cur, EDGE*& edge);

// A free circular edge from p1 through p2 to p3, or the whole circle through them (starting and ending at p1)
// when `full` is set. Collinear points give GEOM_DEGENERATE.
outcome api_curve_arc_3pt(const position& p1, const position& p2, const position& p3, logical full, EDGE*& edge);

// A free copy of an edge with copies of its vertices and curve (in the edge's body's own coordinates).
outcome api_edge(EDGE* in_edge, EDGE*& out_edge);

// A wire body of the free edges in order. Each coedge runs the way that joins it to the previous one; ends
// that meet within resabs share one vertex (the later edge takes the earlier vertex); the wire is closed when
// the last edge's end meets the first's start. Edges already in a body, or ends that do not meet, give
// KERNEL_BAD_ARGUMENT and change nothing.
outcome api_make_ewire(int n_edges, EDGE* edges[], BODY*& body);

// A wire of straight, elliptical or B-spline segments: segment i runs from pts[i] to pts[i + 1] (closed: the
// last from pts[n - 1] back to pts[0]) on a copy of cur[i]; n points give n - 1 segments, or n when closed. The
// caller keeps the curves. With in_body given the wire joins that body (which is also the answer), otherwise a
// new body is made.
outcome api_build_wire(BODY* in_body, logical closed, int n, const position pts[], curve* const cur[], BODY*& body);

// Reverses the wire in place: the coedges run the other way round, in the reversed order.
outcome api_reverse_wire(WIRE* wire);
// Reverses every wire of a wire body.
outcome api_reverse_wire(BODY* wire_body);

// Cleans the wires of a body in place: edges shorter than resabs go (their neighbours meet at one vertex), and
// neighbouring straight edges on one line become one edge.
outcome api_clean_wire(BODY* wire_body);

// Takes an edge out of its wire body and deletes it; a wire cut in the middle becomes two wires (a closed
// wire stays one open wire). A wire left without edges goes too.
outcome api_remove_wire_edge(EDGE* edge);

// Makes every coedge of the body's wires run forward: an edge whose coedge runs against it is turned round
// (its vertices swapped and its curve sense flipped), so the wire's shape is unchanged.
outcome forward_convert_body_wires(BODY* body);
