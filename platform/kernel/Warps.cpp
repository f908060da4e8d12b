// Space warps and bends. An affine law maps the body exactly (its poles through the map); any other map turns
// every face into an explicit B-spline, splits faces that wrap round, and rebuilds each face surface and edge
// curve by sampling the map over its own parameters and interpolating, so parameter curves stay valid and the
// topology stays. Vertices map exactly. The result must pass the shape kernel's validity analyser.
#include "platform/kernel/LawGeometry.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/LawFit.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using point_map = std::function<gp_Pnt(const gp_Pnt&)>;

// Fits are refined to a tenth of the promised 1e-6 of the result's size at the test points.
constexpr double kFitFraction = 0.1;

class WarpModification : public BRepTools_Modification {
public:
    WarpModification(point_map map, double tol) : map_(std::move(map)), tol_(tol) {}

    Standard_Boolean NewSurface(const TopoDS_Face& F, Handle(Geom_Surface)& S, TopLoc_Location& L, Standard_Real& Tol,
                                Standard_Boolean& RevWires, Standard_Boolean& RevFace) override {
        Handle(Geom_Surface) s0 = BRep_Tool::Surface(F);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(F, u0, u1, v0, v1);
        double dev = 0;
        S = law_fit::fit_surface([&](double u, double v) { return map_(s0->Value(u, v)); }, u0, u1, v0, v1, tol_, dev);
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(F) + dev;
        RevWires = Standard_False;
        RevFace = Standard_False;
        return Standard_True;
    }
    Standard_Boolean NewCurve(const TopoDS_Edge& E, Handle(Geom_Curve)& C, TopLoc_Location& L, Standard_Real& Tol) override {
        L = TopLoc_Location();
        Tol = BRep_Tool::Tolerance(E);
        if (BRep_Tool::Degenerated(E)) {
            C.Nullify();
            return Standard_True;
        }
        double t0, t1;
        Handle(Geom_Curve) c0 = BRep_Tool::Curve(E, t0, t1);
        if (c0.IsNull()) return Standard_False;
        double dev = 0;
        C = law_fit::fit_curve([&](double t) { return map_(c0->Value(t)); }, t0, t1, tol_, dev);
        Tol += dev;
        return Standard_True;
    }
    Standard_Boolean NewPoint(const TopoDS_Vertex& V, gp_Pnt& P, Standard_Real& Tol) override {
        P = map_(BRep_Tool::Pnt(V));
        Tol = BRep_Tool::Tolerance(V);
        return Standard_True;
    }
    // The new surfaces keep the old ones' parameters, so the parameter curves stay as they are.
    Standard_Boolean NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve)& C, Standard_Real& Tol) override {
        double f, l;
        C = BRep_Tool::CurveOnSurface(E, F, f, l);
        Tol = BRep_Tool::Tolerance(E);
        return !C.IsNull();
    }
    Standard_Boolean NewParameter(const TopoDS_Vertex& V, const TopoDS_Edge& E, Standard_Real& P, Standard_Real& Tol) override {
        P = BRep_Tool::Parameter(V, E);
        Tol = BRep_Tool::Tolerance(V);
        return Standard_True;
    }
    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2, const TopoDS_Edge&,
                             const TopoDS_Face&, const TopoDS_Face&) override {
        return BRep_Tool::Continuity(E, F1, F2);
    }

private:
    point_map map_;
    double tol_;
};

// The diagonal of the box of the mapped body, from its vertices and a grid on every face.
double MappedSize(const TopoDS_Shape& s, const point_map& map) {
    Bnd_Box box;
    for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More(); ex.Next()) box.Add(map(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()))));
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        Handle(Geom_Surface) g = BRep_Tool::Surface(f);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) box.Add(map(g->Value(u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8)));
    }
    if (box.IsVoid()) return 0;
    return std::sqrt(box.SquareExtent());
}

bool HasSolid(const TopoDS_Shape& s) { return TopExp_Explorer(s, TopAbs_SOLID).More(); }

