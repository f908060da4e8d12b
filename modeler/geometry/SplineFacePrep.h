// Preparing faces for spline editing: faces that wrap round are split, edges are split at surface poles, and
// every face gets an explicit B-spline surface over its parameter box with its periodic edge curves bounded
// to the edges and its parameter curves rebuilt.
#pragma once

#include "platform/kernel/KernelApi.h"

// Splits periodic faces and edges at poles of the entity, then converts each face of a face, shell or body
// (other kinds: only the splits). Always true.
bool AcisUtil_PrepareSplineFaces(ENTITY* entity, bool always = true);
// Gives the face an explicit B-spline surface and bounds its periodic edge curves to the edges' ranges.
void AcisUtil_ConvertFaceToSpline(FACE* face);
// For every face of the entity with poles on its surface, splits its boundary there.
void AcisUtil_SplitEdgesAtPoles(ENTITY* entity);
// Splits the face's boundary edges at the points that lie on a coedge (not on a vertex); true when an edge was
// split.
bool AcisUtil_SplitBoundaryAtPoints(FACE* face, int count, const position* points, bool unused = true);
