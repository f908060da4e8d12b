// The kit's own routines: interpolation and least-squares fitting of points, degree reduction, compatibility of
// curve sets, constrained shape modification, surfaces through grids, bilinear patches and Gordon surfaces.
#include "platform/nurbs/NurbsKit.h"

#include "platform/nurbs/internal/KitMath.h"

#include <algorithm>
#include <cmath>

using namespace nlib;

namespace {

using P3 = std::array<double, 3>;

std::vector<P3> ToP3(const NlibPointArray& Q) {
    std::vector<P3> pts;
    if (Q.Q == nullptr) return pts;
    for (int i = 0; i <= Q.n; ++i) pts.push_back({Q.Q[i].x, Q.Q[i].y, Q.Q[i].z});
    return pts;
}

bool Finite(const std::vector<P3>& pts) {
    for (const P3& p : pts)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    return true;
}

// One interpolation condition: the derivative of order `order` at t equals value.
struct Condition {
    double t;
    int order;
    P3 value;
};

// Non-rational curve on the knot vector U of degree p meeting exactly as many conditions as it has poles.
int16_t SolveConditions(const std::vector<double>& U, int p, const std::vector<Condition>& rows, HCurve& out) {
    const int n = static_cast<int>(rows.size());
    if (static_cast<int>(U.size()) != n + p + 1 || !KnotsValid(U, p, n)) return kNlibBadInput;
    SparseRows A(n);
    std::vector<double> B(static_cast<std::size_t>(n) * 3);
    for (int r = 0; r < n; ++r) {
        const int span = FindSpan(U, p, n, rows[r].t);
        const auto N = BasisDerivs(U, p, span, rows[r].t, rows[r].order);
        for (int j = 0; j <= p; ++j) A[r].emplace_back(span - p + j, N[rows[r].order][j]);
        for (int d = 0; d < 3; ++d) B[r * 3 + d] = rows[r].value[d];
    }
    if (!SolveBanded(A, n, B, 3)) return kNlibSingular;
    out.p = p;
    out.U = U;
    out.rational = false;
    out.P.resize(n);
    for (int i = 0; i < n; ++i) out.P[i] = {B[i * 3], B[i * 3 + 1], B[i * 3 + 2], 1.0};
    return kNlibOk;
}

// Knot vector for k points at parameters t, degree p, with e extra end conditions (0, 1 or 2).
std::vector<double> KnotsWithEnds(const std::vector<double>& t, int p, int e) {
    const int k = static_cast<int>(t.size()), n = k + e;
    std::vector<double> U(n + p + 1);
    for (int i = 0; i <= p; ++i) {
        U[i] = t.front();
        U[n + i] = t.back();
    }
    const int interior = n - p - 1;
    for (int j = 1; j <= interior; ++j) {
        // Averages of p neighbouring parameters; with end conditions the windows start one parameter earlier.
        const int first = e == 0 ? j : j - 1;
        double s = 0;
        for (int i = first; i < first + p; ++i) s += t[std::clamp(i, 0, k - 1)];
        U[j + p] = s / p;
    }
    return U;
}

// Cubic Hermite interpolation: interior knots doubled, so each span is a Bezier segment whose inner poles sit a
// third of the span's parameter length along the end derivatives.
int16_t Hermite(const std::vector<P3>& pts, const std::vector<P3>& ders, const std::vector<double>& t, HCurve& out) {
    const int k = static_cast<int>(pts.size());
    for (int i = 1; i < k; ++i)
        if (!(t[i] > t[i - 1])) return kNlibBadInput;
    out = HCurve{};
    out.p = 3;
    for (int i = 0; i < 4; ++i) out.U.push_back(t.front());
    for (int i = 1; i < k - 1; ++i) out.U.insert(out.U.end(), 2, t[i]);
    for (int i = 0; i < 4; ++i) out.U.push_back(t.back());
    out.P.push_back({pts[0][0], pts[0][1], pts[0][2], 1.0});
    for (int i = 0; i + 1 < k; ++i) {
        const double third = (t[i + 1] - t[i]) / 3.0;
        H4 a{0, 0, 0, 1.0}, b{0, 0, 0, 1.0}, e{0, 0, 0, 1.0};
        for (int c = 0; c < 3; ++c) {
            a[c] = pts[i][c] + ders[i][c] * third;
            b[c] = pts[i + 1][c] - ders[i + 1][c] * third;
            e[c] = pts[i + 1][c];
        }
        out.P.push_back(a);
        out.P.push_back(b);
        if (i + 2 < k) continue;
        out.P.push_back(e);
    }
    return kNlibOk;
}

// Least squares with fixed end poles: poles P1..P(n-2) minimise the distance to the samples (t, value).
bool FitFixedEnds(const std::vector<double>& U, int p, int n, const std::vector<double>& t, const std::vector<H4>& vals,
                  const H4& first, const H4& last, std::vector<H4>& P) {
    P.assign(n, H4{0, 0, 0, 0});
    P.front() = first;
    P.back() = last;
    const int inner = n - 2;
    if (inner <= 0) return true;
    std::vector<double> NtN(static_cast<std::size_t>(inner) * inner, 0.0), R(static_cast<std::size_t>(inner) * 4, 0.0);
    for (std::size_t s = 0; s < t.size(); ++s) {
        const int span = FindSpan(U, p, n, t[s]);
        const auto N = BasisDerivs(U, p, span, t[s], 0);
        H4 r = vals[s];
        std::vector<std::pair<int, double>> row;
        for (int j = 0; j <= p; ++j) {
            const int idx = span - p + j;
            if (idx == 0) for (int d = 0; d < 4; ++d) r[d] -= N[0][j] * first[d];
            else if (idx == n - 1) for (int d = 0; d < 4; ++d) r[d] -= N[0][j] * last[d];
            else row.emplace_back(idx - 1, N[0][j]);
        }
        for (auto [a, na] : row) {
            for (auto [b, nb] : row) NtN[a * inner + b] += na * nb;
            for (int d = 0; d < 4; ++d) R[a * 4 + d] += na * r[d];
        }
    }
    if (!Solve(std::move(NtN), inner, R, 4)) return false;
    for (int i = 0; i < inner; ++i) P[i + 1] = {R[i * 4], R[i * 4 + 1], R[i * 4 + 2], R[i * 4 + 3]};
    return true;
}

// Least-norm change of poles meeting every constraint: delta = A^T (A A^T)^-1 D, A (k x n) the basis at each
// constraint. False when the constraints are dependent (A A^T singular).
bool LeastNormChange(const std::vector<std::vector<std::pair<int, double>>>& A, int n, const std::vector<P3>& D,
                     std::vector<P3>& delta) {
    const int k = static_cast<int>(A.size());
    std::vector<double> dense(static_cast<std::size_t>(k) * n, 0.0);
    for (int r = 0; r < k; ++r)
        for (auto [i, v] : A[r]) dense[static_cast<std::size_t>(r) * n + i] += v;
    std::vector<double> AAt(static_cast<std::size_t>(k) * k, 0.0), rhs(static_cast<std::size_t>(k) * 3);
    for (int a = 0; a < k; ++a) {
        for (int b = 0; b < k; ++b) {
            double s = 0;
            for (int i = 0; i < n; ++i) s += dense[a * n + i] * dense[b * n + i];
            AAt[a * k + b] = s;
        }
        for (int d = 0; d < 3; ++d) rhs[a * 3 + d] = D[a][d];
    }
    if (!Solve(std::move(AAt), k, rhs, 3)) return false;
    delta.assign(n, P3{0, 0, 0});
    for (int a = 0; a < k; ++a)
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < 3; ++d) delta[i][d] += dense[a * n + i] * rhs[a * 3 + d];
    return true;
}

