// Typed matrices (four kinds), their rotations and inversion, and the x,y,z,w quaternion.
#include "util/Mat.h"

#include "util/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace {

const double kPi = 3.141592653589793;

template <class K> void ExpectKindNear(const K& a, const K& b, double tolerance) {
    constexpr int n = sizeof(a.m) / sizeof(a.m[0]);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "entry " << i << j;
}

TEST(MatKinds, ScaleReplacesTinyFactorsInEveryRow) {
    Mat44d m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = 1;
    Mat44d_Scale(&m, 0, 2, -1e-12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.m[i][0], 1e-10);
        EXPECT_EQ(m.m[i][1], 2);
        EXPECT_EQ(m.m[i][2], -1e-10);
        EXPECT_EQ(m.m[i][3], 1);
    }
}

TEST(MatKinds, TranslateShearAndMirror) {
    Mat44d m;
    Mat44d_Identity(&m);
    Mat44d_Translate(&m, 1, 2, 3);
    EXPECT_EQ(m.m[3][0], 1); EXPECT_EQ(m.m[3][1], 2); EXPECT_EQ(m.m[3][2], 3); EXPECT_EQ(m.m[3][3], 1);
    EXPECT_EQ(m.m[0][0], 1); EXPECT_EQ(m.m[0][1], 0);

    Mat33f f;
    Mat33f_Identity(&f);
    Mat33f_ShearXYByZ(&f, 0.5f);
    EXPECT_EQ(f.m[2][0], 0.5f); EXPECT_EQ(f.m[2][1], 0.5f); EXPECT_EQ(f.m[0][0], 1);
    Mat33f_MirrorY(&f);
    EXPECT_EQ(f.m[2][1], -0.5f); EXPECT_EQ(f.m[1][1], -1);
    EXPECT_FALSE(Mat33f_IsRightHanded(&f));
}

TEST(MatKinds, IdentityAndNullTestsUseTheirOwnTolerances) {
    Mat44f f;
    Mat44f_Identity(&f);
    f.m[0][1] = 1e-20f;
    EXPECT_TRUE(Mat44f_IsIdentity(&f));
    f.m[3][3] = 0.9999999f;
    EXPECT_FALSE(Mat44f_IsIdentity(&f));
    Mat44d d;
    Mat44d_Identity(&d);
    d.m[1][2] = 1e-17;
    EXPECT_TRUE(Mat44d_IsIdentity(&d));
    d.m[1][2] = 1e-15;
    EXPECT_FALSE(Mat44d_IsIdentity(&d));

    Mat33d n = {{{1, 0, 0}, {0, -1, 0}, {0, 0, 0}}};
    EXPECT_TRUE(Mat33d_LinearSumIsNull(&n));
    n.m[2][2] = 1;
    EXPECT_FALSE(Mat33d_LinearSumIsNull(&n));
}

TEST(MatKinds, NormalizeRowsTreatsEachRowAlone) {
    Mat33d m = {{{3, 0, 4}, {0, 0, 0}, {0, 1, 0}}};
    Mat33d_NormalizeRows(&m);
    EXPECT_DOUBLE_EQ(m.m[0][0], 0.6);
    EXPECT_DOUBLE_EQ(m.m[0][2], 0.8);
    EXPECT_EQ(m.m[1][0], 1); EXPECT_EQ(m.m[1][1], 0); EXPECT_EQ(m.m[1][2], 0);
    EXPECT_EQ(m.m[2][1], 1);
}

TEST(MatKinds, PointTransforms) {
    Mat44d m;
    Mat44d_Identity(&m);
    m.m[3][3] = 2;
    double x = 2, y = 4, z = 6;
    Mat44d_ProjectXYZ(&x, &y, &z, &m);
    EXPECT_EQ(x, 1); EXPECT_EQ(y, 2); EXPECT_EQ(z, 3);
    for (auto& row : m.m) row[3] = 0;
    Mat44d_ProjectXYZ(&x, &y, &z, &m);
    EXPECT_EQ(x, 0); EXPECT_EQ(y, 0); EXPECT_EQ(z, 0);

    Mat44d_Identity(&m);
    Mat44d_RotateNormalXYZ(&x, &y, &z, &m);
    EXPECT_EQ(z, 1);

    Mat44d_Identity(&m);
    Mat44d_Translate(&m, 1, 2, 3);
    Point3f p = {1, 1, 1};
    Mat44d_TransformPoint3f(&p, &m);
    EXPECT_EQ(p.x, 2); EXPECT_EQ(p.y, 3); EXPECT_EQ(p.z, 4);
}

