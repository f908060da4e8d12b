// The M3D_ matrices, Euler orders, vectors, plane and line tests, Extent and w,x,y,z quaternions.
#include "util/M3D.h"

#include "util/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace {

const double kPi = 3.141592653589793;

void ExpectMatNear(const M3D_Matrix a, const M3D_Matrix b, double tolerance = 1e-12) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], b[i][j], tolerance) << "entry " << i << j;
}

void WriteMatrix(std::ostream& out, const M3D_Matrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out << ' ' << m[i][j];
}

TEST(M3DMatrix, EulerOrdersBuildAndExtractAsTheReference) {
    mathtest::TempFolder folder;
    std::string file = folder.File("euler.txt");
    std::ofstream out(file);
    out.precision(17);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> side(-kPi * 0.999, kPi * 0.999);
    std::uniform_real_distribution<double> middle(-kPi / 2 * 0.999, kPi / 2 * 0.999);
    std::uniform_real_distribution<double> repeated(0.001, kPi * 0.999);
    for (int16_t code = 1; code <= 12; ++code) {
        for (int n = 0; n < 100; ++n) {
            double angles[3] = {side(random), side(random), side(random)};
            int middleSlot[13] = {0, 1, 2, 0, 2, 0, 1, 1, 2, 0, 2, 0, 1};
            angles[middleSlot[code]] = code <= 6 ? middle(random) : repeated(random);
            double m[4][4];
            M3D_MatIdentity(m);
            M3D_MatRotateEuler(m, code, angles[0], angles[1], angles[2]);
            double x, y, z;
            M3D_MatToEuler(m, code, &x, &y, &z);
            out << "euler " << code << ' ' << angles[0] << ' ' << angles[1] << ' ' << angles[2];
            WriteMatrix(out, m);
            out << ' ' << x << ' ' << y << ' ' << z << '\n';
        }
    }
    out.close();
    mathtest::ExpectReferenceAgrees(file);
}

TEST(M3DMatrix, InvertAgreesWithTheReference) {
    mathtest::TempFolder folder;
    std::string file = folder.File("invert.txt");
    std::ofstream out(file);
    out.precision(17);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(-10, 10);
    for (int n = 0; n < 500; ++n) {
        double m[4][4], inverse[4][4];
        for (auto& row : m)
            for (double& e : row) e = entry(random);
        M3D_MatInvert(m, inverse);
        out << "invert";
        WriteMatrix(out, m);
        WriteMatrix(out, inverse);
        out << '\n';
    }
    out.close();
    mathtest::ExpectReferenceAgrees(file);
}

TEST(M3DMatrix, EulerCodesMatchTheProductOfSingleRotations) {
    double a = 0.3, b = -0.7, c = 1.1;
    double single[4][4], euler[4][4];
    M3D_MatIdentity(single);
    M3D_MatRotateX(single, a);
    M3D_MatRotateY(single, b);
    M3D_MatRotateZ(single, c);
    M3D_MatIdentity(euler);
    M3D_MatRotateEuler(euler, 1, a, b, c);
    ExpectMatNear(euler, single);

    M3D_MatIdentity(single);
    M3D_MatRotateX(single, a);
    M3D_MatRotateY(single, b);
    M3D_MatRotateX(single, c);
    M3D_MatIdentity(euler);
    M3D_MatRotateEuler(euler, 7, a, b, c);
    ExpectMatNear(euler, single);

    double unchanged[4][4];
    M3D_MatIdentity(unchanged);
    M3D_MatRotateEuler(unchanged, 13, a, b, c);
    EXPECT_TRUE(M3D_MatIsIdentity(unchanged));
}

