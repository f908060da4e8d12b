// B-spline curves and surfaces: records, array conversions and evaluation with derivatives.
#include "platform/kernel/Bspline.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <vector>

// One direction of a spline: degree, knots and form.
struct SplineAxis {
    int degree = 1;
    std::vector<double> knots;
    bs3_form form = bs3_open;
    int pole = 0;
    int count() const { return static_cast<int>(knots.size()) - degree - 1; }
    double lo() const { return knots[degree]; }
    double hi() const { return knots[count()]; }
};

struct bs3_curve_def {
    SplineAxis axis;
    bool rational = false;
    std::vector<position> ctrlpts;
    std::vector<double> weights;  // empty unless rational
};

struct bs3_surface_def {
    SplineAxis u, v;
    bool rational_u = false, rational_v = false;
    std::vector<position> ctrlpts;  // u-major
    std::vector<double> weights;    // empty unless rational
    bool rational() const { return rational_u || rational_v; }
};

struct bs2_curve_def {
    SplineAxis axis;
    bool rational = false;
    std::vector<par_pos> ctrlpts;
    std::vector<double> weights;
};

namespace {

constexpr int kMaxDerivs = 8;

// Checks and fills an axis; false when the knot data cannot define a spline.
bool MakeAxis(SplineAxis& axis, int degree, int num_ctrlpts, int num_knots, const double knots[], double knot_tol) {
    if (degree < 1 || num_ctrlpts < degree + 1 || knots == nullptr || num_knots != num_ctrlpts + degree + 1)
        return false;
    const double tol = std::max(knot_tol, 0.0);
    for (int i = 0; i < num_knots; ++i) {
        if (!std::isfinite(knots[i])) return false;
        if (i > 0 && knots[i] < knots[i - 1] - tol) return false;
    }
    axis.degree = degree;
    axis.knots.assign(knots, knots + num_knots);
    // Knots within tolerance of their predecessor become equal, so spans are never negative.
    for (int i = 1; i < num_knots; ++i)
        if (axis.knots[i] < axis.knots[i - 1]) axis.knots[i] = axis.knots[i - 1];
    return axis.hi() > axis.lo();
}

bool WeightsValid(int n, const double w[]) {
    if (w == nullptr) return false;
    for (int i = 0; i < n; ++i)
        if (!(w[i] > 0) || !std::isfinite(w[i])) return false;
    return true;
}

double WrapParam(const SplineAxis& axis, double t) {
    if (axis.form != bs3_periodic) return t;
    const double lo = axis.lo(), len = axis.hi() - lo;
    double r = std::fmod(t - lo, len);
    if (r < 0) r += len;
    return lo + r;
}

// The knot span holding t: knots[span] <= t < knots[span + 1], with the end spans extended outwards.
int FindSpan(const SplineAxis& axis, double t) {
    const int p = axis.degree, n = axis.count();
    const auto& k = axis.knots;
    int span = static_cast<int>(std::upper_bound(k.begin(), k.end(), t) - k.begin()) - 1;
    span = std::clamp(span, p, n - 1);
    while (span > p && k[span] == k[span + 1]) --span;
    while (span < n - 1 && k[span] == k[span + 1]) ++span;
    return span;
}

// Basis functions and their derivatives at t in the given span: ders[k][r] is the k-th derivative of
// N_{span - p + r, p}, for k up to nd (at most the degree).
using Table = std::vector<std::vector<double>>;
Table BasisDerivs(const SplineAxis& axis, int span, double t, int nd) {
    const int p = axis.degree;
    Table ders(nd + 1, std::vector<double>(p + 1, 0.0));
    const auto& U = axis.knots;
    std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0));
    std::vector<double> left(p + 1), right(p + 1);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[span + 1 - j];
        right[j] = U[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];  // lower triangle: knot differences
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];
    std::vector<std::vector<double>> a(2, std::vector<double>(p + 1, 0.0));
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= nd; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= nd; ++k) {
        for (int j = 0; j <= p; ++j) ders[k][j] *= factor;
        factor *= (p - k);
    }
    return ders;
}

