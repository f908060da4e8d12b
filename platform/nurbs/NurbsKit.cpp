// The kit's records and memory lists, conversions to the working forms, basis functions, knot searches and
// the dense solver that the fitting routines share.
#include "platform/nurbs/NurbsKit.h"

#include "platform/nurbs/internal/KitMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- memory lists --------------------------------------------------------------------------------------------
double* NlibMemList::Doubles(std::size_t count) { return doubles_.emplace_back(std::max<std::size_t>(count, 1)).data(); }
NlibPoint* NlibMemList::Points(std::size_t count) { return points_.emplace_back(std::max<std::size_t>(count, 1)).data(); }
NlibCPoint* NlibMemList::CPoints(std::size_t count) {
    return cpoints_.emplace_back(std::max<std::size_t>(count, 1)).data();
}
void NlibMemList::Free() {
    doubles_.clear();
    points_.clear();
    cpoints_.clear();
}

// ---- records ---------------------------------------------------------------------------------------------------
void N_InitCurve(NlibCurve& c) { c = NlibCurve{}; }
void N_InitSurface(NlibSurface& s) { s = NlibSurface{}; }

bool N_AllocKnots(NlibKnotVector& k, int m, NlibMemList& list) {
    if (m < 0) return false;
    k.m = m;
    k.U = list.Doubles(m + 1);
    return true;
}

bool N_AllocPoints(NlibPointArray& a, int n, NlibMemList& list) {
    if (n < 0) return false;
    a.n = n;
    a.Q = list.Points(n + 1);
    return true;
}

bool N_AllocCurve(NlibCurve& c, int n, int p, NlibMemList& list) {
    if (n < 0 || p < 0) return false;
    c.pol.n = n;
    c.pol.Pw = list.CPoints(n + 1);
    c.p = static_cast<int16_t>(p);
    return N_AllocKnots(c.knt, n + p + 1, list);
}

bool N_AllocSurface(NlibSurface& s, int n, int m, int p, int q, NlibMemList& list) {
    if (n < 0 || m < 0 || p < 0 || q < 0) return false;
    s.net.n = n;
    s.net.m = m;
    s.net.Pw = list.CPoints(static_cast<std::size_t>(n + 1) * (m + 1));
    s.p = static_cast<int16_t>(p);
    s.q = static_cast<int16_t>(q);
    return N_AllocKnots(s.knu, n + p + 1, list) && N_AllocKnots(s.knv, m + q + 1, list);
}

bool N_CopyCurve(const NlibCurve& in, NlibCurve& out, NlibMemList& list) {
    if (in.pol.n < 0 || in.knt.m < 0) return false;
    NlibCurve c;
    c.pol.n = in.pol.n;
    c.pol.Pw = list.CPoints(in.pol.n + 1);
    std::copy(in.pol.Pw, in.pol.Pw + in.pol.n + 1, c.pol.Pw);
    c.p = in.p;
    N_AllocKnots(c.knt, in.knt.m, list);
    std::copy(in.knt.U, in.knt.U + in.knt.m + 1, c.knt.U);
    out = c;
    return true;
}

bool N_CopySurface(const NlibSurface& in, NlibSurface& out, NlibMemList& list) {
    if (in.net.n < 0 || in.net.m < 0 || in.knu.m < 0 || in.knv.m < 0) return false;
    NlibSurface s;
    s.net.n = in.net.n;
    s.net.m = in.net.m;
    const std::size_t count = static_cast<std::size_t>(in.net.n + 1) * (in.net.m + 1);
    s.net.Pw = list.CPoints(count);
    std::copy(in.net.Pw, in.net.Pw + count, s.net.Pw);
    s.p = in.p;
    s.q = in.q;
    N_AllocKnots(s.knu, in.knu.m, list);
    std::copy(in.knu.U, in.knu.U + in.knu.m + 1, s.knu.U);
    N_AllocKnots(s.knv, in.knv.m, list);
    std::copy(in.knv.U, in.knv.U + in.knv.m + 1, s.knv.U);
    out = s;
    return true;
}

bool N_CurveRational(const NlibCurve& c) { return c.pol.n >= 0 && c.pol.Pw[0].w != kNlibNonRational; }
bool N_SurfaceRational(const NlibSurface& s) { return s.net.n >= 0 && s.net.Pw[0].w != kNlibNonRational; }
bool N_CurvePlanar(const NlibCurve& c) { return c.pol.n >= 0 && c.pol.Pw[0].z == kNlibPlanarZ; }

