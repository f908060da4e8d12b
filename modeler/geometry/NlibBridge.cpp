// The bridge between the kernel's B-splines and the NURBS kit. Sections: record copies; curve operations;
// constraint drags; surface operations; the curve approximator.
#include "modeler/geometry/NlibBridge.h"

#include "platform/kernel/Wires.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

int KitMode(int mode) { return mode == 0 ? 1 : mode == 2 ? 3 : 2; }

NlibPoint KitPoint(const vector& v) { return {v.x(), v.y(), v.z()}; }

// Kit point array of count points in the list.
NlibPointArray KitPoints(int count, const position pts[], NlibMemList& list) {
    NlibPointArray a;
    if (count < 1 || pts == nullptr || !N_AllocPoints(a, count - 1, list)) return NlibPointArray{};
    for (int i = 0; i < count; ++i) a.Q[i] = {pts[i].x(), pts[i].y(), pts[i].z()};
    return a;
}

bs3_curve FromKit(const NlibCurve& kit) {
    bs3_curve c = nullptr;
    NlibBridge_CurveFromKit(kit, c);
    return c;
}

}  // namespace

// ---- record copies ---------------------------------------------------------------------------------------------------
void NlibBridge_CurveToKit(bs3_curve cur, NlibCurve& kit, NlibMemList& list) {
    int dim = 0, degree = 0, n = 0, nk = 0;
    logical rational = FALSE;
    position* pts = nullptr;
    double* w = nullptr;
    double* knots = nullptr;
    bs3_curve_to_array(cur, dim, degree, rational, n, pts, w, nk, knots);
    N_InitCurve(kit);
    if (n > 0 && nk > 0) {
        kit.pol.n = n - 1;
        kit.pol.Pw = list.CPoints(n);
        kit.p = static_cast<int16_t>(degree);
        N_AllocKnots(kit.knt, nk - 1, list);
        for (int i = 0; i < n; ++i) {
            if (rational) kit.pol.Pw[i] = {pts[i].x() * w[i], pts[i].y() * w[i], pts[i].z() * w[i], w[i]};
            else kit.pol.Pw[i] = {pts[i].x(), pts[i].y(), pts[i].z(), kNlibNonRational};
        }
        std::copy(knots, knots + nk, kit.knt.U);
    }
    delete[] pts;
    delete[] w;
    delete[] knots;
}

namespace {

// Cartesian points and weights of a kit polygon; weights empty when non-rational.
void KitPolygon(const NlibCPolygon& pol, std::vector<position>& pts, std::vector<double>& w) {
    const bool rational = pol.n >= 0 && pol.Pw[0].w != kNlibNonRational;
    pts.clear();
    w.clear();
    for (int i = 0; i <= pol.n; ++i) {
        const NlibPoint q = N_Cartesian(pol.Pw[i]);
        pts.emplace_back(q.x, q.y, q.z);
        if (rational) w.push_back(pol.Pw[i].w == kNlibNonRational ? 1.0 : pol.Pw[i].w);
    }
}

bs3_curve CurveFromKit(const NlibCurve& kit, bool closed) {
    if (kit.pol.Pw == nullptr || kit.knt.U == nullptr || kit.knt.m < 2) return nullptr;
    std::vector<position> pts;
    std::vector<double> w;
    KitPolygon(kit.pol, pts, w);
    // The kernel takes the knots without the kit's first and last.
    return bs3_curve_from_ctrlpts(kit.p, !w.empty(), closed, FALSE, kit.pol.n + 1, pts.data(),
                                  w.empty() ? nullptr : w.data(), 0.0, kit.knt.m - 1, kit.knt.U + 1, get_resnor());
}

}  // namespace

void NlibBridge_CurveFromKit(const NlibCurve& kit, bs3_curve& out) {
    bs3_curve made = CurveFromKit(kit, false);
    bs3_curve_set_form(made);
    out = made ? bs3_curve_copy(made) : nullptr;
    bs3_curve_delete(made);
}

void NlibBridge_CurveFromKitClosed(const NlibCurve& kit, bs3_curve& out) {
    bool closed = false;
    if (kit.pol.n >= 0 && kit.pol.Pw) {
        const NlibPoint a = N_Cartesian(kit.pol.Pw[0]), b = N_Cartesian(kit.pol.Pw[kit.pol.n]);
        closed = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < 1e-7;
    }
    bs3_curve made = CurveFromKit(kit, closed);
    out = made ? bs3_curve_copy(made) : nullptr;
    bs3_curve_delete(made);
}

