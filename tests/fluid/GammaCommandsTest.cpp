// The GAMMA block as the workspace runs it: read once, then reset and executed per evaluation.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fluid/Charz_User.h"
#include "fluid/GammaParms.h"
#include "input/InputHarness.h"

namespace {

// A Charz_User with nothing added, so the tests have an object that reads the GAMMA block into its
// command list and later resets and executes it.
struct Owner : Charz_User {};

// Reads the text as the workspace does (commands recorded), then runs one evaluation.
struct GammaRun {
  // Resets the shared global gammaParms before reading, so values stored or set by an earlier case
  // cannot leak into this one. Turning immediate off makes the reader record the block instead of
  // running it. The console is captured right after reading, so reading messages can be told apart
  // from evaluation messages.
  explicit GammaRun(const std::string& text) : input(text) {
    gammaParms = GammaParms();
    owner.immediate = false;
    owner.readCommands(*input.reader);
    readingConsole = input.consoleText.str();
  }
  // Reset must come before execute: it brings gammaParms back to the defaults and drops stored
  // sets, so each evaluation is independent of the one before.
  void evaluate() {
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }

  inputtest::Input input;
  Owner owner;
  std::string readingConsole;
};

using V = std::array<double, 4>;

}  // namespace

// Index 0 is SHAPE, 1 AVERAGE, 2 BOUND and 3 ORIGIN. Out-of-range input is clipped with one
// warning: "SHAPE 0" gives 0.001 everywhere, "ORIGIN 2" gives 1, and an upper bound of 2000
// becomes 1000. A lower bound above the value is raised to the value ("shape 0.5 1 4" keeps 0.5).
// RES restores only the value, while "SHAPE RES" restores all four of that parameter. A later
// STORE under the same name replaces the set, and names match regardless of case.
TEST(GammaCommands, ParameterSettings) {
  struct Case {
    const char* block;
    int index;
    double value, initial, lower, upper;
    int warnings;
  };
  const Case cases[] = {
      {"SHAPE 2", 0, 2, 2, 2, 2, 0},
      {"SHAPE 2 1 4", 0, 2, 2, 1, 4, 0},
      {"SHAPE 2 4", 0, 2, 2, 2, 4, 0},
      {"shape 0.5 1 4", 0, 0.5, 0.5, 0.5, 4, 0},
      {"SHAPE 0", 0, 0.001, 0.001, 0.001, 0.001, 1},
      {"SHAPE 2 1 2000", 0, 2, 2, 1, 1000, 1},
      {"AVERAGE 1.2", 1, 1.2, 1.2, 1.2, 1.2, 0},
      {"Bound 0.92 0.8", 2, 0.92, 0.92, 0.8, 0.92, 0},
      {"ORIG 0.5 0 1", 3, 0.5, 0.5, 0, 1, 0},
      {"ORIGIN 2", 3, 1, 1, 1, 1, 1},
      {"AVE 1.3 1 2\n AVE FIX", 1, 1.3, 1.3, 1.3, 1.3, 0},
      {"SHAPE 3\n STO A\n SHAPE 4 2 5\n RES a", 0, 3, 4, 2, 5, 0},
      {"SHAPE 3\n STO A\n SHAPE 4 2 5\n SHAPE RES a", 0, 3, 3, 3, 3, 0},
      {"SHAPE 3\n SAVE A\n SHAPE 4 2 5\n STORE a\n RES A", 0, 4, 4, 2, 5, 0},
      // No number, no option: the parameter is left alone and the word read next.
      {"SHAPE\n AVE 1.1", 0, 1, 1, 0.2, 5, 0},
  };
  for (const Case& c : cases) {
    GammaRun run(std::string("GAMMA\n ") + c.block + "\nEND\n");
    run.evaluate();
    const int i = c.index;
    EXPECT_EQ(gammaParms.values[i], c.value) << c.block;
    EXPECT_EQ(gammaParms.initialValues[i], c.initial) << c.block;
    EXPECT_EQ(gammaParms.lowerBounds[i], c.lower) << c.block;
    EXPECT_EQ(gammaParms.upperBounds[i], c.upper) << c.block;
    // The readingConsole is streamed only so that a failing case shows what was printed while
    // reading.
    EXPECT_EQ(run.input.counts.warnings, c.warnings) << c.block << run.readingConsole;
    EXPECT_EQ(run.input.counts.errors, 0) << c.block << run.readingConsole;
    // The absence of this phrase shows that every word in the block was taken as a known keyword
    // or option.
    EXPECT_EQ(run.readingConsole.find("not recognized"), std::string::npos) << c.block;
  }
}

