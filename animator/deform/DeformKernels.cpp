// The point kernels of the Scale, Shear, Twist, Taper, Bend, Bulge, WaveLinear, WaveCircular and Stretch
// deformers, and the dispatch by type.
#include "animator/deform/DeformKernels.h"

#include <algorithm>
#include <cmath>

#include "animator/deform/DeformMath.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 0.017453292519943295;   // degrees to radians
constexpr double kNoAmount = 1e-7;

// The axis that Taper, Shear, Bulge and WaveLinear measure along: 0 x, 1 y, any other value z.
int MeasureAxis(int8_t axis) { return axis == 0 ? 0 : axis == 1 ? 1 : 2; }

// The two cross axes of a measuring axis, in the order x, y, z.
void CrossAxes(int a, int* first, int* second) {
    *first = a == 0 ? 1 : 0;
    *second = a == 2 ? 1 : 2;
}

}  // namespace

int32_t Deform_ScalePoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    if (std::fabs(s.amount) < kNoAmount) return kDeformOk;
    double f = s.amount / 100.0 + 1.0;
    for (int i = 0; i < 3; ++i)
        if (s.enable[i] != 0) r.point[i] *= f;
    return kDeformOk;
}

int32_t Deform_ShearPoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    if (std::fabs(s.amount) < kNoAmount) return kDeformOk;
    int a = MeasureAxis(s.axis);
    double e = r.region->low[a], d = r.region->high[a], c = p[a], len = d - e;
    if (len <= 0.0 || c <= e) return kDeformOk;
    double theta = s.amount * kDegrees;
    double f = c > d ? 1.0 : (c - e) / len;
    double m = len * std::sin(theta) * f;
    double o = len * (1.0 - std::cos(theta)) * f;
    if (a == 0) {
        p[0] -= o;
        if (s.enable[1] != 0) p[1] += m;
        if (s.enable[2] != 0) p[2] += m;
    } else if (a == 1) {
        if (s.enable[0] != 0) p[0] += m;
        p[1] -= o;
        if (s.enable[2] != 0) p[2] += m;
    } else {
        // About z the y shift runs against the x shift.
        if (s.enable[0] != 0) p[0] += m;
        if (s.enable[1] != 0) p[1] -= m;
        p[2] -= o;
    }
    return kDeformOk;
}

int32_t Deform_TwistPoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    // Twist indexes the point by its axis: any other axis byte (a damaged file) moves nothing.
    if (!Deform_IsCoordinateAxis(s.axis)) return kDeformOk;
    int a = s.axis;
    double low = r.region->low[a], high = r.region->high[a];
    if (p[a] <= low) return kDeformOk;
    double h = p[a] > high ? 1.0 : (p[a] - low) / (high - low);
    double theta = s.amount * kDegrees * h;
    double sn = std::sin(theta), k = std::cos(theta);
    int i, j;
    CrossAxes(a, &i, &j);
    double u = p[i], v = p[j];
    if (s.enable[i] != 0) p[i] = k * u - sn * v;
    if (s.enable[j] != 0) p[j] = sn * u + k * v;
    return kDeformOk;
}

int32_t Deform_TaperPoint(DeformPointRecord& r) {
    using namespace deform_param;
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    int a = MeasureAxis(s.axis);
    double e = r.region->low[a], d = r.region->high[a], c = p[a], len = d - e;
    if (len <= 0.0 || c <= e) return kDeformOk;
    double h = c > d ? 1.0 : (c - e) / len;
    double o = s.amount / 100.0;
    bool in = Deform_ParamByte(s, kTaperEaseIn) != 0, out = Deform_ParamByte(s, kTaperEaseOut) != 0;
    double t;
    if (in && out) t = o * (std::sin((h * 180.0 - 90.0) * kDegrees) + 1.0) / 2.0;
    else if (in) t = o * (std::sin((h * 90.0 - 90.0) * kDegrees) + 1.0);
    else if (out) t = o * std::sin(h * 90.0 * kDegrees);
    else t = std::fabs(h) * o;
    // The axis's own coordinate is never scaled; an axis byte outside 0-2 scales every enabled coordinate.
    for (int i = 0; i < 3; ++i)
        if (s.axis != i && s.enable[i] != 0) p[i] *= 1.0 + t;
    return kDeformOk;
}

