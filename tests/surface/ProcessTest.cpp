// Processes read and run in the workspace's evaluation: a two-stage train against the textbook
// flash chained in the test, the default routes and products, the description table, a stage
// that receives no flow, APPLY PROC's hand-over to the workspace's cell, and the failures of a
// product's mixing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "eos/FlashSupport.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "surface/ProcessCommands.h"
#include "workspace/LabDeck.h"

using namespace wstest;

namespace {

TEST(ProcessKeywords, EveryFormIsRegistered) {
  EXPECT_NE(EOSLab::ensureKeywordRegistry().find("PROCESS"), nullptr);
  EXPECT_NE(ApplyCommand::ensureKeywordRegistry().find("PROC"), nullptr);
  for (const char* form : {"STAGE", "PRODUCT"})
    EXPECT_NE(Process::ensureKeywordRegistry().find(form), nullptr) << form;
  EXPECT_EQ(Process::ensureKeywordRegistry().find("STAGES"), nullptr);
  EXPECT_NE(SepStage::ensureKeywordRegistry().find("SEP"), nullptr);
  EXPECT_NE(SepStage::ensureKeywordRegistry().find("SEPARATOR"), nullptr);
  EXPECT_NE(Stage::ensureKeywordRegistry().find("FEED"), nullptr);
}

std::string numbers(const std::vector<double>& values) {
  std::ostringstream text;
  text.precision(17);
  for (double v : values) text << " " << v;
  return text.str();
}

struct ProcessDeck : LabDeck {
  Process& process(const std::string& name = "P") {
    Process* found = lab.findProcess(name);
    if (!found) throw std::runtime_error("no process " + name);
    return *found;
  }
  std::vector<std::string> problems() const {
    std::vector<std::string> texts;
    for (const auto& m : lab.problemMessages.messages) texts.push_back(m->text);
    return texts;
  }
};

// |a - b| <= max(rtol * max(|a|, |b|), atol).
bool near(double a, double b, double rtol, double atol) {
  return std::fabs(a - b) <= std::max(rtol * std::max(std::fabs(a), std::fabs(b)), atol);
}

std::vector<double> molesOf(const Tank& tank) { return {tank.moles, tank.moles + tank.count}; }

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tol, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(near(actual[i], expected[i], tol, 1e-14))
        << what << " " << i << ": " << actual[i] << " against " << expected[i];
}

// ---------------------------------------------------------------------------------------------
// The material balance of a two-stage train with its default products.

