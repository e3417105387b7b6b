// The simulated experiments as a regression replays them: a ten-stage constant volume depletion
// of the nine-component gas condensate and a twelve-stage constant composition expansion of the
// volatile oil of the same components, through its bubble point, each in one silent evaluation
// of its deck (the characterisation completed again, the mixture made, the experiment run and
// compared), and a whole tuning run of eight free variables against a constant composition
// expansion, a constant volume depletion and a differential liberation of ten stages each.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchFluids.h"
#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "experiments/PVTzExpt.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/RegressionCommands.h"

namespace {

const std::string characterization = "CHAR GC\n" + mlvbench::nineComponentDeckTable + "\n";

const char* const condensate = "MIX FEED 0.01 0.03 0.75 0.08 0.04 0.03 0.03 0.02 0.01\n";

const char* const depletion =
    "CVD\n"
    "  P      LRV      Z        MR/M\n"
    "  psia\n"
    "  3800   0.10253  0.87164  0.03748\n"
    "  3500   0.11257  0.85567  0.09721\n"
    "  3200   0.11864  0.84216  0.16129\n"
    "  2900   0.12211  0.83129  0.22975\n"
    "  2500   0.12388  0.82144  0.32731\n"
    "  2100   0.12270  0.81718  0.43054\n"
    "  1700   0.11904  0.81761  0.53699\n"
    "  1300   0.11346  0.82083  0.64392\n"
    "  900    0.10643  0.82317  0.74891\n"
    "  500    0.09784  0.81740  0.85032\n"
    "END\n";

class Workspace : public EOSLab {
public:
  void printVariables(OutputSet& out) override { printVariableTable(*this, out); }
};

// A deck read into a fresh workspace, with its own silent writer.
struct DeckLab {
  // Read at once unless the caller's run reads it.
  DeckLab(const std::string& deck, bool read) : source(deck) {
    PVTzExpt::shared() = PVTzExpt::ClassState();
    if (!read) return;
    Reader reader(&in, writer);
    lab.readCommands(reader);
    if (counts.errors) throw std::runtime_error("the deck has input errors");
  }
  std::stringbuf source;
  InFile in{&source};
  std::ostringstream text;
  OutFile output{text.rdbuf()};
  ErrorCounts counts;
  Writer writer{&counts, nullptr, &output};
  Workspace lab;
};

// Times one silent evaluation of the deck, checked before timing: every measured cell of its
// experiment becomes a residual.
void timeSilentEvaluation(benchmark::State& state, const std::string& text,
                          std::size_t measurements, const std::string& experiment) {
  DeckLab deck(text, true);
  ErrorList messages;
  deck.lab.runEvaluation(deck.writer, messages, Fitter::jacobianEvaluation);
  if (deck.lab.residualCount() != measurements || deck.counts.errors)
    throw std::runtime_error("the " + experiment + " did not compare its " +
                             std::to_string(measurements) + " measurements");
  for (auto _ : state) {
    deck.lab.runEvaluation(deck.writer, messages, Fitter::jacobianEvaluation);
    benchmark::DoNotOptimize(deck.lab.residualCount());
  }
  state.counters["runs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CondensateCvdTenStagesSilentEvaluation(benchmark::State& state) {
  timeSilentEvaluation(
      state, characterization + "END\n" + condensate + "TEMP 212 F\nPRES 4000 psia\n" + depletion,
      30, "depletion");
}
BENCHMARK(BM_CondensateCvdTenStagesSilentEvaluation)->Unit(benchmark::kMicrosecond);

const char* const oil = "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n";

// Five stages above the bubble point (2546 psia at 380 K), seven below; relative volumes
// on the first stage.
const char* const expansion =
    "CCE\n"
    "  P      RV\n"
    "  psia\n"
    "  5000   1.0000\n"
    "  4500   1.0097\n"
    "  4000   1.0207\n"
    "  3500   1.0332\n"
    "  3000   1.0476\n"
    "  2400   1.0977\n"
    "  2000   1.2263\n"
    "  1600   1.4343\n"
    "  1200   1.8078\n"
    "  900    2.3371\n"
    "  600    3.4542\n"
    "  400    5.2075\n"
    "END\n";

void BM_OilCceTwelveStagesSilentEvaluation(benchmark::State& state) {
  timeSilentEvaluation(
      state, characterization + "END\n" + oil + "TEMP 380 K\nPRES 5000 psia\n" + expansion, 12,
      "expansion");
}
BENCHMARK(BM_OilCceTwelveStagesSilentEvaluation)->Unit(benchmark::kMicrosecond);

std::string tuningDeck() {
  return std::string(
             "VAR TC20 1 0.9 1.1\nVAR TC10 1 0.9 1.1\nVAR PC20 1 0.9 1.1\nVAR AF20 1 0.9 1.1\n"
             "VAR TC6 1 0.9 1.1\nVAR K120 0 -0.05 0.15\nVAR K110 0 -0.05 0.15\n"
             "VAR K220 0 -0.05 0.2\n") +
         characterization +
         "  MUL TC OF C20 BY TC20\n  MUL TC OF NC10 BY TC10\n  MUL PC OF C20 BY PC20\n"
         "  MUL AF OF C20 BY AF20\n  MUL TC OF NC6 BY TC6\n  REP BIP OF C1 WITH C20 BY K120\n"
         "  REP BIP OF C1 WITH NC10 BY K110\n  REP BIP OF CO2 WITH C20 BY K220\n"
         "END\n" +
         condensate +
         "TEMP 212 F\nPRES 6000 psia\n"
         "CCE\n"
         "  P      RV       Z        LVF\n"
         "  psia\n"
         "  6000   1.0000   1.0574\n"
         "  5500   1.0397   1.0078\n"
         "  5000   1.0883   0.9590\n"
         "  4500   1.1556   0.9165   0.04821\n"
         "  4000   1.2535   0.8836   0.09243\n"
         "  3500   1.3865   0.8553   0.10235\n"
         "  3000   1.5765   0.8335   0.09878\n"
         "  2500   1.8638   0.8212   0.08762\n"
         "  2000   2.3282   0.8206   0.07116\n"
         "  1500   3.1527   0.8334   0.05149\n"
         "END\n"
         "PRES 4000 psia\n" +
         depletion +
         "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n"
         "PRES 4000 psia\n"
         "DL\n"
         "  P      RV       CGOR     LDEN\n"
         "  psia            sm3/m3   kg/m3\n"
         "  2500   0.99329  13.70    540.84\n"
         "  2200   0.95281  29.34    549.93\n"
         "  1900   0.91669  44.49    558.75\n"
         "  1600   0.88398  59.29    567.35\n"
         "  1300   0.85393  73.83    575.78\n"
         "  1000   0.82582  88.29    584.09\n"
         "  700    0.79872  102.98   592.38\n"
         "  400    0.77053  118.84   600.91\n"
         "  200    0.74795  131.67   607.21\n"
         "  15     0.66784  173.20   618.61\n"
         "END\n";
}

// The whole run: reading, the regression of the eight variables and the final evaluation.
void BM_TuningDeckEightVariables(benchmark::State& state) {
  const std::string text = tuningDeck();
  auto tune = [&](int& evaluations) {
    DeckLab deck(text, false);
    Reader reader(&deck.in, deck.writer);
    activeFitter = &deck.lab;
    deck.lab.run(reader, deck.writer);
    activeFitter = nullptr;
    evaluations = deck.lab.evaluationCount();
    if (deck.counts.errors) throw std::runtime_error("the tuning run reported errors");
    return deck.lab.value(0);
  };
  int evaluations = 0;
  if (tune(evaluations) == 1.0 || evaluations < 10)
    throw std::runtime_error("the regression did not move its variables");
  for (auto _ : state) benchmark::DoNotOptimize(tune(evaluations));
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_TuningDeckEightVariables)->Unit(benchmark::kMillisecond);

}  // namespace
