// The kit's routines that run on the shape kernel's B-spline tools: degree elevation, knot insertion and removal,
// reversal and curve approximation, through conversions of the working forms to Geom_BSplineCurve/Surface.
#include "platform/nurbs/NurbsKit.h"

#include "platform/nurbs/internal/KitMath.h"

#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>

namespace nlib {
namespace {

// Distinct knots and multiplicities of a full knot vector; false when an end multiplicity exceeds p + 1.
bool Compress(const std::vector<double>& U, int p, std::vector<double>& k, std::vector<int>& m) {
    k.clear();
    m.clear();
    for (double u : U) {
        if (!k.empty() && u == k.back()) ++m.back();
        else {
            k.push_back(u);
            m.push_back(1);
        }
    }
    if (m.front() > p + 1 || m.back() > p + 1) return false;
    for (std::size_t i = 1; i + 1 < m.size(); ++i)
        if (m[i] > p) return false;  // a multiplicity above the degree breaks the curve apart
    return k.size() >= 2;
}

void Arrays(const std::vector<double>& k, const std::vector<int>& m, TColStd_Array1OfReal& K, TColStd_Array1OfInteger& M) {
    K.Resize(1, static_cast<int>(k.size()), false);
    M.Resize(1, static_cast<int>(m.size()), false);
    for (std::size_t i = 0; i < k.size(); ++i) {
        K.SetValue(static_cast<int>(i) + 1, k[i]);
        M.SetValue(static_cast<int>(i) + 1, m[i]);
    }
}

std::vector<double> Full(const TColStd_Array1OfReal& K, const TColStd_Array1OfInteger& M) {
    std::vector<double> U;
    for (int i = K.Lower(); i <= K.Upper(); ++i)
        for (int j = 0; j < M(i); ++j) U.push_back(K(i));
    return U;
}

}  // namespace

Handle(Geom_BSplineCurve) ToOcct(const HCurve& h) {
    std::vector<double> k;
    std::vector<int> m;
    if (!Compress(h.U, h.p, k, m)) return nullptr;
    TColgp_Array1OfPnt poles(1, h.count());
    TColStd_Array1OfReal weights(1, h.count());
    for (int i = 0; i < h.count(); ++i) {
        const H4& q = h.P[i];
        poles.SetValue(i + 1, gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]));
        weights.SetValue(i + 1, q[3]);
    }
    TColStd_Array1OfReal K(1, 1);
    TColStd_Array1OfInteger M(1, 1);
    Arrays(k, m, K, M);
    try {
        if (h.rational) return new Geom_BSplineCurve(poles, weights, K, M, h.p);
        return new Geom_BSplineCurve(poles, K, M, h.p);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

HCurve FromOcct(const Handle(Geom_BSplineCurve)& c, bool rational, bool planar) {
    HCurve h;
    h.p = c->Degree();
    h.U = Full(c->Knots(), c->Multiplicities());
    h.rational = rational;
    h.planar = planar;
    for (int i = 1; i <= c->NbPoles(); ++i) {
        const gp_Pnt q = c->Pole(i);
        const double w = c->Weight(i);
        h.P.push_back({q.X() * w, q.Y() * w, q.Z() * w, w});
    }
    return h;
}

Handle(Geom_BSplineSurface) ToOcct(const HSurface& h) {
    std::vector<double> ku, kv;
    std::vector<int> mu, mv;
    if (!Compress(h.U, h.p, ku, mu) || !Compress(h.V, h.q, kv, mv)) return nullptr;
    TColgp_Array2OfPnt poles(1, h.nu, 1, h.nv);
    TColStd_Array2OfReal weights(1, h.nu, 1, h.nv);
    for (int i = 0; i < h.nu; ++i)
        for (int j = 0; j < h.nv; ++j) {
            const H4& q = h.at(i, j);
            poles.SetValue(i + 1, j + 1, gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]));
            weights.SetValue(i + 1, j + 1, q[3]);
        }
    TColStd_Array1OfReal KU(1, 1), KV(1, 1);
    TColStd_Array1OfInteger MU(1, 1), MV(1, 1);
    Arrays(ku, mu, KU, MU);
    Arrays(kv, mv, KV, MV);
    try {
        if (h.rational) return new Geom_BSplineSurface(poles, weights, KU, KV, MU, MV, h.p, h.q);
        return new Geom_BSplineSurface(poles, KU, KV, MU, MV, h.p, h.q);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

HSurface FromOcct(const Handle(Geom_BSplineSurface)& s, bool rational) {
    HSurface h;
    h.p = s->UDegree();
    h.q = s->VDegree();
    h.U = Full(s->UKnots(), s->UMultiplicities());
    h.V = Full(s->VKnots(), s->VMultiplicities());
    h.nu = s->NbUPoles();
    h.nv = s->NbVPoles();
    h.rational = rational;
    h.P.resize(static_cast<std::size_t>(h.nu) * h.nv);
    for (int i = 0; i < h.nu; ++i)
        for (int j = 0; j < h.nv; ++j) {
            const gp_Pnt q = s->Pole(i + 1, j + 1);
            const double w = s->Weight(i + 1, j + 1);
            h.at(i, j) = {q.X() * w, q.Y() * w, q.Z() * w, w};
        }
    return h;
}

}  // namespace nlib

