// Values and B-splines of the kernel layer, checked against numpy and scipy through tests/oracle.py.
#include "platform/kernel/Bspline.h"
#include "platform/kernel/KernelValues.h"
#include "platform/kernel/tests/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace {

struct RandomSpline {
    int degree;
    std::vector<double> knots;
};

// A knot vector of n + degree + 1 values: clamped or not, interior multiplicities up to the degree.
RandomSpline MakeKnots(std::mt19937& rng, int degree, int n) {
    std::uniform_real_distribution<double> step(0.2, 1.0);
    std::uniform_int_distribution<int> coin(0, 3);
    RandomSpline s{degree, {}};
    const int total = n + degree + 1;
    const bool clamped = coin(rng) != 0;
    double k = std::uniform_real_distribution<double>(-2, 2)(rng);
    while (static_cast<int>(s.knots.size()) < total) {
        const int left = total - static_cast<int>(s.knots.size());
        int mult = 1;
        if (clamped && (s.knots.empty() || left == degree + 1)) mult = degree + 1;
        else if (coin(rng) == 0) mult = std::uniform_int_distribution<int>(1, degree)(rng);
        mult = std::min(mult, left);
        for (int i = 0; i < mult; ++i) s.knots.push_back(k);
        k += step(rng);
    }
    // Multiplicities may close the range of a short vector: draw again.
    if (s.knots[degree] >= s.knots[n]) return MakeKnots(rng, degree, n);
    return s;
}

void WriteVector(std::ostream& out, const vector& v) { out << v.x() << ' ' << v.y() << ' ' << v.z() << '\n'; }

void WriteTransf(std::ostream& out, const transf& t) {
    for (int r = 0; r < 3; ++r) out << t.element(r, 0) << ' ' << t.element(r, 1) << ' ' << t.element(r, 2) << " 0 ";
    out << t.translation().x() << ' ' << t.translation().y() << ' ' << t.translation().z() << " 1\n";
}

