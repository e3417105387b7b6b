// A whole run in this process: a deck of 10,000 FLASH commands of the reference oil at 350 K and
// 10 MPa, read, calculated and reported into a report file, as the program does it. Every command
// after the first starts from the previous one's K-values, so the solver's share of a command is
// the warm two-phase flash, timed here on the same oil through a cell of its own for the ratio.
// The console's notes are dropped, so that the system's write calls of a run are the report's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchFluids.h"
#include "app/Marlovent.h"
#include "base/File.h"
#include "base/Program.h"

namespace {

namespace fs = std::filesystem;

constexpr int deckFlashes = 10000;

std::string referenceOilDeck() {
  // The tables by positions: every heading, name and value in a field of its own width.
  constexpr std::size_t field = 10;
  auto padded = [field](std::string text) {
    text.resize(std::max(text.size() + 1, field), ' ');
    return text;
  };
  auto number = [](double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  };
  std::ostringstream deck;
  deck << "CHAR REF\n  ";
  for (const char* heading : {"COMP", "MW", "Tc K", "Pc bar", "AF"}) deck << padded(heading);
  deck << '\n';
  for (const mlvbench::Pure& p : mlvbench::referenceComponents)
    deck << "  " << padded(p.name) << padded(number(p.mw)) << padded(number(p.tc))
         << padded(number(p.pc / 1e5)) << padded(number(p.omega)) << '\n';
  const int n = int(std::size(mlvbench::referenceComponents));
  double k[9][9] = {};
  for (const mlvbench::Bip& b : mlvbench::referenceBips) k[b.i][b.j] = k[b.j][b.i] = b.k;
  deck << "  " << padded("BIPS");
  for (int j = 0; j < n; ++j) deck << padded(mlvbench::referenceComponents[j].name);
  deck << '\n';
  for (int i = 0; i < n; ++i) {
    deck << "  " << padded(mlvbench::referenceComponents[i].name);
    for (int j = 0; j < n; ++j) deck << padded(j > i ? number(k[i][j]) : "");
    deck << '\n';
  }
  deck << "  EOS PR77\nEND\nMIX FEED";
  for (double z : mlvbench::referenceFeed) deck << ' ' << z;
  deck << '\n';
  for (int i = 0; i < deckFlashes; ++i) deck << "FLASH 350 K 10 MPA\n";
  return deck.str();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Takes the console's output and keeps none of it.
class Discard : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The write system calls of this process so far; -1 when the system does not count them.
long writeCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// One run of the deck; its exit status.
int runDeck(const fs::path& deck) {
  std::string program = "marlovent", input = deck.string(), report = "deck.out";
  char* argv[] = {program.data(), input.data(), report.data(), nullptr};
  Marlovent application;
  return application.run(3, argv);
}

// Processor time of this thread [s], the clock the benchmark's own figures use.
double threadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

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
  const fs::path folder =
      fs::temp_directory_path() / ("marlovent_deck_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path deck = folder / "deck.dat";
  std::ofstream(deck) << referenceOilDeck();
  static Discard discard;
  if (!Program::console) Program::console = new OutFile(&discard);

  const long before = writeCalls();
  const int status = runDeck(deck);
  const long writes = writeCalls() - before;
  std::ifstream in(folder / "deck.out");
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t splits = occurrences(report, "Two Phases at Temperature = 350 K");
  if (mlvbench::holds(state, status == 0 && splits == deckFlashes,
                      "the deck should end normally with " + std::to_string(deckFlashes) +
                          " two-phase flashes; status " + std::to_string(status) + ", " +
                          std::to_string(splits) + " two-phase flashes in the report") &&
      mlvbench::holds(state, before >= 0 && writes >= 1 && writes <= 100,
                      "the report should reach its file in at most 100 writes, not " +
                          std::to_string(writes))) {
    const double start = threadSeconds();
    const long timedBefore = writeCalls();
    for (auto _ : state) benchmark::DoNotOptimize(runDeck(deck));
    const double runs = double(state.iterations());
    const double perCommand = (threadSeconds() - start) / (runs * deckFlashes);
    const double solver = solverSecondsPerFlash();
    state.counters["writes per run"] = double(writeCalls() - timedBefore) / runs;
    state.counters["report MB"] = double(report.size()) / 1e6;
    state.counters["us per FLASH"] = perCommand * 1e6;
    state.counters["solver us per flash"] = solver * 1e6;
    state.counters["deck / solver"] = perCommand / solver;
  }
  fs::remove_all(folder);
}
BENCHMARK(DeckOfReferenceOilFlashes)->Unit(benchmark::kMillisecond);

}  // namespace
