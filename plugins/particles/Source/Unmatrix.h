// Taking a 4 x 4 matrix apart into translation, shear, scale and rotation, and matrices, angles and rotations
// between two others: the plug-in's transforms at fractions of a frame.
#pragma once

#include "plugins/particles/Source/DMath.h"

#include <cstdint>

namespace spindrel {

struct UnmatrixRec_s {
    int16_t valid = 0;
    struct { double x, y, z, w; } perspective{};
    struct { double x, y, z; } translate{};
    struct { double XY, XZ, YZ; } shear{};
    struct { double x, y, z; } scale{};
    struct { double x, y, z; } rotate{};   // Euler angles, radians
    struct { double x, y, z; } axis{};     // unit rotation axis, or zeros
    double angle = 0.0;                    // about axis, radians, 0 ... pi
};

UnmatrixRec_s unmatrix(const DMatrix4_c& m);
double grWrapAngle360(double degrees);
double grLerpAngle(double a, double b, double t);
DVector4_c grLerpRotation(const DVector4_c& a, const DVector4_c& b, double t);
DMatrix4_c grLerpMatrix(const DMatrix4_c& a, const DMatrix4_c& b, double t);

}  // namespace spindrel
