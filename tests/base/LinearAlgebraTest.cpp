/*
 * Tests the dense linear algebra routines: singular value decomposition and its back-substitution,
 * factoring and solving symmetric systems stored as a packed lower triangle, and weighted rational
 * least-squares fitting. Every matrix is a column-major vector, so entry (i, j) of an m-row matrix
 * sits at index i + j*m. The SVD tests decompose first, then either check the factors directly or
 * feed them to back-substitution. The packed tests must factor before they solve, because each
 * solve reads only the factored array.
 */
#include "base/LinearAlgebra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Matrix = std::vector<double>;  // column-major

// A fixed seed makes every run see the same entries, uniform in [-1, 1). The size_t cast is
// applied before the multiply so the element count is not computed in int.
Matrix randomMatrix(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Matrix a(static_cast<size_t>(m) * n);
    for (double& x : a) x = dist(gen);
    return a;
}

// failures holds svdDecompose's return value, and expectValidSvd requires it to be 0.
struct Svd {
    Matrix u, v;
    std::vector<double> w;
    int failures = 0;
};

// u starts as a copy of a and is overwritten in place with U. V is n by n and w has n entries,
// both zeroed before the call.
Svd decompose(const Matrix& a, int m, int n) {
    Svd r;
    r.u = a;
    r.v.assign(static_cast<size_t>(n) * n, 0.0);
    r.w.assign(static_cast<size_t>(n), 0.0);
    r.failures = svdDecompose(r.u.data(), r.v.data(), r.w.data(), m, n);
    return r;
}

// Gives 0 for an empty or all-zero matrix, so callers take max(1, ...) to keep the tolerance above
// zero.
double maxAbs(const Matrix& a) {
    double x = 0.0;
    for (double e : a) x = std::max(x, std::fabs(e));
    return x;
}

// Checks a = U diag(w) V^T, V^T V = I and w >= 0, to a tolerance relative to the largest entry.
void expectValidSvd(const Matrix& a, int m, int n, const Svd& s) {
    // The tolerance scales with matrix size. A 7x4 matrix with entries up to 1 gets 1e-13 * 1 * 11
    // = 1.1e-12.
    const double tol = 1e-13 * std::max(1.0, maxAbs(a)) * (m + n);
    EXPECT_EQ(s.failures, 0);
    for (int j = 0; j < n; ++j) EXPECT_GE(s.w[j], 0.0) << "w" << j;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            // u[i + k*m] is U(i,k) and v[j + k*n] is V(j,k), so the sum over k is (U diag(w)
            // V^T)(i,j).
            for (int k = 0; k < n; ++k) sum += s.u[i + k * m] * s.w[k] * s.v[j + k * n];
            EXPECT_NEAR(sum, a[i + j * m], tol) << "a(" << i << "," << j << ")";
        }
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            double dot = 0.0;
            for (int i = 0; i < n; ++i) dot += s.v[i + j * n] * s.v[i + k * n];
            EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-13 * n) << "V column " << j << "." << k;
        }
}

TEST(Svd, ReconstructsTallSquareAndWideMatrices) {
    struct Case { int m, n; unsigned seed; };
    // The cases include a single row (1x4) and a single column (6x1) alongside tall, square and
    // wide shapes.
    for (Case c : {Case{7, 4, 1}, Case{5, 5, 2}, Case{3, 6, 3}, Case{1, 4, 4}, Case{6, 1, 5},
                   Case{40, 12, 6}}) {
        SCOPED_TRACE(testing::Message() << c.m << "x" << c.n);
        Matrix a = randomMatrix(c.m, c.n, c.seed);
        Svd s = decompose(a, c.m, c.n);
        expectValidSvd(a, c.m, c.n, s);
        // For wide matrices only the reconstruction and V are checked.
        if (c.m >= c.n) {
            // Thin U has orthonormal columns when the matrix is tall.
            for (int j = 0; j < c.n; ++j)
                for (int k = 0; k < c.n; ++k) {
                    double dot = 0.0;
                    for (int i = 0; i < c.m; ++i) dot += s.u[i + j * c.m] * s.u[i + k * c.m];
                    EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-13 * c.m);
                }
        }
    }
}

