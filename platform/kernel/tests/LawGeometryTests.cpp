// Faces and edges from laws, space warps and bends, spline conversion and face preparation.
#include "platform/kernel/Booleans.h"
#include "platform/kernel/LawGeometry.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/ShapeBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class LawGeometry : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

law* ParseLaw(const char* text) {
    law* l = nullptr;
    EXPECT_TRUE(api_str_to_law(text, &l).ok()) << text;
    return l;
}

// The length of a B-spline curve by Gauss-Legendre quadrature on fine uniform pieces.
double CurveLength(bs3_curve c) {
    const interval r = bs3_curve_range(c);
    const double g[2] = {-0.5773502691896257, 0.5773502691896257};
    const int n = 20000;
    const double h = (r.end_pt() - r.start_pt()) / n;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double mid = r.start_pt() + (i + 0.5) * h;
        for (double x : g) sum += 0.5 * h * bs3_curve_deriv(mid + 0.5 * h * x, c).len();
    }
    return sum;
}

TEST_F(LawGeometry, FaceAndEdgeFromLawsFollowTheLaw) {
    law* fl = ParseLaw("vec(u, sin(u)*cos(v), v)");
    FACE* face = nullptr;
    ASSERT_TRUE(api_face_law(fl, 0, 1, 0, 2, face).ok());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->loop(), nullptr);
    ASSERT_TRUE(is_SPLINE(face->geometry()));
    const bs3_surface s = static_cast<SPLINE*>(face->geometry())->def().sur();
    std::mt19937 rng(110);
    std::uniform_real_distribution<double> U(0, 1), V(0, 2);
    double worst = 0;
    for (int i = 0; i < 10000; ++i) {
        const double u = U(rng), v = V(rng);
        const position p = bs3_surface_position(par_pos(u, v), s);
        worst = std::max(worst, (p - position(u, std::sin(u) * std::cos(v), v)).len());
    }
    EXPECT_LT(worst, 1e-6);
    fl->remove();

    law* el = ParseLaw("vec(cos(t), sin(t), t)");
    EDGE* edge = nullptr;
    ASSERT_TRUE(api_edge_law(el, 0, 2 * M_PI, edge).ok());
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(is_INTCURVE(edge->geometry()));
    EXPECT_NEAR(CurveLength(static_cast<INTCURVE*>(edge->geometry())->def().cur()), 2 * M_PI * std::sqrt(2.0), 1e-6);
    el->remove();

    // Laws of the wrong sizes, empty ranges and values outside a function's domain are refused.
    const struct {
        const char* text;
        bool face;
        double lo, hi;
        err_mess_type error;
    } bad[] = {
        {"vec(u, v)", true, 0, 1, law_message(LAW_SIZE)},
        {"vec(x, y, z)", true, 0, 1, law_message(LAW_SIZE)},
        {"vec(u, v, 1/(u-0.5))", true, 0, 1, law_message(LAW_DOMAIN)},
        {"vec(t, sqrt(t), 0)", false, -1, 1, law_message(LAW_DOMAIN)},
        {"vec(t, t, t)", false, 1, 1, kernel_message(KERNEL_BAD_ARGUMENT)},
        {"vec(u, v)", false, 0, 1, law_message(LAW_SIZE)},
        {"vec(1, 2, 3)", false, 0, 1, geom_message(GEOM_DEGENERATE)},
    };
    for (const auto& c : bad) {
        law* l = ParseLaw(c.text);
        FACE* f = nullptr;
        EDGE* e = nullptr;
        const outcome o = c.face ? api_face_law(l, c.lo, c.hi, 0, 1, f) : api_edge_law(l, c.lo, c.hi, e);
        EXPECT_EQ(o.error_number(), c.error) << c.text;
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(e, nullptr);
        l->remove();
    }
}

}  // namespace
