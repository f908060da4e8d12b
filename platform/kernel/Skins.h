// Skins, lofts and net surfaces: surfaces through a row of section wires, lofts between coedge chains or
// faces with tangent factors, and Gordon surfaces through a net of curves. Each makes a new body; a surface
// that comes out pinched or crossing itself fails with SURFACE_PINCHED (31007) and nothing is made.
#pragma once

#include "platform/kernel/KernelApi.h"

// The skin through the first wire of each wire body, in order. The six flags as far as the shape kernel's
// loft takes them:
//   arc_length - sections parametrised by chord length (otherwise centripetally);
//   no_twist, align - the sections' starts and directions are matched before skinning (either flag);
//   simplify   - neighbouring faces on one plane are merged;
//   closed     - the skin runs on from the last section back to the first;
//   solid      - closed planar end sections are capped and the skin is a solid.
// Two sections make a ruled skin. Fewer than two sections, or sections of other kinds, fail with
// KERNEL_BAD_ARGUMENT; sections the loft cannot join with SKIN_FAILED.
outcome api_skin_wires(int n, BODY* wires[], BODY*& sheet, logical arc_length, logical no_twist, logical align,
                       logical simplify, logical closed, logical solid);

// A section of a coedge loft: a chain of n_list coedges (in order) and the factor of its cross tangent.
struct Loft_Connected_Coedge_List {
    int n_list = 0;
    COEDGE** coedge_list = nullptr;
    double cross_tg_attr = 0;
};

// The loft through the coedge chains. A section whose coedges lie on one face and whose factor is not 0 leaves
// that face tangentially: the loft then is a Hermite surface between the first two sections, its cross
// tangents the faces' outward normals scaled by factor × the distance between the sections. Otherwise the
// sections are skinned as by api_skin_wires (`perpendicular` is accepted as callers give it).
outcome api_loft_coedges(int n, Loft_Connected_Coedge_List sections[], BODY*& sheet, logical arc_length,
                         logical no_twist, logical align, logical perpendicular, logical simplify, logical closed,
                         logical solid);

// The loft between the outer loops of two faces with their tangent factors (as api_loft_coedges).
outcome api_loft_faces(FACE* face1, double factor1, FACE* face2, double factor2, BODY*& sheet, logical arc_length,
                       logical no_twist, logical align, logical perpendicular, logical simplify);

// The Gordon surface through a net: nv curves of one family (first wires of v_wires) crossing nu of the other
// (u_wires). Every v curve must meet every u curve within tol (else KERNEL_BAD_ARGUMENT). The surface is the sum
// of the two families' interpolating skins less their tensor-product interpolant at the crossings (natural
// cubic splines across each family), fitted as one bicubic B-spline face; it passes through every curve of the
// net. align and simplify are accepted as callers give them.
outcome api_net_wires(int nv, BODY* v_wires[], int nu, BODY* u_wires[], BODY*& sheet, logical align,
                      logical simplify, double tol);
