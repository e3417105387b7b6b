// MIX, QMIX and LMIX read through a Reader over a small deck and run in the workspace's
// evaluation, over characterisations built here: the library's C1, C2 and C3, and small
// made-up ones where a case needs an odd component.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LabDeck.h"
#include "WorkspaceProbe.h"
#include "support/DeckRun.h"
#include "base/Fitter.h"
#include "base/Program.h"
#include "fluid/Charzation.h"
#include "fluid/GammaParms.h"
#include "fluid/Tank.h"
#include "report/PlotSettings.h"
#include "workspace/MixtureCommands.h"

using namespace wstest;

namespace {

// Library molecular weights [kg/kmol] of methane, ethane and propane.
constexpr double mwC1 = 16.043;
constexpr double mwC2 = 30.07;
constexpr double mwC3 = 44.097;

using NamedMWs = std::vector<std::pair<std::string, double>>;

Charzation madeUp(const std::string& name, const NamedMWs& mws) {
  Charzation c(name, 0);
  for (const auto& [component, mw] : mws) {
    Compnent k;
    k.name.assign(component);
    k.mw = mw;
    c.addComponent(k);
  }
  return c;
}

struct MixDeck : LabDeck {
  const Tank& mixture(const std::string& name) {
    PtrTo<Tank> tank = lab.findMixture(name);
    if (!tank) throw std::runtime_error("no mixture " + name);
    return *tank;
  }
};

// The lines of the report from the first that begins with start, count of them.
std::vector<std::string> linesFrom(const std::string& text, const std::string& start, int count) {
  std::vector<std::string> all;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    all.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind(start, 0) == 0) {
      const std::size_t stop = std::min(all.size(), i + static_cast<std::size_t>(count));
      return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                      all.begin() + static_cast<long>(stop));
    }
  return {};
}

// The labels of the LaTeX text in order, and the text with each label's counter made "#" (the
// counter of a label text runs over the whole process).
std::vector<std::string> labels(std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find("\\label{"); at != std::string::npos;
       at = text.find("\\label{", at + 1)) {
    const std::size_t start = at + 7, end = text.find('}', start);
    found.push_back(text.substr(start, end - start));
    const std::size_t counter = text.rfind('_', end) + 1;
    text.erase(counter, end - counter);
    text.insert(counter, 1, '#');
  }
  return found;
}

void expectMoles(const Tank& t, const std::vector<double>& moles, const char* where) {
  ASSERT_EQ(t.count, static_cast<int>(moles.size())) << where;
  double total = 0;
  for (int i = 0; i < t.count; ++i) {
    EXPECT_NEAR(t.moles[i], moles[i], 1e-12 * (1 + moles[i])) << where << " component " << i;
    total += moles[i];
  }
  EXPECT_NEAR(t.totalMoles, total, 1e-12 * (1 + total)) << where;
}

TEST_F(MixDeck, AmountsFillTheComponentsInOrderAndPrintTheCompositionTable) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX A 0.2 0.3 0.5\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 0);
  // Masses are moles x library MW: 3.2086, 9.021, 22.0485, total 34.2781 (5 decimals make the
  // total 8 characters wide; the mole total 1 needs 6).
  const std::vector<std::string> expected = {
      "Mixture \"A\" Compositions",
      "========================",
      "",
      "Component         Moles       Mole Fracs        Mass        Mass Fracs",
      "----------     ----------     ----------     ----------     ----------",
      "C1              0.200000       0.200000        3.20860       0.093605",
      "C2              0.300000       0.300000        9.02100       0.263171",
      "C3              0.500000       0.500000       22.04850       0.643224",
      "----------     ----------     ----------     ----------     ----------",
      "Totals:         1.000000       1.000000       34.27810       1.000000",
  };
  EXPECT_EQ(linesFrom(report(), "Mixture \"A\"", 10), expected);

  // The columns against the hand calculation, within their printed resolution.
  const double n[] = {0.2, 0.3, 0.5}, mw[] = {mwC1, mwC2, mwC3};
  const double totalMass = n[0] * mw[0] + n[1] * mw[1] + n[2] * mw[2];
  for (int i = 0; i < 3; ++i) {
    char name[16];
    double moles, moleFraction, mass, massFraction;
    ASSERT_EQ(std::sscanf(expected[5 + static_cast<std::size_t>(i)].c_str(), "%15s %lf %lf %lf %lf",
                          name, &moles, &moleFraction, &mass, &massFraction),
              5);
    EXPECT_NEAR(moles, n[i], 5e-7);
    EXPECT_NEAR(mass, n[i] * mw[i], 5e-6);
    EXPECT_NEAR(massFraction, n[i] * mw[i] / totalMass, 5e-7);
  }
  expectMoles(mixture("A"), {0.2, 0.3, 0.5}, "A");
  EXPECT_NEAR(mixture("A").totalMass, totalMass, 1e-12);
}

