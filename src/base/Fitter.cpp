#include "base/Fitter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "input/Keyword.h"

Fitter* activeFitter = nullptr;

namespace {

// Forward-difference step in normalised units; the direction keeps the probe inside [0, 1].
constexpr double jacobianStep = 1e-5;
// Singular values below this fraction of the largest are treated as zero (truncated SVD).
constexpr double singularValueCutoff = 1e-6;
// Largest normalised change at which the iteration counts as converged, and below which a
// halving gives up and returns to the start of the step.
constexpr double stepTolerance = 1e-4;
// Relative agreement of predicted and actual decrease that also counts as converged.
constexpr double decreaseTolerance = 1e-4;
// A residual that could not be computed counts as the failure value of the error tables.
constexpr double failedResidual = 9999.0;
// Weights up to this are taken as they are. Larger ones (WT 1e300) would overflow the squares
// and sums, and so print an RMS error of "inf" or "nan": every weight of the evaluation is then
// scaled by the same power of two, which changes neither the steps nor the RMS error, and
// leaves every weighted residual below failedResidual times this.
constexpr double largestUnscaledWeight = 0x1p256;

constexpr const char* svdTrouble = "Convergence problems in singular value decomposition";
constexpr const char* noConvergence = "Regression failed to converge";

}  // namespace

Fitter::Fitter() {
    residuals_.reserve(100);
    names_.reserve(10);
    values_.reserve(10);
    lower_.reserve(10);
    upper_.reserve(10);
    initial_.reserve(10);
    free_.reserve(10);
}

Fitter::~Fitter() = default;

void Fitter::addVariable(const std::string& name, double value, double bound1, double bound2) {
    double lower = std::min({value, bound1, bound2});
    double upper = std::max({value, bound1, bound2});
    names_.push_back(name);
    values_.push_back(value);
    lower_.push_back(lower);
    upper_.push_back(upper);
    initial_.push_back(value);
    if (upper > lower) free_.push_back(static_cast<int>(names_.size()) - 1);
}

int Fitter::findVariable(const std::string& name) const {
    for (int i = variableCount() - 1; i >= 0; --i)
        if (keywordCompare(names_[i].c_str(), name.c_str()) == 0) return i;
    return -1;
}

void Fitter::addResidual(double error, double weight) {
    if (!(weight > 0.0)) return;
    // A NaN or infinite error would poison the Jacobian and every value after it.
    if (std::isnan(error)) error = failedResidual;
    else if (std::isinf(error)) error = error > 0 ? failedResidual : -failedResidual;
    weight = std::min(weight, DBL_MAX);
    if (weight * weightScale_ > largestUnscaledWeight) {
        // The new scale takes the weight into [2^255, 2^256); what is already summed follows,
        // exactly, as every factor is a power of two.
        const double scale = std::ldexp(1.0, 255 - std::ilogb(weight));
        const double ratio = scale / weightScale_;
        for (double& residual : residuals_) residual *= ratio;
        sumSquares_ = sumSquares_ * ratio * ratio;
        weightSum_ = weightSum_ * ratio * ratio;
        weightScale_ = scale;
    }
    const double scaledWeight = weight * weightScale_;
    double r = error * scaledWeight;
    residuals_.push_back(r);
    ++added_;
    sumSquares_ += r * r;
    weightSum_ += scaledWeight * scaledWeight;
}

void Fitter::applyNormalizedValues() {
    const size_t n = std::min(free_.size(), normalized_.size());
    for (size_t i = 0; i < n; ++i) {
        int v = free_[i];
        values_[v] = lower_[v] + (upper_[v] - lower_[v]) * normalized_[i];
    }
}

void Fitter::runEvaluation(Writer& writer, ErrorList& messages, int mode) {
    mode_ = mode;
    ++evaluations_;
    rows_ = 0;
    sumSquares_ = 0.0;
    weightSum_ = 0.0;
    weightScale_ = 1.0;
    residuals_.clear();
    added_ = 0;
    const size_t freeBefore = free_.size();
    if (mode == stepEvaluation || mode == jacobianEvaluation || mode == halvingEvaluation)
        applyNormalizedValues();

    evaluate(writer, messages, mode);

    // Every residual must keep its row from one evaluation to the next, or the Jacobian
    // compares unrelated numbers; callers add failure residuals to keep the count, so a
    // change here is a fault the run cannot recover from.
    if (expected_ != 0 && added_ != expected_) {
        writer.writeFatalError(
            std::vector<std::string>{"The number of regression residuals changed from " +
                                         std::to_string(expected_) + " to " +
                                         std::to_string(added_) + " between evaluations",
                                     "Regression abandoned."});
    }
    if (free_.size() != freeBefore) {
        writer.writeFatalError(std::vector<std::string>{
            "The number of free regression variables changed from " + std::to_string(freeBefore) +
                " to " + std::to_string(free_.size()) + " during an evaluation",
            "Regression abandoned."});
    }
    expected_ = added_;
    rows_ = std::max(free_.size(), added_);
    if (residuals_.size() < rows_) residuals_.resize(rows_, 0.0);
}