TEST(MatVectors, FallbacksAndRotation) {
    float fx = 0.0005f, fy = 0, fz = 0;
    EXPECT_FALSE(V3f_NormalizeChecked(&fx, &fy, &fz));
    EXPECT_EQ(fx, 0.0005f);
    V3f_Normalize(&fx, &fy, &fz);
    EXPECT_EQ(fx, 1);
    double x = 0, y = 0;
    V2d_Normalize(&x, &y);
    EXPECT_EQ(x, 0); EXPECT_EQ(y, 1);
    x = 1; y = 0;
    V2d_Rotate(1, 0, &x, &y);
    EXPECT_EQ(x, 0); EXPECT_EQ(y, 1);
    EXPECT_EQ(Num_Sign(-0.0), 1);
    EXPECT_EQ(Num_Sign(-1e-300), -1);
    EXPECT_TRUE(Num_IsNegligibleF(1e-17f));
    EXPECT_FALSE(Num_IsNegligibleF(1e-15f));
}

TEST(MatRotations, PrincipalAxesAxisAngleAndAlign) {
    Mat44d m;
    Mat44d_Identity(&m);
    Mat44d_RotateZ(&m, 1, 0);
    EXPECT_EQ(m.m[0][1], 1);
    EXPECT_EQ(m.m[1][0], -1);

    Mat44d axis, z;
    Mat44d_Identity(&axis);
    Mat44d_RotateAxis(&axis, 0, 0, 2, 0.7);
    Mat44d_Identity(&z);
    Mat44d_RotateZ(&z, std::sin(0.7), std::cos(0.7));
    ExpectKindNear(axis, z, 1e-15);
    Mat44d_RotateAxis(&z, 0, 0, 0, 0.7);   // zero axis: unchanged
    ExpectKindNear(axis, z, 1e-15);

    Mat44d_Identity(&m);
    Mat44d_AlignZ(&m, 1, 0, 0);
    Mat44d expected = {{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    ExpectKindNear(m, expected, 0);
    Mat44d_Identity(&m);
    Mat44d_AlignZ(&m, 0, 0, 5);
    EXPECT_TRUE(Mat44d_IsIdentity(&m));
    Mat44d_AlignZ(&m, 0.001, 0, 1);   // first axis from (dz, 0, -dx): still a proper rotation
    EXPECT_TRUE(Mat44d_IsRightHanded(&m));
    EXPECT_NEAR(m.m[2][2], 1 / std::sqrt(1 + 1e-6), 1e-15);
}

TEST(MatRotations, ToEulerXYZ) {
    Mat44d m;
    Mat44d_Identity(&m);
    Mat44d_RotateX(&m, std::sin(0.3), std::cos(0.3));
    Mat44d_RotateY(&m, std::sin(0.2), std::cos(0.2));
    Mat44d_RotateZ(&m, std::sin(0.1), std::cos(0.1));
    double x, y, z;
    Mat44d_ToEulerXYZ(&m, &x, &y, &z);
    EXPECT_NEAR(x, 0.3, 1e-12); EXPECT_NEAR(y, 0.2, 1e-12); EXPECT_NEAR(z, 0.1, 1e-12);

    Mat44d_Identity(&m);
    Mat44d_RotateX(&m, std::sin(0.5), std::cos(0.5));
    Mat44d_RotateY(&m, 1, 0);
    Mat44d_ToEulerXYZ(&m, &x, &y, &z);
    EXPECT_NEAR(x, 0.5, 1e-12); EXPECT_NEAR(y, kPi / 2, 1e-12); EXPECT_EQ(z, 0);
}

TEST(MatInvert, TablesOfKnownInverses) {
    Mat44d m = {{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}}}, inverse;
    Mat44d_Invert(&inverse, m);
    Mat44d expected = {{{0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, 1}}};
    ExpectKindNear(inverse, expected, 0);

    Mat44d rt;
    Mat44d_Identity(&rt);
    Mat44d_RotateY(&rt, std::sin(0.4), std::cos(0.4));
    Mat44d_Translate(&rt, 1, 2, 3);
    Mat44d_Invert(&inverse, rt);
    Mat44d product = rt;
    Mat44d_PostMultiply(&product, &inverse);
    Mat44d identity;
    Mat44d_Identity(&identity);
    ExpectKindNear(product, identity, 1e-15);
    Mat44d_Invert(&rt, rt);   // in place
    ExpectKindNear(rt, inverse, 0);

    Mat33d rotation;
    Mat33d_Identity(&rotation);
    Mat33d_RotateAxis(&rotation, 1, 2, 3, 0.8);
    Mat33d normals = rotation;
    Mat33d_InvertTranspose(&normals);
    ExpectKindNear(normals, rotation, 1e-15);
}

TEST(MatInvert, ScaledPivotPrefersTheRelativelyLargerEntry) {
    // Equal entries in column 0, but row 1 is far larger relative to its own row: pivoting on
    // row 0 would lose inverse(0, 0) entirely in single precision.
    Mat33f m = {{{1, 1e8f, 0}, {1, 1, 0}, {0, 0, 1}}};
    Mat33f inverse;
    Mat33f_Invert(&inverse, m);
    EXPECT_NEAR(inverse.m[0][0], -1e-8, 1e-14);
    EXPECT_NEAR(inverse.m[1][0], 1e-8, 1e-14);
    EXPECT_NEAR(inverse.m[0][1], 1, 1e-6);
}

TEST(MatInvert, AllKindsAgreeWithTheReference) {
    mathtest::TempFolder folder;
    std::string file = folder.File("invert3.txt");
    std::ofstream out(file);
    out.precision(17);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> entry(-5, 5);
    for (int n = 0; n < 200; ++n) {
        Mat33d d;
        Mat33f f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) f.m[i][j] = float(d.m[i][j] = entry(random));
        if (std::fabs(Mat33d_Determinant(&d)) < 1) continue;   // keep the float kind well conditioned
        Mat33d di;
        Mat33f fi;
        Mat33d_Invert(&di, d);
        Mat33f_Invert(&fi, f);
        out << "invert3";
        for (auto& row : d.m) for (double e : row) out << ' ' << e;
        for (auto& row : di.m) for (double e : row) out << ' ' << e;
        out << " 1e-9\ninvert3";
        for (auto& row : f.m) for (float e : row) out << ' ' << e;
        for (auto& row : fi.m) for (float e : row) out << ' ' << e;
        out << " 1e-4\n";
        Mat44f g;
        Mat44f_Identity(&g);
        for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) g.m[i][j] = f.m[i][j];
        Mat44f gi;
        Mat44f_Invert(&gi, g);
        for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) EXPECT_NEAR(gi.m[i][j], fi.m[i][j], 1e-4);
    }
    out.close();
    mathtest::ExpectReferenceAgrees(file);
}

