// Further B-spline procedures of the kernel layer. Exact refinements (degree, knots, pieces, joins) run on the
// shape kernel's B-spline tools through the curve's arrays; forms, spans, compatibility, composition with a
// reparameterisation function and Coons patches are this layer's own.
//
// Sections: arrays and conversions; forms and control points; knots and degree; pieces and parameters;
// construction; queries; surfaces.
#include "platform/kernel/BsplineOps.h"

#include <BndLib_Add3dCurve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColStd_HArray1OfBoolean.hxx>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// ---- arrays and conversions ------------------------------------------------------------------------------------
struct CurveArrays {
    int degree = 0;
    bool rational = false;
    std::vector<position> pts;
    std::vector<double> w;  // empty unless rational
    std::vector<double> knots;  // full vector
    bs3_form form = bs3_open;
    int count() const { return static_cast<int>(pts.size()); }
    double lo() const { return knots[degree]; }
    double hi() const { return knots[pts.size()]; }
    double weight(int i) const { return rational ? w[i] : 1.0; }
};

bool Load(bs3_curve cur, CurveArrays& a) {
    if (!cur) return false;
    int dim = 0, deg = 0, n = 0, nk = 0;
    logical rat = FALSE;
    position* pts = nullptr;
    double* w = nullptr;
    double* k = nullptr;
    bs3_curve_to_array(cur, dim, deg, rat, n, pts, w, nk, k);
    a.degree = deg;
    a.rational = rat != 0;
    a.pts.assign(pts, pts + n);
    a.w = a.rational ? std::vector<double>(w, w + n) : std::vector<double>{};
    a.knots.assign(k, k + nk);
    a.form = bs3_curve_form(cur);
    delete[] pts;
    delete[] w;
    delete[] k;
    return n > 0;
}

bs3_curve Make(const CurveArrays& a) {
    bs3_curve c = bs3_curve_from_ctrlpts(a.degree, a.rational, a.form == bs3_closed, a.form == bs3_periodic,
                                         a.count(), a.pts.data(), a.rational ? a.w.data() : nullptr, 0.0,
                                         static_cast<int>(a.knots.size()), a.knots.data(), resnor);
    return c;
}

// Puts new arrays into an existing curve: the handle keeps its identity (its definition is swapped).
bool Replace(bs3_curve cur, const CurveArrays& a) {
    bs3_curve made = Make(a);
    if (!made) return false;
    bs3_curve_swap(cur, made);
    bs3_curve_delete(made);
    return true;
}

