// The bridge between the kernel's B-splines and the NURBS kit: the four record copies, and the curve and surface
// operations that copy a kernel spline into the kit, run one kit routine and copy the result back.
//
// A "slot" is a kernel spline handle passed by reference; to replace a spline is to store the new one in the
// slot. Unless a comment says the old spline is deleted, it stays the caller's. Every operation that depends on
// the kit leaves the slot unchanged when the kit fails. Parameterisation modes: 0 uniform, 1 chord length,
// 2 centripetal (passed to the kit as 1, 2, 3); any other mode is taken as chord length.
#pragma once

#include "platform/kernel/BsplineOps.h"
#include "platform/kernel/Outcome.h"
#include "platform/kernel/Topology.h"
#include "platform/nurbs/NurbsKit.h"

#include <cstdint>
#include <utility>
#include <vector>

// Form, pole and rational flags of both directions, carried around a trip through the kit.
struct SurfaceShapeInfo {
    int32_t form_u = 0, form_v = 0, pole_u = 0, pole_v = 0, rational_u = 0, rational_v = 0;
};

// ---- record copies -------------------------------------------------------------------------------------------------
// Kernel curve into a kit record sized in the list: weighted points (non-rational marker otherwise), every knot.
void NlibBridge_CurveToKit(bs3_curve cur, NlibCurve& kit, NlibMemList& list);
// Kit curve into a new kernel curve in `out` (an earlier curve there is not deleted): the kit's first and last
// knots are dropped, the form settled from the data. A kit record the kernel cannot take gives null.
void NlibBridge_CurveFromKit(const NlibCurve& kit, bs3_curve& out);
// The older form: closed when the first and last control points lie less than 1e-7 apart, no form settling.
void NlibBridge_CurveFromKitClosed(const NlibCurve& kit, bs3_curve& out);
void NlibBridge_SurfaceToKit(bs3_surface sur, NlibSurface& kit, NlibMemList& list);
void NlibBridge_SurfaceToKitWithShape(bs3_surface sur, NlibSurface& kit, SurfaceShapeInfo& shape, NlibMemList& list);
// A new kernel surface with the forms and poles of `shape`; rational in both directions when the kit's first
// point is.
bs3_surface NlibBridge_SurfaceFromKit(const NlibSurface& kit, const SurfaceShapeInfo& shape);
// Deletes the slot's surface and stores a new one with forms read from the data (999) and no poles.
void NlibBridge_ReplaceSurfaceFromKit(const NlibSurface& kit, bs3_surface& slot);

// ---- curve operations -----------------------------------------------------------------------------------------------
bs3_curve NlibBridge_InterpolateCubic(int count, const position pts[], const vector& start_deriv,
                                      const vector& end_deriv, int mode);
bs3_curve NlibBridge_CurveThroughPoints(int count, const position pts[], const vector& start_deriv,
                                        const vector& end_deriv, int mode, int16_t degree);
// The curve of NlibBridge_CurveThroughPoints as a new edge: error number 1 when the kit fails, else the outcome
// of making the edge (edge null on any failure).
outcome NlibBridge_EdgeThroughPoints(int count, const position pts[], const vector& start_deriv,
                                     const vector& end_deriv, int mode, int16_t degree, EDGE*& edge);
bs3_curve NlibBridge_FitCubicWithDerivatives(int count, const position pts[], const vector derivs[], int mode);
// Least squares with ctrl_count control points; true and the new curve in `out` when the kit succeeds.
bool NlibBridge_ApproximatePoints(const position pts[], int count, int ctrl_count, int16_t degree, int ignored,
                                  bs3_curve& out);
// Degree raised by t; true and the slot replaced on success.
bool NlibBridge_ElevateCurveDegree(bs3_curve& slot, int t);
// One degree lower within tol: true and the slot replaced (old curve deleted) when the kit did it.
bool NlibBridge_ReduceCurveDegree(bs3_curve& slot, double tol);
// Removes the knot u up to `times` times within tol; the number of removals (0 leaves the slot unchanged).
int NlibBridge_RemoveCurveKnot(bs3_curve& slot, double u, int times, double tol);
// Removes every knot removable within tol; the slot replaced on success.
void NlibBridge_RemoveCurveKnots(bs3_curve& slot, double tol);
// As above, and the old curve is deleted when replaced.
void NlibBridge_TryRemoveCurveKnots(bs3_curve& slot, double tol);
// Same degree and knot vector for both; both slots replaced only when the kit succeeds.
void NlibBridge_MakeCurvesCompatible(bs3_curve& a, bs3_curve& b);
int NlibBridge_CurveKnotMultiplicity(bs3_curve& slot, double u);  // 0 for a value outside the knots
// A non-rational curve becomes rational with weights 1 (the old curve is not deleted); a rational one is kept.
void NlibBridge_MakeCurveRational(bs3_curve& slot);
// A non-rational cubic through `count` samples by local interpolation.
bs3_curve NlibBridge_ResampleCubic(bs3_curve cur, int count);
// The straight B-spline from curve(t0) to curve(t1).
bs3_curve NlibBridge_ChordCurve(bs3_curve cur, double t0, double t1);

