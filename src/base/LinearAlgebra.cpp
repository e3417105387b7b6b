/*
 * Implements the routines declared in the header. The singular value decomposition works on one
 * column-major array in four passes that share a local superdiagonal array e: Householder
 * reduction, building V, building U in place, then QR sweeps. The back substitution skips zero
 * singular values. An LDL^T factorisation and its solves work on row-packed symmetric matrices
 * through one packedIndex layout. fitRational builds packed normal equations from power sums,
 * hands them to that factorisation, and lowers its degrees and refactors until the smallest pivot
 * magnitude clears a floor.
 */
#include "base/LinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The most QR steps spent on one singular value before it is given up as unconverged.
constexpr int maxSvdSteps = 30;

// Pivots no larger than this (twice the resolution of a double near 1e-3) make the rational
// fit drop a degree rather than trust the solution.
constexpr double rationalPivotFloor = 2.220446049250313e-13;

// sqrt(a^2 + b^2) without destructive overflow or underflow.
double hypotenuse(double a, double b) {
    // Dividing by the larger magnitude keeps r at or below 1, so r*r cannot overflow; e.g. a =
    // 3e200, b = 4e200 takes this second branch with r = 0.75, giving 4e200 x 1.25 = 5e200 where
    // a*a alone would overflow.
    double absA = std::fabs(a), absB = std::fabs(b);
    if (absA > absB) {
        double r = absB / absA;
        return absA * std::sqrt(1.0 + r * r);
    }
    // Two zeros reach this branch, because absA > absB fails, and the division below would then be
    // 0/0.
    if (absB == 0.0) return 0.0;
    double r = absA / absB;
    return absB * std::sqrt(1.0 + r * r);
}

// A zero sign counts as positive, so f = 0 makes g = -sqrt(s) in the Householder steps.
double withSignOf(double magnitude, double sign) {
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Column-major element access.
struct ColMajor {
    double* data;
    int rows;
    double& operator()(int i, int j) const { return data[i + static_cast<long>(j) * rows]; }
};

// Applies the plane rotation (c, s) to columns p and q of a matrix with the given row count.
void rotateColumns(const ColMajor& mat, int rowCount, int p, int q, double c, double s) {
    // Both old entries are read into y and z before either is overwritten, since each new value
    // needs both.
    for (int r = 0; r < rowCount; ++r) {
        double y = mat(r, p), z = mat(r, q);
        mat(r, p) = y * c + z * s;
        mat(r, q) = z * c - y * s;
    }
}

}  // namespace