double Binomial(int n, int k) {
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

using Homog = std::array<double, 4>;  // (w x, w y, w z, w) or (x, y, 0, w) for parameter curves

// Derivatives 0..nd of a curve given by homogeneous points, projected to Cartesian ones (out[k][0..2]).
void EvalCurve(const SplineAxis& axis, bool rational, const std::vector<Homog>& pw, double t, int nd,
               std::array<double, 3> out[]) {
    t = WrapParam(axis, t);
    const int p = axis.degree, span = FindSpan(axis, t);
    const int nb = std::min(nd, p);
    const Table ders = BasisDerivs(axis, span, t, nb);
    std::array<Homog, kMaxDerivs + 1> h{};
    for (int k = 0; k <= nb; ++k)
        for (int r = 0; r <= p; ++r)
            for (int c = 0; c < 4; ++c) h[k][c] += ders[k][r] * pw[span - p + r][c];
    for (int k = 0; k <= nd; ++k) {
        std::array<double, 3> v{};
        if (k <= nb) {
            for (int c = 0; c < 3; ++c) v[c] = h[k][c];
            if (rational) {
                for (int i = 1; i <= k; ++i)
                    for (int c = 0; c < 3; ++c) v[c] -= Binomial(k, i) * h[i][3] * out[k - i][c];
                for (int c = 0; c < 3; ++c) v[c] /= h[0][3];
            }
        } else if (rational) {
            // Derivatives of the homogeneous curve vanish above the degree, but the quotient's do not.
            for (int i = 1; i <= std::min(k, nb); ++i)
                for (int c = 0; c < 3; ++c) v[c] -= Binomial(k, i) * h[i][3] * out[k - i][c];
            for (int c = 0; c < 3; ++c) v[c] /= h[0][3];
        }
        out[k] = v;
    }
}

std::vector<Homog> CurveHomog(const bs3_curve_def& c) {
    std::vector<Homog> pw(c.ctrlpts.size());
    for (size_t i = 0; i < pw.size(); ++i) {
        const double w = c.rational ? c.weights[i] : 1.0;
        pw[i] = {c.ctrlpts[i].x() * w, c.ctrlpts[i].y() * w, c.ctrlpts[i].z() * w, w};
    }
    return pw;
}

template <typename T> T* CopyOut(const std::vector<T>& v) {
    T* out = new T[v.size() ? v.size() : 1];
    std::copy(v.begin(), v.end(), out);
    return out;
}

void ReverseAxis(SplineAxis& axis) {
    const double sum = axis.lo() + axis.hi();
    std::vector<double> k(axis.knots.rbegin(), axis.knots.rend());
    for (double& x : k) x = sum - x;
    axis.knots = std::move(k);
}

// One curve from its arrays, whatever the dimension of its control points; null for arrays that make none.
template <typename Def, typename Point>
Def* CurveFromCtrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                      const Point ctrlpts[], const double weights[], int num_knots, const double knots[],
                      double knot_tol) {
    if (degree > kMaxDerivs * 4 || ctrlpts == nullptr) return nullptr;
    // Curves may also be given without their first and last knot (n + p - 1 values): those two never take part
    // in evaluation over the range, so they are filled in as repeats of their neighbours.
    std::vector<double> padded;
    if (knots != nullptr && num_knots == num_ctrlpts + degree - 1 && num_knots > 0) {
        padded.reserve(num_knots + 2);
        padded.push_back(knots[0]);
        padded.insert(padded.end(), knots, knots + num_knots);
        padded.push_back(knots[num_knots - 1]);
        knots = padded.data();
        num_knots += 2;
    }
    auto c = new Def;
    if (!MakeAxis(c->axis, degree, num_ctrlpts, num_knots, knots, knot_tol) ||
        (rational && !WeightsValid(num_ctrlpts, weights))) {
        delete c;
        return nullptr;
    }
    c->rational = rational != 0;
    c->ctrlpts.assign(ctrlpts, ctrlpts + num_ctrlpts);
    if (c->rational) c->weights.assign(weights, weights + num_ctrlpts);
    c->axis.form = periodic ? bs3_periodic : closed ? bs3_closed : bs3_open;
    return c;
}

// A curve's arrays, copied out for the caller; all empty for a null curve.
template <typename Def, typename Point>
void CurveToArray(const Def* cur, int& degree, logical& rational, int& num_ctrlpts, Point*& ctrlpts,
                  double*& weights, int& num_knots, double*& knots) {
    if (!cur) {
        degree = 0; rational = FALSE; num_ctrlpts = 0; num_knots = 0;
        ctrlpts = nullptr; weights = nullptr; knots = nullptr;
        return;
    }
    degree = cur->axis.degree;
    rational = cur->rational;
    num_ctrlpts = static_cast<int>(cur->ctrlpts.size());
    ctrlpts = CopyOut(cur->ctrlpts);
    weights = cur->rational ? CopyOut(cur->weights) : nullptr;
    num_knots = static_cast<int>(cur->axis.knots.size());
    knots = CopyOut(cur->axis.knots);
}

}  // namespace