// A Bezier segment: start, two handles, end.
struct NlibBezierSegment {
    position start, handle1, handle2, end;
};
// The cubic of a Bezier segment, coincident handles nudged apart; none when more than two neighbouring pairs
// (including end to start) coincide. Closed when the end meets the start.
bs3_curve NlibBridge_CurveFromBezierSegment(const NlibBezierSegment& seg);
bs3_curve NlibBridge_CurveFromBezierPoints(const position pts[4]);

// Constraint drags: the displacement is the image of the origin under `move`; every control point may move; the
// curve keeps knots and degree. False (curve unchanged) when the constraints cannot be met.
bool NlibBridge_DragKnots(bs3_curve& slot, const std::vector<int>& spans, const transf& move);
bool NlibBridge_DragKnotsHoldOthers(bs3_curve& slot, const std::vector<int>& spans, const transf& move);
bool NlibBridge_DragPosition(bs3_curve& slot, double t, const transf& move);
bool NlibBridge_DragPositionHoldKnots(bs3_curve& slot, double t, const transf& move);
bool NlibBridge_DragSpanRange(bs3_curve& slot, int first, int last, const transf& move);
bool NlibBridge_DragOneKnot(bs3_curve& slot, int k, const transf& move);

// ---- surface operations --------------------------------------------------------------------------------------------
bool NlibBridge_ElevateSurfaceDegree(bs3_surface& slot, int tu, int tv);
bool NlibBridge_ReduceSurfaceDegree(bs3_surface& slot, int nu, int nv, double tol);
bool NlibBridge_RefineSurfaceKnots(bs3_surface& slot, bool u);
// v_dir selects v (the one operation whose flag means v); count receives the removals.
bool NlibBridge_RemoveSurfaceKnot(bs3_surface& slot, bool unconditional, bool full_multiplicity, double tol,
                                  bool v_dir, double knot, int& count);
int NlibBridge_RemoveSurfaceKnotTimes(bs3_surface& slot, double knot, int times, double tol, bool v_dir);
void NlibBridge_RemoveSurfaceKnots(bs3_surface& slot, double tol);
bool NlibBridge_ReverseSurface(bs3_surface& slot, bool u);
bool NlibBridge_SwapSurfaceDirections(bs3_surface& slot);
// A non-rational surface within tol of the slot's, with the given degrees; option passes through to the kit.
bool NlibBridge_ApproximateNonRational(bs3_surface& slot, double tol, int16_t degree_u, int16_t degree_v,
                                       int16_t option);
// Refits the surface through rows x columns samples of itself (the last row and column on the range ends) at
// degree 1 (degree option 1) or 2 (any other option): that degree when both current degrees reach it or the
// option is not 0, else degree 1. True and the slot replaced when the kit fits within tol.
bool NlibBridge_RefitSurface(bs3_surface& slot, int rows, int columns, double tol, int degree_option);
bs3_surface NlibBridge_SurfaceThroughGrid(const position grid[], int rows, int columns);
// corners: (u, v) = (0, 0), (1, 0), (0, 1), (1, 1); a cubic patch in both directions.
bool NlibBridge_BilinearSurface(const position corners[4], bs3_surface& slot);
// Primitive surfaces (exact rational surfaces of revolution, u round the axis, then raised in degree). A kit
// failure leaves the slot empty (its surface deleted); the sphere empties the slot before it starts.
bool NlibBridge_SphereSurface(const position& centre, double radius, bs3_surface& slot);
// Cylinder or cone: base radius, top radius, height along the axis.
struct NlibCylinderCone {
    position base;
    vector axis;
    vector ref;
    double base_radius = 0, top_radius = 0, height = 0;
    bs3_surface surface = nullptr;
};
bool NlibBridge_CylinderConeSurface(NlibCylinderCone& record);
// Torus about the axis through the origin.
bool NlibBridge_TorusSurface(double major_radius, double minor_radius, const vector& axis, bs3_surface& slot);
bool NlibBridge_DragSurfaceKnots(bs3_surface& slot, const std::vector<std::pair<int, int>>& spans,
                                 const transf& move);
// One more control row (u when the flag is set, else v) by inserting a knot mid-way in the longest span; the
// surface does not move.
bool NlibBridge_GrowSurface(bs3_surface& slot, bool u, int unused1, int unused2);
bool NlibBridge_ReportNoChange();

// ---- the curve approximator ------------------------------------------------------------------------------------------
class MCurveFitter {
public:
    virtual ~MCurveFitter() = default;
    virtual bool Approximate(double tolerance, int16_t degree) = 0;
};

// Replaces a kernel curve by a simpler one. It owns neither the input curve nor its results.
class MNlibCurveApproximator : public MCurveFitter {
public:
    explicit MNlibCurveApproximator(bs3_curve cur) : curve_(cur) {}
    // Fits within tolerance at `degree`, then removes every knot that can go within a size-relative tolerance.
    bool Approximate(double tolerance, int16_t degree) override;
    // Re-interpolates with a cubic through n evenly spaced samples, optionally starting `shift` percent along.
    // False, with the input curve kept, when the interpolation fails.
    bool Resample(int32_t n, float shift);
    bs3_curve Curve() const { return curve_; }

private:
    bs3_curve curve_;
};
