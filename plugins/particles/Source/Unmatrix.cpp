#include "plugins/particles/Source/Unmatrix.h"

#include "plugins/particles/Source/Debugger.h"

#include <cmath>

namespace spindrel {

namespace {

constexpr double kPi = 3.141592653589793;

// The axis of a rotation near a half turn, where the antisymmetric part vanishes: the symmetric part is
// (1 - c) u u^T + c I, so the largest diagonal gives one component and its row the others.
DVector4_c HalfTurnAxis(const DVector4_c row[3], double c) {
    double diag[3] = {row[0].x, row[1].y, row[2].z};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (diag[i] > diag[k]) k = i;
    double t = 1.0 - c;
    if (t <= 0.0) return DVector4_c();
    double uk2 = (diag[k] - c) / t;
    if (uk2 <= 0.0) return DVector4_c();
    double uk = std::sqrt(uk2);
    // u_i = S[k][i] / (t u_k), with S[k][i] = (R[k][i] + R[i][k]) / 2, so what is left of the sine drops out.
    auto at = [&](int r, int col) { return col == 0 ? row[r].x : col == 1 ? row[r].y : row[r].z; };
    double u[3];
    for (int i = 0; i < 3; ++i) u[i] = i == k ? uk : (at(k, i) + at(i, k)) / (2.0 * t * uk);
    return Normalize(DVector4_c(u[0], u[1], u[2]));
}

}  // namespace

UnmatrixRec_s unmatrix(const DMatrix4_c& m) {
    UnmatrixRec_s out;
    if (m[3][3] == 0.0) {
        Debugger_c::Trace("Error, unmatrix lower right is zero");
        return out;
    }
    DMatrix4_c p = DivideByW(m);
    DMatrix4_c q = p;
    q[3][0] = q[3][1] = q[3][2] = 0.0;
    q[3][3] = 1.0;
    if (Determinant(q) == 0.0) {
        Debugger_c::Trace("Error, unmatrix, determinant is zero");
        return out;
    }
    if (p[3][0] != 0.0 || p[3][1] != 0.0 || p[3][2] != 0.0) {
        DPoint4_c r(p[3][0], p[3][1], p[3][2], p[3][3]);
        DPoint4_c persp = MultiplyPoint(Transpose(Inverse(q)), r);
        out.perspective = {persp.x, persp.y, persp.z, persp.w};
        p[3][0] = p[3][1] = p[3][2] = 0.0;
        p[3][3] = 1.0;
    }
    out.translate = {p[0][3], p[1][3], p[2][3]};

    DVector4_c row[3];
    for (int16_t i = 0; i < 3; ++i) row[i] = DVector4_c(p[i][0], p[i][1], p[i][2]);
    out.scale.x = Length(row[0]);
    row[0] = Normalize(row[0]);
    out.shear.XY = Dot(row[0], row[1]);
    row[1] = Combine(1.0, row[1], -out.shear.XY, row[0]);
    out.scale.y = Length(row[1]);
    row[1] = Normalize(row[1]);
    out.shear.XY /= out.scale.y;
    out.shear.XZ = Dot(row[0], row[2]);
    row[2] = Combine(1.0, row[2], -out.shear.XZ, row[0]);
    out.shear.YZ = Dot(row[1], row[2]);
    row[2] = Combine(1.0, row[2], -out.shear.YZ, row[1]);
    out.scale.z = Length(row[2]);
    row[2] = Normalize(row[2]);
    out.shear.XZ /= out.scale.z;
    out.shear.YZ /= out.scale.z;
    if (Dot(row[0], Cross(row[1], row[2])) < 0.0) {
        out.scale.x = -out.scale.x;
        out.scale.y = -out.scale.y;
        out.scale.z = -out.scale.z;
        for (auto& r : row) r = ScaleVector(-1.0, r);
    }

    out.rotate.y = std::asin(-row[0].z);
    if (std::cos(out.rotate.y) != 0.0) {
        out.rotate.x = std::atan2(row[1].z, row[2].z);
        out.rotate.z = std::atan2(row[0].y, row[0].x);
    } else {
        out.rotate.x = std::atan2(row[1].x, row[1].y);
        out.rotate.z = 0.0;
    }

    double c = (row[0].x + row[1].y + row[2].z - 1.0) / 2.0;
    // Rounding can push the cosine of a half turn (or of no turn) just past -1 or 1; that is still that angle.
    if (c < -1.0 && c > -1.0 - 1e-9) c = -1.0;
    if (c > 1.0 && c < 1.0 + 1e-9) c = 1.0;
    out.angle = (c >= -1.0 && c <= 1.0) ? std::acos(c) : 0.0;
    double s = std::sin(out.angle);
    DVector4_c skew(row[1].z - row[2].y, row[2].x - row[0].z, row[0].y - row[1].x);
    DVector4_c axis;
    if (out.angle > 0.0 && c < -0.99) {
        // Near a half turn the antisymmetric part carries no (or too little) of the axis.
        axis = HalfTurnAxis(row, c);
        if (Dot(axis, skew) < 0.0) axis = ScaleVector(-1.0, axis);
    } else if (s != 0.0) {
        axis = ScaleVector(1.0 / (2.0 * s), skew);
    }
    out.axis = {axis.x, axis.y, axis.z};
    out.valid = 1;
    return out;
}

double grWrapAngle360(double x) {
    if (!std::isfinite(x)) return 0.0;
    bool negative = x < 0.0;
    if (negative) x = -x;
    double turns = std::trunc(x / 360.0);
    if (turns > 32767.0) {
        // Beyond a 16-bit count of turns the remainder is taken directly.
        x = std::fmod(x, 360.0);
    } else {
        auto n = int16_t(turns);
        if (n > 0) x = x - double(n) * 360.0;
    }
    if (negative) x = 360.0 - x;
    if (x < 0.0 || x >= 360.0) x = 0.0;
    return x;
}

double grLerpAngle(double a, double b, double t) {
    a = grWrapAngle360(a);
    b = grWrapAngle360(b);
    double d = b - a;
    // At (almost) a half turn either way is as short; the turn goes forward, toward growing angles.
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    if (std::fabs(std::fabs(d) - 180.0) < 0.1) d = std::fabs(d);
    return grWrapAngle360(a + d * t);
}

DVector4_c grLerpRotation(const DVector4_c& a, const DVector4_c& b, double t) {
    double mA = Length(a), mB = Length(b);
    DVector4_c uA = Normalize(a), uB = Normalize(b);
    if (mA == 0.0 && mB == 0.0) return DVector4_c();
    if (mA == 0.0) uA = uB;
    if (mB == 0.0) uB = uA;
    double d = Dot(uA, uB);
    if (d < 0.0) {
        mB = -mB;
        uB = ScaleVector(-1.0, uB);
        d = -d;
    }
    double m = DegreesToRadians(grLerpAngle(RadiansToDegrees(mA), RadiansToDegrees(mB), t));
    DVector4_c u;
    if (d >= 0.98) {
        u = uB;
    } else {
        double theta = std::acos(d);
        DVector4_c w = Normalize(Cross(uA, uB));
        DMatrix4_c r = Identity<4>();
        Rotate(r, RadiansToDegrees(-t * theta), w);
        u = MultiplyVector(r, uA);
        if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z)) {
            Debugger_c::Trace("Lerp Rotation:  WARNING found NaN's going with VectB");
            u = uB;
        }
    }
    return SetLength(m, u);
}

