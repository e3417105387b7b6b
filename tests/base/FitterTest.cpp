#include "base/Fitter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"

namespace {

// A fitter whose residuals come from a function of its current values, counting evaluations
// by mode so the tests can check the work the iteration did.
class FunctionFitter : public Fitter {
public:
    using Residuals = std::function<void(FunctionFitter&)>;
    explicit FunctionFitter(Residuals f) : residualsOf(std::move(f)) {}
    void evaluate(Writer&, ErrorList&, int mode) override {
        ++byMode[mode];
        residualsOf(*this);
    }
    Residuals residualsOf;
    int byMode[5] = {};
};

// A writer over a string, so boxes can be read back.
struct CapturedWriter {
    std::stringbuf text;
    OutFile output{&text};
    ErrorCounts counts;
    Writer writer{&counts, nullptr, &output};
};

struct Problem {
    const char* name;
    // name, value, bound1, bound2 of each variable
    std::vector<std::tuple<const char*, double, double, double>> variables;
    FunctionFitter::Residuals residuals;
    std::vector<double> solution;
    double tolerance;
    int iterations;   // expected count, or -1 when the path decides it
    int halvings;     // -1: any; otherwise the exact number of mode-3 evaluations
};

std::vector<Problem> problems() {
    auto v = [](FunctionFitter& f, int i) { return f.value(i); };
    return {
        // Linear and consistent: the first step lands on the answer (up to the rounding of the
        // differenced Jacobian), the second step is negligible.
        {"linear consistent",
         {{"A", 1.0, -10.0, 10.0}, {"B", 1.0, -10.0, 10.0}},
         [v](FunctionFitter& f) {
             f.addResidual(v(f, 0) + v(f, 1) - 3.0, 1.0);
             f.addResidual(v(f, 0) - v(f, 1) - 1.0, 2.0);
             f.addResidual(2.0 * v(f, 0) + v(f, 1) - 5.0, 0.5);
         },
         {2.0, 1.0}, 1e-8, 2, -1},
        // Linear, inconsistent: the weighted least-squares solution, worked out by hand from
        // the normal equations (weights 1, 1, 2 on x = 1, x = 2, x = 4).
        {"linear weighted mean",
         {{"X", 0.0, -10.0, 10.0}},
         [v](FunctionFitter& f) {
             f.addResidual(v(f, 0) - 1.0, 1.0);
             f.addResidual(v(f, 0) - 2.0, 1.0);
             f.addResidual(v(f, 0) - 4.0, 2.0);
         },
         {(1.0 + 2.0 + 4.0 * 4.0) / 6.0}, 1e-8, 2, -1},
        // One variable whose step would cross its upper bound: it lands exactly on it.
        {"pinned at upper bound",
         {{"X", 1.0, 0.0, 2.0}},
         [v](FunctionFitter& f) { f.addResidual(v(f, 0) - 3.0, 1.0); },
         {2.0}, 0.0, 2, 0},
        // Two variables, the first pinned at its upper bound; the other still reaches its own
        // optimum once the pinned move is taken out of the residuals.
        {"pinned with a free partner",
         {{"P", 1.0, 0.0, 2.0}, {"Q", 0.5, 0.0, 1.0}},
         [v](FunctionFitter& f) {
             f.addResidual(v(f, 0) - 5.0, 1.0);
             f.addResidual(v(f, 1) + 0.1 * v(f, 0) - 0.5, 1.0);
         },
         {2.0, 0.3}, 1e-9, 2, -1},
        // Nonlinear with its minimum below the lower bound: exp(v) >= 1 > 0.5.
        {"pinned at lower bound",
         {{"V", 0.5, 0.0, 1.0}},
         [v](FunctionFitter& f) { f.addResidual(std::exp(v(f, 0)) - 0.5, 1.0); },
         {0.0}, 0.0, 2, 0},
        // Exponential decay sampled without noise from A = 2, k = 0.7.
        {"exponential decay",
         {{"A", 1.0, 0.5, 5.0}, {"K", 0.3, 0.01, 2.0}},
         [v](FunctionFitter& f) {
             for (int i = 0; i < 8; ++i) {
                 double t = 0.5 * i;
                 f.addResidual(v(f, 0) * std::exp(-v(f, 1) * t) - 2.0 * std::exp(-0.7 * t), 1.0);
             }
         },
         {2.0, 0.7}, 1e-6, -1, -1},
        // Rosenbrock's valley as residuals, minimum (1, 1).
        {"rosenbrock",
         {{"X", -1.2, -2.0, 2.0}, {"Y", 1.0, -1.0, 3.0}},
         [v](FunctionFitter& f) {
             f.addResidual(10.0 * (v(f, 1) - v(f, 0) * v(f, 0)), 1.0);
             f.addResidual(1.0 - v(f, 0), 1.0);
         },
         {1.0, 1.0}, 1e-6, -1, -1},
        // The full Gauss-Newton step of atan overshoots to a worse point and must be halved.
        {"halved arctangent",
         {{"X", 3.0, -10.0, 10.0}},
         [v](FunctionFitter& f) { f.addResidual(std::atan(v(f, 0)), 1.0); },
         {0.0}, 1e-6, -1, -1},
    };
}

TEST(FitterSolve, BoundedProblemsReachKnownSolutions) {
    for (const Problem& p : problems()) {
        SCOPED_TRACE(p.name);
        FunctionFitter fitter(p.residuals);
        for (auto& [name, value, b1, b2] : p.variables) fitter.addVariable(name, value, b1, b2);
        CapturedWriter out;
        ErrorList messages;
        fitter.solve(out.writer, messages);

        for (size_t i = 0; i < p.solution.size(); ++i)
            EXPECT_NEAR(fitter.value(static_cast<int>(i)), p.solution[i], p.tolerance) << i;
        EXPECT_EQ(messages.level, 0);
        const int n = fitter.freeCount();
        const int iterations = fitter.iterationCount();
        if (p.iterations >= 0) {
            EXPECT_EQ(iterations, p.iterations);
        }
        if (p.halvings >= 0) {
            EXPECT_EQ(fitter.byMode[3], p.halvings);
        }
        EXPECT_LT(iterations, fitter.iterationLimit());
        // One initial evaluation, then per iteration one per free variable and one step.
        EXPECT_EQ(fitter.byMode[0], 1);
        EXPECT_EQ(fitter.byMode[2], n * iterations);
        EXPECT_EQ(fitter.byMode[1], iterations);
        EXPECT_EQ(fitter.evaluationCount(),
                  1 + (n + 1) * iterations + fitter.byMode[3]);
    }
}

TEST(FitterSolve, HalvingHappensWhenTheStepOvershoots) {
    FunctionFitter fitter([](FunctionFitter& f) { f.addResidual(std::atan(f.value(0)), 1.0); });
    fitter.addVariable("X", 3.0, -10.0, 10.0);
    CapturedWriter out;
    ErrorList messages;
    fitter.solve(out.writer, messages);
    EXPECT_GT(fitter.byMode[3], 0);
}

TEST(FitterSolve, ShortCircuits) {
    CapturedWriter out;
    {
        // Only fixed variables: one evaluation, no iteration.
        FunctionFitter fitter([](FunctionFitter& f) { f.addResidual(f.value(0) - 1.0, 1.0); });
        fitter.addVariable("C", 2.0, 2.0, 2.0);
        ErrorList messages;
        fitter.solve(out.writer, messages);
        EXPECT_EQ(fitter.evaluationCount(), 1);
        EXPECT_EQ(fitter.iterationCount(), 0);
        EXPECT_EQ(fitter.value(0), 2.0);
    }
    {
        // A perfect start (or no weighted residual) ends after the initial evaluation.
        FunctionFitter fitter([](FunctionFitter& f) { f.addResidual(f.value(0) - 0.25, 0.0); });
        fitter.addVariable("X", 0.5, 0.0, 1.0);
        ErrorList messages;
        fitter.solve(out.writer, messages);
        EXPECT_EQ(fitter.evaluationCount(), 1);
        EXPECT_EQ(fitter.iterationCount(), 0);
    }
    {
        // Residuals blind to the variables: zero singular values, no step, one iteration.
        FunctionFitter fitter([](FunctionFitter& f) { f.addResidual(3.0, 1.0); });
        fitter.addVariable("X", 0.5, 0.0, 1.0);
        fitter.addVariable("Y", 0.2, 0.0, 1.0);
        ErrorList messages;
        fitter.solve(out.writer, messages);
        EXPECT_EQ(fitter.iterationCount(), 1);
        EXPECT_EQ(fitter.evaluationCount(), 1 + 2 + 1);
        EXPECT_EQ(fitter.value(0), 0.5);
        EXPECT_EQ(fitter.value(1), 0.2);
        EXPECT_EQ(messages.level, 0);
    }
}

TEST(FitterSolve, IterationLimitReportsFailureToConverge) {
    for (int limit : {0, 1, 2}) {
        SCOPED_TRACE(limit);
        FunctionFitter fitter([](FunctionFitter& f) {
            f.addResidual(10.0 * (f.value(1) - f.value(0) * f.value(0)), 1.0);
            f.addResidual(1.0 - f.value(0), 1.0);
        });
        fitter.addVariable("X", -1.2, -2.0, 2.0);
        fitter.addVariable("Y", 1.0, -1.0, 3.0);
        fitter.setIterationLimit(limit);
        CapturedWriter out;
        ErrorList messages;
        fitter.solve(out.writer, messages);
        EXPECT_EQ(fitter.iterationCount(), limit + 1);
        EXPECT_EQ(fitter.byMode[1], limit);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.level, 1);
        EXPECT_EQ(messages.messages[0]->text, "Regression failed to converge");
    }
}