// e[0] is first written as scale*g with both still 0, so it stays 0 and marks the top of the
// bidiagonal for the split search in pass 4.
int svdDecompose(double* aData, double* vData, double* w, int m, int n) {
    if (n < 1) return 0;
    ColMajor a{aData, m};
    ColMajor v{vData, n};
    std::vector<double> e(static_cast<size_t>(n), 0.0);

    // 1. Householder reduction to upper bidiagonal form.
    double g = 0.0, scale = 0.0, anorm = 0.0;
    // Pass i zeroes column i below the diagonal with a left reflector, then row i beyond the
    // superdiagonal with a right reflector; the scale and g left by the previous pass become e[i].
    for (int i = 0; i < n; ++i) {
        int l = i + 1;
        e[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i < m) {
            // Scaling by the column's 1-norm before squaring keeps s from overflowing or
            // underflowing, and the scale is multiplied back afterwards; a zero column leaves g =
            // 0 and so w[i] = 0.
            for (int k = i; k < m; ++k) scale += std::fabs(a(k, i));
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                double f = a(i, i);
                // g takes the sign opposite to f, so f - g adds magnitudes without cancellation,
                // and h = f*g - s is then strictly negative because s > 0.
                g = -withSignOf(std::sqrt(s), f);
                double h = f * g - s;
                // The reflector vector stays in column i itself, and pass 3 turns it into column i
                // of U.
                a(i, i) = f - g;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = i; k < m; ++k) sum += a(k, i) * a(k, j);
                    double factor = sum / h;
                    for (int k = i; k < m; ++k) a(k, j) += factor * a(k, i);
                }
                for (int k = i; k < m; ++k) a(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = 0.0;
        s = 0.0;
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k) scale += std::fabs(a(i, k));
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                double f = a(i, l);
                g = -withSignOf(std::sqrt(s), f);
                double h = f * g - s;
                a(i, l) = f - g;
                // e[l..n-1] is free until the next pass writes e[l], so it holds the
                // scaled Householder vector meanwhile.
                for (int k = l; k < n; ++k) e[k] = a(i, k) / h;
                for (int j = l; j < m; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k) sum += a(j, k) * a(i, k);
                    for (int k = l; k < n; ++k) a(j, k) += sum * e[k];
                }
                for (int k = l; k < n; ++k) a(i, k) *= scale;
            }
        }
        // anorm bounds the size of the bidiagonal; pass 4 treats a value as zero when adding it to
        // anorm leaves anorm unchanged.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(e[i]));
    }

    // 2. Accumulation of the right-hand transformations.
    {
        // Runs from the last column back, so each right reflector kept in row i of a is applied to
        // the trailing block of V that is already built; on entry g holds e[i+1], the g of row i's
        // right reflector.
        int l = n;
        for (int i = n - 1; i >= 0; --i) {
            if (i < n - 1) {
                if (g != 0.0) {
                    // Two divisions, so that a tiny a(i, l) cannot overflow the quotient.
                    for (int j = l; j < n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                    for (int j = l; j < n; ++j) {
                        double sum = 0.0;
                        for (int k = l; k < n; ++k) sum += a(i, k) * v(k, j);
                        for (int k = l; k < n; ++k) v(k, j) += sum * v(k, i);
                    }
                }
                // Row and column i of V off the diagonal are cleared, so the untouched part starts
                // as the identity.
                for (int j = l; j < n; ++j) v(i, j) = v(j, i) = 0.0;
            }
            v(i, i) = 1.0;
            g = e[i];
            l = i;
        }
    }

    // 3. Accumulation of the left-hand transformations.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        int l = i + 1;
        double gi = w[i];
        for (int j = l; j < n; ++j) a(i, j) = 0.0;
        if (gi != 0.0) {
            gi = 1.0 / gi;
            for (int j = l; j < n; ++j) {
                double sum = 0.0;
                for (int k = l; k < m; ++k) sum += a(k, i) * a(k, j);
                double f = (sum / a(i, i)) * gi;
                for (int k = i; k < m; ++k) a(k, j) += f * a(k, i);
            }
            for (int j = i; j < m; ++j) a(j, i) *= gi;
        } else {
            // A zero singular value gives column i no reflector: it is cleared from the diagonal
            // down, and the += 1 below puts a 1 on the diagonal.
            for (int j = i; j < m; ++j) a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }

    // 4. Diagonalisation of the bidiagonal form by implicit-shift QR steps.
    auto negligible = [anorm](double x) { return std::fabs(x) + anorm == anorm; };
    int failures = 0;
    // Singular values are finished from the last to the first. When the thirtieth sweep for k has
    // run without k splitting off, the value is counted as a failure and the loop moves on.
    for (int k = n - 1; k >= 0; --k) {
        for (int step = 1; step <= maxSvdSteps; ++step) {
            int l = k;
            bool cancel = true;
            // The scan goes down from k looking for a split. A negligible e[l] ends the active
            // block at l, and e[0] always counts as negligible. A negligible w[l-1] means the
            // block must first be decoupled by cancellation.
            for (; l >= 0; --l) {
                if (l == 0 || negligible(e[l])) {
                    cancel = false;
                    break;
                }
                if (negligible(w[l - 1])) break;
            }
            if (cancel) {
                // w[l-1] is negligible: chase e[l] out with rotations against row l-1.
                int nm = l - 1;
                double c = 0.0, s = 1.0;
                for (int i = l; i <= k; ++i) {
                    double f = s * e[i];
                    e[i] = c * e[i];
                    if (negligible(f)) break;
                    double gw = w[i];
                    double h = hypotenuse(f, gw);
                    w[i] = h;
                    h = 1.0 / h;
                    c = gw * h;
                    s = -f * h;
                    rotateColumns(a, m, nm, i, c, s);
                }
            }
            double z = w[k];
            // l == k means w[k] is isolated and has converged; a negative value is made positive
            // by flipping column k of V, which leaves U diag(w) V^T unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            // Shift from the trailing 2 x 2 block.
            double x = w[l];
            int nm = k - 1;
            double y = w[nm];
            double gq = e[nm];
            double h = e[k];
            double f = ((y - z) * (y + z) + (gq - h) * (gq + h)) / (2.0 * h * y);
            gq = hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(gq, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            for (int j = l; j <= nm; ++j) {
                int i = j + 1;
                gq = e[i];
                y = w[i];
                h = s * gq;
                gq = c * gq;
                z = hypotenuse(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + gq * s;
                gq = gq * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, n, j, i, c, s);
                z = hypotenuse(f, h);
                w[j] = z;
                // When z is 0, c and s keep the right rotation's values, so the left rotation
                // reuses them instead of dividing by zero.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * gq + s * y;
                x = c * y - s * gq;
                rotateColumns(a, m, j, i, c, s);
            }
            // After the sweep e[l] is cleared, e[k] takes the remaining coupling and w[k] the new
            // diagonal entry.
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
            if (step == maxSvdSteps) ++failures;
        }
    }
    return failures;
}

// First t = diag(1/w) U^T b is formed column by column, with u m x n and v n x n. For example, w =
// {2, 0} and U^T b = {6, 5} give t = {3, 0}, so the second direction drops out of x.
void svdBackSubstitute(const double* u, const double* v, const double* w, const double* b,
                       double* x, int m, int n) {
    if (n < 1) return;
    std::vector<double> t(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        if (w[j] == 0.0) continue;
        double sum = 0.0;
        const double* column = u + static_cast<long>(j) * m;
        for (int i = 0; i < m; ++i) sum += column[i] * b[i];
        t[j] = sum / w[j];
    }
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += v[i + static_cast<long>(j) * n] * t[j];
        x[i] = sum;
    }
}

