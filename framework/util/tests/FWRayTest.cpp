// Rays and triangle normals: counter, normalising, dominant axis, and degenerate input without NaNs.
#include "framework/util/FWRay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FWRay, NumbersAreConsecutiveAcrossAllThreeMakers) {
    FWRay a, b, c;
    const float o[3] = {0, 0, 0}, e[3] = {0, 0, 2}, d[3] = {0, 0, 5};
    uint32_t first = FW_MakeRay(a, o, e);
    uint32_t second = FW_MakeRayFromParts(b, o, e, d);
    uint32_t third = FW_MakeRayFromCoords(c, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    EXPECT_EQ(c.number, third);
    EXPECT_EQ(a.direction[2], 1.0f);
    EXPECT_EQ(FW_RayLength(a), 2.0);
    EXPECT_EQ(b.direction[2], 5.0f);   // parts are copied unchanged
}

TEST(FWRay, DominantAxisUsesSignedComparisons) {
    struct Case { float d[3]; int axis; } cases[] = {
        {{1, 1, 0}, 2}, {{-5, 0, 0}, 2}, {{3, 1, 2}, 0}, {{0, 4, 1}, 1}, {{0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        FWRay ray;
        const float o[3] = {0, 0, 0}, e[3] = {0, 0, 0};
        FW_MakeRayFromParts(ray, o, e, c.d);
        EXPECT_EQ(FW_DominantAxis(ray), c.axis) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    }
}

TEST(FWRay, NegateFlipsEndAndDirectionOnly) {
    FWRay ray;
    FW_MakeRayFromCoords(ray, 1, 2, 3, 1, 2, 5);
    FW_NegateRayEnd(ray);
    EXPECT_EQ(ray.origin[0], 1.0f);
    EXPECT_EQ(ray.end[2], -5.0f);
    EXPECT_EQ(ray.direction[2], -1.0f);
}

TEST(FWRay, TriangleNormals) {
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {1, 1, 0};
    float n[3];
    EXPECT_TRUE(FW_TriangleNormal(p0, p1, p2, n));
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
    const float q[3] = {2, 2, 2};
    const float r[3] = {1, 1, 1};
    EXPECT_FALSE(FW_TriangleNormal(p0, r, q, n));   // collinear
    for (float c : n) EXPECT_EQ(c, 0.0f);
}

TEST(FWRay, ZeroLengthRayHasZeroDirectionNotNaN) {
    FWRay ray;
    FW_MakeRayFromCoords(ray, 1, 1, 1, 1, 1, 1);
    for (float c : ray.direction) EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(FW_RayLength(ray), 0.0);
    float almostUnit[3] = {0, 0, 1.00000005f};
    EXPECT_TRUE(FW_NormalizeFloat3(almostUnit));
    EXPECT_EQ(almostUnit[2], 1.00000005f);   // within 1e-7 of 1: left alone
}

}  // namespace
