// The whole pressure-temperature envelope of the nine-component volatile oil as the P-T command
// traces it, from the window bottom (1e-13 atm) around the critical point and down the bubble
// curve, with the report's special points (critical point, cricondentherm, cricondenbar)
// worked out but no text written. Each envelope is a new one over the cell as found. The same
// envelope of the reference oil is also given in units of the saturation-pressure command of a
// deck (SATP of the reference oil at 350 K, each command from the previous one's state, read,
// calculated and reported as the program does it).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchDeck.h"
#include "BenchFluids.h"
#include "EnvelopeTracing.h"
#include "base/File.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "envelope/EnvPT.h"
#include "envelope/EnvPX.h"
#include "fluid/Tank.h"
#include "eos/BoundarySearch.h"
#include "input/Key_User.h"

namespace {

using mlvbench::Tracing;

// One envelope of the cell's feed, checked before timing: empty when it is a closed curve with
// its three special points, else its report.
std::string incompleteEnvelope(PVTCell& cell, Tracing& tracing) {
  EnvPT envelope;
  envelope.trace(cell, tracing.command, tracing.writer);
  const std::string report = mlvbench::reportOf(envelope);
  const bool complete = envelope.temperatures.size() >= 100 &&
                        report.find("Critical Point: ") != std::string::npos &&
                        report.find("Cricondentherm: ") != std::string::npos &&
                        report.find("Cricondenbar: ") != std::string::npos;
  return complete ? std::string() : report;
}

void BM_PressureTemperatureEnvelope(benchmark::State& state) {
  mlvbench::OilCell oil;
  PVTCell& cell = *oil.cell;
  Tracing tracing(cell);

  const std::string incomplete = incompleteEnvelope(cell, tracing);
  if (!incomplete.empty()) throw std::runtime_error("the envelope is incomplete:\n" + incomplete);
  oil.errors->clear();

  const long long searchFlashesBefore = boundary::searchFlashes;
  long points = 0, searches = 0, flashes = 0;
  for (auto _ : state) {
    EnvPT envelope;
    envelope.trace(cell, tracing.command, tracing.writer);
    envelope.writeReport(tracing.silent, false, nullptr, nullptr, nullptr);
    points += static_cast<long>(envelope.temperatures.size());
    searches += envelope.counts.saturationSearches;
    flashes += envelope.counts.flashes;
    oil.errors->clear();
  }
  const double n = double(state.iterations());
  state.counters["points"] = double(points) / n;
  // Saturation-pressure and saturation-temperature searches the tracing starts itself; the
  // continuations and brackets search inside the cell and are counted by their flashes.
  state.counters["saturation searches"] = double(searches) / n;
  state.counters["flashes"] =
      (double(flashes) + double(boundary::searchFlashes - searchFlashesBefore)) / n;
}
BENCHMARK(BM_PressureTemperatureEnvelope)->Unit(benchmark::kMillisecond);

// The time of one SATP command of the reference oil in a deck of many [s], after checking that
// every command of the deck found the saturation pressure; 0 when the deck failed.
double secondsPerSaturationCommand() {
  constexpr int commands = 2000;
  static const mlvbench::DeckFolder folder("satp_bench");
  const std::filesystem::path deck = folder.path / "deck.dat", output = folder.path / "deck.out";
  std::string lines;
  for (int i = 0; i < commands; ++i) lines += "SATP 350 K\n";
  std::ofstream(deck) << mlvbench::referenceOilDeck(lines);
  const int status = mlvbench::runDeck(deck, "deck.out");
  std::ifstream in(output);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (status != 0 || mlvbench::occurrences(report, "Pressure = 145.163 bar:") != commands) return 0;
  constexpr int runs = 5;
  const double start = mlvbench::threadSeconds();
  for (int i = 0; i < runs; ++i) mlvbench::runDeck(deck, "deck.out");
  return (mlvbench::threadSeconds() - start) / (runs * commands);
}

void ReferenceOilPressureTemperatureEnvelope(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  PVTCell& cell = *oil.cell;
  Tracing tracing(cell);

  const std::string incomplete = incompleteEnvelope(cell, tracing);
  if (!mlvbench::holds(state, incomplete.empty(),
                       "the envelope of the reference oil is incomplete:\n" + incomplete))
    return;
  oil.errors->clear();

  const double start = mlvbench::threadSeconds();
  for (auto _ : state) {
    EnvPT envelope;
    envelope.trace(cell, tracing.command, tracing.writer);
    envelope.writeReport(tracing.silent, false, nullptr, nullptr, nullptr);
    oil.errors->clear();
  }
  const double perEnvelope = (mlvbench::threadSeconds() - start) / double(state.iterations());
  const double perCommand = secondsPerSaturationCommand();
  if (!mlvbench::holds(state, perCommand > 0,
                       "the deck of SATP commands of the reference oil did not find every "
                       "saturation pressure"))
    return;
  state.counters["SATP commands"] = perEnvelope / perCommand;
  state.counters["us per SATP"] = perCommand * 1e6;
}
BENCHMARK(ReferenceOilPressureTemperatureEnvelope)->Unit(benchmark::kMillisecond);

// The pressure-composition envelope of the oil with a methane injectant at 373.15 K as the P-X
// command traces it: the scan over the 161 mixtures of the schedule, the trace along the dew
// branch, around the critical point and back along the bubble branch, with the report's special
// points worked out but no text written. Each envelope is a new one over the cell as found.
void BM_PressureCompositionEnvelope(benchmark::State& state) {
  mlvbench::OilCell oil;
  PVTCell& cell = *oil.cell;
  Tracing tracing(cell);
  PtrTo<Tank> injection = DynPtr<Tank>(new Tank("INJ"));
  injection->reset(oil.fluid.get());
  injection->setComponentMoles(2, 1);
  auto report = [&](EnvPX& envelope, OutputSet& out) {
    envelope.writeReport(out, false, nullptr, nullptr, nullptr,
                         cell.feed->totalMass / cell.feed->totalMoles,
                         injection->totalMass / injection->totalMoles, cell.temperature);
  };

  // One envelope, checked before timing: a closed loop with its critical point.
  {
    EnvPX envelope;
    envelope.trace(cell, injection, tracing.command, tracing.writer);
    std::ostringstream text;
    OutFile file(text.rdbuf());
    OutputSet out(&file);
    report(envelope, out);
    out.flush();
    const std::string written = text.str();
    if (envelope.pressures.size() < 100 || envelope.cutShortLastTime() ||
        written.find("Critical Point: ") == std::string::npos ||
        envelope.injectantFractions.back() != 0)
      throw std::runtime_error("the envelope is incomplete:\n" + written);
    oil.errors->clear();
  }

  const long long searchFlashesBefore = boundary::searchFlashes;
  long points = 0, searches = 0, flashes = 0;
  for (auto _ : state) {
    EnvPX envelope;
    envelope.trace(cell, injection, tracing.command, tracing.writer);
    report(envelope, tracing.silent);
    points += static_cast<long>(envelope.pressures.size());
    searches += envelope.counts.saturationSearches;
    flashes += envelope.counts.flashes;
    oil.errors->clear();
  }
  const double n = double(state.iterations());
  state.counters["points"] = double(points) / n;
  // Saturation-pressure and dew-point searches the tracing starts itself; the continuations,
  // brackets and saturated-composition walks search inside the cell and are counted by their
  // flashes.
  state.counters["saturation searches"] = double(searches) / n;
  state.counters["flashes"] =
      (double(flashes) + double(boundary::searchFlashes - searchFlashesBefore)) / n;
}
BENCHMARK(BM_PressureCompositionEnvelope)->Unit(benchmark::kMillisecond);

}  // namespace
