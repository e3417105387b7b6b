// A whole run in this process: a deck of 10,000 FLASH commands of the reference oil at 350 K and
// 10 MPa, read, calculated and reported into a report file, as the program does it. Every command
// after the first starts from the previous one's K-values, so the solver's share of a command is
// the warm two-phase flash, timed here on the same oil through a cell of its own for the ratio.
// The console's notes are dropped, so that the system's write calls of a run are the report's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchDeck.h"
#include "BenchFluids.h"

namespace {

namespace fs = std::filesystem;
using mlvbench::threadSeconds;

constexpr int deckFlashes = 10000;

// The solver's time of the same flash from the previous K-values [s].
double solverSecondsPerFlash() {
  mlvbench::ReferenceOilCell oil;
  oil.flash(350, 10e6);
  constexpr int flashes = 20000;
  const double start = threadSeconds();
  for (int i = 0; i < flashes; ++i) oil.flash(350, 10e6);
  return (threadSeconds() - start) / flashes;
}

void DeckOfReferenceOilFlashes(benchmark::State& state) {
  static const mlvbench::DeckFolder folder("deck_bench");
  const fs::path deck = folder.path / "deck.dat", output = folder.path / "deck.out";
  std::string commands;
  for (int i = 0; i < deckFlashes; ++i) commands += "FLASH 350 K 10 MPA\n";
  std::ofstream(deck) << mlvbench::referenceOilDeck(commands);

  const long before = mlvbench::writeCalls();
  const int status = mlvbench::runDeck(deck, "deck.out");
  const long writes = mlvbench::writeCalls() - before;
  std::ifstream in(output);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t splits = mlvbench::occurrences(report, "Two Phases at Temperature = 350 K");
  if (!mlvbench::holds(state, status == 0 && splits == deckFlashes,
                       "the deck should end normally with " + std::to_string(deckFlashes) +
                           " two-phase flashes; status " + std::to_string(status) + ", " +
                           std::to_string(splits) + " two-phase flashes in the report") ||
      !mlvbench::holds(state, before >= 0 && writes >= 1 && writes <= 100,
                       "the report should reach its file in at most 100 writes, not " +
                           std::to_string(writes)))
    return;
  const double start = threadSeconds();
  const long timedBefore = mlvbench::writeCalls();
  for (auto _ : state) benchmark::DoNotOptimize(mlvbench::runDeck(deck, "deck.out"));
  const double runs = double(state.iterations());
  const double perCommand = (threadSeconds() - start) / (runs * deckFlashes);
  const double solver = solverSecondsPerFlash();
  state.counters["writes per run"] = double(mlvbench::writeCalls() - timedBefore) / runs;
  state.counters["report MB"] = double(report.size()) / 1e6;
  state.counters["us per FLASH"] = perCommand * 1e6;
  state.counters["solver us per flash"] = solver * 1e6;
  state.counters["deck / solver"] = perCommand / solver;
}
BENCHMARK(DeckOfReferenceOilFlashes)->Unit(benchmark::kMillisecond);

}  // namespace