// Knot vector of degree q on [lo, hi] keeping the distinct interior knots of U with their multiplicities (at most q).
std::vector<double> ReducedKnots(const std::vector<double>& U, int p, int n, int q) {
    const double lo = U[p], hi = U[n];
    std::vector<double> K(q + 1, lo);
    for (int i = p + 1; i < n;) {
        int j = i;
        while (j < n && U[j] == U[i]) ++j;
        // A knot of multiplicity m (continuity p - m) needs m - 1 at degree p - 1 for the same continuity.
        if (U[i] > lo && U[i] < hi)
            for (int r = 0; r < std::min(std::max(j - i - 1, 1), q); ++r) K.push_back(U[i]);
        i = j;
    }
    K.insert(K.end(), q + 1, hi);
    return K;
}

// Degree reduction of the homogeneous curve by least squares on the reduced space, samples per span.
bool ReduceCurve(const HCurve& c, HCurve& out) {
    const int q = c.p - 1;
    if (q < 1) return false;
    std::vector<double> K = ReducedKnots(c.U, c.p, c.count(), q);
    const int n = static_cast<int>(K.size()) - q - 1;
    std::vector<double> t;
    std::vector<H4> vals;
    constexpr int kPerSpan = 12;
    for (int i = q; i < n; ++i) {
        if (K[i] == K[i + 1]) continue;
        for (int s = 0; s < kPerSpan; ++s) {
            const double u = K[i] + (K[i + 1] - K[i]) * (s + 0.5) / kPerSpan;
            H4 h;
            EvalHom(c, u, 0, &h);
            t.push_back(u);
            vals.push_back(h);
        }
    }
    H4 a, b;
    EvalHom(c, c.lo(), 0, &a);
    EvalHom(c, c.hi(), 0, &b);
    out = c;
    out.p = q;
    out.U = K;
    return static_cast<int>(t.size()) >= n && FitFixedEnds(K, q, n, t, vals, a, b, out.P);
}

double SampledDistance(const HCurve& a, const HCurve& b) {
    const double spans = std::max(1, a.count() - a.p);
    return CurveDistance(a, b, static_cast<int>(spans * 20 + 1));
}

void MapRange(HCurve& c, double lo, double hi) {
    const double a = c.lo(), b = c.hi();
    for (double& u : c.U) u = lo + (u - a) * (hi - lo) / (b - a);
}