TEST_F(MixDeck, OnlyComponentsFromTheFirstToTheLastWithAnAmountAreListed) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX R 0 0.5\nMIX S 0.5 0 1.5\n");
  evaluate();
  const std::vector<std::string> r = linesFrom(report(), "Mixture \"R\"", 7);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[5], "C2              0.500000       1.000000       15.03500       1.000000");
  EXPECT_EQ(r[6].substr(0, 10), "----------");
  const std::vector<std::string> s = linesFrom(report(), "Mixture \"S\"", 9);
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[5].substr(0, 3), "C1 ");
  EXPECT_EQ(s[6], "C2              0.000000       0.000000        0.00000       0.000000");
  EXPECT_EQ(s[7].substr(0, 3), "C3 ");
  EXPECT_EQ(s[8].substr(0, 10), "----------");
}

// A default component past the last one: non-zero amounts and the total bases are reported
// (for a name that is refused as well), a plain zero is dropped without a word.
TEST_F(MixDeck, AmountsPastTheLastComponent) {
  struct Case {
    const char* deck;
    int errors;
    int invalidIngredientBoxes;
  } cases[] = {
      {"MIX A 0.2 0.3 0.5 0.1\n", 1, 1},
      {"MIX A 0.2 0.3 0.5 0\n", 0, 0},
      {"MIX A 0.2 0.3 0.5 TMOLE 0\n", 1, 1},
      {"MIX EQLA 0.2 0.3 0.5 0.1\n", 2, 1},
  };
  for (const Case& c : cases) {
    EOSLab workspace;
    Streams out;
    out.counts.errorLimit = 1000;
    workspace.newCharacterization(libraryCharacterization({"C1", "C2", "C3"}));
    readDeck(workspace, c.deck, out.writer);
    EXPECT_EQ(out.counts.errors, c.errors) << c.deck;
    EXPECT_EQ(occurrences(out.output.text(), "Undefined component 4 cannot be added"),
              c.invalidIngredientBoxes)
        << c.deck;
    if (c.invalidIngredientBoxes == 0) continue;
    const std::string name = c.errors == 2 ? "EQLA" : "A";
    EXPECT_EQ(linesFrom(out.output.text(), "######  ERROR: Invalid", 3),
              (std::vector<std::string>{
                  "######  ERROR: Invalid ingredient for mixture \"" + name + "\"  ######",
                  "Problem for keyword \"MIX\" (line 1, column 1, standard input).",
                  "Undefined component 4 cannot be added to the final mixture."}))
        << c.deck;
  }
  // The stored ingredients are the three that fit.
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX A 0.2 0.3 0.5 0.1\n");
  evaluate();
  expectMoles(mixture("A"), {0.2, 0.3, 0.5}, "A");
}

