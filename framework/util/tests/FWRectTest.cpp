// Points, rectangles, polygons and the screen queries: behaviour tables, degenerate sizes, the stream form.
#include "framework/util/FWRect.h"

#include "framework/util/FWMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Edges as the constructor takes them: left, top, right, bottom.
FWRect R(int l, int t, int r, int b) {
    return FWRect(int16_t(l), int16_t(t), int16_t(r), int16_t(b));
}
FWPoint P(int h, int v) { return FWPoint(int16_t(h), int16_t(v)); }

TEST(FWRect, StoresEdgesTopLeftBottomRight) {
    FWRect r = R(1, 2, 3, 4);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.Width(), 2);
    EXPECT_EQ(r.Height(), 2);
}

TEST(FWRect, ContainsExcludesEveryEdge) {
    FWRect r = R(10, 10, 20, 20);
    struct Case { int h, v; bool in; } cases[] = {
        {10, 10, false}, {11, 11, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}, {15, 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.Contains(P(c.h, c.v)), c.in) << c.h << "," << c.v;
        EXPECT_EQ(r.Contains(float(c.h), float(c.v)), c.in) << c.h << "," << c.v;
    }
    EXPECT_TRUE(r.Contains(10.5f, 19.5f));
    EXPECT_FALSE(r.ContainsRect(r));
    EXPECT_TRUE(r.ContainsRect(R(11, 11, 19, 19)));
    EXPECT_FALSE(r.ContainsRect(R(10, 11, 19, 19)));
}