// Singular values are absolute values, so the sign of -2 must move into U or V. The reconstruction
// check confirms where it went.
TEST(Svd, NegativeAndZeroDirectionsGiveNonNegativeValues) {
    // diag(-2, 3, 0): singular values {2, 3, 0} in some order, never negative.
    Matrix a = {-2, 0, 0, 0, 3, 0, 0, 0, 0};
    Svd s = decompose(a, 3, 3);
    expectValidSvd(a, 3, 3, s);
    std::vector<double> sorted = s.w;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 0.0, 1e-15);
    EXPECT_NEAR(sorted[1], 2.0, 1e-15);
    EXPECT_NEAR(sorted[2], 3.0, 1e-15);

    // A zero 4x3 matrix must give singular values of exactly 0 with a V that is still orthonormal.
    Matrix zero(12, 0.0);
    Svd z = decompose(zero, 4, 3);
    expectValidSvd(zero, 4, 3, z);
    for (double w : z.w) EXPECT_EQ(w, 0.0);
}

TEST(Svd, RankDeficientGivesMinimumNormSolution) {
    // Third column = first + second, so (1, 1, -1) spans the null space.
    const int m = 5, n = 3;
    Matrix a = randomMatrix(m, 2, 11);
    a.resize(m * n);
    for (int i = 0; i < m; ++i) a[i + 2 * m] = a[i] + a[i + m];
    const double x0[n] = {0.3, -1.2, 2.0};
    std::vector<double> b(m, 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) b[i] += a[i + j * m] * x0[j];

    Svd s = decompose(a, m, n);
    expectValidSvd(a, m, n, s);
    double wMax = *std::max_element(s.w.begin(), s.w.end());
    int zeros = 0;
    // Values below 1e-12 of the largest are zeroed so back-substitution drops that direction
    // instead of dividing by a rounding residue.
    for (double& w : s.w)
        if (w < 1e-12 * wMax) { w = 0.0; ++zeros; }
    EXPECT_EQ(zeros, 1);

    std::vector<double> x(n, 0.0);
    svdBackSubstitute(s.u.data(), s.v.data(), s.w.data(), b.data(), x.data(), m, n);
    // Minimum norm: x0 with its null-space component removed.
    const double nullDir[n] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), -1 / std::sqrt(3.0)};
    double along = 0.0;
    for (int j = 0; j < n; ++j) along += x0[j] * nullDir[j];
    // With x0 = (0.3, -1.2, 2.0), along is -2.9/sqrt(3). The expected x is x0 + (2.9/3)(1, 1, -1),
    // which is about (1.267, -0.233, 1.033).
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], x0[j] - along * nullDir[j], 1e-12) << j;
}

TEST(Svd, BackSubstitutionIsLeastSquaresSolution) {
    // Overdetermined: the solution satisfies the normal equations A^T (A x - b) = 0.
    const int m = 8, n = 3;
    Matrix a = randomMatrix(m, n, 21);
    Matrix bm = randomMatrix(m, 1, 22);
    Svd s = decompose(a, m, n);
    std::vector<double> x(n);
    // bm is an 8x1 random matrix used as the right-hand side vector.
    svdBackSubstitute(s.u.data(), s.v.data(), s.w.data(), bm.data(), x.data(), m, n);
    for (int j = 0; j < n; ++j) {
        double g = 0.0;
        for (int i = 0; i < m; ++i) {
            double r = -bm[i];
            for (int k = 0; k < n; ++k) r += a[i + k * m] * x[k];
            // g accumulates component j of A^T (A x - b), which is zero at the least-squares
            // solution.
            g += a[i + j * m] * r;
        }
        EXPECT_NEAR(g, 0.0, 1e-13);
    }
}

// [[4,2],[2,3]] packed by rows. The first pivot is 4, the multiplier is 2/4 = 0.5, and the second
// pivot is 3 - 2*0.5 = 2. The factor stores the reciprocal pivots 0.25 and 0.5 on the diagonal
// with 0.5 below it. The solve gives ((3*8 - 2*7)/8, (4*7 - 2*8)/8) = (1.25, 1.5).
TEST(PackedSymmetric, WorkedTwoByTwo) {
    double a[3] = {4, 2, 3};
    double minPivot = 0, minAbsPivot = 0;
    factorPackedSymmetric(a, &minPivot, &minAbsPivot, 2);
    EXPECT_DOUBLE_EQ(a[0], 0.25);
    EXPECT_DOUBLE_EQ(a[1], 0.5);
    EXPECT_DOUBLE_EQ(a[2], 0.5);
    EXPECT_DOUBLE_EQ(minPivot, 2.0);
    EXPECT_DOUBLE_EQ(minAbsPivot, 2.0);
    double b[2] = {8, 7};
    solvePackedSymmetric(a, b, 2);
    EXPECT_DOUBLE_EQ(b[0], 1.25);
    EXPECT_DOUBLE_EQ(b[1], 1.5);
}

