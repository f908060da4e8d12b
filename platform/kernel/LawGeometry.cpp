// Faces and edges from laws: the law sampled and interpolated by cubic B-splines with the law's parameters.
#include "platform/kernel/LawGeometry.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/LawFit.h"
#include "platform/kernel/Wires.h"

#include <BRepBuilderAPI_MakeFace.hxx>

#include <algorithm>

namespace {

// The law's position at up to two parameters.
gp_Pnt LawPoint(const law* l, double u, double v) {
    const double in[2] = {u, v};
    double out[3] = {0, 0, 0};
    l->evaluate(in, out);
    return gp_Pnt(out[0], out[1], out[2]);
}

void CheckLaw(const law* l, int inputs) {
    if (!l) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (l->take_size() > inputs || l->return_size() != 3) sys_error(law_message(LAW_SIZE));
}

// Fits are refined to a tenth of the promised tolerance at the test points, so points between them keep it.
constexpr double kFitFraction = 0.1;

}  // namespace

outcome api_face_law(law* face_law, double umin, double umax, double vmin, double vmax, FACE*& face, int, law**) {
    face = nullptr;
    API_BEGIN
        CheckLaw(face_law, 2);
        if (!(umax > umin) || !(vmax > vmin)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        const law_fit::surface_map f = [face_law](double u, double v) { return LawPoint(face_law, u, v); };
        const double size = law_fit::sampled_size(f, umin, umax, vmin, vmax);
        if (size <= resabs) sys_error(geom_message(GEOM_DEGENERATE));
        double dev = 0;
        Handle(Geom_BSplineSurface) s = law_fit::fit_surface(f, umin, umax, vmin, vmax, kFitFraction * 1e-6 * size, dev);
        shape_convert::guarded([&] {
            face = body_build::take_face(body_build::body_from_shape(BRepBuilderAPI_MakeFace(s, resabs).Shape()));
        });
    API_END
    if (!result.ok()) face = nullptr;
    return result;
}

outcome api_edge_law(law* edge_law, double tmin, double tmax, EDGE*& edge, int, law**) {
    edge = nullptr;
    API_BEGIN
        CheckLaw(edge_law, 1);
        if (!(tmax > tmin)) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        const law_fit::curve_map f = [edge_law](double t) { return LawPoint(edge_law, t, 0); };
        const double size = law_fit::sampled_size(f, tmin, tmax);
        if (size <= resabs) sys_error(geom_message(GEOM_DEGENERATE));
        double dev = 0;
        Handle(Geom_BSplineCurve) c = law_fit::fit_curve(f, tmin, tmax, kFitFraction * 1e-6 * size, dev);
        bs3_curve cur = shape_convert::bs3_of(c);
        const outcome made = api_mk_ed_bs3_curve(cur, edge);
        bs3_curve_delete(cur);
        check_outcome(made);
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}
