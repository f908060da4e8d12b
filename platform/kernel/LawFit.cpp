// Interpolating B-splines through sampled maps: cubic with not-a-knot ends at uniform parameters, the same
// collocation matrix for every row, so a surface is a row interpolation followed by a column interpolation.
#include "platform/kernel/LawFit.h"

#include "platform/kernel/Laws.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace law_fit {
namespace {

constexpr int kDegree = 3;

void CheckFinite(const gp_Pnt& p) {
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) sys_error(law_message(LAW_DOMAIN));
}

// The cubic interpolation at n uniform parameters over [a, b] (n >= 4): distinct knots a, t2 ... t(n-3), b with
// end multiplicity 4, and the LU of its collocation matrix.
class Interp {
public:
    Interp(int n, double a, double b) : n_(n), a_(a), b_(b) {
        for (int i = 0; i < n; ++i) params_.push_back(Param(i));
        flat_.assign(kDegree + 1, a);
        for (int i = 2; i <= n - 3; ++i) flat_.push_back(params_[i]);
        flat_.insert(flat_.end(), kDegree + 1, b);
        // The collocation matrix is banded (|i - j| <= kBand) and totally positive, so elimination without
        // pivoting is stable; its LU is kept in band storage.
        band_.assign(static_cast<std::size_t>(n) * kWidth, 0.0);
        std::vector<double> basis(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Basis(params_[i], basis.data());
            for (int j = std::max(0, i - kBand); j <= std::min(n - 1, i + kBand); ++j) At(i, j) = basis[j];
        }
        for (int k = 0; k < n; ++k) {
            const double pivot = At(k, k);
            if (!(std::fabs(pivot) > 1e-300)) sys_error(law_message(LAW_FIT_FAILED));
            for (int i = k + 1; i <= std::min(n - 1, k + kBand); ++i) {
                const double f = At(i, k) / pivot;
                At(i, k) = f;
                for (int j = k + 1; j <= std::min(n - 1, k + kBand); ++j) At(i, j) -= f * At(k, j);
            }
        }
    }
    double Param(int i) const { return i == n_ - 1 ? b_ : a_ + (b_ - a_) * i / (n_ - 1); }
    // Poles through the points (one coordinate array at a time).
    void Solve(std::vector<gp_Pnt>& pts) const {
        std::vector<double> x(static_cast<std::size_t>(n_));
        for (int c = 1; c <= 3; ++c) {
            for (int i = 0; i < n_; ++i) x[i] = pts[i].Coord(c);
            for (int i = 0; i < n_; ++i)
                for (int k = std::max(0, i - kBand); k < i; ++k) x[i] -= At(i, k) * x[k];
            for (int i = n_ - 1; i >= 0; --i) {
                for (int k = i + 1; k <= std::min(n_ - 1, i + kBand); ++k) x[i] -= At(i, k) * x[k];
                x[i] /= At(i, i);
            }
            for (int i = 0; i < n_; ++i) pts[i].SetCoord(c, x[i]);
        }
    }
    void Knots(TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) const {
        int k = 1;
        for (std::size_t i = kDegree; i + kDegree < flat_.size(); ++i) {
            knots(k) = flat_[i];
            mults(k) = (i == kDegree || i + kDegree + 1 == flat_.size()) ? kDegree + 1 : 1;
            ++k;
        }
    }
    int KnotCount() const { return static_cast<int>(flat_.size()) - 2 * kDegree; }
    int n() const { return n_; }

private:
    // The n cubic basis functions at t (Cox-de Boor).
    void Basis(double t, double* out) const {
        const int m = static_cast<int>(flat_.size());
        int span = kDegree;
        while (span + 1 < m - kDegree - 1 && t >= flat_[span + 1]) ++span;
        double N[kDegree + 1] = {1, 0, 0, 0}, left[kDegree + 1], right[kDegree + 1];
        for (int j = 1; j <= kDegree; ++j) {
            left[j] = t - flat_[span + 1 - j];
            right[j] = flat_[span + j] - t;
            double saved = 0;
            for (int r = 0; r < j; ++r) {
                const double tmp = N[r] / (right[r + 1] + left[j - r]);
                N[r] = saved + right[r + 1] * tmp;
                saved = left[j - r] * tmp;
            }
            N[j] = saved;
        }
        std::fill(out, out + n_, 0.0);
        for (int j = 0; j <= kDegree; ++j) out[span - kDegree + j] = N[j];
    }

