// Skins and lofts on the shape kernel's section loft, and our own Hermite lofts and Gordon net surfaces fitted
// as B-spline faces. See Skins.h.
#include "platform/kernel/Skins.h"

#include "platform/kernel/BodyBuilding.h"

#include <Approx_ParametrizationType.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace body_build;

namespace {

[[noreturn]] void BadArgument() { sys_error(kernel_message(KERNEL_BAD_ARGUMENT)); }

// ---- Sections ----------------------------------------------------------------------------------------------
TopoDS_Wire FirstWire(BODY* b) {
    check_body(b);
    if (!b->wire()) BadArgument();
    return wires_of(b).front();
}

// The wire of listed coedges, in order (world coordinates).
TopoDS_Wire ListWire(int n, COEDGE** list) {
    if (n < 1 || !list) BadArgument();
    BRepBuilderAPI_MakeWire mk;
    for (int i = 0; i < n; ++i) {
        COEDGE* c = check_coedge(list[i]);
        BODY* body = get_owning_body(c);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
        const TopoDS_Shape* e = bs.shape_of(c->edge());
        if (!e) sys_error(geom_message(GEOM_NOT_CONVERTED));
        TopoDS_Shape edge = *e;
        if (c->sense() == REVERSED) edge.Reverse();
        if (body->transform()) edge = shape_convert::transformed(edge, body->transform()->transform());
        mk.Add(TopoDS::Edge(edge));
        if (!mk.IsDone()) BadArgument();
    }
    return mk.Wire();
}

// A wire as one B-spline curve, evaluated over [0, 1].
class WireCurve {
public:
    explicit WireCurve(const TopoDS_Wire& w) {
        GeomConvert_CompCurveToBSplineCurve joined;
        for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
            double a, b;
            Handle(Geom_Curve) c = BRep_Tool::Curve(x.Current(), a, b);
            if (c.IsNull()) sys_error(geom_message(GEOM_NOT_CONVERTED));
            Handle(Geom_BSplineCurve) piece = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, a, b));
            if (x.Current().Orientation() == TopAbs_REVERSED) piece->Reverse();
            if (!joined.Add(piece, 1e-6, Standard_False, Standard_True)) sys_error(sweep_message(SKIN_FAILED));
        }
        curve_ = joined.BSplineCurve();
        if (curve_.IsNull()) sys_error(sweep_message(SKIN_FAILED));
        t0_ = curve_->FirstParameter();
        t1_ = curve_->LastParameter();
    }
    gp_Pnt At(double s) const {
        if (closed_) {
            s = reversed_ ? shift_ - s : shift_ + s;
            s -= std::floor(s);
        }
        return curve_->Value(t0_ + s * (t1_ - t0_));
    }
    // For a closed curve: starts at the point nearest `start` and runs the way `other` runs from there.
    void MatchTo(const WireCurve& other) {
        closed_ = curve_->Value(t0_).Distance(curve_->Value(t1_)) <= 1e-6;
        if (!closed_) return;
        const gp_Pnt start = other.At(0);
        constexpr int n = 256;
        double best = 1e300;
        for (int k = 0; k < n; ++k) {
            const double d = curve_->Value(t0_ + (t1_ - t0_) * k / n).Distance(start);
            if (d < best) {
                best = d;
                shift_ = k / double(n);
            }
        }
        reversed_ = false;
        const double ahead = At(0.05).Distance(other.At(0.05));
        reversed_ = true;
        if (At(0.05).Distance(other.At(0.05)) > ahead) reversed_ = false;
    }
    double Normalised(double t) const { return (t - t0_) / (t1_ - t0_); }
    const Handle(Geom_BSplineCurve)& Curve() const { return curve_; }
    bool Closed() const { return curve_->Value(t0_).Distance(curve_->Value(t1_)) <= 1e-6; }

private:
    Handle(Geom_BSplineCurve) curve_;
    double t0_ = 0, t1_ = 1;
    bool closed_ = false, reversed_ = false;
    double shift_ = 0;
};

BODY* SheetOf(const Handle(Geom_BSplineSurface)& s) {
    const TopoDS_Face f = BRepBuilderAPI_MakeFace(s, resabs);
    check_made_surface(f, SURFACE_PINCHED, false);
    return body_from_shape(f);
}

// A bicubic B-spline interpolating a grid of samples of f(s, t) over [0, 1]².
template <class F> Handle(Geom_BSplineSurface) FitGrid(int ns, int nt, F f) {
    TColgp_Array2OfPnt grid(1, ns, 1, nt);
    for (int i = 0; i < ns; ++i)
        for (int j = 0; j < nt; ++j) grid(i + 1, j + 1) = f(i / double(ns - 1), j / double(nt - 1));
    GeomAPI_PointsToBSplineSurface fit;
    fit.Interpolate(grid);
    if (!fit.IsDone()) sys_error(SURFACE_PINCHED);
    return fit.Surface();
}

