// B-spline curves and surfaces of the kernel layer (bs3_curve, bs3_surface, bs2_curve) in the array layout the
// modelling program reads and builds: poles, optional weights, full knot vectors, and an open, closed or
// periodic form.
//
// Layout: a curve of degree p with n control points holds n + p + 1 knots (the full, non-decreasing vector);
// it is defined on [knot[p], knot[n]]. A surface keeps its control points u-major: point (i, j) is at
// index i * num_v + j. Weights are held only when the spline is rational; a rational spline evaluates as the
// projection of the B-spline of homogeneous points (w x, w y, w z, w). Evaluation uses the Cox-de Boor
// recursion of the basis functions and their derivatives.
//
// Arrays handed out by the *_to_array procedures are the caller's, freed with delete[]. A null spline gives
// zero answers and empty ranges.
#pragma once

#include "platform/kernel/KernelValues.h"

// Form of a spline in one direction.
enum bs3_form { bs3_open = 0, bs3_closed = 1, bs3_periodic = 2 };
// Passed as a surface form: the form is read from the data (closed when the boundary rows coincide).
inline constexpr int bs3_form_from_data = 999;

struct bs3_curve_def;
struct bs3_surface_def;
struct bs2_curve_def;
typedef bs3_curve_def* bs3_curve;
typedef bs3_surface_def* bs3_surface;
typedef bs2_curve_def* bs2_curve;

// ---- bs3_curve ---------------------------------------------------------------------------------------------
// Builds a curve, or answers null when the data is inconsistent: degree below 1, fewer than degree + 1 points,
// a knot count other than points + degree + 1 (or points + degree - 1: the vector without its first and last
// knot, which are then taken as repeats of their neighbours), decreasing knots (beyond knot_tol), an empty range, a weight
// that is not positive. closed/periodic set the form (periodic wins); point_tol is accepted for the callers.
bs3_curve bs3_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                                 const position ctrlpts[], const double weights[], double point_tol, int num_knots,
                                 const double knots[], double knot_tol);
void bs3_curve_to_array(bs3_curve cur, int& dim, int& degree, logical& rational, int& num_ctrlpts,
                        position*& ctrlpts, double*& weights, int& num_knots, double*& knots);
bs3_curve bs3_curve_copy(bs3_curve cur);
// Exchanges the definitions of two curves (handles keep their identity): how a procedure replaces a curve in place.
void bs3_curve_swap(bs3_curve a, bs3_curve b);
void bs3_curve_delete(bs3_curve& cur);  // frees and sets the handle to null

int bs3_curve_degree(bs3_curve cur);
logical bs3_curve_rational(bs3_curve cur);
int bs3_curve_num_ctlpts(bs3_curve cur);
// The knot vector into a new array (caller frees with delete[]).
void bs3_curve_knots(bs3_curve cur, int& num_knots, double*& knots);
interval bs3_curve_range(bs3_curve cur);
bs3_form bs3_curve_form(bs3_curve cur);
logical bs3_curve_closed(bs3_curve cur);   // closed or periodic
logical bs3_curve_periodic(bs3_curve cur);
void bs3_curve_set_open(bs3_curve cur);
void bs3_curve_set_closed(bs3_curve cur);
void bs3_curve_set_periodic(bs3_curve cur);
position bs3_curve_ctrlpt(bs3_curve cur, int i);
void bs3_curve_set_ctrlpt(bs3_curve cur, int i, const position& p, double weight = 1.0);

// Point and the first nd derivatives (derivs holds nd vectors; nd up to degree, higher ones are zero). A
// periodic curve wraps the parameter into its range; other curves extend their end spans.
void bs3_curve_evaluate(double t, bs3_curve cur, position& pos, vector* derivs, int nd);
void bs3_curve_eval(double t, bs3_curve cur, position& pos, vector& deriv, vector& curv);
position bs3_curve_position(double t, bs3_curve cur);
vector bs3_curve_deriv(double t, bs3_curve cur);
unit_vector bs3_curve_tangent(double t, bs3_curve cur);
// Reverses the direction of parametrisation over the same range.
void bs3_curve_reverse(bs3_curve cur);
// Any affine map: control points are mapped, which is exact for B-splines.
void bs3_curve_trans(bs3_curve cur, const transf& t);