int32_t Deform_BendPoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    double A = s.amount;
    if (std::fabs(A) < kNoAmount) return kDeformOk;
    // Bend indexes the point by its axis: any other axis byte (a damaged file) moves nothing.
    if (!Deform_IsCoordinateAxis(s.axis)) return kDeformOk;
    int a = s.axis;
    double e = r.region->low[a], d = r.region->high[a], length = d - e, c = p[a];
    bool centred = Deform_ParamByte(s, deform_param::kBendMode) != 0;
    double full, R, b, g;
    if (!centred) {
        if (c <= e) return kDeformOk;
        full = A;
        R = length * 180.0 / (A * kPi);
        b = e;
        g = c > d ? 1.0 : (c - e) / length;
    } else {
        full = A / 2.0;
        R = length * 90.0 / ((A * 0.5) * kPi);
        b = (e + d) * 0.5;
        g = c > d ? 1.0 : c <= e ? -1.0 : 2.0 * (c - e) / length - 1.0;
    }
    double theta = full * kDegrees * g;
    double sn = std::sin(theta), k = std::cos(theta);
    // Cross axes in the order the bend visits them: for x first z then y, for y x then z, for z x then y.
    static const int kOrder[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    for (int j : kOrder[a]) {
        if (s.enable[j] == 0) continue;
        double rr = R - p[j];
        p[j] = R - k * rr;
        p[a] = b + sn * rr;
    }
    // Beyond the arc the model goes on straight along the tangent at the arc's end.
    double beyond = c > d ? c - d : c < e ? c - e : 0.0;
    if (beyond != 0.0) {
        for (int j : kOrder[a])
            if (s.enable[j] != 0) p[j] += beyond * sn;
        p[a] += beyond * k;
    }
    return kDeformOk;
}

int32_t Deform_BulgePoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    double A = s.amount;
    if (std::fabs(A) < kNoAmount) return kDeformOk;
    int a = MeasureAxis(s.axis);
    double e = r.region->low[a], d = r.region->high[a], c = p[a], len = d - e;
    if (len <= 0.0 || c < e || c > d) return kDeformOk;
    double theta = (c - e) / len * kPi;
    double g = A / 100.0;
    double h = Deform_ParamByte(s, deform_param::kBulgeMode) == 0 ? std::sin(theta) * g + 1.0
                                                                  : (1.0 - std::cos(2.0 * theta)) * (g * 0.5) + 1.0;
    int i, j;
    CrossAxes(a, &i, &j);
    if (s.enable[i] != 0) p[i] *= h;
    if (s.enable[j] != 0) p[j] *= h;
    return kDeformOk;
}

int32_t Deform_WaveLinearPoint(DeformPointRecord& r) {
    using namespace deform_param;
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    double A = s.amount;
    if (std::fabs(A) < kNoAmount) return kDeformOk;
    int a = MeasureAxis(s.axis);
    double e = r.region->low[a], d = r.region->high[a], c = p[a], len = d - e;
    if (len <= 0.0 || c < e || c > d) return kDeformOk;
    double theta = Deform_ParamDouble(s, kWaveLinearWaves) * kPi * (c - e) / len;
    double phase = Deform_ParamDouble(s, kWaveLinearPhase);
    if (phase != 0.0) theta += phase * kDegrees;
    double delta = Deform_ParamInt16(s, kWaveLinearMode) == 0 ? std::sin(theta) * A
                                                              : A * (1.0 - std::cos(2.0 * theta)) * 0.5;
    int i, j;
    CrossAxes(a, &i, &j);
    if (s.enable[i] != 0) p[i] += delta;
    if (s.enable[j] != 0) p[j] += delta;
    return kDeformOk;
}

int32_t Deform_WaveCircularPoint(DeformPointRecord& r) {
    const DeformerSettings& s = *r.settings;
    double* p = r.point;
    int16_t n = Deform_ParamInt16(s, deform_param::kWaveCircularWaves);
    double A = s.amount;
    if (n <= 0 || A <= 0.0) return kDeformOk;
    int a = MeasureAxis(s.axis);
    int i, j;
    CrossAxes(a, &i, &j);
    const double* L = r.region->low;
    const double* H = r.region->high;
    double R = std::max({0.0, std::fabs(H[i] - L[i]) * 0.5, std::fabs(H[j] - L[j]) * 0.5});
    if (R <= 0.0) return kDeformOk;
    double outer = A * 0.01 * R, inner = outer - R;
    double di = p[i] - (L[i] + H[i]) * 0.5, dj = p[j] - (L[j] + H[j]) * 0.5;
    double radius = std::sqrt(di * di + dj * dj);
    if (radius >= outer || radius <= inner) return kDeformOk;
    double theta = (radius - inner) * 6.283185307179586 / R * double(n) + kPi;
    double S = std::fabs(L[a]) > std::fabs(H[a]) ? std::fabs(L[a]) : std::fabs(H[a]);
    p[a] += std::sin(theta) * S;
    return kDeformOk;
}

