// Overlay pixels merged into pixels, and the screen length of a segment clipped at the near plane.
#include <cstdint>

#include <gtest/gtest.h>

#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Rfac.h"

namespace {

TEST(OverlayTest, OverlayPixelCombine) {
    struct Case {
        uint8_t pixel[4], overlay[4], expected[4];
    } cases[] = {
        {{200, 10, 20, 30}, {127, 0, 0, 0}, {100, 10, 20, 30}},       // black overlay: coverage scaled only
        {{200, 255, 20, 30}, {127, 50, 50, 50}, {100, 255, 20, 30}},  // brightest 255: colour kept
        {{1, 10, 20, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}},                 // coverage ends at 0: all zero
        {{200, 10, 20, 30}, {255, 0, 0, 0}, {200, 10, 20, 30}},        // opaque overlay: coverage kept
        // m = 100, n = 200: k = max(55, 100) = 100, a = 255*101/256 = 100, f = 652, R = 10*652/256 = 25
        {{200, 10, 20, 100}, {255, 200, 0, 0}, {78, 25, 50, 254}},
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]};
        GRPR_CombineOverlayPixel(pixel, c.overlay);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel[i], c.expected[i]) << "byte " << i;
    }
}

TEST(OverlayTest, SegmentLengthIsMeasuredFromTheNearPlane) {
    FrameCamera saved = gCamera;
    gCamera.nearDistance = 2.0;
    gCamera.parallel = false;
    gCamera.projectionScale = gCamera.blurProjectionScale = 10.0;
    gCamera.blurPerspectiveOn = true;
    gCamera.generalProjection = gCamera.blurGeneralProjection = false;
    float length = -1.0f;
    const double behind[3] = {0, 0, 0.5}, behindToo[3] = {4, 0, 1.0};
    EXPECT_FALSE(RPLG_ProjectedSegmentLength(behind, behindToo, &length));
    EXPECT_EQ(length, -1.0f);
    // From z = N/2 to z = 3N/2: measured from the midpoint (x = 2, z = 2) to the far end (x = 4, z = 3).
    const double p[3] = {0, 0, 1.0}, q[3] = {4, 0, 3.0};
    ASSERT_TRUE(RPLG_ProjectedSegmentLength(p, q, &length));
    EXPECT_FLOAT_EQ(length, float(10.0 * 4.0 / 3.0 - 10.0 * 2.0 / 2.0));
    gCamera = saved;
}

}  // namespace
