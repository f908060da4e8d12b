// The bounded conjugate-gradient minimiser: its steps on small functions, bounds, the line search's
// edges, and a bounded problem against scipy.
#include "animator/scene/IKMinimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "animator/scene/tests/IKTestSupport.h"

namespace {

// f(x) = Σ (x - c)' Q (x - c) with the evaluated points recorded.
struct Quadratic {
    int n = 1;
    std::vector<double> q{1.0};
    std::vector<double> c{3.0};
    std::vector<std::vector<float>> evaluated;

    static float Value(void* user, float* x) {
        auto* self = static_cast<Quadratic*>(user);
        self->evaluated.emplace_back(x, x + self->n);
        double sum = 0;
        for (int i = 0; i < self->n; ++i)
            for (int j = 0; j < self->n; ++j) sum += (x[i] - self->c[i]) * self->q[i * self->n + j] * (x[j] - self->c[j]);
        return float(sum);
    }
    static void Gradient(void* user, float* x, float* g) {
        auto* self = static_cast<Quadratic*>(user);
        for (int i = 0; i < self->n; ++i) {
            double sum = 0;
            for (int j = 0; j < self->n; ++j)
                sum += (self->q[i * self->n + j] + self->q[j * self->n + i]) * (x[j] - self->c[j]);
            g[i] = float(sum);
        }
    }
};

float Flat(void*, float*) { return 1.0f; }
void NoSlope(void*, float*, float* g) { g[0] = 0; }

TEST(CGMinimizer, UnboundedQuadraticEndsAtItsMinimum) {
    Quadratic f;
    CGMinimizer m(1, &f, Quadratic::Value, Quadratic::Gradient);
    ASSERT_TRUE(m.Valid());
    m.p[0] = 0;
    m.flags[0] = 0;
    m.InitBounds();
    EXPECT_EQ(m.hasBounds, 0);
    m.Step(0.000001f);
    // f(p), then the line search from t = 0 and a first trial t = 0.01 / 6 (xi = 6): x = 0.01.
    ASSERT_GE(f.evaluated.size(), 3u);
    EXPECT_EQ(f.evaluated[1][0], 0.0f);
    EXPECT_NEAR(f.evaluated[2][0], 0.01f, 1e-7);
    EXPECT_NEAR(m.p[0], 3.0f, 1e-3);
}

TEST(CGMinimizer, UpperBoundStopsTheStepAndFreezesTheVariable) {
    Quadratic f;
    CGMinimizer m(1, &f, Quadratic::Value, Quadratic::Gradient);
    m.p[0] = 0;
    m.upper[0] = 2;
    m.flags[0] = kCGHasUpper;
    m.InitBounds();
    EXPECT_EQ(m.hasBounds, 1);
    EXPECT_EQ(m.Step(0.000001f), 0);
    EXPECT_EQ(m.p[0], 2.0f);
    EXPECT_TRUE(m.flags[0] & kCGOnUpper);
    // No evaluation went past the bound's step limit (t = 2/6 along xi = 6).
    for (const auto& x : f.evaluated) EXPECT_LE(x[0], 2.0f + 1e-5f);
    EXPECT_EQ(m.Step(0.000001f), 1);
    EXPECT_EQ(m.p[0], 2.0f);
    EXPECT_EQ(m.xi[0], 0.0f);
}

TEST(CGMinimizer, VariableOnALowerBoundIsReleasedOnlyWhenDescentLeadsInside) {
    struct Case {
        float bound;
        int firstResult;
        float end;
        bool stillOnBound;
    };
    // Minimum at 3: a bound at 5 holds the variable; a bound at 1 lets it go to 3.
    const Case cases[] = {{5, 1, 5, true}, {1, 0, 3, false}};
    for (const Case& c : cases) {
        Quadratic f;
        CGMinimizer m(1, &f, Quadratic::Value, Quadratic::Gradient);
        m.p[0] = c.bound;
        m.lower[0] = c.bound;
        m.flags[0] = kCGHasLower;
        m.InitBounds();
        ASSERT_TRUE(m.flags[0] & kCGOnLower);
        const int r = m.Step(0.000001f);
        if (c.firstResult == 1) {
            EXPECT_EQ(r, 1) << c.bound;
        }
        EXPECT_NEAR(m.p[0], c.end, 1e-3) << c.bound;
        EXPECT_EQ((m.flags[0] & kCGOnLower) != 0, c.stillOnBound) << c.bound;
    }
}

TEST(CGMinimizer, ZeroGradientConvergesAtOnce) {
    CGMinimizer m(1, nullptr, Flat, NoSlope);
    m.p[0] = 4;
    m.flags[0] = 0;
    m.InitBounds();
    EXPECT_EQ(m.Step(0.000001f), 1);
    EXPECT_EQ(m.p[0], 4.0f);
}

TEST(CGMinimizer, BracketBelowTheSmallestLimitEvaluatesNothing) {
    Quadratic f;
    CGMinimizer m(1, &f, Quadratic::Value, Quadratic::Gradient);
    m.p[0] = 0;
    m.xi[0] = 1;
    float a = 0, b = 1, c = 0, fa = 0, fb = 0, fc = 0;
    EXPECT_EQ(CG_BracketMinimum(a, b, c, fa, fb, fc, 1e-21f, m,
                                [](CGMinimizer& mm, float t) { return mm.LineValue(t); }),
              0);
    EXPECT_TRUE(f.evaluated.empty());
}

TEST(CGMinimizer, BrentOutOfIterationsHandsBackItsBestPoint) {
    ik_test::MessageCatcher catcher;
    Quadratic f;
    f.c = {1.0};
    CGMinimizer m(1, &f, Quadratic::Value, Quadratic::Gradient);
    m.p[0] = 0;
    m.xi[0] = 1;
    // A zero tolerance cannot be met in floats, so the routine runs out of iterations.
    float xmin = -100;
    const float value = dbrent(0, 0.5f, 3, m, [](CGMinimizer& mm, float t) { return mm.LineValue(t); },
                               [](CGMinimizer& mm, float t) { return mm.LineSlope(t); }, 0.0f, xmin);
    ASSERT_EQ(ik_test::MessageCatcher::Messages().size(), 1u);
    EXPECT_EQ(ik_test::MessageCatcher::Messages()[0].first, 7);
    EXPECT_EQ(ik_test::MessageCatcher::Messages()[0].second, "Too many iterations in routine dbrent\r");
    EXPECT_NEAR(xmin, 1.0f, 1e-4);
    EXPECT_NEAR(value, 0.0f, 1e-7);
}

TEST(CGMinimizer, BoundedProblemsAgreeWithScipy) {
    const float nan = std::nanf("");
    struct Case {
        std::vector<double> q, c;
        std::vector<float> lower, upper;
    };
    const Case cases[] = {
        // Coupled quadratic, its minimum outside the box in two variables.
        {{3, 1, 0, 1, 2, 0.5, 0, 0.5, 1}, {2, -1, 0.5}, {nan, -0.5f, nan}, {1.0f, nan, nan}},
        // No bounds at all.
        {{2, 0.3, 0.3, 1}, {0.7, -1.2}, {nan, nan}, {nan, nan}},
        // Both bounds of one variable, the minimum above its upper bound.
        {{1, 0.2, 0.2, 4}, {3, 0.25}, {-1, nan}, {1.5f, nan}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        Quadratic f;
        f.n = int(c.c.size());
        f.q = c.q;
        f.c = c.c;
        CGMinimizer m(f.n, &f, Quadratic::Value, Quadratic::Gradient);
        std::ostringstream problem;
        problem.precision(17);
        problem << "minimize " << f.n;
        for (double v : c.q) problem << ' ' << v;
        for (double v : c.c) problem << ' ' << v;
        for (float v : c.lower) problem << ' ' << v;
        for (float v : c.upper) problem << ' ' << v;
        for (int i = 0; i < f.n; ++i) {
            m.p[i] = 0;
            m.flags[i] = 0;
            if (!std::isnan(c.lower[i])) {
                m.lower[i] = c.lower[i];
                m.flags[i] |= kCGHasLower;
            }
            if (!std::isnan(c.upper[i])) {
                m.upper[i] = c.upper[i];
                m.flags[i] |= kCGHasUpper;
            }
        }
        m.InitBounds();
        int steps = 0;
        while (m.Step(0.000001f) == 0 && steps < 200) ++steps;
        EXPECT_LT(steps, 200) << k;
        std::string error;
        const std::vector<double> expected = ik_test::Reference(problem.str(), &error);
        ASSERT_EQ(expected.size(), size_t(f.n + 1)) << error;
        for (int i = 0; i < f.n; ++i) EXPECT_NEAR(m.p[i], expected[i], 2e-3) << "case " << k << " variable " << i;
        EXPECT_NEAR(Quadratic::Value(&f, m.p), expected[f.n], 1e-5) << k;
        // Variables that scipy leaves on a bound sit exactly on it here.
        for (int i = 0; i < f.n; ++i) {
            if (!std::isnan(c.upper[i]) && std::fabs(expected[i] - c.upper[i]) < 1e-9) {
                EXPECT_EQ(m.p[i], c.upper[i]) << k;
            }
            if (!std::isnan(c.lower[i]) && std::fabs(expected[i] - c.lower[i]) < 1e-9) {
                EXPECT_EQ(m.p[i], c.lower[i]) << k;
            }
        }
    }
}

}  // namespace