// Knots to insert so that each curve's vector becomes the union (maximum multiplicities) of all of them.
std::vector<std::vector<double>> MergeKnots(const std::vector<const std::vector<double>*>& vectors) {
    constexpr double kTol = 1e-10;
    std::vector<std::pair<double, int>> merged;  // value, max multiplicity
    for (const auto* U : vectors) {
        for (std::size_t i = 0; i < U->size();) {
            std::size_t j = i;
            while (j < U->size() && std::fabs((*U)[j] - (*U)[i]) <= kTol) ++j;
            const int mult = static_cast<int>(j - i);
            auto it = std::find_if(merged.begin(), merged.end(),
                                   [&](const auto& e) { return std::fabs(e.first - (*U)[i]) <= kTol; });
            if (it == merged.end()) merged.emplace_back((*U)[i], mult);
            else it->second = std::max(it->second, mult);
            i = j;
        }
    }
    std::vector<std::vector<double>> inserts;
    for (const auto* U : vectors) {
        std::vector<double> add;
        for (auto [value, mult] : merged) {
            int own = 0;
            for (double u : *U)
                if (std::fabs(u - value) <= kTol) ++own;
            if (own == 0 && (value < U->front() || value > U->back())) continue;
            // Knots within tolerance of an existing one are inserted at that knot's exact value.
            double at = value;
            for (double u : *U)
                if (std::fabs(u - value) <= kTol) at = u;
            add.insert(add.end(), std::max(0, mult - own), at);
        }
        inserts.push_back(add);
    }
    return inserts;
}

// Surface of degrees p, q interpolating a row-major grid at the parameters tu (rows) and tv (columns), on averaged
// knots: columns first, then along each row.
int16_t GridSurface(const std::vector<double>& tu, const std::vector<double>& tv, int p, int q,
                    const std::vector<P3>& grid, HSurface& s) {
    const int nu = static_cast<int>(tu.size()), nv = static_cast<int>(tv.size());
    s = HSurface{};
    s.p = p;
    s.q = q;
    s.nu = nu;
    s.nv = nv;
    s.U = AveragedKnots(tu, p);
    s.V = AveragedKnots(tv, q);
    if (!KnotsValid(s.U, p, nu) || !KnotsValid(s.V, q, nv)) return kNlibBadInput;
    std::vector<double> data(static_cast<std::size_t>(nu) * nv * 3);
    for (int i = 0; i < nu * nv; ++i)
        for (int c = 0; c < 3; ++c) data[i * 3 + c] = grid[i][c];
    if (!InterpolateRows(tu, p, s.U, data, nv * 3)) return kNlibSingular;
    s.P.resize(static_cast<std::size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i) {
        std::vector<double> row(data.begin() + static_cast<std::ptrdiff_t>(i) * nv * 3,
                                data.begin() + static_cast<std::ptrdiff_t>(i + 1) * nv * 3);
        if (!InterpolateRows(tv, q, s.V, row, 3)) return kNlibSingular;
        for (int j = 0; j < nv; ++j) s.at(i, j) = {row[j * 3], row[j * 3 + 1], row[j * 3 + 2], 1.0};
    }
    return kNlibOk;
}

}  // namespace

// ---- interpolation and fitting ---------------------------------------------------------------------------------
int16_t N_FITGCD(const NlibPointArray& Q, const NlibPoint* D0, const NlibPoint* Dn, int param_opt, int p,
                 NlibCurve& out, NlibMemList& list) {
    const std::vector<P3> pts = ToP3(Q);
    if (pts.size() < 2 || p < 1 || param_opt < 1 || param_opt > 3 || !Finite(pts)) return kNlibBadInput;
    const int e = (D0 ? 1 : 0) + (Dn ? 1 : 0);
    const int k = static_cast<int>(pts.size());
    p = std::min(p, k + e - 1);
    if (e == 2 && p < 2) p = std::min(2, k + e - 1);
    const std::vector<double> t = Params(pts, param_opt);
    std::vector<Condition> rows;
    rows.push_back({t[0], 0, pts[0]});
    if (D0) rows.push_back({t[0], 1, {D0->x, D0->y, D0->z}});
    for (int i = 1; i < k - 1; ++i) rows.push_back({t[i], 0, pts[i]});
    if (Dn) rows.push_back({t[k - 1], 1, {Dn->x, Dn->y, Dn->z}});
    rows.push_back({t[k - 1], 0, pts[k - 1]});
    HCurve h;
    const int16_t status = SolveConditions(KnotsWithEnds(t, p, e), p, rows, h);
    if (status != kNlibOk) return status;
    return ToKit(h, out, list) ? kNlibOk : kNlibBadInput;
}

int16_t N_FITCSP(const NlibPointArray& Q, const NlibPoint* D0, const NlibPoint* Dn, int param_opt, NlibCurve& out,
                 NlibMemList& list) {
    NlibPoint zero{};
    return N_FITGCD(Q, D0 ? D0 : &zero, Dn ? Dn : &zero, param_opt, 3, out, list);
}

int16_t N_FITCFD(const NlibPointArray& Q, const NlibPointArray& D, int p, int deriv_opt, int param_opt,
                 NlibCurve& out, NlibMemList& list) {
    const std::vector<P3> pts = ToP3(Q);
    std::vector<P3> ders = ToP3(D);
    if (pts.size() < 2 || ders.size() != pts.size() || p != 3 || param_opt < 1 || param_opt > 3 || !Finite(pts) ||
        !Finite(ders))
        return kNlibBadInput;
    const std::vector<double> t = Params(pts, param_opt);
    if (t.back() <= t.front()) return kNlibBadInput;
    if (deriv_opt == 1) {
        double total = 0;
        for (std::size_t i = 1; i < pts.size(); ++i)
            total += std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]);
        for (P3& d : ders) {
            const double len = std::hypot(d[0], d[1], d[2]);
            if (!(len > 0)) return kNlibBadInput;
            for (double& c : d) c *= total / len;
        }
    }
    HCurve h;
    const int16_t status = Hermite(pts, ders, t, h);
    if (status != kNlibOk) return status;
    return ToKit(h, out, list) ? kNlibOk : kNlibBadInput;
}

