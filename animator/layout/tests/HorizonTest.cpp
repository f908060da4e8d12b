// The mouse horizon's angle from a mouse point around the centre.
#include "animator/layout/MonitorPicker.h"

#include <gtest/gtest.h>

TEST(MouseHorizon, AnglesAroundTheCentre) {
    const FWPoint c(50, 50);
    const struct {
        int16_t h, v;
        int32_t angle;
    } cases[] = {{50, 10, 90}, {50, 90, 90}, {90, 50, 0}, {10, 50, 0}, {80, 20, 45}, {80, 80, 135}, {20, 20, 135},
                 {20, 80, 45}};
    for (const auto& k : cases) EXPECT_EQ(Horizon_AngleFor(c, FWPoint(k.h, k.v)), k.angle) << k.h << "," << k.v;
}