// Numbers and nothing are no names; a reserved stem is quoted as typed.
TEST_F(MixDeck, NamesThatCannotBeDefined) {
  struct Case {
    const char* line;
    const char* name;
    const char* stem;  // null for the empty or numerical name
  } cases[] = {
      {"MIX 12 1 2", "12", nullptr},       {"MIX 1.5e3 C1", "1.5e3", nullptr},
      {"MIX /", "", nullptr},              {"MIX", "", nullptr},
      {"MIX eqlgas 3", "eqlgas", "eql"},   {"MIX TankFarm 1", "TankFarm", "Tank"},
      {"MIX moles 1", "moles", "mole"},    {"MIX MASS", "MASS", "MASS"},
      {"MIX tmole2 1", "tmole2", "tmole"}, {"MIX TMASSX 1", "TMASSX", "TMASS"},
      {"MIX EQV 1", "EQV", "EQV"},         {"MIX nfl 1", "nfl", "nfl"},
      {"MIX NFVAP 1", "NFVAP", "NFV"},
  };
  for (const Case& c : cases) {
    EOSLab workspace;
    Streams out;
    out.counts.errorLimit = 1000;
    Charzation* charz =
        workspace.newCharacterization(libraryCharacterization({"C1", "C2", "C3"}));
    // The refused command's ingredients are consumed: the next command reads cleanly.
    const std::string line = c.line;
    const std::string deck = line + (line == "MIX" ? "" : "\nMIX B 1\n");
    readDeck(workspace, deck, out.writer);
    EXPECT_EQ(out.counts.errors, 1) << c.line;
    const std::vector<std::string> box =
        linesFrom(out.output.text(), "######  ERROR: Mixture", 5);
    ASSERT_EQ(box.size(), 5u) << c.line;
    EXPECT_EQ(box[0], "######  ERROR: Mixture \"" + std::string(c.name) +
                          "\" cannot be defined  ######");
    EXPECT_EQ(box[4], c.stem ? "Names beginning with \"" + std::string(c.stem) +
                                   "\" are not allowed for user-defined mixtures."
                             : "Mixture names cannot appear empty or numerical.");

    // Executing it does nothing: no table, nothing registered, the standard mixtures untouched.
    workspace.queueCommand(DynPtr<Command>(new Install(workspace, *charz)));
    std::rotate(workspace.commands.rbegin(), workspace.commands.rbegin() + 1,
                workspace.commands.rend());
    ErrorList messages;
    workspace.runEvaluation(out.writer, messages, Fitter::finalEvaluation);
    EXPECT_EQ(out.counts.errors, 1) << c.line;
    EXPECT_EQ(occurrences(out.output.text(), " Compositions"), line == "MIX" ? 0 : 1) << c.line;
    if (PtrTo<Tank> same = workspace.findMixture(c.name)) {
      EXPECT_EQ(same->count, 0) << c.line;  // a standard mixture, left empty
    }
  }
}

TEST_F(MixDeck, TheWholeBoxOfARefusedName) {
  read("\n  mix 12 0.5\n");
  EXPECT_EQ(linesFrom(report(), "######", 5),
            (std::vector<std::string>{
                "######  ERROR: Mixture \"12\" cannot be defined  ######",
                "Problem detected at column 7 of line 2 of the standard input.",
                "Most recent line: \"  mix 12 0.5\".", "Most recent word: \"12\".",
                "Mixture names cannot appear empty or numerical."}));
}