int16_t N_FITCLC(const NlibPointArray& Q, int option, NlibCurve& out, NlibMemList& list) {
    const std::vector<P3> pts = ToP3(Q);
    const int k = static_cast<int>(pts.size());
    if (k < 2 || !Finite(pts)) return kNlibBadInput;
    const std::vector<double> t = Params(pts, 2);
    for (int i = 1; i < k; ++i)
        if (t[i] <= t[i - 1]) return kNlibBadInput;  // coincident neighbours give no tangent
    // Tangents: central differences inside, parabolic ends.
    std::vector<P3> ders(k);
    auto diff = [&](int a, int b) {
        P3 d;
        for (int c = 0; c < 3; ++c) d[c] = (pts[b][c] - pts[a][c]) / (t[b] - t[a]);
        return d;
    };
    if (k == 2) ders[0] = ders[1] = diff(0, 1);
    else {
        for (int i = 1; i < k - 1; ++i) ders[i] = diff(i - 1, i + 1);
        const P3 a = diff(0, 1), b = diff(k - 2, k - 1);
        for (int c = 0; c < 3; ++c) {
            ders[0][c] = 2 * a[c] - ders[1][c];
            ders[k - 1][c] = 2 * b[c] - ders[k - 2][c];
        }
    }
    if (option == 1)
        for (P3& d : ders) {
            const double len = std::hypot(d[0], d[1], d[2]);
            if (len > 0) for (double& c : d) c /= len;
        }
    HCurve h;
    const int16_t status = Hermite(pts, ders, t, h);
    if (status != kNlibOk) return status;
    return ToKit(h, out, list) ? kNlibOk : kNlibBadInput;
}

int16_t N_FITGCA(const NlibPointArray& Q, int nc, int p, int param_opt, NlibCurve& out, NlibMemList& list) {
    const std::vector<P3> pts = ToP3(Q);
    const int k = static_cast<int>(pts.size()), n = nc + 1;
    if (p < 1 || n < p + 1 || k < n || param_opt < 1 || param_opt > 3 || !Finite(pts)) return kNlibBadInput;
    const std::vector<double> t = Params(pts, param_opt);
    std::vector<double> U(n + p + 1);
    for (int i = 0; i <= p; ++i) {
        U[i] = 0.0;
        U[n + i] = 1.0;
    }
    const double d = static_cast<double>(k) / (n - p);
    for (int j = 1; j < n - p; ++j) {
        const int i = static_cast<int>(j * d);
        const double alpha = j * d - i;
        U[p + j] = (1 - alpha) * t[std::max(i - 1, 0)] + alpha * t[std::min(i, k - 1)];
    }
    if (!KnotsValid(U, p, n)) return kNlibBadInput;
    std::vector<double> ts(t.begin() + 1, t.end() - 1);
    std::vector<H4> vals;
    for (int i = 1; i < k - 1; ++i) vals.push_back({pts[i][0], pts[i][1], pts[i][2], 1.0});
    HCurve h;
    h.p = p;
    h.U = U;
    const H4 a{pts[0][0], pts[0][1], pts[0][2], 1.0}, b{pts[k - 1][0], pts[k - 1][1], pts[k - 1][2], 1.0};
    if (!FitFixedEnds(U, p, n, ts, vals, a, b, h.P)) return kNlibSingular;
    return ToKit(h, out, list) ? kNlibOk : kNlibBadInput;
}

// ---- degree reduction and compatibility -------------------------------------------------------------------------
int16_t N_TOOCDR(const NlibCurve& in, double tol, NlibCurve& out, int* done, NlibMemList& list) {
    if (done) *done = 0;
    HCurve c, r;
    if (!FromKit(in, c) || !(tol >= 0)) return kNlibBadInput;
    if (!ReduceCurve(c, r)) return c.p <= 1 ? kNlibBadInput : kNlibSingular;
    if (!(SampledDistance(c, r) <= tol)) return kNlibTolerance;
    if (!ToKit(r, out, list)) return kNlibBadInput;
    if (done) *done = 1;
    return kNlibOk;
}

