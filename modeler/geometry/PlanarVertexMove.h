// Moving one vertex of a body whose faces at the vertex are planes and whose edges there are straight lines.
#pragma once

#include "platform/kernel/KernelApi.h"

// Moves the vertex to p (world coordinates) on the body's own topology: a new point, a new line on each edge at
// the vertex through the new point and the edge's other end, a new plane on each face at the vertex facing
// the side it faced before. A vertex outside a body, or one with a curved face or edge at it, is left alone.
// Each face's plane comes from an edge of its first loop that does not touch the vertex; a face with no such
// edge makes the move fail, and the body is left as it was.
void AcisUtil_MovePlanarVertex(VERTEX* vertex, const position& p);
// True when b lies farther from the line's root point than a (equal distances answer false).
bool AcisUtil_IsFartherFromLineRoot(STRAIGHT* line, const position& a, const position& b);