// ---- Skins -------------------------------------------------------------------------------------------------
BODY* Skin(const std::vector<TopoDS_Wire>& sections, logical arc_length, logical match, logical simplify,
           logical closed, logical solid) {
    if (sections.size() < 2) BadArgument();
    BRepOffsetAPI_ThruSections loft(solid ? Standard_True : Standard_False, sections.size() == 2 && !closed);
    for (const TopoDS_Wire& w : sections) loft.AddWire(w);
    if (closed) loft.AddWire(sections.front());
    loft.CheckCompatibility(match ? Standard_True : Standard_False);
    loft.SetParType(arc_length ? Approx_ChordLength : Approx_Centripetal);
    loft.Build();
    if (!loft.IsDone()) sys_error(sweep_message(SKIN_FAILED));
    TopoDS_Shape made = loft.Shape();
    check_made_surface(made, SURFACE_PINCHED, true);
    if (simplify) {
        ShapeUpgrade_UnifySameDomain unify(made, Standard_True, Standard_True, Standard_False);
        unify.Build();
        made = unify.Shape();
    }
    return body_from_shape(made);
}

// ---- Hermite lofts -----------------------------------------------------------------------------------------
// The outward normal of a face at the point of it nearest p.
gp_Vec NormalAt(const TopoDS_Face& f, const gp_Pnt& p) {
    GeomAPI_ProjectPointOnSurf proj(p, BRep_Tool::Surface(f));
    if (!proj.IsDone() || proj.NbPoints() == 0) sys_error(SURFACE_PINCHED);
    double u, v;
    proj.LowerDistanceParameters(u, v);
    BRepGProp_Face gf(f);
    gp_Pnt q;
    gp_Vec n;
    gf.Normal(u, v, q, n);
    return n.Normalized();
}

gp_Pnt Centre(const WireCurve& c) {
    gp_XYZ sum(0, 0, 0);
    constexpr int n = 32;
    for (int k = 0; k < n; ++k) sum += c.At(k / double(n)).XYZ();
    return gp_Pnt(sum / n);
}

// The Hermite surface from section a (leaving face fa along its normal, factor ka) to section b (arriving at
// fb against its normal, factor kb). A null face or zero factor gives no cross tangent at that end.
BODY* HermiteLoft(const TopoDS_Wire& a, const TopoDS_Face* fa, double ka, const TopoDS_Wire& b,
                  const TopoDS_Face* fb, double kb) {
    const WireCurve ca(a);
    WireCurve cb(b);
    cb.MatchTo(ca);
    const double d = Centre(ca).Distance(Centre(cb));
    const bool tangent_a = fa && ka != 0, tangent_b = fb && kb != 0;
    auto at = [&](double u, double v) {
        const gp_Pnt p = ca.At(u), q = cb.At(u);
        if (!tangent_a && !tangent_b) return gp_Pnt(p.XYZ() * (1 - v) + q.XYZ() * v);
        const gp_Vec ta = tangent_a ? NormalAt(*fa, p) * (ka * d) : gp_Vec(0, 0, 0);
        const gp_Vec tb = tangent_b ? NormalAt(*fb, q) * (-kb * d) : gp_Vec(0, 0, 0);
        const double v2 = v * v, v3 = v2 * v;
        const double h00 = 2 * v3 - 3 * v2 + 1, h10 = v3 - 2 * v2 + v, h01 = -2 * v3 + 3 * v2, h11 = v3 - v2;
        return gp_Pnt(p.XYZ() * h00 + ta.XYZ() * h10 + q.XYZ() * h01 + tb.XYZ() * h11);
    };
    // A closed loft goes as four patches sewn together: one closed patch would need a seam the entity graph
    // does not keep.
    const int pieces = ca.Closed() ? 4 : 1;
    BRepBuilderAPI_Sewing sew(1e-5);
    for (int k = 0; k < pieces; ++k) {
        auto patch = FitGrid(13, 21, [&](double u, double v) { return at((k + u) / pieces, v); });
        sew.Add(BRepBuilderAPI_MakeFace(patch, resabs).Face());
    }
    sew.Perform();
    const TopoDS_Shape made = sew.SewedShape();
    check_made_surface(made, SURFACE_PINCHED, false);
    return body_from_shape(made);
}

// The face all of a section's coedges lie on, or null.
FACE* CommonFace(const Loft_Connected_Coedge_List& s) {
    FACE* f = nullptr;
    for (int i = 0; i < s.n_list; ++i) {
        COEDGE* c = s.coedge_list[i];
        FACE* g = c && c->loop() ? c->loop()->face() : nullptr;
        if (!g || (f && g != f)) return nullptr;
        f = g;
    }
    return f;
}

