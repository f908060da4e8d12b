// Scroll ranges: clamps, bar values and steps of both kinds; the bar's geometry.
#include "animator/layout/ListScroll.h"

#include <gtest/gtest.h>

namespace {
// A kind-1 range along x: view 100 pixels wide at the given scale.
void MakeContinuous(ScrollRange& r, int32_t mode, double start, double length, double scale) {
    Scroll_Init(&r, nullptr, 1, 1, 102);
    Scroll_SetBoundsMode(&r, mode);
    Scroll_SetView(&r, 0, 0, scale);
    Scroll_SetRects(&r, FWRect(0, 0, 100, 20), FWRect(0, 0, 100, 20));
    Scroll_SetRange(&r, float(start), 0, float(start + length), 0);
}
}  // namespace

TEST(ScrollRange, ClampTable) {
    const struct {
        int32_t mode;
        double start, length, scale, origin, expected;
    } cases[] = {
        // Loose: up to one visible span (5 units) before the start, up to the end.
        {1, 0, 10, 20, 12, 10}, {1, 0, 10, 20, -7, -5}, {1, 0, 10, 20, 3, 3},
        {1, 100, 10, 20, 95, 95}, {1, 100, 10, 20, 90, 95}, {1, 100, 10, 20, 111, 110},
        // Tight: inside [start, start + length - span], also for ranges that do not start at 0.
        {2, 0, 10, 20, 7, 5}, {2, 0, 10, 20, -1, 0}, {2, 100, 10, 20, 104, 104},
        {2, 100, 10, 20, 107, 105}, {2, 100, 10, 20, 50, 100},
    };
    for (const auto& c : cases) {
        ScrollRange r;
        MakeContinuous(r, c.mode, c.start, c.length, c.scale);
        Scroll_SetView(&r, c.origin, 0, c.scale);
        Scroll_Update(&r, true);
        double x = -1, y = -1;
        Scroll_GetOrigin(&r, &x, &y);
        EXPECT_EQ(x, c.expected) << "mode " << c.mode << " start " << c.start << " origin " << c.origin;
        EXPECT_EQ(y, 0);
    }
}

TEST(ScrollRange, LooseBarRunsSixtyUnitsAndTwentyMeansTheStart) {
    ScrollRange r;
    MakeContinuous(r, 1, 0, 10, 20);
    Scroll_Update(&r, true);
    EXPECT_EQ(r.barMaximum, 60);
    Scroll_SetBarValue(&r, 20);
    double x, y;
    Scroll_GetOrigin(&r, &x, &y);
    EXPECT_EQ(x, 0);
    Scroll_SetBarValue(&r, 99);
    EXPECT_EQ(Scroll_GetBarValue(&r), 60);
    bool canMove = true;
    EXPECT_EQ(Scroll_GetBarStep(&r, kScrollLineForward, &canMove), 1);
    EXPECT_FALSE(canMove);
    EXPECT_EQ(Scroll_GetBarStep(&r, kScrollPageBack, &canMove), -20);
    EXPECT_TRUE(canMove);
    EXPECT_EQ(Scroll_GetPixelStep(&r, true, kScrollLineBack), 5);
    EXPECT_EQ(Scroll_GetPixelStep(&r, true, kScrollPageForward), -100);
    EXPECT_EQ(Scroll_GetPixelStep(&r, true, 7), 0);
}

TEST(ScrollRange, TightRangeNoLongerThanTheViewDoesNotScroll) {
    ScrollRange r;
    MakeContinuous(r, 2, 0, 4, 20);
    Scroll_Update(&r, true);
    EXPECT_EQ(r.barValue, 0);
    EXPECT_EQ(r.barMaximum, 0);
    const double before = r.origin;
    Scroll_SetBarValue(&r, 10);
    EXPECT_EQ(r.origin, before);
}

TEST(ScrollRange, ListsClampTheirFirstItemInTightMode) {
    ScrollRange r;
    Scroll_Init(&r, nullptr, 2, 2, 103);
    Scroll_SetBoundsMode(&r, 2);
    Scroll_SetRects(&r, FWRect(0, 0, 50, 100), FWRect());
    Scroll_SetStep(&r, 10);
    Scroll_SetCount(&r, 3);
    Scroll_SetFirst(&r, 2);
    EXPECT_TRUE(Scroll_Update(&r, true));
    EXPECT_EQ(r.first, 0);
    EXPECT_FALSE(Scroll_CanScroll(&r));

    Scroll_SetCount(&r, 25);
    Scroll_SetFirst(&r, 20);
    Scroll_Update(&r, true);
    EXPECT_EQ(r.first, 15);
    EXPECT_EQ(r.barMaximum, 15);
    EXPECT_TRUE(Scroll_CanScroll(&r));
    double scale = 0, x = -1, y = -1;
    Scroll_GetScale(&r, &scale);
    EXPECT_EQ(scale, 1.0);
    Scroll_GetOrigin(&r, &x, &y);
    EXPECT_EQ(y, 15);
    Scroll_SetBarValue(&r, 7.9);
    EXPECT_EQ(r.first, 7);
}

TEST(ScrollRange, ZoomOutsideTheScaleLimitsChangesNothing) {
    ScrollRange r;
    MakeContinuous(r, 1, 0, 10, 1e25);
    Scroll_Zoom(&r, 0, 0, 0.5);
    EXPECT_EQ(r.scale, 1e25);
    MakeContinuous(r, 1, 0, 10, 20);
    Scroll_Zoom(&r, 5, 0, 2.0);
    EXPECT_EQ(r.scale, 10);
    EXPECT_EQ(r.origin, 0);   // the new span of 10 centred on 5
    EXPECT_EQ(r.visibleSpan, 10);
}

TEST(ScrollRange, NullRecordsAreAccepted) {
    double x = 3, y = 4;
    Scroll_GetOrigin(nullptr, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_FALSE(Scroll_Update(nullptr, true));
    EXPECT_EQ(Scroll_GetBarValue(nullptr), 0);
}

TEST(ListScroll, SquareBarIsVerticalAndFlatRangeMapsToTheMinimum) {
    FWListScroll bar;
    bar.SetBounds(FWRect(0, 0, 16, 16));
    EXPECT_EQ(bar.Orientation(), 2);
    bar.SetBounds(FWRect(0, 0, 200, 16));
    EXPECT_EQ(bar.Orientation(), 1);
    EXPECT_EQ(bar.TrackRect(), FWRect(14, 0, 186, 16));
    bar.SetMin(5);
    bar.SetMax(5);
    EXPECT_EQ(bar.PixelToValue(120), 5);
    bar.SetMax(105);
    EXPECT_EQ(bar.PixelToValue(14 + 7), 5);
    EXPECT_EQ(bar.PixelToValue(186 - 8), 105);
    EXPECT_EQ(bar.ValueToPixel(105), 186 - 8);
}