NlibPoint N_Cartesian(const NlibCPoint& p) {
    const double z = p.z == kNlibPlanarZ ? 0.0 : p.z;
    if (p.w == kNlibNonRational) return {p.x, p.y, z};
    return {p.x / p.w, p.y / p.w, z / p.w};
}

namespace {

constexpr int kMaxFastDegree = 31;

// The span of u in a full knot vector of n + p + 1 knots (n control points), the end spans extended outwards.
int KitSpan(const double* U, int p, int n, double u) {
    int span = static_cast<int>(std::upper_bound(U, U + n + p + 1, u) - U) - 1;
    span = std::clamp(span, p, n - 1);
    while (span > p && U[span] == U[span + 1]) --span;
    while (span < n - 1 && U[span] == U[span + 1]) ++span;
    return span;
}

// The p + 1 non-zero basis functions at u in span, without allocation.
void KitBasis(const double* U, int p, int span, double u, double N[]) {
    double left[kMaxFastDegree + 1], right[kMaxFastDegree + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

bool FastCurve(const NlibCurve& c) {
    return c.pol.Pw && c.knt.U && c.p >= 1 && c.p <= kMaxFastDegree && c.knt.m == c.pol.n + c.p + 1 &&
           c.knt.U[c.p] < c.knt.U[c.pol.n + 1];
}

}  // namespace

NlibPoint N_CurvePoint(const NlibCurve& c, double u, NlibPoint* d) {
    if (d == nullptr && FastCurve(c)) {
        // Straight from the record: the common case of drawing and probing.
        const int n = c.pol.n + 1, p = c.p;
        const int span = KitSpan(c.knt.U, p, n, u);
        double N[kMaxFastDegree + 1];
        KitBasis(c.knt.U, p, span, u, N);
        const bool rational = N_CurveRational(c), planar = N_CurvePlanar(c);
        double x = 0, y = 0, z = 0, w = 0;
        for (int r = 0; r <= p; ++r) {
            const NlibCPoint& q = c.pol.Pw[span - p + r];
            // Weighted coordinates; a marker point in a rational record has weight 1, so its plain ones serve.
            const double wr = rational && q.w != kNlibNonRational ? q.w : 1.0;
            x += N[r] * q.x;
            y += N[r] * q.y;
            z += N[r] * (planar ? 0.0 : q.z);
            w += N[r] * wr;
        }
        return {x / w, y / w, z / w};
    }
    nlib::HCurve h;
    if (!nlib::FromKit(c, h)) return {};
    double pt[3], dv[3];
    nlib::EvalCart(h, u, pt, dv);
    if (d) *d = {dv[0], dv[1], dv[2]};
    return {pt[0], pt[1], pt[2]};
}

NlibPoint N_SurfacePoint(const NlibSurface& s, double u, double v) {
    const int nu = s.net.n + 1, nv = s.net.m + 1;
    if (s.net.Pw && s.knu.U && s.knv.U && s.p >= 1 && s.q >= 1 && s.p <= kMaxFastDegree && s.q <= kMaxFastDegree &&
        s.knu.m == nu + s.p && s.knv.m == nv + s.q && s.knu.U[s.p] < s.knu.U[nu] && s.knv.U[s.q] < s.knv.U[nv]) {
        const int su = KitSpan(s.knu.U, s.p, nu, u), sv = KitSpan(s.knv.U, s.q, nv, v);
        double Nu[kMaxFastDegree + 1], Nv[kMaxFastDegree + 1];
        KitBasis(s.knu.U, s.p, su, u, Nu);
        KitBasis(s.knv.U, s.q, sv, v, Nv);
        const bool rational = N_SurfaceRational(s);
        double x = 0, y = 0, z = 0, w = 0;
        for (int a = 0; a <= s.p; ++a)
            for (int b = 0; b <= s.q; ++b) {
                const NlibCPoint& q = s.net.at(su - s.p + a, sv - s.q + b);
                const double wr = rational && q.w != kNlibNonRational ? q.w : 1.0;
                const double k = Nu[a] * Nv[b];
                x += k * q.x;
                y += k * q.y;
                z += k * q.z;
                w += k * wr;
            }
        return {x / w, y / w, z / w};
    }
    nlib::HSurface h;
    if (!nlib::FromKit(s, h)) return {};
    double pt[3];
    nlib::EvalSurfCart(h, u, v, pt);
    return {pt[0], pt[1], pt[2]};
}

int16_t U_OUTCUR(const NlibCurve& c, const char* path) {
    if (path == nullptr || c.pol.n < 0 || c.knt.m < 0) return kNlibBadInput;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return kNlibBadInput;
    std::fprintf(f, "nlib-curve %d %d %d\n", c.p, c.pol.n + 1, c.knt.m + 1);
    for (int i = 0; i <= c.knt.m; ++i) std::fprintf(f, "%.17g%c", c.knt.U[i], i == c.knt.m ? '\n' : ' ');
    for (int i = 0; i <= c.pol.n; ++i)
        std::fprintf(f, "%.17g %.17g %.17g %.17g\n", c.pol.Pw[i].x, c.pol.Pw[i].y, c.pol.Pw[i].z, c.pol.Pw[i].w);
    return std::fclose(f) == 0 ? kNlibOk : kNlibBadInput;
}

// ---- knot searches ----------------------------------------------------------------------------------------------
int16_t N_KNTFSP(const NlibKnotVector& knt, int p, double u, int32_t* span) {
    const int m = knt.m, n = m - p - 1;  // n + 1 control points
    if (knt.U == nullptr || p < 0 || n < p) return kNlibBadInput;
    const double lo = knt.U[p], hi = knt.U[n + 1];
    const double slack = 1e-12 * std::max(1.0, std::fabs(hi - lo));
    if (u < lo - slack || u > hi + slack) return kNlibBadInput;
    if (u >= hi) {  // the end of the domain belongs to the last non-empty span
        int k = n;
        while (k > p && knt.U[k] == knt.U[k + 1]) --k;
        *span = k;
        return kNlibOk;
    }
    int k = static_cast<int>(std::upper_bound(knt.U, knt.U + m + 1, u) - knt.U) - 1;
    *span = std::clamp(k, p, n);
    return kNlibOk;
}

int16_t N_KNTFSM(const NlibKnotVector& knt, int p, double u, int side, int32_t* span, int32_t* mult) {
    if (knt.U == nullptr || knt.m < 0) return kNlibBadInput;
    constexpr double kTol = 1e-10;
    if (u < knt.U[0] - kTol || u > knt.U[knt.m] + kTol) return kNlibBadInput;
    int32_t k = 0;
    if (N_KNTFSP(knt, p, u, &k) != kNlibOk) k = u < knt.U[p] ? p : knt.m - p - 1;
    int count = 0;
    if (side == 2) {
        int i = k + 1;
        while (i > 0 && std::fabs(knt.U[i - 1] - u) <= kTol) --i;  // start of a run that began left of the span end
        for (; i <= knt.m && std::fabs(knt.U[i] - u) <= kTol; ++i) ++count;
        if (count == 0)
            for (int j = k; j >= 0 && std::fabs(knt.U[j] - u) <= kTol; --j) ++count;
    } else {
        int i = std::min<int>(k + 1, knt.m);
        while (i < knt.m && std::fabs(knt.U[i + 1] - u) <= kTol) ++i;
        for (; i >= 0 && std::fabs(knt.U[i] - u) <= kTol; --i) ++count;
        if (count == 0)
            for (int j = k; j >= 0 && std::fabs(knt.U[j] - u) <= kTol; --j) ++count;
    }
    *span = k;
    *mult = count;
    return kNlibOk;
}

namespace nlib {

bool KnotsValid(const std::vector<double>& U, int p, int n) {
    if (p < 1 || n < p + 1 || static_cast<int>(U.size()) != n + p + 1) return false;
    for (std::size_t i = 0; i < U.size(); ++i) {
        if (!std::isfinite(U[i])) return false;
        if (i > 0 && U[i] < U[i - 1]) return false;
    }
    return U[n] > U[p];
}

bool FromKit(const NlibCurve& c, HCurve& h) {
    if (c.pol.Pw == nullptr || c.knt.U == nullptr || c.pol.n < 0) return false;
    const int n = c.pol.n + 1;
    h.p = c.p;
    h.U.assign(c.knt.U, c.knt.U + c.knt.m + 1);
    if (!KnotsValid(h.U, h.p, n)) return false;
    h.rational = N_CurveRational(c);
    h.planar = N_CurvePlanar(c);
    h.P.resize(n);
    for (int i = 0; i < n; ++i) {
        const NlibCPoint& q = c.pol.Pw[i];
        const double z = h.planar ? 0.0 : q.z;
        if (h.rational && q.w != kNlibNonRational) {
            if (!(q.w > 0)) return false;
            h.P[i] = {q.x, q.y, z, q.w};
        } else {
            h.P[i] = {q.x, q.y, z, 1.0};
        }
    }
    return true;
}

bool FromKit(const NlibSurface& s, HSurface& h) {
    if (s.net.Pw == nullptr || s.knu.U == nullptr || s.knv.U == nullptr || s.net.n < 0 || s.net.m < 0) return false;
    h.p = s.p;
    h.q = s.q;
    h.nu = s.net.n + 1;
    h.nv = s.net.m + 1;
    h.U.assign(s.knu.U, s.knu.U + s.knu.m + 1);
    h.V.assign(s.knv.U, s.knv.U + s.knv.m + 1);
    if (!KnotsValid(h.U, h.p, h.nu) || !KnotsValid(h.V, h.q, h.nv)) return false;
    h.rational = N_SurfaceRational(s);
    h.P.resize(static_cast<std::size_t>(h.nu) * h.nv);
    for (int i = 0; i < h.nu; ++i)
        for (int j = 0; j < h.nv; ++j) {
            const NlibCPoint& q = s.net.at(i, j);
            if (h.rational && q.w != kNlibNonRational) {
                if (!(q.w > 0)) return false;
                h.at(i, j) = {q.x, q.y, q.z, q.w};
            } else {
                h.at(i, j) = {q.x, q.y, q.z, 1.0};
            }
        }
    return true;
}

bool ToKit(const HCurve& h, NlibCurve& c, NlibMemList& list) {
    NlibCurve r;
    if (!N_AllocCurve(r, h.count() - 1, h.p, list) || static_cast<int>(h.U.size()) != r.knt.m + 1) return false;
    std::copy(h.U.begin(), h.U.end(), r.knt.U);
    for (int i = 0; i < h.count(); ++i) {
        const H4& q = h.P[i];
        NlibCPoint& o = r.pol.Pw[i];
        if (h.rational) o = {q[0], q[1], q[2], q[3]};
        else o = {q[0] / q[3], q[1] / q[3], q[2] / q[3], kNlibNonRational};
        if (h.planar) o.z = kNlibPlanarZ;
    }
    c = r;
    return true;
}

bool ToKit(const HSurface& h, NlibSurface& s, NlibMemList& list) {
    NlibSurface r;
    if (!N_AllocSurface(r, h.nu - 1, h.nv - 1, h.p, h.q, list)) return false;
    if (static_cast<int>(h.U.size()) != r.knu.m + 1 || static_cast<int>(h.V.size()) != r.knv.m + 1) return false;
    std::copy(h.U.begin(), h.U.end(), r.knu.U);
    std::copy(h.V.begin(), h.V.end(), r.knv.U);
    for (int i = 0; i < h.nu; ++i)
        for (int j = 0; j < h.nv; ++j) {
            const H4& q = h.at(i, j);
            r.net.at(i, j) = h.rational ? NlibCPoint{q[0], q[1], q[2], q[3]}
                                        : NlibCPoint{q[0] / q[3], q[1] / q[3], q[2] / q[3], kNlibNonRational};
        }
    s = r;
    return true;
}

int FindSpan(const std::vector<double>& U, int p, int n, double u) {
    int span = static_cast<int>(std::upper_bound(U.begin(), U.end(), u) - U.begin()) - 1;
    span = std::clamp(span, p, n - 1);
    while (span > p && U[span] == U[span + 1]) --span;
    while (span < n - 1 && U[span] == U[span + 1]) ++span;
    return span;
}

std::vector<std::vector<double>> BasisDerivs(const std::vector<double>& U, int p, int span, double u, int nd) {
    std::vector<std::vector<double>> ders(nd + 1, std::vector<double>(p + 1, 0.0));
    std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0));
    std::vector<double> left(p + 1), right(p + 1);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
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
        for (int k = 1; k <= nd && k <= p; ++k) {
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
    double r = p;
    for (int k = 1; k <= nd && k <= p; ++k) {
        for (int j = 0; j <= p; ++j) ders[k][j] *= r;
        r *= (p - k);
    }
    return ders;
}

void EvalHom(const HCurve& c, double u, int nd, H4 out[]) {
    const int span = FindSpan(c.U, c.p, c.count(), u);
    const auto N = BasisDerivs(c.U, c.p, span, u, nd);
    for (int k = 0; k <= nd; ++k) {
        H4 s{0, 0, 0, 0};
        for (int r = 0; r <= c.p; ++r)
            for (int d = 0; d < 4; ++d) s[d] += N[k][r] * c.P[span - c.p + r][d];
        out[k] = s;
    }
}

void EvalCart(const HCurve& c, double u, double pt[3], double d[3]) {
    H4 h[2];
    EvalHom(c, u, 1, h);
    for (int i = 0; i < 3; ++i) {
        pt[i] = h[0][i] / h[0][3];
        if (d) d[i] = (h[1][i] - h[1][3] * pt[i]) / h[0][3];
    }
}

void EvalSurfCart(const HSurface& s, double u, double v, double pt[3]) {
    const int su = FindSpan(s.U, s.p, s.nu, u), sv = FindSpan(s.V, s.q, s.nv, v);
    const auto Nu = BasisDerivs(s.U, s.p, su, u, 0), Nv = BasisDerivs(s.V, s.q, sv, v, 0);
    H4 acc{0, 0, 0, 0};
    for (int a = 0; a <= s.p; ++a)
        for (int b = 0; b <= s.q; ++b) {
            const H4& P = s.at(su - s.p + a, sv - s.q + b);
            const double w = Nu[0][a] * Nv[0][b];
            for (int d = 0; d < 4; ++d) acc[d] += w * P[d];
        }
    for (int i = 0; i < 3; ++i) pt[i] = acc[i] / acc[3];
}

bool Solve(std::vector<double> A, int n, std::vector<double>& B, int k) {
    double scale = 0;
    for (double a : A) scale = std::max(scale, std::fabs(a));
    if (!(scale > 0)) return false;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[r * n + c]) > std::fabs(A[piv * n + c])) piv = r;
        if (std::fabs(A[piv * n + c]) <= 1e-14 * scale) return false;
        if (piv != c) {
            for (int j = 0; j < n; ++j) std::swap(A[c * n + j], A[piv * n + j]);
            for (int j = 0; j < k; ++j) std::swap(B[c * k + j], B[piv * k + j]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = A[r * n + c] / A[c * n + c];
            if (f == 0) continue;
            for (int j = c; j < n; ++j) A[r * n + j] -= f * A[c * n + j];
            for (int j = 0; j < k; ++j) B[r * k + j] -= f * B[c * k + j];
        }
    }
    for (int c = n - 1; c >= 0; --c)
        for (int j = 0; j < k; ++j) {
            double s = B[c * k + j];
            for (int i = c + 1; i < n; ++i) s -= A[c * n + i] * B[i * k + j];
            B[c * k + j] = s / A[c * n + c];
        }
    return true;
}

