// The NURBS kit's records and routines, checked against scipy and numpy through tests/nurbs_oracle.py where an
// outside answer exists, and against the kit's own evaluation where the property is exact.
#include "platform/nurbs/NurbsKit.h"
#include "platform/nurbs/tests/NurbsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

using nurbs_test::MakeCurve;
using nurbs_test::WriteCurve;
using nurbs_test::WriteSurface;

namespace {

double Dist(const NlibPoint& a, const NlibPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// A random cubic with interior knots (one of them double) and optional weights.
NlibCurve RandomCurve(std::mt19937& rng, NlibMemList& list, bool rational) {
    std::uniform_real_distribution<double> coord(-5, 5), weight(0.5, 2.0);
    std::vector<NlibPoint> pts(8);
    std::vector<double> w;
    for (auto& p : pts) p = {coord(rng), coord(rng), coord(rng)};
    if (rational)
        for (int i = 0; i < 8; ++i) w.push_back(weight(rng));
    return MakeCurve(list, 3, {0, 0, 0, 0, 0.7, 1.5, 1.5, 2.2, 3, 3, 3, 3}, pts, w);
}

NlibSurface RandomSurface(std::mt19937& rng, NlibMemList& list, int nu, int nv) {
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    NlibSurface s;
    N_AllocSurface(s, nu - 1, nv - 1, 3, 3, list);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            s.net.at(i, j) = {i + jitter(rng), j + jitter(rng), std::sin(i * 0.8) * std::cos(j * 0.6) + jitter(rng),
                              kNlibNonRational};
    auto knots = [](NlibKnotVector& k, int n) {
        for (int i = 0; i <= k.m; ++i) k.U[i] = std::clamp(i - 3, 0, n - 3) / double(n - 3);
    };
    knots(s.knu, nu);
    knots(s.knv, nv);
    return s;
}

struct Oracle {
    std::filesystem::path path;
    std::ofstream out;
    explicit Oracle(const std::string& name) : path(nurbs_test::TempDir(name) / "records.txt"), out(path) {
        out.precision(17);
    }
    void Same(const NlibCurve& a, const NlibCurve& b, double tol) {
        out << "same " << tol << " 101\n";
        WriteCurve(out, a);
        WriteCurve(out, b);
    }
    void SameSurface(const NlibSurface& a, const NlibSurface& b, double tol) {
        out << "ssame " << tol << " 21\n";
        WriteSurface(out, a);
        WriteSurface(out, b);
    }
    void Check() {
        out.close();
        std::string output;
        EXPECT_EQ(nurbs_test::RunOracle(path, output), 0) << output;
    }
};

TEST(NurbsRecords, AllocationMarksPointsNonRationalAndListFreesAsOne) {
    NlibMemList list;
    NlibCurve c;
    ASSERT_TRUE(N_AllocCurve(c, 3, 3, list));
    EXPECT_EQ(c.knt.m, 7);
    EXPECT_EQ(c.pol.Pw[2].w, kNlibNonRational);
    EXPECT_FALSE(N_CurveRational(c));
    NlibSurface s;
    ASSERT_TRUE(N_AllocSurface(s, 2, 3, 2, 3, list));
    EXPECT_EQ(s.knu.m, 5);
    EXPECT_EQ(s.knv.m, 7);
    EXPECT_GT(list.BlockCount(), 0u);
    list.Free();
    EXPECT_EQ(list.BlockCount(), 0u);
    EXPECT_FALSE(N_AllocCurve(c, -1, 3, list));
}

TEST(NurbsRecords, SpanSearchTakesTheLastSpanAtTheEndAndCountsMultiplicities) {
    NlibMemList list;
    NlibKnotVector k;
    N_AllocKnots(k, 10, list);
    const double U[] = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
    std::copy(U, U + 11, k.U);
    struct Case {
        double u;
        int span;
    } cases[] = {{0, 3}, {0.5, 3}, {1, 4}, {2, 6}, {2.5, 6}, {3, 6}};
    for (const Case& c : cases) {
        int32_t span = -1;
        ASSERT_EQ(N_KNTFSP(k, 3, c.u, &span), kNlibOk) << c.u;
        EXPECT_EQ(span, c.span) << c.u;
    }
    int32_t span = 0, mult = 0;
    EXPECT_EQ(N_KNTFSP(k, 3, 3.5, &span), kNlibBadInput);
    ASSERT_EQ(N_KNTFSM(k, 3, 2.0, 1, &span, &mult), kNlibOk);
    EXPECT_EQ(mult, 2);
    ASSERT_EQ(N_KNTFSM(k, 3, 2.0, 2, &span, &mult), kNlibOk);
    EXPECT_EQ(mult, 2);
    ASSERT_EQ(N_KNTFSM(k, 3, 1.0, 1, &span, &mult), kNlibOk);
    EXPECT_EQ(mult, 1);
    ASSERT_EQ(N_KNTFSM(k, 3, 1.5, 1, &span, &mult), kNlibOk);
    EXPECT_EQ(mult, 0);
    EXPECT_EQ(N_KNTFSM(k, 3, 9.0, 1, &span, &mult), kNlibBadInput);
}

TEST(NurbsCurves, ElevationInsertionAndCompatibilityMoveNoPoint) {
    std::mt19937 rng(7);
    NlibMemList list;
    Oracle oracle("exact");
    for (bool rational : {false, true}) {
        const NlibCurve c = RandomCurve(rng, list, rational);
        for (int t : {1, 2}) {
            NlibCurve e;
            ASSERT_EQ(N_TOOCDE(c, t, e, list), kNlibOk);
            EXPECT_EQ(e.p, 3 + t);
            EXPECT_EQ(N_CurveRational(e), rational);
            oracle.Same(c, e, 1e-12);
        }
        NlibKnotVector X;
        N_AllocKnots(X, 2, list);
        X.U[0] = 0.3;
        X.U[1] = 1.5;
        X.U[2] = 2.9;
        NlibCurve r;
        ASSERT_EQ(N_TOOCRF(c, X, r, list), kNlibOk);
        EXPECT_EQ(r.pol.n, c.pol.n + 3);
        oracle.Same(c, r, 1e-12);
    }
    // Two curves of different degrees and knots: same degree and knots afterwards, shapes kept.
    NlibCurve a = RandomCurve(rng, list, false), a0 = a;
    NlibCurve b = MakeCurve(list, 2, {0, 0, 0, 1.1, 3, 3, 3}, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}});
    const NlibCurve b0 = b;
    NlibCurve* both[] = {&a, &b};
    ASSERT_EQ(N_TOOMCC(both, 1, list), kNlibOk);
    EXPECT_EQ(a.p, 3);
    EXPECT_EQ(b.p, 3);
    ASSERT_EQ(a.knt.m, b.knt.m);
    for (int i = 0; i <= a.knt.m; ++i) EXPECT_EQ(a.knt.U[i], b.knt.U[i]);
    oracle.Same(a0, a, 1e-12);
    oracle.Same(b0, b, 1e-12);
    oracle.Check();
}

