// Parameter curves to space curves.
#include "modeler/geometry/PcurveToSpace.h"

#include <cmath>
#include <vector>

bool AcisUtil_FindBoundaryIsoCurve(bs2_curve pcur, bs3_surface sur, int* end, int* direction, int* increasing,
                                   double tol) {
    if (!pcur || !sur) return false;
    int dim = 0, degree = 0, n = 0, nk = 0;
    logical rational = FALSE;
    par_pos* pts = nullptr;
    double *w = nullptr, *knots = nullptr;
    bs2_curve_to_array(pcur, dim, degree, rational, n, pts, w, nk, knots);
    int inc = 1, dir = -1;
    double value = 0;
    auto test = [&](bool onU) {
        inc = 1;
        for (int i = 0; i + 1 < n; ++i) {
            const double fixedA = onU ? pts[i].u : pts[i].v, fixedB = onU ? pts[i + 1].u : pts[i + 1].v;
            if (!(std::fabs(fixedA - fixedB) < tol)) return false;
            const double runA = onU ? pts[i].v : pts[i].u, runB = onU ? pts[i + 1].v : pts[i + 1].u;
            if (runB - runA < 0) inc = 0;
        }
        return n > 0;
    };
    if (test(true)) {
        dir = 0;
        value = pts[0].u;
    } else if (test(false)) {
        dir = 1;
        value = pts[0].v;
    }
    delete[] pts;
    delete[] w;
    delete[] knots;
    if (dir < 0) return false;
    const interval r = dir == 0 ? bs3_surface_range_u(sur) : bs3_surface_range_v(sur);
    int e = -1;
    if (std::fabs(value - r.start_pt()) < 1e-6) e = 1;
    else if (std::fabs(value - r.end_pt()) < 1e-6) e = 0;
    if (e < 0) return false;
    if (end) *end = e;
    if (direction) *direction = dir;
    if (increasing) *increasing = inc;
    return true;
}

bs3_curve AcisUtil_PcurveTo3DCurve(bs2_curve pcur, bs3_surface sur, int n, double fit_tol) {
    if (!pcur || !sur) return nullptr;
    const interval pr = bs2_curve_range(pcur);
    int end = 0, dir = 0, inc = 1;
    bs3_curve made = nullptr;
    if (AcisUtil_FindBoundaryIsoCurve(pcur, sur, &end, &dir, &inc, 0.001)) {
        int sdim = 0, fu = 0, fv = 0, pu = 0, pv = 0, nu = 0, nv = 0, du = 0, dv = 0, nuk = 0, nvk = 0;
        logical ru = FALSE, rv = FALSE;
        position* pts = nullptr;
        double *w = nullptr, *uk = nullptr, *vk = nullptr;
        bs3_surface_to_array(sur, sdim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
        const int count = dir == 0 ? nv : nu;
        const int fixed = dir == 0 ? (end == 1 ? 0 : nu - 1) : (end == 1 ? 0 : nv - 1);
        std::vector<position> row;
        std::vector<double> weights;
        for (int k = 0; k < count; ++k) {
            const int run = k;
            position p;
            double wt = 1.0;
            bs3_surface_ij_ctrlpt(sur, dir == 0 ? fixed : run, dir == 0 ? run : fixed, p, wt);
            row.push_back(p);
            weights.push_back(wt);
        }
        const bool rational = w != nullptr;
        const int form = dir == 0 ? fv : fu;
        made = bs3_curve_from_ctrlpts(dir == 0 ? dv : du, rational, form == bs3_closed, form == bs3_periodic, count,
                                      row.data(),
                                      rational ? weights.data() : nullptr, 1e-6, dir == 0 ? nvk : nuk,
                                      dir == 0 ? vk : uk, 1e-6);
        delete[] pts;
        delete[] w;
        delete[] uk;
        delete[] vk;
        // A parameter curve running backwards takes the row reversed (points and knots together).
        if (made && !inc) bs3_curve_reverse(made);
        if (made) bs3_curve_reparam(pr.start_pt(), pr.end_pt(), made);
        return made;
    }
    // Not a boundary: points of the surface along the parameter curve, interpolated by a cubic.
    n = std::max(n, 4);
    std::vector<position> pts;
    for (int i = 0; i < n; ++i) {
        const double t = pr.start_pt() + pr.length() * i / (n - 1);
        pts.push_back(bs3_surface_position(bs2_curve_position(t, pcur), sur));
    }
    const unit_vector none;
    double fit = 0;
    made = bs3_curve_interp(n, pts.data(), none, none, fit_tol, fit);
    if (made) bs3_curve_reparam(pr.start_pt(), pr.end_pt(), made);
    return made;
}
