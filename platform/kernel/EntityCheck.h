// Entity checks: the layer's own checks of curves and surfaces (status codes below), and for whole entities the
// shape kernel's validity analyser and self-intersection test on top.
#pragma once

#include "platform/kernel/KernelApi.h"

#include <cstdio>

enum check_status {
    check_irregular = 0,        // the curve or surface degenerates (a vanishing derivative or normal)
    check_self_intersects = 3,  // the entity intersects itself
    check_bad_closure = 4,      // marked closed but open, or closed but marked open
    check_no_equation = 5,      // no geometry
    check_coincident = 6,       // coincident control points
    check_non_G0 = 9,           // a position break
    check_non_G1 = 10,          // a tangent break
    check_non_G2 = 11,          // a curvature break
    check_invalid_topology = 12 // the shape kernel's analyser refused the converted entity
};

// A chain of findings, in the order they were found. Deleting the head deletes the chain.
class check_status_list {
public:
    explicit check_status_list(check_status s, check_status_list* next = nullptr) : status_(s), next_(next) {}
    ~check_status_list() { delete next_; }
    check_status_list(const check_status_list&) = delete;
    check_status_list& operator=(const check_status_list&) = delete;
    check_status status() const { return status_; }
    check_status_list* next() const { return next_; }
    // Appends s when the chain does not hold it yet; answers the head (a new one when list is null).
    static check_status_list* add(check_status_list* list, check_status s);
    bool holds(check_status s) const;

private:
    check_status status_;
    check_status_list* next_;
};

// Checks the face's surface. The findings are appended to `list` (which the caller deletes); the outcome fails
// with GEOM_CHECK_PROBLEMS when there are any.
outcome api_check_face(FACE* face, check_status_list*& list);
// Checks the edge's curve, as api_check_face does the surface.
outcome api_check_edge(EDGE* edge, check_status_list*& list);
// Fails with GEOM_WIRE_SELF_INTERSECTS when two edges of the wire meet anywhere but at a vertex they share.
outcome api_check_wire_self_inters(WIRE* wire);
// Checks every face and edge of the entity, then the converted body with the shape kernel's validity analyser
// and its self-intersection test (code 3). Faulty entities are added to `bad` (when given), one line per finding
// is written to `report` (when given). The outcome fails only when the check itself could not run.
outcome api_check_entity(ENTITY* e, ENTITY_LIST* bad = nullptr, FILE* report = nullptr);

// The checks of equations themselves, also used by the NURBS tools.
check_status_list* check_bs3_curve(bs3_curve cur, check_status_list* list);
check_status_list* check_bs3_surface(bs3_surface sur, check_status_list* list);
