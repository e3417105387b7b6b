// Gamma fits and models of a mixture's heavy end, read and run as the workspace does, on
// fractions generated from a known distribution by a plain textbook incomplete gamma function
// written here.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "fluid/GammaFitCommands.h"
#include "fluid/GammaParms.h"
#include "fluid/Tank.h"
#include "input/InputHarness.h"
#include "support/DeckRun.h"

namespace {

// Regularised lower incomplete gamma P(a, x): the series below a + 1, else one minus the
// continued fraction of Q (modified Lentz).
double lowerGammaP(double a, double x) {
  // P(a, 0) is 0, and this return also keeps log(0) out of the next line.
  if (x <= 0) return 0;
  // Computes x^a e^-x / Gamma(a) through logarithms, so large a or x do not overflow before the
  // division.
  const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
  if (x < a + 1) {
    // The series is the sum over n of x^n / (a (a+1) ... (a+n)), so each term is the previous one
    // times x / (a+n), starting from 1/a.
    double term = 1 / a, sum = term;
    // Summing stops once a term falls below 1e-17 of the sum, or after 1000 terms.
    for (double n = 1; n < 1000 && std::fabs(term) > 1e-17 * std::fabs(sum); ++n) {
      term *= x / (a + n);
      sum += term;
    }
    return sum * front;
  }
  // tiny replaces any denominator that reaches zero in the Lentz recurrences, so no step divides
  // by zero.
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    // The partial numerators of the continued fraction for Q are -i (i - a).
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-16) break;
  }
  // front * h is Q(a, x), so P is its complement.
  return 1 - front * h;
}

// Fractions of a gamma distribution whose bound is its origin, between the given lower MWs (the
// last open): mole fractions and average MWs.
struct Generated {
  std::vector<double> moles, mws;
};
// beta comes from the full mean, average = origin + alpha * beta. Each fraction's moles are a
// difference of P between its bounds, and its mean MW uses the first moment, alpha * beta *
// P(alpha+1, .). For example, with the true values beta = 160 / 1.5 ≈ 106.7, and the first
// fraction runs from x = 0 to x = 30 / 106.7 ≈ 0.281.
Generated generate(double alpha, double origin, double average, const std::vector<double>& lower) {
  const double beta = (average - origin) / alpha;
  Generated g;
  for (std::size_t k = 0; k < lower.size(); ++k) {
    const double xl = (lower[k] - origin) / beta;
    // The last fraction has no upper MW, so x = 1e6 stands in for the infinite tail.
    const double xh = k + 1 < lower.size() ? (lower[k + 1] - origin) / beta : 1e6;
    const double n = lowerGammaP(alpha, xh) - lowerGammaP(alpha, xl);
    const double moment = lowerGammaP(alpha + 1, xh) - lowerGammaP(alpha + 1, xl);
    g.moles.push_back(n);
    g.mws.push_back(origin + alpha * beta * moment / n);
  }
  return g;
}

// The known distribution every recovery starts from.
constexpr double trueShape = 1.5, trueOrigin = 90, trueAverage = 250;
// The first lower MW equals the origin, so the six fractions cover the whole distribution and
// their moles sum to 1.
const std::vector<double> trueLowerMWs = {90, 120, 150, 190, 250, 350};

// A lowerMW of -1 is used below for a component given without one.
struct ComponentRow {
  const char* name;
  double mw;
  double lowerMW;
  double moles;
};

// Builds the rows in increasing MW, named C7 to C12, from the known distribution.
std::vector<ComponentRow> generatedRows() {
  const Generated g = generate(trueShape, trueOrigin, trueAverage, trueLowerMWs);
  const char* names[] = {"C7", "C8", "C9", "C10", "C11", "C12"};
  std::vector<ComponentRow> specs;
  for (std::size_t k = 0; k < g.moles.size(); ++k)
    specs.push_back({names[k], g.mws[k], trueLowerMWs[k], g.moles[k]});
  return specs;
}

