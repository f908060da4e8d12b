// Further B-spline procedures: exact refinements move no point, pieces and joins keep the shape, composition
// with a reparameterisation function is exact, constructions meet their data, queries find known answers.
#include "platform/kernel/BsplineOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bspline_ops_test {

bs3_curve Cubic(bool rational) {
    const position pts[] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}, {5, 1, 1}};
    const double w[] = {1, 2, 0.5, 1.5, 1, 1};
    const double knots[] = {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, rational, FALSE, FALSE, 6, pts, rational ? w : nullptr, 0, 10, knots, resnor);
}

double MaxGap(bs3_curve a, bs3_curve b, double lo, double hi) {
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
        const double t = lo + (hi - lo) * i / 100.0;
        worst = std::max(worst, (bs3_curve_position(t, a) - bs3_curve_position(t, b)).len());
    }
    return worst;
}

TEST(BsplineOps, CurvesGivenWithoutTheirEndKnotsEqualTheFullForm) {
    const position pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    const double full[] = {0, 0, 0, 0, 1, 1, 1, 1}, reduced[] = {0, 0, 0, 1, 1, 1};
    bs3_curve a = bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 4, pts, nullptr, 0, 8, full, resnor);
    bs3_curve b = bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 4, pts, nullptr, 0, 6, reduced, resnor);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MaxGap(a, b, 0, 1), 0.0);
    int n = 0;
    double* k = nullptr;
    bs3_curve_knots(b, n, k);
    EXPECT_EQ(n, 8);
    delete[] k;
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 4, pts, nullptr, 0, 7, full, resnor), nullptr);
    bs3_curve_delete(a);
    bs3_curve_delete(b);
}

TEST(BsplineOps, RefinementsPiecesAndJoinsKeepTheShape) {
    for (bool rational : {false, true}) {
        bs3_curve c = Cubic(rational), orig = bs3_curve_copy(c);
        ASSERT_TRUE(bs3_curve_degree_elevate(c, 2));
        EXPECT_EQ(bs3_curve_degree(c), 5);
        EXPECT_EQ(bs3_curve_add_knot(c, 0.55, 2), 2);
        EXPECT_EQ(bs3_curve_knot_mult(c, 0.55), 2);
        EXPECT_LT(MaxGap(c, orig, 0, 1), 1e-12);
        EXPECT_EQ(bs3_curve_rational(c), rational);

        bs3_curve second = bs3_curve_split(c, 0.3);
        ASSERT_NE(second, nullptr);
        EXPECT_LT(MaxGap(c, orig, 0, 0.3), 1e-12);
        EXPECT_LT(MaxGap(second, orig, 0.3, 1), 1e-12);
        bs3_curve joined = bs3_curve_connect(c, second);
        ASSERT_NE(joined, nullptr);
        for (double t : {0.1, 0.45, 0.9}) {
            position foot;
            double s = 0;
            ASSERT_TRUE(bs3_curve_perp(bs3_curve_position(t, orig), joined, foot, s));
            EXPECT_LT((foot - bs3_curve_position(t, orig)).len(), 1e-9);
        }
        EXPECT_EQ(bs3_curve_split(c, 0.0), nullptr);

        bs3_curve moved = bs3_curve_copy(orig);
        bs3_curve_reparam(2, 6, moved);
        EXPECT_EQ(bs3_curve_range(moved), interval(2, 6));
        EXPECT_LT((bs3_curve_position(4, moved) - bs3_curve_position(0.5, orig)).len(), 1e-12);

        bs3_curve other = bs3_curve_copy(moved);
        bs3_curve_degree_elevate(other, 1);
        bs3_curve a = bs3_curve_copy(orig);
        ASSERT_TRUE(bs3_curve_make_compatible(a, other));
        EXPECT_EQ(bs3_curve_degree(a), bs3_curve_degree(other));
        EXPECT_EQ(bs3_curve_num_ctlpts(a), bs3_curve_num_ctlpts(other));
        EXPECT_LT(MaxGap(a, orig, 0, 1), 1e-12);
        EXPECT_LT(MaxGap(other, orig, 0, 1), 1e-12);
        for (bs3_curve x : {c, orig, second, joined, moved, other, a}) bs3_curve_delete(x);
    }
}

TEST(BsplineOps, CompositionWithAQuadraticIsExact) {
    for (bool rational : {false, true}) {
        bs3_curve c = Cubic(rational);
        const double f[] = {0.0, 0.2, 1.0};  // f(s) on [0, 2], increasing, f(0) = 0, f(2) = 1
        bs3_curve g = bs3_curve_compose(c, 0, 2, 2, f);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(bs3_curve_degree(g), 6);
        double worst = 0;
        for (int i = 0; i <= 100; ++i) {
            const double s = 2.0 * i / 100, x = s / 2;
            const double t = 2 * x * (1 - x) * 0.2 + x * x;
            worst = std::max(worst, (bs3_curve_position(s, g) - bs3_curve_position(t, c)).len());
        }
        EXPECT_LT(worst, 1e-12);
        const double decreasing[] = {0.0, 2.0, 1.0};
        EXPECT_EQ(bs3_curve_compose(c, 0, 2, 2, decreasing), nullptr);
        bs3_curve_delete(c);
        bs3_curve_delete(g);
    }
}