TEST(FWRect, HitTestOfRectanglesLinesAndPoints) {
    struct Case { FWRect r; int h, v; bool hit; } cases[] = {
        {R(0, 50, 100, 50), 100, 53, true},   // horizontal line: ends included, 3 pixels either side
        {R(0, 50, 100, 50), 50, 54, false},
        {R(0, 50, 100, 50), 101, 50, false},
        {R(7, 0, 7, 10), 4, 10, true},        // vertical line
        {R(7, 0, 7, 10), 7, 11, false},
        {R(5, 5, 5, 5), 8, 2, true},          // point
        {R(5, 5, 5, 5), 9, 5, false},
        {R(0, 0, 10, 10), 0, 5, false},       // a rectangle is hit strictly inside
        {R(0, 0, 10, 10), 1, 5, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.HitTest(P(c.h, c.v)), c.hit) << c.h << "," << c.v;
}

TEST(FWRect, IntersectAndUnion) {
    FWRect out = R(1, 1, 1, 1);
    EXPECT_FALSE(R(0, 0, 10, 10).Intersect(R(10, 0, 20, 10), &out));   // touching
    EXPECT_EQ(out, FWRect());
    EXPECT_TRUE(R(0, 0, 10, 10).Intersect(R(5, -5, 20, 7), &out));
    EXPECT_EQ(out, R(5, 0, 10, 7));
    EXPECT_FALSE(R(0, 0, 10, 10).Intersect(R(3, 3, 3, 8)));             // empty other

    FWRect both;
    R(0, 0, 10, 10).Union(R(20, -5, 25, 3), both);
    EXPECT_EQ(both, R(0, -5, 25, 10));

    FWRect empty;
    empty.UnionInPlace(R(5, 5, 9, 9));
    EXPECT_EQ(empty, R(5, 5, 9, 9));
    FWRect kept = R(0, 0, 4, 4);
    kept.UnionInPlace(R(50, 50, 50, 60));
    EXPECT_EQ(kept, R(0, 0, 4, 4));
    kept.UnionInPlace(R(2, 2, 8, 9));
    EXPECT_EQ(kept, R(0, 0, 8, 9));
}

TEST(FWRect, SmallOperations) {
    FWRect r = R(-3, 4, 9, 11);
    r.Scale(0.5f);
    EXPECT_EQ(r, R(-1, 2, 4, 5));   // truncation toward zero

    FWPoint c;
    R(0, 0, 5, 5).GetCenter(c);
    EXPECT_EQ(c.h, 2);
    EXPECT_EQ(c.v, 2);

    FWRect g = R(10, 10, 20, 20);
    g.Grow(2);
    EXPECT_EQ(g, R(8, 8, 22, 22));
    g.Grow(-2);
    g.Offset(5, -5);
    EXPECT_EQ(g, R(15, 5, 25, 15));
    g.MoveToOrigin();
    EXPECT_EQ(g, R(0, 0, 10, 10));
    g.CenterIn(R(0, 0, 31, 20));
    EXPECT_EQ(g, R(10, 5, 20, 15));

    FWRect n = R(10, 20, 0, 5);
    n.Normalize();
    EXPECT_EQ(n, R(0, 5, 10, 20));
    EXPECT_TRUE(R(0, 0, 4, 4).HasSameSize(R(9, 9, 13, 13)));
    EXPECT_TRUE(R(0, 0, 4, 4).IsSmallerThan(R(0, 0, 5, 4)));

    FWPoint p = P(-5, 300);
    p.PinToRect(R(0, 0, 100, 200));
    EXPECT_EQ(p, P(0, 200));
}

TEST(FWRect, FitAspectModes) {
    struct Case { int mode; FWRect expected; } cases[] = {
        {0, R(0, 25, 100, 75)},
        {1, R(0, -50, 200, 150)},
        {2, R(0, 0, 100, 50)},
        {3, FWRect()},
    };
    for (const auto& c : cases) {
        FWRect r = R(0, 0, 200, 100);
        r.FitAspect(R(0, 0, 100, 100), int16_t(c.mode));
        EXPECT_EQ(r, c.expected) << "mode " << c.mode;
    }
    FWRect tall = R(0, 0, 50, 100);
    tall.FitAspect(R(10, 10, 110, 110), 0);
    EXPECT_EQ(tall, R(35, 10, 85, 110));
}

TEST(FWRect, ZeroSizedRectanglesGiveBoundedResults) {
    const FWRect zeros[] = {R(0, 0, 0, 10), R(0, 0, 10, 0), R(5, 5, 5, 5)};
    for (const FWRect& z : zeros) {
        FWRect r = z;
        r.FitAspect(R(0, 0, 100, 100), 0);
        EXPECT_EQ(r, FWRect());
        FWRect s = R(0, 0, 100, 50);
        s.FitAspect(z, 1);
        EXPECT_EQ(s, FWRect());

        FWRect mapped;
        FWU_MapRect(z, R(0, 0, 200, 100), R(1, 1, 2, 2), mapped);
        EXPECT_EQ(mapped, R(0, 0, 200, 100));
        FWU_UnmapRect(R(0, 0, 200, 100), z, R(1, 1, 2, 2), mapped);
        EXPECT_EQ(mapped, R(0, 0, 200, 100));
    }
    FWRect far = R(0, 0, 1, 1);
    far.FitAspect(R(-32000, -32000, 32000, 32000), 1);   // results beyond 16 bits are clamped
    EXPECT_GE(far.left, INT16_MIN);
}

TEST(FWRect, MapAndUnmapBetweenFrames) {
    FWRect mapped;
    FWU_MapRect(R(0, 0, 100, 100), R(0, 0, 200, 200), R(10, 20, 90, 80), mapped);
    EXPECT_EQ(mapped, R(20, 40, 180, 160));
    FWRect back;
    FWU_UnmapRect(R(0, 0, 100, 100), R(0, 0, 200, 200), mapped, back);
    EXPECT_EQ(back, R(10, 20, 90, 80));
    FWU_MapRect(R(0, 0, 100, 100), R(0, 0, 200, 200), R(0, 0, 100, 100), mapped);
    EXPECT_EQ(mapped, R(0, 0, 200, 200));
    // Distances count from the frame's edges either way, and the result stays inside the target.
    FWU_MapRect(R(0, 0, 100, 100), R(0, 0, 200, 200), R(-80, -80, 180, 180), mapped);
    EXPECT_EQ(mapped, R(160, 160, 40, 40));
}

TEST(FWRect, StreamFormIsEightBigEndianBytes) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    FWU_WriteRect(s, R(-2, 1, 0x102, 0x304));
    const unsigned char expected[] = {0x00, 0x01, 0xFF, 0xFE, 0x03, 0x04, 0x01, 0x02};
    ASSERT_EQ(s.GetSize(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(s.GetData(), s.GetData() + 8),
              std::vector<unsigned char>(expected, expected + 8));
    s.SetPosition(0);
    FWRect back;
    FWU_ReadRect(s, back);
    EXPECT_EQ(back, R(-2, 1, 0x102, 0x304));
    EXPECT_THROW(FWU_ReadRect(s, back), FWReadFailedException);
}

TEST(FWPolygon, DistinctVerticesAndEvenOddInside) {
    const FWPoint square[] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(10, 10)};
    FWPolygon poly(square, 5);
    EXPECT_EQ(poly.GetCount(), 4);
    poly.Add(P(0, 0));
    EXPECT_EQ(poly.GetCount(), 4);
    EXPECT_TRUE(poly.HasVertex(P(10, 0)));
    EXPECT_TRUE(poly.IsInside(P(5, 5)));
    EXPECT_FALSE(poly.IsInside(P(15, 5)));
    EXPECT_FALSE(poly.IsInside(P(5, -1)));

    const FWPoint triangle[] = {P(0, 0), P(20, 10), P(0, 20)};
    FWPolygon tri(triangle, 3);
    EXPECT_TRUE(tri.IsInside(P(5, 10)));
    EXPECT_FALSE(tri.IsInside(P(19, 2)));
    tri.Remove(P(20, 10));
    EXPECT_EQ(tri.GetCount(), 2);
    EXPECT_FALSE(tri.IsInside(P(1, 10)));
}

