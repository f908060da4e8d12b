// Segment alignments, length units, knot multiplicity within a tolerance, spline dumps, surface rows, parameter
// curves to space curves and curve probes.
#include "modeler/geometry/AlignmentAndUnits.h"
#include "modeler/geometry/CurveProbes.h"
#include "modeler/geometry/PcurveToSpace.h"
#include "modeler/geometry/SplineDumps.h"
#include "modeler/geometry/SurfaceRows.h"
#include "platform/nurbs/tests/NurbsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace geometry_nurbs_services_test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bs3_surface Net(int nu, int nv, bool rational, int degree = 2) {
    std::vector<position> pts;
    std::vector<double> w;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            pts.emplace_back(double(i), double(j), 0.1 * i * j);
            w.push_back(1.0 + 0.1 * (i + j));
        }
    auto knots = [&](int n) {
        std::vector<double> k;
        for (int i = 0; i < n + degree + 1; ++i) k.push_back(std::clamp(i - degree, 0, n - degree));
        return k;
    };
    const auto uk = knots(nu), vk = knots(nv);
    return bs3_surface_from_ctrlpts(degree, rational, bs3_open, 0, nu, degree, rational, bs3_open, 0, nv, pts.data(),
                                    rational ? w.data() : nullptr, 0, static_cast<int>(uk.size()), uk.data(),
                                    static_cast<int>(vk.size()), vk.data(), 0);
}

