// The NURBS kit: weighted B-spline records, memory lists, and the kit's curve and surface routines.
//
// Records keep the kit's own layout. A control point holds weighted coordinates (w x, w y, w z, w); a
// non-rational point carries the weight kNlibNonRational and plain coordinates; a planar (2D) curve carries
// z = kNlibPlanarZ. Counts are last indices: a polygon of n + 1 points, a knot vector of m + 1 knots with
// m = n + p + 1 (full, clamped or not). A surface net holds n + 1 rows of m + 1 points, u outer, contiguous.
//
// Every routine answers an int16 status: 0 on success, else one of the NlibStatus codes; nothing else is
// meaningful after a failure, and an output record is written only on success. Arrays a routine allocates
// hang on the memory list passed to it and are released together when the list is freed. Input and output
// may be the same record.
//
// Sections: records and memory lists; knot searches; curve routines; surface routines; network surfaces.
#pragma once

#include <cfloat>
#include <cstdint>
#include <deque>
#include <vector>

inline constexpr double kNlibNonRational = -DBL_MAX;  // weight of a non-rational control point
inline constexpr double kNlibPlanarZ = DBL_MAX;      // z of every point of a planar curve

// Status codes of the kit's routines.
enum NlibStatus : int16_t {
    kNlibOk = 0,
    kNlibBadInput = 1,       // counts, degrees, knots or options that cannot define the request
    kNlibSingular = 2,       // the linear system has no (unique) solution
    kNlibTolerance = 3,      // the result would leave the tolerance
    kNlibNoResult = 4,       // the geometric algorithm found nothing
    kNlibIncompatible = 5,   // curves or surfaces that must match do not
};

struct NlibPoint {
    double x = 0, y = 0, z = 0;
};

struct NlibCPoint {
    double x = 0, y = 0, z = 0, w = kNlibNonRational;
};

struct NlibPointArray {
    int32_t n = -1;  // last index
    NlibPoint* Q = nullptr;
};

struct NlibCPolygon {
    int32_t n = -1;  // last index
    NlibCPoint* Pw = nullptr;
};

struct NlibKnotVector {
    int32_t m = -1;  // last index
    double* U = nullptr;
};

struct NlibCurve {
    NlibCPolygon pol;
    int16_t p = 0;
    NlibKnotVector knt;
};

struct NlibCNet {
    int32_t n = -1, m = -1;  // last row index (u), last column index (v)
    NlibCPoint* Pw = nullptr;
    NlibCPoint& at(int i, int j) const { return Pw[static_cast<std::size_t>(i) * (m + 1) + j]; }
};

struct NlibSurface {
    NlibCNet net;
    int16_t p = 0, q = 0;
    NlibKnotVector knu, knv;
};

// Owns every array the kit allocates for one operation; freeing (or destroying) the list releases them all.
// Records pointing into a freed list must not be used again.
class NlibMemList {
public:
    NlibMemList() = default;
    NlibMemList(const NlibMemList&) = delete;
    NlibMemList& operator=(const NlibMemList&) = delete;
    ~NlibMemList() { Free(); }
    double* Doubles(std::size_t count);
    NlibPoint* Points(std::size_t count);
    NlibCPoint* CPoints(std::size_t count);
    void Free();
    std::size_t BlockCount() const { return doubles_.size() + points_.size() + cpoints_.size(); }

private:
    std::deque<std::vector<double>> doubles_;
    std::deque<std::vector<NlibPoint>> points_;
    std::deque<std::vector<NlibCPoint>> cpoints_;
};

// ---- records --------------------------------------------------------------------------------------------------
void N_InitCurve(NlibCurve& c);
void N_InitSurface(NlibSurface& s);
// Sizes a record in the list (contents zeroed, weights marked non-rational); false on negative sizes.
bool N_AllocCurve(NlibCurve& c, int n, int p, NlibMemList& list);  // m = n + p + 1
bool N_AllocSurface(NlibSurface& s, int n, int m, int p, int q, NlibMemList& list);
bool N_AllocPoints(NlibPointArray& a, int n, NlibMemList& list);
bool N_AllocKnots(NlibKnotVector& k, int m, NlibMemList& list);
bool N_CopyCurve(const NlibCurve& in, NlibCurve& out, NlibMemList& list);
bool N_CopySurface(const NlibSurface& in, NlibSurface& out, NlibMemList& list);
bool N_CurveRational(const NlibCurve& c);    // first point's weight is not the marker
bool N_SurfaceRational(const NlibSurface& s);
bool N_CurvePlanar(const NlibCurve& c);      // first point's z is the planar marker
// Cartesian point of a control point (weights divided out; the planar marker read as 0).
NlibPoint N_Cartesian(const NlibCPoint& p);