using namespace nlib;

namespace {

// Runs op on the shape kernel's copy of a kit curve and writes the result back; any exception is a failure.
template <typename Op>
int16_t OnCurve(const NlibCurve& in, NlibCurve& out, NlibMemList& list, Op op) {
    HCurve h;
    if (!FromKit(in, h)) return kNlibBadInput;
    Handle(Geom_BSplineCurve) c = ToOcct(h);
    if (c.IsNull()) return kNlibBadInput;
    try {
        const int16_t status = op(c);
        if (status != kNlibOk) return status;
    } catch (const Standard_Failure&) {
        return kNlibNoResult;
    }
    return ToKit(FromOcct(c, h.rational, h.planar), out, list) ? kNlibOk : kNlibBadInput;
}

template <typename Op>
int16_t OnSurface(const NlibSurface& in, NlibSurface& out, NlibMemList& list, Op op) {
    HSurface h;
    if (!FromKit(in, h)) return kNlibBadInput;
    Handle(Geom_BSplineSurface) s = ToOcct(h);
    if (s.IsNull()) return kNlibBadInput;
    try {
        const int16_t status = op(s);
        if (status != kNlibOk) return status;
    } catch (const Standard_Failure&) {
        return kNlibNoResult;
    }
    return ToKit(FromOcct(s, h.rational), out, list) ? kNlibOk : kNlibBadInput;
}

// Index (1-based) of the interior distinct knot equal to u within 1e-10, or 0.
int KnotIndex(const TColStd_Array1OfReal& K, double u) {
    for (int i = K.Lower() + 1; i < K.Upper(); ++i)
        if (std::fabs(K(i) - u) <= 1e-10) return i;
    return 0;
}

}  // namespace

int16_t N_TOOCDE(const NlibCurve& in, int t, NlibCurve& out, NlibMemList& list) {
    if (t < 0) return kNlibBadInput;
    return OnCurve(in, out, list, [&](Handle(Geom_BSplineCurve)& c) -> int16_t {
        if (c->Degree() + t > Geom_BSplineCurve::MaxDegree()) return kNlibBadInput;
        if (t > 0) c->IncreaseDegree(c->Degree() + t);
        return kNlibOk;
    });
}

int16_t N_TOOCRM(const NlibCurve& in, double u, int times, double tol, NlibCurve& out, int* removed,
                 NlibMemList& list) {
    int done = 0;
    const int16_t status = OnCurve(in, out, list, [&](Handle(Geom_BSplineCurve)& c) -> int16_t {
        for (int k = 0; k < times; ++k) {
            const int index = KnotIndex(c->Knots(), u);
            if (index == 0) break;
            if (!c->RemoveKnot(index, c->Multiplicity(index) - 1, tol)) break;
            ++done;
        }
        return kNlibOk;
    });
    if (removed) *removed = status == kNlibOk ? done : 0;
    return status;
}

int16_t N_TOOCRA(const NlibCurve& in, double tol, NlibCurve& out, NlibMemList& list) {
    return OnCurve(in, out, list, [&](Handle(Geom_BSplineCurve)& c) -> int16_t {
        // Each removal renumbers the knots, so walk until a full pass removes nothing.
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = 2; i < c->NbKnots(); ++i)
                if (c->RemoveKnot(i, c->Multiplicity(i) - 1, tol)) {
                    changed = true;
                    break;
                }
        }
        return kNlibOk;
    });
}