TEST_F(MixDeck, IngredientForms) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read(
      "MIX M C1 0.5 Mass C2 0.3\n"   // the basis joins the first ingredient and carries over
      "MIX G 0.5 1.5\n"
      "MIX T 2 G\n"                  // twice the mixture
      "MIX U moles 1 G\n"            // its composition amounting to one mole
      "MIX V 3 MASS G\n"             // ... to mass 3
      "MIX W 0.1 C3 TMOLE 100 G\n"   // ... to whatever brings the total to 100 moles
      "MIX X 1 C1 50 TMASS C2\n"     // a component up to a total mass of 50
      "MIX S 1 C1 20 TMASS G\n"      // a mixture's composition up to a total mass of 20
      "MIX Y 1 C1 TMOLES 0.25 C2\n"  // C1 to 1 mole, then a total below that takes C2 out
      "MIX Z C2 0.3 0.7\n"           // the default component follows the last one named
      "MIX Q 0.1 G 1 0.2\n"          // ... and a mixture ingredient does not move it
      "MIX L 0.1\n  0.2 0.3 MIX K 0.4 /\nMIX N 1\n");  // next line; next keyword; record end
  evaluate();
  EXPECT_EQ(streams.counts.errors, 0);

  const Tank& m = mixture("M");
  EXPECT_NEAR(m.masses[0], 0.5, 1e-15);
  EXPECT_NEAR(m.masses[1], 0.3, 1e-15);
  expectMoles(m, {0.5 / mwC1, 0.3 / mwC2, 0}, "M");
  EXPECT_NEAR(m.totalMass, 0.8, 1e-15);

  expectMoles(mixture("T"), {1.0, 3.0, 0}, "T");
  expectMoles(mixture("U"), {0.25, 0.75, 0}, "U");
  const Tank& v = mixture("V");
  EXPECT_NEAR(v.totalMass, 3.0, 1e-14);
  EXPECT_NEAR(v.moles[1] / v.moles[0], 3.0, 1e-13);
  EXPECT_NEAR(v.masses[0], 3.0 * 0.5 * mwC1 / (0.5 * mwC1 + 1.5 * mwC2), 1e-14);
  expectMoles(mixture("W"), {99.9 * 0.25, 99.9 * 0.75, 0.1}, "W");
  EXPECT_NEAR(mixture("W").totalMoles, 100.0, 1e-12);
  const Tank& x = mixture("X");
  EXPECT_NEAR(x.masses[1], 50 - mwC1, 1e-12);
  EXPECT_NEAR(x.totalMass, 50, 1e-12);
  const Tank& sm = mixture("S");
  EXPECT_NEAR(sm.totalMass, 20, 1e-12);
  EXPECT_NEAR(sm.moles[1] / (sm.moles[0] - 1), 3.0, 1e-12);
  expectMoles(mixture("Y"), {1, -0.75, 0}, "Y");
  expectMoles(mixture("Z"), {0, 0.3, 0.7}, "Z");
  expectMoles(mixture("Q"), {1.05, 0.35, 0}, "Q");
  expectMoles(mixture("L"), {0.1, 0.2, 0.3}, "L");
  expectMoles(mixture("K"), {0.4, 0, 0}, "K");
  expectMoles(mixture("N"), {1, 0, 0}, "N");
}

TEST_F(MixDeck, EmptyIngredientAndAMixtureOfItself) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX E\nMIX Y 1 C1 MOLE 1 E 2 TANK E\nMIX FEED 0.2 0.8\nMIX FEED 0.5 feed\n");
  PtrTo<Tank> feed = lab.FEED;
  evaluate();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_EQ(linesFrom(report(), "######", 3),
            (std::vector<std::string>{
                "######  ERROR: Could not add an ingredient to mixture \"Y\"  ######",
                "Problem for keyword \"MIX\" (line 2, column 1, standard input).",
                "Ingredient \"E\" was void of total moles, total mass, or both."}));
  expectMoles(mixture("Y"), {1, 0, 0}, "Y");

  // No component lines; zero totals and zero fractions.
  EXPECT_EQ(linesFrom(report(), "Mixture \"E\"", 7),
            (std::vector<std::string>{
                "Mixture \"E\" Compositions", "========================", "",
                "Component         Moles       Mole Fracs        Mass        Mass Fracs",
                "----------     ----------     ----------     ----------     ----------",
                "----------     ----------     ----------     ----------     ----------",
                "Totals:         0.000000       0.000000       0.000000       0.000000"}));

  // The ingredients are added before the registered feed is replaced: half its old contents.
  expectMoles(mixture("FEED"), {0.1, 0.4, 0}, "FEED");
  EXPECT_EQ(mixture("FEED").name, "FEED");
}

// What reading could not foresee is reported per ingredient at execution, and the mixture is
// made from the rest.
TEST_F(MixDeck, AMixtureGoneBeforeExecution) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX A 1 C1\nMIX B 2 A 0.5 C2\n");
  lab.commands.erase(lab.commands.begin() + 1);  // nothing defines A in the evaluation
  evaluate();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_EQ(linesFrom(report(), "######", 3),
            (std::vector<std::string>{
                "######  ERROR: Could not add an ingredient to mixture \"B\"  ######",
                "Problem for keyword \"MIX\" (line 2, column 1, standard input).",
                "Ingredient \"A\" is no longer a defined mixture."}));
  expectMoles(mixture("B"), {0, 0.5, 0}, "B");
}

