// IK vectors and matrices: storage, bounds, normal matrices and Gauss-Jordan solving against numpy.
#include "animator/scene/IKVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "animator/scene/tests/IKTestSupport.h"

namespace {

TEST(IKVecf, StaysInlineUpToOneHundredElementsAndStartsZeroed) {
    IKVecf inlineVector(100);
    EXPECT_FALSE(inlineVector.OnHeap());
    EXPECT_EQ(inlineVector.Length(), 100);
    IKVecf heapVector(101);
    EXPECT_TRUE(heapVector.OnHeap());
    EXPECT_EQ(heapVector.Length(), 101);
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(inlineVector[i], 0.0f) << i;
    for (int i = 1; i <= 101; ++i) ASSERT_EQ(heapVector[i], 0.0f) << i;

    // Shrinking keeps the block and the elements; growing again takes fresh zeroed storage.
    heapVector[3] = 7;
    EXPECT_EQ(heapVector.Resize(50), 0);
    EXPECT_TRUE(heapVector.OnHeap());
    EXPECT_EQ(heapVector[3], 7.0f);
    EXPECT_EQ(heapVector.Resize(200), 0);
    EXPECT_EQ(heapVector[3], 0.0f);
    heapVector.Free();
    EXPECT_EQ(heapVector.Length(), 0);
    EXPECT_FALSE(heapVector.OnHeap());
}

TEST(IKVecf, SetBeyondTheLengthReportsAndCopiesNothing) {
    ik_test::MessageCatcher catcher;
    const float source[3] = {1, 2, 3};
    IKVecf two(2);
    two.Set(1, 3, source);
    EXPECT_EQ(two[1], 0.0f);
    EXPECT_EQ(two[2], 0.0f);
    ASSERT_EQ(ik_test::MessageCatcher::Messages().size(), 1u);
    EXPECT_EQ(ik_test::MessageCatcher::Messages()[0].first, 12);
    EXPECT_EQ(ik_test::MessageCatcher::Messages()[0].second, "IKVecf::set(): array bounds error.\r");

    IKVecf three(3);
    three.Set(1, 3, source);
    EXPECT_EQ(three[1], 1.0f);
    EXPECT_EQ(three[3], 3.0f);
    EXPECT_EQ(ik_test::MessageCatcher::Messages().size(), 1u);
}

TEST(IKVecf, DotWithAColumnOfAnotherHeightReportsAndStillSums) {
    ik_test::MessageCatcher catcher;
    IKMatf m(2, 2);
    m[1][2] = 3;
    m[2][2] = 4;
    IKVecf v(2);
    v[1] = 1;
    v[2] = 2;
    EXPECT_EQ(v.DotColumn(m, 2), 11.0f);
    EXPECT_TRUE(ik_test::MessageCatcher::Messages().empty());
    IKVecf three(3);
    three[1] = 1;
    three[2] = 1;
    three[3] = 5;
    EXPECT_EQ(three.DotColumn(m, 2), 7.0f);
    ASSERT_EQ(ik_test::MessageCatcher::Messages().size(), 1u);
    EXPECT_EQ(ik_test::MessageCatcher::Messages()[0].first, 5);
}

TEST(IKMatf, GoesToTheHeapOnlyBeyondTheInlineStorage) {
    struct Case {
        int rows, columns;
        bool heap;
    };
    const Case cases[] = {{100, 4, false}, {100, 5, true}, {101, 1, true}, {6, 83, false}, {6, 84, true}};
    for (const Case& c : cases) {
        IKMatf m(c.rows, c.columns);
        EXPECT_EQ(m.OnHeap(), c.heap) << c.rows << " x " << c.columns;
        EXPECT_EQ(m.Rows(), c.rows);
        EXPECT_EQ(m.Columns(), c.columns);
        bool zero = true;
        for (int r = 1; r <= c.rows; ++r)
            for (int k = 1; k <= c.columns; ++k) zero = zero && m[r][k] == 0.0f;
        EXPECT_TRUE(zero) << c.rows << " x " << c.columns;
        // The last element is addressable without touching anything else.
        m[c.rows][c.columns] = 1;
    }
}

TEST(IKMatf, ShrinkingKeepsTheRowsAndTheirSpacing) {
    IKMatf m(6, 10);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 10; ++c) m[r][c] = float(r * 100 + c);
    const float* row2 = m[2];
    EXPECT_EQ(m.Resize(3, 10), 0);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m[2], row2);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 10; ++c) ASSERT_EQ(m[r][c], float(r * 100 + c));
}

