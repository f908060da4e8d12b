// The shape plug-in's inner routines: random numbers, matrices, defaults and the block check's sizes.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeMath.h"

#include <gtest/gtest.h>

namespace {

TEST(ShapeRandom, SeededSequenceIsExact) {
    shape::RandomSeed(0);
    EXPECT_EQ(shape::RandomTableEntry(0), 12345u);
    shape::RandomSeed(1234567);
    EXPECT_EQ(shape::RandomNext(), 3876592006u);
    EXPECT_EQ(shape::RandomNext(), 4213246511u);
    EXPECT_EQ(shape::RandomNext(), 3218214951u);
}

TEST(ShapeMatrix, TransformsAndRotations) {
    double m[16];
    shape::MatrixIdentity(m);
    double x = 1, y = 2, z = 3;
    shape::TransformPoint(x, y, z, m);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    m[12] = 10;
    m[13] = 20;
    m[14] = 30;
    shape::TransformPoint(x, y, z, m);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    EXPECT_EQ(z, 33);
    double r[16];
    shape::MatrixIdentity(r);
    shape::MatrixRotateX(r, 1.0, 0.0);
    EXPECT_EQ(r[4], 0.0);
    EXPECT_EQ(r[5], 0.0);
    EXPECT_EQ(r[6], 1.0);
    // A x B applies A first: a translation then a quarter turn about Y moves the translated point.
    double t[16], turn[16];
    shape::MatrixIdentity(t);
    t[12] = 1.0;
    shape::MatrixIdentity(turn);
    shape::MatrixRotateY(turn, 1.0, 0.0);
    shape::MatrixMultiply(t, turn);
    x = y = z = 0.0;
    shape::TransformPoint(x, y, z, t);
    EXPECT_NEAR(x, 0.0, 1e-15);
    EXPECT_NEAR(z, -1.0, 1e-15);
}

TEST(ShapeBlocks, DefaultsNeedTheDocumentedCapacity) {
    uint8_t block[688];
    shape::DefaultParameters(block);
    EXPECT_TRUE(shape::CountsValid(block));
    EXPECT_EQ(shape::VertexCapacity(block), 442);
    // Counts beyond 32 bits are computed in 64.
    shape::SetField<int32_t>(block, shape::param::kPlaneDivisions + 4, 60000);
    EXPECT_EQ(shape::VertexCapacity(block), int64_t(60001) * 60001 + 1);
}

}  // namespace