TEST_F(MixDeck, AComponentPastTheCharacterizationInForceAtExecution) {
  lab.newCharacterization(libraryCharacterization({"C1", "C2", "C3"}));
  lab.queueCommand(DynPtr<Command>(new Install(lab, libraryCharacterization({"C1", "C2"}))));
  read("MIX A 0.2 0.3 0.5\nMIX B 0.2 0.3 0\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_EQ(linesFrom(report(), "######", 3),
            (std::vector<std::string>{
                "######  ERROR: Could not add an ingredient to mixture \"A\"  ######",
                "Problem for keyword \"MIX\" (line 1, column 1, standard input).",
                "Undefined component 3 cannot be added to the final mixture."}));
  expectMoles(mixture("A"), {0.2, 0.3}, "A");
  expectMoles(mixture("B"), {0.2, 0.3}, "B");
}

TEST_F(MixDeck, AComponentWithoutMolecularWeight) {
  install(madeUp("ODD", {{"C1", 16.0}, {"X", 0.0}}));
  read("MIX A MASS 1 X 2 C1\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_EQ(linesFrom(report(), "######", 3).back(),
            "Component \"X\" had a nonphysical molecular weight.");
  const Tank& a = mixture("A");
  EXPECT_EQ(a.masses[0], 2.0);
  EXPECT_EQ(a.masses[1], 0.0);
}

TEST_F(MixDeck, AnIngredientThatCannotBeConverted) {
  const NamedMWs components = {{"C1", 16}, {"C7", 96}, {"C8", 107}};
  install(madeUp("S", components));
  read("MIX A 1 2 3\n");
  install(madeUp("T", components));
  read("MIX B 1 A 0.5 C1\n");
  gammaParms.splitFrom = gammaParms.splitInto = "C7";
  gammaParms.values = {1, 200, 200, 1};  // average = bound: no distribution
  evaluate();
  gammaParms = GammaParms();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_EQ(linesFrom(report(), "######", 5),
            (std::vector<std::string>{
                "######  ERROR: Could not add an ingredient to mixture \"B\"  ######",
                "Problem for keyword \"MIX\" (line 1, column 1, standard input).",
                "Ingredient \"A\" could not be converted from its \"S\" characterization",
                "to the \"T\" characterization because of invalid Gamma parameters",
                "(shape = 1, average = 200, bound = 200, origin = 1)."}));
  expectMoles(mixture("B"), {0.5, 0, 0}, "B");
}

// LaTeX goes to a string-backed tables file; the report folder is taken as already open.
struct LaTeXDeck : MixDeck {
  LaTeXDeck() {
    Program::latexDocument = &document.file;
    Program::latexTables = &tables.file;
    plotSettings.latex = true;
    activeFitter = &lab;
  }
  ~LaTeXDeck() override {
    Program::latexDocument = Program::latexTables = nullptr;
    plotSettings = PlotSettings();
    activeFitter = nullptr;
  }
  StringStream document;
  StringStream tables;
};

