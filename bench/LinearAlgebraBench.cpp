// Cost of the regression's numerics: the singular value decomposition of a Jacobian, and one
// whole Gauss-Newton iteration (Jacobian, bounded step, step evaluation) with a model cheap
// enough that the solver's own work shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchFluids.h"
#include "base/Fitter.h"
#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "base/Writer.h"

namespace {

// The fixed seed of 42 makes every call return the same m * n entries, each uniform in [-1, 1], so
// runs are repeatable.
std::vector<double> randomMatrix(int m, int n) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(m) * n);
    for (double& x : a) x = dist(gen);
    return a;
}

void BM_SvdDecompose(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::vector<double> a = randomMatrix(m, n);
    // u receives a copy of the input because svdDecompose overwrites its first array; v is n by n
    // and w holds n values.
    std::vector<double> u(a.size()), v(static_cast<size_t>(n) * n), w(static_cast<size_t>(n));
    u = a;
    // One untimed decomposition must return 0, meaning it converged, before any timing starts.
    if (!mlvbench::holds(state, svdDecompose(u.data(), v.data(), w.data(), m, n) == 0,
                         "the decomposition did not converge"))
        return;
    for (auto _ : state) {
        // The input is restored each time because the previous decomposition overwrote u; this
        // copy is counted in the timed loop.
        u = a;
        benchmark::DoNotOptimize(svdDecompose(u.data(), v.data(), w.data(), m, n));
    }
}
// Each pair is {m, n}: a tall matrix, a square one and a very tall one.
BENCHMARK(BM_SvdDecompose)->Args({200, 10})->Args({50, 50})->Args({1000, 25});

void BM_SvdSolve(benchmark::State& state) {
    const int m = 200, n = 10;
    std::vector<double> u = randomMatrix(m, n), v(n * n), w(n), x(n);
    const std::vector<double> b = randomMatrix(m, 1);
    if (!mlvbench::holds(state, svdDecompose(u.data(), v.data(), w.data(), m, n) == 0,
                         "the decomposition did not converge"))
        return;
    for (auto _ : state) {
        // Only the back-substitution is timed here; the single decomposition above supplies u, v
        // and w.
        svdBackSubstitute(u.data(), v.data(), w.data(), b.data(), x.data(), m, n);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_SvdSolve);

// Ten coefficients of a sum of exponentials against 200 samples of a known curve.
class ExponentialSum : public Fitter {
public:
    static constexpr int terms = 5;
    static constexpr int samples = 200;
    // The variables alternate, so index 2k is an amplitude starting at 1 within [0, 5], and 2k + 1
    // is a rate starting at 0.1 (k + 1) within [0.01, 3].
    ExponentialSum() {
        for (int k = 0; k < terms; ++k) {
            addVariable("A", 1.0, 0.0, 5.0);
            addVariable("K", 0.1 * (k + 1), 0.01, 3.0);
        }
    }
    void evaluate(Writer&, ErrorList&, int) override {
        for (int i = 0; i < samples; ++i) {
            // The sample times run from 0 to 3.98 in steps of 0.02.
            double t = 0.02 * i;
            double model = 0.0, truth = 0.0;
            for (int k = 0; k < terms; ++k) {
                model += value(2 * k) * std::exp(-value(2 * k + 1) * t);
                // The curve to match has amplitudes 1 to 5 and rates 0.3 to 1.5; its last
                // amplitude, 5, sits on the upper bound.
                truth += (k + 1) * std::exp(-0.3 * (k + 1) * t);
            }
            addResidual(model - truth, 1.0);
        }
    }
};

void BM_RegressionIteration(benchmark::State& state) {
    ErrorCounts counts;
    Writer silent(&counts, nullptr, nullptr);
    {
        ExponentialSum fitter;
        // A limit of 1 makes each solve a single Gauss-Newton iteration.
        fitter.setIterationLimit(1);
        ErrorList messages;
        fitter.solve(silent, messages);
        // The iteration counts as finished when the weighted sum of squares is finite and the
        // message level stays below 3.
        const bool finished = std::isfinite(fitter.weightedSumOfSquares()) && messages.level < 3;
        if (!mlvbench::holds(state, finished, "the regression iteration failed"))
            return;
    }
    for (auto _ : state) {
        // A new fitter in every iteration means each solve starts from the same initial values;
        // its construction is timed as well.
        ExponentialSum fitter;
        fitter.setIterationLimit(1);
        ErrorList messages;
        fitter.solve(silent, messages);
        benchmark::DoNotOptimize(fitter.weightedSumOfSquares());
    }
}
BENCHMARK(BM_RegressionIteration);

}  // namespace
