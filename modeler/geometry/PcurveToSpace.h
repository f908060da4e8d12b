// Space curves along parameter curves of a surface: exactly from a row of the control net when the parameter
// curve runs along a boundary of the parameter rectangle, otherwise fitted through points of the surface.
#pragma once

#include "platform/kernel/BsplineOps.h"

// True when every control point of the parameter curve keeps u (direction 0) or else v (direction 1) within tol
// of the first, and that value is the start (end = 1) or the end (end = 0) of the surface's range in that
// direction within 1e-6. increasing: the running parameter never decreases along the control points.
bool AcisUtil_FindBoundaryIsoCurve(bs2_curve pcur, bs3_surface sur, int* end, int* direction, int* increasing,
                                   double tol);
// A new 3D curve running along the parameter curve on the surface, reparameterised to the parameter curve's
// range: a boundary row of the net when there is one, else a cubic through n points of the surface (at least 4)
// at the parameter curve's samples, within the fit tolerance where the interpolation allows.
bs3_curve AcisUtil_PcurveTo3DCurve(bs2_curve pcur, bs3_surface sur, int n, double fit_tol);
