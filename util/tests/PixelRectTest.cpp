// 16-bit and 32-bit rectangles.
#include "util/PixelRect.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const PixelRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height) {
    EXPECT_EQ(r.left, left); EXPECT_EQ(r.top, top); EXPECT_EQ(r.right, right); EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.width, width); EXPECT_EQ(r.height, height);
}

PixelRect Make(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PixelRect r;
    PixelRect_Set(&r, left, top, right, bottom);
    return r;
}

TEST(PixelRect, SetInsetAndOutset) {
    PixelRect r = Make(10, 20, 110, 220);
    ExpectRect(r, 10, 20, 110, 220, 100, 200);
    PixelRect inset = r;
    PixelRect_Inset(&inset, 50, 0);
    ExpectRect(inset, 0, 0, 0, 0, 0, 0);
    inset = r;
    PixelRect_Inset(&inset, 60, 0);
    ExpectRect(inset, 70, 20, 50, 220, -20, 200);
    EXPECT_FALSE(PixelRect_IsEmpty(&inset));
    PixelRect outset = r;
    PixelRect_Outset(&outset, -50, 0);
    ExpectRect(outset, 0, 0, 0, 0, 0, 0);

    PixelRect stale = r;
    stale.width = 7;
    PixelRect_Offset(&stale, 5, 5);
    ExpectRect(stale, 15, 25, 115, 225, 7, 200);
}

TEST(PixelRect, UnionAndIntersection) {
    PixelRect zero, out;
    PixelRect r = Make(1, 2, 3, 4);
    PixelRect_Union(&zero, &r, &out);
    ExpectRect(out, 1, 2, 3, 4, 2, 2);
    PixelRect inverted = Make(5, 5, 3, 3);
    PixelRect_Union(&inverted, &inverted, &out);
    ExpectRect(out, 0, 0, 0, 0, 0, 0);
    PixelRect other = Make(10, 0, 12, 1);
    PixelRect_Union(&r, &other, &r);   // out may be an input
    ExpectRect(r, 1, 0, 12, 4, 11, 4);

    PixelRect a = Make(0, 0, 10, 10), touching = Make(10, 0, 20, 10), overlapping = Make(5, 5, 15, 15);
    EXPECT_FALSE(PixelRect_Intersect(&a, &touching, &out));
    ExpectRect(out, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(PixelRect_Intersect(&a, &overlapping, &out));
    ExpectRect(out, 5, 5, 10, 10, 5, 5);
    PixelRect invertedA = Make(5, 0, 3, 10), wide = Make(0, 0, 10, 10);
    EXPECT_TRUE(PixelRect_Intersect(&invertedA, &wide, &out));
    EXPECT_EQ(out.width, -2);
}

TEST(PixelRect, SixteenBitConversions) {
    PixelRect big = Make(70000, -1, 70010, 5);
    FWRect small;
    PixelRect_ToRect16(&big, &small);
    EXPECT_EQ(small.left, 4464);
    EXPECT_EQ(small.top, -1);
    PixelRect back;
    Rect16_ToPixelRect(&small, &back);
    ExpectRect(back, 4464, -1, 4474, 5, 10, 6);
    Rect16_Set(&small, 1, 2, 3, 4);
    Rect16_Offset(&small, 10, 20);
    EXPECT_EQ(small.left, 11); EXPECT_EQ(small.top, 22); EXPECT_EQ(small.right, 13); EXPECT_EQ(small.bottom, 24);
}

} // namespace