int16_t N_TOOSDR(const NlibSurface& in, int dir, double tol, NlibSurface& out, int* done, NlibMemList& list) {
    if (done) *done = 0;
    HSurface s;
    if (!FromKit(in, s) || (dir != 1 && dir != 2) || !(tol >= 0)) return kNlibBadInput;
    // The reduction is linear in the poles: reduce every pole row of the chosen direction as a curve.
    const int rows = dir == 1 ? s.nv : s.nu, len = dir == 1 ? s.nu : s.nv;
    HSurface r = s;
    for (int row = 0; row < rows; ++row) {
        HCurve c, rc;
        c.p = dir == 1 ? s.p : s.q;
        c.U = dir == 1 ? s.U : s.V;
        c.rational = s.rational;
        for (int i = 0; i < len; ++i) c.P.push_back(dir == 1 ? s.at(i, row) : s.at(row, i));
        if (!ReduceCurve(c, rc)) return c.p <= 1 ? kNlibBadInput : kNlibSingular;
        if (row == 0) {
            (dir == 1 ? r.p : r.q) = rc.p;
            (dir == 1 ? r.U : r.V) = rc.U;
            (dir == 1 ? r.nu : r.nv) = rc.count();
            r.P.assign(static_cast<std::size_t>(r.nu) * r.nv, H4{});
        }
        for (int i = 0; i < rc.count(); ++i) (dir == 1 ? r.at(i, row) : r.at(row, i)) = rc.P[i];
    }
    double worst = 0;
    constexpr int kGrid = 24;
    for (int a = 0; a <= kGrid; ++a)
        for (int b = 0; b <= kGrid; ++b) {
            const double u = s.U[s.p] + (s.U[s.nu] - s.U[s.p]) * a / kGrid;
            const double v = s.V[s.q] + (s.V[s.nv] - s.V[s.q]) * b / kGrid;
            double p0[3], p1[3];
            EvalSurfCart(s, u, v, p0);
            EvalSurfCart(r, u, v, p1);
            worst = std::max(worst, std::hypot(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]));
        }
    if (!(worst <= tol)) return kNlibTolerance;
    if (!ToKit(r, out, list)) return kNlibBadInput;
    if (done) *done = 1;
    return kNlibOk;
}

int16_t N_TOOMCC(NlibCurve* curves[], int last, NlibMemList& list) {
    if (curves == nullptr || last < 0) return kNlibBadInput;
    std::vector<HCurve> h(last + 1);
    for (int i = 0; i <= last; ++i)
        if (curves[i] == nullptr || !FromKit(*curves[i], h[i])) return kNlibBadInput;
    bool sameRange = true;
    int p = 0;
    for (const HCurve& c : h) {
        sameRange = sameRange && std::fabs(c.lo() - h[0].lo()) <= 1e-10 && std::fabs(c.hi() - h[0].hi()) <= 1e-10;
        p = std::max(p, c.p);
    }
    for (HCurve& c : h) {
        // Unclamped ends would not merge: the working form is clamped first by inserting the end knots.
        int atLo = 0, atHi = 0;
        for (double u : c.U) {
            atLo += u == c.lo();
            atHi += u == c.hi();
        }
        if (atLo < c.p + 1 || atHi < c.p + 1) return kNlibIncompatible;
        if (!sameRange) MapRange(c, 0.0, 1.0);
        else if (&c != &h[0]) MapRange(c, h[0].lo(), h[0].hi());
        if (!ElevateCurve(c, p)) return kNlibNoResult;
    }
    std::vector<const std::vector<double>*> vectors;
    for (const HCurve& c : h) vectors.push_back(&c.U);
    const auto inserts = MergeKnots(vectors);
    for (std::size_t i = 0; i < h.size(); ++i)
        if (!InsertCurveKnots(h[i], inserts[i])) return kNlibNoResult;
    for (std::size_t i = 1; i < h.size(); ++i)
        if (h[i].U.size() != h[0].U.size()) return kNlibIncompatible;
    for (int i = 0; i <= last; ++i)
        if (!ToKit(h[i], *curves[i], list)) return kNlibBadInput;
    return kNlibOk;
}

// ---- shape modification -----------------------------------------------------------------------------------------
int16_t N_SHACCB(const NlibCurve& in, const double t[], const NlibPoint D[], int last, int pass, NlibCurve& out,
                 int* status_out, NlibMemList& list) {
    if (status_out) *status_out = 0;
    HCurve c;
    if (!FromKit(in, c) || t == nullptr || D == nullptr || last < 0 || (pass != 1 && pass != 2)) return kNlibBadInput;
    std::vector<std::vector<std::pair<int, double>>> A;
    std::vector<P3> disp;
    for (int k = 0; k <= last; ++k) {
        if (t[k] < c.lo() - 1e-12 || t[k] > c.hi() + 1e-12) return kNlibBadInput;
        const int span = FindSpan(c.U, c.p, c.count(), t[k]);
        const auto N = BasisDerivs(c.U, c.p, span, t[k], 0);
        double wsum = 0;
        for (int j = 0; j <= c.p; ++j) wsum += N[0][j] * c.P[span - c.p + j][3];
        std::vector<std::pair<int, double>> row;  // rational basis R_i = N_i w_i / sum
        for (int j = 0; j <= c.p; ++j) row.emplace_back(span - c.p + j, N[0][j] * c.P[span - c.p + j][3] / wsum);
        A.push_back(row);
        disp.push_back(pass == 1 ? P3{0, 0, 0} : P3{D[k].x, D[k].y, D[k].z});
    }
    std::vector<P3> delta;
    if (!LeastNormChange(A, c.count(), disp, delta)) return kNlibSingular;
    for (int i = 0; i < c.count(); ++i)
        for (int d = 0; d < 3; ++d) c.P[i][d] += delta[i][d] * c.P[i][3];
    if (!ToKit(c, out, list)) return kNlibBadInput;
    if (status_out) *status_out = 1;
    return kNlibOk;
}

