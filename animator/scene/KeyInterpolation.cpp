// Tangents and segment interpolation of key curves.
#include "animator/scene/KeyInterpolation.h"

#include <cmath>
#include <vector>

#include "util/NumericCore.h"

namespace {
bool IsHold(const KeyRecord* k) { return Key_GetFlag(k, kKeyHold); }
bool IsStep(const KeyRecord* k) { return Key_GetFlag(k, kKeyStep); }
// Shared hold test of the curved types: the segment stays at its start value.
bool FlatSegment(const KeyRecord* k0, const KeyRecord* k1) { return IsHold(k1) || IsStep(k0); }

double Hermite(double y0, double y1, double out0, double in1, double s) {
    double h00, h01, h10, h11;
    Key_HermiteBasis(s, &h00, &h01, &h10, &h11);
    return h00 * y0 + h01 * y1 + h10 * out0 + h11 * in1;
}

double Deg(double radians) { return radians * double(kDegreesPerRadian); }
double Rad(double degrees) { return degrees * double(kRadiansPerDegree); }

std::vector<KeyRecord*> Keys(KeyCurve* curve) {
    std::vector<KeyRecord*> keys;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) keys.push_back(k);
    return keys;
}

// Results of a spline fit for one fit key.
struct FitResult {
    double out = 0.0, in = 0.0;
    float valueDifference = 0.0f, factor = 0.0f, rhs = 0.0f;
};

// Natural cubic spline through the values at unit spacing: factors and right-hand sides in single
// precision as the keys store them, the tangents in double.
std::vector<FitResult> FitNatural(const std::vector<KeyRecord*>& keys) {
    const size_t count = keys.size();
    std::vector<FitResult> r(count);
    if (count < 2) return r;
    const size_t n = count - 1;
    std::vector<double> y(count);
    for (size_t i = 0; i < count; ++i) y[i] = keys[i]->value;
    for (size_t i = 0; i < n; ++i) r[i].valueDifference = float(y[i + 1] - y[i]);
    r[0].factor = 0.5f;
    r[0].rhs = float(3.0 * (y[1] - y[0]) * double(r[0].factor));
    for (size_t i = 1; i < n; ++i) {
        r[i].factor = float(1.0 / (4.0 - double(r[i - 1].factor)));
        r[i].rhs = float((3.0 * (y[i + 1] - y[i - 1]) - double(r[i - 1].rhs)) * double(r[i].factor));
    }
    r[n].factor = float(1.0 / (2.0 - double(r[n - 1].factor)));
    r[n].rhs = float((3.0 * (y[n] - y[n - 1]) - double(r[n - 1].rhs)) * double(r[n].factor));
    double d = r[n].rhs;
    r[n].out = r[n].in = d;
    for (size_t i = n; i-- > 0;) {
        d = double(r[i].rhs) - double(r[i].factor) * d;
        r[i].out = r[i].in = d;
    }
    return r;
}

// TCB tangents from the neighbour values (a missing neighbour is reflected through the key).
std::vector<FitResult> FitTcb(const std::vector<KeyRecord*>& keys) {
    const size_t count = keys.size();
    std::vector<FitResult> r(count);
    if (count < 2) return r;
    for (size_t i = 0; i < count; ++i) {
        const double v = keys[i]->value;
        double vp = i > 0 ? keys[i - 1]->value : 0.0;
        double vn = i + 1 < count ? keys[i + 1]->value : 0.0;
        if (i == 0) vp = 2 * v - vn;
        if (i + 1 == count) vn = 2 * v - vp;
        const double ten = keys[i]->params.tension, con = keys[i]->params.continuity, bia = keys[i]->params.bias;
        r[i].out = (1 - ten) * (1 - bia) * (1 + con) / 2 * (v - vp) + (1 - ten) * (1 + bia) * (1 - con) / 2 * (vn - v);
        r[i].in = (1 - ten) * (1 + bia) * (1 + con) / 2 * (v - vp) + (1 - ten) * (1 - bia) * (1 - con) / 2 * (vn - v);
    }
    return r;
}