TEST(FitterSolve, JacobianProbesStayInsideTheRange) {
    // 0.7 of the range is differenced downwards, 0.5 upwards.
    std::vector<double> probedX, probedY;
    FunctionFitter fitter([&](FunctionFitter& f) {
        if (f.mode() == Fitter::jacobianEvaluation) {
            probedX.push_back(f.value(0));
            probedY.push_back(f.value(1));
        }
        f.addResidual(f.value(0) - 0.1, 1.0);
        f.addResidual(f.value(1) - 0.1, 1.0);
    });
    fitter.addVariable("X", 7.0, 0.0, 10.0);
    fitter.addVariable("Y", 0.5, 0.0, 1.0);
    fitter.setIterationLimit(1);
    CapturedWriter out;
    ErrorList messages;
    fitter.solve(out.writer, messages);
    ASSERT_GE(probedX.size(), 2u);
    EXPECT_NEAR(probedX[0], 7.0 - 1e-4, 1e-12);
    EXPECT_NEAR(probedY[0], 0.5, 1e-15);
    EXPECT_NEAR(probedX[1], 7.0, 1e-12);
    EXPECT_NEAR(probedY[1], 0.5 + 1e-5, 1e-15);
}

TEST(FitterVariables, BoundsFreedomAndLookup) {
    FunctionFitter fitter([](FunctionFitter&) {});
    fitter.addVariable("wide", 5.0, 0.0, 1.0);
    fitter.addVariable("FIXED", 2.0, 2.0, 2.0);
    fitter.addVariable("range", 2.0, 1.0, 1.0);
    fitter.addVariable("Wide", 0.5, 0.0, 1.0);
    EXPECT_EQ(fitter.lowerBound(0), 0.0);
    EXPECT_EQ(fitter.upperBound(0), 5.0);
    EXPECT_EQ(fitter.initialValue(0), 5.0);
    EXPECT_FALSE(fitter.isFree(1));
    EXPECT_TRUE(fitter.isFree(2));
    EXPECT_EQ(fitter.lowerBound(2), 1.0);
    EXPECT_EQ(fitter.upperBound(2), 2.0);
    EXPECT_EQ(fitter.freeList(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(fitter.findVariable("WIDE"), 3);  // the later declaration wins
    EXPECT_EQ(fitter.findVariable("fixed"), 1);
    EXPECT_EQ(fitter.findVariable("narrow"), -1);
}

TEST(FitterResiduals, WeightsAndSums) {
    FunctionFitter fitter([](FunctionFitter& f) {
        f.addResidual(3.0, 2.0);
        f.addResidual(100.0, 0.0);
        f.addResidual(100.0, -1.0);
        f.addResidual(-1.0, 0.5);
        f.addResidual(std::nan(""), 1.0);  // an uncomputable error counts as a failure
    });
    fitter.addVariable("A", 1.0, 0.0, 2.0);
    fitter.addVariable("B", 1.0, 0.0, 2.0);
    fitter.addVariable("C", 1.0, 0.0, 2.0);
    fitter.addVariable("D", 1.0, 0.0, 2.0);
    CapturedWriter out;
    ErrorList messages;
    fitter.runEvaluation(out.writer, messages, Fitter::finalEvaluation);
    EXPECT_EQ(fitter.residualCount(), 3u);
    EXPECT_EQ(fitter.weightedSumOfSquares(), 36.0 + 0.25 + 9999.0 * 9999.0);
    EXPECT_EQ(fitter.weightSum(), 4.0 + 0.25 + 1.0);
    // Fewer residuals than free variables: the system is padded with zero rows.
    EXPECT_EQ(fitter.systemRows(), 4u);
    EXPECT_EQ(fitter.residuals(), (std::vector<double>{6.0, -0.5, 9999.0, 0.0}));
    EXPECT_EQ(fitter.mode(), Fitter::finalEvaluation);
}

// Weights so large that the weighted errors or their squares overflow (WT 1e300 printed an RMS
// error of "-nan %", WT 2e153 one of "inf %") leave the sums finite, and their ratio, the mean
// squared error, as it is for the same weights relative to each other: sqrt((w1^2 e1^2 + w2^2
// e2^2) / (w1^2 + w2^2)).
TEST(FitterResiduals, HugeWeightsKeepTheSumsFinite) {
    struct Case {
        double weight1, weight2;
        double rms;  // by hand, from the weights' ratio
    };
    const double e1 = 18.97, e2 = 4.972;
    const Case cases[] = {
        {1e300, 1.0, e1},
        {2e153, 1.0, e1},
        {DBL_MAX, DBL_MAX, std::sqrt((e1 * e1 + e2 * e2) / 2)},
        {1.0, 1e300, e2},
        {1e300, 1e300, std::sqrt((e1 * e1 + e2 * e2) / 2)},
        {2e200, 1e200, std::sqrt((4 * e1 * e1 + e2 * e2) / 5)},
        {2.0, 1.0, std::sqrt((4 * e1 * e1 + e2 * e2) / 5)},
    };
    for (const Case& c : cases) {
        FunctionFitter fitter([&](FunctionFitter& f) {
            f.addResidual(e1, c.weight1);
            f.addResidual(e2, c.weight2);
        });
        CapturedWriter out;
        ErrorList messages;
        fitter.runEvaluation(out.writer, messages, Fitter::finalEvaluation);
        EXPECT_TRUE(std::isfinite(fitter.weightedSumOfSquares())) << c.weight1 << " " << c.weight2;
        EXPECT_GT(fitter.weightSum(), 0.0) << c.weight1 << " " << c.weight2;
        const double rms = std::sqrt(fitter.weightedSumOfSquares() / fitter.weightSum());
        EXPECT_NEAR(rms, c.rms, 1e-12 * c.rms) << c.weight1 << " " << c.weight2;
    }
}

// The regression moves the same way whatever the scale of its weights: 1e308 and 1e8 on two
// observations of one variable give the answer of 1 and 1e-300, the first observation's value.
// The weighted errors once overflowed to infinity, and the Jacobian to NaN.
TEST(FitterResiduals, HugeWeightsRegressLikeTheirRatio) {
    for (const double weight : {1.0, 1e308}) {
        FunctionFitter fitter([weight](FunctionFitter& f) {
            f.addResidual(f.value(0) - 3.0, weight);
            f.addResidual(f.value(0) - 5.0, weight * 1e-300);
        });
        fitter.addVariable("A", 1.0, 0.0, 10.0);
        CapturedWriter out;
        ErrorList messages;
        fitter.solve(out.writer, messages);
        EXPECT_NEAR(fitter.value(0), 3.0, 1e-6) << weight;
        EXPECT_EQ(messages.level, 0) << weight;
    }
}

TEST(FitterResiduals, ChangingCountStopsTheRunWithAFatalBox) {
    int calls = 0;
    FunctionFitter fitter([&](FunctionFitter& f) {
        int count = ++calls == 1 ? 2 : 3;
        for (int i = 0; i < count; ++i) f.addResidual(f.value(0) - i, 1.0);
    });
    fitter.addVariable("X", 0.5, 0.0, 1.0);
    CapturedWriter out;
    ErrorList messages;
    EXPECT_THROW(fitter.solve(out.writer, messages), FatalError);
    std::string text = out.text.str();
    EXPECT_NE(text.find("FATAL ERROR"), std::string::npos) << text;
    EXPECT_NE(text.find("The number of regression residuals changed from 2 to 3 between "
                        "evaluations"),
              std::string::npos)
        << text;
    EXPECT_EQ(out.counts.fatal, 1);
}

}  // namespace
