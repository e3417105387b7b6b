#pragma once
// Expansion and depletion experiments read from blocks and run in the workspace's evaluation
// over the flash tests' fluids, with every calculated stage record kept for the test.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Program.h"
#include "eos/FlashSupport.h"
#include "experiments/ExptData.h"
#include "experiments/PVTzEXPA.h"
#include "input/Reader.h"
#include "workspace/LabDeck.h"
#include "workspace/RegressionCommands.h"

namespace expatest {

// The experiment, keeping the record of every stage of its last run.
template <class Base>
class Recording : public Base {
public:
  void run(Command& cmd, EOSLab* owner, Writer& w) override {
    records.clear();
    Base::run(cmd, owner, w);
  }
  void computeSaturationAfterRemoval(EOSLab* owner, ExptData& record,
                                     const ExptData& columnIndex) override {
    Base::computeSaturationAfterRemoval(owner, record, columnIndex);
    records.push_back(record);
  }
  std::vector<ExptData> records;
};

// Stands in for the experiment's command: resets and runs it in the evaluation.
class ExperimentCommand : public Command {
public:
  ExperimentCommand(EOSLab& workspace, PVTzEXPA& e, const std::string& keyword)
      : Command(keyword, "", 1, 1), lab(workspace), experiment(e) {}
  void readArguments(Reader&, std::string&) override {}
  void reset(Writer& w) override { experiment.reset(*this, &lab, w); }
  void execute(Writer& w) override { experiment.run(*this, &lab, w); }
  EOSLab& lab;
  PVTzEXPA& experiment;
};

struct ExpansionLab : wstest::LabDeck {
  ExpansionLab() : savedWriter(Program::writer) {
    PVTzExpt::shared() = PVTzExpt::ClassState();
    Program::writer = &streams.writer;
  }
  ~ExpansionLab() override { Program::writer = savedWriter; }

  // The fluid's characterisation installed, its components named as the fluid names them.
  void fluid(const flashtest::FluidSpec& fluidSpec) {
    install(*flashtest::makeCharacterization(fluidSpec));
  }

  // The experiment's block (up to its END) read as the next command of the workspace.
  template <class Experiment>
  Recording<Experiment>& experiment(const std::string& block) {
    auto* e = new Recording<Experiment>();
    experiments.emplace_back(e);
    DynPtr<Command> command(new ExperimentCommand(lab, *e, "EXP"));
    lab.queueCommand(command);
    std::stringbuf input(block);
    InFile primary(&input);
    Reader reader(&primary, streams.writer);
    e->read(*command, &lab, reader);
    return *e;
  }

  std::vector<std::unique_ptr<PVTzEXPA>> experiments;
  Writer* savedWriter;
};

// "MIX name z1 z2 ..." with every digit of the fractions.
inline std::string mixLine(const std::string& name, const std::vector<double>& z) {
  std::ostringstream line;
  line.precision(17);
  line << "MIX " << name;
  for (double v : z) line << ' ' << v;
  line << '\n';
  return line.str();
}

// A workspace of a whole regression run, keeping the residual count of every evaluation.
class CountingWorkspace : public EOSLab {
public:
  void printVariables(OutputSet& out) override { printVariableTable(*this, out); }
  void evaluate(Writer& writer, ErrorList& messages, int mode) override {
    EOSLab::evaluate(writer, messages, mode);
    residualCounts.push_back(residualCount());
  }
  std::vector<std::size_t> residualCounts;
};

inline std::string number(double v) {
  std::ostringstream text;
  text.precision(17);
  text << v;
  return text.str();
}

}  // namespace expatest
