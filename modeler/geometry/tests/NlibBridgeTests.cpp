// The bridge between kernel B-splines and the NURBS kit: record copies both ways (checked against scipy through
// the kit's oracle), the curve and surface operations, the slot rules on kit failure, and the curve approximator.
#include "modeler/geometry/NlibBridge.h"
#include "platform/nurbs/tests/NurbsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace nlib_bridge_test {

bs3_curve Curve(int degree, std::vector<position> pts, std::vector<double> knots, std::vector<double> w = {}) {
    return bs3_curve_from_ctrlpts(degree, !w.empty(), FALSE, FALSE, static_cast<int>(pts.size()), pts.data(),
                                  w.empty() ? nullptr : w.data(), 0, static_cast<int>(knots.size()), knots.data(),
                                  resnor);
}

double Gap(bs3_curve a, bs3_curve b) {
    const interval r = bs3_curve_range(a);
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
        const double t = r.start_pt() + r.length() * i / 100;
        worst = std::max(worst, (bs3_curve_position(t, a) - bs3_curve_position(t, b)).len());
    }
    return worst;
}

// A kernel curve in the oracle's record form.
void WriteKernelCurve(std::ostream& out, bs3_curve c) {
    int dim = 0, deg = 0, n = 0, nk = 0;
    logical rat = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *k = nullptr;
    bs3_curve_to_array(c, dim, deg, rat, n, pts, w, nk, k);
    out << deg << ' ' << n << '\n';
    for (int i = 0; i < nk; ++i) out << k[i] << ' ';
    out << '\n';
    for (int i = 0; i < n; ++i) out << pts[i].x() << ' ' << pts[i].y() << ' ' << pts[i].z() << ' ' << (w ? w[i] : 1.0) << '\n';
    delete[] pts;
    delete[] w;
    delete[] k;
}

TEST(NlibBridge, CurvesCrossToTheKitAndBackUnchanged) {
    const auto path = nurbs_test::TempDir("bridge") / "records.txt";
    std::ofstream out(path);
    out.precision(17);
    const std::vector<position> pts = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}};
    for (bool rational : {false, true}) {
        bs3_curve c = Curve(3, pts, {0, 0, 0, 0, 1, 1, 1, 1}, rational ? std::vector<double>{2, 2, 2, 2} : std::vector<double>{});
        NlibMemList list;
        NlibCurve kit;
        NlibBridge_CurveToKit(c, kit, list);
        EXPECT_EQ(kit.pol.n, 3);
        EXPECT_EQ(kit.knt.m, 7);
        EXPECT_EQ(kit.pol.Pw[1].w, rational ? 2.0 : kNlibNonRational);
        if (rational) {
            EXPECT_EQ(kit.pol.Pw[1].x, 2.0);
        }
        bs3_curve back = nullptr;
        NlibBridge_CurveFromKit(kit, back);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bs3_curve_rational(back), rational);
        EXPECT_EQ(bs3_curve_range(back), interval(0, 1));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bs3_curve_ctrlpt(back, i), pts[i]);
        out << "same 1e-12 101\n";
        WriteKernelCurve(out, c);
        WriteKernelCurve(out, back);
        bs3_curve_delete(c);
        bs3_curve_delete(back);
    }
    out.close();
    std::string output;
    EXPECT_EQ(nurbs_test::RunOracle(path, output), 0) << output;
    EXPECT_FALSE(std::filesystem::exists("suspect.cur"));  // no debug file beside the program

    // The older conversion decides closure from the end points: 5e-8 apart is closed, 2e-7 open.
    for (double gap : {5e-8, 2e-7}) {
        bs3_curve c = Curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {gap, 0, 0}}, {0, 0, 0, 0.5, 1, 1, 1});
        NlibMemList list;
        NlibCurve kit;
        NlibBridge_CurveToKit(c, kit, list);
        bs3_curve back = nullptr;
        NlibBridge_CurveFromKitClosed(kit, back);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bs3_curve_closed(back), gap < 1e-7) << gap;
        bs3_curve_delete(c);
        bs3_curve_delete(back);
    }
}