void NlibBridge_SurfaceToKitWithShape(bs3_surface sur, NlibSurface& kit, SurfaceShapeInfo& shape, NlibMemList& list) {
    int dim = 0, nu = 0, nv = 0, du = 0, dv = 0, nuk = 0, nvk = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
    bs3_surface_to_array(sur, dim, ru, rv, shape.form_u, shape.form_v, shape.pole_u, shape.pole_v, nu, nv, pts, w,
                         du, nuk, uk, dv, nvk, vk);
    shape.rational_u = ru;
    shape.rational_v = rv;
    N_InitSurface(kit);
    if (nu > 0 && nv > 0) {
        kit.net.n = nu - 1;
        kit.net.m = nv - 1;
        kit.net.Pw = list.CPoints(static_cast<std::size_t>(nu) * nv);
        kit.p = static_cast<int16_t>(du);
        kit.q = static_cast<int16_t>(dv);
        N_AllocKnots(kit.knu, nuk - 1, list);
        N_AllocKnots(kit.knv, nvk - 1, list);
        for (int i = 0; i < nu * nv; ++i) {
            if (w) kit.net.Pw[i] = {pts[i].x() * w[i], pts[i].y() * w[i], pts[i].z() * w[i], w[i]};
            else kit.net.Pw[i] = {pts[i].x(), pts[i].y(), pts[i].z(), kNlibNonRational};
        }
        std::copy(uk, uk + nuk, kit.knu.U);
        std::copy(vk, vk + nvk, kit.knv.U);
    }
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
}

void NlibBridge_SurfaceToKit(bs3_surface sur, NlibSurface& kit, NlibMemList& list) {
    SurfaceShapeInfo shape;
    NlibBridge_SurfaceToKitWithShape(sur, kit, shape, list);
}

namespace {

bs3_surface SurfaceFromKit(const NlibSurface& kit, int form_u, int pole_u, int form_v, int pole_v) {
    if (kit.net.Pw == nullptr || kit.knu.U == nullptr || kit.knv.U == nullptr) return nullptr;
    const bool rational = N_SurfaceRational(kit);
    const int n = (kit.net.n + 1) * (kit.net.m + 1);
    std::vector<position> pts;
    std::vector<double> w;
    for (int i = 0; i < n; ++i) {
        const NlibPoint q = N_Cartesian(kit.net.Pw[i]);
        pts.emplace_back(q.x, q.y, q.z);
        // A point carrying the non-rational marker in a rational record has weight 1.
        if (rational) w.push_back(kit.net.Pw[i].w == kNlibNonRational ? 1.0 : kit.net.Pw[i].w);
    }
    return bs3_surface_from_ctrlpts(kit.p, rational, form_u, pole_u, kit.net.n + 1, kit.q, rational, form_v, pole_v,
                                    kit.net.m + 1, pts.data(), rational ? w.data() : nullptr, 0.0, kit.knu.m + 1,
                                    kit.knu.U, kit.knv.m + 1, kit.knv.U, 0.0);
}

}  // namespace

bs3_surface NlibBridge_SurfaceFromKit(const NlibSurface& kit, const SurfaceShapeInfo& shape) {
    return SurfaceFromKit(kit, shape.form_u, shape.pole_u, shape.form_v, shape.pole_v);
}

void NlibBridge_ReplaceSurfaceFromKit(const NlibSurface& kit, bs3_surface& slot) {
    bs3_surface_delete(slot);
    slot = SurfaceFromKit(kit, bs3_form_from_data, 0, bs3_form_from_data, 0);
}

// ---- curve operations -------------------------------------------------------------------------------------------------
bs3_curve NlibBridge_CurveThroughPoints(int count, const position pts[], const vector& start_deriv,
                                        const vector& end_deriv, int mode, int16_t degree) {
    NlibMemList list;
    const NlibPointArray Q = KitPoints(count, pts, list);
    if (Q.n < 1) return nullptr;
    const NlibPoint d0 = KitPoint(start_deriv), dn = KitPoint(end_deriv);
    NlibCurve out;
    if (N_FITGCD(Q, &d0, &dn, KitMode(mode), degree, out, list) != kNlibOk) return nullptr;
    return FromKit(out);
}

outcome NlibBridge_EdgeThroughPoints(int count, const position pts[], const vector& start_deriv,
                                     const vector& end_deriv, int mode, int16_t degree, EDGE*& edge) {
    edge = nullptr;
    bs3_curve curve = NlibBridge_CurveThroughPoints(count, pts, start_deriv, end_deriv, mode, degree);
    if (!curve) return outcome(1);
    // The edge keeps a copy of the curve.
    const outcome made = api_mk_ed_bs3_curve(curve, edge);
    bs3_curve_delete(curve);
    if (!made.ok()) edge = nullptr;
    return made;
}