Handle(Geom_BSplineCurve) ToGeom(const CurveArrays& a) {
    std::vector<double> k;
    std::vector<int> m;
    for (double u : a.knots) {
        if (!k.empty() && u == k.back()) ++m.back();
        else {
            k.push_back(u);
            m.push_back(1);
        }
    }
    if (k.size() < 2 || m.front() > a.degree + 1 || m.back() > a.degree + 1) return nullptr;
    TColgp_Array1OfPnt poles(1, a.count());
    TColStd_Array1OfReal weights(1, a.count());
    for (int i = 0; i < a.count(); ++i) {
        poles.SetValue(i + 1, gp_Pnt(a.pts[i].x(), a.pts[i].y(), a.pts[i].z()));
        weights.SetValue(i + 1, a.weight(i));
    }
    TColStd_Array1OfReal K(1, static_cast<int>(k.size()));
    TColStd_Array1OfInteger M(1, static_cast<int>(k.size()));
    for (std::size_t i = 0; i < k.size(); ++i) {
        K.SetValue(static_cast<int>(i) + 1, k[i]);
        M.SetValue(static_cast<int>(i) + 1, m[i]);
    }
    try {
        if (a.rational) return new Geom_BSplineCurve(poles, weights, K, M, a.degree);
        return new Geom_BSplineCurve(poles, K, M, a.degree);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

CurveArrays FromGeom(const Handle(Geom_BSplineCurve)& c, bool rational, bs3_form form) {
    CurveArrays a;
    a.degree = c->Degree();
    a.rational = rational || c->IsRational();
    for (int i = 1; i <= c->NbPoles(); ++i) {
        const gp_Pnt p = c->Pole(i);
        a.pts.emplace_back(p.X(), p.Y(), p.Z());
        if (a.rational) a.w.push_back(c->Weight(i));
    }
    for (int i = 1; i <= c->NbKnots(); ++i)
        for (int j = 0; j < c->Multiplicity(i); ++j) a.knots.push_back(c->Knot(i));
    a.form = form;
    return a;
}

}  // namespace

// ---- forms and control points ------------------------------------------------------------------------------------
void bs3_curve_set_form(bs3_curve cur) {
    if (!cur) return;
    const interval r = bs3_curve_range(cur);
    const position a = bs3_curve_position(r.start_pt(), cur), b = bs3_curve_position(r.end_pt(), cur);
    if (!same_point(a, b)) {
        bs3_curve_set_open(cur);
        return;
    }
    const vector da = bs3_curve_deriv(r.start_pt(), cur), db = bs3_curve_deriv(r.end_pt(), cur);
    if ((da - db).len() <= resabs * std::max(1.0, da.len())) bs3_curve_set_periodic(cur);
    else bs3_curve_set_closed(cur);
}

namespace {

std::vector<interval> Spans(const std::vector<double>& knots, int degree, int n) {
    std::vector<interval> spans;
    for (int i = degree; i < n; ++i)
        if (knots[i + 1] > knots[i]) spans.emplace_back(knots[i], knots[i + 1]);
    return spans;
}

}  // namespace

int bs3_curve_nspans(bs3_curve cur) {
    CurveArrays a;
    return Load(cur, a) ? static_cast<int>(Spans(a.knots, a.degree, a.count()).size()) : 0;
}

interval bs3_curve_span_range(bs3_curve cur, int span) {
    CurveArrays a;
    if (!Load(cur, a)) return interval();
    const auto spans = Spans(a.knots, a.degree, a.count());
    return span >= 0 && span < static_cast<int>(spans.size()) ? spans[span] : interval();
}

logical bs3_curve_set_ctrlpts(bs3_curve cur, int num_pts, const position pts[], const double weights[]) {
    if (!cur || pts == nullptr || num_pts != bs3_curve_num_ctlpts(cur)) return FALSE;
    const bool rational = bs3_curve_rational(cur);
    if (rational)
        for (int i = 0; i < num_pts; ++i)
            if (weights == nullptr || !(weights[i] > 0)) return FALSE;
    for (int i = 0; i < num_pts; ++i) bs3_curve_set_ctrlpt(cur, i, pts[i], rational ? weights[i] : 1.0);
    return TRUE;
}

box bs3_curve_box(bs3_curve cur) {
    CurveArrays a;
    box b;
    if (!Load(cur, a)) return b;
    for (const position& p : a.pts) b |= p;
    return b;
}

logical bs3_curve_planar(bs3_curve cur, unit_vector& normal, double tol) {
    normal = unit_vector();
    CurveArrays a;
    if (!Load(cur, a)) return FALSE;
    // The plane through the first point spanned by the two most independent directions from it.
    const position o = a.pts[0];
    vector best(0, 0, 0);
    double bestLen = 0;
    for (const position& p : a.pts)
        if ((p - o).len() > bestLen) {
            bestLen = (p - o).len();
            best = p - o;
        }
    if (bestLen <= tol) return TRUE;
    vector n(0, 0, 0);
    for (const position& p : a.pts) {
        const vector c = best * (p - o);
        if (c.len() > n.len()) n = c;
    }
    if (n.len() <= tol * bestLen) return TRUE;  // straight: planar in every plane through it
    const unit_vector un = normalise(n);
    for (const position& p : a.pts)
        if (std::fabs((p - o) % un) > tol) return FALSE;
    normal = un;
    return TRUE;
}

// ---- knots and degree --------------------------------------------------------------------------------------------
logical bs3_curve_degree_elevate(bs3_curve cur, int times) {
    CurveArrays a;
    if (!Load(cur, a) || times < 0) return FALSE;
    if (times == 0) return TRUE;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull() || a.degree + times > Geom_BSplineCurve::MaxDegree()) return FALSE;
    try {
        g->IncreaseDegree(a.degree + times);
    } catch (const Standard_Failure&) {
        return FALSE;
    }
    return Replace(cur, FromGeom(g, a.rational, a.form));
}

int bs3_curve_knot_mult(bs3_curve cur, double t) {
    CurveArrays a;
    if (!Load(cur, a)) return 0;
    return static_cast<int>(std::count_if(a.knots.begin(), a.knots.end(),
                                          [&](double k) { return std::fabs(k - t) <= resnor; }));
}

int bs3_curve_add_knot(bs3_curve cur, double t, int mult) {
    CurveArrays a;
    if (!Load(cur, a)) return 0;
    const int have = bs3_curve_knot_mult(cur, t);
    if (!(t > a.lo() && t < a.hi()) || mult <= have) return have;
    mult = std::min(mult, a.degree);
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return have;
    try {
        g->InsertKnot(t, mult, resnor, false);
    } catch (const Standard_Failure&) {
        return have;
    }
    Replace(cur, FromGeom(g, a.rational, a.form));
    return bs3_curve_knot_mult(cur, t);
}

logical bs3_curve_remove_knot(bs3_curve cur, double t, double tol) {
    CurveArrays a;
    if (!Load(cur, a)) return FALSE;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return FALSE;
    for (int i = 2; i < g->NbKnots(); ++i)
        if (std::fabs(g->Knot(i) - t) <= resnor) {
            try {
                if (!g->RemoveKnot(i, g->Multiplicity(i) - 1, tol)) return FALSE;
            } catch (const Standard_Failure&) {
                return FALSE;
            }
            return Replace(cur, FromGeom(g, a.rational, a.form));
        }
    return FALSE;
}