TEST(IKMatf, NormalMatrixTakesTheSmallerProduct) {
    IKMatf wide(3, 5), tall(6, 2), n;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 5; ++c) wide[r][c] = float(r + 2 * c);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c) tall[r][c] = float(r - c);
    ASSERT_EQ(wide.NormalMatrix(n), 0);
    ASSERT_EQ(n.Rows(), 3);
    ASSERT_EQ(n.Columns(), 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float sum = 0;
            for (int k = 1; k <= 5; ++k) sum += wide[i][k] * wide[j][k];
            EXPECT_EQ(n[i][j], sum);
        }
    ASSERT_EQ(tall.NormalMatrix(n), 0);
    ASSERT_EQ(n.Rows(), 2);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            float sum = 0;
            for (int k = 1; k <= 6; ++k) sum += tall[k][i] * tall[k][j];
            EXPECT_EQ(n[i][j], sum);
        }
}

TEST(IKMatf, SolveGivesTheSolutionAndTheInverse) {
    IKMatf m(2, 2);
    m[1][1] = 2;
    m[2][2] = 4;
    IKVecf v(2);
    v[1] = 2;
    v[2] = 4;
    ASSERT_EQ(m.Solve(v), 0);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(m[1][1], 0.5f);
    EXPECT_EQ(m[1][2], 0.0f);
    EXPECT_EQ(m[2][1], 0.0f);
    EXPECT_EQ(m[2][2], 0.25f);
}

TEST(IKMatf, SolveRejectsSingularAndMismatchedSystems) {
    IKMatf singular(2, 2);
    singular[1][1] = 1;
    singular[1][2] = 2;
    singular[2][1] = 2;
    singular[2][2] = 4;
    IKVecf v(2);
    v[1] = 1;
    EXPECT_EQ(singular.Solve(v), 6);

    IKMatf m(2, 2);
    IKVecf three(3);
    EXPECT_EQ(m.Solve(three), 5);
    IKMatf notSquare(2, 3);
    EXPECT_EQ(notSquare.Solve(v), 5);
}

TEST(IKMatf, SolveAgreesWithNumpyOnRandomSystems) {
    ik_test::Random random(43);
    for (int n = 1; n <= 12; n += (n < 4 ? 1 : 4)) {
        IKMatf m(n, n);
        IKVecf v(n);
        std::ostringstream problem;
        problem.precision(9);
        problem << "solve " << n;
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c) {
                // Diagonally dominant, so well conditioned; the stored floats are what numpy sees.
                m[r][c] = float(random.Next(-1, 1) + (r == c ? n + 1 : 0));
                problem << ' ' << m[r][c];
            }
        for (int r = 1; r <= n; ++r) {
            v[r] = float(random.Next(-5, 5));
            problem << ' ' << v[r];
        }
        std::string error;
        const std::vector<double> expected = ik_test::Reference(problem.str(), &error);
        ASSERT_EQ(expected.size(), size_t(n + n * n)) << error;
        ASSERT_EQ(m.Solve(v), 0);
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(v[i], expected[i - 1], 2e-6 * (1 + std::fabs(expected[i - 1]))) << n;
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= n; ++c) EXPECT_NEAR(m[r][c], expected[n + (r - 1) * n + (c - 1)], 2e-6) << n;
    }
}

}  // namespace