// ---- Gordon surfaces ---------------------------------------------------------------------------------------
// Weights w_k(x) of the natural cubic spline through (nodes[k], y_k): the spline's value is Σ w_k y_k.
std::vector<double> Cardinal(const std::vector<double>& nodes, double x) {
    const size_t n = nodes.size();
    std::vector<double> w(n, 0.0);
    if (n == 2) {
        const double f = (x - nodes[0]) / (nodes[1] - nodes[0]);
        w[0] = 1 - f;
        w[1] = f;
        return w;
    }
    // Interval of x (extrapolating with the end pieces).
    size_t k = 0;
    while (k + 2 < n && x > nodes[k + 1]) ++k;
    for (size_t m = 0; m < n; ++m) {
        // Second derivatives of the spline through e_m (natural ends), by the tridiagonal solve.
        std::vector<double> a(n, 0), b(n, 1), c(n, 0), r(n, 0), M(n, 0);
        for (size_t i = 1; i + 1 < n; ++i) {
            const double h0 = nodes[i] - nodes[i - 1], h1 = nodes[i + 1] - nodes[i];
            a[i] = h0 / 6;
            b[i] = (h0 + h1) / 3;
            c[i] = h1 / 6;
            const double y0 = i - 1 == m, y1 = i == m, y2 = i + 1 == m;
            r[i] = (y2 - y1) / h1 - (y1 - y0) / h0;
        }
        for (size_t i = 1; i < n; ++i) {  // forward sweep (rows 0 and n-1 are M = 0)
            const double f = a[i] / b[i - 1];
            b[i] -= f * c[i - 1];
            r[i] -= f * r[i - 1];
        }
        M[n - 1] = 0;
        for (size_t i = n - 1; i-- > 1;) M[i] = (r[i] - c[i] * M[i + 1]) / b[i];
        M[0] = 0;
        const double h = nodes[k + 1] - nodes[k];
        const double A = (nodes[k + 1] - x) / h, B = (x - nodes[k]) / h;
        const double yk = k == m, yk1 = k + 1 == m;
        w[m] = A * yk + B * yk1 + ((A * A * A - A) * M[k] + (B * B * B - B) * M[k + 1]) * h * h / 6;
    }
    return w;
}

// Piecewise-linear map through (from[k], to[k]), with 0 -> 0 and 1 -> 1 added at the ends.
double Remap(const std::vector<double>& from, const std::vector<double>& to, double x) {
    std::vector<double> f{0}, t{0};
    for (size_t k = 0; k < from.size(); ++k)
        if (from[k] > f.back() + 1e-12 && from[k] < 1 - 1e-12) {
            f.push_back(from[k]);
            t.push_back(to[k]);
        }
    f.push_back(1);
    t.push_back(1);
    size_t k = 0;
    while (k + 2 < f.size() && x > f[k + 1]) ++k;
    return t[k] + (t[k + 1] - t[k]) * (x - f[k]) / (f[k + 1] - f[k]);
}

BODY* Gordon(const std::vector<WireCurve>& us, const std::vector<WireCurve>& vs, double tol) {
    const size_t nu = us.size(), nv = vs.size();
    // Crossings: s[i][j] on u curve i, t[i][j] on v curve j, normalised.
    std::vector<std::vector<double>> s(nu, std::vector<double>(nv)), t(nu, std::vector<double>(nv));
    std::vector<std::vector<gp_Pnt>> p(nu, std::vector<gp_Pnt>(nv));
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j) {
            GeomAPI_ExtremaCurveCurve ex(us[i].Curve(), vs[j].Curve());
            if (ex.NbExtrema() == 0 || ex.LowerDistance() > tol) BadArgument();
            double a, b;
            ex.LowerDistanceParameters(a, b);
            s[i][j] = us[i].Normalised(a);
            t[i][j] = vs[j].Normalised(b);
            gp_Pnt pa, pb;
            ex.NearestPoints(pa, pb);
            p[i][j] = gp_Pnt((pa.XYZ() + pb.XYZ()) / 2);
        }
    // Common parameters of the crossings: the means along each family, which must increase.
    std::vector<double> S(nv, 0), T(nu, 0);
    for (size_t j = 0; j < nv; ++j) {
        for (size_t i = 0; i < nu; ++i) S[j] += s[i][j] / nu;
        if (j && S[j] <= S[j - 1] + resnor) BadArgument();
    }
    for (size_t i = 0; i < nu; ++i) {
        for (size_t j = 0; j < nv; ++j) T[i] += t[i][j] / nv;
        if (i && T[i] <= T[i - 1] + resnor) BadArgument();
    }
    constexpr int n = 33;
    auto surf = FitGrid(n, n, [&](double x, double y) {
        const std::vector<double> L = Cardinal(T, y), M = Cardinal(S, x);
        gp_XYZ sum(0, 0, 0);
        for (size_t i = 0; i < nu; ++i) {
            std::vector<double> row(nv);
            for (size_t j = 0; j < nv; ++j) row[j] = s[i][j];
            sum += us[i].At(Remap(S, row, x)).XYZ() * L[i];
        }
        for (size_t j = 0; j < nv; ++j) {
            std::vector<double> col(nu);
            for (size_t i = 0; i < nu; ++i) col[i] = t[i][j];
            sum += vs[j].At(Remap(T, col, y)).XYZ() * M[j];
        }
        for (size_t i = 0; i < nu; ++i)
            for (size_t j = 0; j < nv; ++j) sum -= p[i][j].XYZ() * (L[i] * M[j]);
        return gp_Pnt(sum);
    });
    return SheetOf(surf);
}

}  // namespace