TEST_F(ProcessDeck, TwoStageTrainAgainstTheTextbookFlashChain) {
  namespace tb = eostest::textbook;
  const flashtest::FluidSpec fluidSpec = flashtest::volatileOil();
  install(*flashtest::makeCharacterization(fluidSpec));
  const double T1 = 320, P1 = 40e5, T2 = 330, P2 = 2e5;
  read("MIX FEED" + numbers(fluidSpec.z) +
       "\nTEMP 320 K\nPRES 40 bar\nSEP S1\nEND\n"
       "TEMP 330 K\nPRES 2 bar\nSEP S2\nEND\n"
       "PROC P\n  STAGE 1\n    SEP S1\n  STAGE 2\n    SEP S2\nEND\n"
       "TEMP 380 K\nPRES 300 bar\nAPPLY PROC P\n");
  evaluate();
  ASSERT_EQ(streams.counts.errors, 0) << report();
  Process& p = process();

  // The chain: stage 1 flashes the inlet, stage 2 its liquid, the oil is stage 2's liquid and
  // the gas the vapours of both, flashed at stage 2's conditions.
  const flashtest::TextbookResult s1 = flashtest::textbookFlash(fluidSpec, T1, P1);
  ASSERT_TRUE(s1.split);
  flashtest::FluidSpec spec2 = fluidSpec;
  spec2.z = s1.x;
  const flashtest::TextbookResult s2 = flashtest::textbookFlash(spec2, T2, P2);
  ASSERT_TRUE(s2.split);
  const std::size_t n = fluidSpec.z.size();
  const double L1 = 1 - s1.V;
  const double oilMoles = L1 * (1 - s2.V), gasMoles = s1.V + L1 * s2.V;
  std::vector<double> gas(n);
  for (std::size_t i = 0; i < n; ++i) gas[i] = (s1.V * s1.y[i] + L1 * s2.V * s2.y[i]) / gasMoles;
  // The gas product must be one phase at stage 2's conditions for its density to be one Z's.
  ASSERT_GE(flashtest::textbookMinimumTpd(fluidSpec, gas, T2, P2), -1e-9);

  const SepStage& one = *p.stages[0];
  const SepStage& two = *p.stages[1];
  EXPECT_EQ(one.cell.feedAmount, 1.0);
  EXPECT_TRUE(near(one.cell.vapour.fraction, s1.V, 1e-8, 0));
  expectNear(molesOf(one.liquid), s1.x, 1e-8, "stage 1 liquid");
  expectNear(molesOf(one.vapor), s1.y, 1e-8, "stage 1 vapour");
  EXPECT_TRUE(near(two.cell.feedAmount, L1, 1e-8, 0));
  expectNear(molesOf(two.feed), s1.x, 1e-8, "stage 2 feed");
  EXPECT_TRUE(near(two.cell.vapour.fraction, s2.V, 1e-8, 0));
  expectNear(molesOf(two.liquid), s2.x, 1e-8, "stage 2 liquid");
  expectNear(molesOf(two.vapor), s2.y, 1e-8, "stage 2 vapour");

  struct Expected {
    const char* name;
    double moles;
    std::vector<double> composition;
  };
  const Expected expected[] = {{"Oil", oilMoles, s2.x}, {"Gas", gasMoles, gas}};
  std::vector<double> balance(n, 0.0);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const PtrTo<OutStage> product = p.findProduct(e.name);
    ASSERT_TRUE(product);
    std::vector<double> composition;
    double moles, molarMass, density;
    Quantity T, P;
    product->compute(composition, moles, molarMass, density, T, P);
    EXPECT_TRUE(near(moles, e.moles, 1e-8, 0)) << moles << " against " << e.moles;
    expectNear(composition, e.composition, 1e-8, "composition");
    double mw = 0;
    for (std::size_t i = 0; i < n; ++i) mw += e.composition[i] * fluidSpec.components[i].mw;
    EXPECT_TRUE(near(molarMass, mw, 1e-8, 0)) << molarMass << " against " << mw;
    EXPECT_TRUE(near(T.value, T2, 1e-15, 0));
    EXPECT_TRUE(near(P.value, P2, 1e-15, 0));
    const tb::Model m = tb::model(eostest::Kind::PR79);
    const double Z =
        tb::solve(m, tb::parameters(m, fluidSpec.components, T2), e.composition, T2, P2).z;
    const double rho = mw * P2 / (Z * T2 * 8314.46261815324);
    EXPECT_TRUE(near(density, rho, 1e-8, 0)) << density << " against " << rho;
    for (std::size_t i = 0; i < n; ++i) balance[i] += moles * composition[i];
  }
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(balance[i], fluidSpec.z[i], 1e-12) << i;
}

// ---------------------------------------------------------------------------------------------
// Routes and products as read.

// "<name>: <source> <liq> <vap>, ..." for every stage and product.
std::vector<std::string> routeSummary(const Process& p) {
  std::vector<std::string> lines;
  auto add = [&](const Stage& s) {
    std::ostringstream line;
    line << s.name << ":";
    const char* separator = " ";
    for (const DynPtr<StgAmts>& r : s.routes) {
      line << separator << (r->from ? r->from->name : std::string("inlet")) << " " << r->liq << " "
           << r->vap;
      separator = ", ";
    }
    lines.push_back(line.str());
  };
  for (const DynPtr<SepStage>& s : p.stages) add(*s);
  for (const DynPtr<OutStage>& s : p.products) add(*s);
  return lines;
}