// ---- bs3_curve ---------------------------------------------------------------------------------------------
bs3_curve bs3_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                                 const position ctrlpts[], const double weights[], double /*point_tol*/,
                                 int num_knots, const double knots[], double knot_tol) {
    return CurveFromCtrlpts<bs3_curve_def>(degree, rational, closed, periodic, num_ctrlpts, ctrlpts, weights,
                                           num_knots, knots, knot_tol);
}

void bs3_curve_to_array(bs3_curve cur, int& dim, int& degree, logical& rational, int& num_ctrlpts,
                        position*& ctrlpts, double*& weights, int& num_knots, double*& knots) {
    dim = 3;
    CurveToArray(cur, degree, rational, num_ctrlpts, ctrlpts, weights, num_knots, knots);
}

bs3_curve bs3_curve_copy(bs3_curve cur) { return cur ? new bs3_curve_def(*cur) : nullptr; }
void bs3_curve_delete(bs3_curve& cur) {
    delete cur;
    cur = nullptr;
}

void bs3_curve_swap(bs3_curve a, bs3_curve b) {
    if (a && b) std::swap(*a, *b);
}
int bs3_curve_degree(bs3_curve cur) { return cur ? cur->axis.degree : 0; }
logical bs3_curve_rational(bs3_curve cur) { return cur && cur->rational; }
int bs3_curve_num_ctlpts(bs3_curve cur) { return cur ? static_cast<int>(cur->ctrlpts.size()) : 0; }
void bs3_curve_knots(bs3_curve cur, int& num_knots, double*& knots) {
    num_knots = cur ? static_cast<int>(cur->axis.knots.size()) : 0;
    knots = cur ? CopyOut(cur->axis.knots) : nullptr;
}
interval bs3_curve_range(bs3_curve cur) { return cur ? interval(cur->axis.lo(), cur->axis.hi()) : interval(); }
bs3_form bs3_curve_form(bs3_curve cur) { return cur ? cur->axis.form : bs3_open; }
logical bs3_curve_closed(bs3_curve cur) { return cur && cur->axis.form != bs3_open; }
logical bs3_curve_periodic(bs3_curve cur) { return cur && cur->axis.form == bs3_periodic; }
void bs3_curve_set_open(bs3_curve cur) { if (cur) cur->axis.form = bs3_open; }
void bs3_curve_set_closed(bs3_curve cur) { if (cur) cur->axis.form = bs3_closed; }
void bs3_curve_set_periodic(bs3_curve cur) { if (cur) cur->axis.form = bs3_periodic; }
position bs3_curve_ctrlpt(bs3_curve cur, int i) {
    return cur && i >= 0 && i < static_cast<int>(cur->ctrlpts.size()) ? cur->ctrlpts[i] : position();
}
void bs3_curve_set_ctrlpt(bs3_curve cur, int i, const position& p, double weight) {
    if (!cur || i < 0 || i >= static_cast<int>(cur->ctrlpts.size())) return;
    cur->ctrlpts[i] = p;
    if (cur->rational && weight > 0) cur->weights[i] = weight;
}

void bs3_curve_evaluate(double t, bs3_curve cur, position& pos, vector* derivs, int nd) {
    pos = position();
    nd = std::clamp(nd, 0, kMaxDerivs);
    for (int k = 0; k < nd; ++k) derivs[k] = vector();
    if (!cur) return;
    std::array<double, 3> out[kMaxDerivs + 1];
    EvalCurve(cur->axis, cur->rational, CurveHomog(*cur), t, nd, out);
    pos = position(out[0][0], out[0][1], out[0][2]);
    for (int k = 1; k <= nd; ++k) derivs[k - 1] = vector(out[k][0], out[k][1], out[k][2]);
}
void bs3_curve_eval(double t, bs3_curve cur, position& pos, vector& deriv, vector& curv) {
    vector d[2];
    bs3_curve_evaluate(t, cur, pos, d, 2);
    deriv = d[0];
    curv = d[1];
}
position bs3_curve_position(double t, bs3_curve cur) {
    position p;
    bs3_curve_evaluate(t, cur, p, nullptr, 0);
    return p;
}
vector bs3_curve_deriv(double t, bs3_curve cur) {
    position p;
    vector d;
    bs3_curve_evaluate(t, cur, p, &d, 1);
    return d;
}
unit_vector bs3_curve_tangent(double t, bs3_curve cur) { return normalise(bs3_curve_deriv(t, cur)); }
void bs3_curve_reverse(bs3_curve cur) {
    if (!cur) return;
    ReverseAxis(cur->axis);
    std::reverse(cur->ctrlpts.begin(), cur->ctrlpts.end());
    std::reverse(cur->weights.begin(), cur->weights.end());
}
void bs3_curve_trans(bs3_curve cur, const transf& t) {
    if (!cur) return;
    for (position& p : cur->ctrlpts) p = p * t;
}

