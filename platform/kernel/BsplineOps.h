// Further procedures on the kernel's B-spline curves and surfaces: forms, spans, control points, knots and
// degree, splitting and joining, reparameterisation, compatibility, interpolation, boxes, planarity, closest
// points, arc length and curve-curve intersections. Curves keep the three-state form (open, closed, periodic).
//
// A procedure given a null spline does nothing and answers null, false, zero or an empty interval. Procedures
// that make a new spline answer null when the data cannot make one; procedures that change a spline in place
// leave it unchanged when they fail.
#pragma once

#include "platform/kernel/Bspline.h"

#include <vector>

// ---- curve forms, spans and control points ----------------------------------------------------------------------
// Settles the form from the data: open when the end points are more than resabs apart; periodic when they meet
// with the same first derivative (relative resabs); otherwise closed.
void bs3_curve_set_form(bs3_curve cur);
// Spans are the non-empty knot intervals of the range, numbered from 0.
int bs3_curve_nspans(bs3_curve cur);
interval bs3_curve_span_range(bs3_curve cur, int span);
// Replaces every control point (and weight; weights may be null for a non-rational curve). False when the count
// differs from the curve's or a weight is not positive; the curve is then unchanged.
logical bs3_curve_set_ctrlpts(bs3_curve cur, int num_pts, const position pts[], const double weights[]);
// The box of the control points, which holds the curve.
box bs3_curve_box(bs3_curve cur);
// True when every control point lies within tol of one plane; normal receives the plane's normal (zero for a
// straight or degenerate curve, which is planar in every plane through it).
logical bs3_curve_planar(bs3_curve cur, unit_vector& normal, double tol = resabs);

// ---- knots and degree --------------------------------------------------------------------------------------------
// Raises the degree by `times` (the curve does not move).
logical bs3_curve_degree_elevate(bs3_curve cur, int times = 1);
// Inserts the knot t up to multiplicity `mult` (the curve does not move); answers the multiplicity reached.
int bs3_curve_add_knot(bs3_curve cur, double t, int mult);
// The multiplicity of the knot value t (within resnor), 0 when t is not a knot.
int bs3_curve_knot_mult(bs3_curve cur, double t);
// Removes the interior knot t once when the curve moves by at most tol; false otherwise (curve unchanged).
logical bs3_curve_remove_knot(bs3_curve cur, double t, double tol);

// ---- pieces, joins and parameters ----------------------------------------------------------------------------------
// The piece of the curve over [t0, t1] (within its range) as a new open curve.
bs3_curve bs3_curve_subset(bs3_curve cur, const interval& range);
// Splits at t inside the range: cur keeps [start, t], the answer is [t, end]. Null (cur unchanged) at the ends.
bs3_curve bs3_curve_split(bs3_curve& cur, double t);
// Joins two curves whose ends meet within resabs into one new curve (second reparameterised to follow the first).
bs3_curve bs3_curve_connect(bs3_curve first, bs3_curve second);
// Maps the parameter range linearly onto [t0, t1] (t0 < t1).
void bs3_curve_reparam(double t0, double t1, bs3_curve cur);
// Composes the curve with the reparameterisation function f of degree 1 or 2 (a polynomial B-spline of one
// segment, coefficients f0, f1[, f2] in the Bernstein form over the curve's new range [s0, s1]); the result is
// exact: a curve of degree p * deg(f). f must be increasing over [s0, s1] and map it onto the curve's range.
bs3_curve bs3_curve_compose(bs3_curve cur, double s0, double s1, int fdeg, const double f[]);
// Gives both curves the same degree, range (the first's) and knot vector; neither moves.
logical bs3_curve_make_compatible(bs3_curve a, bs3_curve b);
// Reparameterises by arc length approximately: a new curve over [0, length] within tol.
bs3_curve bs3_curve_arc_length(bs3_curve cur, double tol);

// ---- construction ------------------------------------------------------------------------------------------------
// Cubic interpolation through npts points with chord-length parameters, starting and ending along the given
// directions (a zero direction leaves that end free); actual_fit receives the fit error (0: the points are met).
bs3_curve bs3_curve_interp(int npts, const position pts[], const unit_vector& start_dir, const unit_vector& end_dir,
                           double fitol, double& actual_fit);
// Interpolation on given knots (full vector) and parameters: one point per control point.
bs3_curve bs3_curve_interp_knots(int degree, int npts, const position pts[], const double params[], int num_knots,
                                 const double knots[]);
// The bilinearly blended Coons surface of four boundary curves: c0 (v = 0) and c1 (v = 1) run in u, d0 (u = 0) and
// d1 (u = 1) in v; corners must meet within resabs. The curves are made compatible in pairs.
bs3_surface bs3_surface_coons(bs3_curve c0, bs3_curve c1, bs3_curve d0, bs3_curve d1);
// A surface through compatible-izable curves (skinning), interpolating them in v at chord-like parameters.
bs3_surface bs3_surface_skin_curves(int ncurves, const bs3_curve curves[]);
// Iso curves: the curve at fixed v (running in u), or at fixed u (running in v).
bs3_curve bs3_surface_v_curve(bs3_surface sur, double v);
bs3_curve bs3_surface_u_curve(bs3_surface sur, double u);

// ---- queries ----------------------------------------------------------------------------------------------------
// The closest point of the curve to pos: foot, its parameter; false when none is found.
logical bs3_curve_perp(const position& pos, bs3_curve cur, position& foot, double& param);
double bs3_curve_length(bs3_curve cur, const interval& range);
double bs3_curve_length(bs3_curve cur);

// One crossing of two curves: parameters on each and the point (on the first).
struct bs3_curve_int_point {
    double param1 = 0, param2 = 0;
    position pt;
};
// Crossings of two curves within tol, ordered by the parameter on the first curve.
std::vector<bs3_curve_int_point> bs3_curve_bs3_curve_int(bs3_curve a, bs3_curve b, double tol);

// ---- surfaces ------------------------------------------------------------------------------------------------------
int bs3_surface_nspans_u(bs3_surface sur);
int bs3_surface_nspans_v(bs3_surface sur);
interval bs3_surface_span_range_u(bs3_surface sur, int span);
interval bs3_surface_span_range_v(bs3_surface sur, int span);
// Replaces every control point (u-major) and weight; false (unchanged) on a count mismatch.
logical bs3_surface_set_ctrlpts(bs3_surface sur, int num_u, int num_v, const position pts[], const double weights[]);
void bs3_surface_set_open_u(bs3_surface sur);
void bs3_surface_set_closed_u(bs3_surface sur);
void bs3_surface_set_periodic_u(bs3_surface sur);
void bs3_surface_set_open_v(bs3_surface sur);
void bs3_surface_set_closed_v(bs3_surface sur);
void bs3_surface_set_periodic_v(bs3_surface sur);
box bs3_surface_box(bs3_surface sur);
// The highest derivative order the surface's evaluation gives exactly everywhere: the lower of its two degrees
// (beyond a direction's degree the derivatives vanish inside spans and jump at its knots).
int bs3_surface_accurate_derivs(bs3_surface sur);
