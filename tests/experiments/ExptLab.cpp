/*
 * Implements the test experiment and its three keywords. Reading TESTEXP& or TESTSEG& makes a
 * TestExpt (expansion or segregation) that the command keeps alive, and the command passes reset
 * and execute on to it. FACTOR, read inside the block, sets that experiment's factor. A run first
 * lets PVTzExpt::run do its part, then records which probe words the working dictionary holds.
 * Next it fills an ExpTable whose calculated values are the measured values times the factor,
 * gives each row a weight, computes errors and prints. The final evaluation also writes plots and
 * LaTeX tables.
 */
#include "ExptLab.h"

#include "experiments/ExptQuantities.h"
#include "input/Reader.h"
#include "report/DataColumn.h"

namespace expttest {

namespace {

// The shared_ptr keeps the experiment alive as long as the command's data.
struct TestExpt_Data {
  std::shared_ptr<TestExpt> experiment;
};
struct TestSeg_Data {
  std::shared_ptr<TestExpt> experiment;
};
struct Factor_Data {};

}  // namespace

const HeadingDictionary* TestExpt::getQuantityDictionary() {
  return segregation ? &segregationDictionary() : PVTzExpt::getQuantityDictionary();
}

KeywordRegistry<CmdKey>& TestExpt::ensureKeywordRegistry() {
  // A function-local static: one registry, shared by every TestExpt and created on first use.
  static KeywordRegistry<CmdKey> table;
  return table;
}

CmdKey* TestExpt::findKeyword(const std::string& word) {
  // The test registry is searched first, so a word registered there shadows the same word in the
  // base registry.
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return PVTzExpt::findKeyword(word);
}

void TestExpt::run(Command& cmd, EOSLab* owner, Writer& w) {
  // The base run comes first. A LogicError it raises, such as for a run out of reading order,
  // leaves runs and knownAtRun unchanged.
  PVTzExpt::run(cmd, owner, w);
  ++runs;
  knownAtRun.clear();
  for (const std::string& word : probeWords())
    if (shared().workingDictionary.find(word)) knownAtRun.push_back(word);

  ExpTable table(data);
  ExptData record = emptyRecord();
  for (std::size_t r = 0; r < data.rowCount(); ++r) {
    // The record is cleared before each row, so a field that the previous row filled does not
    // carry over into a row without it.
    data.clearRecord(record);
    data.getRow(r, record);
    // Row 0 is stage 1.
    record.stage = static_cast<int>(r) + 1;
    for (const auto& column : data.columns) {
      if (!ExpTable::isCompared(*column)) continue;
      const auto* heading = static_cast<const DataColHead<double>*>(column->heading);
      double* field = heading->fieldPtr(record);
      // -DBL_MAX marks an empty cell and stays unscaled, so it remains empty. For example, SATP
      // 2500 with factor 1.1 becomes 2750.
      if (field && *field != -DBL_MAX) *field *= factor;
    }
    table.setRow(record, r);
  }
  // Each row weighs 1 unless its stage-weight cell holds a value.
  std::vector<double> weights(data.rowCount(), 1.0);
  for (std::size_t r = 0; r < data.rowCount(); ++r) {
    data.clearRecord(record);
    data.getRow(r, record);
    if (record.stageWeight != -DBL_MAX) weights[r] = record.stageWeight;
  }
  table.computeErrors(owner, weights.data());
  lastStats = table.stats;
  table.print(w.outputOnly, 3, 1, 0);
  if (owner->mode() >= Fitter::finalEvaluation) {
    // An experiment with no ID gets the title "Test Experiment".
    const std::string title = id.empty() ? std::string("Test Experiment") : id;
    table.writeGnuplot(title, shared().experimentCount, w);
    table.writeLaTeX(table.inputLaTeXLines, title, "", shared().experimentCount, w);
  }
}

}  // namespace expttest

using expttest::TestExpt;
using expttest::TestExpt_Data;
using expttest::TestSeg_Data;
using expttest::Factor_Data;

template <>
void UserCmd<EOSLab, TestExpt_Data>::readArguments(Reader& reader, std::string&) {
  data.experiment = std::make_shared<TestExpt>(false);
  data.experiment->read(*this, owner, reader);
}
template <>
void UserCmd<EOSLab, TestExpt_Data>::reset(Writer& writer) {
  data.experiment->reset(*this, owner, writer);
}
template <>
void UserCmd<EOSLab, TestExpt_Data>::execute(Writer& writer) {
  data.experiment->run(*this, owner, writer);
}

template <>
void UserCmd<EOSLab, TestSeg_Data>::readArguments(Reader& reader, std::string&) {
  data.experiment = std::make_shared<TestExpt>(true);
  data.experiment->read(*this, owner, reader);
}
template <>
void UserCmd<EOSLab, TestSeg_Data>::reset(Writer& writer) {
  data.experiment->reset(*this, owner, writer);
}
template <>
void UserCmd<EOSLab, TestSeg_Data>::execute(Writer& writer) {
  data.experiment->run(*this, owner, writer);
}

template <>
void UserCmd<TestExpt, Factor_Data>::readArguments(Reader& reader, std::string&) {
  // Any real number is accepted. owner here is the experiment whose block is being read.
  reader.readReal(owner->factor, -DBL_MAX, DBL_MAX);
}

namespace {

UserKey<EOSLab, TestExpt_Data> testExperimentKey({"TESTEXP&"});
UserKey<EOSLab, TestSeg_Data> testSegregationKey({"TESTSEG&"});
UserKey<TestExpt, Factor_Data> factorKey({"FACTOR"});

}  // namespace
