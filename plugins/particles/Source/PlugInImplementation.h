// The implementation base of the plug-in and its geometry toolkit: small operations on three-double vectors that
// the particles, emitters and collisions share. Results are error numbers (0, -9 degenerate vector, -1 reference
// point on the plane) unless said.
#pragma once

#include "plugins/particles/Source/DMath.h"

#include <cstdint>

namespace spindrel {

class PlugInImplementation_c {
public:
    static void ReverseBytes(void* buffer, int32_t n);
    static int32_t Subtract(DCoord_s* out, const DCoord_s& a, const DCoord_s& b);   // b - a
    static int32_t GetUnitVectorFromAToB(DCoord_s* out, const DCoord_s& a, const DCoord_s& b);
    static double Distance(const DCoord_s& a, const DCoord_s& b);
    static double Length(const DCoord_s& v);
    static int32_t DotProduct(double* out, const DCoord_s& a, const DCoord_s& b);
    static int32_t CrossOfDifferences(DCoord_s* out, const DCoord_s& p, const DCoord_s& q, const DCoord_s& r,
                                      const DCoord_s& s);   // (q - p) x (s - r)
    static int32_t Normalize(DCoord_s* v);
    static int32_t NearlyEqual(double x, double y);
    static double Abs(double x);
    static int32_t GetNormalToPlane(DCoord_s* out, const DCoord_s& p0, const DCoord_s& p1, const DCoord_s& p2,
                                    const DCoord_s& reference);
    // 1 when the ray meets the plane ahead of its origin (outT > 0), else 0; a parallel ray leaves outT alone.
    static int32_t IntersectRayWithPlane(double* outT, const DCoord_s& origin, const DCoord_s& direction,
                                         const DCoord_s& p0, const DCoord_s& p1, const DCoord_s& p2);
    static void RotateMatrixAboutX(DMatrix4_c& m, double s, double c);
    static void RotateMatrixAboutY(DMatrix4_c& m, double s, double c);
    static void RotateMatrixAboutZ(DMatrix4_c& m, double s, double c);
};

}  // namespace spindrel