// Runs a fit over the non-hold keys; each hold key carries the results of the nearest non-hold key before it.
void FitSkippingHolds(KeyCurve* curve, std::vector<FitResult> (*fit)(const std::vector<KeyRecord*>&), bool natural) {
    const std::vector<KeyRecord*> all = Keys(curve);
    std::vector<KeyRecord*> fitKeys;
    for (KeyRecord* k : all)
        if (!IsHold(k)) fitKeys.push_back(k);
    const bool holds = fitKeys.size() != all.size();
    const std::vector<KeyRecord*>& used = holds ? fitKeys : all;
    const std::vector<FitResult> results = fit(used);
    size_t c = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        KeyParams& p = all[i]->params;
        const FitResult fr = c < results.size() ? results[c] : FitResult{};
        p.outTangent = fr.out;
        p.inTangent = fr.in;
        if (natural) {
            p.valueDifference = fr.valueDifference;
            p.splineFactor = fr.factor;
            p.splineRhs = fr.rhs;
        }
        if (!holds || (i + 1 < all.size() && !IsHold(all[i + 1]))) ++c;
    }
}

void DeriveLinear(KeyCurve* curve) {
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        const KeyRecord* p = Key_GetPrev(k);
        const KeyRecord* n = Key_GetNext(k);
        const double v = k->value;
        k->params.outTangent = n ? n->value - v : p ? v - p->value : 0.0;
        k->params.inTangent = p ? v - p->value : n ? n->value - v : 0.0;
    }
}

void DeriveHermite(KeyCurve* curve) {
    if (!Key_GetCurveFlag(curve, kCurveAutoEndTangents)) {
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
            if (IsHold(k)) k->params.inTangent = 0.0;
            if (IsHold(Key_GetNext(k))) k->params.outTangent = 0.0;
        }
        return;
    }
    KeyRecord* first = curve->firstKey;
    if (curve->keyCount == 2 && Key_GetNext(first)) {
        KeyRecord* second = Key_GetNext(first);
        const double d = second->value - first->value;
        first->params.outTangent = first->params.inTangent = d;
        second->params.outTangent = second->params.inTangent = d;
        return;
    }
    KeyRecord* k = curve->currentKey;
    if (!k) return;
    KeyRecord* p = Key_GetPrev(k);
    KeyRecord* n = Key_GetNext(k);
    if (p && !n) {
        k->params.outTangent = k->params.inTangent = k->value - p->value;
        p->params.outTangent = p->params.inTangent;
    } else if (n && !p) {
        k->params.outTangent = k->params.inTangent = n->value - k->value;
        n->params.inTangent = n->params.outTangent;
    }
}

void DeriveBezier(KeyCurve* curve) {
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        const KeyRecord* p = Key_GetPrev(k);
        const KeyRecord* n = Key_GetNext(k);
        KeyParams& q = k->params;
        const bool hold = IsHold(k);
        const int32_t h = q.handleFlags;
        if (!hold && !(h & (1 << kHandleAnglesFixed)))
            q.outAngle = q.inAngle = (p && n) ? Deg(std::atan((n->value - p->value) / (n->time - p->time))) : 0.0;
        const double v = k->value, t = k->time;
        if (hold)
            q.inTangent = 0.0;
        else if (h & (1 << kHandleInLinear))
            q.inTangent = p ? v - p->value : n ? n->value - v : 0.0;
        else
            q.inTangent = std::tan(Rad(q.inAngle)) * (p ? t - p->time : n ? n->time - t : 0.0);
        if (hold)
            q.outTangent = 0.0;
        else if (h & (1 << kHandleOutLinear))
            q.outTangent = n ? n->value - v : p ? v - p->value : 0.0;
        else
            q.outTangent = std::tan(Rad(q.outAngle)) * (n ? n->time - t : p ? t - p->time : 0.0);
    }
}