TEST(NurbsCurves, KnotRemovalAndDegreeReductionStayWithinToleranceOrRefuse) {
    std::mt19937 rng(11);
    NlibMemList list;
    Oracle oracle("removal");
    const NlibCurve c = RandomCurve(rng, list, false);
    // Knots inserted into a curve come out again within a tiny tolerance.
    NlibKnotVector X;
    N_AllocKnots(X, 1, list);
    X.U[0] = 0.4;
    X.U[1] = 2.6;
    NlibCurve refined, cleaned;
    ASSERT_EQ(N_TOOCRF(c, X, refined, list), kNlibOk);
    ASSERT_EQ(N_TOOCRA(refined, 1e-9, cleaned, list), kNlibOk);
    EXPECT_EQ(cleaned.pol.n, c.pol.n);
    oracle.Same(c, cleaned, 1e-9);
    int removed = -1;
    NlibCurve one;
    ASSERT_EQ(N_TOOCRM(refined, 0.4, 1, 1e-9, one, &removed, list), kNlibOk);
    EXPECT_EQ(removed, 1);
    oracle.Same(c, one, 1e-9);
    // A knot the curve needs stays at a small tolerance; a loose one removes it within that tolerance.
    ASSERT_EQ(N_TOOCRM(c, 0.7, 1, 1e-9, one, &removed, list), kNlibOk);
    EXPECT_EQ(removed, 0);
    ASSERT_EQ(N_TOOCRM(c, 0.7, 1, 0.5, one, &removed, list), kNlibOk);
    if (removed == 1) oracle.Same(c, one, 0.5);

    // An elevated curve reduces back exactly; a true cubic at a tight tolerance is refused, output untouched.
    NlibCurve elevated, reduced;
    ASSERT_EQ(N_TOOCDE(c, 1, elevated, list), kNlibOk);
    int done = 0;
    ASSERT_EQ(N_TOOCDR(elevated, 1e-9, reduced, &done, list), kNlibOk);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(reduced.p, 3);
    oracle.Same(c, reduced, 1e-9);
    NlibCurve untouched;
    EXPECT_EQ(N_TOOCDR(c, 1e-6, untouched, &done, list), kNlibTolerance);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(untouched.pol.Pw, nullptr);
    ASSERT_EQ(N_TOOCDR(c, 100.0, reduced, &done, list), kNlibOk);
    EXPECT_EQ(reduced.p, 2);
    oracle.Same(c, reduced, 100.0);
    oracle.Check();
}