TEST(GammaCommands, EveryEvaluationStartsFromTheDefaults) {
  GammaRun run("GAMMA\n SHAPE 2 1 4\n SPLIT C7 C10\n STO X\nEND\nGAMMA\n AVE 1.2\nEND\n");
  // This set is stored before the evaluation, so its absence afterwards shows that resetCommands
  // clears stored sets.
  gammaParms.store("STALE");
  run.evaluate();
  // The second block starts from the default bounds but keeps the current values.
  EXPECT_EQ(gammaParms.values, (V{2, 1.2, 0.95, 1}));
  // The shape's initial value and bounds are back at the defaults (1, 0.2 to 5), while its value
  // stays at 2 from the first block.
  EXPECT_EQ(gammaParms.initialValues, (V{1, 1.2, 0.95, 1}));
  EXPECT_EQ(gammaParms.lowerBounds, (V{0.2, 1.2, 0.9, 1}));
  EXPECT_EQ(gammaParms.upperBounds, (V{5, 1.2, 1, 1}));
  EXPECT_EQ(gammaParms.splitFrom, "C7");
  EXPECT_EQ(gammaParms.splitInto, "C10");
  EXPECT_EQ(gammaParms.storedSets.count("STALE"), 0u);
  // "X" is found under "x", so stored names are kept in lower case.
  EXPECT_EQ(gammaParms.storedSets.count("x"), 1u);

  // Overwriting a value shows that the next evaluation restores it from the recorded commands and
  // not from the current state.
  gammaParms.values[0] = 9;
  run.evaluate();
  EXPECT_EQ(gammaParms.values, (V{2, 1.2, 0.95, 1}));
}

TEST(GammaCommands, ReportOnlyWithASplit) {
  struct Case {
    const char* block;
    const char* title;  // null: no report
    const char* shape;
  };
  for (const Case& c : {Case{" SPLIT C7 C10\n",
                             "Gamma Parameters (for splitting C7 and heavier into C10 and heavier)",
                             "1"},
                        Case{" SPLIT C7\n SHAPE 2.5\n",
                             "Gamma Parameters (for splitting C7 and heavier into C7 and heavier)",
                             "2.5"},
                        Case{" SHAPE 2\n", nullptr, ""}}) {
    GammaRun run(std::string("GAMMA\n") + c.block + "END\n");
    // Anything written while reading is cleared, so only the evaluation's output is compared.
    run.input.outputText.str("");
    run.evaluate();
    if (!c.title) {
      EXPECT_EQ(run.input.outputText.str(), "");
      continue;
    }
    const std::string title = c.title;
    // The report is two blank lines, the title, an underline of '=' as long as the title, a blank
    // line, and then one line with the four current values.
    const std::string expected = "\n\n" + title + "\n" + std::string(title.size(), '=') +
                                 "\n\nShape:  " + c.shape +
                                 ",  Average:  1,  Bound:  0.95,  Origin:  1\n";
    EXPECT_EQ(run.input.outputText.str(), expected);
    EXPECT_EQ(run.input.output.pendingBlankLines, 2);
  }
}

TEST(GammaCommands, RestoreOfAnUnknownNameIsAnError) {
  struct Case {
    const char* block;
    const char* box;
  };
  // The stored name is checked at reading against names stored so far. In the second case, the STO
  // B that follows does not help. The column is that of the name: B sits at column 6 of " RES B"
  // and at column 12 of " shape RES B".
  for (const Case& c : {Case{" STO A\n RES B\n",
                             "######  ERROR: Cannot restore Gamma parameters  ######\n"
                             "Problem detected at column 6 of line 3 of the standard input.\n"
                             "Most recent line: \" RES B\".\n"
                             "Most recent word: \"B\".\n"
                             "Gamma parameters have never been stored under the name \"B\".\n"},
                        Case{" shape RES B\n STO B\n",
                             "######  ERROR: Cannot restore Gamma \"shape\" parameter  ######\n"
                             "Problem detected at column 12 of line 2 of the standard input.\n"
                             "Most recent line: \" shape RES B\".\n"
                             "Most recent word: \"B\".\n"
                             "Gamma parameters have never been stored under the name \"B\".\n"}}) {
    GammaRun run(std::string("GAMMA\n") + c.block + "END\n");
    EXPECT_EQ(run.input.counts.errors, 1) << c.block;
    EXPECT_NE(run.readingConsole.find(c.box), std::string::npos) << run.readingConsole;
    // At execution an unknown name changes nothing and says nothing.
    run.evaluate();
    EXPECT_EQ(gammaParms.values, GammaParms::defaultValues);
    EXPECT_EQ(run.input.counts.errors, 1);
  }
}