// The shape with its faces split where they cross the planes (a map that is only once differentiable there is
// fitted piece by piece). A single solid stays one solid: the faces the split made inside it are left out.
TopoDS_Shape SplitAtPlanes(const TopoDS_Shape& s, const std::vector<gp_Pln>& planes) {
    if (planes.empty()) return s;
    Bnd_Box box;
    BRepBndLib::Add(s, box);
    const double big = 10 * std::sqrt(box.SquareExtent()) + 1;
    TopTools_ListOfShape args, tools;
    args.Append(s);
    for (const gp_Pln& p : planes) tools.Append(BRepBuilderAPI_MakeFace(p, -big, big, -big, big).Shape());
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(args);
    splitter.SetTools(tools);
    splitter.Build();
    if (splitter.HasErrors()) sys_error(law_message(LAW_WARP_INVALID));
    const TopoDS_Shape split = splitter.Shape();
    int solids = 0;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    if (solids != 1) return split;
    TopTools_IndexedDataMapOfShapeListOfShape owners;
    TopExp::MapShapesAndAncestors(split, TopAbs_FACE, TopAbs_SOLID, owners);
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    for (TopExp_Explorer sol(split, TopAbs_SOLID); sol.More(); sol.Next())
        for (TopExp_Explorer f(sol.Current(), TopAbs_FACE); f.More(); f.Next())
            if (owners.FindFromKey(f.Current()).Extent() == 1) b.Add(shell, f.Current());
    shell.Closed(Standard_True);
    TopoDS_Solid solid;
    b.MakeSolid(solid);
    b.Add(solid, shell);
    return solid;
}

// The warped shape through a general map; raises the law errors when it cannot be fitted or is not valid.
TopoDS_Shape WarpShape(const TopoDS_Shape& in, const point_map& map, const std::vector<gp_Pln>& breaks = {}) {
    TopoDS_Shape s = SplitAtPlanes(in, breaks);
    ShapeUpgrade_ShapeDivideClosed divide(s);
    divide.SetNbSplitPoints(1);
    divide.Perform();
    s = divide.Result();
    s = BRepBuilderAPI_NurbsConvert(s, Standard_True).Shape();
    const double size = MappedSize(s, map);
    if (!(size > resabs)) sys_error(geom_message(GEOM_DEGENERATE));
    Handle(WarpModification) mod = new WarpModification(map, kFitFraction * 1e-6 * size);
    BRepTools_Modifier modifier(s, mod);
    if (!modifier.IsDone()) sys_error(law_message(LAW_WARP_INVALID));
    TopoDS_Shape out = modifier.ModifiedShape(s);
    BRepLib::SameParameter(out, 1e-5, Standard_True);
    return out;
}

// Turns an inside-out solid result (a map that mirrors) outward and checks the result.
TopoDS_Shape Checked(TopoDS_Shape out, bool solid) {
    if (out.IsNull() || !BRepCheck_Analyzer(out).IsValid()) sys_error(law_message(LAW_WARP_INVALID));
    if (solid) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(out, props);
        if (!std::isfinite(props.Mass()) || std::fabs(props.Mass()) <= 0) sys_error(law_message(LAW_WARP_INVALID));
        if (props.Mass() < 0) out.Reverse();
    }
    return out;
}

// The affine map of a law whose derivatives are all constant, or false.
bool AffineOf(const law* l, transf& t) {
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        law* d = l->deriv(i);
        const bool constant = d->constant();
        double v[3] = {0, 0, 0};
        if (constant) d->evaluate(nullptr, v);
        d->remove();
        if (!constant) return false;
        for (int c = 0; c < 3; ++c) m[i][c] = v[c];
    }
    const double zero[3] = {0, 0, 0};
    double o[3];
    l->evaluate(zero, o);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m[i][c]) || !std::isfinite(o[c])) sys_error(law_message(LAW_DOMAIN));
    t = transf(m, vector(o[0], o[1], o[2]));
    return true;
}

void CheckBody(BODY* body) {
    body_build::check_body(body);
    if (!body->lump() && !body->wire()) sys_error(geom_message(GEOM_DEGENERATE));
}

}  // namespace

outcome api_space_warp(BODY* body, law* warp) {
    API_BEGIN
        CheckBody(body);
        if (!warp) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        if (warp->take_size() > 3 || warp->return_size() != 3) sys_error(law_message(LAW_SIZE));
        transf affine;
        const bool is_affine = AffineOf(warp, affine);
        if (is_affine && affine.singular()) sys_error(kernel_message(KERNEL_SINGULAR_TRANSF));
        TopoDS_Shape out;
        shape_convert::guarded([&] {
            const TopoDS_Shape in = body_build::world_shape(body);
            if (is_affine) {
                out = shape_convert::transformed(in, affine);
            } else {
                out = WarpShape(in, [warp](const gp_Pnt& p) {
                    const double x[3] = {p.X(), p.Y(), p.Z()};
                    double y[3] = {0, 0, 0};
                    warp->evaluate(x, y);
                    return gp_Pnt(y[0], y[1], y[2]);
                });
            }
            out = Checked(out, HasSolid(in));
            body_build::replace_with_shape(body, out);
        });
    API_END
    return result;
}