    static constexpr int kBand = kDegree;
    static constexpr int kWidth = 2 * kBand + 1;
    double& At(int i, int j) { return band_[static_cast<std::size_t>(i) * kWidth + (j - i + kBand)]; }
    double At(int i, int j) const { return band_[static_cast<std::size_t>(i) * kWidth + (j - i + kBand)]; }

    int n_;
    double a_, b_;
    std::vector<double> params_, flat_, band_;
};

}  // namespace

Handle(Geom_BSplineSurface) fit_surface(const surface_map& f, double u0, double u1, double v0, double v1, double tol,
                                        double& deviation) {
    if (!(u1 > u0) || !(v1 > v0)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    for (int n : {9, 17, 33, 65, 129, 257}) {
        const Interp iu(n, u0, u1), iv(n, v0, v1);
        // Rows along v for each u sample, then columns along u of the row poles.
        std::vector<std::vector<gp_Pnt>> grid(static_cast<std::size_t>(n), std::vector<gp_Pnt>(n));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                grid[i][j] = f(iu.Param(i), iv.Param(j));
                CheckFinite(grid[i][j]);
            }
            iv.Solve(grid[i]);
        }
        std::vector<gp_Pnt> col(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) col[i] = grid[i][j];
            iu.Solve(col);
            for (int i = 0; i < n; ++i) grid[i][j] = col[i];
        }
        TColgp_Array2OfPnt poles(1, n, 1, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) poles(i + 1, j + 1) = grid[i][j];
        TColStd_Array1OfReal uk(1, iu.KnotCount()), vk(1, iv.KnotCount());
        TColStd_Array1OfInteger um(1, iu.KnotCount()), vm(1, iv.KnotCount());
        iu.Knots(uk, um);
        iv.Knots(vk, vm);
        Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, uk, vk, um, vm, kDegree, kDegree);
        deviation = 0;
        for (int i = 0; i < 2 * n - 1; ++i)
            for (int j = 0; j < 2 * n - 1; ++j) {
                if (i % 2 == 0 && j % 2 == 0) continue;  // the samples themselves
                const double u = u0 + (u1 - u0) * i / (2.0 * (n - 1)), v = v0 + (v1 - v0) * j / (2.0 * (n - 1));
                const gp_Pnt want = f(u, v);
                CheckFinite(want);
                deviation = std::max(deviation, want.Distance(s->Value(u, v)));
            }
        if (deviation <= tol) return s;
    }
    sys_error(law_message(LAW_FIT_FAILED));
}

Handle(Geom_BSplineCurve) fit_curve(const curve_map& f, double t0, double t1, double tol, double& deviation) {
    if (!(t1 > t0)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    for (int n = 9; n <= 4097; n = 2 * n - 1) {
        const Interp it(n, t0, t1);
        std::vector<gp_Pnt> pts(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pts[i] = f(it.Param(i));
            CheckFinite(pts[i]);
        }
        it.Solve(pts);
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i) poles(i + 1) = pts[i];
        TColStd_Array1OfReal k(1, it.KnotCount());
        TColStd_Array1OfInteger m(1, it.KnotCount());
        it.Knots(k, m);
        Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, k, m, kDegree);
        deviation = 0;
        for (int i = 0; i < n - 1; ++i)
            for (double frac : {0.25, 0.5, 0.75}) {
                const double t = t0 + (t1 - t0) * (i + frac) / (n - 1);
                const gp_Pnt want = f(t);
                CheckFinite(want);
                deviation = std::max(deviation, want.Distance(c->Value(t)));
            }
        if (deviation <= tol) return c;
    }
    sys_error(law_message(LAW_FIT_FAILED));
}

double sampled_size(const surface_map& f, double u0, double u1, double v0, double v1, int n) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const gp_Pnt p = f(u0 + (u1 - u0) * i / (n - 1), v0 + (v1 - v0) * j / (n - 1));
            CheckFinite(p);
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], p.Coord(c + 1));
                hi[c] = std::max(hi[c], p.Coord(c + 1));
            }
        }
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

double sampled_size(const curve_map& f, double t0, double t1, int n) {
    return sampled_size([&](double u, double) { return f(u); }, t0, t1, 0, 1, n);
}

}  // namespace law_fit