int16_t N_SHASCD(const NlibSurface& in, const double u[], const double v[], const NlibPoint D[], int last, int pass,
                 NlibSurface& out, int* status_out, NlibMemList& list) {
    if (status_out) *status_out = 0;
    HSurface s;
    if (!FromKit(in, s) || u == nullptr || v == nullptr || D == nullptr || last < 0 || (pass != 1 && pass != 2))
        return kNlibBadInput;
    std::vector<std::vector<std::pair<int, double>>> A;
    std::vector<P3> disp;
    for (int k = 0; k <= last; ++k) {
        if (u[k] < s.U[s.p] - 1e-12 || u[k] > s.U[s.nu] + 1e-12 || v[k] < s.V[s.q] - 1e-12 ||
            v[k] > s.V[s.nv] + 1e-12)
            return kNlibBadInput;
        const int su = FindSpan(s.U, s.p, s.nu, u[k]), sv = FindSpan(s.V, s.q, s.nv, v[k]);
        const auto Nu = BasisDerivs(s.U, s.p, su, u[k], 0), Nv = BasisDerivs(s.V, s.q, sv, v[k], 0);
        double wsum = 0;
        for (int a = 0; a <= s.p; ++a)
            for (int b = 0; b <= s.q; ++b) wsum += Nu[0][a] * Nv[0][b] * s.at(su - s.p + a, sv - s.q + b)[3];
        std::vector<std::pair<int, double>> row;
        for (int a = 0; a <= s.p; ++a)
            for (int b = 0; b <= s.q; ++b) {
                const int i = su - s.p + a, j = sv - s.q + b;
                row.emplace_back(i * s.nv + j, Nu[0][a] * Nv[0][b] * s.at(i, j)[3] / wsum);
            }
        A.push_back(row);
        disp.push_back(pass == 1 ? P3{0, 0, 0} : P3{D[k].x, D[k].y, D[k].z});
    }
    std::vector<P3> delta;
    if (!LeastNormChange(A, s.nu * s.nv, disp, delta)) return kNlibSingular;
    for (std::size_t i = 0; i < s.P.size(); ++i)
        for (int d = 0; d < 3; ++d) s.P[i][d] += delta[i][d] * s.P[i][3];
    if (!ToKit(s, out, list)) return kNlibBadInput;
    if (status_out) *status_out = 1;
    return kNlibOk;
}

// ---- surfaces through grids, primitives and networks -----------------------------------------------------------
int16_t N_FITSIT(const NlibPoint grid[], int n, int m, int p, int q, int param_opt, NlibSurface& out,
                 NlibMemList& list) {
    if (grid == nullptr || n < 1 || m < 1 || p < 1 || q < 1 || param_opt < 1 || param_opt > 3) return kNlibBadInput;
    const int nu = n + 1, nv = m + 1;
    p = std::min(p, n);
    q = std::min(q, m);
    // Parameters per direction: the average over the rows (columns) of each row's parameters.
    std::vector<double> tu(nu, 0.0), tv(nv, 0.0);
    for (int j = 0; j < nv; ++j) {
        std::vector<P3> col;
        for (int i = 0; i < nu; ++i) col.push_back({grid[i * nv + j].x, grid[i * nv + j].y, grid[i * nv + j].z});
        if (!Finite(col)) return kNlibBadInput;
        const auto t = Params(col, param_opt);
        for (int i = 0; i < nu; ++i) tu[i] += t[i] / nv;
    }
    for (int i = 0; i < nu; ++i) {
        std::vector<P3> row;
        for (int j = 0; j < nv; ++j) row.push_back({grid[i * nv + j].x, grid[i * nv + j].y, grid[i * nv + j].z});
        const auto t = Params(row, param_opt);
        for (int j = 0; j < nv; ++j) tv[j] += t[j] / nu;
    }
    tu.front() = tv.front() = 0.0;
    tu.back() = tv.back() = 1.0;
    std::vector<P3> pts;
    for (int i = 0; i < nu * nv; ++i) pts.push_back({grid[i].x, grid[i].y, grid[i].z});
    HSurface s;
    const int16_t status = GridSurface(tu, tv, p, q, pts, s);
    if (status != kNlibOk) return status;
    return ToKit(s, out, list) ? kNlibOk : kNlibBadInput;
}

int16_t N_FITSAE(const NlibPoint grid[], int n, int m, int p, int q, double tol, NlibSurface& out, NlibMemList& list) {
    if (!(tol >= 0)) return kNlibBadInput;
    return N_FITSIT(grid, n, m, p, q, 2, out, list);
}

int16_t N_CMSBIL(const NlibPoint& p00, const NlibPoint& p10, const NlibPoint& p01, const NlibPoint& p11,
                 NlibSurface& out, NlibMemList& list) {
    HSurface s;
    s.p = s.q = 1;
    s.nu = s.nv = 2;
    s.U = s.V = {0, 0, 1, 1};
    s.P = {{p00.x, p00.y, p00.z, 1}, {p01.x, p01.y, p01.z, 1}, {p10.x, p10.y, p10.z, 1}, {p11.x, p11.y, p11.z, 1}};
    return ToKit(s, out, list) ? kNlibOk : kNlibBadInput;
}

