// Triangle normals, planes, areas and closest approach of segments.
#include "util/Triangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Triangle, NormalsAndPlanes) {
    Point3d a = {0, 0, 0}, b = {1, 0, 0}, c = {1, 1, 0};
    double nx, ny, nz, d;
    Tri_Normal(&a, &b, &c, &nx, &ny, &nz);
    EXPECT_EQ(nx, 0); EXPECT_EQ(ny, 0); EXPECT_EQ(nz, 1);

    Point3f p = {0, 0, 5}, q = {1, 0, 5}, r = {0, 1, 5};
    Tri_PlaneF(&p, &q, &r, &nx, &ny, &nz, &d);
    EXPECT_EQ(nz, 1); EXPECT_EQ(d, -5);
    Point3f u = {1, 1, 1}, v = {2, 2, 2}, w = {3, 3, 3};
    Tri_PlaneF(&u, &v, &w, &nx, &ny, &nz, &d);
    EXPECT_EQ(nx, 0); EXPECT_EQ(ny, 0); EXPECT_EQ(nz, 1); EXPECT_EQ(d, -1);
}

TEST(Triangle, DegeneracyDependsOnSize) {
    struct Case { double scale; bool regular; };
    const Case cases[] = {{1, false}, {1000, true}};
    for (const Case& k : cases) {
        Point3d a = {0, 0, 0}, b = {k.scale, 0, 0}, c = {2 * k.scale, 1e-7 * k.scale, 0};
        double nx, ny, nz;
        EXPECT_EQ(Tri_NormalChecked(&a, &b, &c, &nx, &ny, &nz), k.regular) << k.scale;
        double ux, uy, uz;
        EXPECT_EQ(Tri_UnitNormal(&a, &b, &c, &ux, &uy, &uz), k.regular);
        if (!k.regular) EXPECT_EQ(uz, nz);   // left as computed
        else EXPECT_DOUBLE_EQ(uz, 1);
    }
}

TEST(Triangle, Areas) {
    EXPECT_EQ(Area_Triangle2d(0, 0, 2, 0, 0, 2), 2);
    EXPECT_EQ(Area_Quad2d(0, 0, 2, 0, 2, 2, 0, 2), 4);
    // The space form adds the cross product's components: 1.5 where the true area is sqrt(3)/2.
    EXPECT_EQ(Area_TriangleXYZ(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.5);
    EXPECT_EQ(Area_TriangleXYZ(0, 0, 0, 2, 0, 0, 0, 2, 0), 2);
    EXPECT_EQ(Area_QuadXYZ(0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0), 4);
}

TEST(Triangle, ClosestPointsOfSegments) {
    struct Case { double max2; double px, qy; };
    const Case cases[] = {{2, 1, 0}, {0.5, 1, -0.5}};
    for (const Case& k : cases) {
        double px = 0, py = 0, pz = 0, qx = 1, qy = -1, qz = 1;
        Seg_ClosestPoints(&px, &py, &pz, 1, 0, 0, 2, &qx, &qy, &qz, 0, 1, 0, k.max2);
        EXPECT_DOUBLE_EQ(px, k.px);
        EXPECT_EQ(py, 0);
        EXPECT_EQ(qx, 1);
        EXPECT_DOUBLE_EQ(qy, k.qy);
        EXPECT_EQ(qz, 1);
    }
    EXPECT_DOUBLE_EQ(Seg_Distance(0, 0, 0, 1, 0, 0, 2, 1, -1, 1, 0, 1, 0, 2), 1);

    // Parallel segments: P stays, Q is still clamped to its segment.
    double px = 0, py = 0, pz = 0, qx = 0, qy = 1, qz = 0;
    Seg_ClosestPoints(&px, &py, &pz, 1, 0, 0, 5, &qx, &qy, &qz, 1, 0, 0, 2);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(qx, 0);

    double lx = 0, ly = 0, lz = 0;
    Line_ClosestApproach(&lx, &ly, &lz, 1, 0, 0, 10, 3, -1, 1, 0, 1, 0);
    EXPECT_DOUBLE_EQ(lx, 3);
    lx = 0;
    Line_ClosestApproach(&lx, &ly, &lz, 1, 0, 0, 10, -3, -1, 1, 0, 1, 0);   // behind: no move
    EXPECT_EQ(lx, 0);
}

} // namespace