Quat RandomUnit(std::mt19937& random) {
    std::normal_distribution<double> normal;
    Quat q = {normal(random), normal(random), normal(random), normal(random)};
    Quat_Normalize(&q, &q);
    return q;
}

TEST(MatQuat, ProductsMatricesAndSlerpAgreeWithTheReference) {
    mathtest::TempFolder folder;
    std::string file = folder.File("quat.txt");
    std::ofstream out(file);
    out.precision(17);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> unit(0.01, 0.99);
    auto write = [&](const Quat& q) { out << ' ' << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w; };
    for (int n = 0; n < 200; ++n) {
        Quat a = RandomUnit(random), b = RandomUnit(random), ab;
        Quat_Multiply(&a, &b, &ab);
        out << "quat_multiply"; write(a); write(b); write(ab); out << '\n';
        Mat44d m;
        Quat_ToMat44d(&a, &m);
        out << "quat_matrix"; write(a);
        for (auto& row : m.m) for (double e : row) out << ' ' << e;
        out << '\n';
        Quat back;
        Quat_FromMat44d(&m, &back);
        double sign = a.w < 0 ? -1 : 1;
        EXPECT_NEAR(back.x, sign * a.x, 1e-9);
        EXPECT_NEAR(back.w, sign * a.w, 1e-9);
        Mat44d columns, transposed;
        Quat_ToMat44dColumns(&a, &columns);
        Mat44d_Transpose(&transposed, m);
        ExpectKindNear(columns, transposed, 1e-12);
        if (Quat_Dot(&a, &b) < 0) Quat_Scale(-1, &b, &b);
        double t = unit(random);
        Quat s;
        Quat_Slerp(t, &a, &b, &s);
        out << "slerp " << t; write(a); write(b); write(s); out << '\n';
    }
    out.close();
    mathtest::ExpectReferenceAgrees(file);
}