TEST(LengthsAndAlignments, UnitTableTruncationAndSegmentMaps) {
    EXPECT_DOUBLE_EQ(AcisUtil_ConvertLength(1, 100, 2), 25.4);
    EXPECT_DOUBLE_EQ(AcisUtil_ConvertLength(1, 5, 99), 1.0);
    EXPECT_DOUBLE_EQ(AcisUtil_ConvertLength(3, 8, 3), 300000.0);
    EXPECT_NEAR(AcisUtil_ConvertLength(1, 101, 101), 0.3048 * 3.281, 1e-15);  // short factors: not exactly 1
    EXPECT_DOUBLE_EQ(AcisUtil_TruncateToMultiple(7.5, 2), 6.0);
    EXPECT_DOUBLE_EQ(AcisUtil_TruncateToMultiple(-7.5, 2), -6.0);

    const unit_vector z(0, 0, 1);
    transf t;
    SegmentPairAlignment same({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, z, z, true);
    ASSERT_TRUE(same.Apply(t));
    EXPECT_LT((position(3, 4, 5) * t - position(3, 4, 5)).len(), 1e-12);
    SegmentPairAlignment moved({0, 0, 0}, {1, 0, 0}, {5, 5, 0}, {5, 7, 0}, z, z, true);
    transf m;
    ASSERT_TRUE(moved.Apply(m));
    EXPECT_LT((position(0, 0, 0) * m - position(5, 5, 0)).len(), 1e-12);
    EXPECT_LT((position(1, 0, 0) * m - position(5, 7, 0)).len(), 1e-12);
    transf untouched = translate_transf(vector(1, 2, 3));
    const transf before = untouched;
    SegmentPairAlignment degenerate({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, z, z, false);
    EXPECT_FALSE(degenerate.Apply(untouched));
    EXPECT_LT((position(0, 0, 0) * untouched - position(0, 0, 0) * before).len(), 1e-15);

    struct Case {
        position a0, a1, b0, b1;
    } cases[] = {{{0, 0, 0}, {1, 0, 0}, {2, 2, 2}, {2, 4, 2}},
                 {{1, 1, 0}, {2, 1, 0}, {0, 0, 0}, {-3, 0, 0}},  // antiparallel
                 {{0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 3}}};
    for (const Case& c : cases) {
        transf r, ry;
        SegmentMapping map{c.a0, c.a1, c.b0, c.b1, 0.0, &r};
        AcisUtil_SegmentToSegmentTransf(map);
        EXPECT_LT((c.a0 * r - c.b0).len(), 1e-12);
        EXPECT_LT((c.a1 * r - c.b1).len(), 1e-12);
        map.result = &ry;
        AcisUtil_SegmentToSegmentTransfAlongY(map);
        EXPECT_LT((c.a0 * ry - c.b0).len(), 1e-12);
        EXPECT_LT((c.a1 * ry - c.b1).len(), 1e-12);
    }
}

TEST(LengthsAndAlignments, KnotMultiplicityWithinATolerance) {
    NlibMemList list;
    NlibKnotVector k;
    N_AllocKnots(k, 10, list);
    const double U[] = {0, 0, 0, 0, 1, 2, 2.0000001, 3, 3, 3, 3};
    std::copy(U, U + 11, k.U);
    int32_t span = -7, mult = -7;
    ASSERT_EQ(N_KNTFSM_tol(k, 3, 3.0, 1, span, mult, 1e-6), 0);
    EXPECT_EQ(mult, 4);
    ASSERT_EQ(N_KNTFSM_tol(k, 3, 0.0, 2, span, mult, 1e-6), 0);
    EXPECT_EQ(mult, 4);
    ASSERT_EQ(N_KNTFSM_tol(k, 3, 2.0000001, 1, span, mult, 1e-6), 0);
    EXPECT_EQ(mult, 2);
    mult = -7;
    EXPECT_EQ(N_KNTFSM_tol(k, 3, 2.0, 3, span, mult, 1e-6), 1);
    EXPECT_EQ(mult, -7);
    EXPECT_EQ(N_KNTFSM_tol(k, 3, 5.0, 1, span, mult, 1e-6), 1);
}

TEST(SplineDumps, CurveAndSurfaceTextAndSampledExport) {
    const auto dir = nurbs_test::TempDir("dumps");
    std::vector<position> pts = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    const double knots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    bs3_curve c = bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 5, pts.data(), nullptr, 0, 9, knots, resnor);
    const std::string cpath = (dir / "curve.txt").string();
    EXPECT_EQ(AcisUtil_DumpBs3Curve(c, cpath.c_str()), 0);
    std::istringstream lines(ReadFile(cpath));
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_GE(all.size(), 9u);
    EXPECT_EQ(all[4], "Knot vector:");
    EXPECT_EQ(all[5], "\t");
    EXPECT_EQ(all[6], "0.000000, 0.000000, 0.000000, 0.000000, 0.500000, 1.000000, 1.000000, ");
    EXPECT_EQ(all[7], "1.000000, 1.000000, ");
    EXPECT_EQ(all[9], "");
    EXPECT_EQ(all[10], "0.000000, 0.000000, 0.000000");
    EXPECT_EQ(all.back(), "***** END OF CURVE DATA *****");

    bs3_surface rational = Net(3, 3, true);
    const std::string spath = (dir / "surface.txt").string();
    EXPECT_EQ(AcisUtil_DumpBs3Surface(rational, spath.c_str()), 0);
    EXPECT_NE(ReadFile(spath).find("\n0.000000, 0.000000, 0.000000. 1.000000\n"), std::string::npos);
    EXPECT_EQ(AcisUtil_DumpBs3Surface(rational, (dir / "missing" / "x.txt").c_str()), 0);

    const std::string base = (dir / "samples").string();
    EXPECT_EQ(AcisUtil_ExportSampledSurface(rational, 1, 3, base.c_str()), 0);
    std::istringstream sample(ReadFile(base + ".dat"));
    std::getline(sample, line);
    EXPECT_EQ(line, "1 3");
    int rows = 0;
    while (std::getline(sample, line)) {
        ++rows;
        EXPECT_EQ(line.rfind("1.000000 ", 0), 0u) << line;  // nu = 1 samples only the row at the end of u
    }
    EXPECT_EQ(rows, 3);
    std::filesystem::remove(base + ".dat");
    EXPECT_EQ(AcisUtil_ExportSampledSurface(rational, 0, 3, base.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(base + ".dat"));
    bs3_surface flat = Net(2, 2, false, 1);
    EXPECT_EQ(AcisUtil_ExportSampledSurface(flat, 4, 4, base.c_str()), 0);
    EXPECT_EQ(ReadFile(base + ".dat"), "-1 -1\nDerivatives upto the second order cannot be computed accurately!\n");
    char* copy = AcisUtil_CopyString("abc");
    EXPECT_STREQ(copy, "abc");
    delete[] copy;
    bs3_curve_delete(c);
    bs3_surface_delete(rational);
    bs3_surface_delete(flat);
}

TEST(SurfaceRows, SelectorsRangesAndWeights) {
    bs3_surface s = Net(4, 5, false);
    SurfaceRowReader reader(s);
    PositionArray row;
    ASSERT_TRUE(reader.GetRow(row, -1, -1, -1));
    ASSERT_EQ(row.Count(), 4);
    EXPECT_EQ(row.Position(2), position(2, 4, 0.8));
    EXPECT_EQ(row.Param(2), 1.0);
    PositionArray two;
    ASSERT_TRUE(reader.GetRow(two, 2, 1, 1));
    ASSERT_EQ(two.Count(), 1);
    EXPECT_EQ(two.Position(0), position(1, 2, 0.2));
    PositionArray none;
    EXPECT_FALSE(reader.GetRow(none, 3, -1, -1));
    EXPECT_FALSE(reader.GetColumnAt(none, 4, -1, -1));
    EXPECT_FALSE(reader.GetColumnAt(none, 0, 0, 9));
    EXPECT_EQ(none.Count(), 0);

    bs3_surface r = Net(3, 6, true);
    SurfaceRowEditor editor(r);
    PositionArray fresh;
    for (int i = 0; i < 3; ++i) fresh.Add(position(i, 10, 1), 2.0);
    ASSERT_TRUE(editor.SetRow(fresh, -1, -1, -1));
    position p;
    double w = 0;
    bs3_surface_ij_ctrlpt(r, 1, 5, p, w);
    EXPECT_EQ(p, position(1, 10, 1));
    EXPECT_EQ(w, 2.0);
    EXPECT_FALSE(editor.SetRow(fresh, 3, -1, -1));
    EXPECT_FALSE(editor.SetColumnAt(fresh, 3, -1, -1));
    PositionArray shortArray;
    shortArray.Add(position(0, 0, 0), 1.0);
    EXPECT_FALSE(editor.SetColumnAt(shortArray, 0, -1, -1));  // six points needed, one given
    SurfaceRowEditor plain(s);
    ASSERT_TRUE(plain.SetColumnAt(fresh, 0, 0, 2));
    bs3_surface_ij_ctrlpt(s, 0, 1, p, w);
    EXPECT_EQ(w, 1.0);
    EXPECT_TRUE(plain.Modified());
    bs3_surface_delete(s);
    bs3_surface_delete(r);
}

TEST(PcurvesToSpaceCurves, BoundaryRowsExactlyOtherwiseInterpolated) {
    bs3_surface s = Net(4, 5, false);
    auto line = [](par_pos a, par_pos b) {
        const par_pos pts[] = {a, par_pos(0.5 * (a.u + b.u), 0.5 * (a.v + b.v)), b};
        const double k[] = {0, 0, 1, 2, 2};
        return bs2_curve_from_ctrlpts(1, FALSE, FALSE, FALSE, 3, pts, nullptr, 0, 5, k, resnor);
    };
    bs2_curve up = line(par_pos(0, 0), par_pos(0, 3)), down = line(par_pos(0, 3), par_pos(0.0009, 0));
    int end = -1, dir = -1, inc = -1;
    ASSERT_TRUE(AcisUtil_FindBoundaryIsoCurve(up, s, &end, &dir, &inc, 0.001));
    EXPECT_EQ(end, 1);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(inc, 1);
    ASSERT_TRUE(AcisUtil_FindBoundaryIsoCurve(down, s, &end, &dir, &inc, 0.001));
    EXPECT_EQ(inc, 0);
    bs3_curve c = AcisUtil_PcurveTo3DCurve(up, s, 10, 1e-6);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bs3_curve_range(c), interval(0, 2));
    EXPECT_EQ(bs3_curve_num_ctlpts(c), 5);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(bs3_curve_ctrlpt(c, j), position(0, j, 0));
    bs3_curve r = AcisUtil_PcurveTo3DCurve(down, s, 10, 1e-6);
    ASSERT_NE(r, nullptr);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(bs3_curve_ctrlpt(r, j), position(0, 4 - j, 0));
    bs2_curve middle = line(par_pos(1.5, 0), par_pos(1.5, 3));
    EXPECT_FALSE(AcisUtil_FindBoundaryIsoCurve(middle, s, &end, &dir, &inc, 0.001));
    bs3_curve m = AcisUtil_PcurveTo3DCurve(middle, s, 12, 1e-6);
    ASSERT_NE(m, nullptr);
    EXPECT_LT((bs3_curve_position(1.0, m) - bs3_surface_position(par_pos(1.5, 1.5), s)).len(), 1e-3);
    for (bs2_curve x : {up, down, middle}) bs2_curve_delete(x);
    for (bs3_curve x : {c, r, m}) bs3_curve_delete(x);
    bs3_surface_delete(s);
}

TEST(CurveProbes, LinesPolygonsAndKnots) {
    const position pts[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    bs3_curve c = bs3_curve_from_ctrlpts(3, FALSE, FALSE, FALSE, 4, pts, nullptr, 0, 8, k, resnor);
    position foot;
    double t = -1;
    // The curve lies behind P along D: found by the reversed probe.
    ASSERT_TRUE(AcisUtil_IntersectLineWithCurve(position(1.5, 5, 0), unit_vector(0, 1, 0), 1e-6, c, &foot, &t));
    EXPECT_NEAR(foot.x(), 1.5, 1e-6);
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_FALSE(AcisUtil_IntersectLineWithCurve(position(9, 5, 0), unit_vector(0, 1, 0), 1e-6, c, &foot, &t));
    AcisUtilPoint* p = AcisUtil_CurvePointAt(1.0, c);
    EXPECT_EQ(p->x, 3.0);
    delete p;

    const position square[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    EXPECT_TRUE(AcisUtil_PointInPolygonXY(position(0.5, 0.5, 0), square, 4));
    EXPECT_FALSE(AcisUtil_PointInPolygonXY(position(1.5, 0.5, 0), square, 4));
    EXPECT_FALSE(AcisUtil_PointInPolygonXY(position(-2, 1, 0), square, 4));  // on the line of the top edge
    double knots[10];
    AcisUtil_ClampedUniformKnots(3, 10, knots);
    EXPECT_EQ(std::vector<double>(knots, knots + 10), (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}));
    AcisUtil_ClampedUniformKnots(1, 4, knots);
    EXPECT_EQ(std::vector<double>(knots, knots + 4), (std::vector<double>{0, 0, 1, 1}));
    bs3_curve_delete(c);
}

}  // namespace geometry_nurbs_services_test