bs3_curve NlibBridge_InterpolateCubic(int count, const position pts[], const vector& start_deriv,
                                      const vector& end_deriv, int mode) {
    NlibMemList list;
    const NlibPointArray Q = KitPoints(count, pts, list);
    if (Q.n < 1) return nullptr;
    const NlibPoint d0 = KitPoint(start_deriv), dn = KitPoint(end_deriv);
    NlibCurve out;
    if (N_FITCSP(Q, &d0, &dn, KitMode(mode), out, list) != kNlibOk) return nullptr;
    return FromKit(out);
}

bs3_curve NlibBridge_FitCubicWithDerivatives(int count, const position pts[], const vector derivs[], int /*mode*/) {
    NlibMemList list;
    const NlibPointArray Q = KitPoints(count, pts, list);
    NlibPointArray D;
    if (Q.n < 1 || derivs == nullptr || !N_AllocPoints(D, count - 1, list)) return nullptr;
    for (int i = 0; i < count; ++i) D.Q[i] = KitPoint(derivs[i]);
    NlibCurve out;
    if (N_FITCFD(Q, D, 3, 1, 2, out, list) != kNlibOk) return nullptr;
    return FromKit(out);
}

bool NlibBridge_ApproximatePoints(const position pts[], int count, int ctrl_count, int16_t degree, int,
                                  bs3_curve& out) {
    NlibMemList list;
    const NlibPointArray Q = KitPoints(count, pts, list);
    NlibCurve c;
    if (Q.n < 1 || N_FITGCA(Q, ctrl_count - 1, degree, 1, c, list) != kNlibOk) return false;
    bs3_curve made = FromKit(c);
    if (!made) return false;
    out = made;
    return true;
}

namespace {

// Copies the slot's curve into the kit, runs op (kit in, kit out) and answers the new kernel curve, or null when
// the kit or the conversion back fails.
template <typename Op>
bs3_curve RunOnCurve(bs3_curve cur, Op op) {
    if (!cur) return nullptr;
    NlibMemList list;
    NlibCurve in, out;
    NlibBridge_CurveToKit(cur, in, list);
    if (op(in, out, list) != kNlibOk) return nullptr;
    return FromKit(out);
}

}  // namespace

bool NlibBridge_ElevateCurveDegree(bs3_curve& slot, int t) {
    bs3_curve made = RunOnCurve(slot, [&](NlibCurve& in, NlibCurve& out, NlibMemList& l) {
        return N_TOOCDE(in, t, out, l);
    });
    if (!made) return false;
    slot = made;
    return true;
}

bool NlibBridge_ReduceCurveDegree(bs3_curve& slot, double tol) {
    int done = 0;
    bs3_curve made = RunOnCurve(slot, [&](NlibCurve& in, NlibCurve& out, NlibMemList& l) {
        return N_TOOCDR(in, tol, out, &done, l);
    });
    if (!made) return false;
    bs3_curve_delete(slot);
    slot = made;
    return done == 1;
}

int NlibBridge_RemoveCurveKnot(bs3_curve& slot, double u, int times, double tol) {
    int removed = 0;
    bs3_curve made = RunOnCurve(slot, [&](NlibCurve& in, NlibCurve& out, NlibMemList& l) {
        return N_TOOCRM(in, u, times, tol, out, &removed, l);
    });
    if (!made) return 0;
    if (removed == 0) {
        bs3_curve_delete(made);
        return 0;
    }
    slot = made;
    return removed;
}

void NlibBridge_RemoveCurveKnots(bs3_curve& slot, double tol) {
    bs3_curve made = RunOnCurve(slot, [&](NlibCurve& in, NlibCurve& out, NlibMemList& l) {
        return N_TOOCRA(in, tol, out, l);
    });
    if (made) slot = made;
}

void NlibBridge_TryRemoveCurveKnots(bs3_curve& slot, double tol) {
    bs3_curve made = RunOnCurve(slot, [&](NlibCurve& in, NlibCurve& out, NlibMemList& l) {
        return N_TOOCRA(in, tol, out, l);
    });
    if (!made) return;
    bs3_curve_delete(slot);
    slot = made;
}

void NlibBridge_MakeCurvesCompatible(bs3_curve& a, bs3_curve& b) {
    if (!a || !b) return;
    NlibMemList list;
    NlibCurve ka, kb;
    NlibBridge_CurveToKit(a, ka, list);
    NlibBridge_CurveToKit(b, kb, list);
    NlibCurve* both[] = {&ka, &kb};
    if (N_TOOMCC(both, 1, list) != kNlibOk) return;
    bs3_curve na = FromKit(ka), nb = FromKit(kb);
    if (!na || !nb) {
        bs3_curve_delete(na);
        bs3_curve_delete(nb);
        return;
    }
    a = na;
    b = nb;
}

