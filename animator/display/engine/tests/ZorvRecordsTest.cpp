// The engine's value records and matrix library.
#include "animator/display/engine/ZorvRecords.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/util/FWRect.h"

namespace {

using namespace Engine3D;

TEST(ZorvColor, BytesScaleByOneOver255AndDiffersAboveAThousandth) {
    const Zorv_Color c(uint8_t(255), uint8_t(0), uint8_t(128));
    EXPECT_FLOAT_EQ(c.red, 1.0f);
    EXPECT_EQ(c.green, 0.0f);
    EXPECT_NEAR(c.blue, 0.50196f, 1e-5);
    EXPECT_EQ(c.alpha, 1.0f);
    const Zorv_Color base(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(base.Differs(Zorv_Color(0.5f, 0.5f, 0.5f, 1.0f)));
    EXPECT_FALSE(base.Differs(Zorv_Color(0.5f, 0.50099f, 0.5f, 1.0f)));
    EXPECT_TRUE(base.Differs(Zorv_Color(0.5f, 0.5f, 0.5011f, 1.0f)));
}

TEST(ZorvMaterial, ResetAndDiffers) {
    Zorv_Material m;
    m.Reset(Zorv_Color(1, 0, 0, 1));
    EXPECT_EQ(m.ambient.alpha, 0.0f);
    EXPECT_EQ(m.specular.red, 0.0f);
    Zorv_Material other = m;
    other.shininess += 0.0009f;
    EXPECT_FALSE(m.Differs(other));
    other.shininess += 0.002f;
    EXPECT_TRUE(m.Differs(other));
}

TEST(ZorvCamera, DefaultIsOrthographicUnitVolume) {
    const Zorv_Camera c;
    EXPECT_FALSE(c.perspective);
    EXPECT_EQ(c.left, -1.0f);
    EXPECT_EQ(c.top, 1.0f);
    EXPECT_EQ(c.near, 0.1f);
    EXPECT_EQ(c.far, 10.0f);
    EXPECT_EQ(c.Target().z, 0.0f);
    Zorv_Camera f;
    f.SetFrustum(-2, 3, -4, 5, 6, 7);
    EXPECT_EQ(f.bottom, -4.0f);
    EXPECT_EQ(f.top, 5.0f);
}

TEST(ZorvMatrix, ScaleOfZeroKeepsTheMatrixInvertible) {
    Zorv_Matrix m;
    m.Scale(2.0, 0.0, 1.0);
    EXPECT_EQ(m.m[0], 2.0f);
    EXPECT_EQ(m.m[5], 1e-16f);
    m.Invert();
    EXPECT_TRUE(std::isfinite(m.m[5]));
    EXPECT_NEAR(m.m[5], 1e16f, 1e10f);
}

TEST(ZorvMatrix, PreservesLengthSeesRotationsButNotTranslations) {
    Zorv_Matrix m;
    m.SetRotation(0.0, 0.0, 1.0, 0.7);
    EXPECT_TRUE(m.PreservesLength());
    m.Translate(0.0, 0.0, 5.0);
    EXPECT_FALSE(m.PreservesLength());
    Zorv_Matrix scaled;
    scaled.Scale(2.0, 2.0, 2.0);
    EXPECT_FALSE(scaled.PreservesLength());
}

TEST(ZorvMatrix, RotationTowardZ) {
    Zorv_Matrix m;
    m.m[3] = 7;
    EXPECT_FALSE(m.SetRotationToward(0, 0, 3));
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_FALSE(m.SetRotationToward(0, 0, 0));
    EXPECT_TRUE(m.SetRotationToward(0, 0, -1));
    EXPECT_FLOAT_EQ(m.m[0], -1.0f);
    EXPECT_FLOAT_EQ(m.m[5], -1.0f);
    EXPECT_FLOAT_EQ(m.m[10], -1.0f);
    // A general vector is turned onto +z.
    EXPECT_TRUE(m.SetRotationToward(1, 2, 2));
    Zorv_Point p(1, 2, 2);
    m.Transform(p);
    EXPECT_NEAR(p.x, 0.0f, 1e-5);
    EXPECT_NEAR(p.y, 0.0f, 1e-5);
    EXPECT_NEAR(p.z, 3.0f, 1e-5);
}

TEST(ZorvMatrix, InvertMatchesTheExactInverse) {
    // Column-major; the expected inverse was worked out in exact fractions.
    const double a[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 3, -1, 2, 1};
    const double expected[16] = {0.48, -0.16, 0.04, 0, 0.04, 0.32, -0.08, 0, -0.12, 0.04, 0.24, 0, -1.16, 0.72, -0.68, 1};
    Zorv_Matrix m(a);
    m.Invert();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;
    Zorv_Matrix identity;
    identity.Invert();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    // A zero row gives non-finite elements and no exception.
    Zorv_Matrix singular;
    for (int c = 0; c < 4; ++c) singular.m[c * 4 + 1] = 0;
    singular.Invert();
    bool anyNonFinite = false;
    for (float v : singular.m) anyNonFinite = anyNonFinite || !std::isfinite(v);
    EXPECT_TRUE(anyNonFinite);
}

TEST(ZorvMatrix, ProductsScaleTranslateAndTranspose) {
    Zorv_Matrix m;
    m.Translate(1, 2, 3);
    m.Scale(2.0, 3.0, 4.0);   // S . T: the translation is scaled too
    Zorv_Point p(1, 1, 1);
    m.Transform(p);
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 9.0f);
    EXPECT_EQ(p.z, 16.0f);
    Zorv_Matrix t;
    t.Translate(5, 0, 0);
    m.PreMultiply(t);
    p = Zorv_Point(0, 0, 0);
    m.Transform(p);
    EXPECT_EQ(p.x, 7.0f);
    m.Transpose();
    EXPECT_EQ(m.m[3], 7.0f);
}

TEST(ZorvMatrix, LookAtMovesTheEyeToTheOriginLookingDownMinusZ) {
    Zorv_Matrix m;
    m.LookAt(1, 2, 3, 1, 0, 0, 0, 1, 0);   // from (1, 2, 3) along +x
    Zorv_Point ahead(4, 2, 3);
    m.Transform(ahead);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6);
    EXPECT_NEAR(ahead.z, -3.0f, 1e-6);
    Zorv_Point above(1, 5, 3);
    m.Transform(above);
    EXPECT_NEAR(above.y, 3.0f, 1e-6);
}

TEST(ZorvFitTextureSize, PowersOfTwoKeepingTheProportion) {
    struct Case {
        int16_t width, height;
        int maxSize, expectedWidth, expectedHeight;
    } cases[] = {
        {300, 100, 256, 256, 128},   // 100 / 300 * 256 = 85.3 -> 85 -> 128
        {100, 300, 256, 128, 256},
        {64, 64, 1024, 64, 64},
        {2000, 10, 1024, 1024, 8},
        {5, 3, 1024, 8, 4},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Zorv_FitTextureSize(FWRect(0, 0, c.width, c.height), c.maxSize, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
    }
}

} // namespace
