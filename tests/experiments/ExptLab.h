#pragma once
// Test-only experiments registered in the workspace's keyword table, so that the framework is
// read and run through decks as the real experiments are:
//   TESTEXP&  an experiment on the expansion dictionary,
//   TESTSEG&  the same on the segregation dictionary.
// Their run "calculates" every compared measured value times a factor (1.1 unless "FACTOR x"
// is given in the block), compares through an ExpTable, prints it and, in the final
// evaluation, writes its plots and LaTeX tables.
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Program.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptData.h"
#include "experiments/PVTzExpt.h"
#include "fluid/Charzation.h"
#include "workspace/EOSLab.h"
#include "workspace/LabDeck.h"

namespace expttest {

class TestExpt : public PVTzExpt {
public:
  explicit TestExpt(bool segregation) : segregation(segregation) { made().push_back(this); }
  ~TestExpt() override {
    auto& list = made();
    for (auto& entry : list)
      if (entry == this) entry = nullptr;
  }

  // Every experiment made since the last clear, in reading order.
  static std::vector<TestExpt*>& made() {
    static std::vector<TestExpt*> list;
    return list;
  }

  const HeadingDictionary* getQuantityDictionary() override;
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();
  void run(Command& cmd, EOSLab* owner, Writer& w) override;

  bool segregation;
  double factor = 1.1;
  int runs = 0;
  // What the working dictionary held when this experiment last ran.
  std::vector<std::string> knownAtRun;
  std::vector<ColumnStats> lastStats;
};

// Words whose presence in the working dictionary a run records.
inline const std::vector<std::string>& probeWords() {
  static const std::vector<std::string> words{"DEPTH", "MI", "Z-C1", "Z-C3", "MW-HEAVY"};
  return words;
}

}  // namespace expttest

namespace expttest {

// Components with names only: what reading an experiment needs of a characterisation.
inline Charzation namedCharacterization(const std::vector<std::string>& names) {
  Charzation c("TEST", 0);
  for (const std::string& name : names) {
    Compnent k;
    k.name.assign(name);
    c.addComponent(k);
  }
  return c;
}

// A workspace reading decks with the test experiments, from a clean class-wide state (in a run
// of the program it starts empty once). Duplicate keywords go through the run's writer.
struct ExptDeck : wstest::LabDeck {
  ExptDeck() : savedWriter(Program::writer) {
    PVTzExpt::shared() = PVTzExpt::ClassState();
    TestExpt::made().clear();
    Program::writer = &streams.writer;
  }
  ~ExptDeck() override { Program::writer = savedWriter; }

  TestExpt& experiment(std::size_t i) { return *TestExpt::made().at(i); }
  static const AnyColHead* working(const std::string& word) {
    return PVTzExpt::shared().workingDictionary.find(word);
  }

  Writer* savedWriter;
};

}  // namespace expttest