void DeriveVelocity(KeyCurve* curve) {
    double fallback = 0.0;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        KeyRecord* n = Key_GetNext(k);
        KeyRecord* m = Key_GetNext(n);
        KeyParams& q = k->params;
        for (float& c : q.coefficients) c = 0.0f;
        const double avg = n ? k->value / (n->time - k->time) : 0.0;
        const double avgN = (n && m) ? n->value / (m->time - n->time) : 0.0;
        fallback = avg != 0 ? avg : avgN != 0 ? avgN : fallback;
        const bool userSet = Key_GetFlag(k, kKeyVelocitySet);
        const bool nextUserSet = n && Key_GetFlag(n, kKeyVelocitySet);
        if (k->value > 0) {
            if (!Key_GetPrev(k) && !userSet) q.velocity = float(fallback);
            if (n && !nextUserSet) n->params.velocity = float(n->value > 0 ? (avg + avgN) / 2 : fallback);
            if (n) {
                const double vel0 = q.velocity, acc0 = q.acceleration;
                const double vel1 = n->params.velocity, acc1 = n->params.acceleration;
                q.coefficients[0] = float(6 * avg - 3 * vel0 - 3 * vel1 - 0.5 * acc0 + 0.5 * acc1);
                q.coefficients[1] = float(-15 * avg + 8 * vel0 + 7 * vel1 + 1.5 * acc0 - acc1);
                q.coefficients[2] = float(10 * avg - 6 * vel0 - 4 * vel1 - 1.5 * acc0 + 0.5 * acc1);
                q.coefficients[3] = float(0.5 * acc0);
                q.coefficients[4] = float(vel0);
            }
        } else {
            if (!Key_GetPrev(k) && !userSet) q.velocity = 0.0f;
            if (!n && !userSet && IsHold(k)) q.velocity = 0.0f;
            if (n && !nextUserSet) n->params.velocity = float(fallback);
        }
    }
}

// Angle of a tangent against the span to the neighbour that exists (out: next first, in: previous first).
void AnglesOfKey(int16_t, KeyRecord* k) {
    const KeyRecord* p = Key_GetPrev(k);
    const KeyRecord* n = Key_GetNext(k);
    KeyParams& q = k->params;
    if (p && n) {
        q.outAngle = Deg(std::atan(q.outTangent / (n->time - k->time)));
        q.inAngle = Deg(std::atan(q.inTangent / (k->time - p->time)));
    } else if (n || p) {
        const double span = n ? n->time - k->time : k->time - p->time;
        q.outAngle = Deg(std::atan(q.outTangent / span));
        q.inAngle = Deg(std::atan(q.inTangent / span));
    } else {
        q.outAngle = q.inAngle = 0.0;
    }
}
}  // namespace

void Key_HermiteBasis(double s, double* h00, double* h01, double* h10, double* h11) {
    const double s2 = s * s, s3 = s2 * s;
    if (h00) *h00 = 1 - 3 * s2 + 2 * s3;
    if (h01) *h01 = 3 * s2 - 2 * s3;
    if (h10) *h10 = s - 2 * s2 + s3;
    if (h11) *h11 = s3 - s2;
}

double Key_KeyValueOrZero(const KeyRecord* key) { return key ? key->value : 0.0; }

double Key_EvalLinearSegment(const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!k1 || IsStep(k0)) return k0->value;
    return k0->value + s * k0->params.outTangent;
}

double Key_EvalNaturalSegment(const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!k1 || FlatSegment(k0, k1)) return k0->value;
    return Hermite(k0->value, k1->value, k0->params.outTangent, k1->params.inTangent, s);
}

double Key_EvalTcbSegment(const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!k1 || FlatSegment(k0, k1)) return k0->value;
    if (k1->params.handleFlags & 1) return k0->value + (k1->value - k0->value) * s;
    return Hermite(k0->value, k1->value, k0->params.outTangent, k1->params.inTangent, s);
}

double Key_EvalHermiteSegment(const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!k1 || FlatSegment(k0, k1)) return k0->value;
    return Hermite(k0->value, k1->value, k0->params.outTangent, k1->params.inTangent, s);
}