TEST_F(ProcessDeck, DefaultRoutesAndProducts) {
  struct Case {
    const char* block;
    std::vector<std::string> routes;
  };
  const Case cases[] = {
      {"", {"Oil: inlet 1 0", "Gas: inlet 0 1"}},
      {"STAGE 1\n SEP S\nSTAGE 2\n SEP S\n",
       {"1: inlet 1 1", "2: 1 1 0", "Oil: 2 1 0", "Gas: 1 0 1, 2 0 1"}},
      {"STAGE 1\n SEP S\nSTAGE 2\n SEP S\n FEED 1 VAP\n",
       {"1: inlet 1 1", "2: 1 0 1", "Oil: 1 1 0", "Gas: 2 0 1"}},
      {"STAGE 1\n SEP S\nPROD oil\n FEED 1 LIQ 0.5\n",
       {"1: inlet 1 1", "oil: 1 0.5 0", "Gas: 1 0 1"}},
      {"STAGE 1\n SEP S\nPROD OILY\n FEED 1 LIQ 0.5\n",
       {"1: inlet 1 1", "OILY: 1 0.5 0", "Oil: inlet 1 0", "Gas: 1 0 1"}},
      {"STAGE 1\n SEP S\n FEED IN LIQ\n FEED in VAP 0.5\n FEED INLET ALL 0.25\n",
       {"1: inlet 1 0, inlet 0 0.5, inlet 0.25 0.25", "Oil: 1 1 0", "Gas: 1 0 1"}},
      // Both fractions 0: no route, so the default one.
      {"STAGE 1\n SEP S\n FEED IN ALL 0\n", {"1: inlet 1 1", "Oil: 1 1 0", "Gas: 1 0 1"}},
      {"STAGE 1\n SEP S\nSTAGE 2\n SEP S\n FEED 1 LIQ 0\n FEED 1 GAS\n",
       {"1: inlet 1 1", "2: 1 0 1", "Oil: 1 1 0", "Gas: 2 0 1"}},
  };
  install(libraryCharacterization({"C1", "C3"}));
  read("SEP S\nEND\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    read(std::string("PROC P\n") + c.block + "END\n");
    EXPECT_EQ(routeSummary(process()), c.routes);
  }
  EXPECT_EQ(streams.counts.errors, 0) << report();
}

// A FEED block ends at END, and the stage block goes on after it.
TEST_F(ProcessDeck, AnEndAfterFeedLinesEndsOnlyTheFeedBlock) {
  install(libraryCharacterization({"C1", "C3"}));
  read("SEP S\nEND\nSEP T\nEND\n"
       "PROC P\n STAGE 1\n  FEED IN\n  END\n  SEP S\n  SEP T\n STAGE 2\n  SEP S\nEND\n");
  Process& p = process();
  ASSERT_EQ(p.stages.size(), 2u);
  EXPECT_EQ(p.stages[0]->separator, lab.findSeparator("T"));  // the later line decides
  EXPECT_EQ(routeSummary(p).front(), "1: inlet 1 1");
  // Two routes from one stage are one source; the inlet and a stage are two.
  EXPECT_TRUE(p.findProduct("Gas")->hasSingleSource() == false);
  read("PROC Q\n STAGE 1\n  SEP S\n PROD X\n  FEED 1 LIQ\n  FEED 1 GAS\nEND\n"
       "PROC R\n STAGE 1\n  SEP S\n PROD X\n  FEED 1 LIQ\n  FEED IN GAS\nEND\n");
  EXPECT_TRUE(process("Q").findProduct("X")->hasSingleSource());
  EXPECT_FALSE(process("R").findProduct("X")->hasSingleSource());
  EXPECT_EQ(streams.counts.errors, 0) << report();
}

// ---------------------------------------------------------------------------------------------
// The description table.