outcome api_skin_wires(int n, BODY* wires[], BODY*& sheet, logical arc_length, logical no_twist, logical align,
                       logical simplify, logical closed, logical solid) {
    API_BEGIN
        if (n < 2 || !wires) BadArgument();
        shape_convert::guarded([&] {
            std::vector<TopoDS_Wire> sections;
            for (int i = 0; i < n; ++i) sections.push_back(FirstWire(wires[i]));
            sheet = Skin(sections, arc_length, no_twist || align, simplify, closed, solid);
        });
    API_END
    return result;
}

outcome api_loft_coedges(int n, Loft_Connected_Coedge_List sections[], BODY*& sheet, logical arc_length,
                         logical no_twist, logical align, logical, logical simplify, logical closed, logical solid) {
    API_BEGIN
        if (n < 2 || !sections) BadArgument();
        shape_convert::guarded([&] {
            std::vector<TopoDS_Wire> wires;
            for (int i = 0; i < n; ++i) wires.push_back(ListWire(sections[i].n_list, sections[i].coedge_list));
            FACE* fa = sections[0].cross_tg_attr != 0 ? CommonFace(sections[0]) : nullptr;
            FACE* fb = sections[1].cross_tg_attr != 0 ? CommonFace(sections[1]) : nullptr;
            if (n == 2 && (fa || fb)) {
                const TopoDS_Shape sa = fa ? face_shape(fa) : TopoDS_Shape(), sb = fb ? face_shape(fb) : TopoDS_Shape();
                const TopoDS_Face a = fa ? TopoDS::Face(sa) : TopoDS_Face(), b = fb ? TopoDS::Face(sb) : TopoDS_Face();
                sheet = HermiteLoft(wires[0], fa ? &a : nullptr, sections[0].cross_tg_attr, wires[1],
                                    fb ? &b : nullptr, sections[1].cross_tg_attr);
            } else {
                sheet = Skin(wires, arc_length, no_twist || align, simplify, closed, solid);
            }
        });
    API_END
    return result;
}

outcome api_loft_faces(FACE* face1, double factor1, FACE* face2, double factor2, BODY*& sheet, logical arc_length,
                       logical no_twist, logical align, logical, logical simplify) {
    API_BEGIN
        check_face(face1);
        check_face(face2);
        shape_convert::guarded([&] {
            const TopoDS_Face a = TopoDS::Face(face_shape(face1)), b = TopoDS::Face(face_shape(face2));
            const TopoDS_Wire wa = BRepTools::OuterWire(a), wb = BRepTools::OuterWire(b);
            if (factor1 == 0 && factor2 == 0) {
                // Loops of faces looking at each other run opposite ways: the loft matches them up.
                sheet = Skin({wa, wb}, arc_length, TRUE, simplify, FALSE, FALSE);
                return;
            }
            sheet = HermiteLoft(wa, &a, factor1, wb, &b, factor2);
        });
    API_END
    return result;
}

outcome api_net_wires(int nv, BODY* v_wires[], int nu, BODY* u_wires[], BODY*& sheet, logical, logical, double tol) {
    API_BEGIN
        if (nv < 2 || nu < 2 || !v_wires || !u_wires) BadArgument();
        if (!(tol > 0)) tol = resfit;
        shape_convert::guarded([&] {
            std::vector<WireCurve> us, vs;
            for (int i = 0; i < nu; ++i) us.emplace_back(FirstWire(u_wires[i]));
            for (int j = 0; j < nv; ++j) vs.emplace_back(FirstWire(v_wires[j]));
            sheet = Gordon(us, vs, tol);
        });
    API_END
    return result;
}