namespace {

// Example: (2, 1) maps to 2*3/2 + 1 = 4. Row 0 takes slot 0, row 1 slots 1-2, and row 2 slots 3-5.
inline long packedIndex(int i, int j) { return static_cast<long>(i) * (i + 1) / 2 + j; }

}  // namespace

// Works row by row. Each entry of row i is first reduced by the contributions of the earlier
// columns; row[j] then becomes L(i,j) = t / d_j, and the pivot d_i loses L(i,j) x t. Example:
// [[4],[2,5]] gives d0 = 4, L10 = 2 x 0.25 = 0.5 and d1 = 5 - 0.5 x 2 = 4.
void factorPackedSymmetric(double* a, double* minPivot, double* minAbsPivot, int n) {
    if (n < 1) return;
    double d = a[0];
    // The pivots are tracked in locals: the outputs might alias the matrix as far as the compiler
    // knows, which would force a store on every row.
    double lowest = d;
    double lowestAbs = std::fabs(d);
    // A zero pivot is stored as 0 instead of an infinity, so the solves scale that component to 0;
    // minAbsPivot then reports 0.
    a[0] = d != 0.0 ? 1.0 / d : 0.0;
    for (int i = 1; i < n; ++i) {
        double* row = a + packedIndex(i, 0);
        double pivot = row[i];
        // diagonal moves by j + 2 from (j, j) to (j+1, j+1). The column pointer starts at (j+1, j)
        // and moves by k + 1 from (k, j) to (k+1, j).
        const double* diagonal = a;  // entry (j, j)
        for (int j = 0; j < i; ++j) {
            const double t = row[j];
            const double scaled = t * *diagonal;
            row[j] = scaled;
            // Column j below the diagonal, walked by its running offset.
            const double* column = diagonal + j + 1;
            for (int k = j + 1; k < i; ++k) {
                row[k] -= *column * t;
                column += k + 1;
            }
            pivot -= scaled * t;
            diagonal += j + 2;
        }
        lowest = std::min(lowest, pivot);
        lowestAbs = std::min(lowestAbs, std::fabs(pivot));
        row[i] = pivot != 0.0 ? 1.0 / pivot : 0.0;
    }
    *minPivot = lowest;
    *minAbsPivot = lowestAbs;
}

// Three sweeps: forward substitution with the unit L, multiplication by the stored reciprocal
// pivots, then back substitution with L^T. Continuing the 2 x 2 example with b = {4, 6}: 6 - 0.5 x
// 4 = 4, then {1, 1}, then 1 - 0.5 x 1 = 0.5, so x = {0.5, 1}.
void solvePackedSymmetric(const double* factor, double* b, int n) {
    for (int i = 1; i < n; ++i) {
        const double* row = factor + packedIndex(i, 0);
        double sum = 0.0;
        for (int j = 0; j < i; ++j) sum += row[j] * b[j];
        b[i] -= sum;
    }
    for (int i = 0; i < n; ++i) b[i] *= factor[packedIndex(i, i)];
    for (int i = n - 2; i >= 0; --i) {
        // Column i of the factor, walked down from row i + 1.
        const double* entry = factor + packedIndex(i + 1, i);
        double sum = 0.0;
        for (int k = i + 1; k < n; ++k) {
            sum += *entry * b[k];
            entry += k + 1;
        }
        b[i] -= sum;
    }
}