int NlibBridge_CurveKnotMultiplicity(bs3_curve& slot, double u) {
    if (!slot) return 0;
    NlibMemList list;
    NlibCurve k;
    NlibBridge_CurveToKit(slot, k, list);
    int32_t span = 0, mult = 0;
    if (N_KNTFSM(k.knt, k.p, u, 1, &span, &mult) != kNlibOk) return 0;
    return mult;
}

void NlibBridge_MakeCurveRational(bs3_curve& slot) {
    if (!slot || bs3_curve_rational(slot)) return;
    int dim = 0, degree = 0, n = 0, nk = 0;
    logical rational = FALSE;
    position* pts = nullptr;
    double* w = nullptr;
    double* knots = nullptr;
    bs3_curve_to_array(slot, dim, degree, rational, n, pts, w, nk, knots);
    const std::vector<double> ones(n, 1.0);
    bs3_curve made = bs3_curve_from_ctrlpts(degree, TRUE, bs3_curve_closed(slot) && !bs3_curve_periodic(slot),
                                            bs3_curve_periodic(slot), n, pts, ones.data(), 0.0, nk - 2, knots + 1,
                                            get_resnor());
    if (made) {
        slot = bs3_curve_copy(made);
        bs3_curve_delete(made);
    }
    delete[] pts;
    delete[] w;
    delete[] knots;
}

bs3_curve NlibBridge_ResampleCubic(bs3_curve cur, int count) {
    if (!cur || count < 2) return nullptr;
    const interval r = bs3_curve_range(cur);
    const double step = r.length() / (count - 1);
    std::vector<position> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(bs3_curve_position(std::min(r.start_pt() + i * step, r.end_pt()), cur));
    NlibMemList list;
    const NlibPointArray Q = KitPoints(count, pts.data(), list);
    NlibCurve out;
    if (N_FITCLC(Q, 2, out, list) != kNlibOk) return nullptr;
    return FromKit(out);
}

bs3_curve NlibBridge_ChordCurve(bs3_curve cur, double t0, double t1) {
    if (!cur) return nullptr;
    const position pts[2] = {bs3_curve_position(t0, cur), bs3_curve_position(t1, cur)};
    const unit_vector d = normalise(pts[1] - pts[0]);
    double fit = 0;
    return bs3_curve_interp(2, pts, d, d, 0.0, fit);
}

bs3_curve NlibBridge_CurveFromBezierSegment(const NlibBezierSegment& seg) {
    position P0 = seg.start, P1 = seg.handle1, P2 = seg.handle2, P3 = seg.end;
    const double tol = get_resabs();
    auto same = [&](const position& a, const position& b) { return (a - b).len() <= tol; };
    const int pairs = same(P0, P1) + same(P1, P2) + same(P2, P3) + same(P3, P0);
    if (pairs > 2) return nullptr;
    const double e = 100 * tol;
    if (same(P1, P2)) {
        const position a = P1, b = P2;
        P1 = a - e * (a - P0);
        P2 = b + e * (P3 - b);
    }
    if (same(P0, P1)) P1 = P0 + e * (P2 - P1);
    if (same(P2, P3)) P2 = P3 - e * (P3 - P1);
    const position pts[4] = {P0, P1, P2, P3};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, FALSE, same(P3, P0), FALSE, 4, pts, nullptr, 0.0, 6, knots, get_resnor());
}

bs3_curve NlibBridge_CurveFromBezierPoints(const position pts[4]) {
    return NlibBridge_CurveFromBezierSegment({pts[0], pts[1], pts[2], pts[3]});
}

// ---- constraint drags -------------------------------------------------------------------------------------------------
namespace {

vector Displacement(const transf& move) {
    position origin(0, 0, 0);
    origin *= move;
    return origin - position(0, 0, 0);
}

// Start of every span, then the end of the last.
std::vector<double> KnotParams(bs3_curve cur) {
    std::vector<double> t;
    const int spans = bs3_curve_nspans(cur);
    for (int i = 0; i < spans; ++i) t.push_back(bs3_curve_span_range(cur, i).start_pt());
    if (spans > 0) t.push_back(bs3_curve_span_range(cur, spans - 1).end_pt());
    return t;
}

bool Drag(bs3_curve& slot, const std::vector<double>& t, const std::vector<vector>& moves) {
    if (!slot || t.empty() || t.size() != moves.size()) return false;
    NlibMemList list;
    NlibCurve in, pass1, out;
    NlibBridge_CurveToKit(slot, in, list);
    std::vector<NlibPoint> zero(t.size()), D;
    for (const vector& m : moves) D.push_back(KitPoint(m));
    int status = 0;
    const int last = static_cast<int>(t.size()) - 1;
    if (N_SHACCB(in, t.data(), zero.data(), last, 1, pass1, &status, list) != kNlibOk || status != 1) return false;
    if (N_SHACCB(in, t.data(), D.data(), last, 2, out, &status, list) != kNlibOk || status != 1) return false;
    std::vector<position> pts;
    std::vector<double> w;
    KitPolygon(out.pol, pts, w);
    return bs3_curve_set_ctrlpts(slot, static_cast<int>(pts.size()), pts.data(), w.empty() ? nullptr : w.data());
}

}  // namespace

