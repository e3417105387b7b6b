// Correlation commands as the workspace runs them: read once, then reset and executed per
// evaluation, so every evaluation starts from the defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluid/Charz_User.h"
#include "fluid/Compnent.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/TwuCorrelation.h"
#include "input/InputHarness.h"

namespace {

// A bare Charz_User, since the tests only need its command reading and execution.
struct Owner : Charz_User {};

struct CorrelationRun {
  explicit CorrelationRun(const std::string& text) : input(text) {
    // With immediate off, reading only stores the commands, and they take effect when evaluate
    // resets and executes them.
    owner.immediate = false;
    owner.readCommands(*input.reader);
    // Captured right after reading, so it holds the warnings raised while parsing, not those from
    // execution.
    readingConsole = input.consoleText.str();
  }
  void evaluate() {
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  std::string output() const { return input.outputText.str(); }

  inputtest::Input input;
  Owner owner;
  std::string readingConsole;
};

// Puts every run-wide value back, so tests do not see each other's settings.
struct Defaults {
  Defaults() { restore(); }
  ~Defaults() { restore(); }
  // Called both on entry and on exit, so a test neither inherits nor leaves behind changed
  // coefficients, active correlation, factors or temperature.
  static void restore() {
    soreideCorrelation().coefficients = Soreide::defaults;
    mwOverSGCorrelation().coefficients = MW_over_SG::defaults;
    activeSGCorrelation = &soreideCorrelation();
    jacobyFactor = 0.0;
    twuDampingFactor = 1.0;
    viscosityCharacterizationTemperature = Quantity();
  }
};

}  // namespace

TEST(CorrelationCommands, CoefficientsAndTheirRanges) {
  Defaults defaults;
  CorrelationRun run(
      "SOR\n  MW0 70\n  EXP 0.2\n  SG0 0.3\n  SLOPE 0.25\n  MW0\nEND\n"
      "MW/SG\n  SG_C6 0.8\n  SG_500 0.9\nEND\n");
  EXPECT_EQ(run.input.counts.warnings, 1);  // 0.8 lies above the anchor's range
  EXPECT_NE(run.readingConsole.find("Input value too large"), std::string::npos);
  run.evaluate();
  // The bare MW0 puts back its default of 66 over the 70 given earlier. The stored order is MW0,
  // exponent, slope, SG0, so SLOPE comes before SG0.
  EXPECT_EQ(soreideCorrelation().coefficients, (std::vector<double>{66, 0.2, 0.25, 0.3}));
  // SG_C6 0.8 exceeds its range and is stored as the limit 0.75, which matches the single warning.
  EXPECT_EQ(mwOverSGCorrelation().coefficients, (std::vector<double>{0.75, 0.9}));
  // Executing a correlation block makes it the active one, so MW/SG, executed last here, replaces
  // Soreide.
  EXPECT_EQ(activeSGCorrelation, &mwOverSGCorrelation());
}

TEST(CorrelationCommands, TheLastExecutedCorrelationIsActive) {
  Defaults defaults;
  CorrelationRun run("MW/SG\nEND\nSOR\nEND\n");
  run.evaluate();
  EXPECT_EQ(activeSGCorrelation, &soreideCorrelation());
  CorrelationRun reverse("SOR\nEND\nMW/SG\nEND\n");
  reverse.evaluate();
  EXPECT_EQ(activeSGCorrelation, &mwOverSGCorrelation());
}

TEST(CorrelationCommands, JacobyRepeatsTheLastFactor) {
  Defaults defaults;
  CorrelationRun run("JACOBY 0.5\nJACOBY\n");
  run.evaluate();
  EXPECT_EQ(jacobyFactor, 0.5);
  const std::vector<double>& k = soreideCorrelation().coefficients;
  EXPECT_EQ(k[0], 0.0);
  EXPECT_EQ(k[1], -1.0);
  // With factor 0.5 the slope becomes -15.8 - 1.77*0.5 = -16.685 and SG0 becomes 0.8468 +
  // 0.2456*0.5 = 0.9696.
  EXPECT_DOUBLE_EQ(k[2], -15.8 - 1.77 * 0.5);
  EXPECT_DOUBLE_EQ(k[3], 0.8468 + 0.2456 * 0.5);
  // A new evaluation starts from 0 again before the commands run.
  CorrelationRun plain("JACOBY\n");
  plain.evaluate();
  // resetCommands sets the factor back to 0 before executing, so a bare JACOBY in a fresh run
  // repeats 0.
  EXPECT_EQ(jacobyFactor, 0.0);
}

TEST(CorrelationCommands, TwuDampingIsClampedAndNoted) {
  Defaults defaults;
  CorrelationRun run("TWUM 2\n");
  EXPECT_EQ(run.input.counts.warnings, 1);
  run.evaluate();
  // 2 lies above the allowed top, so it is clamped to 1, and the note reports the clamped value.
  EXPECT_EQ(twuDampingFactor, 1.0);
  EXPECT_NE(run.output().find("NOTE: Twu MW damping factor is now 1  "), std::string::npos)
      << run.output();
  CorrelationRun half("TWUM -0.5\n");
  half.evaluate();
  EXPECT_EQ(twuDampingFactor, -0.5);
}

TEST(CorrelationCommands, ViscosityTemperature) {
  Defaults defaults;
  CorrelationRun run("TVIS 100 F\n");
  run.evaluate();
  // The value is stored as (100 + 459.67) / 1.8, about 310.93, while the unit is kept so that the
  // echo reads 100 F.
  EXPECT_DOUBLE_EQ(viscosityCharacterizationTemperature.value, (100 + 459.67) / 1.8);
  ASSERT_NE(viscosityCharacterizationTemperature.unit, nullptr);
  EXPECT_STREQ(viscosityCharacterizationTemperature.unit->name(), "F");
  EXPECT_NE(run.output().find("The characterization temperature for atmospheric liquid viscosity\n"
                              "correlations and calculations will now be 100 F\n"),
            std::string::npos)
      << run.output();

  CorrelationRun bare("VTEMP\n");
  bare.evaluate();
  // With no value the temperature stays unset, and the output describes this as the current
  // temperature.
  EXPECT_FALSE(viscosityCharacterizationTemperature.isSet());
  EXPECT_NE(bare.output().find("correlations and calculations will now be the current temperature"),
            std::string::npos)
      << bare.output();
}