// The mixture the lookup hands out. FitRun sets it and clears it, and a test clears it to make the
// mixture disappear between evaluations.
Tank* testMixture = nullptr;

// Returns an empty PtrTo when no mixture is set or the name differs, which is how an undefined
// mixture is reported.
PtrTo<Tank> findTestMixture(Charz_User&, const std::string& name) {
  if (testMixture && keywordCompare(name, testMixture->name) == 0) return PtrTo<Tank>(testMixture);
  return PtrTo<Tank>();
}

// Combines the command owner with the Fitter. The tests read the residual count, weight sum and
// weighted sum of squares through the Fitter side, and evaluate does nothing here.
struct Owner : Charz_User, Fitter {
  void evaluate(Writer&, ErrorList&, int) override {}
};

// A characterisation and its mixture OIL made in C++, then the deck read as the workspace reads
// it and evaluated on demand.
struct FitRun {
  // The globals gammaParms and conserveMass are reset first. Then the characterization PLUS and
  // the mixture OIL on it are built, and the lookup is installed. All of this happens before the
  // deck is read, because FIT and MOD resolve the mixture and components while reading.
  FitRun(const std::vector<ComponentRow>& specs, const std::string& deck) {
    gammaParms = GammaParms();
    conserveMass = 0;
    Charzation c("PLUS", 0);
    for (const ComponentRow& s : specs) {
      Compnent k;
      k.name.assign(s.name);
      k.mw = s.mw;
      k.lowerMW = s.lowerMW;
      c.addComponent(k);
    }
    owner.newCharacterization(c);
    mixture = std::make_unique<Tank>("OIL", owner.current);
    for (std::size_t i = 0; i < specs.size(); ++i)
      mixture->setComponentMoles(static_cast<int>(i), specs[i].moles);
    testMixture = mixture.get();
    gammaMixtureLookup = &findTestMixture;

    input = std::make_unique<inputtest::Input>(deck);
    owner.immediate = false;
    owner.readCommands(*input->reader);
    readingConsole = input->consoleText.str();
    // The console is cleared after its reading text is kept, so console() shows only what an
    // evaluation printed.
    input->consoleText.str("");
  }
  // Puts every global back, so the next test starts clean and the lookup never points at a
  // destroyed Tank.
  ~FitRun() {
    testMixture = nullptr;
    gammaMixtureLookup = nullptr;
    gammaParms = GammaParms();
    conserveMass = 0;
  }
  // Output and console are cleared first, so each evaluation's text can be checked alone. Reset
  // then restores defaults before the recorded commands run.
  void evaluate() {
    input->outputText.str("");
    input->consoleText.str("");
    owner.resetCommands(input->writer);
    owner.executeCommands(input->writer);
  }
  std::string output() const { return input->outputText.str(); }
  std::string console() const { return input->consoleText.str(); }

  Owner owner;
  std::unique_ptr<Tank> mixture;
  std::unique_ptr<inputtest::Input> input;
  std::string readingConsole;
};

// The bound below the first fraction's MW needs a range wider than the default multipliers.
const std::string wideBound = "GAMMA\n  BOUND 95 80 100\n";

// Only a whole-line match counts, so a phrase inside a longer line does not pass.
bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : mlvtest::lines(text))
    if (l == line) return true;
  return false;
}

}  // namespace

// Every fit kind and conservation basis must land on the generating shape, average and origin.
// BOUND is given in MWs here, so values[2] comes back as 90, while the ORIGIN multiplier stays 1.
TEST(GammaFit, RecoversTheGeneratingDistribution) {
  struct Case {
    const char* command;
    const char* conserve;
  } cases[] = {
      {"FIT OIL C7 AM", ""},        {"FIT OIL C7", ""},           {"FIT OIL C7 LOGAM", ""},
      {"FIT OIL C7 AM", "CONS MASS\n"}, {"FIT OIL C7 MW", "CONS MASS\n"},
  };
  for (const Case& c : cases) {
    // The first END closes the FIT sub-block and the second closes GAMMA.
    FitRun run(generatedRows(), std::string(c.conserve) + wideBound + "  " + c.command + "\nEND\nEND\n");
    run.evaluate();
    EXPECT_NEAR(gammaParms.values[0], trueShape, 1e-4) << c.command << c.conserve;
    EXPECT_NEAR(gammaParms.values[1], trueAverage, 1e-3) << c.command << c.conserve;
    EXPECT_NEAR(gammaParms.values[2], trueOrigin, 1e-3) << c.command << c.conserve;
    EXPECT_EQ(gammaParms.values[3], 1.0) << c.command;
    EXPECT_NE(run.output().find("     RMS % Error ....... :      0.000\n"), std::string::npos)
        << run.output();
    EXPECT_EQ(run.input->counts.warnings + run.input->counts.errors, 0) << run.console();
  }
}