// The loop over right-hand sides sits inside each row, so every factor entry is loaded once per
// sweep, while each vector sees the same operations in the same order as in the single solve.
void solvePackedSymmetric(const double* factor, double* const* rhs, int count, int n) {
    for (int i = 1; i < n; ++i) {
        const double* row = factor + packedIndex(i, 0);
        for (int r = 0; r < count; ++r) {
            double* b = rhs[r];
            double sum = 0.0;
            for (int j = 0; j < i; ++j) sum += row[j] * b[j];
            b[i] -= sum;
        }
    }
    for (int i = 0; i < n; ++i) {
        const double inversePivot = factor[packedIndex(i, i)];
        for (int r = 0; r < count; ++r) rhs[r][i] *= inversePivot;
    }
    for (int i = n - 2; i >= 0; --i) {
        const double* column = factor + packedIndex(i + 1, i);
        for (int r = 0; r < count; ++r) {
            double* b = rhs[r];
            const double* entry = column;
            double sum = 0.0;
            for (int k = i + 1; k < n; ++k) {
                sum += *entry * b[k];
                entry += k + 1;
            }
            b[i] -= sum;
        }
    }
}

// Linearising y(1 + sum b_l x^l) = sum a_j x^j gives the residual sum a_j x^j - y sum b_l x^l - y.
// Its weighted normal equations need only the power sums below, so the data are scanned once
// however many degree reductions follow.
void fitRational(const double* x, const double* y, const double* w, int count, int p, int q,
                 double* coef) {
    const int pMax = std::max(p, 0);
    const int qMax = std::max(q, 0);
    // Zeroing every slot first means that any early return or dropped degree leaves zeros in coef.
    std::fill(coef, coef + pMax + qMax + 1, 0.0);
    if (count < 1) return;
    int weighted = 0;
    for (int i = 0; i < count; ++i)
        if (w[i] != 0.0) ++weighted;
    if (weighted == 0) return;

    int np = pMax, nq = qMax;
    // Example: p = q = 3 with 5 weighted points gives 7 unknowns, more than 5. On the tie nq drops
    // to 2, then np to 2, leaving 5.
    auto lowerDegree = [&np, &nq]() {
        if (np > nq) --np;
        else --nq;
    };
    while (np + nq + 1 > weighted) lowerDegree();

    // Power sums needed by the normal equations, indexed by exponent.
    const int maxPower = 2 * std::max(pMax, qMax);
    // Exponents reach rPow + cPow, at most 2 x max(pMax, qMax), even after the degrees have been
    // lowered.
    std::vector<double> sxx(static_cast<size_t>(maxPower + 1));   // sum w^2 x^k
    std::vector<double> syx(static_cast<size_t>(maxPower + 1));   // sum w^2 y x^k
    std::vector<double> syyx(static_cast<size_t>(maxPower + 1));  // sum w^2 y^2 x^k
    for (int i = 0; i < count; ++i) {
        double w2 = w[i] * w[i];
        if (w2 == 0.0) continue;
        double power = 1.0;
        for (int k = 0; k <= maxPower; ++k) {
            sxx[k] += w2 * power;
            syx[k] += w2 * y[i] * power;
            syyx[k] += w2 * y[i] * y[i] * power;
            power *= x[i];
        }
    }

    std::vector<double> matrix, rhs;
    // When the pivots keep failing until a degree goes below zero, the loop ends with every
    // coefficient still 0.
    while (np >= 0 && nq >= 0) {
        const int size = np + nq + 1;
        matrix.assign(static_cast<size_t>(size) * (size + 1) / 2, 0.0);
        rhs.assign(static_cast<size_t>(size), 0.0);
        // Unknowns 0..np are a_0..a_np; np + l is b_l.
        for (int r = 0; r < size; ++r) {
            // Row r stands for a_r when r <= np, else for b_(r-np); columns follow the same rule.
            bool rDen = r > np;
            int rPow = rDen ? r - np : r;
            rhs[r] = rDen ? -syyx[rPow] : syx[rPow];
            for (int c = 0; c <= r; ++c) {
                bool cDen = c > np;
                int cPow = cDen ? c - np : c;
                double entry;
                if (!rDen && !cDen) entry = sxx[rPow + cPow];
                else if (rDen && cDen) entry = syyx[rPow + cPow];
                else entry = -syx[rPow + cPow];
                matrix[packedIndex(r, c)] = entry;
            }
        }
        double minPivot = 0.0, minAbsPivot = 0.0;
        factorPackedSymmetric(matrix.data(), &minPivot, &minAbsPivot, size);
        // The power sums are reused after a degree is dropped; only the matrix and the right-hand
        // side are rebuilt.
        if (minAbsPivot <= rationalPivotFloor) {
            lowerDegree();
            continue;
        }
        solvePackedSymmetric(matrix.data(), rhs.data(), size);
        // b_l goes to coef[pMax + l], so its slot does not move when np has been lowered, and the
        // dropped slots keep their zeros.
        for (int j = 0; j <= np; ++j) coef[j] = rhs[j];
        for (int l = 1; l <= nq; ++l) coef[pMax + l] = rhs[np + l];
        return;
    }
}
