// One black-oil table of the nine-component volatile oil: 10 oils and 10 gases collected as
// the equilibrium liquids and vapours of flashes at 10 pressures below the bubble point, each run
// through a two-stage separator train, with undersaturated states at 30 table pressures; no file
// is written. The work of a table is counted from its steps: the saturation searches of the
// fluids not collected at a saturation point, and the flashes of the restores, the process runs,
// the products of the entries, the undersaturated states and the report rows.
//
// The simulator tables of a large collection: the same oil collected at n pressures, liquid and
// vapour each (2n fluids, each with undersaturated states at every table pressure), the table
// made with its Eclipse and Sensor tables written into memory, or without them, so that the two
// cases at one n show what the simulator tables add to the table (at most three times the table
// for 800 fluids, n = 400).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFluids.h"
#include "base/Fitter.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "surface/BlackOil.h"
#include "surface/BlackOilWriters.h"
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

// The deck that fills collector C, after the fluid and its two-stage process P.
std::string processDeck() {
  return "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n"
         "TEMP 320 K\nPRES 40 bar\nSEP S1\nEND\n"
         "TEMP 288.7 K\nPRES 1 atm\nSEP S2\nEND\n"
         "PROC P\n  STAGE 1\n    SEP S1\n  STAGE 2\n    SEP S2\nEND\n"
         "TEMP 373.15 K\n";
}

// A workspace whose deck has filled collector C through process P, and the table's data over
// them, made quietly (nothing reaches the two streams).
struct CollectedBench {
  std::ostringstream consoleText, outputText;
  OutFile console{consoleText.rdbuf()};
  OutFile output{outputText.rdbuf()};
  ErrorCounts counts;
  Writer writer{&counts, &console, &output};
  EOSLab lab;
  BlackOil_Data data;

  CollectedBench() {
    counts.errorLimit = 1000000;
    counts.warningLimit = 1000000;
    console.threshold = output.threshold = 1000;
  }

  // Runs the deck, which must leave the given number of fluids in C.
  void collect(const std::string& deck, std::size_t fluids) {
    std::stringbuf input(deck);
    InFile primary(&input);
    Reader reader(&primary, writer);
    lab.readCommands(reader);
    ErrorList messages;
    lab.runEvaluation(writer, messages, Fitter::finalEvaluation);
    data.collector = lab.findCollector("C");
    data.process = lab.findProcess("P");
    if (!data.collector || !data.process || data.collector->snapshots.size() != fluids)
      throw std::runtime_error("the collector was not filled");
    data.units.pressureUnit = unitNamed("bar");
  }

  void table() {
    ProblemScope scope(*lab.commands.front(), lab, writer, "Black Oil Table", "black oil table",
                       1, 0);
    OutputSet none;
    generateBlackOilTables(data, scope, none);
    worstLevel = std::max(worstLevel, lab.problemMessages.level);
  }
};

struct BlackOilTableBench : CollectedBench {
  mlvbench::OilCell oil;

  BlackOilTableBench() {
    lab.newCharacterization(*oil.fluid);
    lab.queueCommand(DynPtr<Command>(new Install(lab, *oil.fluid)));
    std::string deck = processDeck();
    // The bubble point lies near 170 bar.
    for (int i = 0; i < 10; ++i)
      deck += "PRES " + std::to_string(160 - 15 * i) + " bar\nCOLL C\n  EQL\n  EQV\nEND\n";
    collect(deck, 20);
    // With the 10 pressures of the collection, 30 table pressures.
    for (int i = 0; i < 20; ++i) data.pressures.insert(175.0 + 15.0 * i);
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

// Counts what it is given and keeps nothing, so that the timed tables cost no memory.
class CountingBuffer : public std::streambuf {
public:
  std::size_t bytes = 0;

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
};

// Where the simulator tables of the timed table go; null writes none.
std::streambuf* eclipseSink = nullptr;
std::streambuf* sensorSink = nullptr;
int simulatorProblemLevel = 0;
// Of the last table: its oils, and their saturated lines with their states above the bubble point.
std::size_t oilCount = 0;
std::size_t oilLineCount = 0;

void writeSimulatorTables(BlackOilTable& table) {
  countTable(table);
  oilCount = oilLineCount = 0;
  for (const DynPtr<BO_Entry>& e : *table.entries) {
    if (e->satType != 0) continue;
    ++oilCount;
    ++oilLineCount;
    for (const DynPtr<BO_Props>& s : e->undersaturated)
      if (tolerantlyBelow(e->satPressure, s->satPressure)) ++oilLineCount;
  }
  if (!eclipseSink || !sensorSink) return;
  OutFile eclipseFile(eclipseSink), sensorFile(sensorSink);
  OutputSet eclipse(&eclipseFile), sensor(&sensorFile);
  ErrorList problems;
  writeEclipseTables(*table.data, eclipse, *table.entries, problems, table.oilSurfaceDensity,
                     table.gasSurfaceDensity);
  writeSensorTables(*table.data, sensor, *table.entries, *table.pressureList, problems,
                    table.oilSurfaceDensity, table.gasSurfaceDensity);
  simulatorProblemLevel = std::max(simulatorProblemLevel, problems.level);
}

struct CollectionBench : CollectedBench {
  // The oil as a deck defines it, so that its viscosities can be computed; its liquid and
  // vapour at n pressures from 160 bar down to 10 bar.
  explicit CollectionBench(int n) {
    std::string deck = "CHAR OIL\n" + mlvbench::nineComponentDeckTable + "END\n" + processDeck();
    for (int i = 0; i < n; ++i) {
      const double bar = 160.0 - 150.0 * i / (n - 1);
      deck += "PRES " + std::to_string(bar) + " bar\nCOLL C\n  EQL\n  EQV\nEND\n";
    }
    collect(deck, 2 * static_cast<std::size_t>(n));
    data.eclipse = data.sensor = true;
  }
};

// The lines of one table of the text, from its keyword line to its "/" line, without both.
std::vector<std::string> tableLines(const std::string& text, const std::string& keyword) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line.rfind(keyword, 0) == 0;
      continue;
    }
    if (line == "/") break;
    if (!line.empty() && line.rfind("--", 0) != 0) rows.push_back(line);
  }
  return rows;
}