TEST_F(LaTeXDeck, QuietTextAndLaTeXForms) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("QMIX QA 0.2 0.3 0.5\nLMIX LB 0.2 0.3 0.5\nMIX MC 1\nQIX QD 1\nLIX LE 1\n");
  evaluate(Fitter::initialEvaluation);
  EXPECT_EQ(tables.text(), "");
  for (const char* shown : {"\"LB\"", "\"MC\"", "\"LE\""})
    EXPECT_EQ(occurrences(report(), shown), 1) << shown;
  for (const char* quiet : {"\"QA\"", "\"QD\""})
    EXPECT_EQ(occurrences(report(), quiet), 0) << quiet;
  expectMoles(mixture("QA"), {0.2, 0.3, 0.5}, "QA");

  evaluate(Fitter::finalEvaluation);
  EXPECT_EQ(occurrences(tables.text(), "\\starttable"), 2);
  EXPECT_EQ(occurrences(tables.text(), "\\caption{Mixture ``LE'' Compositions}"), 1);
  // Fractions as in the text table; MW = 34.2781 from the library weights.
  const std::string lb =
      "\\starttable\n"
      "\\ContinuedFloat*\n"
      "\\caption{Mixture ``LB'' Compositions}\n"
      "\\label{tab:MIX_LB_#}\n"
      "\\preptable\n"
      "\\def;{\\kern\\digitwidth}\n"
      "\\begin{tabular}{lcc}\n"
      "\\toprule\n"
      "\\textbf{Component}\t& \\textbf{Mole Fractions}\t& \\textbf{Mass Fractions}"
      "\t\\tabularnewline\n"
      "\\midrule\n"
      "\\textbf{C1}\t& ;0.200000;\t& ;0.093605;\t\\tabularnewline\n"
      "\\textbf{C2}\t& ;0.300000;\t& ;0.263171;\t\\tabularnewline\n"
      "\\textbf{C3}\t& ;0.500000;\t& ;0.643224;\t\\tabularnewline\n"
      "\\midrule\n"
      "\\textbf{MW}\t& \t& \\textbf{;34.28;}\t\\tabularnewline\n"
      "\\bottomrule\n"
      "\\end{tabular}\n"
      "\\stoptable\n"
      "\n";
  std::string text = tables.text();
  labels(text);
  EXPECT_EQ(text.substr(0, lb.size()), lb);
}

TEST_F(LaTeXDeck, FractionFormsAndNamesThatLaTeXWouldRead) {
  install(madeUp("ODD", {{"A_1", 1.0}, {"B#2", 1.0}, {"C", 1.0}, {"D", 1.0}}));
  // Total 1.00002 moles of MW 1: fractions 1.99996e-05 (scientific with 2 digits), 0 (fixed,
  // padded), 11.99976 and -10.99978 (too wide for fixed notation).
  read("LMIX P%1 2e-5 0 12 -11\nLMIX P%1 1 LMIX P#1 1\n");
  evaluate();
  std::string text = tables.text();
  // Another mixture of the same name, and one whose label maps alike, get their own labels.
  const std::vector<std::string> found = labels(text);
  ASSERT_EQ(found.size(), 3u);
  for (const std::string& label : found) EXPECT_EQ(label.rfind("tab:MIX_P-1_", 0), 0u) << label;
  EXPECT_NE(found[0], found[1]);
  EXPECT_NE(found[1], found[2]);
  EXPECT_NE(found[0], found[2]);
  EXPECT_NE(text.find("\\caption{Mixture ``P\\%1'' Compositions}\n\\label{tab:MIX_P-1_#}\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\textbf{A\\_1}\t& ;2.00\\em05;\t& ;2.00\\em05;\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\textbf{C}\t& ;1.19998e+01;\t& ;1.19998e+01;\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\textbf{D}\t& \\m1.09998e+01;\t& \\m1.09998e+01;\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\textbf{B\\#2}\t& ;0.000000;\t& ;0.000000;\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\textbf{MW}\t& \t& \\textbf{;1.00;}"), std::string::npos);
}