// The line of the three strings, each of the first two padded to its column's width.
std::string row(const std::string& a, const std::string& b, const std::string& c,
                std::size_t width0, std::size_t width1) {
  return a + std::string(width0 - a.size(), ' ') + b + std::string(width1 - b.size(), ' ') + c;
}

TEST_F(ProcessDeck, DescriptionLines) {
  install(libraryCharacterization({"C1", "C3"}));
  read("SEP SEP1\nEND\n"
       "PROC P\n STAGE 1\n  SEP SEP1\n"
       " STAGE 2\n  SEP SEP1\n  FEED 1 LIQ\n  FEED 1 VAP 0.25\n"
       " STAGE 3\n  SEP SEP1\n  FEED 1 ALL 0.5\n  FEED 2 LIQ\n  FEED 2 VAP 1e-7\nEND\n");
  evaluate();
  const std::string text = report();
  const std::string lib = "; Characterization \"LIB\"";
  const std::string inlet = "; Characterization  *";
  // Column widths: the longest first string is "Product:", the longest second "Feed Incoming
  // Total"; both + 2.
  const std::size_t w0 = std::string("Product:").size() + 2;
  const std::size_t w1 = std::string("Feed Incoming Total").size() + 2;
  const std::string expected =
      "Process \"P\"\n"
      "===========\n\n" +
      row("Stage 1:", "Separator SEP1", lib, w0, w1) + "\n" +
      row("", "Feed Incoming Total", inlet, w0, w1) + "\n\n" +
      row("Stage 2:", "Separator SEP1", lib, w0, w1) + "\n" +
      row("", "Feed 1 Liquid", lib, w0, w1) + "\n" + row("", "Feed 1 Vapor 0.25", lib, w0, w1) +
      "\n\n" + row("Stage 3:", "Separator SEP1", lib, w0, w1) + "\n" +
      row("", "Feed 1 Total 0.5", lib, w0, w1) + "\n" +
      // A fraction of 1 prints no number; 1e-7 in exponent form.
      row("", "Feed 2 Liquid", lib, w0, w1) + "\n" + row("", "Feed 2 Vapor 1e-07", lib, w0, w1) +
      "\n\n" + row("Product:", "Oil", lib, w0, w1) + "\n" + row("", "Feed 3 Liquid", lib, w0, w1) +
      // Stage 2's vapour goes to stage 3: the gas is stage 3's alone.
      "\n\n" + row("Product:", "Gas", lib, w0, w1) + "\n" + row("", "Feed 3 Vapor", lib, w0, w1) +
      "\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(ProcessDeck, AStageNamedTenPutsTheSecondColumnAtTwelve) {
  install(libraryCharacterization({"C1", "C3"}));
  read("SEP S\nEND\nPROC P\n STAGE 10\n  SEP S\nEND\n");
  evaluate();
  const std::string text = report();
  const std::size_t at = text.find("Stage 10:");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at, text.find('\n', at) - at),
            "Stage 10:  Separator S" + std::string(21 - 11, ' ') + "; Characterization \"LIB\"");
  EXPECT_NE(text.find("\n           Feed Incoming Total  ; Characterization  *\n"),
            std::string::npos)
      << text;
}

// Without a characterisation the description still has a text for it.
TEST(ProcessDescription, AMissingCharacterizationHasAText) {
  EXPECT_EQ(Stage::characterizationText(nullptr), "; No fluid characterization");
  Process p("P", nullptr);
  DynPtr<OutStage> product(new OutStage("Oil", &p));
  product->addFeed(nullptr, 1, 0);
  DescriptionRows rows;
  product->describe(rows);
  EXPECT_EQ(Process::formatRows(rows),
            (std::vector<std::string>{
                row("Product:", "Oil", "; No fluid characterization", 10, 22),
                row("", "Feed Incoming Liquid", "; Characterization  *", 10, 22), ""}));
}

// ---------------------------------------------------------------------------------------------
// Runs.