TEST(NurbsCurves, InterpolantsPassTheirPointsAndEndDerivatives) {
    NlibMemList list;
    Oracle oracle("interp");
    NlibPointArray Q;
    N_AllocPoints(Q, 6, list);
    for (int i = 0; i <= 6; ++i) Q.Q[i] = {i * 1.0, std::sin(i * 0.9), 0.3 * i * i};
    const NlibPoint D0{1, 2, 0}, Dn{3, -1, 2};
    auto params = [&](int opt) {
        std::vector<double> t(7, 0.0);
        double total = 0;
        for (int i = 1; i <= 6; ++i) {
            const double d = Dist(Q.Q[i], Q.Q[i - 1]);
            t[i] = t[i - 1] + (opt == 1 ? 1.0 : opt == 2 ? d : std::sqrt(d));
            total = t[i];
        }
        for (double& x : t) x /= total;
        return t;
    };
    for (int opt : {1, 2, 3}) {
        for (int p : {2, 3, 5}) {
            NlibCurve c;
            ASSERT_EQ(N_FITGCD(Q, &D0, &Dn, opt, p, c, list), kNlibOk);
            EXPECT_EQ(c.p, p);
            EXPECT_EQ(c.pol.n, 8);
            oracle.out << "interp 1e-9\n";
            WriteCurve(oracle.out, c);
            const auto t = params(opt);
            oracle.out << 7 << '\n';
            for (int i = 0; i <= 6; ++i) oracle.out << t[i] << ' ' << Q.Q[i].x << ' ' << Q.Q[i].y << ' ' << Q.Q[i].z << '\n';
            oracle.out << D0.x << ' ' << D0.y << ' ' << D0.z << ' ' << Dn.x << ' ' << Dn.y << ' ' << Dn.z << '\n';
        }
    }
    // Hermite fits: the same curve for every parameter mode (the kit always uses chord lengths).
    NlibPointArray D;
    N_AllocPoints(D, 6, list);
    for (int i = 0; i <= 6; ++i) D.Q[i] = {1, std::cos(i * 0.9), 0.6 * i};
    NlibCurve h[3];
    for (int opt = 1; opt <= 3; ++opt) ASSERT_EQ(N_FITCFD(Q, D, 3, 1, 2, h[opt - 1], list), kNlibOk);
    oracle.Same(h[0], h[2], 0.0);
    D.Q[3] = {0, 0, 0};
    NlibCurve failed;
    EXPECT_EQ(N_FITCFD(Q, D, 3, 1, 2, failed, list), kNlibBadInput);
    // Local cubic interpolation passes every point.
    NlibCurve local;
    ASSERT_EQ(N_FITCLC(Q, 2, local, list), kNlibOk);
    const auto t = params(2);
    for (int i = 0; i <= 6; ++i) EXPECT_LT(Dist(N_CurvePoint(local, t[i]), Q.Q[i]), 1e-12) << i;
    oracle.Check();
}

