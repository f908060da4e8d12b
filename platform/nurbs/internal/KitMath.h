// Working forms of the kit's records (homogeneous points in plain vectors), B-spline basis functions and a
// dense linear solver, shared by the kit's routines.
#pragma once

#include "platform/nurbs/NurbsKit.h"

#include <array>
#include <vector>

namespace nlib {

using H4 = std::array<double, 4>;  // homogeneous point (w x, w y, w z, w)

struct HCurve {
    int p = 1;
    std::vector<double> U;  // full knot vector, size P.size() + p + 1
    std::vector<H4> P;
    bool rational = false;
    bool planar = false;
    int count() const { return static_cast<int>(P.size()); }
    double lo() const { return U[p]; }
    double hi() const { return U[P.size()]; }
};

struct HSurface {
    int p = 1, q = 1;
    std::vector<double> U, V;
    int nu = 0, nv = 0;
    std::vector<H4> P;  // u-major: (i, j) at i * nv + j
    bool rational = false;
    H4& at(int i, int j) { return P[static_cast<std::size_t>(i) * nv + j]; }
    const H4& at(int i, int j) const { return P[static_cast<std::size_t>(i) * nv + j]; }
};

// Record conversions; FromKit answers false when the record cannot define a spline.
bool FromKit(const NlibCurve& c, HCurve& h);
bool FromKit(const NlibSurface& s, HSurface& h);
bool ToKit(const HCurve& h, NlibCurve& c, NlibMemList& list);
bool ToKit(const HSurface& h, NlibSurface& s, NlibMemList& list);
bool KnotsValid(const std::vector<double>& U, int p, int n);

int FindSpan(const std::vector<double>& U, int p, int n, double u);  // n control points
// Basis functions and derivatives up to nd at u in span: ders[k][r] for N_{span-p+r}.
std::vector<std::vector<double>> BasisDerivs(const std::vector<double>& U, int p, int span, double u, int nd);
// Point (homogeneous, not projected) and derivatives of the homogeneous curve.
void EvalHom(const HCurve& c, double u, int nd, H4 out[]);
// Cartesian point and first derivative of a curve.
void EvalCart(const HCurve& c, double u, double pt[3], double d[3]);
void EvalSurfCart(const HSurface& s, double u, double v, double pt[3]);

// Dense row-major matrix solve A X = B (A n x n, B n x k), partial pivoting. False when singular.
bool Solve(std::vector<double> A, int n, std::vector<double>& B, int k);

// Sparse rows (column, value) of a square system with a narrow band, solved by banded elimination with partial
// pivoting; memory and time grow with n times the band, not n squared. False when singular.
using SparseRows = std::vector<std::vector<std::pair<int, double>>>;
bool SolveBanded(const SparseRows& rows, int n, std::vector<double>& B, int k);

// Parameters of a point sequence by option (1 uniform, 2 chord, 3 centripetal), mapped to [0, 1].
std::vector<double> Params(const std::vector<std::array<double, 3>>& pts, int opt);
// Averaged knot vector (clamped) for n points, degree p and parameters t.
std::vector<double> AveragedKnots(const std::vector<double>& t, int p);
// Interpolates the rows of data (count x dim) at parameters t with degree p on the knot vector U; result count x dim.
bool InterpolateRows(const std::vector<double>& t, int p, const std::vector<double>& U, std::vector<double>& data,
                     int dim);

// Exact refinements on the shape kernel's tools (false on a failure): degree raised to p (and q), knots inserted
// (a value repeated inserts it that many times), in direction 1 (u) or 2 (v) for surfaces.
bool ElevateCurve(HCurve& c, int p);
bool InsertCurveKnots(HCurve& c, const std::vector<double>& knots);
bool ElevateSurface(HSurface& s, int p, int q);
bool InsertSurfaceKnots(HSurface& s, int dir, const std::vector<double>& knots);

// Maximum Cartesian distance between two curves sampled at `samples` parameters of the first's range.
double CurveDistance(const HCurve& a, const HCurve& b, int samples);

}  // namespace nlib