TEST(MatQuat, EdgeCases) {
    Quat a = {0.5, -0.5, 0.5, 0.5}, b = {-0.4, 0.5, 0.1, 0.2}, out;   // a is a unit quaternion
    Quat_Slerp(-1, &a, &b, &out);
    EXPECT_EQ(out.x, a.x);
    Quat_Slerp(2, &a, &b, &out);
    EXPECT_EQ(out.x, b.x);
    Quat_Slerp(0.3, &a, &a, &out);   // linear branch
    EXPECT_DOUBLE_EQ(out.y, a.y);
    Quat minusA = {-a.x, -a.y, -a.z, -a.w};
    Quat_Slerp(0.25, &a, &minusA, &out);
    double k0 = std::sin(0.25 * kPi), k1 = std::sin(0.25 * kPi);
    EXPECT_DOUBLE_EQ(out.x, k0 * a.x - k1 * a.y);
    EXPECT_DOUBLE_EQ(out.w, k0 * a.w + k1 * a.z);

    Quat tiny = {0, 0, 0.0001, 0};
    Quat_Normalize(&tiny, &out);
    EXPECT_EQ(out.w, 1); EXPECT_EQ(out.z, 0);

    Quat p = {0, 0, 0, 1}, q = {0, 0, 0, -1};
    Quat_Bisect(&p, &q, &out);
    EXPECT_EQ(out.x, 0); EXPECT_EQ(out.y, 0); EXPECT_EQ(out.z, -1); EXPECT_EQ(out.w, 0);

    Point3d zero = {0, 0, 0};
    Quat_Exp(&zero, &out);
    EXPECT_EQ(out.w, 1);
    Quat_Log(&p, &out);
    EXPECT_EQ(out.x, 0); EXPECT_EQ(out.w, 0);

    Mat44d m;
    Mat44d_Identity(&m);
    Quat_FromMat44d(&m, &out);
    EXPECT_EQ(out.w, 1); EXPECT_EQ(out.x, 0);
    Mat44d half = {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    Quat_FromMat44d(&half, &out);
    EXPECT_EQ(out.x, 1); EXPECT_EQ(out.w, 0);

    Quat zeroQ = {0, 0, 0, 0}, two = {0, 0, 0, 2};
    Quat_ToMat44dColumns(&zeroQ, &m);
    EXPECT_TRUE(Mat44d_IsIdentity(&m));
    Quat_ToMat44dColumns(&two, &m);
    EXPECT_TRUE(Mat44d_IsIdentity(&m));
}

TEST(MatQuat, SplineRunsFromKeyToKeyAndSquareRootSquares) {
    std::mt19937 random(2);
    Quat q0 = RandomUnit(random), q1 = RandomUnit(random), q2 = RandomUnit(random), q3 = RandomUnit(random);
    Quat out;
    Quat_Spline(0, &q0, &q1, &q2, &q3, &out);
    EXPECT_EQ(out.x, q1.x);
    Quat_Spline(1, &q0, &q1, &q2, &q3, &out);
    EXPECT_EQ(out.x, q2.x);
    Quat_Spline(0.5, &q0, &q1, &q2, &q3, &out);
    EXPECT_NEAR(Quat_Dot(&out, &out), 1, 1e-12);

    Quat root, square;
    Quat_Sqrt(&q1, &root);
    Quat_Multiply(&root, &root, &square);
    EXPECT_NEAR(square.x, q1.x, 1e-12);
    EXPECT_NEAR(square.w, q1.w, 1e-12);
    Mat44d m;
    Quat_ToMat44d(&q1, &m);
    Quat largest;
    Quat_FromMat44dLargest(&m, &largest);
    double sign = q1.w < 0 ? -1 : 1;
    EXPECT_NEAR(largest.y, sign * q1.y, 1e-12);
}

} // namespace
