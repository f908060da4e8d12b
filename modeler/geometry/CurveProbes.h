// Small probes on kernel B-splines: points as heap records, the crossing of an infinite line with a curve, a
// point-in-polygon test in x and y, and a clamped uniform knot vector.
#pragma once

#include "platform/kernel/BsplineOps.h"

#include <cstdint>

// Point record: x, y, z, allocated by the probe and deleted by the caller.
struct AcisUtilPoint {
    double x = 0, y = 0, z = 0;
};
AcisUtilPoint* AcisUtil_SurfacePointAt(double u, double v, bs3_surface sur);
AcisUtilPoint* AcisUtil_CurvePointAt(double t, bs3_curve cur);
// The first crossing of the line through P along D with the curve (a probe 1000 units long ahead of P, then
// behind it); foot and parameter receive the closest point of the curve there. False (outputs untouched) when the
// line misses within tol.
bool AcisUtil_IntersectLineWithCurve(const position& P, const unit_vector& D, double tol, bs3_curve cur,
                                     position* foot, double* param);
// Crossing count along +x from the point, in x and y, with the half-open rule; odd means inside.
bool AcisUtil_PointInPolygonXY(const position& point, const position vertices[], int32_t count);
// Knot i: 0 up to the degree, i - degree in the middle, count - 2 degree - 1 at the end.
void AcisUtil_ClampedUniformKnots(int32_t degree, int32_t count, double knots[]);