bool NlibBridge_DragKnots(bs3_curve& slot, const std::vector<int>& spans, const transf& move) {
    std::vector<double> t;
    for (int s : spans) {
        const interval r = bs3_curve_span_range(slot, s);
        if (r.empty()) return false;
        t.push_back(r.start_pt());
    }
    return Drag(slot, t, std::vector<vector>(t.size(), Displacement(move)));
}

bool NlibBridge_DragKnotsHoldOthers(bs3_curve& slot, const std::vector<int>& spans, const transf& move) {
    const std::vector<double> t = KnotParams(slot);
    std::vector<vector> moves(t.size(), vector(0, 0, 0));
    for (int s : spans) {
        if (s < 0 || s >= static_cast<int>(t.size()) - 1) return false;
        moves[s] = Displacement(move);
    }
    return Drag(slot, t, moves);
}

bool NlibBridge_DragPosition(bs3_curve& slot, double t, const transf& move) {
    return Drag(slot, {t}, {Displacement(move)});
}

bool NlibBridge_DragPositionHoldKnots(bs3_curve& slot, double t, const transf& move) {
    std::vector<double> params = KnotParams(slot);
    std::vector<vector> moves(params.size(), vector(0, 0, 0));
    params.push_back(t);
    moves.push_back(Displacement(move));
    return Drag(slot, params, moves);
}

bool NlibBridge_DragSpanRange(bs3_curve& slot, int first, int last, const transf& move) {
    std::vector<double> t;
    for (int s = first; s <= last; ++s) {
        const interval r = bs3_curve_span_range(slot, s);
        if (r.empty()) return false;
        t.push_back(r.start_pt());
    }
    return Drag(slot, t, std::vector<vector>(t.size(), Displacement(move)));
}

bool NlibBridge_DragOneKnot(bs3_curve& slot, int k, const transf& move) {
    const std::vector<double> t = KnotParams(slot);
    if (k < 0 || k >= static_cast<int>(t.size())) return false;
    std::vector<vector> moves(t.size(), vector(0, 0, 0));
    moves[k] = Displacement(move);
    return Drag(slot, t, moves);
}

// ---- surface operations -----------------------------------------------------------------------------------------------
namespace {

void SetForms(bs3_surface sur, int form_u, int form_v) {
    if (!sur) return;
    bs3_surface_set_form_u(sur, static_cast<bs3_form>(form_u));
    bs3_surface_set_form_v(sur, static_cast<bs3_form>(form_v));
}

// Runs op on the slot's surface in the kit; on status 0 the slot is replaced (forms read from the data).
template <typename Op>
bool RunOnSurface(bs3_surface& slot, Op op) {
    if (!slot) return false;
    NlibMemList list;
    NlibSurface in, out;
    NlibBridge_SurfaceToKit(slot, in, list);
    if (op(in, out, list) != kNlibOk) return false;
    bs3_surface made = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(out, made);
    if (!made) return false;
    bs3_surface_delete(slot);
    slot = made;
    return true;
}

std::vector<double> SurfaceKnots(bs3_surface sur, bool u) {
    int dim = 0, fu = 0, fv = 0, pu = 0, pv = 0, nu = 0, nv = 0, du = 0, dv = 0, nuk = 0, nvk = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
    bs3_surface_to_array(sur, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    std::vector<double> k = u ? std::vector<double>(uk, uk + nuk) : std::vector<double>(vk, vk + nvk);
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    return k;
}

}  // namespace

bool NlibBridge_ElevateSurfaceDegree(bs3_surface& slot, int tu, int tv) {
    return RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) -> int16_t {
        NlibSurface mid;
        const int16_t s = N_TOOSDE(in, tu, 1, mid, l);
        return s != kNlibOk ? s : N_TOOSDE(mid, tv, 2, out, l);
    });
}

bool NlibBridge_ReduceSurfaceDegree(bs3_surface& slot, int nu, int nv, double tol) {
    return RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) -> int16_t {
        NlibSurface cur = in;
        for (int pass = 0; pass < nu + nv; ++pass) {
            NlibSurface next;
            int done = 0;
            const int16_t s = N_TOOSDR(cur, pass < nu ? 1 : 2, tol, next, &done, l);
            if (s != kNlibOk) return s;
            cur = next;
        }
        out = cur;
        return kNlibOk;
    });
}