// ---- bs3_surface -------------------------------------------------------------------------------------------
// form_u/form_v are bs3_form values or bs3_form_from_data; pole_u/pole_v are kept (0 none, 1 at the start,
// 2 at the end, 3 both). Null on inconsistent data, as for curves. Rational in one direction makes the whole
// surface rational (weights num_u * num_v, u-major).
bs3_surface bs3_surface_from_ctrlpts(int degree_u, logical rational_u, int form_u, int pole_u, int num_u,
                                     int degree_v, logical rational_v, int form_v, int pole_v, int num_v,
                                     const position ctrlpts[], const double weights[], double point_tol,
                                     int num_uknots, const double uknots[], int num_vknots, const double vknots[],
                                     double knot_tol);
void bs3_surface_to_array(bs3_surface sur, int& dim, logical& rational_u, logical& rational_v, int& form_u,
                          int& form_v, int& pole_u, int& pole_v, int& num_u, int& num_v, position*& ctrlpts,
                          double*& weights, int& degree_u, int& num_uknots, double*& uknots, int& degree_v,
                          int& num_vknots, double*& vknots);
bs3_surface bs3_surface_copy(bs3_surface sur);
void bs3_surface_swap(bs3_surface a, bs3_surface b);
void bs3_surface_delete(bs3_surface& sur);
int bs3_surface_ncu(bs3_surface sur);
int bs3_surface_ncv(bs3_surface sur);
int bs3_surface_degree_u(bs3_surface sur);
int bs3_surface_degree_v(bs3_surface sur);
logical bs3_surface_rational_u(bs3_surface sur);
logical bs3_surface_rational_v(bs3_surface sur);
interval bs3_surface_range_u(bs3_surface sur);
interval bs3_surface_range_v(bs3_surface sur);
bs3_form bs3_surface_form_u(bs3_surface sur);
bs3_form bs3_surface_form_v(bs3_surface sur);
void bs3_surface_set_form_u(bs3_surface sur, bs3_form f);
void bs3_surface_set_form_v(bs3_surface sur, bs3_form f);
void bs3_surface_ij_ctrlpt(bs3_surface sur, int i, int j, position& pt, double& weight);
void bs3_surface_set_ctrlpt(bs3_surface sur, int i, int j, const position& pt, double weight = 1.0);
// All partial derivatives up to order nd (at most 2): derivs[k][l] is d^(k+l) S / du^k dv^l, k + l <= nd.
void bs3_surface_evaluate(const par_pos& uv, bs3_surface sur, int nd, vector derivs[3][3], position& pos);
// Point, first derivatives (du, dv) and second derivatives (uu, uv, vv); either array may be null.
void bs3_surface_eval(const par_pos& uv, bs3_surface sur, position& pos, vector* dpos, vector* ddpos);
position bs3_surface_position(const par_pos& uv, bs3_surface sur);
// Unit normal du x dv; zero where the surface is degenerate.
unit_vector bs3_surface_normal(const par_pos& uv, bs3_surface sur);
void bs3_surface_trans(bs3_surface sur, const transf& t);

// ---- bs2_curve: a B-spline in a surface's parameter plane ---------------------------------------------------
bs2_curve bs2_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                                 const par_pos ctrlpts[], const double weights[], double point_tol, int num_knots,
                                 const double knots[], double knot_tol);
void bs2_curve_to_array(bs2_curve cur, int& dim, int& degree, logical& rational, int& num_ctrlpts,
                        par_pos*& ctrlpts, double*& weights, int& num_knots, double*& knots);
bs2_curve bs2_curve_copy(bs2_curve cur);
void bs2_curve_delete(bs2_curve& cur);
int bs2_curve_degree(bs2_curve cur);
interval bs2_curve_range(bs2_curve cur);
par_pos bs2_curve_position(double t, bs2_curve cur);
par_vec bs2_curve_deriv(double t, bs2_curve cur);
void bs2_curve_reverse(bs2_curve cur);