// The expected result shows the unknown with the zero pivot set to 0, while the second row is
// solved on its own as 1*x = 2.
TEST(PackedSymmetric, ZeroPivotStaysFinite) {
    double a[3] = {0, 1, 1};
    double minPivot = 1, minAbsPivot = 1;
    factorPackedSymmetric(a, &minPivot, &minAbsPivot, 2);
    EXPECT_EQ(minPivot, 0.0);
    EXPECT_EQ(minAbsPivot, 0.0);
    double b[2] = {1, 2};
    solvePackedSymmetric(a, b, 2);
    EXPECT_TRUE(std::isfinite(b[0]) && std::isfinite(b[1]));
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 2.0);
}

// Symmetric with an inner negative pivot: pivots 2, -1.5, ...
constexpr int indefiniteSize = 4;
constexpr double indefinite[indefiniteSize][indefiniteSize] = {
    {2, 1, 0, 1}, {1, -1, 2, 0}, {0, 2, 3, 1}, {1, 0, 1, 5}};

// The packed factor of the matrix above; its smallest signed pivot goes to minPivot.
std::vector<double> factorIndefinite(double* minPivot) {
    // Pushes row i's entries up to the diagonal, which is the packed lower-triangle layout the
    // factor expects.
    std::vector<double> packed;
    for (int i = 0; i < indefiniteSize; ++i)
        for (int j = 0; j <= i; ++j) packed.push_back(indefinite[i][j]);
    double minAbsPivot = 0;
    factorPackedSymmetric(packed.data(), minPivot, &minAbsPivot, indefiniteSize);
    return packed;
}

// b = A x with the matrix above.
void multiplyIndefinite(const double* x, double* b) {
    for (int i = 0; i < indefiniteSize; ++i) {
        b[i] = 0;
        for (int j = 0; j < indefiniteSize; ++j) b[i] += indefinite[i][j] * x[j];
    }
}

TEST(PackedSymmetric, SolvesIndefiniteSystemAndReportsNegativePivot) {
    const int n = indefiniteSize;
    double minPivot = 0;
    const std::vector<double> packed = factorIndefinite(&minPivot);
    // The second pivot is -1 - 1*1/2 = -1.5, the smallest signed pivot of the matrix.
    EXPECT_DOUBLE_EQ(minPivot, -1.5);
    const double x0[n] = {1, -2, 0.5, 3};
    double b[n];
    multiplyIndefinite(x0, b);
    solvePackedSymmetric(packed.data(), b, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x0[i], 1e-13) << i;
}

TEST(PackedSymmetric, SeveralRightHandSidesMatchSingleSolves) {
    // Three known solutions solved in one sweep, each also solved alone: the sweep must give the
    // same bits (the flash relies on it for reproducible reports).
    const int n = indefiniteSize;
    double minPivot = 0;
    const std::vector<double> packed = factorIndefinite(&minPivot);
    const double x0[3][n] = {{1, -2, 0.5, 3}, {0.1, 0.2, -0.3, 1e-3}, {-7, 0, 0, 11}};
    double together[3][n], alone[3][n];
    for (int r = 0; r < 3; ++r) {
        multiplyIndefinite(x0[r], together[r]);
        std::copy(together[r], together[r] + n, alone[r]);
        solvePackedSymmetric(packed.data(), alone[r], n);
    }
    double* rhs[3] = {together[0], together[1], together[2]};
    // The pointer-array overload takes the count of right-hand sides before the system size.
    solvePackedSymmetric(packed.data(), rhs, 3, n);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(together[r][i], x0[r][i], 1e-13) << r << " " << i;
            EXPECT_EQ(together[r][i], alone[r][i]) << r << " " << i;
        }
}

