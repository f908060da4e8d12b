// Triangle normals and planes with a size-relative degeneracy test, plane and space areas,
// and the closest approach of two lines or two segments.
#pragma once

#include "util/Mat.h"

// A triangle is degenerate when its doubled area |n| is below K times the sum of its two edge
// lengths (so the test depends on the triangle's size).
inline constexpr double kTriangleDegeneracyFactor = 1.6666667e-7;

// n = (P2 − P1) × (P3 − P2), not normalised.
void Tri_NormalF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz);
void Tri_Normal(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz);
// As above; false for a degenerate triangle.
bool Tri_NormalCheckedF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz);
bool Tri_NormalChecked(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz);
// Unit normal; a degenerate triangle returns false and leaves n as computed.
bool Tri_UnitNormalF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz);
bool Tri_UnitNormal(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz);
// Unit normal, or (0, 0, 1) for a degenerate triangle; d = −(P1 · normal).
void Tri_PlaneF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz, double* d);
void Tri_Plane(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz, double* d);

double Area_Triangle2d(double x1, double y1, double x2, double y2, double x3, double y3);
double Area_Quad2d(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// The space forms add the three components of the cross product instead of taking its length:
// exact only for triangles parallel to a coordinate plane. Kept as it is, since stored results
// (surface areas of models) were computed this way.
double Area_TriangleXYZ(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3);
double Area_QuadXYZ(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
                    double x4, double y4, double z4);

// Moves P along d1 to the point nearest the line Q + s·d2, at most max1 and never backwards.
void Line_ClosestApproach(double* px, double* py, double* pz, double d1x, double d1y, double d1z, double max1,
                          double qx, double qy, double qz, double d2x, double d2y, double d2z);
// Moves P and Q to the closest points of the segments P + t·d1 (0..max1) and Q + s·d2 (0..max2).
void Seg_ClosestPoints(double* px, double* py, double* pz, double d1x, double d1y, double d1z, double max1,
                       double* qx, double* qy, double* qz, double d2x, double d2y, double d2z, double max2);
double Seg_Distance(double px, double py, double pz, double d1x, double d1y, double d1z, double max1,
                    double qx, double qy, double qz, double d2x, double d2y, double d2z, double max2);
