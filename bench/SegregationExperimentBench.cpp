// The gravitational segregation experiment as a regression replays it: the nine-component oil
// sampled at ten depths across its gas-oil contact, with the contact measured, in one silent
// evaluation of its deck (the characterisation completed again, the mixture made, both sweeps,
// every saturation point, the contact and the comparison).

#include <benchmark/benchmark.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchFluids.h"
#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "experiments/PVTzGSEG.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/RegressionCommands.h"

namespace {

const std::string oilDeck = "CHAR OIL\n" + mlvbench::nineComponentDeckTable +
                           "END\n"
                           "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n"
                           "TEMP 212 F\n"
                           "PRES 3000 psia\n"
                           "DEPTH 2500 m\n";

// Saturation pressures of the samples as a laboratory might report them, and the logged
// contact.
const char* const segregationBlock =
    "  GOC 2070 m\n"
    "  DEPTH  SATP\n"
    "  m      psia\n"
    "  1600   2300\n"
    "  1800   2450\n"
    "  2000   2620\n"
    "  2200   2620\n"
    "  2400   2540\n"
    "  2600   2460\n"
    "  2800   2400\n"
    "  3000   2330\n"
    "  3200   2280\n"
    "  3400   2230\n"
    "END\n";

class Workspace : public EOSLab {
public:
  void printVariables(OutputSet& out) override { printVariableTable(*this, out); }
};

// Stands in for the experiment's command: resets and runs it in the evaluation.
class SegregationCommand : public Command {
public:
  SegregationCommand(EOSLab& workspace, PVTzGSEG& e)
      : Command("SEG", "", 1, 1), lab(workspace), experiment(e) {}
  void readArguments(Reader&, std::string&) override {}
  void reset(Writer& w) override { experiment.reset(*this, &lab, w); }
  void execute(Writer& w) override { experiment.run(*this, &lab, w); }
  EOSLab& lab;
  PVTzGSEG& experiment;
};

void BM_OilSegregationTenDepthsSilentEvaluation(benchmark::State& state) {
  PVTzExpt::shared() = PVTzExpt::ClassState();
  std::ostringstream text;
  OutFile output(text.rdbuf());
  ErrorCounts counts;
  Writer writer(&counts, nullptr, &output);
  Workspace lab;
  std::stringbuf deckSource(oilDeck);
  InFile deckIn(&deckSource);
  Reader deckReader(&deckIn, writer);
  lab.readCommands(deckReader);
  PVTzGSEG experiment;
  DynPtr<Command> command(new SegregationCommand(lab, experiment));
  lab.queueCommand(command);
  std::stringbuf blockSource(segregationBlock);
  InFile blockIn(&blockSource);
  Reader blockReader(&blockIn, writer);
  experiment.read(*command, &lab, blockReader);
  if (counts.errors) throw std::runtime_error("the deck has input errors");

  ErrorList messages;
  // Checked before timing: the contact (the first residual) and ten saturation pressures
  // compared, the contact found between the samples at 2000 and 2200 m.
  lab.runEvaluation(writer, messages, Fitter::jacobianEvaluation);
  const double contact = 2070 + lab.residuals().at(0) * 2070 / 100;
  if (lab.residualCount() != 11 || !(contact > 2000 && contact < 2200))
    throw std::runtime_error("the segregation did not compare its contact and ten samples");
  long evaluations = 0, steps = 0, searches = 0;
  for (auto _ : state) {
    lab.runEvaluation(writer, messages, Fitter::jacobianEvaluation);
    benchmark::DoNotOptimize(lab.residualCount());
    ++evaluations;
    steps += experiment.segregationCalls;
    searches += experiment.saturationSearches;
  }
  state.counters["evaluations/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["segregation steps"] = double(steps) / double(evaluations);
  state.counters["saturation searches"] = double(searches) / double(evaluations);
}
BENCHMARK(BM_OilSegregationTenDepthsSilentEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace
