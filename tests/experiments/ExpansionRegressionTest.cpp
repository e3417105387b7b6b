// A regression of two parameters (a multiplier on the heaviest component's critical temperature
// and one interaction parameter) against expansion and depletion data that the program made at
// known values: the regression recovers those values, with the same residuals in every
// evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "base/Fitter.h"
#include "support/SampleFluids.h"
#include "workspace/RegressionCommands.h"

using namespace expatest;

namespace {

// Builds the deck text shared by the data-making run and the regression. The caller's VAR lines
// come first, so TCM and KIJ exist before the characterization multiplies the C20 critical
// temperature by TCM and ties the C1–C20 interaction parameter to KIJ. The feed lists nine
// fractions, one for each component of the nine-component table.
std::string characterization(const std::string& variables) {
  return variables + "CHAR OIL\n" + mlvtest::nineComponentTable +
         "\n"
         "  MUL TC OF C20 BY TCM\n"
         "  REP BIP OF C1 WITH C20 BY KIJ\n"
         "END\n"
         "MIX FEED 0.01 0.03 0.75 0.08 0.04 0.03 0.03 0.02 0.01\n"
         "TEMP 373.15 K\n";
}

// Pressures are in pascals: 350e5 Pa is 350 bar. The expansion starts at the 350 bar set by PRES,
// and the depletion starts at 270 bar.
const std::vector<double> ccePressures{350e5, 300e5, 270e5, 240e5, 200e5, 150e5};
const std::vector<double> cvdPressures{270e5, 240e5, 200e5, 150e5, 100e5, 50e5};

using ExpansionRegression = ExpansionLab;

TEST_F(ExpansionRegression, RecoversTheParametersTheDataWasMadeWith) {
  const double trueTcm = 1.03, trueKij = 0.05;
  // The measured data: the program's own results at the true values.
  std::vector<ExptData> cce, cvd;
  {
    ExpansionLab& made = *this;
    // The VAR lines here carry only the true values, while the regression deck below gives each
    // variable a start and two bounds.
    made.read(characterization("VAR TCM " + number(trueTcm) + "\nVAR KIJ " + number(trueKij) +
                               "\n") +
              "PRES 350 bar\n");
    std::string rows;
    for (double P : ccePressures) rows += "  " + number(P) + "\n";
    auto& expansion = made.experiment<PVTzEXPA>("  P\n  Pa\n" + rows + "END\n");
    // PRES is set again before the depletion so that it starts from the same 350 bar as in the
    // regression deck.
    made.read("PRES 350 bar\n");
    rows.clear();
    for (double P : cvdPressures) rows += "  " + number(P) + "\n";
    auto& depletion = made.experiment<PVTzCVDG>("  P\n  Pa\n" + rows + "END\n");
    made.evaluate();
    ASSERT_EQ(made.streams.counts.errors, 0) << made.report();
    // The records are copied out as the measured data, so the regression deck can be written from
    // them.
    cce = expansion.records;
    cvd = depletion.records;
    // There is one record per listed pressure. A shorter list would leave the measured rows out of
    // step with the pressures.
    ASSERT_EQ(cce.size(), ccePressures.size()) << made.report();
    ASSERT_EQ(cvd.size(), cvdPressures.size()) << made.report();
  }

  // Table cells stand under their headings: every field 25 characters wide.
  auto line = [](const std::vector<std::string>& fields) {
    std::string text = " ";
    // Each field takes one space plus its text padded to 24 characters, so 25 in all. For example,
    // "P" becomes a space, "P" and 23 spaces.
    for (const std::string& f : fields) text += " " + f + std::string(24 - f.size(), ' ');
    return text + "\n";
  };
  std::ostringstream deck;
  // TCM starts at 1 within 0.9–1.1, and KIJ starts at 0 within −0.1–0.2. Both true values, 1.03
  // and 0.05, lie inside these ranges but away from the starts.
  deck << characterization("VAR TCM 1 0.9 1.1\nVAR KIJ 0 -0.1 0.2\n") << "PRES 350 bar\n";
  deck << "CCE\n" << line({"P", "RV", "LVF"}) << line({"Pa"});
  for (const ExptData& r : cce)
    deck << line({number(r.pressure), number(r.relativeVolume1), number(r.liquidVolumeFraction1)});
  deck << "END\nPRES 350 bar\nCVD\n" << line({"P", "MR", "LRV"}) << line({"Pa", "kmol"});
  for (const ExptData& r : cvd)
    deck << line({number(r.pressure), number(r.removedMoles), number(r.liquidRelativeVolume1)});
  deck << "END\n";

  // Clears the class-wide experiment state left by the data-making run, so the regression's
  // experiments register their columns from empty.
  PVTzExpt::shared() = PVTzExpt::ClassState();
  std::stringbuf source(deck.str());
  InFile in(&source);
  std::ostringstream outputText;
  OutFile output(outputText.rdbuf());
  ErrorCounts counts;
  Writer writer(&counts, nullptr, &output);
  CountingWorkspace lab;
  Reader reader(&in, writer);
  activeFitter = &lab;
  try {
    lab.run(reader, writer);
  } catch (const FatalError&) {
    ADD_FAILURE() << outputText.str();
  }
  // activeFitter is cleared on both paths, because a FatalError is caught above rather than left
  // to leave the test.
  activeFitter = nullptr;
  // The tolerances are relative: 1.03e-4 for TCM and 5e-6 for KIJ.
  EXPECT_NEAR(lab.value(0), trueTcm, 1e-4 * trueTcm) << outputText.str();
  EXPECT_NEAR(lab.value(1), trueKij, 1e-4 * trueKij) << outputText.str();
  // More than two evaluations show that the regression iterated. Every evaluation must yield as
  // many residuals as the first one.
  ASSERT_GT(lab.residualCounts.size(), 2u);
  for (std::size_t n : lab.residualCounts) EXPECT_EQ(n, lab.residualCounts.front());
}

}  // namespace
