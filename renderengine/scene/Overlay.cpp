// Two small numeric routines of the group preparation: merging an overlay pixel into a pixel, and the screen
// length of a streak from a point at the frame time to the same point at the blur start.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Rfac.h"

void GRPR_CombineOverlayPixel(uint8_t pixel[4], const uint8_t overlay[4]) {
    int32_t A = pixel[0], R = pixel[1], G = pixel[2], B = pixel[3];
    int32_t a = overlay[0];
    int32_t m = std::max({R, G, B});
    int32_t n = std::max({int32_t(overlay[1]), int32_t(overlay[2]), int32_t(overlay[3])});
    if (m < 255 && n > 0) {
        int32_t k = 255 - n;
        if (m > 0) {
            k = std::max(k, m);
            a = a * (k + 1) / 256;
            int32_t f = 65280 / k;
            R = R * f / 256, G = G * f / 256, B = B * f / 256;
        } else {
            a = a * (k + 1) / 256;
        }
    }
    if (a != 255) A = A * (a + 1) / 256;
    if (A > 0) {
        pixel[0] = uint8_t(A);
        pixel[1] = uint8_t(std::min(R, 255));
        pixel[2] = uint8_t(std::min(G, 255));
        pixel[3] = uint8_t(std::min(B, 255));
    } else {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
    }
}

bool RPLG_ProjectedSegmentLength(const double p[3], const double q[3], float* length) {
    double nearZ = gCamera.nearDistance;
    bool pNear = p[2] < nearZ, qNear = q[2] < nearZ;
    if (pNear && qNear) return false;
    double a[3] = {p[0], p[1], p[2]}, b[3] = {q[0], q[1], q[2]};
    // The end nearer than the plane moves to where the segment crosses it.
    auto cut = [&](double* nearEnd, const double* farEnd) {
        double t = (farEnd[2] - nearZ) / (farEnd[2] - nearEnd[2]);
        for (int i = 0; i < 2; ++i) nearEnd[i] = farEnd[i] + t * (nearEnd[i] - farEnd[i]);
        nearEnd[2] = nearZ;
    };
    if (pNear) cut(a, q);
    if (qNear) cut(b, p);
    CLCS_Project(&a[0], &a[1], &a[2]);
    CLCS_ProjectBlurStart(&b[0], &b[1], &b[2]);
    double dx = a[0] - b[0], dy = a[1] - b[1];
    *length = float(std::sqrt(dx * dx + dy * dy));
    return true;
}
