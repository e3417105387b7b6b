// Regression variables in whole runs: the variable table alone, and a regression with nothing
// to fit. Regressions that fit data need the measured quantities of the model layers; their
// notes and tables are covered in-process by the workspace tests.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

TEST(RegressionDeck, FixedVariableGivesOnlyTheVariableTable) {
    DeckRun run("VAR X 2\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, startOfRun() + noteLine("Now reading file \"deck.dat\"") +
                              "\n\n"
                              "Variable Definitions\n"
                              "====================\n"
                              "\n"
                              " Var Num     Variable      Current   \n"
                              "---------  -----------  -------------\n"
                              "    1           X        2.00000e+00\n" +
                              normalEnd().substr(1).insert(0, "\n\n"));
}

TEST(RegressionDeck, FreeVariablesWithoutMeasurementsStopAfterOneEvaluation) {
    DeckRun run("VAR X 2 1\nVAR Y 3 1 5\nVAR Z 4\n");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> out = lines(run.report);
    auto at = [&](const std::string& line) {
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] == line) return static_cast<long>(i);
        return -1L;
    };
    long start = at("======  NOTE: Start of regression  ======");
    long initial = at("Initial Variable Definitions");
    long finished = at("======  NOTE: Regression finished after 0 iterations (1 evaluation)  ======");
    long final = at("Final Variable Definitions");
    ASSERT_GE(start, 0) << run.report;
    EXPECT_LT(start, initial);
    EXPECT_LT(initial, finished);
    EXPECT_LT(finished, final);
    ASSERT_LT(final + 7, static_cast<long>(out.size())) << run.report;
    // Fixed variables have no regression number and no range; the final table adds the
    // initial values. Compared word by word: the spacing is the text table's.
    auto words = [&](long i) {
        std::string joined, word;
        std::istringstream in(out.at(static_cast<size_t>(i)));
        while (in >> word) joined += (joined.empty() ? "" : " ") + word;
        return joined;
    };
    EXPECT_EQ(words(initial + 3), "Var Num Reg Var Variable Current Lower Bound Upper Bound");
    EXPECT_EQ(words(initial + 5), "1 1 X 2.00000e+00 1.00000e+00 2.00000e+00");
    EXPECT_EQ(words(initial + 7), "3 Z 4.00000e+00");
    EXPECT_EQ(words(final + 3),
              "Var Num Reg Var Variable Current Initial Lower Bound Upper Bound");
    EXPECT_EQ(words(final + 6), "2 2 Y 3.00000e+00 3.00000e+00 1.00000e+00 5.00000e+00");
    EXPECT_EQ(words(final + 7), "3 Z 4.00000e+00");
    EXPECT_EQ(run.report.find("RMS"), std::string::npos);
}

}  // namespace
