// The depletion experiments' removal rules, their keywords, and the two extreme stages of a
// differential liberation.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "eos/PVTCell.h"
#include "workspace/EOSLab.h"

using namespace expatest;

namespace {

TEST(DepletionKeywords, FormsAndWholeWords) {
  KeywordRegistry<CmdKey>& table = EOSLab::ensureKeywordRegistry();
  ASSERT_NE(table.find("DL"), nullptr);
  EXPECT_EQ(table.find("DLX"), nullptr);
  EXPECT_EQ(table.find("DLGAS"), table.find("DL"));
  EXPECT_EQ(table.find("DLLIQUID"), table.find("DLL"));
  EXPECT_NE(table.find("DLLIQUID"), table.find("DL"));
  EXPECT_EQ(table.find("CVDOIL"), table.find("CVDL"));
  EXPECT_NE(table.find("CVDOIL"), table.find("CVD"));
  EXPECT_EQ(table.find("CVDX"), nullptr);
  for (const char* word : {"EXP", "CCE", "SWELLING", "DLE", "DFL", "DLEO", "CMD", "CMDOIL", "CWD",
                           "CWDG", "CWDLIQ"})
    EXPECT_NE(table.find(word), nullptr) << word;
}

// Kept fractions of the constant depletions: (liquid, gas) of the stage before removal in
// units of the reference amount.
TEST(DepletionRules, KeptFractionsOfTheConstantDepletions) {
  struct Case {
    double L, G;
    double liquidKept, gasKept;
  };
  const Case gasForms[] = {
      {1.0, 0.5, 1.0, 0.0},        // the liquid alone fills the reference: all gas leaves
      {1.1, 0.2, 1 / 1.1, 0.0},    // the liquid overfills it: part of the liquid leaves too
      {0.4, 0.8, 1.0, 0.75},       // gas down to the reference
      {0.3, 0.5, 1.0, 1.0},        // smaller than the reference: nothing leaves
  };
  const double S = 2.5;
  for (const Case& c : gasForms) {
    SCOPED_TRACE(std::to_string(c.L) + " " + std::to_string(c.G));
    PVTzCVDG cvd;
    PVTzCMDG cmd;
    PVTzCWDG cwd;
    cvd.referenceVolume = cmd.referenceMoles = cwd.referenceMass = S;
    ExptData r(0, 0);
    r.liquidVolume1 = r.liquidMoles1 = r.liquidMass1 = c.L * S;
    r.gasVolume1 = r.gasMoles1 = r.gasMass1 = c.G * S;
    for (PVTzEXPA* e : std::vector<PVTzEXPA*>{&cvd, &cmd, &cwd}) {
      e->computeRemovalFractions(r);
      EXPECT_DOUBLE_EQ(e->liquidKept, c.liquidKept);
      EXPECT_DOUBLE_EQ(e->gasKept, c.gasKept);
      EXPECT_EQ(e->liquidRemoved, 0.0);
      EXPECT_EQ(e->gasRemoved, 1.0);
    }
    // The liquid forms mirror the gas forms with the phases exchanged.
    PVTzCVDL cvdl;
    PVTzCMDL cmdl;
    PVTzCWDL cwdl;
    cvdl.referenceVolume = cmdl.referenceMoles = cwdl.referenceMass = S;
    ExptData m(0, 0);
    m.gasVolume1 = m.gasMoles1 = m.gasMass1 = c.L * S;
    m.liquidVolume1 = m.liquidMoles1 = m.liquidMass1 = c.G * S;
    for (PVTzEXPA* e : std::vector<PVTzEXPA*>{&cvdl, &cmdl, &cwdl}) {
      e->computeRemovalFractions(m);
      EXPECT_DOUBLE_EQ(e->gasKept, c.liquidKept);
      EXPECT_DOUBLE_EQ(e->liquidKept, c.gasKept);
      EXPECT_EQ(e->liquidRemoved, 1.0);
      EXPECT_EQ(e->gasRemoved, 0.0);
    }
  }
  PVTzDFLG dlg;
  PVTzDFLL dll;
  PVTzEXPA expansion;
  const ExptData any(0, 0);
  dlg.computeRemovalFractions(any);
  dll.computeRemovalFractions(any);
  expansion.computeRemovalFractions(any);
  EXPECT_EQ((std::vector<double>{dlg.liquidKept, dlg.gasKept, dlg.liquidRemoved, dlg.gasRemoved}),
            (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ((std::vector<double>{dll.liquidKept, dll.gasKept, dll.liquidRemoved, dll.gasRemoved}),
            (std::vector<double>{0, 1, 1, 0}));
  EXPECT_EQ((std::vector<double>{expansion.liquidKept, expansion.gasKept, expansion.liquidRemoved,
                                 expansion.gasRemoved}),
            (std::vector<double>{1, 1, 0, 0}));
}

// A differential liberation of gas removes nothing from a one-phase liquid, and everything
// from a one-phase gas, whose feed then becomes EQL.
TEST_F(ExpansionLab, DifferentialLiberationAtOnePhaseStages) {
  fluid(flashtest::volatileOil());
  read(mixLine("FEED", flashtest::volatileOil().z) + "TEMP 373.15 K\nPRES 300 bar\n");
  auto& liquid = experiment<PVTzDFLG>("  P\n  bar\n  300\n  250\nEND\n");
  read(mixLine("FEED", flashtest::gasCondensate().z) + "PRES 350 bar\n");
  auto& gas = experiment<PVTzDFLG>("  P\n  bar\n  350\nEND\n");
  evaluate();
  ASSERT_EQ(liquid.records.size(), 2u) << report();
  for (const ExptData& r : liquid.records) {
    EXPECT_EQ(r.liquidMoleFraction1, 1.0);
    EXPECT_EQ(r.moles2, r.moles1);
    EXPECT_EQ(r.removedMoles, 0.0);
    EXPECT_EQ(r.gor1, 0.0);
    EXPECT_EQ(r.ogr1, DBL_MAX);
  }
  ASSERT_EQ(gas.records.size(), 1u) << report();
  const ExptData& r = gas.records[0];
  EXPECT_EQ(r.gasMoleFraction1, 1.0);
  EXPECT_EQ(r.moles2, 0.0);
  EXPECT_DOUBLE_EQ(r.removedMoles, r.moles1);
  EXPECT_EQ(r.liquidMoleFraction2, 1.0);
  EXPECT_EQ(r.gasMoleFraction2, 0.0);
  const PVTCell& cell = *lab.cell;
  for (int i = 0; i < cell.feed->count; ++i) EXPECT_EQ(cell.feed->moles[i], cell.eql->moles[i]);
}

}  // namespace