// Evaluation (Cartesian point; derivative when d is not null). A parameter outside the range extends the end span.
NlibPoint N_CurvePoint(const NlibCurve& c, double u, NlibPoint* d = nullptr);
NlibPoint N_SurfacePoint(const NlibSurface& s, double u, double v);

// Writes the curve in the kit layer's own text form: "nlib-curve", degree, point count, knot count, the knots,
// then one "x y z w" line per control point. Status 1 when the file cannot be written.
int16_t U_OUTCUR(const NlibCurve& c, const char* path);

// ---- knot searches --------------------------------------------------------------------------------------------
// The span k with U[k] <= u < U[k + 1], the last span of the domain [U[p], U[m - p]] at its end; status 1 when u
// lies outside the domain (beyond 1e-12 relative).
int16_t N_KNTFSP(const NlibKnotVector& knt, int p, double u, int32_t* span);
// Span and multiplicity of the knot value u: side 1 searches leftwards from u's span, 2 rightwards; knots
// within 1e-10 of u count. Status 1 outside the knot vector.
int16_t N_KNTFSM(const NlibKnotVector& knt, int p, double u, int side, int32_t* span, int32_t* mult);

// ---- curve routines --------------------------------------------------------------------------------------------
// Parameter options of the fitting routines: 1 uniform, 2 chord length, 3 centripetal. All-coincident points fall
// back to uniform parameters.

// Global interpolation of Q[0..n] of degree p with end derivatives D0 and Dn (either may be null: no condition).
int16_t N_FITGCD(const NlibPointArray& Q, const NlibPoint* D0, const NlibPoint* Dn, int param_opt, int p,
                 NlibCurve& out, NlibMemList& list);
// Cubic spline interpolation with end derivatives: n + 3 control points.
int16_t N_FITCSP(const NlibPointArray& Q, const NlibPoint* D0, const NlibPoint* Dn, int param_opt, NlibCurve& out,
                 NlibMemList& list);
// Cubic Hermite interpolation of points with a derivative at each. deriv_opt 1: each derivative is a direction,
// normalised and given the total chord length (a zero one fails); 0: taken as it is.
int16_t N_FITCFD(const NlibPointArray& Q, const NlibPointArray& D, int p, int deriv_opt, int param_opt,
                 NlibCurve& out, NlibMemList& list);
// Local cubic interpolation (C1, interior knots doubled) with tangents estimated from the neighbours; option 1
// gives unit tangents, 2 tangents scaled by the neighbouring chords.
int16_t N_FITCLC(const NlibPointArray& Q, int option, NlibCurve& out, NlibMemList& list);
// Least-squares fit of degree p with nc + 1 control points; ends interpolated.
int16_t N_FITGCA(const NlibPointArray& Q, int nc, int p, int param_opt, NlibCurve& out, NlibMemList& list);
// Approximation of a curve within tol by a non-rational curve of degree p (opt_a, opt_b accepted).
int16_t N_APPGCA(const NlibCurve& in, double tol, int p, int opt_a, int opt_b, NlibCurve& out, NlibMemList& list);

int16_t N_TOOCDE(const NlibCurve& in, int t, NlibCurve& out, NlibMemList& list);
// Degree reduction by one; done is set when the result stays within tol of the curve. Status 3 (output not
// written) when it does not.
int16_t N_TOOCDR(const NlibCurve& in, double tol, NlibCurve& out, int* done, NlibMemList& list);
// Removes the knot u up to `times` times while the curve stays within tol; removed receives the count.
int16_t N_TOOCRM(const NlibCurve& in, double u, int times, double tol, NlibCurve& out, int* removed,
                 NlibMemList& list);
// Removes every interior knot removable within tol.
int16_t N_TOOCRA(const NlibCurve& in, double tol, NlibCurve& out, NlibMemList& list);
// Inserts the knots X[0..r] (non-decreasing).
int16_t N_TOOCRF(const NlibCurve& in, const NlibKnotVector& X, NlibCurve& out, NlibMemList& list);
// Makes curves compatible: the highest degree, knot vectors merged; ranges that differ are first mapped to [0, 1].
// The results replace the records in place (allocated in the list). tol < 0: no tolerance check.
int16_t N_TOOMCC(NlibCurve* curves[], int last, NlibMemList& list);
// Constrained shape modification: moves the control points by the smallest change (least sum of squares) that
// displaces the curve by D[k] at parameter t[k] for every k = 0..last. Pass 1 checks the constraints (zero
// displacements are accepted and change nothing); pass 2 applies them. status_out is 1 on success.
int16_t N_SHACCB(const NlibCurve& in, const double t[], const NlibPoint D[], int last, int pass, NlibCurve& out,
                 int* status_out, NlibMemList& list);