bool NlibBridge_RefineSurfaceKnots(bs3_surface& slot, bool u) {
    if (!slot) return false;
    const int form_u = bs3_surface_form_u(slot), form_v = bs3_surface_form_v(slot);
    const std::vector<double> k = SurfaceKnots(slot, u);
    std::vector<double> add;
    for (std::size_t i = 0; i + 1 < k.size(); ++i) {
        const double h = (k[i + 1] - k[i]) / 2;
        if (h > 0.001) add.push_back(k[i] + h);
    }
    if (add.empty()) return false;
    const bool ok = RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) -> int16_t {
        NlibKnotVector X;
        N_AllocKnots(X, static_cast<int>(add.size()) - 1, l);
        std::copy(add.begin(), add.end(), X.U);
        return N_TOOSRF(in, X, u ? 1 : 2, out, l);
    });
    if (ok) SetForms(slot, form_u, form_v);
    return ok;
}

bool NlibBridge_RemoveSurfaceKnot(bs3_surface& slot, bool unconditional, bool full_multiplicity, double tol,
                                  bool v_dir, double knot, int& count) {
    count = 0;
    if (!slot) return false;
    int times = 1;
    if (full_multiplicity) {
        const std::vector<double> k = SurfaceKnots(slot, !v_dir);
        times = static_cast<int>(std::count_if(k.begin(), k.end(), [&](double x) { return std::fabs(x - knot) <= 1e-6; }));
        times = std::max(times, 1);
    }
    int removed = 0;
    const bool ok = RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) -> int16_t {
        if (unconditional) {
            const int16_t s = N_TOOSRP(in, knot, times, v_dir ? 2 : 1, out, l);
            removed = s == kNlibOk ? times : 0;
            return s;
        }
        const int16_t s = N_TOOSRM(in, knot, times, tol, v_dir ? 2 : 1, out, &removed, l);
        return s == kNlibOk && removed == 0 ? static_cast<int16_t>(kNlibTolerance) : s;
    });
    count = ok ? removed : 0;
    return ok;
}

int NlibBridge_RemoveSurfaceKnotTimes(bs3_surface& slot, double knot, int times, double tol, bool v_dir) {
    int removed = 0;
    const bool ok = RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) {
        return N_TOOSRM(in, knot, times, tol, v_dir ? 2 : 1, out, &removed, l);
    });
    return ok ? removed : 0;
}

void NlibBridge_RemoveSurfaceKnots(bs3_surface& slot, double tol) {
    if (!slot) return;
    NlibMemList list;
    NlibSurface kit;
    SurfaceShapeInfo shape;
    NlibBridge_SurfaceToKitWithShape(slot, kit, shape, list);
    if (N_TOOSRA(kit, tol, 3, kit, list) != kNlibOk) return;
    bs3_surface made = NlibBridge_SurfaceFromKit(kit, shape);
    if (made) slot = made;
}

bool NlibBridge_ReverseSurface(bs3_surface& slot, bool u) {
    if (!slot) return false;
    const int form_u = bs3_surface_form_u(slot), form_v = bs3_surface_form_v(slot);
    const bool ok = RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) {
        return N_SURREV(in, u ? 1 : 2, out, l);
    });
    if (ok) SetForms(slot, form_u, form_v);
    return ok;
}

bool NlibBridge_SwapSurfaceDirections(bs3_surface& slot) {
    if (!slot) return false;
    int dim = 0, fu = 0, fv = 0, pu = 0, pv = 0, nu = 0, nv = 0, du = 0, dv = 0, nuk = 0, nvk = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
    bs3_surface_to_array(slot, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    std::vector<position> np(static_cast<std::size_t>(nu) * nv);
    std::vector<double> nw(w ? np.size() : 0);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            np[j * nu + i] = pts[i * nv + j];
            if (w) nw[j * nu + i] = w[i * nv + j];
        }
    bs3_surface made = bs3_surface_from_ctrlpts(dv, rv, fv, pv, nv, du, ru, fu, pu, nu, np.data(),
                                                w ? nw.data() : nullptr, 0.0, nvk, vk, nuk, uk, 0.0);
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    if (!made) return false;
    SetForms(made, fv, fu);
    bs3_surface_delete(slot);
    slot = made;
    return true;
}

bool NlibBridge_ApproximateNonRational(bs3_surface& slot, double tol, int16_t degree_u, int16_t degree_v,
                                       int16_t option) {
    return RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) {
        return N_APPGSA(in, tol, degree_u, degree_v, option, out, l);
    });
}