std::size_t recordEnds(const std::vector<std::string>& rows) {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
    return r.size() > 5 && r.compare(r.size() - 5, 5, "    /") == 0;
  }));
}

// Within every PVTO record the printed pressures rise and the printed Bo fall.
bool pvtoRecordsOrdered(const std::vector<std::string>& rows) {
  double pressure = 0, bo = 0;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    const bool continues = row.compare(0, 15, std::string(15, ' ')) == 0;
    double rs = 0, p = 0, b = 0;
    if (!continues) in >> rs;
    if (!(in >> p >> b) || (continues && !(p > pressure && b < bo))) return false;
    pressure = p;
    bo = b;
  }
  return true;
}

// Checks the collection's table once: one entry per fluid, each with a state at every table
// pressure. With the simulator tables, they are written in full and read back: every oil one PVTO
// record of its saturated line and its states above its bubble point (those whose Bo the digits
// tell apart, in order), a PVTG table, every oil paired with a gas in the Sensor tables, and no
// problem found in either.
bool collectionTableHolds(CollectionBench& bench, int n, bool simulatorTables, std::string& why) {
  std::stringbuf eclipseText, sensorText;
  simulatorProblemLevel = 0;
  if (simulatorTables) {
    eclipseSink = &eclipseText;
    sensorSink = &sensorText;
  }
  bench.table();
  eclipseSink = sensorSink = nullptr;
  if (entryCount != 2 * static_cast<std::size_t>(n) || stateCount % entryCount != 0 ||
      stateCount / entryCount <= static_cast<std::size_t>(n)) {
    why = std::to_string(entryCount) + " entries with " + std::to_string(stateCount) + " states";
    return false;
  }
  if (!simulatorTables) return true;
  const std::size_t oils = oilCount, oilLines = oilLineCount;
  const std::vector<std::string> pvto = tableLines(eclipseText.str(), "PVTO");
  const std::vector<std::string> pvtg = tableLines(eclipseText.str(), "PVTG");
  const std::string pairs = "\nPRESSURES " + std::to_string(oils) + " ";
  // A line whose Bo prints like the one before it is left out.
  if (oils != static_cast<std::size_t>(n) || pvto.size() > oilLines || recordEnds(pvto) != oils ||
      !pvtoRecordsOrdered(pvto))
    why = "PVTO holds " + std::to_string(pvto.size()) + " lines in " +
          std::to_string(recordEnds(pvto)) + " records for " + std::to_string(oils) + " oils";
  else if (recordEnds(pvtg) < 2)
    why = "PVTG holds " + std::to_string(recordEnds(pvtg)) + " records";
  else if (sensorText.str().find(pairs) == std::string::npos)
    why = "the Sensor tables do not pair every oil";
  else if (simulatorProblemLevel != 0)
    why = "the simulator tables reported problems";
  return why.empty();
}

void BM_BlackOilCollection(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool simulatorTables = state.range(1) != 0;
  CollectionBench bench(n);
  blackOilTableWriters = &writeSimulatorTables;
  std::string why;
  if (!mlvbench::holds(state, collectionTableHolds(bench, n, simulatorTables, why), why)) {
    blackOilTableWriters = nullptr;
    return;
  }
  CountingBuffer eclipseBytes, sensorBytes;
  if (simulatorTables) {
    eclipseSink = &eclipseBytes;
    sensorSink = &sensorBytes;
  }
  for (auto _ : state) bench.table();
  eclipseSink = sensorSink = nullptr;
  blackOilTableWriters = nullptr;
  state.counters["fluids"] = double(entryCount);
  state.counters["states"] = double(stateCount);
  state.counters["simulator MB"] =
      double(eclipseBytes.bytes + sensorBytes.bytes) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_BlackOilCollection)
    ->ArgNames({"pressures", "simulator"})
    ->ArgsProduct({{100, 400, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