namespace {

// Skin of compatible curves placed at parameters t across a new direction of degree d (averaged knots): a
// surface whose first direction is the curves' own. Curve poles are plain (non-rational).
bool Skin(const std::vector<HCurve>& curves, const std::vector<double>& t, int d, HSurface& s) {
    const int k = static_cast<int>(curves.size()), n = curves[0].count();
    s.p = curves[0].p;
    s.U = curves[0].U;
    s.q = d;
    s.V = AveragedKnots(t, d);
    s.nu = n;
    s.nv = k;
    s.rational = false;
    std::vector<double> data(static_cast<std::size_t>(k) * n * 3);
    for (int c = 0; c < k; ++c)
        for (int i = 0; i < n; ++i)
            for (int x = 0; x < 3; ++x) data[(static_cast<std::size_t>(c) * n + i) * 3 + x] = curves[c].P[i][x];
    if (!InterpolateRows(t, d, s.V, data, n * 3)) return false;
    s.P.resize(static_cast<std::size_t>(n) * k);
    for (int c = 0; c < k; ++c)
        for (int i = 0; i < n; ++i) {
            const double* q = &data[(static_cast<std::size_t>(c) * n + i) * 3];
            s.at(i, c) = {q[0], q[1], q[2], 1.0};
        }
    return true;
}

// Exchanges the two directions of a surface.
HSurface Transposed(const HSurface& s) {
    HSurface t;
    t.p = s.q;
    t.q = s.p;
    t.U = s.V;
    t.V = s.U;
    t.nu = s.nv;
    t.nv = s.nu;
    t.rational = s.rational;
    t.P.resize(s.P.size());
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j) t.at(j, i) = s.at(i, j);
    return t;
}

bool SameKnots(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-10) return false;
    return true;
}

bool LoadCompatible(NlibCurve* const in[], int last, std::vector<HCurve>& out) {
    out.resize(last + 1);
    for (int i = 0; i <= last; ++i) {
        if (in[i] == nullptr || !FromKit(*in[i], out[i]) || out[i].rational) return false;
        if (i > 0 && (out[i].p != out[0].p || !SameKnots(out[i].U, out[0].U))) return false;
    }
    return true;
}

}  // namespace

int16_t N_ASCGOR(NlibCurve* const uc[], int nu, NlibCurve* const vc[], int nv, const double upar[],
                 const double vpar[], int du, int dv, NlibSurface& out, NlibMemList& list) {
    if (uc == nullptr || vc == nullptr || upar == nullptr || vpar == nullptr || nu < 1 || nv < 1 || du < 1 || dv < 1)
        return kNlibBadInput;
    std::vector<HCurve> U, V;
    if (!LoadCompatible(uc, nu, U) || !LoadCompatible(vc, nv, V)) return kNlibIncompatible;
    std::vector<double> tu(upar, upar + nv + 1), tv(vpar, vpar + nu + 1);
    for (std::size_t i = 1; i < tu.size(); ++i)
        if (!(tu[i] > tu[i - 1])) return kNlibBadInput;
    for (std::size_t i = 1; i < tv.size(); ++i)
        if (!(tv[i] > tv[i - 1])) return kNlibBadInput;
    // The skins span the crossing parameters, so those must be the ends of the curves' ranges.
    constexpr double kEnd = 1e-10;
    if (std::fabs(tu.front() - U[0].lo()) > kEnd || std::fabs(tu.back() - U[0].hi()) > kEnd ||
        std::fabs(tv.front() - V[0].lo()) > kEnd || std::fabs(tv.back() - V[0].hi()) > kEnd)
        return kNlibBadInput;
    tu.front() = U[0].lo();
    tu.back() = U[0].hi();
    tv.front() = V[0].lo();
    tv.back() = V[0].hi();
    du = std::min(du, nv);
    dv = std::min(dv, nu);

    HSurface s1, s2t, s2;
    if (!Skin(U, tv, dv, s1)) return kNlibSingular;  // u: the u curves' own; v: interpolation at tv
    if (!Skin(V, tu, du, s2t)) return kNlibSingular;  // built with v first, then transposed
    s2 = Transposed(s2t);
    // Tensor interpolant of the crossings (the mean of the two curves' points).
    std::vector<HCurve> rows(nu + 1);
    for (int k = 0; k <= nu; ++k) {
        std::vector<double> data(static_cast<std::size_t>(nv + 1) * 3);
        for (int l = 0; l <= nv; ++l) {
            double a[3], b[3];
            EvalCart(U[k], tu[l], a, nullptr);
            EvalCart(V[l], tv[k], b, nullptr);
            for (int x = 0; x < 3; ++x) data[l * 3 + x] = 0.5 * (a[x] + b[x]);
        }
        HCurve& r = rows[k];
        r.p = du;
        r.U = AveragedKnots(tu, du);
        if (!InterpolateRows(tu, du, r.U, data, 3)) return kNlibSingular;
        for (int l = 0; l <= nv; ++l) r.P.push_back({data[l * 3], data[l * 3 + 1], data[l * 3 + 2], 1.0});
    }
    HSurface tensor;
    if (!Skin(rows, tv, dv, tensor)) return kNlibSingular;

    // Common degrees and merged knots, then S = S1 + S2 - T pole by pole.
    const int p = std::max({s1.p, s2.p, tensor.p}), q = std::max({s1.q, s2.q, tensor.q});
    for (HSurface* s : {&s1, &s2, &tensor})
        if (!ElevateSurface(*s, p, q)) return kNlibNoResult;
    const auto insU = MergeKnots({&s1.U, &s2.U, &tensor.U});
    const auto insV = MergeKnots({&s1.V, &s2.V, &tensor.V});
    HSurface* all[3] = {&s1, &s2, &tensor};
    for (int i = 0; i < 3; ++i)
        if (!InsertSurfaceKnots(*all[i], 1, insU[i]) || !InsertSurfaceKnots(*all[i], 2, insV[i])) return kNlibNoResult;
    if (s1.nu != s2.nu || s1.nu != tensor.nu || s1.nv != s2.nv || s1.nv != tensor.nv) return kNlibIncompatible;
    HSurface g = s1;
    for (std::size_t i = 0; i < g.P.size(); ++i)
        for (int x = 0; x < 3; ++x) g.P[i][x] = s1.P[i][x] + s2.P[i][x] - tensor.P[i][x];
    return ToKit(g, out, list) ? kNlibOk : kNlibBadInput;
}