TEST(NurbsCurves, LeastSquaresAndShapeModificationMatchNumpy) {
    NlibMemList list;
    Oracle oracle("lsq");
    NlibPointArray Q;
    N_AllocPoints(Q, 40, list);
    for (int i = 0; i <= 40; ++i) Q.Q[i] = {i * 0.25, std::sin(i * 0.3), std::cos(i * 0.17)};
    NlibCurve c;
    ASSERT_EQ(N_FITGCA(Q, 9, 3, 1, c, list), kNlibOk);
    EXPECT_EQ(c.pol.n, 9);
    oracle.out << "lsq 1e-9\n";
    WriteCurve(oracle.out, c);
    oracle.out << 41 << '\n';
    for (int i = 0; i <= 40; ++i) oracle.out << i / 40.0 << ' ' << Q.Q[i].x << ' ' << Q.Q[i].y << ' ' << Q.Q[i].z << '\n';
    NlibCurve tooFew;
    EXPECT_EQ(N_FITGCA(Q, 50, 3, 1, tooFew, list), kNlibBadInput);

    // Three constraints, two passes: pass 1 changes nothing, pass 2 moves by the least-norm change.
    const double t[] = {0.0, 0.35, 0.8};
    const NlibPoint D[] = {{0, 0, 0}, {0.5, -0.25, 1}, {0.1, 0.2, 0.3}};
    NlibCurve same, moved;
    int status = 0;
    ASSERT_EQ(N_SHACCB(c, t, D, 2, 1, same, &status, list), kNlibOk);
    EXPECT_EQ(status, 1);
    oracle.Same(c, same, 0.0);
    ASSERT_EQ(N_SHACCB(c, t, D, 2, 2, moved, &status, list), kNlibOk);
    EXPECT_EQ(status, 1);
    oracle.out << "leastnorm 1e-9\n";
    WriteCurve(oracle.out, c);
    WriteCurve(oracle.out, moved);
    oracle.out << 3 << '\n';
    for (int k = 0; k < 3; ++k) oracle.out << t[k] << ' ' << D[k].x << ' ' << D[k].y << ' ' << D[k].z << '\n';
    // The same parameter twice with different moves cannot be met.
    const double twice[] = {0.5, 0.5};
    NlibCurve none;
    EXPECT_EQ(N_SHACCB(c, twice, D + 1, 1, 2, none, &status, list), kNlibSingular);
    EXPECT_EQ(status, 0);
    oracle.Check();
}

TEST(NurbsSurfaces, ElevationInsertionAndReversalAreExact) {
    std::mt19937 rng(3);
    NlibMemList list;
    Oracle oracle("surfaces");
    const NlibSurface s = RandomSurface(rng, list, 6, 5);
    NlibSurface e, r, back, x;
    ASSERT_EQ(N_TOOSDE(s, 1, 2, e, list), kNlibOk);
    EXPECT_EQ(e.p, 3);
    EXPECT_EQ(e.q, 4);
    oracle.SameSurface(s, e, 1e-12);
    NlibKnotVector X;
    N_AllocKnots(X, 0, list);
    X.U[0] = 0.45;
    ASSERT_EQ(N_TOOSRF(s, X, 1, x, list), kNlibOk);
    EXPECT_EQ(x.net.n, s.net.n + 1);
    oracle.SameSurface(s, x, 1e-12);
    NlibSurface cleaned;
    ASSERT_EQ(N_TOOSRA(x, 1e-9, 3, cleaned, list), kNlibOk);
    EXPECT_EQ(cleaned.net.n, s.net.n);
    ASSERT_EQ(N_SURREV(s, 1, r, list), kNlibOk);
    ASSERT_EQ(N_SURREV(r, 1, back, list), kNlibOk);
    for (int i = 0; i <= s.net.n; ++i)
        for (int j = 0; j <= s.net.m; ++j) EXPECT_EQ(s.net.at(i, j).x, back.net.at(i, j).x);
    EXPECT_LT(Dist(N_SurfacePoint(s, 0.2, 0.7), N_SurfacePoint(r, 0.8, 0.7)), 1e-12);
    // Degree reduction of the elevated direction gives the surface back.
    NlibSurface reduced;
    int done = 0;
    ASSERT_EQ(N_TOOSDR(e, 2, 1e-9, reduced, &done, list), kNlibOk);
    EXPECT_EQ(done, 1);
    oracle.SameSurface(s, reduced, 1e-9);
    oracle.Check();
}