// ---- bs3_surface -------------------------------------------------------------------------------------------
namespace {
bs3_form FormFromArg(int form, bool rows_meet) {
    if (form == bs3_form_from_data) return rows_meet ? bs3_closed : bs3_open;
    if (form == bs3_closed || form == bs3_periodic) return static_cast<bs3_form>(form);
    return bs3_open;
}
}  // namespace

bs3_surface bs3_surface_from_ctrlpts(int degree_u, logical rational_u, int form_u, int pole_u, int num_u,
                                     int degree_v, logical rational_v, int form_v, int pole_v, int num_v,
                                     const position ctrlpts[], const double weights[], double point_tol,
                                     int num_uknots, const double uknots[], int num_vknots, const double vknots[],
                                     double knot_tol) {
    if (ctrlpts == nullptr || degree_u > kMaxDerivs * 4 || degree_v > kMaxDerivs * 4) return nullptr;
    auto s = new bs3_surface_def;
    const bool rational = rational_u || rational_v;
    if (!MakeAxis(s->u, degree_u, num_u, num_uknots, uknots, knot_tol) ||
        !MakeAxis(s->v, degree_v, num_v, num_vknots, vknots, knot_tol) ||
        (rational && !WeightsValid(num_u * num_v, weights))) {
        delete s;
        return nullptr;
    }
    s->rational_u = rational_u != 0;
    s->rational_v = rational_v != 0;
    s->ctrlpts.assign(ctrlpts, ctrlpts + num_u * num_v);
    if (rational) s->weights.assign(weights, weights + num_u * num_v);
    const double tol = std::max(point_tol, resabs);
    bool u_meet = true, v_meet = true;
    for (int j = 0; j < num_v; ++j)
        u_meet = u_meet && same_point(s->ctrlpts[j], s->ctrlpts[(num_u - 1) * num_v + j], tol);
    for (int i = 0; i < num_u; ++i)
        v_meet = v_meet && same_point(s->ctrlpts[i * num_v], s->ctrlpts[i * num_v + num_v - 1], tol);
    s->u.form = FormFromArg(form_u, u_meet);
    s->v.form = FormFromArg(form_v, v_meet);
    s->u.pole = pole_u;
    s->v.pole = pole_v;
    return s;
}

void bs3_surface_to_array(bs3_surface sur, int& dim, logical& rational_u, logical& rational_v, int& form_u,
                          int& form_v, int& pole_u, int& pole_v, int& num_u, int& num_v, position*& ctrlpts,
                          double*& weights, int& degree_u, int& num_uknots, double*& uknots, int& degree_v,
                          int& num_vknots, double*& vknots) {
    dim = 3;
    if (!sur) {
        rational_u = rational_v = FALSE;
        form_u = form_v = pole_u = pole_v = num_u = num_v = degree_u = degree_v = num_uknots = num_vknots = 0;
        ctrlpts = nullptr; weights = uknots = vknots = nullptr;
        return;
    }
    rational_u = sur->rational_u;
    rational_v = sur->rational_v;
    form_u = sur->u.form;
    form_v = sur->v.form;
    pole_u = sur->u.pole;
    pole_v = sur->v.pole;
    num_u = sur->u.count();
    num_v = sur->v.count();
    ctrlpts = CopyOut(sur->ctrlpts);
    weights = sur->rational() ? CopyOut(sur->weights) : nullptr;
    degree_u = sur->u.degree;
    degree_v = sur->v.degree;
    num_uknots = static_cast<int>(sur->u.knots.size());
    num_vknots = static_cast<int>(sur->v.knots.size());
    uknots = CopyOut(sur->u.knots);
    vknots = CopyOut(sur->v.knots);
}