int16_t N_TOOCRF(const NlibCurve& in, const NlibKnotVector& X, NlibCurve& out, NlibMemList& list) {
    if (X.U == nullptr || X.m < 0) return kNlibBadInput;
    return OnCurve(in, out, list, [&](Handle(Geom_BSplineCurve)& c) -> int16_t {
        for (int i = 0; i <= X.m; ++i) {
            if (X.U[i] < c->FirstParameter() || X.U[i] > c->LastParameter()) return kNlibBadInput;
            c->InsertKnot(X.U[i], 1, 0.0, true);
        }
        return kNlibOk;
    });
}

int16_t N_APPGCA(const NlibCurve& in, double tol, int p, int, int, NlibCurve& out, NlibMemList& list) {
    if (!(tol > 0) || p < 1) return kNlibBadInput;
    HCurve h;
    if (!FromKit(in, h)) return kNlibBadInput;
    Handle(Geom_BSplineCurve) c = ToOcct(h);
    if (c.IsNull()) return kNlibBadInput;
    try {
        GeomConvert_ApproxCurve approx(c, tol, p >= 3 ? GeomAbs_C2 : GeomAbs_C1, 200, p);
        if (!approx.HasResult() || approx.MaxError() > tol) return kNlibTolerance;
        Handle(Geom_BSplineCurve) r = approx.Curve();
        if (r->Degree() < p) r->IncreaseDegree(p);
        return ToKit(FromOcct(r, false, h.planar), out, list) ? kNlibOk : kNlibBadInput;
    } catch (const Standard_Failure&) {
        return kNlibNoResult;
    }
}

int16_t N_TOOSDE(const NlibSurface& in, int t, int dir, NlibSurface& out, NlibMemList& list) {
    if (t < 0 || dir < 1 || dir > 3) return kNlibBadInput;
    return OnSurface(in, out, list, [&](Handle(Geom_BSplineSurface)& s) -> int16_t {
        const int du = s->UDegree() + ((dir & 1) ? t : 0), dv = s->VDegree() + ((dir & 2) ? t : 0);
        if (du > Geom_BSplineSurface::MaxDegree() || dv > Geom_BSplineSurface::MaxDegree()) return kNlibBadInput;
        s->IncreaseDegree(du, dv);
        return kNlibOk;
    });
}

int16_t N_TOOSRF(const NlibSurface& in, const NlibKnotVector& X, int dir, NlibSurface& out, NlibMemList& list) {
    if (X.U == nullptr || X.m < 0 || (dir != 1 && dir != 2)) return kNlibBadInput;
    return OnSurface(in, out, list, [&](Handle(Geom_BSplineSurface)& s) -> int16_t {
        double u0, u1, v0, v1;
        s->Bounds(u0, u1, v0, v1);
        for (int i = 0; i <= X.m; ++i) {
            const double x = X.U[i];
            if (dir == 1 ? (x < u0 || x > u1) : (x < v0 || x > v1)) return kNlibBadInput;
            if (dir == 1) s->InsertUKnot(x, 1, 0.0, true);
            else s->InsertVKnot(x, 1, 0.0, true);
        }
        return kNlibOk;
    });
}

int16_t N_TOOSRM(const NlibSurface& in, double u, int times, double tol, int dir, NlibSurface& out, int* removed,
                 NlibMemList& list) {
    if (dir != 1 && dir != 2) return kNlibBadInput;
    int done = 0;
    const int16_t status = OnSurface(in, out, list, [&](Handle(Geom_BSplineSurface)& s) -> int16_t {
        for (int k = 0; k < times; ++k) {
            const int index = KnotIndex(dir == 1 ? s->UKnots() : s->VKnots(), u);
            if (index == 0) break;
            const bool ok = dir == 1 ? s->RemoveUKnot(index, s->UMultiplicity(index) - 1, tol)
                                     : s->RemoveVKnot(index, s->VMultiplicity(index) - 1, tol);
            if (!ok) break;
            ++done;
        }
        return kNlibOk;
    });
    if (removed) *removed = status == kNlibOk ? done : 0;
    return status;
}