bool SolveBanded(const SparseRows& rows, int n, std::vector<double>& B, int k) {
    if (static_cast<int>(rows.size()) != n) return false;
    int kl = 0, ku = 0;
    double scale = 0;
    for (int r = 0; r < n; ++r)
        for (auto [c, v] : rows[r]) {
            if (c < 0 || c >= n) return false;
            kl = std::max(kl, r - c);
            ku = std::max(ku, c - r);
            scale = std::max(scale, std::fabs(v));
        }
    if (!(scale > 0)) return false;
    // Row r keeps columns r - kl .. r + ku + kl (pivoting widens the upper band by kl).
    const int width = 2 * kl + ku + 1;
    std::vector<double> AB(static_cast<std::size_t>(n) * width, 0.0);
    auto at = [&](int r, int c) -> double& { return AB[static_cast<std::size_t>(r) * width + (c - r + kl)]; };
    auto inBand = [&](int r, int c) { return c - r >= -kl && c - r <= ku + kl; };
    for (int r = 0; r < n; ++r)
        for (auto [c, v] : rows[r]) at(r, c) += v;
    for (int c = 0; c < n; ++c) {
        const int last = std::min(n - 1, c + kl);
        int piv = c;
        for (int r = c + 1; r <= last; ++r)
            if (std::fabs(at(r, c)) > std::fabs(at(piv, c))) piv = r;
        if (std::fabs(at(piv, c)) <= 1e-14 * scale) return false;
        const int hiCol = std::min(n - 1, c + ku + kl);
        if (piv != c) {
            // Entries outside a row's band are zero; swap only what both rows can hold.
            for (int j = c; j <= hiCol; ++j) {
                const double a = inBand(c, j) ? at(c, j) : 0.0, b = inBand(piv, j) ? at(piv, j) : 0.0;
                if (inBand(c, j)) at(c, j) = b;
                if (inBand(piv, j)) at(piv, j) = a;
            }
            for (int j = 0; j < k; ++j) std::swap(B[static_cast<std::size_t>(c) * k + j], B[static_cast<std::size_t>(piv) * k + j]);
        }
        for (int r = c + 1; r <= last; ++r) {
            const double f = at(r, c) / at(c, c);
            if (f == 0) continue;
            for (int j = c; j <= hiCol; ++j)
                if (inBand(r, j)) at(r, j) -= f * at(c, j);
            for (int j = 0; j < k; ++j) B[static_cast<std::size_t>(r) * k + j] -= f * B[static_cast<std::size_t>(c) * k + j];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        const int hiCol = std::min(n - 1, c + ku + kl);
        for (int j = 0; j < k; ++j) {
            double s = B[static_cast<std::size_t>(c) * k + j];
            for (int i = c + 1; i <= hiCol; ++i) s -= at(c, i) * B[static_cast<std::size_t>(i) * k + j];
            B[static_cast<std::size_t>(c) * k + j] = s / at(c, c);
        }
    }
    return true;
}

std::vector<double> Params(const std::vector<std::array<double, 3>>& pts, int opt) {
    const int n = static_cast<int>(pts.size());
    std::vector<double> t(n, 0.0);
    if (n == 1) return t;
    double total = 0;
    std::vector<double> d(n, 0.0);
    for (int i = 1; i < n; ++i) {
        const double dist = std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]);
        d[i] = opt == 3 ? std::sqrt(dist) : dist;
        total += d[i];
    }
    if (opt == 1 || !(total > 0)) {  // uniform, and the fallback for coincident points
        for (int i = 0; i < n; ++i) t[i] = static_cast<double>(i) / (n - 1);
        return t;
    }
    for (int i = 1; i < n; ++i) t[i] = t[i - 1] + d[i] / total;
    t[n - 1] = 1.0;
    return t;
}

