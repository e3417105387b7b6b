// The regression path of the workspace, run in-process over small decks with test-only
// modifier targets and observations (the real targets belong to the model layers).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Modifier.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/RegressionCommands.h"

namespace {

// Parameters of a straight-line model that the test targets change.
double slope = 0.0;
double intercept = 0.0;
constexpr double slopeDefault = 1.0;
constexpr double interceptDefault = 0.0;

}  // namespace

// A target of the verb commands: "TESTSLOPE" or "TESTICPT" followed by the value.
struct TestTarget_Data {
    double* parameter = nullptr;
    double defaultValue = 0.0;
    const char* name = "";
    DynPtr<Modifier> modifier;
};

template <>
void UserCmd<ModifyCommand, TestTarget_Data>::readArguments(Reader& reader, std::string&) {
    data.modifier = DynPtr<Modifier>(new Modifier(regressionOf(*owner), owner->data.verb));
    data.modifier->readValue(reader, data.name, nullptr);
}

template <>
void UserCmd<ModifyCommand, TestTarget_Data>::reset(Writer&) {
    *data.parameter = data.defaultValue;
}

template <>
void UserCmd<ModifyCommand, TestTarget_Data>::execute(Writer& writer) {
    data.modifier->apply(writer);
    double value = *data.parameter;
    if (data.modifier->operate(value))
        *data.parameter = value;
    else
        data.modifier->reportUndefined(writer, originText("Problem for ", "."), 1);
}

// An observation of the line: "TESTOBS x y [weight]" adds (slope x + intercept - y) x weight.
struct TestObs_Data {
    double x = 0.0, y = 0.0, weight = 1.0;
};

template <>
void UserCmd<EOSLab, TestObs_Data>::readArguments(Reader& reader, std::string&) {
    double values[3] = {0.0, 0.0, 1.0};
    reader.readReals(values, 3, -DBL_MAX, DBL_MAX);
    data.x = values[0];
    data.y = values[1];
    data.weight = values[2];
}

template <>
void UserCmd<EOSLab, TestObs_Data>::execute(Writer&) {
    owner->addResidual(slope * data.x + intercept - data.y, data.weight);
}

namespace {

UserKey<ModifyCommand, TestTarget_Data> slopeKey({"TESTSLOPE"},
                                                 {&slope, slopeDefault, "test slope", {}});
UserKey<ModifyCommand, TestTarget_Data> interceptKey({"TESTICPT"},
                                                     {&intercept, interceptDefault,
                                                      "test intercept", {}});
UserKey<EOSLab, TestObs_Data> observationKey({"TESTOBS"});

// The workspace with the variable table wired in.
class Workspace : public EOSLab {
public:
    void printVariables(OutputSet& out) override { printVariableTable(*this, out); }
};

struct DeckRun {
    explicit DeckRun(const std::string& deck) : source(deck) {
        slope = slopeDefault;
        intercept = interceptDefault;
        Reader reader(&in, writer);
        outputText.str("");
        activeFitter = &lab;
        try {
            lab.run(reader, writer);
        } catch (const FatalError&) {
            fatal = true;
        }
        activeFitter = nullptr;
    }
    std::string output() const { return outputText.str(); }

    std::stringbuf source;
    InFile in{&source};
    std::ostringstream outputText;
    OutFile output_{outputText.rdbuf()};
    ErrorCounts counts;
    Writer writer{&counts, nullptr, &output_};
    Workspace lab;
    bool fatal = false;
};

// The lines that structure a report: boxes and variable-table titles, in order.
std::vector<std::string> outline(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        bool box = line.rfind("######", 0) == 0 || line.rfind("======  ", 0) == 0 ||
                   line.rfind("******", 0) == 0;
        if (box || line.find("Variable Definitions") != std::string::npos) result.push_back(line);
    }
    return result;
}

std::string note(const std::string& text) { return "======  NOTE: " + text + "  ======"; }
std::string update(const std::string& text) { return "******  UPDATE: " + text + "  ******"; }

// The header line of the variable table, reduced to its column names.
std::string columnNames(const std::string& text, const std::string& title) {
    std::istringstream in(text.substr(text.find(title)));
    std::string line, names;
    for (int i = 0; i < 4 && std::getline(in, line); ++i) {}
    std::istringstream words(line);
    std::string word;
    while (words >> word) names += (names.empty() ? "" : " ") + word;
    return names;
}

const char* const lineDeck =
    "VAR SLOPE 1 0 5\n"
    "VAR ICPT 0 -2 2\n"
    "REP TESTSLOPE SLOPE\n"
    "REP TESTICPT BY ICPT\n"
    "TESTOBS 0 1\n"
    "TESTOBS 1 3\n"
    "TESTOBS 2 5.2\n";