outcome api_bend_entity(ENTITY* entity, const position& neutral_root, const unit_vector& neutral_axis,
                        const unit_vector& bend_direction, double radius, double angle, double width,
                        logical centre_bend, int nregions, const position* regions) {
    API_BEGIN
        BODY* body = body_build::check_body(entity);
        CheckBody(body);
        if (!std::isfinite(radius) || !std::isfinite(angle) || !std::isfinite(width))
            sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        if (nregions < 0 || (nregions > 0 && !regions)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        if (angle != 0) {
            if (std::fabs(radius) <= resabs) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            // The frame: A the neutral axis, D the bend direction made square to it, L = A x D along the length.
            const gp_Vec A = gp_Vec(neutral_axis.x(), neutral_axis.y(), neutral_axis.z()).Normalized();
            gp_Vec D(bend_direction.x(), bend_direction.y(), bend_direction.z());
            D -= (D * A) * A;
            if (D.Magnitude() <= resnor) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            D.Normalize();
            if ((radius < 0) != (angle < 0)) D.Reverse();  // a negative radius (or angle) bends the other way
            const gp_Vec L = A.Crossed(D);
            const double r = std::fabs(radius), zone = r * std::fabs(angle);
            const gp_Pnt R = body_build::Pnt(neutral_root);
            // Regions: the zone on each side ends at the farthest region point on that side; a side without one
            // is not bent.
            double zone_pos = zone, zone_neg = centre_bend ? zone : 0;
            if (nregions > 0) {
                double far_pos = 0, far_neg = 0;
                for (int i = 0; i < nregions; ++i) {
                    const double s = gp_Vec(R, body_build::Pnt(regions[i])) * L;
                    far_pos = std::max(far_pos, s);
                    far_neg = std::max(far_neg, -s);
                }
                zone_pos = std::min(zone_pos, far_pos);
                zone_neg = std::min(zone_neg, far_neg);
            }
            const point_map bend = [=](const gp_Pnt& p) {
                const gp_Vec w(R, p);
                const double s = w * L, d = w * D, a = w * A;
                const double side_zone = s >= 0 ? zone_pos : zone_neg;
                if (side_zone <= 0) return p;
                const double sign = s >= 0 ? 1.0 : -1.0;
                const double in_zone = std::min(std::fabs(s), side_zone);
                const double phi = sign * in_zone / r;
                // On the cylinder of radius r about the axis through R + r D: the neutral plane keeps its lengths.
                gp_Vec q = r * D + (r - d) * (std::sin(phi) * L - std::cos(phi) * D) + a * A;
                const double beyond = s - sign * side_zone;
                if (sign * beyond > 0) q += beyond * (std::cos(phi) * L + std::sin(phi) * D);
                return R.Translated(q);
            };
            TopoDS_Shape out;
            shape_convert::guarded([&] {
                const TopoDS_Shape in = body_build::world_shape(body);
                if (width > 0) {
                    Bnd_Box box;
                    BRepBndLib::AddOptimal(in, box, Standard_False, Standard_False);
                    double x0, y0, z0, x1, y1, z1;
                    box.Get(x0, y0, z0, x1, y1, z1);
                    for (double x : {x0, x1})
                        for (double y : {y0, y1})
                            for (double z : {z0, z1})
                                if (std::fabs(gp_Vec(R, gp_Pnt(x, y, z)) * A) > width / 2 + resabs)
                                    sys_error(law_message(LAW_BEND_WIDTH));
                }
                // The map is once differentiable where the zone starts and ends: faces are split there.
                std::vector<gp_Pln> breaks;
                if (zone_pos > 0) breaks.emplace_back(R.Translated(zone_pos * L), gp_Dir(L));
                if (zone_neg > 0) breaks.emplace_back(R.Translated(-zone_neg * L), gp_Dir(L));
                if (zone_pos <= 0 || zone_neg <= 0) breaks.emplace_back(R, gp_Dir(L));
                out = Checked(WarpShape(in, bend, breaks), HasSolid(in));
                body_build::replace_with_shape(body, out);
            });
        }
    API_END
    return result;
}