TEST(NlibBridge, SurfacesCrossWithTheirFormsAndRationalFirstPoint) {
    // Closed in u: the first and last rows coincide; form 999 reads it from the data.
    std::vector<position> pts;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) pts.emplace_back(i == 3 ? 0.0 : double(i), double(j), i == 1 ? 1.0 : 0.0);
    const double uk[] = {0, 0, 0, 0, 1, 1, 1, 1}, vk[] = {0, 0, 0, 1, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(3, FALSE, bs3_form_from_data, 0, 4, 2, FALSE, bs3_open, 0, 3, pts.data(),
                                             nullptr, 0, 8, uk, 6, vk, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(bs3_surface_form_u(s), bs3_closed);
    NlibMemList list;
    NlibSurface kit;
    SurfaceShapeInfo shape;
    NlibBridge_SurfaceToKitWithShape(s, kit, shape, list);
    EXPECT_EQ(shape.form_u, bs3_closed);
    EXPECT_EQ(kit.knu.m, 7);
    bs3_surface back = nullptr;
    NlibBridge_ReplaceSurfaceFromKit(kit, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bs3_surface_form_u(back), bs3_closed);
    EXPECT_EQ(bs3_surface_form_v(back), bs3_open);
    kit.net.Pw[0] = {0, 0, 0, 1.0};  // a rational first point makes the whole surface rational
    bs3_surface rational = NlibBridge_SurfaceFromKit(kit, shape);
    ASSERT_NE(rational, nullptr);
    EXPECT_TRUE(bs3_surface_rational_u(rational));
    EXPECT_TRUE(bs3_surface_rational_v(rational));
    for (bs3_surface x : {s, back, rational}) bs3_surface_delete(x);
}

TEST(NlibBridge, BezierSegmentsAndRationalCopies) {
    const position a(0, 0, 0), b(1, 1, 0), c(2, 1, 0);
    bs3_curve closed = NlibBridge_CurveFromBezierSegment({a, b, c, a});
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(bs3_curve_closed(closed));
    EXPECT_EQ(NlibBridge_CurveFromBezierSegment({a, a, a, a}), nullptr);  // more than two coincident pairs
    const position arr[4] = {a, b, b, c};                                 // coincident handles nudged apart
    bs3_curve nudged = NlibBridge_CurveFromBezierPoints(arr);
    ASSERT_NE(nudged, nullptr);
    EXPECT_GT((bs3_curve_ctrlpt(nudged, 1) - bs3_curve_ctrlpt(nudged, 2)).len(), 0.0);

    bs3_curve cubic = Curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    bs3_curve slot = cubic;
    NlibBridge_MakeCurveRational(slot);
    ASSERT_NE(slot, cubic);
    EXPECT_TRUE(bs3_curve_rational(slot));
    EXPECT_EQ(bs3_curve_range(slot), interval(0, 1));
    EXPECT_LT(Gap(slot, cubic), 1e-15);
    bs3_curve again = slot;
    NlibBridge_MakeCurveRational(again);
    EXPECT_EQ(again, slot);
    for (bs3_curve x : {closed, nudged, cubic, slot}) bs3_curve_delete(x);
}

TEST(NlibBridge, CurveOperationsReplaceTheSlotOnlyOnSuccess) {
    bs3_curve doubled = Curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 0}, {5, 0, 1}},
                              {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1});
    EXPECT_EQ(NlibBridge_CurveKnotMultiplicity(doubled, 0.4), 2);
    EXPECT_EQ(NlibBridge_CurveKnotMultiplicity(doubled, 7.0), 0);
    bs3_curve_delete(doubled);
    bs3_curve c = Curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 0}, {5, 0, 1}},
                        {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1});
    bs3_curve slot = c;
    ASSERT_TRUE(NlibBridge_ElevateCurveDegree(slot, 1));
    EXPECT_EQ(bs3_curve_degree(slot), 4);
    EXPECT_LT(Gap(slot, c), 1e-12);
    // Reduction back succeeds and deletes the elevated curve; a second one is refused and keeps the curve.
    ASSERT_TRUE(NlibBridge_ReduceCurveDegree(slot, 1e-9));
    EXPECT_EQ(bs3_curve_degree(slot), 3);
    bs3_curve kept = slot;
    EXPECT_FALSE(NlibBridge_ReduceCurveDegree(slot, 1e-9));
    EXPECT_EQ(slot, kept);
    // A knot the curve needs stays; the slot is untouched.
    EXPECT_EQ(NlibBridge_RemoveCurveKnot(slot, 0.4, 1, 1e-9), 0);
    EXPECT_EQ(slot, kept);
    // Compatibility: an unclamped curve cannot be merged, so neither slot changes.
    bs3_curve unclamped = Curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 1, 2, 3, 4, 5, 6});
    bs3_curve a = slot, b = unclamped;
    NlibBridge_MakeCurvesCompatible(a, b);
    EXPECT_EQ(a, slot);
    EXPECT_EQ(b, unclamped);
    bs3_curve other = Curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 2, 2, 2});
    b = other;
    NlibBridge_MakeCurvesCompatible(a, b);
    ASSERT_NE(a, slot);
    EXPECT_EQ(bs3_curve_num_ctlpts(a), bs3_curve_num_ctlpts(b));
    EXPECT_LT(Gap(a, slot), 1e-12);
    for (bs3_curve x : {c, slot, unclamped, a, b, other}) bs3_curve_delete(x);
}

