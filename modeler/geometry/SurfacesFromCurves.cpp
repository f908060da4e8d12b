// Surfaces from a profile and a trajectory, computed on the curves' control polygons. See SurfacesFromCurves.h.
#include "modeler/geometry/SurfacesFromCurves.h"

#include "platform/kernel/Sheets.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A curve's arrays, freed on every path.
struct CurveArrays {
    explicit CurveArrays(bs3_curve c) {
        bs3_curve_to_array(c, dim, degree, rational, count, points, weights, num_knots, knots);
    }
    ~CurveArrays() {
        delete[] points;
        delete[] weights;
        delete[] knots;
    }
    CurveArrays(const CurveArrays&) = delete;
    CurveArrays& operator=(const CurveArrays&) = delete;
    // The point's weight: 1 without weights, and a weight of 0 counts as 1.
    double weight(int i) const { return rational && weights && weights[i] != 0 ? weights[i] : 1.0; }
    int dim = 3, degree = 0, count = 0, num_knots = 0;
    logical rational = FALSE;
    position* points = nullptr;
    double* weights = nullptr;
    double* knots = nullptr;
};

// The surface of the net point(i, j) over the profile's (u) and trajectory's (v) knots.
template <class F> bs3_surface NetSurface(const CurveArrays& p, const CurveArrays& t, F point) {
    const bool rational = p.rational || t.rational;
    std::vector<position> net(static_cast<size_t>(p.count) * t.count);
    std::vector<double> w(net.size());
    for (int i = 0; i < p.count; ++i)
        for (int j = 0; j < t.count; ++j) {
            net[i * t.count + j] = point(i, j);
            w[i * t.count + j] = p.weight(i) * t.weight(j);
        }
    return bs3_surface_from_ctrlpts(p.degree, p.rational, 0, 0, p.count, t.degree, t.rational, 0, 0, t.count, net.data(),
                                    rational ? w.data() : nullptr, 0, p.num_knots, p.knots, t.num_knots, t.knots, 0);
}

}  // namespace

outcome NlibBridge_SwungSurfaceBody(bs3_curve profile, bs3_curve trajectory, BODY*& body) {
    if (!profile || !trajectory) return outcome(1);
    const CurveArrays p(profile), t(trajectory);
    bs3_surface s = NetSurface(p, t, [&](int i, int j) {
        const position& a = p.points[i];
        const position& b = t.points[j];
        return position(a.x() * b.x(), a.x() * b.y(), a.z());
    });
    if (!s) return outcome(1);
    const spline sur(s);  // takes the surface
    return api_make_spline(sur, body);
}

void NlibBridge_ProfileAlongTrajectory(bs3_curve profile, bs3_curve trajectory, bs3_surface& out, double alpha) {
    if (!profile || !trajectory) return;
    const CurveArrays p(profile), t(trajectory);
    out = NetSurface(p, t, [&](int i, int j) {
        const position& a = p.points[i];
        const position& b = t.points[j];
        double r = std::sqrt(b.x() * b.x() + b.y() * b.y());
        if (r < 1e-6) r = 1;
        const double c = b.x() / r;
        const double s = std::sqrt(std::max(0.0, 1 - c * c));  // never negative: points below the x axis mirror
        return position(alpha * a.x() * c + b.x(), alpha * a.y() * s + b.y(), a.z());
    });
}