void Fitter::solve(Writer& writer, ErrorList& messages) {
    const int n = freeCount();
    normalized_.assign(static_cast<size_t>(n), 0.0);
    std::vector<double>& x = normalized_;
    for (int i = 0; i < n; ++i) {
        int v = free_[i];
        x[i] = (values_[v] - lower_[v]) / (upper_[v] - lower_[v]);
    }
    iterations_ = 0;
    expected_ = 0;
    runEvaluation(writer, messages, initialEvaluation);
    if (n == 0 || !(sumSquares_ > 0.0) || messages.level > 2) return;

    double s0 = sumSquares_;
    iterations_ = 1;
    if (iterationLimit_ >= 1) {
        const size_t m = rows_;
        const size_t nn = static_cast<size_t>(n);
        // Work arrays, allocated once for the whole regression.
        std::vector<double> xs(nn), dx(nn), gradient(nn), w(nn), wKept(nn), v(nn * nn);
        std::vector<double> r0(m), jacobian(m * nn), work(m * nn);
        const int rows = static_cast<int>(m);
        const size_t measured = added_;

        for (;;) {
            xs = x;
            std::copy(residuals_.begin(), residuals_.begin() + static_cast<long>(m), r0.begin());

            // Jacobian by forward differences, one evaluation per free variable.
            for (int j = 0; j < n; ++j) {
                double h = xs[j] <= 0.5 ? jacobianStep : -jacobianStep;
                x[j] = xs[j] + h;
                runEvaluation(writer, messages, jacobianEvaluation);
                if (messages.level > 2) goto finished;
                double delta = x[j] - xs[j];
                double g = 0.0;
                double* column = jacobian.data() + static_cast<size_t>(j) * m;
                for (size_t i = 0; i < m; ++i) {
                    column[i] = (residuals_[i] - r0[i]) / delta;
                    g += column[i] * r0[i];
                }
                gradient[j] = 2.0 * g;
                x[j] = xs[j];
            }

            // Bounded Gauss-Newton step: solve over the active variables; a variable that
            // would leave [0, 1] is pinned at its bound and the rest solved again.
            int k = n;
            double predicted = 0.0, largest = 0.0;
            for (;;) {
                std::copy(jacobian.begin(), jacobian.begin() + static_cast<long>(m) * k,
                          work.begin());
                if (svdDecompose(work.data(), v.data(), w.data(), rows, k) != 0)
                    messages.addWarning(svdTrouble);
                if (k == 0) break;
                double wMax = *std::max_element(w.begin(), w.begin() + k);
                for (int i = 0; i < k; ++i) wKept[i] = w[i] < singularValueCutoff * wMax ? 0.0 : w[i];
                svdBackSubstitute(work.data(), v.data(), wKept.data(), r0.data(), dx.data(), rows, k);

                double t = 1.0;
                int pinned = -1;
                for (int i = 0; i < k; ++i) {
                    double y = xs[i] - t * dx[i];
                    if (y > 1.0) {
                        x[i] = 1.0;
                        t = (xs[i] - 1.0) / dx[i];
                        pinned = i;
                    } else if (!(y >= 0.0)) {
                        x[i] = 0.0;
                        t = xs[i] / dx[i];
                        pinned = i;
                    }
                }
                if (k < 2 || pinned < 0) {
                    for (int i = 0; i < k; ++i) {
                        double s = t * dx[i];
                        predicted += gradient[i] * s;
                        largest = std::max(largest, std::fabs(s));
                        // The variable that shortened the step keeps its exact bound, which
                        // (xs - 1) / dx * dx would miss by rounding.
                        if (i != pinned) x[i] = std::clamp(xs[i] - s, 0.0, 1.0);
                    }
                    break;
                }
                const int last = k - 1;
                if (pinned != last) {
                    std::swap(free_[pinned], free_[last]);
                    std::swap(x[pinned], x[last]);
                    std::swap(xs[pinned], xs[last]);
                    std::swap(gradient[pinned], gradient[last]);
                    std::swap_ranges(jacobian.begin() + static_cast<long>(pinned * m),
                                     jacobian.begin() + static_cast<long>((pinned + 1) * m),
                                     jacobian.begin() + static_cast<long>(last * m));
                }
                double d = xs[last] - x[last];
                const double* column = jacobian.data() + static_cast<size_t>(last) * m;
                for (size_t i = 0; i < measured; ++i) r0[i] -= column[i] * d;
                largest = std::max(largest, std::fabs(d));
                predicted += gradient[last] * d;
                k = last;
            }

            runEvaluation(writer, messages, stepEvaluation);
            if (messages.level > 2) goto finished;

            // Halve the step while it made matters worse; a step already below the tolerance
            // is abandoned altogether.
            while (sumSquares_ > s0 && largest > 0.0) {
                double f = largest > stepTolerance ? 0.5 : 0.0;
                largest = 0.0;
                for (int i = 0; i < n; ++i) {
                    x[i] = xs[i] + f * (x[i] - xs[i]);
                    largest = std::max(largest, std::fabs(x[i] - xs[i]));
                }
                runEvaluation(writer, messages, halvingEvaluation);
                if (messages.level >= 3) break;
            }

            const double s = sumSquares_;
            if (s == 0.0 || largest <= stepTolerance ||
                (predicted <= decreaseTolerance * s0 &&
                 std::fabs(s0 - (predicted + s)) <= decreaseTolerance * s0))
                break;
            int previous = iterations_++;
            s0 = s;
            if (previous >= iterationLimit_) break;
        }
    }
finished:
    if (iterations_ > iterationLimit_) messages.addWarning(noConvergence);
    normalized_.clear();
    normalized_.shrink_to_fit();
}