TEST(NurbsSurfaces, GridInterpolationAndShapeModificationMeetTheirPoints) {
    NlibMemList list;
    std::vector<NlibPoint> grid;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) grid.push_back({double(i), double(j), std::sin(i * 0.5 + j * 0.3)});
    NlibSurface s;
    ASSERT_EQ(N_FITSIT(grid.data(), 4, 5, 3, 3, 1, s, list), kNlibOk);
    // Uniform parameters: grid point (i, j) at (i / 4, j / 5).
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_LT(Dist(N_SurfacePoint(s, i / 4.0, j / 5.0), grid[i * 6 + j]), 1e-12);

    const double u[] = {0.0, 0.5}, v[] = {0.0, 0.4};
    const NlibPoint D[] = {{0, 0, 1}, {0.2, 0, -0.5}};
    NlibSurface moved;
    int status = 0;
    ASSERT_EQ(N_SHASCD(s, u, v, D, 1, 2, moved, &status, list), kNlibOk);
    EXPECT_EQ(status, 1);
    for (int k = 0; k < 2; ++k) {
        const NlibPoint a = N_SurfacePoint(s, u[k], v[k]), b = N_SurfacePoint(moved, u[k], v[k]);
        EXPECT_NEAR(b.x - a.x, D[k].x, 1e-9);
        EXPECT_NEAR(b.y - a.y, D[k].y, 1e-9);
        EXPECT_NEAR(b.z - a.z, D[k].z, 1e-9);
    }
}

// Iso curves of a surface as kit curves: u curves at v values (running in u), v curves at u values.
struct Network {
    std::vector<NlibCurve> u, v;
    std::vector<double> upar, vpar;
};

// Iso curves of a non-rational surface: the curve at v has the poles sum_j N_j(v) P_ij, found by evaluating each
// pole row as a curve in v (and likewise in u).
Network CutNetwork(const NlibSurface& s, const std::vector<double>& upar, const std::vector<double>& vpar,
                   NlibMemList& list) {
    Network net{{}, {}, upar, vpar};
    const int nu = s.net.n + 1, nv = s.net.m + 1;
    for (double v : vpar) {
        NlibCurve c;
        N_AllocCurve(c, nu - 1, s.p, list);
        std::copy(s.knu.U, s.knu.U + s.knu.m + 1, c.knt.U);
        for (int i = 0; i < nu; ++i) {
            NlibCurve row;
            N_AllocCurve(row, nv - 1, s.q, list);
            std::copy(s.knv.U, s.knv.U + s.knv.m + 1, row.knt.U);
            for (int j = 0; j < nv; ++j) row.pol.Pw[j] = s.net.at(i, j);
            const NlibPoint q = N_CurvePoint(row, v);
            c.pol.Pw[i] = {q.x, q.y, q.z, kNlibNonRational};
        }
        net.u.push_back(c);
    }
    for (double u : upar) {
        NlibCurve c;
        N_AllocCurve(c, nv - 1, s.q, list);
        std::copy(s.knv.U, s.knv.U + s.knv.m + 1, c.knt.U);
        for (int j = 0; j < nv; ++j) {
            NlibCurve col;
            N_AllocCurve(col, nu - 1, s.p, list);
            std::copy(s.knu.U, s.knu.U + s.knu.m + 1, col.knt.U);
            for (int i = 0; i < nu; ++i) col.pol.Pw[i] = s.net.at(i, j);
            const NlibPoint q = N_CurvePoint(col, u);
            c.pol.Pw[j] = {q.x, q.y, q.z, kNlibNonRational};
        }
        net.v.push_back(c);
    }
    return net;
}

