// The experiment framework through decks: reading an experiment's block and tables, the columns
// made for the components and lumps of the characterisation in force, and how every evaluation
// re-registers them.
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "ExptLab.h"
#include "experiments/ExptCompCol.h"
#include "experiments/ExptQuantities.h"
#include "input/Reader.h"
#include "report/DataColumn.h"

using namespace expttest;

namespace {

// Four blocks: one with no table, one with FACTOR on the ID line and a table, one whose table has
// no END and stops at the next TESTEXP, and one that is empty.
TEST_F(ExptDeck, BlocksWithAndWithoutTablesAndTheEndReadAgainAtTopLevel) {
  install(namedCharacterization({"C1", "C3"}));
  read("TESTEXP\n"
       "  ID first\n"
       "END\n"
       "TESTEXP\n"
       "  ID \"second one\"  FACTOR 2\n"
       "  STG  P     SATP\n"
       "       psia  psia\n"
       "  1    3000  2500\n"
       "  2    2000  2400\n"
       "END\n"
       "TESTEXP\n"
       "  P     SATP\n"
       "  psia  psia\n"
       "  3000  2500\n"
       "TESTEXP\n"
       "END\n");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  ASSERT_EQ(TestExpt::made().size(), 4u);

  const TestExpt& bare = experiment(0);
  EXPECT_EQ(bare.id, "first");
  // Even with no table, the stage column is present.
  ASSERT_EQ(bare.data.columnCount(), 1u);
  EXPECT_EQ(bare.data.column(0)->heading, &ExptQuantities::stage());
  EXPECT_EQ(bare.data.rowCount(), 0u);

  const TestExpt& measured = experiment(1);
  EXPECT_EQ(measured.id, "second one");
  EXPECT_EQ(measured.factor, 2.0);
  EXPECT_EQ(measured.data.rowCount(), 2u);
  EXPECT_EQ(measured.data.columnCount(), 3u);  // STG was given
  // A table that ends at a line that is no row leaves that word for the enclosing reader.
  EXPECT_EQ(experiment(2).data.rowCount(), 1u);
  // Without STG in the headings, the stage column is appended after P and SATP, at index 2.
  EXPECT_EQ(experiment(2).data.columnCount(), 3u);  // the stage added after the others
  EXPECT_EQ(experiment(2).data.column(2)->heading, &ExptQuantities::stage());
  EXPECT_EQ(experiment(3).data.rowCount(), 0u);
}

// The heading line "STG RV" ends the first table. Its rows are merged by stage, so stage 2 gets RV
// 1.2, stage 1 keeps the empty mark -DBL_MAX, and the row count stays at 2.
TEST_F(ExptDeck, ATableAfterOneThatEndedAtAHeadingLineIsMergedOnTheKeys) {
  install(namedCharacterization({"C1", "C3"}));
  read("TESTEXP\n"
       "  STG  P     SATP\n"
       "       psia  psia\n"
       "  1    3000  2500\n"
       "  2    2000  2400\n"
       "  STG  RV\n"
       "  2    1.2\n"
       "END\n"
       "TESTEXP\n"
       "END\n");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  ASSERT_EQ(TestExpt::made().size(), 2u);
  const Table& data = experiment(0).data;
  EXPECT_EQ(data.rowCount(), 2u);
  const auto* relativeVolume = dynamic_cast<const DataColumn<double>*>(data.columnByName("RV"));
  ASSERT_NE(relativeVolume, nullptr);
  EXPECT_EQ(relativeVolume->valueAt(0), -DBL_MAX);
  EXPECT_EQ(relativeVolume->valueAt(1), 1.2);
}

// WGT as a heading names the WEIGHT column of the expansion dictionary. A line starting with WGT
// gives weights per column, here 2 for SATP.
TEST_F(ExptDeck, WeightWordsNameTheStageWeightColumnAndStartTheWeightLine) {
  install(namedCharacterization({"C1"}));
  read("TESTEXP\n"
       "  STG  P     SATP  WGT\n"
       "       psia  psia\n"
       "  WGT        2\n"
       "  1    3000  2500  1\n"
       "  2    2000  2400  0.5\n"
       "END\n");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  const Table& data = experiment(0).data;
  EXPECT_EQ(data.columnByName("SATP")->weight, 2.0);
  const auto* weights = dynamic_cast<const DataColumn<double>*>(data.columnByName("WGT"));
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(weights->heading, expansionDictionary().find("WEIGHT"));
  EXPECT_EQ(weights->cells, (std::vector<double>{1.0, 0.5}));
}

TEST_F(ExptDeck, ComponentAndLumpColumnsAddressTheirEntries) {
  Charzation c = namedCharacterization(
      {"C1", "C2", "C3", "IC4", "NC4", "IC5", "NC5", "C6", "C7", "ABCDEFGHIJKL"});
  install(c);
  lab.addLump(DynPtr<Lump const>(new Lump{"HEAVY", std::vector<double>(10, 0.1)}));
  read("TESTEXP\nEND\n");
  // Each component gets 11 columns and each lump 16: 10 × 11 + 16 = 126.
  EXPECT_EQ(experiment(0).addedColumnCount, 10 * 11 + 16);

  // This record is sized for 11 entries, with the lump at index 10 after the ten components.
  ExptData record(1, 11);
  struct Case {
    const char* word;
    const double* field;
    std::vector<std::string> names;
  };
  // C7 is the ninth component, so YWT-C7 addresses index 8.
  const Case cases[] = {
      {"Z-C1", &record.moleFractions1[0], {"Overall C1 Mole Fraction", "C1 z"}},
      {"Z1-C1", &record.moleFractions1[0], {"Overall C1 Mole Fraction, Before Removal", "C1 z 1"}},
      {"K-C3", &record.kValues[2], {"Equilibrium C3 K-Value", "C3 K-Value"}},
      {"YWT-C7", &record.gasMassFractions[8], {"Gas C7 Mass Fraction", "C7 ywt"}},
      // Nine characters are kept; the keyword accepts any longer spelling.
      {"X-ABCDEFGHI",
       &record.liquidMoleFractions[9],
       {"Liquid ABCDEFGHI Mole Fraction", "ABCDEFGHI x"}},
      {"X-ABCDEFGHIJKLMNOP",
       &record.liquidMoleFractions[9],
       {"Liquid ABCDEFGHI Mole Fraction", "ABCDEFGHI x"}},
      {"Z-HEAVY", &record.moleFractions1[10], {"Overall HEAVY Mole Fraction", "HEAVY z"}},
      {"ZWT2-HEAVY",
       &record.massFractions2[10],
       {"Overall HEAVY Mass Fraction, After Removal", "HEAVY zwt 2"}},
      {"MW-HEAVY", &record.lumpMolecularWeights1[0], {"Overall HEAVY MW", "HEAVY MW"}},
      {"LMW-HEAVY", &record.liquidLumpMolecularWeights[0], {"Liquid HEAVY MW", "Liq HEAVY MW"}},
      {"GMW-HEAVY", &record.gasLumpMolecularWeights[0], {"Gas HEAVY MW", "Gas HEAVY MW"}},
  };
  for (const Case& k : cases) {
    const auto* column = dynamic_cast<const ExptCompCol*>(working(k.word));
    ASSERT_NE(column, nullptr) << k.word;
    EXPECT_EQ(column->constFieldPtr(record), k.field) << k.word;
    EXPECT_EQ(std::vector<std::string>(column->names(), column->names() + 2), k.names) << k.word;
    // Every component and lump column carries group −2.
    EXPECT_EQ(column->group, -2);
  }
  // A ten-character name is found under the stored keyword, which keeps nine characters and ends
  // in &.
  const auto* keyword = working("Z-ABCDEFGHIJ");
  ASSERT_NE(keyword, nullptr);
  EXPECT_STREQ(keyword->firstKeyword(), "Z-ABCDEFGHI&");
  const auto* fraction = dynamic_cast<const ExptCompCol*>(working("Z-C1"));
  // Fraction columns take fraction units and an upper bound of 1. MW columns have no unit list,
  // and -DBL_MAX marks that they have no upper bound.
  EXPECT_EQ(fraction->unitList, &fractionUnits);
  EXPECT_EQ(fraction->upperBound, 1.0);
  const auto* weight = dynamic_cast<const ExptCompCol*>(working("MW-HEAVY"));
  EXPECT_EQ(weight->unitList, nullptr);
  EXPECT_EQ(weight->upperBound, -DBL_MAX);

  // A record made for fewer entries has no such field.
  ExptData small(0, 3);
  // Z-HEAVY addresses index 10, which is past this record's 3 entries.
  EXPECT_EQ(dynamic_cast<const ExptCompCol*>(working("Z-HEAVY"))->constFieldPtr(small), nullptr);
}

// The first experiment registers 2 × 11 component columns. The lump added after it gets its 16
// columns in the second experiment, which can therefore read MW-HEAVY and Z-HEAVY. The third adds
// nothing, because every column already exists.
TEST_F(ExptDeck, ALumpDefinedAfterAnExperimentGetsItsColumnsInTheNextOne) {
  install(namedCharacterization({"C1", "C3"}));
  read("TESTEXP\nEND\n");
  lab.addLump(DynPtr<Lump const>(new Lump{"HEAVY", {0.5, 0.5}}));
  read("TESTEXP\n"
       "  STG  MW-HEAVY  Z-HEAVY\n"
       "  1    120       0.3\n"
       "END\n"
       "TESTEXP\nEND\n");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  EXPECT_EQ(experiment(0).addedColumnCount, 2 * 11);
  EXPECT_EQ(experiment(1).addedColumnCount, 16);
  EXPECT_EQ(experiment(1).data.rowCount(), 1u);
  EXPECT_EQ(experiment(2).addedColumnCount, 0);
}

// With no characterization installed there are no component columns, so Z-C1 is reported as an
// unknown keyword.
TEST_F(ExptDeck, WithoutACharacterizationAComponentHeadingIsUnknown) {
  read("TESTEXP\n"
       "  STG  P     Z-C1\n"
       "  1    3000  0.5\n"
       "END\n");
  EXPECT_EQ(experiment(0).addedColumnCount, 0);
  EXPECT_NE(report().find("Keyword \"Z-C1\" not recognized"), std::string::npos) << report();
}

// Expansion, segregation and expansion experiments read alternately each make and keep their
// own columns; every evaluation (several under a free variable) registers them again.
TEST_F(ExptDeck, DictionariesReadAlternatelyKeepTheirColumnsThroughEvaluations) {
  install(namedCharacterization({"C1", "C3"}));
  lab.addLump(DynPtr<Lump const>(new Lump{"HEAVY", {0.5, 0.5}}));
  read("TESTEXP\n"
       "  STG  P     Z-C1\n"
       "       psia\n"
       "  1    3000  0.5\n"
       "END\n"
       "TESTSEG\n"
       "  STG  DEPTH  Z-C1  MW-HEAVY\n"
       "       ft\n"
       "  1    5000   0.5   120\n"
       "END\n"
       "TESTEXP\n"
       "  STG  P     Z-C3\n"
       "       psia\n"
       "  1    3000  0.4\n"
       "END\n");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  // The third experiment again adds 38 columns, because a segregation experiment was read in
  // between. Two expansion experiments in a row add them only once, as the previous test shows.
  for (std::size_t e = 0; e < 3; ++e) EXPECT_EQ(experiment(e).addedColumnCount, 2 * 11 + 16) << e;

  // The expansion dictionary holds MI but not DEPTH, and the segregation dictionary the reverse.
  // Both hold the component and lump columns. The order follows probeWords.
  const std::vector<std::string> expansion{"MI", "Z-C1", "Z-C3", "MW-HEAVY"};
  const std::vector<std::string> segregation{"DEPTH", "Z-C1", "Z-C3", "MW-HEAVY"};
  // The same expectations must hold in the initial, Jacobian and final modes, so each run finds
  // its dictionary's columns registered again.
  lab.addVariable("X", 1.0, 0.0, 2.0);
  for (int mode :
       {Fitter::initialEvaluation, Fitter::jacobianEvaluation, Fitter::finalEvaluation}) {
    evaluate(mode);
    EXPECT_EQ(experiment(0).knownAtRun, expansion) << mode;
    EXPECT_EQ(experiment(1).knownAtRun, segregation) << mode;
    EXPECT_EQ(experiment(2).knownAtRun, expansion) << mode;
  }
  EXPECT_EQ(experiment(2).runs, 3);
  // After three evaluations of three experiments the count is 3, not 9.
  EXPECT_EQ(PVTzExpt::shared().experimentCount, 3);
  // The cursor ends at the end of the column list, so each registered component column was reached
  // in the last evaluation.
  EXPECT_EQ(PVTzExpt::shared().componentColumnCursor, PVTzExpt::shared().componentColumns.size());
}

// A whole run with a free variable: the regression evaluates the deck several times before the
// final evaluation, and every evaluation registers the columns again.
TEST_F(ExptDeck, AFreeVariableRunsEveryEvaluationWithoutADuplicateKeyword) {
  install(namedCharacterization({"C1", "C3"}));
  // X appears nowhere in the experiments. Declaring it still makes the run a regression with
  // several evaluations.
  std::stringbuf input("VAR X 1 0 2\n"
                       "TESTEXP\n"
                       "  STG  P     SATP  Z-C1\n"
                       "       psia  psia\n"
                       "  1    3000  2500  0.5\n"
                       "END\n"
                       "TESTSEG\n"
                       "  STG  DEPTH  Z-C3\n"
                       "       ft\n"
                       "  1    5000   0.4\n"
                       "END\n");
  InFile primary(&input);
  Reader reader(&primary, streams.writer);
  lab.run(reader, streams.writer);
  EXPECT_EQ(streams.counts.errors, 0) << report();
  EXPECT_GT(experiment(0).runs, 1);
  // Both experiments run once per evaluation, so their counts match.
  EXPECT_EQ(experiment(1).runs, experiment(0).runs);
  EXPECT_EQ(report().find("Duplicate keyword"), std::string::npos) << report();
  // The SATP heading is printed as "Sat Pres (psia)" in the table.
  EXPECT_NE(report().find("Sat Pres (psia)"), std::string::npos) << report();
}

TEST_F(ExptDeck, ARunOutOfReadingOrderIsALogicError) {
  install(namedCharacterization({"C1", "C3"}));
  read("TESTEXP\nEND\nTESTSEG\nEND\n");
  evaluate();
  // After one evaluation, only experiment 0 is reset. Running experiment 1 next breaks the reading
  // order and throws.
  wstest::Install command(lab, namedCharacterization({"C1"}));
  experiment(0).reset(command, &lab, streams.writer);
  EXPECT_THROW(experiment(1).run(command, &lab, streams.writer), LogicError);
  // Run twice without a reset in between.
  experiment(0).reset(command, &lab, streams.writer);
  experiment(0).run(command, &lab, streams.writer);
  EXPECT_THROW(experiment(0).run(command, &lab, streams.writer), LogicError);
}

TEST_F(ExptDeck, AColumnKeywordAlreadyRegisteredIsAFatalDuplicate) {
  const char* const z[] = {"Overall ? Mole Fraction", "? z", "Z-?"};
  // Registering Z-C1 directly takes index 0. A second registration for the same name, even at
  // index 3, throws FatalError, is reported, and leaves the first column in the dictionary.
  ExptCompCol::make(0, "C1", "C1", z, &ExptData::moleFractions1, &fractionUnits, 0.0, 1.0);
  const AnyColHead* first = working("Z-C1");
  EXPECT_THROW(ExptCompCol::make(3, "C1", "C1", z, &ExptData::moleFractions1, &fractionUnits, 0.0,
                                 1.0),
               FatalError);
  EXPECT_NE(report().find("FATAL ERROR: Duplicate keyword \"Z-C1\""), std::string::npos)
      << report();
  EXPECT_EQ(working("Z-C1"), first);
  // A name of nine characters or more collides with its longer spellings too.
  const char* const x[] = {"Liquid ? Mole Fraction", "? x", "X-?"};
  ExptCompCol::make(0, "ABCDEFGHI", "ABCDEFGHI&", x, &ExptData::liquidMoleFractions, &fractionUnits,
                    0.0, 1.0);
  // X-ABCDEFGHIJ matches the nine-character stem ABCDEFGHI& registered just before it, so it
  // counts as a duplicate.
  EXPECT_THROW(ExptCompCol::make(1, "ABCDEFGHIJ", "ABCDEFGHIJ", x, &ExptData::liquidMoleFractions,
                                 &fractionUnits, 0.0, 1.0),
               FatalError);
}

}  // namespace