int16_t N_TOOSRP(const NlibSurface& in, double u, int times, int dir, NlibSurface& out, NlibMemList& list) {
    int removed = 0;
    const int16_t status = N_TOOSRM(in, u, times, 1e300, dir, out, &removed, list);
    if (status != kNlibOk) return status;
    return removed == times ? kNlibOk : kNlibNoResult;
}

int16_t N_TOOSRA(const NlibSurface& in, double tol, int dir, NlibSurface& out, NlibMemList& list) {
    if (dir < 1 || dir > 3) return kNlibBadInput;
    return OnSurface(in, out, list, [&](Handle(Geom_BSplineSurface)& s) -> int16_t {
        for (bool changed = true; changed;) {
            changed = false;
            if (dir & 1)
                for (int i = 2; i < s->NbUKnots() && !changed; ++i)
                    changed = s->RemoveUKnot(i, s->UMultiplicity(i) - 1, tol);
            if (dir & 2)
                for (int i = 2; i < s->NbVKnots() && !changed; ++i)
                    changed = s->RemoveVKnot(i, s->VMultiplicity(i) - 1, tol);
        }
        return kNlibOk;
    });
}

int16_t N_SURREV(const NlibSurface& in, int dir, NlibSurface& out, NlibMemList& list) {
    if (dir != 1 && dir != 2) return kNlibBadInput;
    // Reversal is exact on the record: rows (or columns) in reverse order, knots mirrored within the range.
    HSurface h;
    if (!FromKit(in, h)) return kNlibBadInput;
    HSurface r = h;
    std::vector<double>& K = dir == 1 ? r.U : r.V;
    const std::vector<double>& K0 = dir == 1 ? h.U : h.V;
    const double a = K0.front(), b = K0.back();
    for (std::size_t i = 0; i < K0.size(); ++i) K[i] = a + b - K0[K0.size() - 1 - i];
    for (int i = 0; i < h.nu; ++i)
        for (int j = 0; j < h.nv; ++j)
            r.at(i, j) = dir == 1 ? h.at(h.nu - 1 - i, j) : h.at(i, h.nv - 1 - j);
    return ToKit(r, out, list) ? kNlibOk : kNlibBadInput;
}

namespace nlib {

bool ElevateCurve(HCurve& h, int p) {
    if (p <= h.p) return p == h.p;
    Handle(Geom_BSplineCurve) c = ToOcct(h);
    if (c.IsNull() || p > Geom_BSplineCurve::MaxDegree()) return false;
    try {
        c->IncreaseDegree(p);
    } catch (const Standard_Failure&) {
        return false;
    }
    h = FromOcct(c, h.rational, h.planar);
    return true;
}

bool InsertCurveKnots(HCurve& h, const std::vector<double>& knots) {
    if (knots.empty()) return true;
    Handle(Geom_BSplineCurve) c = ToOcct(h);
    if (c.IsNull()) return false;
    try {
        for (double k : knots) c->InsertKnot(k, 1, 0.0, true);
    } catch (const Standard_Failure&) {
        return false;
    }
    h = FromOcct(c, h.rational, h.planar);
    return true;
}

bool ElevateSurface(HSurface& h, int p, int q) {
    if (p < h.p || q < h.q) return false;
    if (p == h.p && q == h.q) return true;
    Handle(Geom_BSplineSurface) s = ToOcct(h);
    if (s.IsNull() || p > Geom_BSplineSurface::MaxDegree() || q > Geom_BSplineSurface::MaxDegree()) return false;
    try {
        s->IncreaseDegree(p, q);
    } catch (const Standard_Failure&) {
        return false;
    }
    h = FromOcct(s, h.rational);
    return true;
}

bool InsertSurfaceKnots(HSurface& h, int dir, const std::vector<double>& knots) {
    if (knots.empty()) return true;
    Handle(Geom_BSplineSurface) s = ToOcct(h);
    if (s.IsNull()) return false;
    try {
        for (double k : knots) {
            if (dir == 1) s->InsertUKnot(k, 1, 0.0, true);
            else s->InsertVKnot(k, 1, 0.0, true);
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    h = FromOcct(s, h.rational);
    return true;
}

}  // namespace nlib
