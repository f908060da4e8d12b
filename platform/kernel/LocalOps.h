// Local operations on faces of a body: removing faces (the shape kernel's defeaturing heals the gap), and the
// layer's own topology-keeping tweak, which gives faces new surfaces and rebuilds their edges and vertices in
// place, so every entity keeps its id.
#pragma once

#include "platform/kernel/KernelApi.h"

// Removes the face from its body in place: a face without geometry is taken out of its shell (as
// api_uncover_face, leaving no wires behind); any other face is removed and the gap closed by its neighbours
// extended. LOP_REMOVE_FAILED when that cannot be done; nothing changes then.
outcome api_remove_face(FACE* face);
// Removes several faces of one body in one step (the faces of a boss or a pocket together). The box corners are
// taken as given and not used.
outcome api_remove_faces(int nface, FACE* faces[], const position& box_low, const position& box_high);

// Gives each face the surface of the matching tool surface (turned over where reverse[i] is non-zero); every
// edge of the faces becomes the meeting line of its new neighbouring surfaces near the old edge, every vertex
// the meeting point of its surfaces. Edges between two planes are made exactly, and circles where a plane cuts
// a cylinder square to its axis follow the plane; other edges must lie on both new surfaces already (else
// LOP_EDGE_CURVE). A change that would turn an edge round or shrink it to nothing
// fails with LOP_TOPOLOGY_CHANGE, one the shape kernel's validity check refuses with LOP_INVALID_RESULT; the
// body is unchanged then. Faces of one body; surfaces in the body's own coordinates. The box corners are taken
// as given and not used.
outcome api_tweak_faces(int nface, FACE* faces[], SURFACE* tool_surfaces[], int reverse[], const position& box_low,
                        const position& box_high);

// A tweak whose new surfaces are the faces' own moved by `tr` (in the body's own coordinates). Edges whose
// faces all move are moved with them.
outcome api_move_faces(int nface, FACE* faces[], const transf& tr, const position& box_low, const position& box_high);
