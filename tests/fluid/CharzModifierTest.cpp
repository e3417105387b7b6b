// Regression sub-commands of a characterisation block: variables, property and BIP modifiers and
// Chueh-Prausnitz BIPs, applied between the base resolution and the completion.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "input/InputHarness.h"

namespace {

// The gas constant in J/(kmol K), matching the deck's kmol volumes and the pressures in Pa used
// below.
constexpr double R = 8314.46261815324;

struct Owner : Charz_User, Fitter {
  void evaluate(Writer&, ErrorList&, int) override {}
};

// Reads, resets and executes in the constructor, so each run is complete once built;
// readingConsole keeps reading's messages, and console() then holds only evaluation's.
struct ModifierRun {
  explicit ModifierRun(const std::string& block) : input(deck(block)) {
    owner.immediate = false;
    owner.readCommands(*input.reader);
    readingConsole = input.consoleText.str();
    input.consoleText.str("");
    owner.reset();
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  // Four components with critical data given, and the block's sub-commands.
  static std::string deck(const std::string& block) {
    // C1 has Zc and C7 has Vc given; C8 and C9 have neither, so their critical volumes must be
    // derived, as the Chueh-Prausnitz test relies on.
    return "CHAR OIL\n"
           "  COMP  MW      Tc K     Pc bar   AF     ZC     VC m3/kmol\n"
           "  C1    16.043  190.56   45.99    0.011  0.286\n"
           "  C7    96      540      30       0.3           0.4\n"
           "  C8    107     565      28       0.35\n"
           "  C9    121     590      26       0.4\n"
           "\n" +
           block + "END\n";
  }
  // Indices 0 to 3 are C1, C7, C8 and C9; both accessors read the current characterisation
  // unchecked.
  const Compnent& component(int i) const { return owner.current->components[i]; }
  double bip(int i, int j) const { return owner.current->bips[i][j]; }
  std::string console() const { return input.consoleText.str(); }
  std::string output() const { return input.outputText.str(); }

  inputtest::Input input;
  Owner owner;
  std::string readingConsole;
};

}  // namespace

TEST(CharzModifier, PropertyOfARangeInEitherOrder) {
  // Three spellings of one range, two in reverse order and one in lower case, must all reach C7 to
  // C9 and leave C1 alone.
  for (const char* range : {"OF C7 TO C9", "C9 - C7", "of c9 thru c7"}) {
    ModifierRun run(std::string("  MUL TC ") + range + " BY 1.02\n");
    EXPECT_EQ(run.input.counts.errors, 0) << range << run.readingConsole;
    EXPECT_EQ(run.component(0).tc, 190.56) << range;
    EXPECT_DOUBLE_EQ(run.component(1).tc, 540 * 1.02) << range;
    EXPECT_DOUBLE_EQ(run.component(2).tc, 565 * 1.02) << range;
    EXPECT_DOUBLE_EQ(run.component(3).tc, 590 * 1.02) << range;
  }
  // The update note states a reversed range in table order.
  ModifierRun run("  MUL TC OF C9 TO C7 BY 1.02\n");
  EXPECT_NE(run.output().find("UPDATE: Multiplying Tc of C7 to C9 by 1.02  "), std::string::npos)
      << run.output();
}

TEST(CharzModifier, ReplacingVcUnsetsZcAndTheReverse) {
  // Without the unset pair, the completion would restate Vc from the table's Zc.
  ModifierRun vc("  REP VC OF C1 BY 0.1 m3/kmol\n");
  const Compnent& c1 = vc.component(0);
  EXPECT_EQ(c1.vc, 0.1);
  // Zc follows from the new Vc with the table's Tc and Pc: 0.1 × 45.99e5 / (R × 190.56) is about
  // 0.290.
  EXPECT_DOUBLE_EQ(c1.zc, 0.1 * 45.99e5 / (R * 190.56));

  ModifierRun zc("  REP ZC OF C7 BY 0.25\n");
  const Compnent& c7 = zc.component(1);
  EXPECT_EQ(c7.zc, 0.25);
  // Vc follows from the new Zc: 0.25 × R × 540 / 30e5 is about 0.374 m3/kmol.
  EXPECT_DOUBLE_EQ(c7.vc, 0.25 * R * 540 / 30e5);
}

TEST(CharzModifier, ValuesFromVariablesAndUnits) {
  // FACTOR's first number, 1.05, is the value the multiplier uses; an increment of 18 F is a
  // difference, so it adds 10 K with no offset.
  ModifierRun run("  VAR FACTOR 1.05 1 1.1\n  MUL PC OF C8 BY FACTOR\n  INCR TC OF C1 BY 18 F\n");
  // The one VAR line registers one variable with the owner, reported below as variable 1.
  EXPECT_EQ(run.owner.variableCount(), 1);
  EXPECT_DOUBLE_EQ(run.component(2).pc, 28e5 * 1.05);
  EXPECT_DOUBLE_EQ(run.component(0).tc, 190.56 + 10.0);
  EXPECT_NE(run.output().find("(variable 1, FACTOR)"), std::string::npos) << run.output();
}

TEST(CharzModifier, InputErrors) {
  struct Case {
    const char* block;
    const char* message;
  };
  const Case cases[] = {
      {"  MUL TCX OF C7 BY 2\n", "Keyword \"TCX\" not recognized in current context"},
      {"  MUL TC OF C77 BY 2\n", "\"C77\" not recognized as a component"},
      {"  MUL TC OF C7 BY NOSUCH\n", "\"NOSUCH\" not recognized as a variable"},
  };
  for (const Case& c : cases) {
    // Each fault is found while reading, so its message is sought in readingConsole.
    ModifierRun run(c.block);
    EXPECT_GE(run.input.counts.errors, 1) << c.block;
    EXPECT_NE(run.readingConsole.find(c.message), std::string::npos) << run.readingConsole;
  }
}

TEST(CharzModifier, BIPsStaySymmetric) {
  // The second line's range C1 - C9 includes C8 itself, whose diagonal still stays 0.
  ModifierRun run("  REP BIP OF C1 WITH C7 BY 0.05\n  REP BIPS C8 WITH C1 - C9 BY 0.02\n");
  EXPECT_EQ(run.bip(0, 1), 0.05);
  EXPECT_EQ(run.bip(1, 0), 0.05);
  for (int j : {0, 1, 3}) {
    EXPECT_EQ(run.bip(2, j), 0.02) << j;
    EXPECT_EQ(run.bip(j, 2), 0.02) << j;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(run.bip(i, i), 0.0);
  EXPECT_EQ(run.bip(1, 3), 0.0);  // never given: 0 after completion
  EXPECT_NE(run.output().find("UPDATE: Replacing BIPs of C8 with C1 - C9 by 0.02  "),
            std::string::npos)
      << run.output();
}

TEST(CharzModifier, MultiplyingMissingBIPsFailsPerPair) {
  // The deck has no BIP table, so both pairs in C7 TO C8 are undefined, and each gives its own
  // warning during evaluation.
  ModifierRun run("  MUL BIP OF C1 WITH C7 TO C8 BY 2\n");
  const std::string console = run.console();
  EXPECT_EQ(run.input.counts.warnings, 2) << console;
  EXPECT_NE(console.find("WARNING: Could not multiply BIP of C1 with C7 by 2  "), std::string::npos) << console;
  EXPECT_NE(console.find("WARNING: Could not multiply BIP of C1 with C8 by 2  "), std::string::npos);
  EXPECT_NE(console.find("The initial value was undefined."), std::string::npos);
}

TEST(CharzModifier, ChuehPrausnitz) {
  // c = Vc^(1/6), with Vc from the given Zc or Vc, or from 0.291 - 0.08 omega.
  auto vc = [](double zc, double tc, double pc) { return zc * R * tc / pc; };
  // C1's volume comes from its Zc, C7's is the given 0.4, and C8's and C9's come from 0.291 - 0.08
  // × omega with omega 0.35 and 0.4.
  const std::vector<double> v = {vc(0.286, 190.56, 45.99e5), 0.4, vc(0.291 - 0.08 * 0.35, 565, 28e5),
                                 vc(0.291 - 0.08 * 0.4, 590, 26e5)};
  const double n = 1.2;
  ModifierRun run("  CHU OF C1 WITH C7 TO C9 BY 1.2\n");
  for (int j = 1; j < 4; ++j) {
    const double ci = std::pow(v[0], 1.0 / 6), cj = std::pow(v[j], 1.0 / 6);
    // With equal volumes the ratio is 1 and the BIP is 0; n raises the ratio to a power before it
    // is subtracted from 1.
    const double expected = 1 - std::pow(2 * ci * cj / (ci * ci + cj * cj), n);
    EXPECT_NEAR(run.bip(0, j), expected, 1e-14) << j;
    EXPECT_EQ(run.bip(j, 0), run.bip(0, j)) << j;
  }
  // Only pairs with C1 are computed; C7-C8 stays unset and reads 0 after completion.
  EXPECT_EQ(run.bip(1, 2), 0.0);

  // An exponent of 0 makes the ratio's power 1, so the BIP becomes 0 and overwrites the 0.3 set
  // before.
  ModifierRun zero("  REP BIP OF C1 WITH C7 BY 0.3\n  CHU C1 WITH C7 BY 0\n");
  EXPECT_EQ(zero.bip(0, 1), 0.0);
  // A component paired with itself has a ratio of 1, so the diagonal stays 0.
  ModifierRun same("  CHU C7 WITH C7 BY 1\n");
  EXPECT_EQ(same.bip(1, 1), 0.0);
}

TEST(CharzModifier, ChuehKeepsPairsOfANonphysicalVolume) {
  // A negative Tc and Vc make C7's critical volume nonphysical, so its pair keeps the 0.3 set
  // first and a warning names C7.
  ModifierRun run(
      "  REP BIP OF C1 WITH C7 BY 0.3\n"
      "  REP TC OF C7 BY -1 K\n"
      "  REP VC OF C7 BY -1 m3/kmol\n"
      "  CHU OF C1 WITH C7 BY 1\n");
  EXPECT_EQ(run.bip(0, 1), 0.3);
  EXPECT_EQ(run.bip(1, 0), 0.3);
  const std::string console = run.console();
  EXPECT_NE(console.find("Binary interaction parameters could not be calculated for C7"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("because its critical volume was nonphysical or indeterminate"),
            std::string::npos);
}