TEST(NurbsGordon, NetworkCutFromABicubicGivesItBack) {
    // One bicubic patch (4 x 4 poles), cut by 4 u curves and 5 v curves.
    NlibMemList list;
    NlibSurface s;
    N_AllocSurface(s, 3, 3, 3, 3, list);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            s.net.at(i, j) = {double(i), double(j) + 0.2 * i, std::sin(1.0 + i * 1.3 - j * 0.7), kNlibNonRational};
    for (int i = 0; i < 8; ++i) s.knu.U[i] = s.knv.U[i] = i < 4 ? 0.0 : 1.0;
    Network net = CutNetwork(s, {0, 0.3, 0.5, 0.8, 1}, {0, 0.4, 0.7, 1}, list);
    for (std::size_t k = 0; k < net.u.size(); ++k)
        for (double u : {0.1, 0.6})
            ASSERT_LT(Dist(N_CurvePoint(net.u[k], u), N_SurfacePoint(s, u, net.vpar[k])), 1e-12);
    std::vector<NlibCurve*> uc, vc;
    for (auto& c : net.u) uc.push_back(&c);
    for (auto& c : net.v) vc.push_back(&c);
    NlibSurface g;
    ASSERT_EQ(N_ASCGOR(uc.data(), 3, vc.data(), 4, net.upar.data(), net.vpar.data(), 3, 3, g, list), kNlibOk);
    double worst = 0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j)
            worst = std::max(worst, Dist(N_SurfacePoint(g, i / 20.0, j / 20.0), N_SurfacePoint(s, i / 20.0, j / 20.0)));
    EXPECT_LT(worst, 1e-9);
}

TEST(NurbsGordon, ArbitraryCompatibleNetworkIsMetAlongEveryCurve) {
    std::mt19937 rng(5);
    NlibMemList list;
    const NlibSurface s = RandomSurface(rng, list, 7, 6);
    const std::vector<double> upar = {0, 0.21, 0.55, 0.7, 1}, vpar = {0, 0.33, 0.62, 1};
    Network net = CutNetwork(s, upar, vpar, list);
    std::vector<NlibCurve*> uc, vc;
    for (auto& c : net.u) uc.push_back(&c);
    for (auto& c : net.v) vc.push_back(&c);
    for (int degree : {1, 2, 3}) {
        NlibSurface g;
        ASSERT_EQ(N_ASCGOR(uc.data(), 3, vc.data(), 4, upar.data(), vpar.data(), degree, degree, g, list), kNlibOk);
        double worst = 0;
        for (int s50 = 0; s50 < 50; ++s50) {
            const double x = s50 / 49.0;
            for (std::size_t k = 0; k < vpar.size(); ++k)
                worst = std::max(worst, Dist(N_SurfacePoint(g, x, vpar[k]), N_CurvePoint(net.u[k], x)));
            for (std::size_t l = 0; l < upar.size(); ++l)
                worst = std::max(worst, Dist(N_SurfacePoint(g, upar[l], x), N_CurvePoint(net.v[l], x)));
        }
        EXPECT_LT(worst, 1e-9) << "degree " << degree;
    }
    // Crossings that are not the curves' ends, and curves that are not compatible, are refused.
    const double inner[] = {0.1, 0.21, 0.55, 0.7, 1};
    NlibSurface g;
    EXPECT_EQ(N_ASCGOR(uc.data(), 3, vc.data(), 4, inner, vpar.data(), 3, 3, g, list), kNlibBadInput);
    NlibCurve elevated;
    N_TOOCDE(net.u[1], 1, elevated, list);
    uc[1] = &elevated;
    EXPECT_EQ(N_ASCGOR(uc.data(), 3, vc.data(), 4, upar.data(), vpar.data(), 3, 3, g, list), kNlibIncompatible);
}

}  // namespace
