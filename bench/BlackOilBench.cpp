// One black-oil table of the nine-component volatile oil: 10 oils and 10 gases collected as
// the equilibrium liquids and vapours of flashes at 10 pressures below the bubble point, each run
// through a two-stage separator train, with undersaturated states at 30 table pressures; no file
// is written. The work of a table is counted from its steps: the saturation searches of the
// fluids not collected at a saturation point, and the flashes of the restores, the process runs,
// the products of the entries, the undersaturated states and the report rows.

#include <benchmark/benchmark.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchFluids.h"
#include "base/Fitter.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "surface/BlackOil.h"
#include "surface/Collector.h"
#include "surface/Process.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

// Makes the bench's characterisation current where a CHAR command would.
class Install : public Command {
public:
  Install(EOSLab& workspace, const Charzation& c)
      : Command("CHAR", "", 1, 1), lab(workspace), proto(c) {}
  void readArguments(Reader&, std::string&) override {}
  void execute(Writer&) override { lab.newCharacterization(proto); }
  EOSLab& lab;
  Charzation proto;
};

std::size_t entryCount = 0;
std::size_t stateCount = 0;
int worstLevel = 0;

void countTable(BlackOilTable& table) {
  entryCount = table.entries->size();
  stateCount = 0;
  for (const DynPtr<BO_Entry>& e : *table.entries) stateCount += e->undersaturated.size();
}

struct BlackOilTableBench {
  std::ostringstream consoleText, outputText;
  OutFile console{consoleText.rdbuf()};
  OutFile output{outputText.rdbuf()};
  ErrorCounts counts;
  Writer writer{&counts, &console, &output};
  EOSLab lab;
  mlvbench::OilCell oil;
  BlackOil_Data data;

  BlackOilTableBench() {
    counts.errorLimit = 1000000;
    counts.warningLimit = 1000000;
    // Nothing reaches the two streams.
    console.threshold = output.threshold = 1000;
    lab.newCharacterization(*oil.fluid);
    lab.queueCommand(DynPtr<Command>(new Install(lab, *oil.fluid)));
    std::string deck = "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n"
                       "TEMP 320 K\nPRES 40 bar\nSEP S1\nEND\n"
                       "TEMP 288.7 K\nPRES 1 atm\nSEP S2\nEND\n"
                       "PROC P\n  STAGE 1\n    SEP S1\n  STAGE 2\n    SEP S2\nEND\n"
                       "TEMP 373.15 K\n";
    // The bubble point lies near 170 bar.
    for (int i = 0; i < 10; ++i)
      deck += "PRES " + std::to_string(160 - 15 * i) + " bar\nCOLL C\n  EQL\n  EQV\nEND\n";
    std::stringbuf input(deck);
    InFile primary(&input);
    Reader reader(&primary, writer);
    lab.readCommands(reader);
    ErrorList messages;
    lab.runEvaluation(writer, messages, Fitter::finalEvaluation);
    data.collector = lab.findCollector("C");
    data.process = lab.findProcess("P");
    if (!data.collector || !data.process || data.collector->snapshots.size() != 20)
      throw std::runtime_error("the collector was not filled");
    data.units.pressureUnit = unitNamed("bar");
    // With the 10 pressures of the collection, 30 table pressures.
    for (int i = 0; i < 20; ++i) data.pressures.insert(175.0 + 15.0 * i);
  }

  void table() {
    ProblemScope scope(*lab.commands.front(), lab, writer, "Black Oil Table", "black oil table",
                       1, 0);
    OutputSet none;
    generateBlackOilTables(data, scope, none);
    worstLevel = std::max(worstLevel, lab.problemMessages.level);
  }
};

void BM_BlackOilTable(benchmark::State& state) {
  BlackOilTableBench bench;
  blackOilTableWriters = &countTable;
  bench.table();
  if (entryCount != 20 || stateCount != 20 * 30 || worstLevel >= 3 || bench.counts.errors != 0) {
    state.SkipWithError("the table is not the one measured");
    blackOilTableWriters = nullptr;
    return;
  }
  // Searched: the snapshots that are not a saturated phase of a split.
  std::size_t searches = 0;
  for (const DynPtr<TPzSet>& s : bench.data.collector->snapshots)
    if (s->phaseState < 2 || s->liquid.fraction * s->vapour.fraction != 0) ++searches;
  const std::size_t runs = entryCount;  // one process run per entry
  const std::size_t stagesAndProducts =
      bench.data.process->stages.size() + bench.data.process->products.size();
  // Restore of each snapshot, the stages and products of its run, the two products of its
  // entry, the restore and states of its undersaturated walk, the restore of its report row,
  // and the final restore of the workspace.
  const std::size_t flashes = bench.data.collector->snapshots.size() + runs * stagesAndProducts +
                              2 * entryCount + entryCount + stateCount + entryCount + 1;
  for (auto _ : state) bench.table();
  blackOilTableWriters = nullptr;
  state.counters["saturation searches"] = double(searches);
  state.counters["flashes"] = double(flashes);
  state.counters["table pressures"] = double(stateCount / entryCount);
}
BENCHMARK(BM_BlackOilTable)->Unit(benchmark::kMillisecond);

}  // namespace
