// Segment alignments, truncation, length units and knot multiplicity within a tolerance.
#include "modeler/geometry/AlignmentAndUnits.h"

#include <cmath>

namespace {

// Angle from a to b turning right-handedly about axis, in [0, 2 pi).
double AngleAbout(const vector& a, const vector& b, const vector& axis) {
    const double angle = std::atan2((a * b) % axis, a % b);
    return angle < 0 ? angle + 2 * M_PI : angle;
}

}  // namespace

bool SegmentPairAlignment::Apply(transf& t) const {
    if ((p1 - p0).len() < resabs) return false;
    const unit_vector d1 = normalise(p1 - p0), d2 = normalise(p3 - p2);
    const unit_vector d1p = normalise(nA * normalise(d1 * nA)), d2p = normalise(nB * normalise(d2 * nB));
    transf r = t * coordinate_transf(p0, nA, d1p).inverse();
    const double s = (p3 - p2).len() / (p1 - p0).len();
    r = r * (uniform ? scale_transf(s) : scale_transf(1, s, 1));
    t = r * coordinate_transf(p2, nB, d2p);
    return true;
}

void AcisUtil_SegmentToSegmentTransf(const SegmentMapping& m) {
    if (m.result == nullptr) return;
    const transf T1 = translate_transf(position(0, 0, 0) - m.a0);
    position a0 = m.a0 * T1, a1 = m.a1 * T1;
    vector axis = (a1 - a0) * (m.b1 - m.b0);
    if (axis.len() <= resabs) {
        const vector d = a1 - a0;
        axis = std::fabs(d.y()) <= resabs ? vector(-d.z(), 0, d.x()) : vector(0, -d.z(), d.y());
    }
    const double angle = AngleAbout(normalise(a1 - a0), normalise(m.b1 - m.b0), normalise(axis));
    transf T2;
    if (std::fabs(angle) > resabs) {
        T2 = rotate_transf(angle, axis);
        a0 = a0 * T2;
        a1 = a1 * T2;
    }
    transf T3;
    if (std::fabs(m.twist) > resabs) T3 = rotate_transf(m.twist, normalise(m.b1 - m.b0));
    const double len = (a1 - a0).len();
    const double s = len > resabs ? (m.b1 - m.b0).len() / len : 1.0;
    const transf T5 = translate_transf(m.b0 - position(0, 0, 0));
    *m.result = T1 * T2 * T3 * scale_transf(s) * T5;
}

void AcisUtil_SegmentToSegmentTransfAlongY(const SegmentMapping& m) {
    if (m.result == nullptr) return;
    const double L = (m.b0 - m.b1).len();
    const transf T1 = translate_transf(position(0, 0, 0) - m.a0);
    position a0 = m.a0 * T1, a1 = m.a1 * T1;
    const vector y(0, 1, 0);
    vector axis = (a1 - a0) * y;
    double angle = 0;
    if (axis.len() <= resabs) {
        axis = vector(0, 0, 1);
        angle = (a1 - a0) % y > 0 ? 0.0 : M_PI;
    } else {
        angle = AngleAbout(normalise(a1 - a0), y, normalise(axis));
    }
    transf T2;
    if (std::fabs(angle) > resabs) {
        T2 = rotate_transf(angle, axis);
        a0 = a0 * T2;
        a1 = a1 * T2;
    }
    transf T3;
    if (std::fabs(m.twist) > resabs) T3 = rotate_transf(m.twist, y);
    const double len = (a0 - a1).len();
    const transf T4 = scale_transf(1, len >= resabs ? L / len : 1.0, 1);
    a0 = a0 * T4;
    a1 = a1 * T4;
    axis = (a1 - a0) * (m.b1 - m.b0);
    if (axis.len() <= resabs) {
        angle = (a1 - a0) % (m.b1 - m.b0) > 0 ? 0.0 : M_PI;
        axis = vector(0, 0, 1);
    } else {
        angle = AngleAbout(normalise(a1 - a0), normalise(m.b1 - m.b0), normalise(axis));
    }
    transf T5;
    if (std::fabs(angle) > resabs) T5 = rotate_transf(angle, axis);
    const transf T6 = translate_transf(m.b0 - position(0, 0, 0));
    *m.result = T1 * T2 * T3 * T4 * T5 * T6;
}

double AcisUtil_TruncateToMultiple(double a, double b) {
    const double q = a / b;
    return b * (q > 0 ? std::floor(q) : std::ceil(q));
}

double AcisUtil_ConvertLength(double value, int16_t from, int16_t to) {
    struct Unit {
        int16_t code;
        double toMetres, fromMetres;
    };
    static const Unit kUnits[] = {
        {1, 1e-06, 1000000}, {2, 0.001, 1000}, {3, 0.01, 100},       {4, 0.1, 10},         {5, 1, 1},
        {6, 10, 0.1},        {7, 100, 0.01},   {8, 1000, 0.001},      {100, 0.0254, 39.37}, {101, 0.3048, 3.281},
        {102, 5.029, 0.1988}, {103, 0.9144, 1.094}, {104, 1609, 0.0006214}, {105, 1853, 0.0005396},
    };
    const Unit *f = nullptr, *g = nullptr;
    for (const Unit& u : kUnits) {
        if (u.code == from) f = &u;
        if (u.code == to) g = &u;
    }
    if (!f || !g) return value;
    return value * f->toMetres * g->fromMetres;
}

int16_t N_KNTFSM_tol(const NlibKnotVector& knots, int16_t p, double u, int16_t side, int32_t& span, int32_t& mult,
                     double tol) {
    int32_t k = 0;
    if (N_KNTFSP(knots, p, u, &k) != kNlibOk) return 1;
    const int m = knots.m;
    span = k;
    if (side != 1 && side != 2) return 1;
    int count = 0;
    if (side == 1) {
        if (u == knots.U[m - p]) {
            mult = p + 1;
            return 0;
        }
        for (int i = k; i >= 0 && std::fabs(u - knots.U[i]) < tol; --i) ++count;
    } else {
        if (u == knots.U[p]) {
            mult = p + 1;
            return 0;
        }
        for (int i = k + 1; i <= m && std::fabs(u - knots.U[i]) < tol; ++i) ++count;
    }
    mult = count;
    return 0;
}