TEST(Splines, RationalCurvesSurfacesAndTransformsMatchScipyAndNumpy) {
    const auto dir = kernel_test::TempDir("oracle");
    const auto path = dir / "records.txt";
    std::ofstream out(path);
    out.precision(17);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0);

    for (int c = 0; c < 1000; ++c) {
        const int degree = std::uniform_int_distribution<int>(1, 5)(rng);
        const int n = std::uniform_int_distribution<int>(degree + 1, 12)(rng);
        const RandomSpline ks = MakeKnots(rng, degree, n);
        std::vector<position> pts(n);
        std::vector<double> w(n);
        for (int i = 0; i < n; ++i) {
            pts[i] = position(coord(rng), coord(rng), coord(rng));
            w[i] = weight(rng);
        }
        bs3_curve cur = bs3_curve_from_ctrlpts(degree, TRUE, FALSE, FALSE, n, pts.data(), w.data(), resabs,
                                               static_cast<int>(ks.knots.size()), ks.knots.data(), resnor);
        ASSERT_NE(cur, nullptr);
        const interval range = bs3_curve_range(cur);
        std::vector<double> params = {range.start_pt(), range.end_pt()};
        for (int i = degree; i <= n; ++i) params.push_back(ks.knots[i]);  // knots inside the range
        for (int i = 0; i < 6; ++i)
            params.push_back(std::uniform_real_distribution<double>(range.start_pt(), range.end_pt())(rng));
        out << "curve " << degree << ' ' << n << ' ' << params.size() << '\n';
        for (double k : ks.knots) out << k << ' ';
        out << '\n';
        for (int i = 0; i < n; ++i) out << pts[i].x() << ' ' << pts[i].y() << ' ' << pts[i].z() << ' ' << w[i] << '\n';
        for (double t : params) {
            position p;
            vector d, dd;
            bs3_curve_eval(t, cur, p, d, dd);
            out << t << '\n' << p.x() << ' ' << p.y() << ' ' << p.z() << '\n';
            WriteVector(out, d);
            WriteVector(out, dd);
        }
        bs3_curve_delete(cur);
        EXPECT_EQ(cur, nullptr);
    }

    for (int s = 0; s < 1000; ++s) {
        const int p = std::uniform_int_distribution<int>(1, 4)(rng), q = std::uniform_int_distribution<int>(1, 4)(rng);
        const int nu = std::uniform_int_distribution<int>(p + 1, 7)(rng);
        const int nv = std::uniform_int_distribution<int>(q + 1, 7)(rng);
        const RandomSpline uk = MakeKnots(rng, p, nu), vk = MakeKnots(rng, q, nv);
        std::vector<position> pts(nu * nv);
        std::vector<double> w(nu * nv);
        for (int i = 0; i < nu * nv; ++i) {
            pts[i] = position(coord(rng), coord(rng), coord(rng));
            w[i] = weight(rng);
        }
        bs3_surface sur = bs3_surface_from_ctrlpts(p, TRUE, bs3_open, 0, nu, q, TRUE, bs3_open, 0, nv, pts.data(),
                                                   w.data(), resabs, static_cast<int>(uk.knots.size()),
                                                   uk.knots.data(), static_cast<int>(vk.knots.size()),
                                                   vk.knots.data(), resnor);
        ASSERT_NE(sur, nullptr);
        const interval ru = bs3_surface_range_u(sur), rv = bs3_surface_range_v(sur);
        std::vector<par_pos> params = {par_pos(ru.start_pt(), rv.start_pt()), par_pos(ru.end_pt(), rv.end_pt())};
        for (int i = 0; i < 3; ++i)
            params.emplace_back(std::uniform_real_distribution<double>(ru.start_pt(), ru.end_pt())(rng),
                                std::uniform_real_distribution<double>(rv.start_pt(), rv.end_pt())(rng));
        out << "surface " << p << ' ' << q << ' ' << nu << ' ' << nv << ' ' << params.size() << '\n';
        for (double k : uk.knots) out << k << ' ';
        out << '\n';
        for (double k : vk.knots) out << k << ' ';
        out << '\n';
        for (int i = 0; i < nu * nv; ++i)
            out << pts[i].x() << ' ' << pts[i].y() << ' ' << pts[i].z() << ' ' << w[i] << '\n';
        for (const par_pos& uv : params) {
            position pos;
            vector d[2], dd[3];
            bs3_surface_eval(uv, sur, pos, d, dd);
            out << uv.u << ' ' << uv.v << '\n' << pos.x() << ' ' << pos.y() << ' ' << pos.z() << '\n';
            WriteVector(out, d[0]);
            WriteVector(out, d[1]);
            for (const vector& v : dd) WriteVector(out, v);
        }
        bs3_surface_delete(sur);
    }

    // Affine maps of every kind the modeller composes, including shears, mirrors and non-uniform scales.
    std::uniform_real_distribution<double> angle(-3, 3), factor(0.2, 3);
    for (int i = 0; i < 200; ++i) {
        const transf parts[] = {
            translate_transf(vector(coord(rng), coord(rng), coord(rng))),
            rotate_transf(angle(rng), vector(coord(rng), coord(rng), coord(rng))),
            scale_transf(factor(rng)),
            scale_transf(factor(rng), factor(rng), factor(rng)),
            reflect_transf(vector(coord(rng), coord(rng), coord(rng))),
            shear_transf(angle(rng), angle(rng), angle(rng)),
        };
        transf a, b;
        for (int k = 0; k < 3; ++k) a *= parts[std::uniform_int_distribution<int>(0, 5)(rng)];
        for (int k = 0; k < 2; ++k) b *= parts[std::uniform_int_distribution<int>(0, 5)(rng)];
        out << "transf\n";
        WriteTransf(out, a);
        WriteTransf(out, b);
        WriteTransf(out, a * b);
        WriteTransf(out, a.inverse());
        out << a.scaling() << ' ' << a.reflect() << ' ' << a.shear() << '\n';
    }
    out.close();

    std::string report;
    EXPECT_EQ(kernel_test::RunOracle(path, report), 0) << report;
    std::printf("%s", report.c_str());
    std::filesystem::remove_all(dir);
}

TEST(Splines, RejectInconsistentArrays) {
    const position pts[3] = {position(0, 0, 0), position(1, 0, 0), position(2, 1, 0)};
    const double good[6] = {0, 0, 0, 1, 1, 1};
    const double decreasing[6] = {0, 0, 1, 0.5, 1, 1};
    const double flat[6] = {1, 1, 1, 1, 1, 1};
    const double badw[3] = {1, 0, 1};
    struct Case { int degree, n, nk; const double* knots; logical rational; const double* w; } cases[] = {
        {2, 3, 5, good, FALSE, nullptr},        // knot count not points + degree + 1
        {3, 3, 6, good, FALSE, nullptr},        // too few points for the degree
        {0, 3, 4, good, FALSE, nullptr},        // degree 0
        {2, 3, 6, decreasing, FALSE, nullptr},  // knots go down
        {2, 3, 6, flat, FALSE, nullptr},        // empty range
        {2, 3, 6, good, TRUE, badw},            // a zero weight
        {2, 3, 6, good, TRUE, nullptr},         // rational without weights
    };
    for (const Case& c : cases) {
        bs3_curve cur = bs3_curve_from_ctrlpts(c.degree, c.rational, FALSE, FALSE, c.n, pts, c.w, resabs, c.nk,
                                               c.knots, resnor);
        EXPECT_EQ(cur, nullptr) << "degree " << c.degree << " knots " << c.nk;
        bs3_curve_delete(cur);
    }
    bs3_curve ok = bs3_curve_from_ctrlpts(2, FALSE, FALSE, FALSE, 3, pts, nullptr, resabs, 6, good, resnor);
    EXPECT_NE(ok, nullptr);
    bs3_curve_delete(ok);
}