TEST(NlibBridge, DragsMeetTheirConstraints) {
    bs3_curve c = Curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 0}, {5, 0, 1}},
                        {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
    const transf up = translate_transf(vector(0, 0, 1));
    const int spans = bs3_curve_nspans(c);
    ASSERT_EQ(spans, 3);
    struct Case {
        int k;
        double t;
    } cases[] = {{0, 0.0}, {spans, 1.0}, {2, 0.6}};
    for (const Case& k : cases) {
        bs3_curve slot = bs3_curve_copy(c);
        ASSERT_TRUE(NlibBridge_DragOneKnot(slot, k.k, up));
        for (double t : {0.0, 0.3, 0.6, 1.0}) {
            const vector moved = bs3_curve_position(t, slot) - bs3_curve_position(t, c);
            EXPECT_LT((moved - vector(0, 0, t == k.t ? 1.0 : 0.0)).len(), 1e-9) << k.k << " at " << t;
        }
        bs3_curve_delete(slot);
    }
    bs3_curve slot = bs3_curve_copy(c);
    ASSERT_TRUE(NlibBridge_DragSpanRange(slot, 1, 1, up));
    EXPECT_LT((bs3_curve_position(0.3, slot) - bs3_curve_position(0.3, c) - vector(0, 0, 1)).len(), 1e-9);
    bs3_curve held = bs3_curve_copy(slot);
    ASSERT_TRUE(NlibBridge_DragPositionHoldKnots(slot, 0.45, up));
    EXPECT_LT((bs3_curve_position(0.6, slot) - bs3_curve_position(0.6, held)).len(), 1e-9);
    EXPECT_LT((bs3_curve_position(0.45, slot) - bs3_curve_position(0.45, held) - vector(0, 0, 1)).len(), 1e-9);
    bs3_curve_delete(held);
    EXPECT_FALSE(NlibBridge_DragOneKnot(slot, 9, up));
    bs3_curve_delete(slot);
    bs3_curve_delete(c);
}

TEST(NlibBridge, FitsAndInterpolations) {
    const position pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}};
    const vector ders[] = {{1, 1, 0}, {1, 0, 0}, {1, -1, 1}, {1, 0, 0}, {1, -1, 0}};
    bs3_curve f0 = NlibBridge_FitCubicWithDerivatives(5, pts, ders, 0);
    bs3_curve f2 = NlibBridge_FitCubicWithDerivatives(5, pts, ders, 2);
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(Gap(f0, f2), 0.0);
    bs3_curve through = NlibBridge_CurveThroughPoints(5, pts, vector(1, 0, 0), vector(1, 0, 0), 1, 3);
    bs3_curve cubic = NlibBridge_InterpolateCubic(5, pts, vector(1, 0, 0), vector(1, 0, 0), 1);
    ASSERT_NE(through, nullptr);
    EXPECT_LT(Gap(through, cubic), 1e-12);
    EXPECT_EQ(bs3_curve_num_ctlpts(cubic), 7);
    bs3_curve approx = nullptr;
    EXPECT_FALSE(NlibBridge_ApproximatePoints(pts, 5, 9, 3, 0, approx));
    EXPECT_EQ(approx, nullptr);
    ASSERT_TRUE(NlibBridge_ApproximatePoints(pts, 5, 4, 3, 0, approx));
    EXPECT_LT((bs3_curve_position(0, approx) - pts[0]).len(), 1e-12);
    bs3_curve resampled = NlibBridge_ResampleCubic(cubic, 12);
    ASSERT_NE(resampled, nullptr);
    EXPECT_FALSE(bs3_curve_rational(resampled));
    bs3_curve chord = NlibBridge_ChordCurve(cubic, 0, 1);
    ASSERT_NE(chord, nullptr);
    EXPECT_LT((bs3_curve_position(bs3_curve_range(chord).end_pt(), chord) - pts[4]).len(), 1e-9);
    for (bs3_curve x : {f0, f2, through, cubic, approx, resampled, chord}) bs3_curve_delete(x);
}

