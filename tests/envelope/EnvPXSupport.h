#pragma once
// Fixtures of the pressure-composition envelope tests: an envelope traced on the workspace cell
// over a test fluid and an injectant of the same components, and the textbook mixtures of its
// points.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EnvelopeSupport.h"
#include "envelope/EnvPX.h"
#include "support/DeckRun.h"

namespace envtest {

// The nine-component reference oil the envelope checks quote (nitrogen to decane, with its
// interaction parameters), for Peng-Robinson (1977).
inline FluidSpec referenceOil() {
  FluidSpec f = fluidOf({{"N2", 28.014, 126.20, 33.98 * bar, 0.0370},
                         {"CO2", 44.010, 304.12, 73.74 * bar, 0.2250},
                         {"C1", 16.043, 190.56, 45.99 * bar, 0.0110},
                         {"C2", 30.070, 305.32, 48.72 * bar, 0.0990},
                         {"C3", 44.097, 369.83, 42.48 * bar, 0.1520},
                         {"NC4", 58.123, 425.12, 37.96 * bar, 0.2000},
                         {"NC5", 72.150, 469.70, 33.70 * bar, 0.2520},
                         {"NC6", 86.177, 507.60, 30.25 * bar, 0.3010},
                         {"NC10", 142.285, 617.70, 21.10 * bar, 0.4923}},
                        {0.005, 0.015, 0.400, 0.070, 0.050, 0.040, 0.030, 0.030, 0.360});
  f.kij.assign(9, std::vector<double>(9, 0.0));
  struct Pair {
    std::size_t i, j;
    double k;
  };
  const Pair pairs[] = {{0, 1, -0.017}, {0, 2, 0.0311}, {0, 3, 0.0515}, {0, 4, 0.0852},
                        {0, 5, 0.08},   {0, 6, 0.1},    {0, 7, 0.1496}, {0, 8, 0.11},
                        {1, 2, 0.1},    {1, 3, 0.13},   {1, 4, 0.135},  {1, 5, 0.13},
                        {1, 6, 0.125},  {1, 7, 0.125},  {1, 8, 0.114},  {2, 7, 0.03},
                        {2, 8, 0.0422}};
  for (const Pair& p : pairs) f.kij[p.i][p.j] = f.kij[p.j][p.i] = p.k;
  return f;
}

class StubPXCommand : public Command {
public:
  StubPXCommand() : Command("P-X", "deck.dat", 4, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

struct TracedPX {
  FluidSpec fluidSpec;
  std::vector<double> injection;
  std::unique_ptr<Charzation> fluid;
  EOSLab lab;
  StubPXCommand command;
  mlvtest::Streams streams;
  EnvPX envelope;

  TracedPX(const FluidSpec& s, std::vector<double> inj, double T, bool moles = true,
           const char* pUnit = "bar", Kind kind = Kind::PR79)
      : fluidSpec(s), injection(std::move(inj)), fluid(makeCharacterization(s, kind)) {
    envelope.setMoleBasis(moles);
    lab.setCurrentCharacterization(fluid.get());
    lab.FEED->reset(fluid.get());
    lab.FEED->setMoles(fluidSpec.z.data(), 1);
    lab.INJ->reset(fluid.get());
    lab.INJ->setMoles(injection.data(), 1);
    cell().setTemperature(Quantity{T, unitNamed("K")});
    cell().setPressure(Quantity{1e6, unitNamed(pUnit)});
  }
  PVTCell& cell() { return *lab.cell; }
  void trace() {
    streams.writer.messageLevel = 2;
    envelope.trace(cell(), lab.INJ, command, streams.writer);
  }
  std::string report() {
    envelope.report(command, lab, streams.writer);
    streams.writer.outputOnly.flush();
    return streams.outputText.str();
  }
  // The feed mixed with the injectant at (f, i) on the envelope's basis, as mole fractions.
  FluidSpec mixture(double f, double i) const {
    FluidSpec m = fluidSpec;
    double MWf = 0, MWi = 0, zf = 0, zi = 0;
    for (std::size_t k = 0; k < fluidSpec.z.size(); ++k) {
      MWf += fluidSpec.z[k] * fluidSpec.components[k].mw;
      MWi += injection[k] * fluidSpec.components[k].mw;
      zf += fluidSpec.z[k];
      zi += injection[k];
    }
    MWf /= zf;
    MWi /= zi;
    const double a = envelope.isMoleBasis() ? f : f / MWf;
    const double b = envelope.isMoleBasis() ? i : i / MWi;
    double sum = 0;
    for (std::size_t k = 0; k < fluidSpec.z.size(); ++k) {
      m.z[k] = a * fluidSpec.z[k] / zf + b * injection[k] / zi;
      sum += m.z[k];
    }
    for (double& v : m.z) v /= sum;
    return m;
  }
};

// The relative distance from P to the nearer of the program's own saturation pressures (SATP,
// the upper one, and DEWP, the lower one, each searched from P) of the mixture (f, i) of the
// traced envelope; 1e300 when neither search succeeds.
inline double saturationMiss(TracedPX& t, double f, double i, double P) {
  PVTCell& cell = t.cell();
  EnvPX& e = t.envelope;
  double miss = 1e300;
  for (int kind : {+1, -1}) {
    e.mixAtFraction(*cell.feed, *e.feed, *e.injectant, f, i);
    cell.setPressure(Quantity{P, nullptr});
    if (cell.saturationPressure(kind))
      miss = std::min(miss, std::fabs(P / cell.pressure.value - 1));
  }
  return miss;
}

// The pressures at injectant fraction x of every stretch of the table that crosses it, on the
// bubble (liquid fraction from one half up) or dew side, joined by straight lines as the plot
// draws them.
inline std::vector<double> tablePressuresAt(const EnvPX& e, double x, bool bubble) {
  std::vector<double> found;
  for (std::size_t k = 0; k + 1 < e.pressures.size(); ++k) {
    const double x0 = e.injectantFractions[k], x1 = e.injectantFractions[k + 1];
    if ((e.liquidFractions[k] >= 0.5) != bubble || (e.liquidFractions[k + 1] >= 0.5) != bubble ||
        x0 == x1 || (x - x0) * (x - x1) > 0)
      continue;
    const double s = (x - x0) / (x1 - x0);
    found.push_back(e.pressures[k].value + s * (e.pressures[k + 1].value - e.pressures[k].value));
  }
  return found;
}

// Rows of the report's tables that appear more than once in their table, anywhere in it.
inline std::vector<std::string> rowsListedTwice(const std::string& report) {
  std::vector<std::string> twice;
  for (const std::vector<std::string>& rows : mlvtest::tableRows(report))
    for (std::size_t k = 1; k < rows.size(); ++k)
      if (std::find(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(k), rows[k]) !=
          rows.begin() + static_cast<std::ptrdiff_t>(k))
        twice.push_back(rows[k]);
  return twice;
}

// The highest over the mixing line of each mixture's textbook saturation pressure, the top of
// the two-phase region met first going up from low pressure (a two-phase region at higher
// pressures, apart from it, is another region): steps of 10 % up to the region and through it,
// its top bisected by the textbook stability test; ceiling [Pa] when a region reaches it. Over
// the line: steps of 0.05 and shares of either stream down to 2^-22 next to the other's end,
// then golden sections between the neighbours of the highest.
inline double highestSaturationOnTheLine(const FluidSpec& fluidSpec,
                                         const std::vector<double>& injection, double T,
                                         double ceiling) {
  auto top = [&](double share) {
    std::vector<double> z(fluidSpec.z.size());
    for (std::size_t i = 0; i < z.size(); ++i)
      z[i] = share * fluidSpec.z[i] + (1 - share) * injection[i];
    auto unstable = [&](double P) {
      return flashtest::textbookMinimumTpd(fluidSpec, z, T, P) < -1e-9;
    };
    double P = 100;  // [Pa]
    while (P < ceiling && !unstable(P)) P *= 1.1;
    if (P >= ceiling) return 0.0;
    double lo = P;
    while (P < ceiling && unstable(P)) {
      lo = P;
      P *= 1.1;
    }
    if (P >= ceiling) return ceiling;
    double hi = P;
    while (hi > lo * (1 + 1e-6)) {
      const double mid = std::sqrt(lo * hi);
      (unstable(mid) ? lo : hi) = mid;
    }
    return std::sqrt(lo * hi);
  };
  std::vector<double> shares;
  for (int j = 0; j <= 20; ++j) shares.push_back(j / 20.0);
  for (int k = 6; k <= 22; k += 2) {
    shares.push_back(std::ldexp(1.0, -k));
    shares.push_back(1 - std::ldexp(1.0, -k));
  }
  std::sort(shares.begin(), shares.end());
  std::size_t at = 0;
  std::vector<double> tops;
  for (double share : shares) {
    tops.push_back(top(share));
    if (tops.back() >= ceiling) return ceiling;
    if (tops.back() > tops[at]) at = tops.size() - 1;
  }
  const double lo = shares[at == 0 ? 0 : at - 1], hi = shares[std::min(at + 1, shares.size() - 1)];
  return std::max(tops[at], goldenMaximum(top, lo, hi, 20));
}

// Oils from lean to rich and acid-gas injectants on one list of components (interaction
// parameters 0), for the cricondenbar sweeps.
struct SweepInjection {
  const char* name;
  std::vector<double> oil, injectant;
};

inline FluidSpec acidGasFluid() {
  using namespace flashtest;
  return fluidOf({nitrogen, carbonDioxide, {"H2S", 34.08, 373.5, 89.63 * bar, 0.0942}, methane,
                  ethane, propane, butane, hexane, decane, eicosane});
}

inline std::vector<SweepInjection> acidGasInjections() {
  const std::vector<double> dead{0, 0, 0, 0.06, 0, 0, 0.24, 0, 0.70, 0};
  const std::vector<double> black{0, 0.01, 0, 0.25, 0.05, 0.05, 0.05, 0.10, 0.30, 0.19};
  const std::vector<double> volatileOil{0.005, 0.02, 0, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125};
  const std::vector<double> co2{0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<double> h2s{0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  return {{"dead oil + CO2", dead, co2},          {"dead oil + H2S", dead, h2s},
          {"black oil + CO2", black, co2},        {"black oil + H2S", black, h2s},
          {"volatile oil + CO2", volatileOil, co2}, {"volatile oil + H2S", volatileOil, h2s}};
}

// The traced cricondenbar against the textbook's highest saturation pressure on the line.
struct CricondenbarCheck {
  double traced, textbook;  // [Pa]
  std::size_t rows;
  bool warned;
};

inline CricondenbarCheck checkCricondenbar(const SweepInjection& c, double T) {
  FluidSpec fluidSpec = acidGasFluid();
  fluidSpec.z = c.oil;
  TracedPX t(fluidSpec, c.injectant, T);
  t.trace();
  const EnvPX& e = t.envelope;
  return {e.cricondenbar.value,
          highestSaturationOnTheLine(fluidSpec, c.injectant, T, e.windowHigh.value),
          e.pressures.size(), e.cutShortLastTime()};
}

}  // namespace envtest