DMatrix4_c grLerpMatrix(const DMatrix4_c& a, const DMatrix4_c& b, double t) {
    UnmatrixRec_s ra = unmatrix(a);
    if (!ra.valid) Debugger_c::Trace("Error, couldn't unmatrix A");
    UnmatrixRec_s rb = unmatrix(b);
    if (!rb.valid) Debugger_c::Trace("Error, couldn't unmatrix B");
    if (!ra.valid || !rb.valid) {
        Debugger_c::Trace("** ERROR **, couldn't unmatrix");
        Debugger_c::Trace("  Matrix A");
        Dump(a);
        Debugger_c::Trace("  Matrix B");
        Dump(b);
        return b;
    }
    DVector4_c vA = SetLength(ra.angle, DVector4_c(ra.axis.x, ra.axis.y, ra.axis.z));
    DVector4_c vB = SetLength(rb.angle, DVector4_c(rb.axis.x, rb.axis.y, rb.axis.z));
    DVector4_c r = grLerpRotation(vA, vB, t);
    double m = Length(r);
    r = Normalize(r);
    double tx = ra.translate.x + (rb.translate.x - ra.translate.x) * t;
    double ty = ra.translate.y + (rb.translate.y - ra.translate.y) * t;
    double tz = ra.translate.z + (rb.translate.z - ra.translate.z) * t;
    double sx = ra.scale.x + (rb.scale.x - ra.scale.x) * t;
    double sy = ra.scale.y + (rb.scale.y - ra.scale.y) * t;
    double sz = ra.scale.z + (rb.scale.z - ra.scale.z) * t;
    DMatrix4_c result = Identity<4>();
    if (m != 0.0) Rotate(result, m / kPi * 180.0, r);
    Scale(result, sx, sy, sz);
    Translate(result, tx, ty, tz);
    return result;
}

}  // namespace spindrel