TEST(NlibBridge, EdgeThroughPointsRunsFromFirstToLastPointOrFailsWithOne) {
    const position pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}};
    EDGE* edge = nullptr;
    ASSERT_TRUE(NlibBridge_EdgeThroughPoints(5, pts, vector(1, 0, 0), vector(1, 0, 0), 1, 3, edge).ok());
    ASSERT_NE(edge, nullptr);
    EXPECT_LT((edge->start_pos() - pts[0]).len(), 1e-12);
    EXPECT_LT((edge->end_pos() - pts[4]).len(), 1e-12);
    EDGE* none = nullptr;
    const outcome failed = NlibBridge_EdgeThroughPoints(1, pts, vector(1, 0, 0), vector(1, 0, 0), 1, 3, none);
    EXPECT_EQ(failed.error_number(), 1);
    EXPECT_EQ(none, nullptr);
}

bs3_surface Patch() {
    std::vector<position> pts;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) pts.emplace_back(double(i), double(j), std::sin(i * 0.7 + j));
    const double uk[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, vk[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_surface_from_ctrlpts(3, FALSE, bs3_open, 0, 5, 3, FALSE, bs3_open, 0, 4, pts.data(), nullptr, 0, 9, uk,
                                    8, vk, 0);
}

double SurfaceGap(bs3_surface a, bs3_surface b) {
    double worst = 0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const par_pos uv(i / 10.0, j / 10.0);
            worst = std::max(worst, (bs3_surface_position(uv, a) - bs3_surface_position(uv, b)).len());
        }
    return worst;
}