// ---- surface routines -----------------------------------------------------------------------------------------
// dir: 1 u, 2 v (3 both where accepted).
int16_t N_TOOSDE(const NlibSurface& in, int t, int dir, NlibSurface& out, NlibMemList& list);
int16_t N_TOOSDR(const NlibSurface& in, int dir, double tol, NlibSurface& out, int* done, NlibMemList& list);
int16_t N_TOOSRF(const NlibSurface& in, const NlibKnotVector& X, int dir, NlibSurface& out, NlibMemList& list);
int16_t N_TOOSRM(const NlibSurface& in, double u, int times, double tol, int dir, NlibSurface& out, int* removed,
                 NlibMemList& list);
// Unconditional removal of a knot `times` times (the surface moves).
int16_t N_TOOSRP(const NlibSurface& in, double u, int times, int dir, NlibSurface& out, NlibMemList& list);
int16_t N_TOOSRA(const NlibSurface& in, double tol, int dir, NlibSurface& out, NlibMemList& list);
int16_t N_SURREV(const NlibSurface& in, int dir, NlibSurface& out, NlibMemList& list);
// Non-rational approximation of a surface within tol with degrees du and dv (option accepted); status 3 when the
// approximation cannot meet the tolerance.
int16_t N_APPGSA(const NlibSurface& in, double tol, int du, int dv, int option, NlibSurface& out, NlibMemList& list);
// Surface interpolating a grid of (n + 1) x (m + 1) points (row-major, row = u), degrees p and q.
int16_t N_FITSIT(const NlibPoint grid[], int n, int m, int p, int q, int param_opt, NlibSurface& out,
                 NlibMemList& list);
// Surface of degrees p and q fitted to a sampled grid of (n + 1) x (m + 1) points (chord-length parameters
// averaged over the rows and columns); the samples are met, so any tol >= 0 is kept at them.
int16_t N_FITSAE(const NlibPoint grid[], int n, int m, int p, int q, double tol, NlibSurface& out, NlibMemList& list);
// Constrained shape modification of a surface at (u[k], v[k]); as N_SHACCB.
int16_t N_SHASCD(const NlibSurface& in, const double u[], const double v[], const NlibPoint D[], int last, int pass,
                 NlibSurface& out, int* status_out, NlibMemList& list);
int16_t N_CMSBIL(const NlibPoint& p00, const NlibPoint& p10, const NlibPoint& p01, const NlibPoint& p11,
                 NlibSurface& out, NlibMemList& list);

// ---- network surfaces ----------------------------------------------------------------------------------------
// Gordon interpolation of a network: uc[0..nu] compatible curves running in u, placed at v = vpar[k]; vc[0..nv]
// compatible curves running in v, placed at u = upar[k]. Curve uc[k] must cross vc[l] at (upar[l], vpar[k]); the
// parameters of the first and last crossings must be the ends of the curves' ranges. du, dv: interpolation
// degrees across the curves (lowered to the number of curves - 1). The surface meets every curve.
int16_t N_ASCGOR(NlibCurve* const uc[], int nu, NlibCurve* const vc[], int nv, const double upar[],
                 const double vpar[], int du, int dv, NlibSurface& out, NlibMemList& list);

// ---- primitive surfaces ---------------------------------------------------------------------------------------
// Exact rational surfaces of revolution: u runs round the axis (a full circle, 9 poles, degree 2, knots 0, 0, 0,
// 1/4, 1/4, 1/2, 1/2, 3/4, 3/4, 1, 1, 1) starting along ref (made perpendicular to the axis), v along the profile
// (degree 2 for circular profiles, 1 for straight ones, range [0, 1]).
// Sphere: profile from the south pole (-axis) to the north pole. Status 1 for a radius not above 0.
int16_t N_CMSSPH(const NlibPoint& centre, double radius, const NlibPoint& axis, const NlibPoint& ref,
                 NlibSurface& out, NlibMemList& list);
// Cylinder or cone: profile from radius r0 at the base to r1 at height h along the axis. Status 1 when both radii
// are 0, either is negative, or h is 0.
int16_t N_CMSCCP(const NlibPoint& base, const NlibPoint& axis, const NlibPoint& ref, double r0, double r1, double h,
                 NlibSurface& out, NlibMemList& list);
// Torus of major radius R and minor radius r about the axis through centre; the tube circle starts outwards.
int16_t N_CMSTOR(const NlibPoint& centre, const NlibPoint& axis, const NlibPoint& ref, double R, double r,
                 NlibSurface& out, NlibMemList& list);