namespace {

// Knots of degree deg on the input's range: its distinct interior knots kept with multiplicity deg - 1 (so a
// tangent-continuous input stays reachable), each span split into `sub` equal parts.
std::vector<double> ApproxKnots(const std::vector<double>& U, int p, int n, int deg, int sub) {
    std::vector<double> breaks = {U[p]};
    for (int i = p + 1; i < n; ++i)
        if (U[i] > breaks.back() && U[i] < U[n]) breaks.push_back(U[i]);
    breaks.push_back(U[n]);
    std::vector<double> K(deg + 1, breaks.front());
    for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
        for (int s = 1; s < sub; ++s) K.push_back(breaks[b] + (breaks[b + 1] - breaks[b]) * s / sub);
        if (b + 2 < breaks.size()) K.insert(K.end(), std::max(1, deg - 1), breaks[b + 1]);
    }
    K.insert(K.end(), deg + 1, breaks.back());
    return K;
}

// Sample parameters: `per` evenly spaced in every non-empty span of K, with both ends.
std::vector<double> SampleParams(const std::vector<double>& K, int per) {
    std::vector<double> t;
    for (std::size_t i = 0; i + 1 < K.size(); ++i) {
        if (!(K[i + 1] > K[i])) continue;
        for (int s = 0; s < per; ++s) t.push_back(K[i] + (K[i + 1] - K[i]) * s / per);
    }
    t.push_back(K.back());
    return t;
}

}  // namespace

int16_t N_APPGSA(const NlibSurface& in, double tol, int du, int dv, int, NlibSurface& out, NlibMemList& list) {
    HSurface h;
    if (!FromKit(in, h) || !(tol > 0) || du < 1 || dv < 1) return kNlibBadInput;
    // Separable least squares (ends interpolated) on ever finer knots until a denser check grid is within tol.
    for (int sub = 1; sub <= 32; sub *= 2) {
        const std::vector<double> KU = ApproxKnots(h.U, h.p, h.nu, du, sub), KV = ApproxKnots(h.V, h.q, h.nv, dv, sub);
        const int nU = static_cast<int>(KU.size()) - du - 1, nV = static_cast<int>(KV.size()) - dv - 1;
        const std::vector<double> tu = SampleParams(KU, du + 3), tv = SampleParams(KV, dv + 3);
        // Rows: for every sample v, the curve in u through the samples.
        std::vector<std::vector<H4>> rowPoles(tv.size());
        for (std::size_t j = 0; j < tv.size(); ++j) {
            std::vector<H4> vals;
            for (double u : tu) {
                double pt[3];
                EvalSurfCart(h, u, tv[j], pt);
                vals.push_back({pt[0], pt[1], pt[2], 1.0});
            }
            const std::vector<double> inner(tu.begin() + 1, tu.end() - 1);
            const std::vector<H4> innerVals(vals.begin() + 1, vals.end() - 1);
            if (!FitFixedEnds(KU, du, nU, inner, innerVals, vals.front(), vals.back(), rowPoles[j])) return kNlibSingular;
        }
        HSurface s;
        s.p = du;
        s.q = dv;
        s.U = KU;
        s.V = KV;
        s.nu = nU;
        s.nv = nV;
        s.P.resize(static_cast<std::size_t>(nU) * nV);
        const std::vector<double> inner(tv.begin() + 1, tv.end() - 1);
        for (int a = 0; a < nU; ++a) {
            std::vector<H4> vals;
            for (std::size_t j = 0; j < tv.size(); ++j) vals.push_back(rowPoles[j][a]);
            const std::vector<H4> innerVals(vals.begin() + 1, vals.end() - 1);
            std::vector<H4> col;
            if (!FitFixedEnds(KV, dv, nV, inner, innerVals, vals.front(), vals.back(), col)) return kNlibSingular;
            for (int b = 0; b < nV; ++b) s.at(a, b) = col[b];
        }
        double worst = 0;
        const std::vector<double> cu = SampleParams(KU, 2 * du + 1), cv = SampleParams(KV, 2 * dv + 1);
        for (double u : cu)
            for (double v : cv) {
                double a[3], b[3];
                EvalSurfCart(h, u, v, a);
                EvalSurfCart(s, u, v, b);
                worst = std::max(worst, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
            }
        if (worst <= tol) return ToKit(s, out, list) ? kNlibOk : kNlibBadInput;
    }
    return kNlibTolerance;
}