bs3_surface bs3_surface_copy(bs3_surface sur) { return sur ? new bs3_surface_def(*sur) : nullptr; }
void bs3_surface_delete(bs3_surface& sur) {
    delete sur;
    sur = nullptr;
}

void bs3_surface_swap(bs3_surface a, bs3_surface b) {
    if (a && b) std::swap(*a, *b);
}
int bs3_surface_ncu(bs3_surface sur) { return sur ? sur->u.count() : 0; }
int bs3_surface_ncv(bs3_surface sur) { return sur ? sur->v.count() : 0; }
int bs3_surface_degree_u(bs3_surface sur) { return sur ? sur->u.degree : 0; }
int bs3_surface_degree_v(bs3_surface sur) { return sur ? sur->v.degree : 0; }
logical bs3_surface_rational_u(bs3_surface sur) { return sur && sur->rational_u; }
logical bs3_surface_rational_v(bs3_surface sur) { return sur && sur->rational_v; }
interval bs3_surface_range_u(bs3_surface sur) { return sur ? interval(sur->u.lo(), sur->u.hi()) : interval(); }
interval bs3_surface_range_v(bs3_surface sur) { return sur ? interval(sur->v.lo(), sur->v.hi()) : interval(); }
bs3_form bs3_surface_form_u(bs3_surface sur) { return sur ? sur->u.form : bs3_open; }
bs3_form bs3_surface_form_v(bs3_surface sur) { return sur ? sur->v.form : bs3_open; }
void bs3_surface_set_form_u(bs3_surface sur, bs3_form f) { if (sur) sur->u.form = f; }
void bs3_surface_set_form_v(bs3_surface sur, bs3_form f) { if (sur) sur->v.form = f; }
void bs3_surface_ij_ctrlpt(bs3_surface sur, int i, int j, position& pt, double& weight) {
    pt = position();
    weight = 1.0;
    if (!sur || i < 0 || j < 0 || i >= sur->u.count() || j >= sur->v.count()) return;
    const int k = i * sur->v.count() + j;
    pt = sur->ctrlpts[k];
    if (sur->rational()) weight = sur->weights[k];
}
void bs3_surface_set_ctrlpt(bs3_surface sur, int i, int j, const position& pt, double weight) {
    if (!sur || i < 0 || j < 0 || i >= sur->u.count() || j >= sur->v.count()) return;
    const int k = i * sur->v.count() + j;
    sur->ctrlpts[k] = pt;
    if (sur->rational() && weight > 0) sur->weights[k] = weight;
}

void bs3_surface_evaluate(const par_pos& uv_in, bs3_surface sur, int nd, vector derivs[3][3], position& pos) {
    nd = std::clamp(nd, 0, 2);
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) derivs[k][l] = vector();
    pos = position();
    if (!sur) return;
    const double u = WrapParam(sur->u, uv_in.u), v = WrapParam(sur->v, uv_in.v);
    const int p = sur->u.degree, q = sur->v.degree, nv = sur->v.count();
    const int su = FindSpan(sur->u, u), sv = FindSpan(sur->v, v);
    const int ndu = std::min(nd, p), ndv = std::min(nd, q);
    const Table Nu = BasisDerivs(sur->u, su, u, ndu), Nv = BasisDerivs(sur->v, sv, v, ndv);
    Homog A[3][3] = {};
    for (int k = 0; k <= ndu; ++k)
        for (int l = 0; l <= ndv && k + l <= nd; ++l)
            for (int r = 0; r <= p; ++r)
                for (int s = 0; s <= q; ++s) {
                    const int idx = (su - p + r) * nv + (sv - q + s);
                    const double w = sur->rational() ? sur->weights[idx] : 1.0;
                    const double b = Nu[k][r] * Nv[l][s];
                    const position& P = sur->ctrlpts[idx];
                    A[k][l][0] += b * P.x() * w;
                    A[k][l][1] += b * P.y() * w;
                    A[k][l][2] += b * P.z() * w;
                    A[k][l][3] += b * w;
                }
    double S[3][3][3] = {};
    for (int k = 0; k <= nd; ++k)
        for (int l = 0; k + l <= nd; ++l) {
            double val[3] = {A[k][l][0], A[k][l][1], A[k][l][2]};
            if (sur->rational()) {
                for (int j = 1; j <= l; ++j)
                    for (int c = 0; c < 3; ++c) val[c] -= Binomial(l, j) * A[0][j][3] * S[k][l - j][c];
                for (int i = 1; i <= k; ++i) {
                    for (int c = 0; c < 3; ++c) val[c] -= Binomial(k, i) * A[i][0][3] * S[k - i][l][c];
                    for (int j = 1; j <= l; ++j)
                        for (int c = 0; c < 3; ++c)
                            val[c] -= Binomial(k, i) * Binomial(l, j) * A[i][j][3] * S[k - i][l - j][c];
                }
                for (int c = 0; c < 3; ++c) val[c] /= A[0][0][3];
            }
            for (int c = 0; c < 3; ++c) S[k][l][c] = val[c];
            derivs[k][l] = vector(val[0], val[1], val[2]);
        }
    pos = position(S[0][0][0], S[0][0][1], S[0][0][2]);
}