double Key_EvalRationalSegment(const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!k1 || FlatSegment(k0, k1)) return k0->value;
    const double u = 1 - s;
    const double b0 = u * u * u, b1 = 3 * s * u * u, b2 = 3 * s * s * u, b3 = s * s * s;
    const double y0 = k0->value, y1 = k1->value;
    const double p1 = y0 + k0->params.outTangent / 3, p2 = y1 - k1->params.inTangent / 3;
    const double w1 = k0->params.outWeight, w2 = k1->params.inWeight;
    return (b0 * y0 + b1 * w1 * p1 + b2 * w2 * p2 + b3 * y1) / (b0 + b1 * w1 + b2 * w2 + b3);
}

double Key_EvalVelocitySegment(const KeyRecord* k0, const KeyRecord*, double s) {
    if (!k0 || !(k0->value > 0)) return 0.0;
    const float* c = k0->params.coefficients;
    return (((5 * s * c[0] + 4 * c[1]) * s + 3 * c[2]) * s + 2 * c[3]) * s + c[4];
}

double Key_EvalSegment(const KeyCurve* curve, const KeyRecord* k0, const KeyRecord* k1, double s) {
    if (!k0) return 0.0;
    if (!curve || curve->keyCount < 2) return k0->value;
    switch (curve->interpolation) {
    case kInterpLinear: return Key_EvalLinearSegment(k0, k1, s);
    case kInterpNatural: return Key_EvalNaturalSegment(k0, k1, s);
    case kInterpTcb: return Key_EvalTcbSegment(k0, k1, s);
    case kInterpStep: return k0->value;
    case kInterpHermite:
    case kInterpBezier: return Key_EvalHermiteSegment(k0, k1, s);
    case kInterpRational: return Key_EvalRationalSegment(k0, k1, s);
    case kInterpVelocity: return Key_EvalVelocitySegment(k0, k1, s);
    default: return k0->value;
    }
}

double Key_SegmentDerivative(const KeyCurve* curve, const KeyRecord* k0, const KeyRecord* k1, int16_t order, double s) {
    if (!curve || !k0 || !k1) return 0.0;
    const double y0 = k0->value, y1 = k1->value;
    switch (curve->interpolation) {
    case kInterpLinear: return order <= 1 ? y1 - y0 : 0.0;
    case kInterpNatural:
    case kInterpTcb:
    case kInterpHermite:
    case kInterpBezier: {
        if (order > 2) return 0.0;
        if (order < 0) order = 0;
        const double p[4] = {y0, y0 + Key_GetHandle(k0, curve->interpolation, 1) / 3,
                             y1 - Key_GetHandle(k1, curve->interpolation, 2) / 3, y1};
        const int16_t degree = int16_t(3 - order);
        double sum = 0.0;
        for (int16_t i = 0; i <= degree; ++i) {
            double diff = 0.0;
            for (int16_t j = 0; j <= order; ++j)
                diff += (((order - j) % 2) ? -1.0 : 1.0) * Math_Binomial(order, j) * p[i + j];
            sum += Math_Bernstein(degree, i, s) * diff;
        }
        return Math_Factorial(3) / Math_Factorial(degree) * sum;
    }
    default: return 0.0;
    }
}

KeyCurve* Key_UpdateCurveTangents(KeyCurve* curve) {
    if (!curve) return curve;
    curve->segmentMemory = nullptr;
    if (curve->keyCount < 2 || !curve->firstKey) return curve;
    switch (curve->interpolation) {
    case kInterpLinear: DeriveLinear(curve); break;
    case kInterpNatural: FitSkippingHolds(curve, FitNatural, true); break;
    case kInterpTcb: FitSkippingHolds(curve, FitTcb, false); break;
    case kInterpHermite: DeriveHermite(curve); break;
    case kInterpBezier:
    case kInterpRational: DeriveBezier(curve); break;
    case kInterpVelocity: DeriveVelocity(curve); break;
    default: break;
    }
    return curve;
}