// A model runs no iterations. AVE 1.0 gives 1.0 x 250, the mean of the generated rows, and BOUND
// 0.8 gives 0.8 x C7's MW.
TEST(GammaFit, ModelEvaluatesOnceAndStoresMolecularWeights) {
  // Multipliers in, molecular weights out: average 1.0 x 250 and bound 0.8 x the first MW.
  const std::vector<ComponentRow> specs = generatedRows();
  FitRun run(specs, "GAMMA\n  SHAPE 1.5\n  AVE 1.0\n  BOUND 0.8\n  MOD OIL C7 AM\nEND\nEND\n");
  run.evaluate();
  EXPECT_NE(run.output().find("Number of Iterations ...... :    0           RMS % Error"),
            std::string::npos)
      << run.output();
  EXPECT_DOUBLE_EQ(gammaParms.values[0], 1.5);
  EXPECT_NEAR(gammaParms.values[1], trueAverage, 1e-9);
  EXPECT_NEAR(gammaParms.values[2], 0.8 * specs[0].mw, 1e-9);
  EXPECT_EQ(gammaParms.values[3], 1.0);
  EXPECT_NE(run.output().find("Gamma Distribution 1: Model of OIL Moles\n"
                              "========================================\n"),
            std::string::npos);
}

TEST(GammaFit, FractionsOutOfOrderAreReportedSorted) {
  std::vector<ComponentRow> specs = generatedRows();
  // The rows are given out of MW order, but the report must list them from C7 to C12.
  std::swap(specs[1], specs[3]);  // C7 C10 C9 C8 C11 C12
  FitRun run(specs, wideBound + "  FIT OIL C7 AM\nEND\nEND\n");
  run.evaluate();
  const std::string out = run.output();
  std::size_t previous = 0;
  // The trailing spaces keep "C1" from matching inside "C10" and the other longer names.
  for (const char* name : {"C7   ", "C8   ", "C9   ", "C10  ", "C11  ", "C12  "}) {
    const std::size_t at = out.find(std::string("\n") + name);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
  EXPECT_NEAR(gammaParms.values[0], trueShape, 1e-4);
}

TEST(GammaFit, ReplacementKeepsTheTotalAndTakesTheDistribution) {
  // A light component stays; the measured heavy amounts are perturbed, so the fit misses them
  // and replacement has something to change.
  std::vector<ComponentRow> specs = generatedRows();
  // A light component without a lower MW, placed ahead of the heavy ones, must come through
  // replacement unchanged.
  specs.insert(specs.begin(), ComponentRow{"C1", 16.043, -1, 0.5});
  const double factors[] = {1.0, 1.05, 0.95, 1.02, 0.97, 1.01};
  double heavy = 0;
  // heavy sums the perturbed heavy amounts, which is the total that replacement must keep.
  for (int k = 0; k < 6; ++k) heavy += specs[static_cast<std::size_t>(k + 1)].moles *= factors[k];
  FitRun run(specs, wideBound + "  FIT OIL C7 AM\n    REP C7\n  END\nEND\n");
  run.evaluate();

  const Tank& t = *run.mixture;
  EXPECT_DOUBLE_EQ(t.moles[0], 0.5);
  // The fitted distribution between the given lower MWs, its first interval from the bound.
  const double alpha = gammaParms.values[0], average = gammaParms.values[1];
  const double bound = gammaParms.values[2];
  std::vector<double> lower = trueLowerMWs;
  // The expectation treats the fitted bound as the distribution's origin and starts the first
  // interval there.
  lower[0] = bound;
  const Generated g = generate(alpha, bound, average, lower);
  double sum = 0;
  for (int k = 0; k < 6; ++k) {
    // Each replaced amount is the kept heavy total times the fitted share of that interval.
    EXPECT_NEAR(t.moles[k + 1], heavy * g.moles[static_cast<std::size_t>(k)], 1e-9) << k;
    sum += t.moles[k + 1];
  }
  EXPECT_NEAR(sum, heavy, 1e-12);
  EXPECT_NEAR(t.totalMoles, heavy + 0.5, 1e-12);
}

TEST(GammaFit, NoReplacementWithoutREP) {
  std::vector<ComponentRow> specs = generatedRows();
  // The data no longer lies on a gamma curve, yet without REP every amount must stay exactly as
  // given.
  specs[2].moles *= 1.1;
  FitRun run(specs, wideBound + "  FIT OIL C7 AM\nEND\nEND\n");
  run.evaluate();
  for (std::size_t k = 0; k < specs.size(); ++k)
    EXPECT_EQ(run.mixture->moles[k], specs[k].moles) << k;
}

// The average counts only once it has a weight. "WT TOT 3" and "WT AVE 3" must give the same
// regression input and the same report, and reports keeps both for that comparison.
TEST(GammaFit, WeightsReachTheRegression) {
  // Six fractions of weight 1 each, the average of weight 0 (no observation), then WT 2 doubles
  // every weight the regression sees; WT TOT and WT AVE add the average alike.
  struct Case {
    const char* block;
    std::size_t observations;
    double weightSum;
  } cases[] = {
      {"", 6, 6},
      {"    WT 2\n", 6, 24},
      {"    WT TOT 3\n", 7, 15},
      {"    WT AVE 3\n", 7, 15},
      {"    WT AVERAGE\n", 7, 7},
      {"    WT C9 0\n", 5, 5},
      {"    IGN C11\n", 4, 4},  // unfitted fractions without a weight add nothing
      {"    IGN C11\n    WT C12 0.5\n", 5, 4.25},
  };
  std::string reports[2];
  for (const Case& c : cases) {
    FitRun run(generatedRows(), wideBound + "  FIT OIL C7 AM\n" + c.block + "  END\nEND\n");
    run.evaluate();
    // These are the observations the regression saw: one per fitted fraction, plus one when the
    // average is weighted.
    EXPECT_EQ(run.owner.residualCount(), c.observations) << c.block;
    EXPECT_DOUBLE_EQ(run.owner.weightSum(), c.weightSum) << c.block;
    // The fit recovers the generating distribution, so every observation is near 0 [percent].
    EXPECT_NEAR(run.owner.weightedSumOfSquares(), 0.0, 1e-8) << c.block;
    if (std::string(c.block).find("WT TOT 3") != std::string::npos) reports[0] = run.output();
    if (std::string(c.block).find("WT AVE 3") != std::string::npos) reports[1] = run.output();
  }
  EXPECT_EQ(reports[0], reports[1]);
}

TEST(GammaFit, MessagesOfTheFit) {
  struct Case {
    const char* what;
    std::vector<ComponentRow> specs;
    const char* deck;
    const char* line;  // a line of the box
    bool fatal;
  };
  const std::vector<ComponentRow> good = generatedRows();
  // Each copy carries exactly one defect in otherwise generated rows.
  std::vector<ComponentRow> noMW = good, overlap = good, inverted = good, empty = good, negative = good,
                    missingLower = good;
  noMW[3].mw = 0;
  // 100 lies below C7's MW, which falls between 90 and 120, so the two fractions overlap.
  overlap[1].lowerMW = 100;   // below C7's MW
  // 140 lies above C8's own MW, which falls between 120 and 150.
  inverted[1].lowerMW = 140;  // above C8's own MW
  for (ComponentRow& s : empty) s.moles = 0;
  negative[5].moles = -0.01;
  missingLower[2].lowerMW = -1;
  const std::string fit = wideBound + "  FIT OIL C7 AM\nEND\nEND\n";
  const Case cases[] = {
      {"no MW", noMW, fit.c_str(), "C10 did not have a valid molecular weight.", true},
      {"overlap", overlap, fit.c_str(), "The MWs and lower MWs of C7 and C8 are inconsistent.", true},
      {"inverted", inverted, fit.c_str(), "The MW and lower MW of C8 are inconsistent.", true},
      {"empty", empty, fit.c_str(),
       "An empty distribution was specified; the Gamma fit was indeterminate.", true},
      {"negative", negative, fit.c_str(),
       "The input mixture held negative component amounts, which were reset to zero.", false},
      {"missing lower MW", missingLower, fit.c_str(),
       "For better results, C9's lower MW should have been specified.", false},
  };
  for (const Case& c : cases) {
    FitRun run(c.specs, c.deck);
    // Fatal cases end the evaluation with a FatalError. The others only warn and let it finish.
    if (c.fatal) {
      EXPECT_THROW(run.evaluate(), FatalError) << c.what;
      EXPECT_NE(run.console().find("FATAL ERROR: Unable to perform Gamma fitting of OIL"),
                std::string::npos)
          << c.what << "\n" << run.console();
    } else {
      run.evaluate();
      EXPECT_NE(run.console().find("WARNING: "), std::string::npos) << c.what;
    }
    EXPECT_TRUE(hasLine(run.console(), c.line)) << c.what << "\n" << run.console();
    EXPECT_TRUE(hasLine(run.console(),
                        "Problem for keyword \"FIT\" (line 3, column 3, standard input)."))
        << c.what << "\n" << run.console();
  }
}

TEST(GammaFit, EmptyDistributionZeroesTheReplacedComponents) {
  std::vector<ComponentRow> specs = generatedRows();
  for (ComponentRow& s : specs) s.moles = 0;
  // Only C11 holds moles, and IGN C8 leaves it unfitted. The fit throws, but the replaced
  // components have already been set to zero by then.
  specs[4].moles = 1;  // C11 alone, but ignored from C8 on: nothing fitted
  FitRun run(specs, wideBound + "  FIT OIL C7 AM\n    IGN C8\n    REP C10\n  END\nEND\n");
  EXPECT_THROW(run.evaluate(), FatalError);
  EXPECT_EQ(run.mixture->moles[4], 0.0);
  EXPECT_EQ(run.mixture->totalMoles, 0.0);
}

TEST(GammaFit, ReadingErrors) {
  struct Case {
    const char* deck;
    std::vector<std::string> box;
  } cases[] = {
      {"GAMMA\n  FIT GAS C7\nEND\n",
       {"######  ERROR: Undefined mixture \"GAS\"  ######",
        "Problem for keyword \"FIT\" (line 2, column 3, standard input)."}},
      {"GAMMA\n  MOD OIL C77 AM\nEND\n",
       {"######  ERROR: Component \"C77\" is undefined for mixture \"OIL\"  ######",
        "Problem for keyword \"MOD\" (line 2, column 3, standard input).",
        "A component of characterization \"PLUS\" is required here."}},
      {"GAMMA\n  FIT OIL C7\n    IGN C99\n",
       {"######  ERROR: Component \"C99\" is undefined for mixture \"OIL\"  ######",
        "Problem for keyword \"IGN\" (line 3, column 5, standard input).",
        "A component of characterization \"PLUS\" is required here."}},
      {"GAMMA\n  FIT OIL C7\n    WT MEAN 2\n",
       {"######  ERROR: Component \"MEAN\" is undefined for mixture \"OIL\"  ######",
        "Problem for keyword \"WT\" (line 3, column 5, standard input).",
        "A component of characterization \"PLUS\", or else",
        "one of the options, \"AVERAGE\" or \"TOTAL\", is required here."}},
  };
  for (const Case& c : cases) {
    FitRun run(generatedRows(), c.deck);
    EXPECT_EQ(run.input->counts.errors, 1) << c.deck;
    const std::vector<std::string> lines = mlvtest::lines(run.readingConsole);
    bool found = false;
    // The box lines must appear one after another, so a window of the box's length slides over the
    // console.
    for (std::size_t i = 0; i + c.box.size() <= lines.size() && !found; ++i)
      found = std::equal(c.box.begin(), c.box.end(), lines.begin() + static_cast<long>(i));
    EXPECT_TRUE(found) << c.deck << "\n" << run.readingConsole;
  }
  // An undefined mixture makes the command do nothing when it executes.
  FitRun run(generatedRows(), "GAMMA\n  FIT GAS C7\nEND\n");
  run.evaluate();
  EXPECT_EQ(run.output().find("Gamma Distribution"), std::string::npos);
}

TEST(GammaFit, ChangedObservationCountStopsTheRunCleanly) {
  // The regression moves C9 below C8: the fractions from C8 on shrink from five to four.
  FitRun run(generatedRows(), "GAMMA\n  MOD OIL C8 AM\nEND\nEND\n");
  run.evaluate();
  // C9 now has MW 125 with lower MW 95, below C8's MW. It sorts ahead of C8, so the fractions from
  // C8 on drop from five to four.
  run.owner.current->components[2].mw = 125;
  run.owner.current->components[2].lowerMW = 95;
  try {
    run.evaluate();
    FAIL() << "the run went on";
  } catch (const FatalError&) {
  }
  const std::vector<std::string> expected = {
      "######  FATAL ERROR: Unable to perform Gamma modeling of OIL  ######",
      "Problem for keyword \"MOD\" (line 2, column 3, standard input).",
      "The MW ordering of components was altered through regression,",
      "illegally altering the number of Gamma fractions to be modeled."};
  const std::vector<std::string> lines = mlvtest::lines(run.console());
  bool found = false;
  for (std::size_t i = 0; i + expected.size() <= lines.size() && !found; ++i)
    found = std::equal(expected.begin(), expected.end(), lines.begin() + static_cast<long>(i));
  EXPECT_TRUE(found) << run.console();
}

// The mixture is reset onto a characterization of two components after reading. Execution then
// reports one error and gives the regression no observations, instead of stopping the run.
TEST(GammaFit, MixtureWithOtherComponentsAtExecutionIsAnError) {
  // Read against six components; at execution the mixture belongs to a characterisation of two.
  FitRun run(generatedRows(), "GAMMA\n  FIT OIL C12\n    WT C12 2\nEND\nEND\n");
  Charzation other("LIGHT", 0);
  for (const char* name : {"C1", "C2"}) {
    Compnent k;
    k.name.assign(name);
    k.mw = 30;
    other.addComponent(k);
  }
  run.mixture->reset(&other);
  run.evaluate();
  EXPECT_EQ(run.input->counts.errors, 1);
  EXPECT_TRUE(hasLine(run.console(),
                      "The components of mixture \"OIL\" are no longer those the command was read with;"))
      << run.console();
  EXPECT_EQ(run.owner.residualCount(), 0u);
}

// The numbering restarts at 1 in each evaluation. FIT with AM is titled Moles, and MOD with no
// kind is titled MWs.
TEST(GammaFit, FitsAreNumberedInEveryEvaluation) {
  FitRun run(generatedRows(), wideBound + "  FIT OIL C7 AM\n  END\n  MOD OIL C7\n  END\nEND\n");
  for (int evaluation = 0; evaluation < 2; ++evaluation) {
    run.evaluate();
    const std::string out = run.output();
    EXPECT_NE(out.find("Gamma Distribution 1: Fit of OIL Moles\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Gamma Distribution 2: Model of OIL MWs\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Gamma Distribution 3"), std::string::npos);
  }
}

TEST(GammaFit, ConserveSwitchFollowsInputOrder) {
  // A command before CONS MASS sees moles, one after it mass, and every evaluation starts again
  // from moles.
  struct Probe : Command {
    // Records the value of conserveMass at the moment it executes.
    Probe() : Command("PROBE", "", 1, 1) {}
    void readArguments(Reader&, std::string&) override {}
    void execute(Writer&) override { seen.push_back(conserveMass); }
    std::vector<int> seen;
  };
  FitRun run(generatedRows(), "");
  DynPtr<Command> before(new Probe), after(new Probe);
  run.owner.queueCommand(before);
  // Reads three CONS commands, showing that MASSES is taken like MASS. With before already queued,
  // there are four commands.
  inputtest::Input cons("CONS MASS\nCONS MOLES\nCONS MASSES\n");
  run.owner.readCommands(*cons.reader);
  auto& commands = run.owner.commands;
  ASSERT_EQ(commands.size(), 4U);
  // after goes between MASS and MOLES
  commands = {commands[0], commands[1], after, commands[2], commands[3]};
  run.evaluate();
  EXPECT_EQ(conserveMass, 1);
  // before sees 0 again in the second evaluation, so the reset put conserveMass back to moles.
  run.evaluate();
  const std::vector<int> expectBefore = {0, 0}, expectAfter = {1, 1};
  EXPECT_EQ(static_cast<Probe&>(*before).seen, expectBefore);
  EXPECT_EQ(static_cast<Probe&>(*after).seen, expectAfter);

  inputtest::Input bad("CONS VOLUME\n");
  run.owner.readCommands(*bad.reader);
  EXPECT_EQ(bad.counts.errors, 1);
  EXPECT_NE(bad.consoleText.str().find("Keyword \"VOLUME\" not recognized in current context"),
            std::string::npos);
}

TEST(GammaFit, PlotKindsAndBlockEnd) {
  // PLOT without a kind asks for log moles and leaves the next word on its line to the block.
  FitRun run(generatedRows(),
             "GAMMA\n  FIT OIL C7\n    PLOT IGN C11\n    PLOT MASS\n    PLOT LOGMASS\n  END\n"
             "  SHAPE 2\nEND\n");
  EXPECT_EQ(run.input->counts.errors, 0) << run.readingConsole;
  const Command& gamma = *run.owner.commands.at(0);
  const auto* fitCommand = dynamic_cast<const GammaFitCommand*>(gamma.commands.at(0).get());
  ASSERT_NE(fitCommand, nullptr);
  // PLOT without a kind gives 2 (log moles) and leaves IGN C11 to the FIT block. MASS gives 1 and
  // LOGMASS gives 3. ignoreComponent 4 is C11's index.
  const std::vector<unsigned> kinds = {2, 1, 3};
  EXPECT_EQ(fitCommand->data.plotKinds, kinds);
  EXPECT_EQ(fitCommand->data.ignoreComponent, 4);
  EXPECT_EQ(gamma.commands.size(), 2u);  // SHAPE belongs to the GAMMA block again
}

TEST(GammaFit, MixtureMissingInALaterEvaluationStopsTheRunCleanly) {
  FitRun run(generatedRows(), wideBound + "  FIT OIL C7 AM\nEND\nEND\n");
  run.evaluate();
  // The lookup now returns nothing, so the next evaluation finds no OIL and must throw FatalError.
  testMixture = nullptr;
  EXPECT_THROW(run.evaluate(), FatalError);
  const std::vector<std::string> lines = mlvtest::lines(run.console());
  const std::vector<std::string> expected = {
      "######  FATAL ERROR: Unable to perform Gamma fitting of OIL  ######",
      "Problem for keyword \"FIT\" (line 3, column 3, standard input).",
      "Mixture \"OIL\" was not defined in this evaluation, illegally altering",
      "the number of Gamma fractions to be fit."};
  bool found = false;
  for (std::size_t i = 0; i + expected.size() <= lines.size() && !found; ++i)
    found = std::equal(expected.begin(), expected.end(), lines.begin() + static_cast<long>(i));
  EXPECT_TRUE(found) << run.console();
}