std::vector<double> AveragedKnots(const std::vector<double>& t, int p) {
    const int n = static_cast<int>(t.size());
    std::vector<double> U(n + p + 1);
    for (int i = 0; i <= p; ++i) {
        U[i] = t.front();
        U[n + i] = t.back();
    }
    for (int j = 1; j < n - p; ++j) {
        double s = 0;
        for (int i = j; i < j + p; ++i) s += t[i];
        U[j + p] = s / p;
    }
    return U;
}

bool InterpolateRows(const std::vector<double>& t, int p, const std::vector<double>& U, std::vector<double>& data,
                     int dim) {
    const int n = static_cast<int>(t.size());
    SparseRows rows(n);
    for (int r = 0; r < n; ++r) {
        const int span = FindSpan(U, p, n, t[r]);
        const auto N = BasisDerivs(U, p, span, t[r], 0);
        for (int j = 0; j <= p; ++j) rows[r].emplace_back(span - p + j, N[0][j]);
    }
    return SolveBanded(rows, n, data, dim);
}

double CurveDistance(const HCurve& a, const HCurve& b, int samples) {
    double worst = 0;
    for (int i = 0; i < samples; ++i) {
        const double u = a.lo() + (a.hi() - a.lo()) * i / (samples - 1);
        double pa[3], pb[3];
        EvalCart(a, u, pa, nullptr);
        EvalCart(b, u, pb, nullptr);
        worst = std::max(worst, std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]));
    }
    return worst;
}

}  // namespace nlib