// Rows spread evenly over the fewest parts that fit the paper's page.
TEST_F(LaTeXDeck, TablesSplitIntoPartsByPaperSize) {
  struct Case {
    int components;
    int paper;
    std::vector<int> rows;
  } cases[] = {
      {45, PlotSettings::paperA4, {45}},          {45, PlotSettings::paperLetter, {23, 22}},
      {100, PlotSettings::paperA4, {34, 34, 32}}, {100, PlotSettings::paperLegal, {50, 50}},
      {60, PlotSettings::paperLegal, {60}},       {0, PlotSettings::paperA4, {0}},
  };
  for (const Case& c : cases) {
    EOSLab workspace;
    Streams out;
    StringStream file;
    Program::latexTables = &file.file;
    activeFitter = &workspace;
    plotSettings.paper = c.paper;
    NamedMWs components;
    for (int i = 0; i < std::max(c.components, 1); ++i)
      components.emplace_back(std::string("X").append(std::to_string(i + 1)), 50.0);
    const Charzation charz = madeUp("MANY", components);
    workspace.newCharacterization(charz);
    workspace.queueCommand(DynPtr<Command>(new Install(workspace, charz)));
    // The repeat form gives every component one mole.
    const std::string deck =
        "LMIX SPLIT" + (c.components ? " " + std::to_string(c.components) + "*1" : std::string());
    readDeck(workspace, deck, out.writer);
    ErrorList messages;
    workspace.runEvaluation(out.writer, messages, Fitter::finalEvaluation);

    // Count the rows of each part.
    std::vector<int> rows;
    const std::string text = file.text();
    for (std::size_t at = text.find("\\starttable"); at != std::string::npos;
         at = text.find("\\starttable", at + 1)) {
      const std::size_t end = text.find("\\stoptable", at);
      const std::string part = text.substr(at, end - at);
      rows.push_back(occurrences(part, "\\textbf{X"));
      EXPECT_EQ(part.find("(cont.)") != std::string::npos, rows.size() > 1);
      EXPECT_EQ(part.find("\\textbf{MW}") != std::string::npos,
                text.find("\\starttable", end) == std::string::npos);
    }
    EXPECT_EQ(rows, c.rows) << c.components << " on paper " << c.paper;
    EXPECT_EQ(occurrences(text, "\\textbf{MW}"), 1);
    if (c.components == 0) {
      EXPECT_NE(text.find("\\textbf{MW}\t& \t& \\textbf{;0.00;}"), std::string::npos);
    }
  }
}

// The tables go into a real report folder and the report builds with pdflatex: split tables,
// an empty one, and names that LaTeX would otherwise read as commands or comments.
TEST(MixtureLaTeX, ReportBuildsWithPdflatex) {
  const std::string pdflatex = "/usr/bin/pdflatex";
  ASSERT_TRUE(std::filesystem::exists(pdflatex))
      << "pdflatex is needed: scripts/deps.sh installs it";
  const std::filesystem::path startedIn = std::filesystem::current_path();
  mlvtest::TempDir folder;
  {
    EOSLab lab;
    Streams streams;
    ErrorList messages;
    OutFile report("mix.out", folder.path().string() + "/");
    Program::standardOutput = &report;
    plotSettings.latex = true;
    plotSettings.paper = PlotSettings::paperLetter;
    activeFitter = &lab;
    NamedMWs components;
    for (int i = 1; i <= 50; ++i)
      components.emplace_back(std::string("X").append(std::to_string(i)), 50.0);
    components.emplace_back("N_2%#&$", 28.0);
    const Charzation charz = madeUp("MANY", components);
    lab.newCharacterization(charz);
    lab.queueCommand(DynPtr<Command>(new Install(lab, charz)));
    readDeck(lab, "LMIX A%1 50*1 1\nLMIX A%1 0 0 0.5\nLMIX B~#_% 1e-9 12\nLMIX E\n",
             streams.writer);
    lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
    EXPECT_EQ(streams.counts.errors, 0) << streams.output.text();
    EXPECT_EQ(streams.counts.warnings, 0);

    Program::closeReportFolderFiles();
    Program::placeWaitingFiles();
    Program::standardOutput = nullptr;
    plotSettings = PlotSettings();
    activeFitter = nullptr;
  }
  std::filesystem::current_path(startedIn);

  const std::filesystem::path reportFolder = folder.path() / "mix report";
  ASSERT_TRUE(std::filesystem::exists(reportFolder / "tables.tex"));
  for (int pass = 0; pass < 2; ++pass) {
    const mlvtest::RunResult run = mlvtest::runProgram(
        pdflatex, reportFolder,
        {"-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error", "pdflatex_file.tex"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("\n! "), std::string::npos) << run.out;
  }
  EXPECT_TRUE(std::filesystem::exists(reportFolder / "pdflatex_file.pdf"));
}

}  // namespace
