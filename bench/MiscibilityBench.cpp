// The minimum miscibility pressure of the nine-component volatile oil with a lean gas (methane
// with some ethane and propane), 50 cells, vaporizing, condensing and combined searches, as the
// MMP command runs it; and one combined stage test at a fixed pressure for the mean cost of a
// flash inside it. Each iteration starts from a fresh workspace, as a command would.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MCM_Expt.h"
#include "experiments/MMP_Expt.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

constexpr double reservoirT = 373.15;  // [K]
constexpr double startP = 200e5;       // [Pa]
constexpr double leanGas[] = {0, 0, 0.9, 0.07, 0.03, 0, 0, 0, 0};

class BenchCommand : public Command {
 public:
  BenchCommand() : Command("MMP", "", 1, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

struct MiscibilityLab {
  MiscibilityLab() {
    const mlvbench::OilCell oil;
    lab.newCharacterization(*oil.fluid);
    lab.FEED->reset(lab.current);
    lab.FEED->setMoles(mlvbench::oilFeed, 1);
    lab.INJ->reset(lab.current);
    lab.INJ->setMoles(leanGas, 1);
    lab.cell->temperature.value = reservoirT;
    lab.cell->pressure.value = startP;
    scope = std::make_unique<ProblemScope>(command, lab, writer, "MMP Calculation",
                                           "MMP calculation", 1, 0);
  }
  ~MiscibilityLab() { lab.problemMessages.clear(); }

  ErrorCounts counts;
  Writer writer{&counts, nullptr, nullptr};
  EOSLab lab;
  BenchCommand command;
  std::unique_ptr<ProblemScope> scope;
};

// The MMP found [Pa], the trials and flashes it took.
struct Outcome {
  double mmp;
  int trials;
  long long flashes;
};

Outcome minimumMiscibilityPressure() {
  MiscibilityLab lab;
  MMP_Expt test(*lab.scope, nullptr, 50);
  test.run();
  return {lab.lab.cell->pressure.value, test.trialCount, test.flashCount};
}

void BM_MMPOfOilWithLeanGas(benchmark::State& state) {
  // Checked before timing: a pressure was found below the ceiling, with the combined search.
  const Outcome check = minimumMiscibilityPressure();
  if (!(check.mmp > startP && check.mmp < 2000e5)) {
    state.SkipWithError("no minimum miscibility pressure found");
    return;
  }
  Outcome last = check;
  for (auto _ : state) {
    last = minimumMiscibilityPressure();
    benchmark::DoNotOptimize(last.mmp);
  }
  state.counters["MMP [bar]"] = last.mmp / 1e5;
  state.counters["trials"] = last.trials;
  state.counters["flashes"] = static_cast<double>(last.flashes);
}
BENCHMARK(BM_MMPOfOilWithLeanGas)->Unit(benchmark::kMillisecond);

// One combined stage test below the MMP: both single tests stay immiscible and the stage
// simulation runs; the time per flash is the mean cost of a flash inside the test.
void BM_StageTestFlashCost(benchmark::State& state) {
  long long flashes = 0;
  double seconds = 0, result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lab = std::make_unique<MiscibilityLab>();
    lab->lab.cell->pressure.value = 250e5;
    MCM_Expt test(*lab->scope, nullptr, 50);
    test.findKeyComponents();
    int mechanism = 0;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    result = test.cvStageTest(lab->writer, &mechanism);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    flashes += test.flashCount;
    state.PauseTiming();
    lab.reset();
    state.ResumeTiming();
  }
  if (!(result > 0)) state.SkipWithError("the stage test did not stay immiscible");
  state.counters["flashes"] =
      static_cast<double>(flashes) / static_cast<double>(state.iterations());
  state.counters["us/flash"] = flashes > 0 ? seconds * 1e6 / static_cast<double>(flashes) : 0;
  state.counters["immiscibility"] = result;
}
BENCHMARK(BM_StageTestFlashCost)->Unit(benchmark::kMillisecond);

}  // namespace