void Key_AnglesFromTangents(KeyCurve* curve) {
    if (!curve) return;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) {
        AnglesOfKey(curve->interpolation, k);
        KeyParams& q = k->params;
        q.handleFlags = (1 << kHandleAnglesFixed) | (std::fabs(q.outAngle - q.inAngle) > 0.01 ? 1 << kHandleBroken : 0);
        if (curve->interpolation == kInterpRational) q.outWeight = q.inWeight = 1.0;
    }
}

void Key_AdjustInsertedHandles(int16_t type, int16_t countBefore, KeyRecord* prev, KeyRecord* key, KeyRecord* next) {
    if (!key) return;
    if (type == kInterpHermite || type == kInterpBezier) {
        if (prev && next) {
            const double f = (key->time - prev->time) / (next->time - prev->time);
            const double p0 = prev->value, p3 = next->value;
            double p1 = prev->value + prev->params.outTangent / 3;
            double p2 = next->value - next->params.inTangent / 3;
            if (p1 == p0) p1 += 1e-10;
            if (p2 == p3) p2 -= 1e-10;
            auto lerp = [f](double a, double b) { return a + (b - a) * f; };
            const double q0 = lerp(p0, p1), q1 = lerp(p1, p2), q2 = lerp(p2, p3);
            const double r0 = lerp(q0, q1), r1 = lerp(q1, q2);
            const double split = lerp(r0, r1);
            prev->params.outTangent = 3 * (q0 - p0);
            key->params.inTangent = 3 * (split - r0);
            key->params.outTangent = 3 * (r1 - split);
            next->params.inTangent = 3 * (p3 - q2);
        } else if (next) {
            const double d = next->value - key->value;
            key->params.outTangent = key->params.inTangent = d;
            if (countBefore == 1) next->params.outTangent = next->params.inTangent = d;
        } else if (prev) {
            const double d = key->value - prev->value;
            key->params.outTangent = key->params.inTangent = d;
            if (countBefore == 1) prev->params.outTangent = prev->params.inTangent = d;
        } else {
            key->params.outTangent = key->params.inTangent = 0.0;
        }
    }
    if (type == kInterpBezier || type == kInterpRational) AnglesOfKey(type, key);
}

void Key_MarkHoldKeys(KeyCurve* curve, double tolerance) {
    if (!curve || curve->keyCount < 2 || !curve->firstKey) return;
    if (curve->interpolation == kInterpBezier || curve->interpolation == kInterpRational) {
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) Key_SetFlag(k, kKeyHold, false);
        return;
    }
    KeyRecord* first = curve->firstKey;
    Key_SetFlag(first, kKeyHold, false);
    double reference = first->value;
    for (KeyRecord* k = Key_GetNext(first); k; k = Key_GetNext(k)) {
        const bool differs = std::fabs(k->value - reference) > tolerance;
        Key_SetFlag(k, kKeyHold, !differs);
        if (differs) reference = k->value;
    }
}

void Key_MarkHoldKeys3(KeyCurve* x, KeyCurve* y, KeyCurve* z, double tolerance) {
    if (!x || !y || !z || x->keyCount < 2) return;
    KeyRecord *kx = x->firstKey, *ky = y->firstKey, *kz = z->firstKey;
    if (!kx || !ky || !kz) return;
    double rx = kx->value, ry = ky->value, rz = kz->value;
    for (KeyRecord* k : {kx, ky, kz}) Key_SetFlag(k, kKeyHold, false);
    for (int32_t i = 1; i < x->keyCount; ++i) {
        kx = Key_GetNext(kx);
        ky = Key_GetNext(ky);
        kz = Key_GetNext(kz);
        if (!kx || !ky || !kz) return;
        const double dx = kx->value - rx, dy = ky->value - ry, dz = kz->value - rz;
        const bool differs = std::sqrt(dx * dx + dy * dy + dz * dz) > tolerance;
        for (KeyRecord* k : {kx, ky, kz}) Key_SetFlag(k, kKeyHold, !differs);
        if (differs) {
            rx = kx->value;
            ry = ky->value;
            rz = kz->value;
        }
    }
}