TEST(BsplineOps, InterpolationIntersectionAndLengthFindKnownAnswers) {
    const position pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    double fit = 1;
    bs3_curve c = bs3_curve_interp(4, pts, unit_vector(1, 0, 0), unit_vector(0, 1, 0), 0, fit);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fit, 0.0);
    for (const position& p : pts) {
        position foot;
        double t = 0;
        ASSERT_TRUE(bs3_curve_perp(p, c, foot, t));
        EXPECT_LT((foot - p).len(), 1e-9);
    }
    const interval r = bs3_curve_range(c);
    EXPECT_LT((bs3_curve_tangent(r.start_pt(), c) - unit_vector(1, 0, 0)).len(), 1e-9);
    EXPECT_LT((bs3_curve_tangent(r.end_pt(), c) - unit_vector(0, 1, 0)).len(), 1e-9);
    unit_vector n;
    EXPECT_TRUE(bs3_curve_planar(c, n));
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-12);

    // A straight line x = 1.5 across the curve: the crossing lies on both.
    const position line[] = {{1.5, -1, 0}, {1.5, 2, 0}};
    const double lk[] = {0, 0, 3, 3};
    bs3_curve l = bs3_curve_from_ctrlpts(1, FALSE, FALSE, FALSE, 2, line, nullptr, 0, 4, lk, resnor);
    const auto hits = bs3_curve_bs3_curve_int(c, l, 1e-6);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].pt.x(), 1.5, 1e-6);
    EXPECT_LT((bs3_curve_position(hits[0].param2, l) - hits[0].pt).len(), 1e-6);
    EXPECT_NEAR(bs3_curve_length(l), 3.0, 1e-9);
    bs3_curve s = bs3_curve_arc_length(c, 1e-6);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(bs3_curve_range(s).end_pt(), bs3_curve_length(c), 1e-9);
    EXPECT_NEAR(bs3_curve_deriv(0.7, s).len(), 1.0, 1e-3);
    for (bs3_curve x : {c, l, s}) bs3_curve_delete(x);
}

TEST(BsplineOps, CoonsSkinsAndIsoCurvesMeetTheirCurves) {
    const position a0[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}, a1[] = {{0, 2, 0}, {1, 2, -1}, {2, 2, 0}};
    const position b0[] = {{0, 0, 0}, {0, 1, 0.5}, {0, 2, 0}}, b1[] = {{2, 0, 0}, {2, 1, 1}, {2, 2, 0}};
    const double k2[] = {0, 0, 0, 1, 1, 1};
    bs3_curve c0 = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, a0, nullptr, 0, 6, k2, resnor);
    bs3_curve c1 = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, a1, nullptr, 0, 6, k2, resnor);
    bs3_curve d0 = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, b0, nullptr, 0, 6, k2, resnor);
    bs3_curve d1 = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, b1, nullptr, 0, 6, k2, resnor);
    bs3_surface s = bs3_surface_coons(c0, c1, d0, d1);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        EXPECT_LT((bs3_surface_position(par_pos(t, 0), s) - bs3_curve_position(t, c0)).len(), 1e-12);
        EXPECT_LT((bs3_surface_position(par_pos(t, 1), s) - bs3_curve_position(t, c1)).len(), 1e-12);
        EXPECT_LT((bs3_surface_position(par_pos(0, t), s) - bs3_curve_position(t, d0)).len(), 1e-12);
        EXPECT_LT((bs3_surface_position(par_pos(1, t), s) - bs3_curve_position(t, d1)).len(), 1e-12);
    }
    bs3_curve iso = bs3_surface_v_curve(s, 0.3), uiso = bs3_surface_u_curve(s, 0.8);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        EXPECT_LT((bs3_curve_position(t, iso) - bs3_surface_position(par_pos(t, 0.3), s)).len(), 1e-12);
        EXPECT_LT((bs3_curve_position(t, uiso) - bs3_surface_position(par_pos(0.8, t), s)).len(), 1e-12);
    }
    const bs3_curve three[] = {c0, iso, c1};
    bs3_surface skin = bs3_surface_skin_curves(3, three);
    ASSERT_NE(skin, nullptr);
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        EXPECT_LT((bs3_surface_position(par_pos(t, 0), skin) - bs3_curve_position(t, c0)).len(), 1e-12);
        EXPECT_LT((bs3_surface_position(par_pos(t, 1), skin) - bs3_curve_position(t, c1)).len(), 1e-12);
    }
    EXPECT_EQ(bs3_surface_nspans_u(s), 1);
    EXPECT_EQ(bs3_surface_span_range_v(s, 0), interval(0, 1));
    std::vector<position> pts(9, position(0, 0, 0));
    EXPECT_FALSE(bs3_surface_set_ctrlpts(s, 2, 2, pts.data(), nullptr));
    for (bs3_curve x : {c0, c1, d0, d1, iso, uiso}) bs3_curve_delete(x);
    bs3_surface_delete(s);
    bs3_surface_delete(skin);
}

TEST(BsplineOps, FormsAreSettledFromTheData) {
    const double k[] = {0, 0, 0, 1, 2, 3, 3, 3};
    struct Case {
        std::vector<position> pts;
        bs3_form form;
    } cases[] = {{{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0.5, 0, 0}}, bs3_open},
                 {{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-1, 1, 0}, {0, 0, 0}}, bs3_closed},   // a corner at the seam
                 {{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 0}}, bs3_periodic}};  // smooth through it
    for (const Case& c : cases) {
        bs3_curve cur = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 5, c.pts.data(), nullptr, 0, 8, k, resnor);
        bs3_curve_set_form(cur);
        EXPECT_EQ(bs3_curve_form(cur), c.form);
        bs3_curve_delete(cur);
    }
}

}  // namespace bspline_ops_test