void bs3_surface_eval(const par_pos& uv, bs3_surface sur, position& pos, vector* dpos, vector* ddpos) {
    vector d[3][3];
    bs3_surface_evaluate(uv, sur, ddpos ? 2 : (dpos ? 1 : 0), d, pos);
    if (dpos) {
        dpos[0] = d[1][0];
        dpos[1] = d[0][1];
    }
    if (ddpos) {
        ddpos[0] = d[2][0];
        ddpos[1] = d[1][1];
        ddpos[2] = d[0][2];
    }
}
position bs3_surface_position(const par_pos& uv, bs3_surface sur) {
    position p;
    bs3_surface_eval(uv, sur, p, nullptr, nullptr);
    return p;
}
unit_vector bs3_surface_normal(const par_pos& uv, bs3_surface sur) {
    position p;
    vector d[2];
    bs3_surface_eval(uv, sur, p, d, nullptr);
    const vector n = d[0] * d[1];
    return n.len() > resabs * resabs ? normalise(n / n.len()) : unit_vector(0, 0, 0);
}
void bs3_surface_trans(bs3_surface sur, const transf& t) {
    if (!sur) return;
    for (position& p : sur->ctrlpts) p = p * t;
}

// ---- bs2_curve ---------------------------------------------------------------------------------------------
bs2_curve bs2_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                                 const par_pos ctrlpts[], const double weights[], double /*point_tol*/,
                                 int num_knots, const double knots[], double knot_tol) {
    return CurveFromCtrlpts<bs2_curve_def>(degree, rational, closed, periodic, num_ctrlpts, ctrlpts, weights,
                                           num_knots, knots, knot_tol);
}
void bs2_curve_to_array(bs2_curve cur, int& dim, int& degree, logical& rational, int& num_ctrlpts,
                        par_pos*& ctrlpts, double*& weights, int& num_knots, double*& knots) {
    dim = 2;
    CurveToArray(cur, degree, rational, num_ctrlpts, ctrlpts, weights, num_knots, knots);
}
bs2_curve bs2_curve_copy(bs2_curve cur) { return cur ? new bs2_curve_def(*cur) : nullptr; }
void bs2_curve_delete(bs2_curve& cur) {
    delete cur;
    cur = nullptr;
}
int bs2_curve_degree(bs2_curve cur) { return cur ? cur->axis.degree : 0; }
interval bs2_curve_range(bs2_curve cur) { return cur ? interval(cur->axis.lo(), cur->axis.hi()) : interval(); }
namespace {
void Eval2(bs2_curve cur, double t, int nd, std::array<double, 3> out[]) {
    std::vector<Homog> pw(cur->ctrlpts.size());
    for (size_t i = 0; i < pw.size(); ++i) {
        const double w = cur->rational ? cur->weights[i] : 1.0;
        pw[i] = {cur->ctrlpts[i].u * w, cur->ctrlpts[i].v * w, 0.0, w};
    }
    EvalCurve(cur->axis, cur->rational, pw, t, nd, out);
}
}  // namespace
par_pos bs2_curve_position(double t, bs2_curve cur) {
    if (!cur) return par_pos();
    std::array<double, 3> out[1];
    Eval2(cur, t, 0, out);
    return par_pos(out[0][0], out[0][1]);
}
par_vec bs2_curve_deriv(double t, bs2_curve cur) {
    if (!cur) return par_vec();
    std::array<double, 3> out[2];
    Eval2(cur, t, 1, out);
    return par_vec(out[1][0], out[1][1]);
}
void bs2_curve_reverse(bs2_curve cur) {
    if (!cur) return;
    ReverseAxis(cur->axis);
    std::reverse(cur->ctrlpts.begin(), cur->ctrlpts.end());
    std::reverse(cur->weights.begin(), cur->weights.end());
}