// ---- pieces and parameters -------------------------------------------------------------------------------------------
bs3_curve bs3_curve_subset(bs3_curve cur, const interval& range) {
    CurveArrays a;
    if (!Load(cur, a) || range.empty()) return nullptr;
    const double t0 = std::max(range.start_pt(), a.lo()), t1 = std::min(range.end_pt(), a.hi());
    if (!(t1 - t0 > resnor)) return nullptr;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return nullptr;
    try {
        g->Segment(t0, t1);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
    return Make(FromGeom(g, a.rational, bs3_open));
}

bs3_curve bs3_curve_split(bs3_curve& cur, double t) {
    CurveArrays a;
    if (!Load(cur, a) || !(t - a.lo() > resnor && a.hi() - t > resnor)) return nullptr;
    bs3_curve first = bs3_curve_subset(cur, interval(a.lo(), t));
    bs3_curve second = bs3_curve_subset(cur, interval(t, a.hi()));
    if (!first || !second) {
        bs3_curve_delete(first);
        bs3_curve_delete(second);
        return nullptr;
    }
    bs3_curve_swap(cur, first);
    bs3_curve_delete(first);
    return second;
}

void bs3_curve_reparam(double t0, double t1, bs3_curve cur) {
    CurveArrays a;
    if (!Load(cur, a) || !(t1 > t0)) return;
    const double lo = a.lo(), hi = a.hi();
    for (double& k : a.knots) k = t0 + (k - lo) * (t1 - t0) / (hi - lo);
    Replace(cur, a);
}

bs3_curve bs3_curve_connect(bs3_curve first, bs3_curve second) {
    CurveArrays a, b;
    if (!Load(first, a) || !Load(second, b)) return nullptr;
    if (!same_point(bs3_curve_position(a.hi(), first), bs3_curve_position(b.lo(), second))) return nullptr;
    // The second follows the first at a parameter speed matched at the joint.
    const double la = bs3_curve_deriv(a.hi(), first).len(), lb = bs3_curve_deriv(b.lo(), second).len();
    const double scale = la > resabs && lb > resabs ? la / lb : 1.0;
    const double blo = b.lo();
    for (double& k : b.knots) k = a.hi() + (k - blo) / scale;
    Handle(Geom_BSplineCurve) ga = ToGeom(a), gb = ToGeom(b);
    if (ga.IsNull() || gb.IsNull()) return nullptr;
    try {
        GeomConvert_CompCurveToBSplineCurve join(ga);
        if (!join.Add(gb, resabs, true, false, 0)) return nullptr;
        Handle(Geom_BSplineCurve) r = join.BSplineCurve();
        CurveArrays out = FromGeom(r, a.rational || b.rational, bs3_open);
        bs3_curve c = Make(out);
        bs3_curve_set_form(c);
        return c;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

namespace {

// Degree raised and knots merged (maximum multiplicities) so that both arrays share one knot vector.
bool MergeInto(CurveArrays& a, CurveArrays& b) {
    Handle(Geom_BSplineCurve) ga = ToGeom(a), gb = ToGeom(b);
    if (ga.IsNull() || gb.IsNull()) return false;
    try {
        const int p = std::max(a.degree, b.degree);
        ga->IncreaseDegree(p);
        gb->IncreaseDegree(p);
        for (int pass = 0; pass < 2; ++pass) {
            Handle(Geom_BSplineCurve)& from = pass == 0 ? ga : gb;
            Handle(Geom_BSplineCurve)& to = pass == 0 ? gb : ga;
            for (int i = 1; i <= from->NbKnots(); ++i) to->InsertKnot(from->Knot(i), from->Multiplicity(i), resnor, false);
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    a = FromGeom(ga, a.rational, a.form);
    b = FromGeom(gb, b.rational, b.form);
    return a.knots.size() == b.knots.size();
}

}  // namespace

logical bs3_curve_make_compatible(bs3_curve ca, bs3_curve cb) {
    CurveArrays a, b;
    if (!Load(ca, a) || !Load(cb, b)) return FALSE;
    const double lo = a.lo(), hi = a.hi(), blo = b.lo(), bhi = b.hi();
    for (double& k : b.knots) k = lo + (k - blo) * (hi - lo) / (bhi - blo);
    // Ends equal within resnor become exactly equal, so the merge does not add slivers.
    for (double& k : b.knots)
        for (double ka : a.knots)
            if (std::fabs(k - ka) <= resnor) k = ka;
    if (!MergeInto(a, b)) return FALSE;
    return Replace(ca, a) && Replace(cb, b);
}

bs3_curve bs3_curve_compose(bs3_curve cur, double s0, double s1, int fdeg, const double f[]) {
    CurveArrays a;
    if (!Load(cur, a) || f == nullptr || (fdeg != 1 && fdeg != 2) || !(s1 > s0)) return nullptr;
    auto fv = [&](double s) {
        const double x = (s - s0) / (s1 - s0), y = 1 - x;
        return fdeg == 1 ? y * f[0] + x * f[1] : y * y * f[0] + 2 * x * y * f[1] + x * x * f[2];
    };
    if (std::fabs(fv(s0) - a.lo()) > resnor || std::fabs(fv(s1) - a.hi()) > resnor) return nullptr;
    // s where f(s) = t, by bisection (f increasing).
    auto inverse = [&](double t) {
        double lo = s0, hi = s1;
        for (int i = 0; i < 200 && hi - lo > 1e-15 * (1 + std::fabs(hi)); ++i) {
            const double mid = 0.5 * (lo + hi);
            (fv(mid) < t ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    for (int i = 0; i <= 64; ++i)
        if (fv(s0 + (s1 - s0) * (i + 1) / 64.0) < fv(s0 + (s1 - s0) * i / 64.0) - resnor) return nullptr;
    // Each span of the curve becomes one polynomial piece of degree p * fdeg over [f^-1(k_i), f^-1(k_i+1)]: found
    // exactly (up to rounding) as the Bezier piece interpolating the homogeneous curve at q + 1 parameters.
    const int q = a.degree * fdeg;
    const auto spans = Spans(a.knots, a.degree, a.count());
    CurveArrays out;
    out.degree = q;
    out.rational = a.rational;
    out.form = bs3_open;
    std::vector<double> bern((q + 1) * (q + 1));
    for (std::size_t si = 0; si < spans.size(); ++si) {
        const double b0 = si == 0 ? s0 : inverse(spans[si].start_pt());
        const double b1 = si + 1 == spans.size() ? s1 : inverse(spans[si].end_pt());
        std::vector<std::array<double, 4>> rhs(q + 1);
        for (int r = 0; r <= q; ++r) {
            const double x = static_cast<double>(r) / q;
            const double s = b0 + (b1 - b0) * x;
            const double t = std::clamp(fv(s), spans[si].start_pt(), spans[si].end_pt());
            // Homogeneous point at t.
            position p;
            vector d;
            bs3_curve_evaluate(t, cur, p, &d, 0);
            double w = 1.0;
            if (a.rational) {
                // The weight function: the denominator, evaluated from the weights on the same basis.
                CurveArrays wa = a;
                for (int i = 0; i < wa.count(); ++i) wa.pts[i] = position(wa.w[i], 0, 0);
                wa.rational = false;
                bs3_curve wc = Make(wa);
                w = bs3_curve_position(t, wc).x();
                bs3_curve_delete(wc);
            }
            rhs[r] = {p.x() * w, p.y() * w, p.z() * w, w};
            double binom = 1;
            for (int j = 0; j <= q; ++j) {
                bern[r * (q + 1) + j] = binom * std::pow(x, j) * std::pow(1 - x, q - j);
                binom = binom * (q - j) / (j + 1);
            }
        }
        // Solve the Bernstein collocation system (small, dense) by Gaussian elimination with pivoting.
        std::vector<double> A = bern;
        const int n = q + 1;
        for (int c = 0; c < n; ++c) {
            int piv = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(A[r * n + c]) > std::fabs(A[piv * n + c])) piv = r;
            for (int j = 0; j < n; ++j) std::swap(A[c * n + j], A[piv * n + j]);
            std::swap(rhs[c], rhs[piv]);
            for (int r = c + 1; r < n; ++r) {
                const double fct = A[r * n + c] / A[c * n + c];
                for (int j = c; j < n; ++j) A[r * n + j] -= fct * A[c * n + j];
                for (int d = 0; d < 4; ++d) rhs[r][d] -= fct * rhs[c][d];
            }
        }
        for (int c = n - 1; c >= 0; --c) {
            for (int j = c + 1; j < n; ++j)
                for (int d = 0; d < 4; ++d) rhs[c][d] -= A[c * n + j] * rhs[j][d];
            for (int d = 0; d < 4; ++d) rhs[c][d] /= A[c * n + c];
        }
        // Pieces join at a shared pole: the knot between them has multiplicity q.
        for (int r = si == 0 ? 0 : 1; r <= q; ++r) {
            const double w = rhs[r][3];
            out.pts.emplace_back(rhs[r][0] / w, rhs[r][1] / w, rhs[r][2] / w);
            if (out.rational) out.w.push_back(w);
        }
        if (si == 0) out.knots.insert(out.knots.end(), q + 1, b0);
        out.knots.insert(out.knots.end(), si + 1 == spans.size() ? q + 1 : q, b1);
    }
    return Make(out);
}

bs3_curve bs3_curve_arc_length(bs3_curve cur, double tol) {
    CurveArrays a;
    if (!Load(cur, a) || !(tol > 0)) return nullptr;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return nullptr;
    try {
        GeomAdaptor_Curve ad(g);
        const double total = GCPnts_AbscissaPoint::Length(ad, 1e-10);
        if (!(total > resabs)) return nullptr;
        for (int count = 16; count <= 4096; count *= 2) {
            std::vector<position> pts;
            std::vector<double> params;
            for (int i = 0; i <= count; ++i) {
                const double s = total * i / count;
                const double t = i == 0 ? a.lo() : i == count ? a.hi() : GCPnts_AbscissaPoint(ad, s, a.lo()).Parameter();
                const gp_Pnt p = g->Value(t);
                pts.emplace_back(p.X(), p.Y(), p.Z());
                params.push_back(s);
            }
            Handle(TColgp_HArray1OfPnt) hp = new TColgp_HArray1OfPnt(1, count + 1);
            Handle(TColStd_HArray1OfReal) hs = new TColStd_HArray1OfReal(1, count + 1);
            for (int i = 0; i <= count; ++i) {
                hp->SetValue(i + 1, gp_Pnt(pts[i].x(), pts[i].y(), pts[i].z()));
                hs->SetValue(i + 1, params[i]);
            }
            GeomAPI_Interpolate interp(hp, hs, false, resabs);
            interp.Perform();
            if (!interp.IsDone()) return nullptr;
            Handle(Geom_BSplineCurve) r = interp.Curve();
            // Check midway between the samples against the original at the same arc length.
            double worst = 0;
            for (int i = 0; i < count; ++i) {
                const double s = total * (i + 0.5) / count;
                const gp_Pnt want = g->Value(GCPnts_AbscissaPoint(ad, s, a.lo()).Parameter());
                worst = std::max(worst, want.Distance(r->Value(s)));
            }
            if (worst <= tol) return Make(FromGeom(r, false, bs3_open));
        }
    } catch (const Standard_Failure&) {
    }
    return nullptr;
}

// ---- construction --------------------------------------------------------------------------------------------------
bs3_curve bs3_curve_interp(int npts, const position pts[], const unit_vector& start_dir, const unit_vector& end_dir,
                           double /*fitol*/, double& actual_fit) {
    actual_fit = 0;
    if (npts < 2 || pts == nullptr) return nullptr;
    Handle(TColgp_HArray1OfPnt) hp = new TColgp_HArray1OfPnt(1, npts);
    Handle(TColStd_HArray1OfReal) hs = new TColStd_HArray1OfReal(1, npts);
    double s = 0;
    for (int i = 0; i < npts; ++i) {
        if (i > 0) {
            const double d = (pts[i] - pts[i - 1]).len();
            if (!(d > resabs)) return nullptr;  // coincident neighbours
            s += d;
        }
        hp->SetValue(i + 1, gp_Pnt(pts[i].x(), pts[i].y(), pts[i].z()));
        hs->SetValue(i + 1, s);
    }
    try {
        GeomAPI_Interpolate interp(hp, hs, false, resabs);
        // Chord-length parameters run at about unit speed, so unit directions are the end derivatives.
        const bool hasStart = start_dir.len() > 0.5, hasEnd = end_dir.len() > 0.5;
        if (hasStart || hasEnd) {
            TColgp_Array1OfVec tangents(1, npts);
            Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, npts);
            flags->Init(false);
            for (int i = 1; i <= npts; ++i) tangents.SetValue(i, gp_Vec(0, 0, 0));
            if (hasStart) {
                tangents.SetValue(1, gp_Vec(start_dir.x(), start_dir.y(), start_dir.z()));
                flags->SetValue(1, true);
            }
            if (hasEnd) {
                tangents.SetValue(npts, gp_Vec(end_dir.x(), end_dir.y(), end_dir.z()));
                flags->SetValue(npts, true);
            }
            interp.Load(tangents, flags, false);
        }
        interp.Perform();
        if (!interp.IsDone()) return nullptr;
        return Make(FromGeom(interp.Curve(), false, bs3_open));
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

bs3_curve bs3_curve_interp_knots(int degree, int npts, const position pts[], const double params[], int num_knots,
                                 const double knots[]) {
    if (degree < 1 || npts < degree + 1 || pts == nullptr || params == nullptr || knots == nullptr ||
        num_knots != npts + degree + 1)
        return nullptr;
    // The basis matrix from a unit-pole probe: column j is the curve with pole j at 1 and the others at 0.
    std::vector<double> A(static_cast<std::size_t>(npts) * npts), B(static_cast<std::size_t>(npts) * 3);
    std::vector<position> probe(npts, position(0, 0, 0));
    for (int j = 0; j < npts; ++j) {
        probe.assign(npts, position(0, 0, 0));
        probe[j] = position(1, 0, 0);
        bs3_curve c = bs3_curve_from_ctrlpts(degree, FALSE, FALSE, FALSE, npts, probe.data(), nullptr, 0, num_knots,
                                             knots, resnor);
        if (!c) return nullptr;
        for (int r = 0; r < npts; ++r) A[r * npts + j] = bs3_curve_position(params[r], c).x();
        bs3_curve_delete(c);
    }
    for (int r = 0; r < npts; ++r) {
        B[r * 3] = pts[r].x();
        B[r * 3 + 1] = pts[r].y();
        B[r * 3 + 2] = pts[r].z();
    }
    const int n = npts;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[r * n + c]) > std::fabs(A[piv * n + c])) piv = r;
        if (std::fabs(A[piv * n + c]) < 1e-14) return nullptr;
        for (int j = 0; j < n; ++j) std::swap(A[c * n + j], A[piv * n + j]);
        for (int j = 0; j < 3; ++j) std::swap(B[c * 3 + j], B[piv * 3 + j]);
        for (int r = c + 1; r < n; ++r) {
            const double f = A[r * n + c] / A[c * n + c];
            for (int j = c; j < n; ++j) A[r * n + j] -= f * A[c * n + j];
            for (int j = 0; j < 3; ++j) B[r * 3 + j] -= f * B[c * 3 + j];
        }
    }
    std::vector<position> poles(n);
    for (int c = n - 1; c >= 0; --c) {
        for (int j = 0; j < 3; ++j) {
            double s = B[c * 3 + j];
            for (int i = c + 1; i < n; ++i) s -= A[c * n + i] * B[i * 3 + j];
            B[c * 3 + j] = s / A[c * n + c];
        }
        poles[c] = position(B[c * 3], B[c * 3 + 1], B[c * 3 + 2]);
    }
    return bs3_curve_from_ctrlpts(degree, FALSE, FALSE, FALSE, npts, poles.data(), nullptr, 0, num_knots, knots, resnor);
}

// ---- queries ---------------------------------------------------------------------------------------------------------
logical bs3_curve_perp(const position& pos, bs3_curve cur, position& foot, double& param) {
    CurveArrays a;
    if (!Load(cur, a)) return FALSE;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return FALSE;
    try {
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(pos.x(), pos.y(), pos.z()), g);
        // The ends are candidates too: the projection finds only perpendicular feet.
        double best = 1e300;
        auto consider = [&](double t) {
            const position p = bs3_curve_position(t, cur);
            if ((p - pos).len() < best) {
                best = (p - pos).len();
                foot = p;
                param = t;
            }
        };
        consider(a.lo());
        consider(a.hi());
        for (int i = 1; i <= proj.NbPoints(); ++i) consider(proj.Parameter(i));
        return TRUE;
    } catch (const Standard_Failure&) {
        return FALSE;
    }
}

double bs3_curve_length(bs3_curve cur, const interval& range) {
    CurveArrays a;
    if (!Load(cur, a) || range.empty()) return 0;
    Handle(Geom_BSplineCurve) g = ToGeom(a);
    if (g.IsNull()) return 0;
    try {
        GeomAdaptor_Curve ad(g);
        return GCPnts_AbscissaPoint::Length(ad, range.start_pt(), range.end_pt(), 1e-10);
    } catch (const Standard_Failure&) {
        return 0;
    }
}

double bs3_curve_length(bs3_curve cur) { return bs3_curve_length(cur, bs3_curve_range(cur)); }

std::vector<bs3_curve_int_point> bs3_curve_bs3_curve_int(bs3_curve ca, bs3_curve cb, double tol) {
    std::vector<bs3_curve_int_point> out;
    CurveArrays a, b;
    if (!Load(ca, a) || !Load(cb, b)) return out;
    Handle(Geom_BSplineCurve) ga = ToGeom(a), gb = ToGeom(b);
    if (ga.IsNull() || gb.IsNull()) return out;
    try {
        GeomAPI_ExtremaCurveCurve ext(ga, gb, a.lo(), a.hi(), b.lo(), b.hi());
        for (int i = 1; i <= ext.NbExtrema(); ++i) {
            if (ext.Distance(i) > tol) continue;
            double t1 = 0, t2 = 0;
            ext.Parameters(i, t1, t2);
            const position p = bs3_curve_position(t1, ca);
            bool duplicate = false;
            for (const auto& e : out) duplicate = duplicate || (e.pt - p).len() <= tol;
            if (!duplicate) out.push_back({t1, t2, p});
        }
        // End points touching the other curve are crossings the extrema may miss.
        for (double t : {a.lo(), a.hi()}) {
            position foot;
            double s = 0;
            const position p = bs3_curve_position(t, ca);
            if (bs3_curve_perp(p, cb, foot, s) && (foot - p).len() <= tol) {
                bool duplicate = false;
                for (const auto& e : out) duplicate = duplicate || (e.pt - p).len() <= tol;
                if (!duplicate) out.push_back({t, s, p});
            }
        }
    } catch (const Standard_Failure&) {
        out.clear();
    }
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.param1 < y.param1; });
    return out;
}

// ---- surfaces ----------------------------------------------------------------------------------------------------------
namespace {

struct SurfaceArrays {
    int degree_u = 0, degree_v = 0, form_u = 0, form_v = 0, pole_u = 0, pole_v = 0, num_u = 0, num_v = 0;
    bool rational_u = false, rational_v = false;
    std::vector<position> pts;
    std::vector<double> w, uknots, vknots;
};

bool Load(bs3_surface sur, SurfaceArrays& s) {
    if (!sur) return false;
    int dim = 0, nuk = 0, nvk = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
    bs3_surface_to_array(sur, dim, ru, rv, s.form_u, s.form_v, s.pole_u, s.pole_v, s.num_u, s.num_v, pts, w,
                         s.degree_u, nuk, uk, s.degree_v, nvk, vk);
    s.rational_u = ru != 0;
    s.rational_v = rv != 0;
    const int n = s.num_u * s.num_v;
    s.pts.assign(pts, pts + n);
    s.w = w ? std::vector<double>(w, w + n) : std::vector<double>{};
    s.uknots.assign(uk, uk + nuk);
    s.vknots.assign(vk, vk + nvk);
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    return n > 0;
}


}  // namespace

int bs3_surface_nspans_u(bs3_surface sur) {
    SurfaceArrays s;
    return Load(sur, s) ? static_cast<int>(Spans(s.uknots, s.degree_u, s.num_u).size()) : 0;
}
int bs3_surface_nspans_v(bs3_surface sur) {
    SurfaceArrays s;
    return Load(sur, s) ? static_cast<int>(Spans(s.vknots, s.degree_v, s.num_v).size()) : 0;
}
interval bs3_surface_span_range_u(bs3_surface sur, int span) {
    SurfaceArrays s;
    if (!Load(sur, s)) return interval();
    const auto spans = Spans(s.uknots, s.degree_u, s.num_u);
    return span >= 0 && span < static_cast<int>(spans.size()) ? spans[span] : interval();
}
interval bs3_surface_span_range_v(bs3_surface sur, int span) {
    SurfaceArrays s;
    if (!Load(sur, s)) return interval();
    const auto spans = Spans(s.vknots, s.degree_v, s.num_v);
    return span >= 0 && span < static_cast<int>(spans.size()) ? spans[span] : interval();
}

logical bs3_surface_set_ctrlpts(bs3_surface sur, int num_u, int num_v, const position pts[], const double weights[]) {
    if (!sur || pts == nullptr || num_u != bs3_surface_ncu(sur) || num_v != bs3_surface_ncv(sur)) return FALSE;
    const bool rational = bs3_surface_rational_u(sur) || bs3_surface_rational_v(sur);
    if (rational)
        for (int i = 0; i < num_u * num_v; ++i)
            if (weights == nullptr || !(weights[i] > 0)) return FALSE;
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j)
            bs3_surface_set_ctrlpt(sur, i, j, pts[i * num_v + j], rational ? weights[i * num_v + j] : 1.0);
    return TRUE;
}

void bs3_surface_set_open_u(bs3_surface sur) { bs3_surface_set_form_u(sur, bs3_open); }
void bs3_surface_set_closed_u(bs3_surface sur) { bs3_surface_set_form_u(sur, bs3_closed); }
void bs3_surface_set_periodic_u(bs3_surface sur) { bs3_surface_set_form_u(sur, bs3_periodic); }
void bs3_surface_set_open_v(bs3_surface sur) { bs3_surface_set_form_v(sur, bs3_open); }
void bs3_surface_set_closed_v(bs3_surface sur) { bs3_surface_set_form_v(sur, bs3_closed); }
void bs3_surface_set_periodic_v(bs3_surface sur) { bs3_surface_set_form_v(sur, bs3_periodic); }

box bs3_surface_box(bs3_surface sur) {
    SurfaceArrays s;
    box b;
    if (!Load(sur, s)) return b;
    for (const position& p : s.pts) b |= p;
    return b;
}

namespace {

// The iso curve of a surface in one direction at a parameter of the other: poles blended by the other
// direction's basis (homogeneous when rational), taken through a probe curve of the other direction.
bs3_curve IsoCurve(bs3_surface sur, bool alongU, double t) {
    SurfaceArrays s;
    if (!Load(sur, s)) return nullptr;
    const bool rational = !s.w.empty();
    const int along = alongU ? s.num_u : s.num_v, across = alongU ? s.num_v : s.num_u;
    const std::vector<double>& acrossKnots = alongU ? s.vknots : s.uknots;
    const int acrossDegree = alongU ? s.degree_v : s.degree_u;
    std::vector<position> poles;
    std::vector<double> weights;
    for (int i = 0; i < along; ++i) {
        std::vector<position> row;
        std::vector<double> rw;
        for (int j = 0; j < across; ++j) {
            const int k = alongU ? i * s.num_v + j : j * s.num_v + i;
            const double w = rational ? s.w[k] : 1.0;
            row.emplace_back(s.pts[k].x() * w, s.pts[k].y() * w, s.pts[k].z() * w);
            rw.push_back(w);
        }
        // Homogeneous blend: x, y, z by one probe, the weight by a second.
        bs3_curve c = bs3_curve_from_ctrlpts(acrossDegree, FALSE, FALSE, FALSE, across, row.data(), nullptr, 0,
                                             static_cast<int>(acrossKnots.size()), acrossKnots.data(), 0.0);
        std::vector<position> wrow;
        for (double w : rw) wrow.emplace_back(w, 0, 0);
        bs3_curve cw = bs3_curve_from_ctrlpts(acrossDegree, FALSE, FALSE, FALSE, across, wrow.data(), nullptr, 0,
                                              static_cast<int>(acrossKnots.size()), acrossKnots.data(), 0.0);
        if (!c || !cw) {
            bs3_curve_delete(c);
            bs3_curve_delete(cw);
            return nullptr;
        }
        const position h = bs3_curve_position(t, c);
        const double w = bs3_curve_position(t, cw).x();
        bs3_curve_delete(c);
        bs3_curve_delete(cw);
        poles.emplace_back(h.x() / w, h.y() / w, h.z() / w);
        weights.push_back(w);
    }
    const std::vector<double>& knots = alongU ? s.uknots : s.vknots;
    return bs3_curve_from_ctrlpts(alongU ? s.degree_u : s.degree_v, rational, FALSE, FALSE, along, poles.data(),
                                  rational ? weights.data() : nullptr, 0, static_cast<int>(knots.size()), knots.data(),
                                  0.0);
}

}  // namespace

bs3_curve bs3_surface_v_curve(bs3_surface sur, double v) { return IsoCurve(sur, true, v); }
bs3_curve bs3_surface_u_curve(bs3_surface sur, double u) { return IsoCurve(sur, false, u); }

bs3_surface bs3_surface_coons(bs3_curve c0, bs3_curve c1, bs3_curve d0, bs3_curve d1) {
    CurveArrays a0, a1, b0, b1;
    if (!Load(c0, a0) || !Load(c1, a1) || !Load(d0, b0) || !Load(d1, b1)) return nullptr;
    if (a0.rational || a1.rational || b0.rational || b1.rational) return nullptr;
    const position p00 = bs3_curve_position(a0.lo(), c0), p10 = bs3_curve_position(a0.hi(), c0);
    const position p01 = bs3_curve_position(a1.lo(), c1), p11 = bs3_curve_position(a1.hi(), c1);
    if (!same_point(p00, bs3_curve_position(b0.lo(), d0)) || !same_point(p01, bs3_curve_position(b0.hi(), d0)) ||
        !same_point(p10, bs3_curve_position(b1.lo(), d1)) || !same_point(p11, bs3_curve_position(b1.hi(), d1)))
        return nullptr;
    // u on [0, 1] for both u curves, v on [0, 1] for both v curves.
    for (CurveArrays* c : {&a0, &a1, &b0, &b1}) {
        const double lo = c->lo(), hi = c->hi();
        for (double& k : c->knots) k = (k - lo) / (hi - lo);
    }
    if (!MergeInto(a0, a1) || !MergeInto(b0, b1)) return nullptr;
    const int p = a0.degree, q = b0.degree, nu = a0.count(), nv = b0.count();
    // S = ruled(u curves) + ruled(v curves) - bilinear(corners), all raised to degrees (p, q) on the knots
    // (a0.knots, b0.knots): a ruled surface in v is exact on any refinement of the linear knots [0,0,1,1], so each
    // term is written on the common vectors by elevating its linear direction and inserting the other's knots.
    auto linearTo = [](const std::vector<double>& knots, int degree, int count) {
        // Greville abscissae: the linear function t is sum_i g_i N_i(t) exactly.
        std::vector<double> g(count);
        for (int i = 0; i < count; ++i) {
            double s = 0;
            for (int j = 1; j <= degree; ++j) s += knots[i + j];
            g[i] = s / degree;
        }
        return g;
    };
    const std::vector<double> gu = linearTo(a0.knots, p, nu), gv = linearTo(b0.knots, q, nv);
    std::vector<position> pts(static_cast<std::size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = gu[i], v = gv[j];
            const vector ruledU = (1 - v) * (a0.pts[i] - position(0, 0, 0)) + v * (a1.pts[i] - position(0, 0, 0));
            const vector ruledV = (1 - u) * (b0.pts[j] - position(0, 0, 0)) + u * (b1.pts[j] - position(0, 0, 0));
            const vector bil = (1 - u) * (1 - v) * (p00 - position(0, 0, 0)) + u * (1 - v) * (p10 - position(0, 0, 0)) +
                               (1 - u) * v * (p01 - position(0, 0, 0)) + u * v * (p11 - position(0, 0, 0));
            pts[i * nv + j] = position(0, 0, 0) + (ruledU + ruledV - bil);
        }
    return bs3_surface_from_ctrlpts(p, FALSE, bs3_open, 0, nu, q, FALSE, bs3_open, 0, nv, pts.data(), nullptr, 0,
                                    static_cast<int>(a0.knots.size()), a0.knots.data(),
                                    static_cast<int>(b0.knots.size()), b0.knots.data(), 0.0);
}

bs3_surface bs3_surface_skin_curves(int ncurves, const bs3_curve curves[]) {
    if (ncurves < 2 || curves == nullptr) return nullptr;
    std::vector<CurveArrays> cs(ncurves);
    for (int k = 0; k < ncurves; ++k)
        if (!Load(curves[k], cs[k]) || cs[k].rational) return nullptr;
    for (int k = 1; k < ncurves; ++k) {
        const double lo = cs[k].lo(), hi = cs[k].hi();
        for (double& x : cs[k].knots) x = cs[0].lo() + (x - lo) * (cs[0].hi() - cs[0].lo()) / (hi - lo);
        for (double& x : cs[k].knots)
            for (double y : cs[0].knots)
                if (std::fabs(x - y) <= resnor) x = y;
    }
    for (int round = 0; round < 2; ++round)
        for (int k = 1; k < ncurves; ++k)
            if (!MergeInto(cs[0], cs[k])) return nullptr;
    const int n = cs[0].count(), q = std::min(3, ncurves - 1);
    // Parameters across: mean chord lengths between consecutive curves' poles, on [0, 1].
    std::vector<double> t(ncurves, 0.0);
    for (int k = 1; k < ncurves; ++k) {
        double d = 0;
        for (int i = 0; i < n; ++i) d += (cs[k].pts[i] - cs[k - 1].pts[i]).len() / n;
        t[k] = t[k - 1] + std::max(d, resabs);
    }
    for (double& x : t) x /= t.back();
    std::vector<double> V(ncurves + q + 1);
    for (int i = 0; i <= q; ++i) {
        V[i] = 0;
        V[ncurves + i] = 1;
    }
    for (int j = 1; j < ncurves - q; ++j) {
        double s = 0;
        for (int i = j; i < j + q; ++i) s += t[i];
        V[j + q] = s / q;
    }
    std::vector<position> pts(static_cast<std::size_t>(n) * ncurves);
    for (int i = 0; i < n; ++i) {
        std::vector<position> column;
        for (int k = 0; k < ncurves; ++k) column.push_back(cs[k].pts[i]);
        bs3_curve c = bs3_curve_interp_knots(q, ncurves, column.data(), t.data(), static_cast<int>(V.size()), V.data());
        if (!c) return nullptr;
        for (int k = 0; k < ncurves; ++k) pts[i * ncurves + k] = bs3_curve_ctrlpt(c, k);
        bs3_curve_delete(c);
    }
    return bs3_surface_from_ctrlpts(cs[0].degree, FALSE, bs3_open, 0, n, q, FALSE, bs3_open, 0, ncurves, pts.data(),
                                    nullptr, 0, static_cast<int>(cs[0].knots.size()), cs[0].knots.data(),
                                    static_cast<int>(V.size()), V.data(), 0.0);
}

int bs3_surface_accurate_derivs(bs3_surface sur) {
    if (!sur) return 0;
    return std::min(bs3_surface_degree_u(sur), bs3_surface_degree_v(sur));
}