TEST(Splines, ArraysRoundTripAndCopiesAreIndependent) {
    const position pts[4] = {position(0, 0, 0), position(1, 2, 0), position(3, 2, 1), position(4, 0, 0)};
    const double w[4] = {1, 0.5, 2, 1};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    bs3_curve cur = bs3_curve_from_ctrlpts(3, TRUE, FALSE, TRUE, 4, pts, w, resabs, 8, knots, resnor);
    ASSERT_NE(cur, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(cur));
    EXPECT_TRUE(bs3_curve_closed(cur));
    bs3_curve copy = bs3_curve_copy(cur);
    bs3_curve_set_ctrlpt(cur, 1, position(9, 9, 9), 3.0);
    int dim, degree, n, nk;
    logical rational;
    position* cp;
    double *cw, *ck;
    bs3_curve_to_array(copy, dim, degree, rational, n, cp, cw, nk, ck);
    EXPECT_EQ(dim, 3);
    EXPECT_EQ(degree, 3);
    EXPECT_TRUE(rational);
    ASSERT_EQ(n, 4);
    ASSERT_EQ(nk, 8);
    EXPECT_EQ(cp[1], pts[1]);  // the copy kept its own points
    EXPECT_EQ(cw[1], 0.5);
    EXPECT_EQ(ck[7], 1.0);
    delete[] cp;
    delete[] cw;
    delete[] ck;

    // Reversal keeps the range and runs the same points backwards.
    const position mid = bs3_curve_position(0.3, copy);
    bs3_curve_reverse(copy);
    EXPECT_EQ(bs3_curve_range(copy), interval(0, 1));
    EXPECT_NEAR((bs3_curve_position(0.7, copy) - mid).len(), 0, 1e-12);
    // A periodic curve wraps parameters outside its range.
    EXPECT_NEAR((bs3_curve_position(1.7, copy) - bs3_curve_position(0.7, copy)).len(), 0, 1e-12);
    bs3_curve_delete(copy);
    bs3_curve_delete(cur);
}

TEST(Values, NormaliseBoxesIntervalsAndTransformQueries) {
    EXPECT_EQ(normalise(vector(0, 0, 0)), vector(0, 0, 0));
    EXPECT_NEAR(normalise(vector(3, 4, 0)).len(), 1.0, 1e-15);
    EXPECT_TRUE(box().empty());
    box b;
    b |= position(1, 2, 3);
    b |= position(-1, 0, 5);
    EXPECT_EQ(b.low(), position(-1, 0, 3));
    EXPECT_EQ(b.high(), position(1, 2, 5));
    EXPECT_TRUE(interval().empty());
    EXPECT_EQ(interval(3, 1).start_pt(), 1);

    // Products apply the left transform first.
    const transf t = translate_transf(vector(1, 0, 0)) * rotate_transf(M_PI / 2, vector(0, 0, 1));
    const position p = position(0, 0, 0) * t;
    EXPECT_NEAR(p.x(), 0, 1e-15);
    EXPECT_NEAR(p.y(), 1, 1e-15);
    EXPECT_TRUE(t.rotate());
    EXPECT_FALSE(t.shear());
    EXPECT_FALSE(t.reflect());
    EXPECT_TRUE(reflect_transf(vector(1, 0, 0)).reflect());
    EXPECT_FALSE(reflect_transf(vector(1, 0, 0)).rotate());
    EXPECT_TRUE(scale_transf(1, 2, 1).shear());
    EXPECT_NEAR(scale_transf(2).scaling(), 2, 1e-15);
    EXPECT_TRUE(transf().identity());
    EXPECT_TRUE((t * t.inverse()).identity());
    // Normals of a sheared plane stay perpendicular to the mapped plane.
    const transf sh = shear_transf(0.5, 0.2, -0.7);
    const vector n = sh.transform_normal(vector(0, 0, 1));
    EXPECT_NEAR(n % (vector(1, 0, 0) * sh), 0, 1e-15);
    EXPECT_NEAR(n % (vector(0, 1, 0) * sh), 0, 1e-15);
}

}  // namespace
