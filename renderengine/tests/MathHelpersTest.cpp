// The engine's vector and matrix kit and its numeric, rectangle and colour helpers.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Helpers.h"

namespace {

TEST(EngineVectors, NormalizeCrossRotateAndSegmentDistance) {
    double x = 0, y = 0, z = 0;
    Vec_NormalizeD(&x, &y, &z);
    EXPECT_EQ(z, 1.0);
    x = 3, y = 0, z = 4;
    Vec_NormalizeD(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(z, 0.8);
    float fx = 0, fy = 0, fz = 0;
    Vec_NormalizeF(&fx, &fy, &fz);
    EXPECT_EQ(fz, 1.0f);
    Vec_CrossD(1, 0, 0, 0, 1, 0, &x, &y, &z);
    EXPECT_EQ(z, 1.0);
    float rx = 1, ry = 0;
    Vec_Rotate2D(1, 0, &rx, &ry);
    EXPECT_EQ(rx, 0.0f);
    EXPECT_EQ(ry, 1.0f);

    const double p[3] = {0, 0, 0}, along[3] = {1, 0, 0}, q[3] = {5, 2, 0}, up[3] = {0, 1, 0};
    // Parallel segments measure from the start of the first one: the second's projection of that start.
    const double q2[3] = {-3, 1, 0};
    EXPECT_DOUBLE_EQ(Vec_SegmentDistance(p, along, 10, q2, along, 5), 1.0);
    // ... and when that start lies beyond the second segment, from the second's end back onto the first.
    EXPECT_DOUBLE_EQ(Vec_SegmentDistance(p, along, 10, q2, along, 2), std::sqrt(2.0));
    // Crossing lines whose closest points lie inside both segments.
    const double q3[3] = {5, -2, 1};
    EXPECT_DOUBLE_EQ(Vec_SegmentDistance(p, along, 10, q3, up, 4), 1.0);
    // The second segment ends before the closest point: clamp to its end.
    EXPECT_DOUBLE_EQ(Vec_SegmentDistance(p, along, 10, q, up, 1), 2.0);
}

TEST(EngineMatrices, InverseScaleTranslateAndDeterminant) {
    double m[16], inverse[16];
    Mat4_SetIdentity(m);
    Mat4_Translate(m, 1, 2, 3);
    Mat4_InvertAffine(inverse, m);
    EXPECT_DOUBLE_EQ(inverse[12], -1);
    EXPECT_DOUBLE_EQ(inverse[13], -2);
    EXPECT_DOUBLE_EQ(inverse[14], -3);
    EXPECT_DOUBLE_EQ(inverse[0], 1);

    Mat4_SetIdentity(m);
    Mat4_Scale(m, 2, 2, 2);
    Mat4_InvertAffine(inverse, m);
    EXPECT_DOUBLE_EQ(inverse[0], 0.5);
    EXPECT_DOUBLE_EQ(inverse[10], 0.5);

    // A general affine matrix times its inverse is the identity.
    double a[16] = {0, 2, 1, 0, 3, 0, 1, 0, 1, 1, 4, 0, 5, -6, 7, 1};
    Mat4_InvertAffine(inverse, a);
    Mat4_Multiply(a, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;

    Mat4_SetIdentity(m);
    Mat4_Scale(m, 0, 1, 1);
    EXPECT_EQ(m[0], 1e-10);
    EXPECT_TRUE(Mat4_HasPositiveDeterminant(m));
    Mat4_Scale(m, 1, -1, 1);
    EXPECT_FALSE(Mat4_HasPositiveDeterminant(m));

    double point[3] = {1, 1, 1};
    Mat4_SetIdentity(m);
    Mat4_Scale(m, 2, 3, 4);
    Mat4_Translate(m, 1, 0, 0);
    Mat4_TransformPoint(&point[0], &point[1], &point[2], m);
    EXPECT_DOUBLE_EQ(point[0], 3);
    EXPECT_DOUBLE_EQ(point[1], 3);
    EXPECT_DOUBLE_EQ(point[2], 4);

    // Pre-multiplying applies b first.
    double t[16], s[16];
    Mat4_SetIdentity(t);
    Mat4_Translate(t, 1, 0, 0);
    Mat4_SetIdentity(s);
    Mat4_Scale(s, 2, 2, 2);
    Mat4_PreMultiply(s, t);  // s := t x s
    EXPECT_DOUBLE_EQ(s[12], 2);

    float rows[9] = {1, 0, 0, 0, 0, 0, 0, 3, 4};
    Mat3f_NormalizeRows(rows);
    EXPECT_EQ(rows[0], 1.0f);
    EXPECT_EQ(rows[3], 1.0f);
    EXPECT_EQ(rows[4], 0.0f);
    EXPECT_FLOAT_EQ(rows[7], 0.6f);
}

TEST(EngineColours, PackedAndHsv) {
    float a, b, c;
    const unsigned char packed[4] = {0x99, 0, 0, 0};
    Color_DecodePacked(packed, &a, &b, &c);
    EXPECT_EQ(a, 256.5f);
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(c, 0.5f);
    const unsigned char black[4] = {0, 9, 9, 9};
    Color_DecodePacked(black, &a, &b, &c);
    EXPECT_EQ(a + b + c, 0.0f);

    float h = 1, s = 0, v = 0;
    Color_RGBToHSV(&h, &s, &v);
    EXPECT_EQ(h, 6.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(v, 1.0f);
    Color_HSVToRGB(&h, &s, &v);
    EXPECT_EQ(h, 1.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.0f);
    h = 0, s = 1, v = 0;
    Color_RGBToHSV(&h, &s, &v);
    EXPECT_EQ(h, 2.0f);
    h = -0.5f, s = 0.5f, v = 0.7f;
    Color_HSVToRGB(&h, &s, &v);
    EXPECT_EQ(h, -0.5f);
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(v, 0.7f);
}

TEST(EngineRects, UnionOffsetAndNumbers) {
    EngineRect empty{}, r, out;
    Rec_SetRect(&r, 2, 1, 6, 5);
    Rect_Union(&empty, &r, &out);
    EXPECT_EQ(out.top, 1);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 4);
    Rect_Union(&empty, &empty, &out);
    EXPECT_EQ(out.right, 0);
    EngineRect other;
    Rec_SetRect(&other, -1, 3, 4, 9);
    Rect_Union(&r, &other, &out);
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.bottom, 9);
    EXPECT_EQ(out.width, 7);
    Rect_Offset(&r, 10, 20);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.bottom, 25);
    EXPECT_EQ(r.width, 4);

    uint64_t infinityBits = 0x7FF0000000000000ull;
    EXPECT_EQ(Num_DoubleFromBits(infinityBits), 0.0);
    double negativeZero = -0.0;
    EXPECT_TRUE(Num_CleanDouble(&negativeZero));
    EXPECT_FALSE(std::signbit(negativeZero));
    double infinity = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(Num_CleanDouble(&infinity));
    EXPECT_EQ(Num_RealFromText("2.5"), 2.5);
}

}  // namespace
