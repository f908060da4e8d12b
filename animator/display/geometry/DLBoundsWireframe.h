// Bounds wireframes: each edge of a bounds record cut into equal segments, as a point array and a link
// array whose entries join consecutive points (the deformer and group elements draw their extent so).
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/DLLinkArray.h"

// Builds the wireframe of the record with n segments per edge into two new arrays (the pointers are
// expected null on entry; the caller owns the results). A point gives one point joined to itself; a
// segment n + 1 points and n lines; a rectangle 4n + 4 and 4n; a box its 12 edges plus a marker
// triangle through the midpoints of edges 0-1, 4-5 and 6-7: 15n + 15 points and 15n lines. Every edge
// starts with a point of its own. An empty record (or n < 1) makes nothing. DLException from creating
// the arrays passes to the caller with neither array kept.
void DL_BoundsWireframe(const DLBounds* bounds, int32_t segments, DLLinkArray** lines, DLVectorArray** points);