TEST(NlibBridge, SurfaceOperationsKeepShapeAndForms) {
    bs3_surface s = Patch(), orig = Patch();
    ASSERT_TRUE(NlibBridge_ElevateSurfaceDegree(s, 1, 0));
    EXPECT_EQ(bs3_surface_degree_u(s), 4);
    EXPECT_LT(SurfaceGap(s, orig), 1e-12);
    // A v elevation beyond the largest degree fails after u succeeded: nothing changes.
    bs3_surface before = s;
    EXPECT_FALSE(NlibBridge_ElevateSurfaceDegree(s, 1, 40));
    EXPECT_EQ(s, before);
    EXPECT_EQ(bs3_surface_degree_u(s), 4);
    ASSERT_TRUE(NlibBridge_ReduceSurfaceDegree(s, 1, 0, 1e-9));
    EXPECT_EQ(bs3_surface_degree_u(s), 3);
    EXPECT_LT(SurfaceGap(s, orig), 1e-9);

    bs3_surface_set_form_v(s, bs3_closed);
    ASSERT_TRUE(NlibBridge_RefineSurfaceKnots(s, true));
    EXPECT_EQ(bs3_surface_ncu(s), 7);
    EXPECT_EQ(bs3_surface_form_v(s), bs3_closed);
    EXPECT_LT(SurfaceGap(s, orig), 1e-12);
    int count = 0;
    ASSERT_TRUE(NlibBridge_RemoveSurfaceKnot(s, false, false, 1e-9, false, 0.25, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(NlibBridge_RemoveSurfaceKnotTimes(s, 0.75, 1, 1e-9, false), 1);
    EXPECT_EQ(NlibBridge_RemoveSurfaceKnotTimes(s, 0.5, 1, 1e-9, true), 0);  // no such v knot
    EXPECT_EQ(bs3_surface_ncu(s), 5);
    EXPECT_LT(SurfaceGap(s, orig), 1e-9);

    // Spans of 0.002 or less take no knot.
    std::vector<position> pts(4, position(0, 0, 0));
    pts[1] = position(1, 0, 0);
    pts[3] = position(1, 1, 0);
    pts[2] = position(0, 1, 0);
    const double tiny[] = {0, 0, 0.002, 0.002};
    bs3_surface small = bs3_surface_from_ctrlpts(1, FALSE, bs3_open, 0, 2, 1, FALSE, bs3_open, 0, 2, pts.data(), nullptr,
                                                 0, 4, tiny, 4, tiny, 0);
    bs3_surface smallBefore = small;
    EXPECT_FALSE(NlibBridge_RefineSurfaceKnots(small, true));
    EXPECT_EQ(small, smallBefore);

    bs3_surface_set_form_v(s, bs3_closed);
    bs3_surface swapped = bs3_surface_copy(s);
    ASSERT_TRUE(NlibBridge_SwapSurfaceDirections(swapped));
    EXPECT_EQ(bs3_surface_form_v(swapped), bs3_open);
    EXPECT_EQ(bs3_surface_form_u(swapped), bs3_closed);
    EXPECT_LT((bs3_surface_position(par_pos(0.3, 0.8), swapped) - bs3_surface_position(par_pos(0.8, 0.3), s)).len(), 1e-12);
    ASSERT_TRUE(NlibBridge_SwapSurfaceDirections(swapped));
    EXPECT_EQ(bs3_surface_form_u(swapped), bs3_open);
    EXPECT_EQ(bs3_surface_form_v(swapped), bs3_closed);
    EXPECT_LT(SurfaceGap(swapped, s), 1e-15);

    bs3_surface reversed = bs3_surface_copy(s);
    ASSERT_TRUE(NlibBridge_ReverseSurface(reversed, false));
    EXPECT_EQ(bs3_surface_form_v(reversed), bs3_closed);
    EXPECT_LT((bs3_surface_position(par_pos(0.3, 0.2), reversed) - bs3_surface_position(par_pos(0.3, 0.8), s)).len(), 1e-12);

    bs3_surface dragged = bs3_surface_copy(s);
    ASSERT_TRUE(NlibBridge_DragSurfaceKnots(dragged, {{0, 0}}, translate_transf(vector(0, 0, 2))));
    EXPECT_LT((bs3_surface_position(par_pos(0, 0), dragged) - bs3_surface_position(par_pos(0, 0), s) - vector(0, 0, 2)).len(), 1e-9);
    bs3_surface grown = bs3_surface_copy(s);
    ASSERT_TRUE(NlibBridge_GrowSurface(grown, false, 0, 0));
    EXPECT_EQ(bs3_surface_ncv(grown), bs3_surface_ncv(s) + 1);
    EXPECT_LT(SurfaceGap(grown, s), 1e-12);
    EXPECT_FALSE(NlibBridge_ReportNoChange());
    for (bs3_surface x : {s, orig, small, swapped, reversed, dragged, grown}) bs3_surface_delete(x);
}

TEST(NlibBridge, GridAndBilinearSurfaces) {
    std::vector<position> grid;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) grid.emplace_back(double(i), double(j), 0.1 * i * j);
    bs3_surface s = NlibBridge_SurfaceThroughGrid(grid.data(), 4, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_LT((bs3_surface_position(par_pos(1.0 / 3, 0.5), s) - grid[1 * 5 + 2]).len(), 1e-12);
    const position corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    bs3_surface patch = nullptr;
    ASSERT_TRUE(NlibBridge_BilinearSurface(corners, patch));
    EXPECT_EQ(bs3_surface_degree_u(patch), 3);
    EXPECT_LT((bs3_surface_position(par_pos(0.5, 0.5), patch) - position(0.5, 0.5, 0.25)).len(), 1e-12);
    EXPECT_LT((bs3_surface_position(par_pos(1, 0), patch) - corners[1]).len(), 1e-12);
    // Refitting a quadratic-in-both patch through 5 x 6 samples of itself at degree 2 meets those samples.
    bs3_surface refit = bs3_surface_copy(patch);
    ASSERT_TRUE(NlibBridge_RefitSurface(refit, 5, 6, 1e-6, 2));
    EXPECT_EQ(bs3_surface_degree_u(refit), 2);
    EXPECT_LT((bs3_surface_position(par_pos(1, 1), refit) - corners[3]).len(), 1e-12);
    EXPECT_FALSE(NlibBridge_RefitSurface(refit, 1, 6, 1e-6, 2));
    bs3_surface_delete(refit);
    bs3_surface_delete(s);
    bs3_surface_delete(patch);
}

TEST(NlibBridge, ApproximatorFitsAndResamples) {
    bs3_curve line = Curve(1, {{0, 0, 0}, {4, 3, 0}}, {0, 0, 1, 1});
    MNlibCurveApproximator approx(line);
    ASSERT_TRUE(approx.Approximate(1e-6, 3));
    EXPECT_EQ(bs3_curve_degree(approx.Curve()), 3);
    EXPECT_LT((bs3_curve_position(1, approx.Curve()) - position(4, 3, 0)).len(), 1e-6);
    bs3_curve fitted = approx.Curve();
    bs3_curve_delete(fitted);

    // n = 2 on a cubic uses 4 samples: a cubic with end derivatives has 6 control points.
    bs3_curve cubic = Curve(3, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    MNlibCurveApproximator r(cubic);
    ASSERT_TRUE(r.Resample(2, 0.0f));
    EXPECT_EQ(bs3_curve_num_ctlpts(r.Curve()), 6);
    bs3_curve resampled = r.Curve();
    bs3_curve_delete(resampled);

    // Shift 50 on a closed curve: the new curve starts and ends half-way along the old one.
    bs3_curve loop = Curve(2, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {0, 0, 0, 0.3, 0.7, 1, 1, 1});
    MNlibCurveApproximator shifted(loop);
    ASSERT_TRUE(shifted.Resample(20, 50.0f));
    const position mid = bs3_curve_position(0.5, loop);
    const interval sr = bs3_curve_range(shifted.Curve());
    EXPECT_LT((bs3_curve_position(sr.start_pt(), shifted.Curve()) - mid).len(), 1e-6);
    EXPECT_LT((bs3_curve_position(sr.end_pt(), shifted.Curve()) - mid).len(), 1e-6);
    bs3_curve moved = shifted.Curve();
    bs3_curve_delete(moved);

    // A failed interpolation keeps the input curve and answers false.
    const double nan = std::nan("");
    bs3_curve broken = Curve(1, {{0, 0, 0}, {nan, 0, 0}}, {0, 0, 1, 1});
    MNlibCurveApproximator failing(broken);
    EXPECT_FALSE(failing.Resample(5, 0.0f));
    EXPECT_EQ(failing.Curve(), broken);
    for (bs3_curve x : {line, cubic, loop, broken}) bs3_curve_delete(x);
}

}  // namespace nlib_bridge_test

namespace nlib_bridge_test {

// Distance of every sampled point from what the primitive's implicit form demands.
template <typename F>
double WorstOff(bs3_surface s, F off) {
    double worst = 0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) worst = std::max(worst, std::fabs(off(bs3_surface_position(par_pos(i / 16.0, j / 16.0), s))));
    return worst;
}

TEST(NlibBridge, PrimitiveSurfacesLieOnTheirShapes) {
    bs3_surface sphere = nullptr;
    ASSERT_TRUE(NlibBridge_SphereSurface(position(1, 2, 3), 2.0, sphere));
    EXPECT_EQ(bs3_surface_degree_u(sphere), 3);
    EXPECT_EQ(bs3_surface_degree_v(sphere), 3);
    EXPECT_LT(WorstOff(sphere, [](const position& p) { return (p - position(1, 2, 3)).len() - 2.0; }), 1e-12);
    EXPECT_LT((bs3_surface_position(par_pos(0.3, 1), sphere) - position(1, 2, 5)).len(), 1e-12);  // north pole

    NlibCylinderCone cone{position(0, 0, 0), vector(0, 0, 2), vector(1, 0, 0), 2.0, 1.0, 4.0, nullptr};
    ASSERT_TRUE(NlibBridge_CylinderConeSurface(cone));
    EXPECT_EQ(bs3_surface_degree_v(cone.surface), 3);
    EXPECT_LT(WorstOff(cone.surface, [](const position& p) { return std::hypot(p.x(), p.y()) - (2.0 - p.z() / 4.0); }),
              1e-12);
    NlibCylinderCone bad{position(0, 0, 0), vector(0, 0, 1), vector(1, 0, 0), 1.0, 1.0, 0.0, bs3_surface_copy(sphere)};
    EXPECT_FALSE(NlibBridge_CylinderConeSurface(bad));
    EXPECT_EQ(bad.surface, nullptr);

    bs3_surface torus = nullptr;
    ASSERT_TRUE(NlibBridge_TorusSurface(3.0, 1.0, vector(0, 0, 1), torus));
    EXPECT_LT(WorstOff(torus, [](const position& p) { return std::hypot(std::hypot(p.x(), p.y()) - 3.0, p.z()) - 1.0; }),
              1e-12);
    // The rational torus approximated by a non-rational surface stays on the torus within the tolerance.
    bs3_surface approx = bs3_surface_copy(torus);
    EXPECT_TRUE(NlibBridge_ApproximateNonRational(approx, 1e-3, 3, 3, 4));
    EXPECT_FALSE(bs3_surface_rational_u(approx));
    EXPECT_LT(WorstOff(approx, [](const position& p) { return std::hypot(std::hypot(p.x(), p.y()) - 3.0, p.z()) - 1.0; }),
              1e-3);
    bs3_surface_delete(approx);
    bs3_surface_delete(sphere);
    bs3_surface_delete(cone.surface);
    bs3_surface_delete(torus);
}

}  // namespace nlib_bridge_test
