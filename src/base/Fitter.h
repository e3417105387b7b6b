#pragma once
// Bounded nonlinear least squares for the regression: named variables with bounds, weighted
// residuals, and Gauss-Newton steps over the free variables scaled to [0, 1], with a
// forward-difference Jacobian, a truncated singular value decomposition, pinning of variables
// at their bounds and step halving. A derived class supplies evaluate(), which recomputes every
// residual for the current variable values; the workspace replays the whole input there, the
// gamma-distribution fitters compute their fractions.

#include <cstddef>
#include <string>
#include <vector>

class Writer;
class ErrorList;

class Fitter {
public:
    // Evaluation modes; commands print their reports only in the final one.
    static constexpr int initialEvaluation = 0;   // at the declared values
    static constexpr int stepEvaluation = 1;      // after a Gauss-Newton step
    static constexpr int jacobianEvaluation = 2;  // one column of the Jacobian
    static constexpr int halvingEvaluation = 3;   // while the step is halved
    static constexpr int finalEvaluation = 4;     // full output, always the last of a run

    static constexpr int defaultIterationLimit = 25;

    Fitter();
    virtual ~Fitter();
    Fitter(const Fitter&) = delete;
    Fitter& operator=(const Fitter&) = delete;

    // Recomputes every residual for the current values through addResidual.
    virtual void evaluate(Writer& writer, ErrorList& messages, int mode) = 0;

    // Declares a variable starting at value and ranging over the span of all three numbers;
    // it is free when that span is not empty, else fixed (listed but never adjusted).
    void addVariable(const std::string& name, double value, double bound1, double bound2);
    // The latest declared variable whose name matches as a keyword; -1 when none.
    int findVariable(const std::string& name) const;
    // Adds error x weight as a residual when weight > 0; nothing otherwise. A weight beyond 2^256
    // scales every residual and sum of the evaluation by one power of two.
    void addResidual(double error, double weight);

    // One evaluation in the given mode: clears the residuals, applies the normalised free values
    // (modes 1 to 3), evaluates, and stops the run with a FATAL ERROR box when the number of
    // residuals or of free variables differs from the previous evaluation's.
    void runEvaluation(Writer& writer, ErrorList& messages, int mode);
    // value = lower + (upper - lower) x normalised value, for every free variable.
    void applyNormalizedValues();
    // The regression from the declared values; leaves the variables at the values of the last
    // evaluation and the counters for the caller's report.
    void solve(Writer& writer, ErrorList& messages);

    int variableCount() const { return static_cast<int>(names_.size()); }
    const std::string& variableName(int index) const { return names_[index]; }
    double value(int index) const { return values_[index]; }
    double lowerBound(int index) const { return lower_[index]; }
    double upperBound(int index) const { return upper_[index]; }
    double initialValue(int index) const { return initial_[index]; }
    bool isFree(int index) const { return upper_[index] > lower_[index]; }
    int freeCount() const { return static_cast<int>(free_.size()); }
    // Indices of the free variables: declaration order, permuted by bound pinning.
    const std::vector<int>& freeList() const { return free_; }

    // Residuals of the current evaluation (padded with zeros to the system rows afterwards).
    const std::vector<double>& residuals() const { return residuals_; }
    // Residuals added in the current evaluation.
    std::size_t residualCount() const { return added_; }
    double weightedSumOfSquares() const { return sumSquares_; }
    // The sum of the squared weights, scaled as the residuals are: weightedSumOfSquares() over it
    // is the mean squared error, whatever the scale.
    double weightSum() const { return weightSum_; }
    // The power of two that every weight of the current evaluation is multiplied by: 1 unless
    // one of them is beyond 2^256.
    double weightScale() const { return weightScale_; }
    std::size_t expectedResidualCount() const { return expected_; }
    std::size_t systemRows() const { return rows_; }

    int iterationLimit() const { return iterationLimit_; }
    void setIterationLimit(int limit) { iterationLimit_ = limit; }
    int iterationCount() const { return iterations_; }
    int evaluationCount() const { return evaluations_; }
    int mode() const { return mode_; }

private:
    std::vector<std::string> names_;
    std::vector<double> residuals_;
    std::vector<double> values_;
    std::vector<double> lower_, upper_, initial_;
    std::vector<int> free_;
    double sumSquares_ = 0.0;
    double weightSum_ = 0.0;
    double weightScale_ = 1.0;
    std::vector<double> normalized_;  // the free variables in [0, 1], in free-list order
    std::size_t added_ = 0;
    std::size_t expected_ = 0;
    std::size_t rows_ = 0;
    int iterationLimit_ = defaultIterationLimit;
    int iterations_ = 0;
    int evaluations_ = 0;
    int mode_ = 0;
};

// The workspace's regression, null until the application sets it before the run; reports that
// are written once per run wait for its final evaluation.
extern Fitter* activeFitter;
