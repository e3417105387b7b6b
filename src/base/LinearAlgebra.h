#pragma once
// Dense linear algebra on plain arrays of doubles: the least-squares steps of the regression,
// the Newton systems of the phase-equilibrium solver and the rational fits of the miscibility
// searches. The routines keep no state between calls, allocate only their own scratch arrays
// and report trouble through their results, never by messages or exceptions.
//
// Dense matrices are column-major: element (i, j) of an m x n matrix is at i + j*m.
// Symmetric matrices are their lower triangle packed by rows: element (i, j), j <= i, is at
// i*(i+1)/2 + j, so an n x n matrix takes n*(n+1)/2 doubles.

// Singular value decomposition a = U diag(w) V^T of the m x n matrix a (Golub-Reinsch).
// On return a holds U (m x n), w the n singular values (non-negative, unsorted) and v the
// n x n matrix V. Returns how many singular values still needed their thirtieth QR step
// (0 when all converged). Nothing is done for n < 1.
int svdDecompose(double* a, double* v, double* w, int m, int n);

// x = V diag(1/w) U^T b, the least-squares solution of a x = b from svdDecompose's output;
// a zero singular value contributes nothing, so callers discard a direction by zeroing its w.
// Nothing is done for n < 1.
void svdBackSubstitute(const double* u, const double* v, const double* w, const double* b,
                       double* x, int m, int n);

// In-place LDL^T factorisation, without pivoting, of the packed symmetric n x n matrix a.
// Afterwards a holds the strict lower triangle of the unit factor L and, on its diagonal, the
// reciprocal pivots (a zero pivot stays 0). minPivot receives the smallest signed pivot and
// minAbsPivot the smallest pivot magnitude, for the caller's own singularity tests.
void factorPackedSymmetric(double* a, double* minPivot, double* minAbsPivot, int n);

// Solves L D L^T x = b with the output of factorPackedSymmetric; b is overwritten with x.
void solvePackedSymmetric(const double* factor, double* b, int n);

// The same for count right-hand sides at once, each overwritten with its solution exactly as a
// call of its own would leave it. One sweep serves them all, and their independent sums keep the
// processor busy where a single sum would wait on each addition.
void solvePackedSymmetric(const double* factor, double* const* rhs, int count, int n);

// Weighted least-squares fit of y ~ (a0 + a1 x + ... + ap x^p) / (1 + b1 x + ... + bq x^q),
// linearised and weighted with the squared weights. coef receives max(p,0) + max(q,0) + 1
// values, a0..ap then b1..bq. The degrees are lowered (the larger first, the denominator's on a
// tie) while there are more unknowns than points of non-zero weight or the normal equations
// are singular; dropped coefficients are 0. Negative degrees count as 0.
void fitRational(const double* x, const double* y, const double* w, int count, int p, int q,
                 double* coef);