TEST(M3DMatrix, EulerExtractionUsesTheSinglePrecisionDegreeFactor) {
    double m[4][4], x, y, z;
    M3D_MatIdentity(m);
    M3D_MatRotateY(m, 30 * 0.017453292519943295);
    M3D_MatToEuler(m, 1, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(y, 30 * 0.017453292519943295 * 57.295780181884766);
    EXPECT_NE(y, 30.0);   // the factor is not the double 180/pi

    M3D_MatIdentity(m);
    M3D_MatRotateX(m, 40 * 0.017453292519943295);   // middle angle 0 for code 7: degenerate
    M3D_MatToEuler(m, 7, &x, &y, &z);
    EXPECT_NEAR(x, 40, 1e-5);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
}

TEST(M3DMatrix, Atan2FollowsItsOwnQuadrantRules) {
    EXPECT_EQ(M3D_Atan2(0, -1), -kPi);
    EXPECT_EQ(M3D_Atan2(0, 0), 0);
    EXPECT_EQ(M3D_Atan2(-2, 0), -kPi / 2);
    EXPECT_EQ(M3D_Atan2(2, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(M3D_Atan2(1, -1), 3 * kPi / 4);
}

TEST(M3DMatrix, FlipScaleAndEquality) {
    double m[4][4], original[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = original[i][j] = i * 4 + j + 1;
    M3D_MatFlipAxes(m, 6);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], j == 2 ? -original[i][j] : original[i][j]);
    M3D_MatFlipAxes(m, 1);
    EXPECT_EQ(m[3][0], original[3][1]);
    EXPECT_EQ(m[3][1], original[3][0]);

    M3D_MatIdentity(m);
    M3D_MatScale(m, 0, 2, 1);
    EXPECT_EQ(m[0][0], 1e-16);
    EXPECT_EQ(m[1][1], 2);

    double a[4][4], b[4][4];
    M3D_MatIdentity(a);
    M3D_MatIdentity(b);
    b[2][3] = 1e-7;
    EXPECT_TRUE(M3D_MatEqual(a, b));
    b[2][3] = 2e-6;
    EXPECT_FALSE(M3D_MatEqual(a, b));
}

TEST(M3DMatrix, InvertPivotsOnTheEarlierRowOfEqualRatios) {
    // Column 0 has the scaled ratio 1 in rows 0 and 1; pivoting on row 0 keeps the result exact.
    double m[4][4] = {{2, 1, 0, 0}, {4, 3, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double inverse[4][4], product[4][4];
    M3D_MatInvert(m, inverse);
    M3D_MatMultiply(m, inverse, product);
    EXPECT_TRUE(M3D_MatIsIdentity(product));
    M3D_MatInvert(m, m);   // in place
    ExpectMatNear(m, inverse, 0);
}

TEST(M3DMatrix, DecomposeKeepsARightHandedRotation) {
    double m[4][4];
    M3D_MatIdentity(m);
    M3D_MatScale(m, 2, 3, -4);   // scale first, then the rotation: the rows carry the scales
    M3D_MatRotateEuler(m, 1, 0.2, 0.4, -0.3);
    double sx, sy, sz, a, b, c;
    M3D_MatDecompose(m, &sx, &sy, &sz, &a, &b, &c);
    EXPECT_LT(sx * sy * sz, 0);
    EXPECT_NEAR(std::fabs(sx), 2, 1e-12);
    EXPECT_NEAR(std::fabs(sy), 3, 1e-12);
    EXPECT_NEAR(std::fabs(sz), 4, 1e-12);
    EXPECT_NEAR(M3D_MatDeterminant3(m), 1, 1e-12);
}

TEST(M3DMatrix, AxisAngleSignsAndInverse) {
    double axis[3] = {0, 0, 1}, row[4][4], column[4][4], rz[4][4];
    M3D_MatAxisAngleRow(axis, 0.5, row);
    M3D_MatIdentity(rz);
    M3D_MatRotateZ(rz, 0.5);
    ExpectMatNear(row, rz);
    M3D_MatAxisAngle(column, 0, 0, 1, 0.5);   // minus the angle in the row convention
    M3D_MatIdentity(rz);
    M3D_MatRotateZ(rz, -0.5);
    ExpectMatNear(column, rz);

    double back[3], angle;
    M3D_MatToAxisAngle(row, back, &angle);
    EXPECT_NEAR(angle, 0.5, 1e-12);
    EXPECT_NEAR(back[2], 1, 1e-12);

    double identity[4][4];
    M3D_MatIdentity(identity);
    M3D_MatToAxisAngle(identity, back, &angle);
    EXPECT_EQ(angle, 0);
    EXPECT_NEAR(back[1], 0.4472135954999579, 1e-15);
    EXPECT_NEAR(back[2], 0.8944271909999159, 1e-15);
}

TEST(M3DMatrix, LookAtTakesTheEyeToTheOriginLookingDownMinusZ) {
    double m[4][4];
    M3D_MatLookAt(m, 1, 2, 3, 0, 0, -1, 0, 1, 0);
    double p[3] = {1, 2, 3};
    M3D_TransformPoint(m, p);
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 0, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-12);
    double ahead[3] = {1, 2, -7};
    M3D_TransformPoint(m, ahead);
    EXPECT_NEAR(ahead[2], -10, 1e-12);

    double px, py, pz, bx, by, bz, ux, uy, uz;
    M3D_MatGetViewFrame(m, &px, &py, &pz, &bx, &by, &bz, &ux, &uy, &uz);
    EXPECT_NEAR(px, 1, 1e-12);
    EXPECT_NEAR(py, 2, 1e-12);
    EXPECT_NEAR(pz, 3, 1e-12);
}

TEST(M3DVector, NormalizePlanesAndLines) {
    double v[3] = {0, 0, 0};
    EXPECT_EQ(M3D_VecNormalize(v), 0);
    double w[3] = {3, 0, 4};
    EXPECT_EQ(M3D_VecNormalize(w), 5);
    EXPECT_DOUBLE_EQ(w[0], 0.6);
    EXPECT_DOUBLE_EQ(w[2], 0.8);

    double p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {2, 0, 0}, p4[3] = {1, 1, 0}, n[3], d;
    EXPECT_FALSE(M3D_PlaneFromPoints(p1, p2, p3, n, &d));
    EXPECT_EQ(n[2], 1);
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(M3D_PlaneFromPoints(p1, p2, p4, n, &d));
    EXPECT_EQ(n[2], 1);

    double dir[3] = {0, 0, -1}, p0[3] = {5, 5, 5}, up[3] = {0, 0, 1}, out[3];
    M3D_LinePlaneIntersect(dir, p0, up, p1, out);   // against the normal: p0 comes back
    EXPECT_TRUE(M3D_VecEqual(out, p0));
    double down[3] = {0, 0, 1}, below[3] = {5, 5, -5};
    M3D_LinePlaneIntersect(down, below, up, p1, out);
    EXPECT_EQ(out[2], 0);

    double on[3] = {3, 0, 0}, xAxis[3] = {1, 0, 0};
    EXPECT_EQ(M3D_PointLineDistance(on, p1, xAxis), 0);
    double off[3] = {3, 4, 0};
    EXPECT_DOUBLE_EQ(M3D_PointLineDistance(off, p1, xAxis), 4);
    M3D_ClosestPointOnLine(off, p1, xAxis, out);
    EXPECT_DOUBLE_EQ(out[0], 3);
    double yAxis[3] = {0, 1, 0}, lifted[3] = {0, 0, 2};
    EXPECT_DOUBLE_EQ(M3D_LineLineDistance(p1, lifted, xAxis, yAxis), 2);
}

TEST(M3DExtent, CollectsOnlyItsDimension) {
    Extent extent(2);
    double x = 99, y = 99, z = 99, r;
    extent.GetMin(&x, &y, &z);
    EXPECT_EQ(x, 99);   // empty: outputs untouched
    extent.Add(1, 5, 9);
    extent.Add(-1, 7, -9);
    extent.GetMin(&x, &y, &z);
    EXPECT_EQ(x, -1); EXPECT_EQ(y, 5); EXPECT_EQ(z, 0);
    extent.GetMax(&x, &y, &z);
    EXPECT_EQ(x, 1); EXPECT_EQ(y, 7); EXPECT_EQ(z, 0);
    extent.GetSize(&x, &y, &z);
    EXPECT_EQ(x, 2); EXPECT_EQ(y, 2); EXPECT_EQ(z, 0);
    extent.GetCenterRadius(&x, &y, &z, &r);
    EXPECT_EQ(x, 0); EXPECT_EQ(y, 6); EXPECT_EQ(z, 0);
    EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));

    Extent none;
    none.Add(1, 2, 3);
    EXPECT_FALSE(none.HasPoints());
}

TEST(M3DQuat, EulerQuaternionsAndMatricesAgreeWithTheReference) {
    mathtest::TempFolder folder;
    std::string file = folder.File("quat.txt");
    std::ofstream out(file);
    out.precision(17);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    for (int16_t code = 1; code <= 6; ++code) {
        for (int n = 0; n < 50; ++n) {
            double angles[3] = {angle(random), angle(random), angle(random)};
            double q[4], fromQuat[4][4], fromEuler[4][4];
            M3D_QuatFromEuler(code, q, angles);
            out << "quat_euler " << code << ' ' << angles[0] << ' ' << angles[1] << ' ' << angles[2] << ' '
                << q[0] << ' ' << q[1] << ' ' << q[2] << ' ' << q[3] << '\n';
            M3D_QuatToMatrix(q, fromQuat);
            M3D_MatIdentity(fromEuler);
            M3D_MatRotateEuler(fromEuler, code, angles[0], angles[1], angles[2]);
            ExpectMatNear(fromQuat, fromEuler, 1e-12);
            double back[4];
            M3D_MatToQuat(fromQuat, back);
            double sign = q[0] < 0 ? -1 : 1;
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], sign * q[i], 1e-9);
        }
    }
    out.close();
    mathtest::ExpectReferenceAgrees(file);
}

TEST(M3DQuat, SpecialCases) {
    double q[4], angles[3] = {0.1, 0.2, 0.3};
    M3D_QuatFromEuler(0, q, angles);
    EXPECT_EQ(q[0], 1); EXPECT_EQ(q[1], 0);
    M3D_QuatFromEuler(7, q, angles);
    EXPECT_EQ(q[0], 1); EXPECT_EQ(q[3], 0);

    double m[4][4];
    M3D_MatIdentity(m);
    M3D_MatRotateX(m, kPi);
    m[1][1] = m[2][2] = -1;   // exactly a half turn
    m[1][2] = m[2][1] = 0;
    M3D_MatToQuat(m, q);
    EXPECT_EQ(q[0], 0); EXPECT_EQ(q[1], 1); EXPECT_EQ(q[2], 0); EXPECT_EQ(q[3], 0);
    M3D_MatIdentity(m);
    M3D_MatToQuat(m, q);
    EXPECT_EQ(q[0], 1); EXPECT_EQ(q[1], 0);

    double a[4] = {1, 2, 3, 4};
    M3D_QuatMultiply(a, a, a);   // in place
    EXPECT_EQ(a[0], 1 - 4 - 9 - 16);
    EXPECT_EQ(a[1], 4);
}

} // namespace