bool NlibBridge_RefitSurface(bs3_surface& slot, int rows, int columns, double tol, int degree_option) {
    if (!slot || rows < 2 || columns < 2) return false;
    const interval ru = bs3_surface_range_u(slot), rv = bs3_surface_range_v(slot);
    const double du = ru.length() / (rows - 1), dv = rv.length() / (columns - 1);
    std::vector<NlibPoint> grid;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const double u = i == rows - 1 ? ru.end_pt() : ru.start_pt() + i * du;
            const double v = j == columns - 1 ? rv.end_pt() : rv.start_pt() + j * dv;
            const position p = bs3_surface_position(par_pos(u, v), slot);
            grid.push_back({p.x(), p.y(), p.z()});
        }
    const int t = degree_option == 1 ? 1 : 2;
    const bool reach = bs3_surface_degree_u(slot) >= t && bs3_surface_degree_v(slot) >= t;
    const int degree = reach || degree_option != 0 ? t : 1;
    NlibMemList list;
    NlibSurface out;
    if (N_FITSAE(grid.data(), rows - 1, columns - 1, degree, degree, tol, out, list) != kNlibOk) return false;
    bs3_surface made = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(out, made);
    if (!made) return false;
    bs3_surface_delete(slot);
    slot = made;
    return true;
}

bs3_surface NlibBridge_SurfaceThroughGrid(const position grid[], int rows, int columns) {
    if (grid == nullptr || rows < 2 || columns < 2) return nullptr;
    std::vector<NlibPoint> pts;
    for (int i = 0; i < rows * columns; ++i) pts.push_back({grid[i].x(), grid[i].y(), grid[i].z()});
    NlibMemList list;
    NlibSurface out;
    if (N_FITSIT(pts.data(), rows - 1, columns - 1, 3, 3, 1, out, list) != kNlibOk) return nullptr;
    bs3_surface made = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(out, made);
    return made;
}

bool NlibBridge_BilinearSurface(const position corners[4], bs3_surface& slot) {
    NlibMemList list;
    NlibSurface patch, raised;
    auto kp = [&](int i) { return NlibPoint{corners[i].x(), corners[i].y(), corners[i].z()}; };
    if (N_CMSBIL(kp(0), kp(1), kp(2), kp(3), patch, list) != kNlibOk) {
        bs3_surface_delete(slot);
        return false;
    }
    NlibSurface mid;
    if (N_TOOSDE(patch, 2, 1, mid, list) != kNlibOk || N_TOOSDE(mid, 2, 2, raised, list) != kNlibOk) return false;
    bs3_surface made = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(raised, made);
    if (!made) return false;
    bs3_surface_delete(slot);
    slot = made;
    return true;
}

namespace {

// Raises a fresh primitive's degrees and stores it in the slot; false (slot untouched) when the raising fails.
bool StorePrimitive(const NlibSurface& made, int tu, int tv, bs3_surface& slot, NlibMemList& list) {
    NlibSurface mid, raised;
    if (N_TOOSDE(made, tu, 1, mid, list) != kNlibOk || N_TOOSDE(mid, tv, 2, raised, list) != kNlibOk) return false;
    bs3_surface s = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(raised, s);
    if (!s) return false;
    bs3_surface_delete(slot);
    slot = s;
    return true;
}

NlibPoint Kp(const position& p) { return {p.x(), p.y(), p.z()}; }

}  // namespace

bool NlibBridge_SphereSurface(const position& centre, double radius, bs3_surface& slot) {
    bs3_surface_delete(slot);
    NlibMemList list;
    NlibSurface made;
    if (N_CMSSPH(Kp(centre), radius, {0, 0, 1}, {1, 0, 0}, made, list) != kNlibOk) return false;
    return StorePrimitive(made, 1, 1, slot, list);
}

bool NlibBridge_CylinderConeSurface(NlibCylinderCone& record) {
    NlibMemList list;
    NlibSurface made;
    if (N_CMSCCP(Kp(record.base), KitPoint(record.axis), KitPoint(record.ref), record.base_radius, record.top_radius,
                 record.height, made, list) != kNlibOk) {
        bs3_surface_delete(record.surface);
        return false;
    }
    return StorePrimitive(made, 1, 2, record.surface, list);
}

bool NlibBridge_TorusSurface(double major_radius, double minor_radius, const vector& axis, bs3_surface& slot) {
    NlibMemList list;
    NlibSurface made;
    if (N_CMSTOR({0, 0, 0}, KitPoint(axis), {1, 0, 0}, major_radius, minor_radius, made, list) != kNlibOk) {
        bs3_surface_delete(slot);
        return false;
    }
    return StorePrimitive(made, 1, 1, slot, list);
}

