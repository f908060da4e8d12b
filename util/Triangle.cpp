// Triangle normals, planes, areas and closest approach.
#include "util/Triangle.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 { double x, y, z; };

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }

template <class P> V3 ToV3(const P* p) { return {double(p->x), double(p->y), double(p->z)}; }

// The normal of the triangle and whether it is degenerate.
template <class P> V3 Normal(const P* p1, const P* p2, const P* p3, bool* degenerate) {
    V3 e1 = Sub(ToV3(p2), ToV3(p1)), e2 = Sub(ToV3(p3), ToV3(p2));
    V3 n = Cross(e1, e2);
    double l = Length(n);
    const double k = kTriangleDegeneracyFactor;
    double manhattan = std::fabs(e1.x) + std::fabs(e1.y) + std::fabs(e1.z) + std::fabs(e2.x) + std::fabs(e2.y) + std::fabs(e2.z);
    *degenerate = k * manhattan > l && l < k * (Length(e1) + Length(e2));
    return n;
}

void Out(V3 n, double* nx, double* ny, double* nz) { *nx = n.x; *ny = n.y; *nz = n.z; }

template <class P> bool UnitNormal(const P* p1, const P* p2, const P* p3, double* nx, double* ny, double* nz) {
    bool degenerate;
    V3 n = Normal(p1, p2, p3, &degenerate);
    if (!degenerate) {
        double l = Length(n);
        n = {n.x / l, n.y / l, n.z / l};
    }
    Out(n, nx, ny, nz);
    return !degenerate;
}

template <class P> void Plane(const P* p1, const P* p2, const P* p3, double* nx, double* ny, double* nz, double* d) {
    if (!UnitNormal(p1, p2, p3, nx, ny, nz)) { *nx = 0; *ny = 0; *nz = 1; }
    *d = -Dot(ToV3(p1), {*nx, *ny, *nz});
}

double TwiceSignedArea2d(double x1, double y1, double x2, double y2, double x3, double y3) {
    return x1 * y2 - y1 * x2 + x2 * y3 - y2 * x3 + y1 * x3 - x1 * y3;
}

double ComponentSum(V3 v) { return v.x + v.y + v.z; }

// P' of the first step: P moved along d1 towards the other line, at most max1, never backwards.
V3 Approach(V3 p, V3 d1, double max1, V3 q, V3 d2) {
    V3 n = Cross(d1, d2);
    double n2 = Dot(n, n);
    if (!(n2 > 0)) return p;
    double t = Dot(Cross(Sub(q, p), d2), n) / n2;
    if (!(t > 0)) return p;
    t = std::min(t, max1);
    return {p.x + t * d1.x, p.y + t * d1.y, p.z + t * d1.z};
}

void ClosestPoints(V3& p, V3 d1, double max1, V3& q, V3 d2, double max2) {
    V3 moved = Approach(p, d1, max1, q, d2);
    double s = Dot(d2, moved) - Dot(d2, q);
    if (s >= 0 && s <= max2) {
        q = {q.x + s * d2.x, q.y + s * d2.y, q.z + s * d2.z};
        p = moved;
        return;
    }
    if (s > max2) q = {q.x + max2 * d2.x, q.y + max2 * d2.y, q.z + max2 * d2.z};
    double u = Dot(d1, q) - Dot(d1, p);
    if (u > 0) {
        u = std::min(u, max1);
        p = {p.x + u * d1.x, p.y + u * d1.y, p.z + u * d1.z};
    }
}

} // namespace

void Tri_NormalF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz) {
    bool degenerate;
    Out(Normal(p1, p2, p3, &degenerate), nx, ny, nz);
}
void Tri_Normal(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz) {
    bool degenerate;
    Out(Normal(p1, p2, p3, &degenerate), nx, ny, nz);
}
bool Tri_NormalCheckedF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz) {
    bool degenerate;
    Out(Normal(p1, p2, p3, &degenerate), nx, ny, nz);
    return !degenerate;
}
bool Tri_NormalChecked(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz) {
    bool degenerate;
    Out(Normal(p1, p2, p3, &degenerate), nx, ny, nz);
    return !degenerate;
}
bool Tri_UnitNormalF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz) {
    return UnitNormal(p1, p2, p3, nx, ny, nz);
}
bool Tri_UnitNormal(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz) {
    return UnitNormal(p1, p2, p3, nx, ny, nz);
}
void Tri_PlaneF(const Point3f* p1, const Point3f* p2, const Point3f* p3, double* nx, double* ny, double* nz, double* d) {
    Plane(p1, p2, p3, nx, ny, nz, d);
}
void Tri_Plane(const Point3d* p1, const Point3d* p2, const Point3d* p3, double* nx, double* ny, double* nz, double* d) {
    Plane(p1, p2, p3, nx, ny, nz, d);
}

double Area_Triangle2d(double x1, double y1, double x2, double y2, double x3, double y3) {
    return 0.5 * std::fabs(TwiceSignedArea2d(x1, y1, x2, y2, x3, y3));
}

double Area_Quad2d(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    return 0.5 * (std::fabs(TwiceSignedArea2d(x1, y1, x2, y2, x3, y3)) + std::fabs(TwiceSignedArea2d(x1, y1, x3, y3, x4, y4)));
}

double Area_TriangleXYZ(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3) {
    V3 p3 = {x3, y3, z3};
    V3 s = Cross(Sub({x1, y1, z1}, p3), Sub({x2, y2, z2}, p3));
    return 0.5 * std::fabs(ComponentSum(s));
}

double Area_QuadXYZ(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
                    double x4, double y4, double z4) {
    V3 p3 = {x3, y3, z3};
    V3 a = Sub({x1, y1, z1}, p3);
    V3 s = Cross(a, Sub({x2, y2, z2}, p3));
    V3 t = Cross(a, Sub({x4, y4, z4}, p3));
    return 0.5 * (std::fabs(ComponentSum(s)) + std::fabs(ComponentSum(t)));
}

void Line_ClosestApproach(double* px, double* py, double* pz, double d1x, double d1y, double d1z, double max1,
                          double qx, double qy, double qz, double d2x, double d2y, double d2z) {
    V3 p = Approach({*px, *py, *pz}, {d1x, d1y, d1z}, max1, {qx, qy, qz}, {d2x, d2y, d2z});
    *px = p.x; *py = p.y; *pz = p.z;
}

void Seg_ClosestPoints(double* px, double* py, double* pz, double d1x, double d1y, double d1z, double max1,
                       double* qx, double* qy, double* qz, double d2x, double d2y, double d2z, double max2) {
    V3 p = {*px, *py, *pz}, q = {*qx, *qy, *qz};
    ClosestPoints(p, {d1x, d1y, d1z}, max1, q, {d2x, d2y, d2z}, max2);
    *px = p.x; *py = p.y; *pz = p.z;
    *qx = q.x; *qy = q.y; *qz = q.z;
}

double Seg_Distance(double px, double py, double pz, double d1x, double d1y, double d1z, double max1,
                    double qx, double qy, double qz, double d2x, double d2y, double d2z, double max2) {
    V3 p = {px, py, pz}, q = {qx, qy, qz};
    ClosestPoints(p, {d1x, d1y, d1z}, max1, q, {d2x, d2y, d2z}, max2);
    V3 d = Sub(p, q);
    return std::sqrt(Dot(d, d));
}
