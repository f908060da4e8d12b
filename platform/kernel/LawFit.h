// (private) Fitting B-splines to sampled maps, for faces and edges from laws and for warped geometry: bicubic
// and cubic interpolation at uniform parameters, refined until the deviation at test points between the
// samples is within the tolerance. Includes Open CASCADE headers, so only this folder's .cpp files include it.
#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>

#include <functional>

namespace law_fit {

// A sampled map; a non-finite coordinate makes the fit fail with LAW_DOMAIN.
using surface_map = std::function<gp_Pnt(double u, double v)>;
using curve_map = std::function<gp_Pnt(double t)>;

// The interpolating surface over [u0, u1] x [v0, v1] whose parameters are the map's, refined until every test
// point (cell centres and edge midpoints) is within `tol`; LAW_FIT_FAILED when the finest grid is not.
// `deviation` is the largest deviation found at the test points.
Handle(Geom_BSplineSurface) fit_surface(const surface_map& f, double u0, double u1, double v0, double v1, double tol,
                                        double& deviation);
Handle(Geom_BSplineCurve) fit_curve(const curve_map& f, double t0, double t1, double tol, double& deviation);

// The diagonal of the box of the map's values on an n x n grid (n points on a curve).
double sampled_size(const surface_map& f, double u0, double u1, double v0, double v1, int n = 9);
double sampled_size(const curve_map& f, double t0, double t1, int n = 33);

}  // namespace law_fit
