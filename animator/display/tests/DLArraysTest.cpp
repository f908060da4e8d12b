// Typed geometry arrays: inline and chained growth, trimming, copying and transforms.
#include "animator/display/DLArrays.h"

#include <gtest/gtest.h>

namespace {

struct VectorArray {
    explicit VectorArray(DLVectorArray* a) : a(a) {}
    ~VectorArray() { DL_FreeVectorArray(&a); }
    DLVectorArray* a;
};
struct ColourArray {
    explicit ColourArray(DLColourArray* a) : a(a) {}
    ~ColourArray() { DL_FreeColourArray(&a); }
    DLColourArray* a;
};

TEST(DLVectorArray, InlineArrayCreatedWithCountAppendsAfterIt) {
    VectorArray v(DL_NewVectorArray(5, kDLFloatTriples));
    EXPECT_EQ(DL_Count(v.a), 5);
    EXPECT_EQ(DL_VectorAppend(&v.a, 1, 2, 3), 6);
    double out[3];
    ASSERT_TRUE(DL_VectorGet(v.a, 5, out));
    EXPECT_EQ(out[2], 3);
    ColourArray c(DL_NewColourArray(5, 0, kDLColourTypeRGBA));
    EXPECT_EQ(DL_ColourAppendXYZ1(&c.a, 0.5f, 0, 0), 5);
    EXPECT_EQ(DL_ColourCount(c.a), 6);
}

TEST(DLVectorArray, ChainedArrayStartsSecondBlockAt86thElementAndTrimKeepsValues) {
    VectorArray v(DL_NewVectorArray(0, kDLChainedFloats));
    for (int i = 0; i < 85; ++i) DL_VectorAppend(&v.a, i, -i, 2 * i);
    ASSERT_NE(v.a->firstBlock, nullptr);
    EXPECT_EQ(v.a->firstBlock->next, nullptr);
    DL_VectorTrim(&v.a);   // 85 elements: still one full block
    EXPECT_EQ(v.a->firstBlock->next, nullptr);
    EXPECT_EQ(DL_VectorAppend(&v.a, 85, -85, 170), 86);
    ASSERT_NE(v.a->firstBlock->next, nullptr);
    for (int i = 86; i < 200; ++i) DL_VectorAppend(&v.a, i, -i, 2 * i);
    DL_VectorTrim(&v.a);   // shrinks the last, partly used block
    DL_VectorAppend(&v.a, 200, -200, 400);   // restores it before writing
    const double more[6] = {201, -201, 402, 202, -202, 404};
    EXPECT_EQ(DL_VectorAppendDoubleTriples(&v.a, 2, more, nullptr), 202);
    ASSERT_EQ(DL_Count(v.a), 203);
    for (int i = 0; i < 203; ++i) {
        double out[3];
        ASSERT_TRUE(DL_VectorGet(v.a, i, out));
        ASSERT_EQ(out[0], i);
        ASSERT_EQ(out[2], 2 * i);
    }
    EXPECT_EQ(DL_VectorData(v.a), nullptr);
    double mn[3], mx[3];
    ASSERT_TRUE(DL_VectorExtent(v.a, nullptr, mn, mx));
    EXPECT_EQ(mn[1], -202);
    EXPECT_EQ(mx[2], 404);
}

TEST(DLVectorArray, CopyConvertsDoublesOnlyIntoLargeEnoughDestination) {
    VectorArray source(DL_NewVectorArray(0, kDLDoubleTriples));
    DL_VectorAppend(&source.a, 0.1, 0.2, 0.3);
    DL_VectorAppend(&source.a, 1, 2, 3);
    VectorArray big(DL_NewVectorArray(2, kDLFloatTriples));
    VectorArray small(DL_NewVectorArray(1, kDLFloatTriples));
    static_cast<float*>(DL_VectorData(small.a))[0] = 9;
    DL_CopyVectors(source.a, big.a);
    DL_CopyVectors(source.a, small.a);
    double out[3];
    DL_VectorGet(big.a, 0, out);
    EXPECT_EQ(out[1], double(0.2f));
    EXPECT_EQ(DL_Count(small.a), 1);
    EXPECT_EQ(static_cast<float*>(DL_VectorData(small.a))[0], 9);
}

TEST(DLVectorArray, TransformRangeCutsToCountAndNormalsComeOutUnitLength) {
    VectorArray v(DL_NewVectorArray(0, kDLFloatTriples));
    DL_VectorAppend(&v.a, 1, 0, 0);
    DL_VectorAppend(&v.a, 0, 1, 0);
    M3D_Matrix scale = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {10, 0, 0, 1}};
    double out[6] = {};
    EXPECT_EQ(DL_VectorTransformRange(v.a, 2, 1, out, scale), 0);
    EXPECT_EQ(DL_VectorTransformRange(v.a, 1, 5, out, scale), 1);
    EXPECT_DOUBLE_EQ(out[0], 10);
    EXPECT_DOUBLE_EQ(out[1], 2);
    EXPECT_FALSE(M3D_KeepsUnitLength(scale));
    M3D_Matrix linear = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    VectorArray normals(DL_NewVectorArray(2, kDLFloatTriples));
    DL_NormalTransformInto(v.a, normals.a, linear);
    double n[3];
    DL_VectorGet(normals.a, 1, n);
    EXPECT_DOUBLE_EQ(n[1], 1);
}

TEST(DLColourArray, TypeWordCarriesStorageAndCodeAndChainedArraysGrowByBlocks) {
    ColourArray c(DL_NewColourArray(0, kDLColourChained, 5));
    EXPECT_EQ(c.a->typeWord, 0x10005u);
    EXPECT_EQ(DL_ColourTypeCode(c.a), 5u);
    EXPECT_EQ(DL_ColourStorage(c.a), kDLColourChained);
    EXPECT_EQ(DL_ColourAppendRepeatedBytes(&c.a, 130, 255, 128, 64, 32), 0);
    EXPECT_EQ(DL_ColourAppendBytes(&c.a, 1, 2, 3, 4), 130);
    DL_ColourTrim(&c.a);
    float f[4];
    ASSERT_TRUE(DL_ColourGetFloats(c.a, 129, f));
    EXPECT_EQ(f[1], 128 * DL_ColourByteScale());
    ASSERT_TRUE(DL_ColourGetFloats(c.a, 130, f));
    EXPECT_EQ(f[3], 4 * DL_ColourByteScale());
    ColourArray copy(DL_NewColourArray(131, 0, kDLColourTypeRGBA));
    DL_CopyColours(c.a, copy.a);
    ASSERT_TRUE(DL_ColourGetFloats(copy.a, 130, f));
    EXPECT_EQ(f[0], 1 * DL_ColourByteScale());
}

TEST(DLArrays, NullArraysAreEmptyAndIgnored) {
    DLVectorArray* v = nullptr;
    DLColourArray* c = nullptr;
    EXPECT_EQ(DL_Count(v), 0);
    EXPECT_EQ(DL_VectorAppend(&v, 1, 2, 3), 0);
    EXPECT_EQ(DL_ColourAppendXYZ1(&c, 1, 2, 3), 0);
    DL_VectorTrim(&v);
    DL_FreeVectorArray(&v);
    DL_FreeColourArray(&c);
}

} // namespace
