#include "plugins/particles/Source/PlugInImplementation.h"

#include "plugins/particles/Source/Debugger.h"
#include "plugins/particles/Source/PlugInError.h"

#include <algorithm>
#include <cmath>

namespace spindrel {

namespace {

constexpr const char* kSource = "Source\\PlugInImplementation";

DCoord_s Minus(const DCoord_s& b, const DCoord_s& a) { return DCoord_s(b.x - a.x, b.y - a.y, b.z - a.z); }

DCoord_s CrossOf(const DCoord_s& a, const DCoord_s& b) {
    return DCoord_s(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double DotOf(const DCoord_s& a, const DCoord_s& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void PlugInImplementation_c::ReverseBytes(void* buffer, int32_t n) {
    if (buffer == nullptr || n <= 1) return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::reverse(bytes, bytes + n);
}

int32_t PlugInImplementation_c::Subtract(DCoord_s* out, const DCoord_s& a, const DCoord_s& b) {
    *out = Minus(b, a);
    return 0;
}

int32_t PlugInImplementation_c::GetUnitVectorFromAToB(DCoord_s* out, const DCoord_s& a, const DCoord_s& b) {
    DCoord_s d = Minus(b, a);
    double length = Length(d);
    DCoord_s unit(d.x / length, d.y / length, d.z / length);
    if (!std::isfinite(unit.x)) {
        *out = DCoord_s(0, 0, 0);
        Debugger_c::Trace("PlugInImplementation_c::GetUnitVectorFromAToB: Error - Points A and B are too close to "
                         "calculate vector");
        return RecordError(-9, kSource, __LINE__);
    }
    *out = unit;
    return 0;
}

double PlugInImplementation_c::Distance(const DCoord_s& a, const DCoord_s& b) { return Length(Minus(b, a)); }

double PlugInImplementation_c::Length(const DCoord_s& v) { return std::sqrt(DotOf(v, v)); }

int32_t PlugInImplementation_c::DotProduct(double* out, const DCoord_s& a, const DCoord_s& b) {
    *out = DotOf(a, b);
    return 0;
}

int32_t PlugInImplementation_c::CrossOfDifferences(DCoord_s* out, const DCoord_s& p, const DCoord_s& q,
                                                   const DCoord_s& r, const DCoord_s& s) {
    *out = CrossOf(Minus(q, p), Minus(s, r));
    return 0;
}

int32_t PlugInImplementation_c::Normalize(DCoord_s* v) {
    double length = Length(*v);
    DCoord_s unit(v->x / length, v->y / length, v->z / length);
    if (!std::isfinite(unit.x)) {
        *v = DCoord_s(0, 0, 0);
        return RecordError(-9, kSource, __LINE__);
    }
    *v = unit;
    return 0;
}

int32_t PlugInImplementation_c::NearlyEqual(double x, double y) { return (x - 0.00001 < y && y < x + 0.00001) ? 1 : 0; }

double PlugInImplementation_c::Abs(double x) { return std::fabs(x); }

int32_t PlugInImplementation_c::GetNormalToPlane(DCoord_s* out, const DCoord_s& p0, const DCoord_s& p1,
                                                 const DCoord_s& p2, const DCoord_s& reference) {
    DCoord_s n = CrossOf(Minus(p1, p0), Minus(p2, p0));
    int32_t result = Normalize(&n);
    if (result != 0) {
        *out = n;
        return RecordError(result, kSource, __LINE__);
    }
    double d = DotOf(Minus(reference, p0), n);
    if (NearlyEqual(d, 0.0)) {
        *out = n;
        Debugger_c::Trace("PlugInImplementation_c::GetNormalToPlane: Error - Ref point is on the plane");
        return RecordError(-1, kSource, __LINE__);
    }
    if (d < 0) n = DCoord_s(-n.x, -n.y, -n.z);
    *out = n;
    return 0;
}

int32_t PlugInImplementation_c::IntersectRayWithPlane(double* outT, const DCoord_s& origin, const DCoord_s& direction,
                                                      const DCoord_s& p0, const DCoord_s& p1, const DCoord_s& p2) {
    DCoord_s n = CrossOf(Minus(p1, p0), Minus(p2, p0));
    double along = DotOf(direction, n);
    if (NearlyEqual(along, 0.0)) return 0;
    *outT = -DotOf(Minus(origin, p0), n) / along;
    return *outT > 0 ? 1 : 0;
}

void PlugInImplementation_c::RotateMatrixAboutX(DMatrix4_c& m, double s, double c) {
    for (int16_t j = 0; j < 4; ++j) {
        double r1 = m[1][j], r2 = m[2][j];
        m[1][j] = c * r1 - s * r2;
        m[2][j] = s * r1 + c * r2;
    }
}

void PlugInImplementation_c::RotateMatrixAboutY(DMatrix4_c& m, double s, double c) {
    for (int16_t j = 0; j < 4; ++j) {
        double r0 = m[0][j], r2 = m[2][j];
        m[0][j] = c * r0 + s * r2;
        m[2][j] = c * r2 - s * r0;
    }
}

void PlugInImplementation_c::RotateMatrixAboutZ(DMatrix4_c& m, double s, double c) {
    for (int16_t j = 0; j < 4; ++j) {
        double r0 = m[0][j], r1 = m[1][j];
        m[0][j] = c * r0 - s * r1;
        m[1][j] = s * r0 + c * r1;
    }
}

}  // namespace spindrel