void Deform_StretchWidenSource(DeformerSettings& s) {
    using namespace deform_param;
    for (int i = 0; i < 3; ++i) {
        double low = Deform_ParamDouble(s, kStretchSourceLow + 8 * i);
        double high = Deform_ParamDouble(s, kStretchSourceHigh + 8 * i);
        if (std::fabs(high - low) < 1e-5) {
            double middle = (low + high) * 0.5;
            Deform_SetParamDouble(s, kStretchSourceLow + 8 * i, middle - 1e-5);
            Deform_SetParamDouble(s, kStretchSourceHigh + 8 * i, middle + 1e-5);
        }
    }
}

bool Deform_StretchWeight(DeformerSettings& s, double v[3], double* weight) {
    using namespace deform_param;
    Deform_StretchWidenSource(s);
    double inverse[16], SL[3], SH[3];
    for (int k = 0; k < 16; ++k) inverse[k] = Deform_ParamDouble(s, kStretchInverse + 8 * k);
    for (int i = 0; i < 3; ++i) {
        SL[i] = Deform_ParamDouble(s, kStretchSourceLow + 8 * i);
        SH[i] = Deform_ParamDouble(s, kStretchSourceHigh + 8 * i);
    }
    Deform_TransformPoint(inverse, v);
    bool inside = true;
    for (int i = 0; i < 3; ++i) inside = inside && SL[i] <= v[i] && v[i] <= SH[i];
    if (inside) {
        *weight = 1.0;
        return true;
    }
    double softness = Deform_ParamDouble(s, kStretchSoftness);
    if (softness <= 0.0) return false;
    double w = 1.0;
    for (int i = 0; i < 3; ++i) {
        double c = (SL[i] + SH[i]) / 2.0, half = SH[i] - c, e = half * (softness + 1.0);
        if (v[i] < c - e || v[i] > c + e) return false;
        double band = e - half;
        if (v[i] <= SL[i]) w = std::min(w, 1.0 - (SL[i] - v[i]) / band);
        if (v[i] >= SH[i]) w = std::min(w, 1.0 - (v[i] - SH[i]) / band);
    }
    *weight = w;
    return true;
}

void Deform_StretchCapture(DeformerSettings& s, const DeformRegionData& region) {
    using namespace deform_param;
    for (int i = 0; i < 3; ++i) {
        Deform_SetParamDouble(s, kStretchSourceLow + 8 * i, region.low[i]);
        Deform_SetParamDouble(s, kStretchSourceHigh + 8 * i, region.high[i]);
    }
    for (int k = 0; k < 16; ++k) {
        Deform_SetParamDouble(s, kStretchMatrix + 8 * k, region.matrix[k]);
        Deform_SetParamDouble(s, kStretchInverse + 8 * k, region.inverse[k]);
    }
    Deform_StretchWidenSource(s);
}

int32_t Deform_StretchPoint(DeformPointRecord& r) {
    using namespace deform_param;
    DeformerSettings& s = *r.settings;
    const DeformRegionData& region = *r.region;
    double* p = r.point;
    if (Deform_ParamByte(s, kStretchCaptured) == 0 || s.amount == 0.0) return kDeformOk;
    Deform_TransformPoint(region.matrix, p);
    double w, v[3] = {p[0], p[1], p[2]};
    if (Deform_StretchWeight(s, v, &w)) {
        // v is now in the frame the region had at capture: map the source box onto the box as it is now.
        for (int i = 0; i < 3; ++i) {
            double SL = Deform_ParamDouble(s, kStretchSourceLow + 8 * i);
            double SH = Deform_ParamDouble(s, kStretchSourceHigh + 8 * i);
            v[i] = region.low[i] + (region.high[i] - region.low[i]) * (v[i] - SL) / (SH - SL);
        }
        Deform_TransformPoint(region.matrix, v);
        double m = s.amount / 100.0 * w;
        for (int i = 0; i < 3; ++i)
            if (s.enable[i] != 0) p[i] = p[i] + (v[i] - p[i]) * m;
    }
    Deform_TransformPoint(region.inverse, p);
    return kDeformOk;
}

int32_t Deform_DispatchPoint(int16_t type, DeformPointRecord& record) {
    switch (type) {
        case kDeformScale: return Deform_ScalePoint(record);
        case kDeformShear: return Deform_ShearPoint(record);
        case kDeformTwist: return Deform_TwistPoint(record);
        case kDeformTaper: return Deform_TaperPoint(record);
        case kDeformBend: return Deform_BendPoint(record);
        case kDeformBulge: return Deform_BulgePoint(record);
        case kDeformWaveLinear: return Deform_WaveLinearPoint(record);
        case kDeformWaveCircular: return Deform_WaveCircularPoint(record);
        case kDeformStretch: return Deform_StretchPoint(record);
        case kDeformBezier:
        case kDeformBezierII:
        case kDeformKnochen: return kDeformNotHandled;
        default: return kDeformFailed;
    }
}
