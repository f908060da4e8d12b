// Small helpers of the round grid shapes: degrees, points on an axis, and the wall shared by cylinder, tube and
// capsule.
#pragma once

#include "plugins/shapes/BallsAndSticks.h"

#include <cmath>
#include <cstdint>

namespace shape {

inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
inline double CosDeg(double degrees) { return std::cos(degrees * kRadiansPerDegree); }
inline double SinDeg(double degrees) { return std::sin(degrees * kRadiansPerDegree); }

// The point at t along axis o (0 X, 1 Y, 2 Z) with the two radial coordinates c and s.
inline Point3 AxisPoint(uint8_t o, double t, double c, double s) {
    switch (o) {
        case 0: return {t, c, s};
        case 1: return {c, t, s};
        default: return {c, s, t};
    }
}
inline Point3 AxisVector(uint8_t o) { return AxisPoint(o, 1.0, 0.0, 0.0); }
inline Point3 Scaled(Point3 p, double k) { return {p.x * k, p.y * k, p.z * k}; }

// A cylinder wall of rows + 1 rings from -height/2 to +height/2 and columns points around (one more, the seam,
// when textured). normalSign -1 turns the normals to the axis.
struct WallArgs {
    double height, radius;
    uint8_t axis;
    int32_t rows, columns;
    bool textured, inward, wholeCapsule, reversed;
    double normalSign;
};
void WallFaces(const WallArgs& w);

}  // namespace shape