// Stage 1 keeps all of the fluid as liquid; stage 2 takes only its vapour, so it receives no
// flow, and mixes the missing phase's composition at a trace weight instead.
TEST_F(ProcessDeck, AStageThatReceivesNoFlow) {
  install(libraryCharacterization({"C1", "C3"}));
  read("MIX FEED 0.6 0.4\nTEMP 300 K\nPRES 500 bar\nSEP HIGH\nEND\n"
       "PRES 10 bar\nSEP S\nEND\n"
       "PROC P\n STAGE 1\n  SEP HIGH\n STAGE 2\n  SEP S\n  FEED 1 VAP\nEND\n"
       "APPLY PROC P\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 0) << report();
  const Process& p = process();
  const SepStage& one = *p.stages[0];
  const SepStage& two = *p.stages[1];
  ASSERT_EQ(one.cell.phaseState, 0);
  ASSERT_EQ(clampedPhaseFraction(one.cell.vapour.fraction), 0.0);
  EXPECT_EQ(two.cell.feedAmount, 0.0);
  EXPECT_EQ(two.feed.totalMoles, 1.0);
  // The feed is the source's incipient vapour, whatever its trace weight.
  const double total = one.nfv.totalMoles;
  ASSERT_GT(total, 0.0);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(two.feed.moles[i], one.nfv.moles[i] / total, 1e-15) << i;
  // The separator ran: its conditions and a phase result on the trace composition.
  EXPECT_EQ(two.cell.temperature.value, 300.0);
  EXPECT_GT(two.cell.overall.zFactor, 0.0);
  const std::string text = report();
  EXPECT_NE(text.find("Process Stage \"2\" (Separator: \"S\")"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

// After APPLY PROC the workspace's cell holds the last stage's state, as one mole.
TEST_F(ProcessDeck, ApplyLeavesTheLastStageInTheCell) {
  install(libraryCharacterization({"C1", "C3", "N-C10"}));
  read("MIX FEED 0.5 0.2 0.3\n"
       "TEMP 320 K\nPRES 30 bar\nSEP HP\nEND\n"
       "TEMP 300 K\nPRES 1 bar\nSEP LP\nEND\n"
       "PROC P\n STAGE 1\n  SEP HP\n STAGE 2\n  SEP LP\nEND\n"
       "TEMP 400 K\nPRES 100 bar\nAPPLY PROC P\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 0) << report();
  const SepStage& last = *process().stages[1];
  ASSERT_LT(last.cell.feedAmount, 1.0);
  const PVTCell& cell = *lab.cell;
  EXPECT_EQ(cell.feedAmount, 1.0);
  EXPECT_EQ(cell.temperature.value, 300.0);
  EXPECT_TRUE(near(cell.pressure.value, 1e5, 1e-15, 0));
  EXPECT_EQ(cell.phaseState, last.cell.phaseState);
  EXPECT_EQ(cell.vapour.fraction, last.cell.vapour.fraction);
  EXPECT_EQ(molesOf(*cell.eql), molesOf(last.liquid));
  EXPECT_EQ(molesOf(*cell.feed), molesOf(last.feed));
}

// A product asked for moles of a source phase that holds nothing: a level-3 problem of the
// product, never an unexpected termination.
TEST_F(ProcessDeck, AProductFromAnEmptySourcePhase) {
  install(libraryCharacterization({"C1", "C3"}));
  read("MIX FEED 0.6 0.4\nTEMP 300 K\nPRES 10 bar\nSEP S\nEND\n"
       "PROC P\n STAGE 1\n  SEP S\nEND\n");
  evaluate();
  Process& p = process();
  SepStage& stage = *p.stages[0];
  // A split whose liquid was lost.
  stage.cell.errorList = lab.cell->errorList;
  stage.cell.feedAmount = 1;
  stage.cell.liquid.fraction = 0.5;
  stage.cell.vapour.fraction = 0.5;
  stage.liquid.reset(stage.cell.characterization);
  streams.writer.messageLevel = 4;  // the list is kept, not printed
  lab.problemMessages.clear();
  EXPECT_NO_THROW(p.findProduct("Oil")->run(streams.writer));
  EXPECT_EQ(problems(), std::vector<std::string>{
                            "A source phase that holds nothing was asked for a nonzero amount"});
  EXPECT_EQ(lab.problemMessages.level, 3);

  // Printed, it is the FATAL box of the product, which ends the run in order.
  streams.writer.messageLevel = 1;
  lab.problemMessages.clear();
  EXPECT_THROW(p.findProduct("Oil")->run(streams.writer), FatalError);
  const std::string text = report();
  EXPECT_NE(text.find("######  FATAL ERROR: Unable to perform product \"Oil\" of process \"P\"  "
                      "######\n"
                      "A source phase that holds nothing was asked for a nonzero amount.\n"),
            std::string::npos)
      << text;
}

}  // namespace

namespace {

// A two-stage train with its default routes over inlets from nearly pure methane to nearly pure
// decane and separators from vacuum-like to high pressures, where stages split, stay one phase
// or receive no flow: every amount is finite and the products hold the inlet's moles of every
// component.
struct ProcessSweep : ProcessDeck {};

TEST_F(ProcessSweep, TwoStageTrainsConserveEveryComponent) {
  int noFlow = 0;
  install(libraryCharacterization({"C1", "C3", "N-C10"}));
  const char* const inlets[] = {"0.999999 0.0000005 0.0000005", "0.5 0.2 0.3", "0.1 0.1 0.8",
                                "0.000001 0.000001 0.999998"};
  const char* const conditions[] = {"280 K 1000 bar", "300 K 30 bar", "350 K 0.01 bar",
                                    "400 K 200 bar"};
  for (const char* inlet : inlets)
    for (const char* first : conditions)
      for (const char* second : conditions) {
        SCOPED_TRACE(std::string(inlet) + " / " + first + " / " + second);
        std::istringstream a(first), b(second);
        std::string T1, uT1, P1, uP1, T2, uT2, P2, uP2;
        a >> T1 >> uT1 >> P1 >> uP1;
        b >> T2 >> uT2 >> P2 >> uP2;
        lab.clearCommands();
        install(libraryCharacterization({"C1", "C3", "N-C10"}));
        read(std::string("MIX FEED ") + inlet + "\nTEMP " + T1 + " " + uT1 + "\nPRES " + P1 + " " +
             uP1 + "\nSEP A\nEND\nTEMP " + T2 + " " + uT2 + "\nPRES " + P2 + " " + uP2 +
             "\nSEP B\nEND\nPROC P\n STAGE 1\n  SEP A\n STAGE 2\n  SEP B\nEND\n"
             "TEMP 330 K\nPRES 50 bar\nAPPLY PROC P\n");
        streams.writer.messageLevel = 3;  // problems below level 3 stay in the list
        evaluate();
        ASSERT_LT(lab.problemMessages.level, 3) << report();
        Process& p = process();
        if (p.stages[1]->cell.feedAmount == 0) ++noFlow;
        std::vector<double> balance(3, 0.0);
        for (const DynPtr<OutStage>& product : p.products) {
          std::vector<double> composition;
          double moles, molarMass, density;
          Quantity T, P;
          product->compute(composition, moles, molarMass, density, T, P);
          ASSERT_TRUE(std::isfinite(moles) && std::isfinite(molarMass) && std::isfinite(density));
          EXPECT_GT(molarMass, 0.0);
          EXPECT_GT(density, 0.0);
          for (std::size_t i = 0; i < 3; ++i) balance[i] += moles * composition[i];
        }
        std::istringstream z(inlet);
        for (std::size_t i = 0; i < 3; ++i) {
          double zi;
          z >> zi;
          EXPECT_NEAR(balance[i], zi, 1e-12) << i;
        }
      }
  // Some trains have a second stage without flow.
  EXPECT_GT(noFlow, 0);
}

}  // namespace
