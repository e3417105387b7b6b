// The pressure-temperature envelope of an 80-component oil (bench/LargeOilDeck.h) as the P-T
// command traces it, with the report's special points worked out but no text written. Beside
// its critical point the continuation's saturation searches run Newton iterations that collapse
// onto the feed at the boundary itself, and every stability test there is dear (80 components,
// trials that converge slowly): the case reports the stability tests the envelope's saturation
// searches ran, a count that does not move with code layout as the time does.
//
// Checked before timing: a closed envelope with its three special points, and rows of both
// branches away from the critical point at the saturation pressure that the tests' textbook
// Peng-Robinson solver finds from the characterisation's components.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/eos/SaturationSupport.h"
#include "BenchFluids.h"
#include "EnvelopeTracing.h"
#include "LargeOilDeck.h"
#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "envelope/EnvPT.h"
#include "eos/SaturationSolver.h"
#include "fluid/Charzation.h"
#include "fluid/FluidConstants.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace {

// The oil read and defined as a deck does it, on the workspace's cell, with what an envelope is
// traced with.
struct LargeOil {
  EOSLab lab;
  mlvbench::Tracing tracing{*lab.cell};

  LargeOil() {
    std::stringbuf input(mlvbench::eightyComponentOilDeck);
    InFile deck(&input);
    Reader reader(&deck, tracing.writer);
    lab.readCommands(reader);
    ErrorList messages;
    lab.runEvaluation(tracing.writer, messages, Fitter::finalEvaluation);
    mlvbench::Tracing::place(cell());
  }
  PVTCell& cell() { return *lab.cell; }
};

// The cell's fluid for the textbook solver: the characterisation's components and BIPs (its
// input, not the envelope's output) and the feed's mole fractions.
flashtest::FluidSpec textbookFluid(const PVTCell& cell) {
  const Charzation& c = *cell.characterization;
  flashtest::FluidSpec f;
  f.kij.assign(std::size_t(c.count), std::vector<double>(std::size_t(c.count), 0.0));
  for (int i = 0; i < c.count; ++i) {
    f.components.push_back(c.components[i]);
    f.z.push_back(cell.feed->moles[i] / cell.feed->totalMoles);
    for (int j = 0; j < c.count; ++j) {
      const double k = c.bip(i, j);  // a pair the characterisation does not name interacts with 0
      f.kij[std::size_t(i)][std::size_t(j)] = k == fluid::unset ? 0 : k;
    }
  }
  return f;
}

// Why the envelope does not hold; empty when it does. Rows between 10 and 150 bar and 30 K or
// more from the critical point, eight of each branch spread along it, lie within 1e-6 of the
// textbook saturation pressure of their side, with an incipient phase apart from the feed.
std::string envelopeFault(LargeOil& oil, EnvPT& envelope) {
  const std::string report = mlvbench::reportOf(envelope);
  if (envelope.temperatures.size() < 200 || report.find("Cricondentherm: ") == std::string::npos ||
      report.find("Cricondenbar: ") == std::string::npos)
    return "the envelope is incomplete:\n" + report;
  double Tc = 0, Pc = 0;
  const std::size_t at = report.find("Critical Point: ");
  if (at == std::string::npos ||
      std::sscanf(report.c_str() + at, "Critical Point: %lf K, %lf bar", &Tc, &Pc) != 2)
    return "the envelope has no critical point:\n" + report;

  const flashtest::FluidSpec fluid = textbookFluid(oil.cell());
  std::vector<std::size_t> rows[2];  // dew, bubble
  for (std::size_t i = 0; i < envelope.temperatures.size(); ++i) {
    const double T = envelope.temperatures[i].value, P = envelope.pressures[i].value;
    if (P >= 10e5 && P <= 150e5 && std::fabs(T - Tc) >= 30)
      rows[envelope.liquidFractions[i] >= 0.5 ? 1 : 0].push_back(i);
  }
  constexpr std::size_t perBranch = 8;
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::size_t>& r = rows[side];
    if (r.size() < perBranch) return "too few rows of a branch to check:\n" + report;
    for (std::size_t k = 0; k < perBranch; ++k) {
      const std::size_t i = r[k * (r.size() - 1) / (perBranch - 1)];
      const double T = envelope.temperatures[i].value, P = envelope.pressures[i].value;
      const sattest::SatPoint s = sattest::textbookSaturation(
          fluid, T, P, sattest::wilson(fluid, T, P), side == 1);
      double apart = 0;
      for (std::size_t j = 0; j < fluid.z.size(); ++j)
        apart = std::max(apart, std::fabs(std::log(s.incipient[j] / fluid.z[j])));
      if (!(std::fabs(s.P / P - 1) <= 1e-6) || !(apart > 1e-3))
        return "row " + std::to_string(i) + " at " + std::to_string(T) + " K, " +
               std::to_string(P) + " Pa: the textbook " + (side ? "bubble" : "dew") +
               " point is " + std::to_string(s.P) + " Pa";
    }
  }
  return {};
}

void BM_EightyComponentOilEnvelope(benchmark::State& state) {
  LargeOil oil;
  {
    EnvPT envelope;
    envelope.trace(oil.cell(), oil.tracing.command, oil.tracing.writer);
    const std::string fault = envelopeFault(oil, envelope);
    if (!mlvbench::holds(state, fault.empty(), fault)) return;
  }
  const long long testsBefore = SaturationSolver::stabilityTests;
  long points = 0;
  for (auto _ : state) {
    EnvPT envelope;
    envelope.trace(oil.cell(), oil.tracing.command, oil.tracing.writer);
    envelope.writeReport(oil.tracing.silent, false, nullptr, nullptr, nullptr);
    points += static_cast<long>(envelope.temperatures.size());
  }
  const double n = double(state.iterations());
  state.counters["points"] = double(points) / n;
  state.counters["saturation stability tests"] =
      double(SaturationSolver::stabilityTests - testsBefore) / n;
}
BENCHMARK(BM_EightyComponentOilEnvelope)->Unit(benchmark::kMillisecond);

}  // namespace
