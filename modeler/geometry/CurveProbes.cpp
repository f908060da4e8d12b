// Curve and surface probes.
#include "modeler/geometry/CurveProbes.h"

#include <algorithm>
#include <cmath>

AcisUtilPoint* AcisUtil_SurfacePointAt(double u, double v, bs3_surface sur) {
    position p;
    bs3_surface_eval(par_pos(u, v), sur, p, nullptr, nullptr);
    return new AcisUtilPoint{p.x(), p.y(), p.z()};
}

AcisUtilPoint* AcisUtil_CurvePointAt(double t, bs3_curve cur) {
    const position p = bs3_curve_position(t, cur);
    return new AcisUtilPoint{p.x(), p.y(), p.z()};
}

bool AcisUtil_IntersectLineWithCurve(const position& P, const unit_vector& D, double tol, bs3_curve cur,
                                     position* foot, double* param) {
    if (!cur) return false;
    for (double sign : {1.0, -1.0}) {
        const position pts[2] = {P, P + sign * 1000.0 * vector(D)};
        double fit = 0;
        bs3_curve probe = bs3_curve_interp(2, pts, D, D, 0.0, fit);
        if (!probe) return false;
        const auto hits = bs3_curve_bs3_curve_int(cur, probe, tol);
        bs3_curve_delete(probe);
        if (hits.empty()) continue;
        position f;
        double t = hits[0].param1;
        if (!bs3_curve_perp(hits[0].pt, cur, f, t)) return false;
        if (foot) *foot = f;
        if (param) *param = t;
        return true;
    }
    return false;
}

bool AcisUtil_PointInPolygonXY(const position& point, const position vertices[], int32_t count) {
    if (vertices == nullptr || count < 3) return false;
    int crossings = 0;
    for (int r = 0; r < count; ++r) {
        const int s = (r + count - 1) % count;
        const double xr = vertices[r].x() - point.x(), yr = vertices[r].y() - point.y();
        const double xs = vertices[s].x() - point.x(), ys = vertices[s].y() - point.y();
        const double zr = vertices[r].z() - point.z(), zs = vertices[s].z() - point.z();
        if ((yr > 0) != (ys > 0)) {
            const double d = ys - yr;
            if (std::fabs(d) > resabs && (xr * ys - xs * yr) / d > 0) ++crossings;
        } else if (ys == 0 && yr <= 0) {
            // The predecessor lies on the ray's line: the same intercept in z (zero for the callers' flat polygons).
            const double d = ys - yr;
            if (d != 0 && (zr * ys - zs * yr) / d > 0) ++crossings;
        }
    }
    return crossings % 2 == 1;
}

void AcisUtil_ClampedUniformKnots(int32_t degree, int32_t count, double knots[]) {
    if (knots == nullptr) return;
    for (int i = 0; i < count; ++i)
        knots[i] = i <= degree ? 0.0 : std::min<double>(i - degree, count - 2 * degree - 1);
}