bool NlibBridge_DragSurfaceKnots(bs3_surface& slot, const std::vector<std::pair<int, int>>& spans,
                                 const transf& move) {
    if (!slot || spans.empty()) return false;
    NlibMemList list;
    NlibSurface in, pass1, out;
    NlibBridge_SurfaceToKit(slot, in, list);
    std::vector<double> u, v;
    for (auto [iu, iv] : spans) {
        const interval ru = bs3_surface_span_range_u(slot, iu), rv = bs3_surface_span_range_v(slot, iv);
        if (ru.empty() || rv.empty()) return false;
        u.push_back(ru.start_pt());
        v.push_back(rv.start_pt());
    }
    const vector d = Displacement(move);
    std::vector<NlibPoint> zero(u.size()), D(u.size(), KitPoint(d));
    int status = 0;
    const int last = static_cast<int>(u.size()) - 1;
    if (N_SHASCD(in, u.data(), v.data(), zero.data(), last, 1, pass1, &status, list) != kNlibOk || status != 1)
        return false;
    if (N_SHASCD(in, u.data(), v.data(), D.data(), last, 2, out, &status, list) != kNlibOk || status != 1)
        return false;
    const bool rational = N_SurfaceRational(out);
    std::vector<position> pts;
    std::vector<double> w;
    for (int i = 0; i < (out.net.n + 1) * (out.net.m + 1); ++i) {
        const NlibPoint q = N_Cartesian(out.net.Pw[i]);
        pts.emplace_back(q.x, q.y, q.z);
        if (rational) w.push_back(out.net.Pw[i].w);
    }
    return bs3_surface_set_ctrlpts(slot, out.net.n + 1, out.net.m + 1, pts.data(), rational ? w.data() : nullptr);
}

bool NlibBridge_GrowSurface(bs3_surface& slot, bool u, int, int) {
    if (!slot) return false;
    const std::vector<double> k = SurfaceKnots(slot, u);
    double best = 0, at = 0;
    for (std::size_t i = 0; i + 1 < k.size(); ++i)
        if (k[i + 1] - k[i] > best) {
            best = k[i + 1] - k[i];
            at = k[i] + best / 2;
        }
    if (!(best > 0)) return false;
    return RunOnSurface(slot, [&](NlibSurface& in, NlibSurface& out, NlibMemList& l) -> int16_t {
        NlibKnotVector X;
        N_AllocKnots(X, 0, l);
        X.U[0] = at;
        return N_TOOSRF(in, X, u ? 1 : 2, out, l);
    });
}

bool NlibBridge_ReportNoChange() { return false; }

// ---- the curve approximator -----------------------------------------------------------------------------------------------
bool MNlibCurveApproximator::Approximate(double tolerance, int16_t degree) {
    if (!curve_) return false;
    NlibMemList list;
    NlibCurve in, out;
    NlibBridge_CurveToKit(curve_, in, list);
    if (N_APPGCA(in, tolerance, degree, 4, 1, out, list) != kNlibOk) return false;
    // Knot removal within a thousandth of the control box's diagonal, scaled down for rational results.
    double t = 0.001;
    if (out.pol.n >= 0) {
        NlibPoint lo = N_Cartesian(out.pol.Pw[0]), hi = lo;
        double wmin = 1e300, pmax = 0;
        for (int i = 0; i <= out.pol.n; ++i) {
            const NlibPoint q = N_Cartesian(out.pol.Pw[i]);
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
            wmin = std::min(wmin, out.pol.Pw[i].w);
            pmax = std::max(pmax, std::hypot(q.x, q.y, q.z));
        }
        t = 0.001 * std::hypot(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        if (N_CurveRational(out)) t = wmin * t / (1 + pmax);
    }
    NlibCurve cleaned;
    if (N_TOOCRA(out, t, cleaned, list) != kNlibOk) return false;
    bs3_curve made = FromKit(cleaned);
    if (!made) return false;
    curve_ = made;
    return true;
}

bool MNlibCurveApproximator::Resample(int32_t n, float shift) {
    if (!curve_) return false;
    n = std::max(n, bs3_curve_degree(curve_) + 1);
    const interval r = bs3_curve_range(curve_);
    const double t0 = r.start_pt(), t1 = r.end_pt(), d = t1 - t0, step = d / (n - 1);
    const float ts = static_cast<float>(t0 + shift / 100.0 * d);
    std::vector<position> pts;
    for (int i = 0; i < n; ++i) {
        double t;
        if (shift != 0) {
            t = ts + i * step;
            if (t > t1) t = t0 + (t - t1);
        } else {
            t = std::min(t0 + i * step, t1);
        }
        pts.push_back(bs3_curve_position(t, curve_));
    }
    vector start, end;
    if (shift != 0 && static_cast<double>(ts) != t0) {
        start = end = bs3_curve_tangent(ts, curve_);
    } else {
        start = bs3_curve_tangent(t0, curve_);
        end = bs3_curve_tangent(t1, curve_);
    }
    start *= 0.333 / d;
    end *= 0.333 / d;
    bs3_curve made = NlibBridge_InterpolateCubic(n, pts.data(), start, end, 1);
    if (!made) return false;  // the input curve stays in the slot
    curve_ = made;
    return true;
}
