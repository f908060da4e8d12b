// Vectors and matrices: normalising, angles, major axes, inversion, pre-transforms and products.
#include "framework/tarvik/GeoVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

void ExpectNear(const Geo_Matrix4& a, const Geo_Matrix4& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

TEST(GeoVector, NormalizeLeavesTinyVectorsAlone) {
    Geo_Vector3 tiny(1e-6, 0, 0);
    tiny.Normalize();
    EXPECT_EQ(tiny.x, 1e-6);
    Geo_Vector3 v(0, 3, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.y, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    Geo_Vector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero.LengthSquared(), 0);   // no NaN
}

TEST(GeoVector, AnglesAndAxes) {
    Geo_Vector3 v(1, 2, 3);
    EXPECT_EQ(v.AngleTo(Geo_Scaled(v, -1)), 3.141592653589793);
    EXPECT_EQ(v.AngleTo(Geo_ZeroVector), 0);
    EXPECT_EQ(v.AngleTo(Geo_Scaled(v, 2)), 0);
    EXPECT_DOUBLE_EQ(Geo_UnitX.AngleTo(Geo_UnitY), M_PI / 2);
    struct Case { Geo_Vector3 v; int axis; } cases[] = {
        {{1, -1, 0}, 1}, {{0, 2, -2}, 2}, {{3, 1, 2}, 0}, {{-3, 1, 3}, 2}, {{0, 0, 0}, 2}, {{0, -5, 1}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.MajorAxis(), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
    Geo_Vector3 cross = Geo_UnitX.Cross(Geo_UnitY);
    EXPECT_EQ(cross.z, 1);
    EXPECT_TRUE(Geo_IsParallel(Geo_Vector3(1, 2, 3), Geo_Vector3(-2, -4, -6)));
    EXPECT_FALSE(Geo_IsParallel(Geo_Vector3(1, 2, 3), Geo_Vector3(1, 2, 3.1)));
    EXPECT_FALSE(Geo_IsParallel(Geo_ZeroVector, Geo_UnitX));
}

TEST(GeoMatrix, InvertsTranslationsAndGeneralAffineMatrices) {
    Geo_Matrix4 t;
    t.m[3][0] = 1;
    t.m[3][1] = 2;
    t.m[3][2] = 3;
    t.Invert();
    double x, y, z;
    Geo_GetTranslation(t, x, y, z);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, -3);

    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-2, 2);
    for (int i = 0; i < 50; ++i) {
        Geo_Matrix4 a;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) a.m[r][c] = value(random);
        Geo_Matrix4 inverse = a;
        inverse.Invert();
        ExpectNear(Geo_Product(a, inverse), Geo_Identity, 1e-9);
    }
}

TEST(GeoMatrix, SingularMatrixCompletesWithoutAnInverse) {
    Geo_Matrix4 a;
    for (int r = 0; r < 4; ++r) a.m[r][0] = 0;
    a.m[1][1] = 2;
    Geo_Matrix4 inverse = a;
    inverse.Invert();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(inverse.m[r][c]));
    EXPECT_FALSE(Geo_Product(a, inverse).IsEqual(Geo_Identity));
}

TEST(GeoMatrix, PreTransformsAndProducts) {
    Geo_Matrix4 m;
    m.PreScale(0, 1, 1);
    EXPECT_EQ(m.m[0][0], 1e-16);
    m.PreScale(2, std::nan(""), 3);
    EXPECT_EQ(m.m[0][0], 2e-16);
    EXPECT_EQ(m.m[1][1], 1e-16);
    EXPECT_EQ(m.m[2][2], 3);

    Geo_Matrix4 r;
    r.m[0][0] = 0; r.m[0][1] = 1; r.m[1][0] = -1; r.m[1][1] = 0;   // quarter turn about z
    r.m[3][0] = 5;
    Geo_Matrix4 pre = r;
    pre.PreTranslate(1, 2, 3);
    Geo_Matrix4 translate;
    translate.m[3][0] = 1; translate.m[3][1] = 2; translate.m[3][2] = 3;
    EXPECT_TRUE(pre.IsEqual(Geo_Product(translate, r)));

    Geo_Vector3 direction(1, 0, 0);
    direction.TransformDirection(r);
    EXPECT_EQ(direction.y, 1);
    EXPECT_EQ(direction.x, 0);
    Geo_Vector3 point = Geo_TransformPoint(Geo_Vector3(1, 0, 0), r);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 1);

    Geo_Matrix4 a = r;
    a.PostMultiply(pre);
    EXPECT_TRUE(a.IsEqual(Geo_Product(r, pre)));
    EXPECT_TRUE(Geo_RotationPart(r).Row(3)[0] == 0 && Geo_TranslationPart(r).m[3][0] == 5);
    Geo_Matrix4 copy;
    Geo_CopyMatrix(r, copy);
    EXPECT_TRUE(copy.IsEqual(r));
}

TEST(GeoConstants, Values) {
    EXPECT_EQ(Geo_RadiansToDegrees, 180 / M_PI);
    EXPECT_EQ(Geo_DegreesToRadians, M_PI / 180);
    Geo_ColorRGBA black;
    EXPECT_EQ(black.alpha, 1.0f);
    EXPECT_EQ(Geo_OpaqueBlack.red, 0.0f);
    EXPECT_EQ(Geo_IdentityF[15], 1.0f);
    EXPECT_TRUE(Geo_Matrix4().IsEqual(Geo_Identity));
}

}  // namespace