// c holds the p+1 numerator coefficients, then q denominator coefficients from x^1 upward. The
// denominator's constant term is fixed at 1 and not stored. For truth at x = 1 this gives 2.5/1.3.
double rational(const double* c, int p, int q, double x) {
    double num = 0, den = 1, xp = 1;
    for (int j = 0; j <= p; ++j, xp *= x) num += c[j] * xp;
    xp = x;
    for (int l = 1; l <= q; ++l, xp *= x) den += c[p + l] * xp;
    return num / den;
}

TEST(RationalFit, RecoversExactRationalFunction) {
    // y = (1 + 2x - 0.5x^2) / (1 + 0.3x), sampled without noise.
    const double truth[4] = {1, 2, -0.5, 0.3};
    std::vector<double> x, y, w;
    for (int i = 0; i < 9; ++i) {
        x.push_back(0.25 * i);
        y.push_back(rational(truth, 2, 1, x.back()));
        w.push_back(1.0 + 0.1 * i);
    }
    double c[4];
    // The weights differ per point, but noise-free data lets the fit reproduce the coefficients
    // regardless of them.
    fitRational(x.data(), y.data(), w.data(), 9, 2, 1, c);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], truth[k], 1e-9) << k;
}

TEST(RationalFit, StraightLineIsExact) {
    // Every point lies on y = 0.5 + 2x, so any positive weights give that line.
    const double x[4] = {-1, 0, 2, 5}, y[4] = {-1.5, 0.5, 4.5, 10.5}, w[4] = {1, 2, 1, 0.5};
    double c[2];
    fitRational(x, y, w, 4, 1, 0, c);
    EXPECT_NEAR(c[0], 0.5, 1e-13);
    EXPECT_NEAR(c[1], 2.0, 1e-13);
}

TEST(RationalFit, LowersDegreesToThePointCount) {
    // Three weighted points (one more with weight 0) and p = q = 2: fitted with p = q = 1,
    // which passes through all three; the slots of a2 and b2 hold 0.
    const double x[4] = {0, 1, 2, 7}, y[4] = {1, 3, 4, -100}, w[4] = {1, 1, 1, 0};
    double c[5] = {9, 9, 9, 9, 9};
    // The zero-weight point (7, -100) must not affect the fit. Three points allow three
    // coefficients, which is what p = q = 1 has.
    fitRational(x, y, w, 4, 2, 2, c);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[4], 0.0);
    const double reduced[3] = {c[0], c[1], c[3]};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rational(reduced, 1, 1, x[i]), y[i], 1e-12) << i;

    // Two weighted points and p = q = 1: the denominator goes first, leaving a line.
    double line[3];
    // Only (0,1) and (1,3) are used. They fix 1 + 2x, and line[2] is the dropped denominator
    // coefficient.
    fitRational(x, y, w, 2, 1, 1, line);
    EXPECT_NEAR(line[0], 1.0, 1e-13);
    EXPECT_NEAR(line[1], 2.0, 1e-13);
    EXPECT_EQ(line[2], 0.0);
}

TEST(RationalFit, SingularSystemFallsBackToWeightedMean) {
    // Every point at the same x: only a constant can be fitted, the mean weighted by w^2.
    const double x[4] = {3, 3, 3, 3}, y[4] = {1, 2, 4, 8}, w[4] = {1, 2, 1, 2};
    double c[3] = {9, 9, 9};
    fitRational(x, y, w, 4, 2, 0, c);
    // The weights squared are 1, 4, 1, 4, summing to 10, so the mean is (1 + 8 + 4 + 32)/10 = 4.5.
    EXPECT_NEAR(c[0], (1 + 4 * 2 + 4 + 4 * 8) / 10.0, 1e-12);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 0.0);
}

TEST(RationalFit, NoWeightOrNoPointsGivesZeros) {
    const double x[2] = {1, 2}, y[2] = {3, 4}, w[2] = {0, 0};
    double c[4] = {9, 9, 9, 9};
    fitRational(x, y, w, 2, 2, 1, c);
    for (double v : c) EXPECT_EQ(v, 0.0);
    double d[3] = {9, 9, 9};
    // d has (0+1) + 2 = 3 slots. With zero points, all of them must come back 0.
    fitRational(x, y, w, 0, -1, 2, d);  // negative p counts as 0
    for (double v : d) EXPECT_EQ(v, 0.0);
}

}  // namespace
