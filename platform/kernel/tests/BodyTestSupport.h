// Measures shared by the tests of the body-building calls: volume, area, the shape kernel's validity verdict
// and the Euler–Poincaré genus of a body's graph.
#pragma once

#include "platform/kernel/BodyOps.h"
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

namespace kernel_test {

inline double Volume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-9, v, c, acc).ok());
    return v;
}

inline double Area(ENTITY* e) {
    double a = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(e, 1e-9, a, acc).ok());
    return a;
}

inline bool ShapeValid(BODY* b) {
    logical valid = FALSE;
    shape_counts n;
    return api_check_body_shape(b, valid, n).ok() && valid;
}

// The genus G from V - E + F - (L - F) = 2 (S - G), or -1 when the left side is odd (the formula fails).
inline int EulerGenus(BODY* b) {
    const int v = Count(b, api_get_vertices), e = Count(b, api_get_edges), f = Count(b, api_get_faces),
              l = Count(b, api_get_loops), s = Count(b, api_get_shells);
    const int lhs = v - e + f - (l - f);
    return lhs % 2 ? -1 : s - lhs / 2;
}

}  // namespace kernel_test