// Two screens side by side, the second one the main screen.
FWScreenDevice gRight;
FWScreenDevice gLeft;
FWScreenDevice* TwoScreens() { return &gLeft; }
FWScreenDevice* NoScreens() { return nullptr; }

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        gLeft = FWScreenDevice();
        gRight = FWScreenDevice();
        gLeft.bounds = R(0, 0, 100, 100);
        gLeft.next = &gRight;
        gRight.bounds = R(100, 0, 200, 80);
        gRight.main = 1;
        FWU_SetScreenDeviceSource(TwoScreens);
    }
    void TearDown() override { FWU_SetScreenDeviceSource(nullptr); }
};

TEST_F(Screens, Queries) {
    EXPECT_EQ(FWU_GetMainDevice(), &gRight);
    EXPECT_EQ(FWU_FindDeviceContaining(P(150, 40)), &gRight);
    EXPECT_EQ(FWU_FindDeviceContaining(P(100, 40)), nullptr);   // on the edge of both
    EXPECT_EQ(FWU_FindNearestDevice(P(150, 90)), &gRight);      // below the right screen
    EXPECT_EQ(FWU_FindNearestDevice(P(-30, 40)), &gLeft);       // left of everything
    EXPECT_EQ(FWU_FindDeviceMostCovering(R(90, 10, 130, 20)), &gRight);
    EXPECT_EQ(FWU_FindDeviceMostCovering(R(500, 500, 600, 600)), &gLeft);
    FWRect desktop;
    FWU_GetDesktopBounds(desktop);
    EXPECT_EQ(desktop, R(0, 0, 200, 100));
    EXPECT_EQ(FWU_ClassifyOnScreens(R(10, 10, 150, 50)), 0);
    EXPECT_EQ(FWU_ClassifyOnScreens(R(150, 60, 250, 70)), 2);   // half outside
    EXPECT_EQ(FWU_ClassifyOnScreens(R(300, 0, 400, 10)), 1);
}

TEST_F(Screens, WithoutDevicesEverythingIsNull) {
    FWU_SetScreenDeviceSource(NoScreens);
    EXPECT_EQ(FWU_GetMainDevice(), nullptr);
    EXPECT_EQ(FWU_FindNearestDevice(P(1, 1)), nullptr);
    EXPECT_EQ(FWU_FindDeviceMostCovering(R(0, 0, 5, 5)), nullptr);
    FWRect desktop = R(1, 1, 2, 2);
    FWU_GetDesktopBounds(desktop);
    EXPECT_EQ(desktop, FWRect());
    EXPECT_EQ(FWU_ClassifyOnScreens(R(0, 0, 5, 5)), 1);
}

}  // namespace