// Least squares by hand for y = 1, 3, 5.2 at x = 0, 1, 2: slope Sxy/Sxx = 4.2/2 = 2.1,
// intercept 3.0667 - 2.1 = 0.96667; residuals -1/30, 2/30, -1/30 give an RMS of
// sqrt((6/900)/3) = 0.04714. At the start (1, 0) the errors are -1, -2, -3.2: RMS 2.254.
TEST(RegressionRun, FitsFreeVariablesAndReportsEveryStage) {
    DeckRun run(lineDeck);
    ASSERT_FALSE(run.fatal) << run.output();
    EXPECT_NEAR(run.lab.value(0), 2.1, 1e-9);
    EXPECT_NEAR(run.lab.value(1), 2.9 / 3.0, 1e-9);
    EXPECT_NEAR(slope, 2.1, 1e-9);
    // A linear model: the first step lands on the answer, the second finds nothing to do;
    // one initial evaluation and three per iteration (two Jacobian columns and the step).
    EXPECT_EQ(run.lab.iterationCount(), 2);
    EXPECT_EQ(run.lab.evaluationCount(), 7 + 1);
    const std::vector<std::string> expected = {
        note("Start of regression"),
        "Initial Variable Definitions",
        update("Replacing test slope by 1 (variable 1, SLOPE)"),
        update("Replacing test intercept by 0 (variable 2, ICPT)"),
        note("2.254 % RMS average weighted error for 3 measurements"),
        "Variable Definitions (for iteration 1, evaluation 4)",
        note("0.04714 % RMS average weighted error for 3 measurements"),
        "Variable Definitions (for iteration 2, evaluation 7)",
        note("0.04714 % RMS average weighted error for 3 measurements"),
        note("Regression finished after 2 iterations (7 evaluations)"),
        "Final Variable Definitions",
        update("Replacing test slope by 2.1 (variable 1, SLOPE)"),
        update("Replacing test intercept by 0.966667 (variable 2, ICPT)"),
        note("0.04714 % RMS average weighted error for 3 measurements"),
    };
    EXPECT_EQ(outline(run.output()), expected) << run.output();
    EXPECT_EQ(columnNames(run.output(), "Initial Variable Definitions"),
              "Var Num Reg Var Variable Current Lower Bound Upper Bound");
    EXPECT_EQ(columnNames(run.output(), "Final Variable Definitions"),
              "Var Num Reg Var Variable Current Initial Lower Bound Upper Bound");
}

TEST(RegressionRun, BoundPinsTheSlope) {
    // The slope may not pass 2: pinned there, the intercept becomes the mean of y - 2x.
    DeckRun run(std::string("VAR SLOPE 1 0 2\n") + (lineDeck + std::string(lineDeck).find('\n') + 1));
    ASSERT_FALSE(run.fatal) << run.output();
    EXPECT_EQ(run.lab.value(0), 2.0);
    EXPECT_NEAR(run.lab.value(1), (1.0 + 1.0 + 1.2) / 3.0, 1e-9);
}

TEST(RegressionRun, FixedVariablesOnlyGiveOneEvaluation) {
    DeckRun run("VAR X 2\nVAR Y 3 3 3\nVAR Z\nMUL TESTSLOPE Y\nTESTOBS 1 3\n");
    ASSERT_FALSE(run.fatal) << run.output();
    EXPECT_EQ(run.lab.evaluationCount(), 1);
    EXPECT_EQ(run.lab.variableCount(), 2);  // a name without a value declares nothing
    EXPECT_EQ(slope, 3.0);
    const std::vector<std::string> expected = {
        "Variable Definitions",
        update("Multiplying test slope by 3 (variable 2, Y)"),
        note("0 % RMS average weighted error for 1 measurement"),
    };
    EXPECT_EQ(outline(run.output()), expected) << run.output();
    EXPECT_EQ(columnNames(run.output(), "Variable Definitions"), "Var Num Variable Current");
}

TEST(RegressionRun, VariableDeclarations) {
    DeckRun run("VAR A 2\nVAR B 2 1\nVAR C 2 1 3\nVAR D 5 0 1\nVAR E 0.5 1 0\n");
    struct Case { double value, lower, upper; bool free; };
    const Case cases[] = {{2, 2, 2, false}, {2, 1, 2, true}, {2, 1, 3, true}, {5, 0, 5, true},
                          {0.5, 0, 1, true}};
    ASSERT_EQ(run.lab.variableCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(run.lab.variableName(i));
        EXPECT_EQ(run.lab.initialValue(i), cases[i].value);
        EXPECT_EQ(run.lab.lowerBound(i), cases[i].lower);
        EXPECT_EQ(run.lab.upperBound(i), cases[i].upper);
        EXPECT_EQ(run.lab.isFree(i), cases[i].free);
    }
    // No measurement: the regression stops after its initial evaluation.
    EXPECT_NE(run.output().find(note("Regression finished after 0 iterations (1 evaluation)")),
              std::string::npos)
        << run.output();
}

TEST(RegressionRun, InputErrorsStopTheRunBeforeAnyCalculation) {
    // A modifier may only name a variable declared above it; a verb without a target leaves
    // the word for the next command.
    DeckRun run("REP TESTSLOPE LATER\nVAR LATER 1 0 2\nREP NOTATARGET 3\nTESTOBS 1 3\n");
    EXPECT_TRUE(run.fatal);
    EXPECT_EQ(run.counts.errors, 2);
    const std::string text = run.output();
    EXPECT_NE(text.find("######  ERROR: \"LATER\" not recognized as a variable  ######\n"
                        "Problem detected at column 15 of line 1 of the standard input.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Keyword \"NOTATARGET\" not recognized in current context"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("UPDATE"), std::string::npos) << text;
}

TEST(RegressionRun, FailedOperationWarnsAndLeavesTheTarget) {
    DeckRun run("DIV TESTSLOPE 0\nTESTOBS 1 3\n");
    ASSERT_FALSE(run.fatal) << run.output();
    EXPECT_EQ(slope, slopeDefault);
    EXPECT_EQ(run.counts.warnings, 1);
    EXPECT_NE(run.output().find("######  WARNING: Could not divide test slope by 0  ######\n"
                                "Problem for keyword \"TESTSLOPE\" (line 1, column 5, standard "
                                "input).\n"
                                "The result would have been undefined.\n"),
              std::string::npos)
        << run.output();
}

}  // namespace
