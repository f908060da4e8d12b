// Small numeric services: transformations carrying one segment onto another, truncation to a multiple, length
// unit conversion, and the kit's knot span query with a multiplicity count within a tolerance.
#pragma once

#include "platform/kernel/KernelValues.h"
#include "platform/nurbs/NurbsKit.h"

#include <cstdint>

// Carries a section from one pair of rail points to the next (the birail tool fills it).
struct SegmentPairAlignment {
    SegmentPairAlignment(const position& p0, const position& p1, const position& p2, const position& p3,
                         const unit_vector& nA, const unit_vector& nB, bool uniform)
        : p0(p0), p1(p1), p2(p2), p3(p3), nA(nA), nB(nB), uniform(uniform) {}
    // Appends the alignment to t: the first segment's start to the second's, its direction (perpendicular to nA)
    // to the second's, nA to nB and its length to the second's. A first segment shorter than resabs has no
    // direction or scale: false, and t is left unchanged.
    bool Apply(transf& t) const;

    position p0, p1, p2, p3;
    unit_vector nA, nB;
    bool uniform;
};

struct SegmentMapping {
    position a0, a1;  // source segment
    position b0, b1;  // target segment
    double twist = 0;  // radians about the target direction
    transf* result = nullptr;
};

// Rotation of the source direction onto the target's, twist, uniform scale, placed at b0.
void AcisUtil_SegmentToSegmentTransf(const SegmentMapping& m);
// Through the y axis: the source turned onto y, twisted about y, scaled along y only, then turned onto the target.
void AcisUtil_SegmentToSegmentTransfAlongY(const SegmentMapping& m);
// b times a / b truncated toward zero.
double AcisUtil_TruncateToMultiple(double a, double b);
// value x F(from) x G(to) with the unit table's factors; an unknown code returns the value unchanged.
double AcisUtil_ConvertLength(double value, int16_t from, int16_t to);
// The span of u (kit span search) and the number of knots within tol of u: side 1 walks down from the span,
// side 2 up from the one after it; u at the end of the domain (side 1) or its start (side 2) gives p + 1.
// Status 1 when u is outside the domain (outputs unchanged) or the side is neither 1 nor 2.
int16_t N_KNTFSM_tol(const NlibKnotVector& knots, int16_t p, double u, int16_t side, int32_t& span, int32_t& mult,
                     double tol);
