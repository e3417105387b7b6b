#pragma once
// A workspace holding a characterisation built in the test, its FEED and INJ set and the cell at
// a temperature and pressure, with a problem scope open over it: what a miscibility test needs
// to run without reading a deck.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Units.h"
#include "eos/FlashSupport.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "support/WriterStreams.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace misctest {

using flashtest::FluidSpec;

inline constexpr double fahrenheit160 = 344.26111111111111;  // [K]
inline constexpr double psi = 6894.757293168361;             // [Pa]

// Methane, n-butane and n-decane (the classic ternary of the miscibility literature).
inline FluidSpec ternary() {
  using namespace eostest;
  return {{makeComponent(methane), makeComponent(flashtest::butane), makeComponent(decane)},
          {0.2, 0.2, 0.6},
          {}};
}

class Probe : public Command {
 public:
  Probe() : Command("MMP", "", 1, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

struct MiscLab {
  MiscLab(const FluidSpec& fluidSpec, const std::vector<double>& injection, double T, double P) {
    lab.newCharacterization(*flashtest::makeCharacterization(fluidSpec));
    setMoles(*lab.FEED, fluidSpec.z);
    setMoles(*lab.INJ, injection);
    cell().temperature = Quantity{T, unitNamed("F")};
    cell().pressure = Quantity{P, unitNamed("psia")};
    scope = std::make_unique<ProblemScope>(command, lab, streams.writer, "MMP Calculation",
                                           "MMP calculation", 1, 0);
  }

  // A level-3 problem would end the process from the scope's closing report.
  ~MiscLab() { lab.problemMessages.clear(); }

  void setMoles(Tank& tank, const std::vector<double>& moles) {
    tank.reset(lab.current);
    tank.setMoles(moles.data(), 1);
  }
  PVTCell& cell() { return *lab.cell; }
  std::string report() const { return streams.outputText.str(); }
  std::vector<std::string> problems() const {
    std::vector<std::string> out;
    for (const auto& m : lab.problemMessages.messages) out.push_back(m->text);
    return out;
  }

  mlvtest::Streams streams;
  EOSLab lab;
  Probe command;
  std::unique_ptr<ProblemScope> scope;
};

// Length sum |y - x| of the tie line through z at T [K], P [Pa]: the textbook negative flash
// (its Rachford-Rice spans the whole window between the poles); 0 when the flash is trivial.
inline double tieLineLength(FluidSpec fluidSpec, const std::vector<double>& z, double T, double P) {
  fluidSpec.z = z;
  const flashtest::TextbookResult r = flashtest::textbookFlash(fluidSpec, T, P);
  double length = 0;
  for (std::size_t i = 0; i < r.x.size(); ++i) length += std::fabs(r.y[i] - r.x[i]);
  return length;
}

// Bisection for the point of [lo, hi] where the tie line through z(s) shrinks to nothing,
// present at lo and absent at hi (geometric for pressures). Near its end the textbook
// iteration stops converging before the tie line has vanished; the squared length falls
// linearly there, so its line through two converged points gives the end.
template <class Length>
double vanishingPoint(double lo, double hi, bool geometric, Length&& length) {
  for (int k = 0; k < 60 && hi - lo > 1e-4 * hi; ++k) {
    const double mid = geometric ? std::sqrt(lo * hi) : 0.5 * (lo + hi);
    (length(mid) > 0 ? lo : hi) = mid;
  }
  const double s1 = lo, s2 = geometric ? 0.99 * lo : lo - 0.01;
  const double l1 = length(s1), l2 = length(s2);
  if (!(l2 > l1 && l1 > 0)) return lo;
  const double end = s1 + (s1 - s2) * l1 * l1 / (l2 * l2 - l1 * l1);
  return std::min(end, 2 * s1 - s2);
}

// Whether the textbook stability test splits z at T [K] and P [Pa].
inline bool unstable(const FluidSpec& fluidSpec, const std::vector<double>& z, double T,
                     double P) {
  return flashtest::textbookMinimumTpd(fluidSpec, z, T, P) < -1e-9;
}

// The dilution line from the oil to the injectant: a uniform grid, and shares of the oil
// halving toward the injectant's end.
inline std::vector<std::vector<double>> dilutionLine(const std::vector<double>& oil,
                                                     const std::vector<double>& injectant) {
  std::vector<double> oilShares;
  for (int j = 0; j <= 40; ++j) oilShares.push_back(j / 40.0);
  for (int k = 6; k <= 30; ++k) oilShares.push_back(std::ldexp(1.0, -k));
  std::vector<std::vector<double>> line;
  for (double s : oilShares) {
    std::vector<double> z(oil.size());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = s * oil[i] + (1 - s) * injectant[i];
    line.push_back(z);
  }
  return line;
}

// The first-contact pressure [Pa] of the oil (the fluid's z) and the injectant at T: the
// lowest pressure at which the textbook stability test splits no mixture of the dilution line,
// by geometric bisection from a bracket [lo, hi] widened until it holds it.
inline double firstContactPressure(const FluidSpec& fluidSpec,
                                   const std::vector<double>& injectant, double T, double lo,
                                   double hi) {
  const std::vector<std::vector<double>> line = dilutionLine(fluidSpec.z, injectant);
  auto splits = [&](double P) {
    for (const std::vector<double>& z : line)
      if (unstable(fluidSpec, z, T, P)) return true;
    return false;
  };
  for (int k = 0; k < 40 && !splits(lo); ++k) lo /= 1.5;
  for (int k = 0; k < 40 && splits(hi); ++k) hi *= 1.5;
  while (hi > lo * (1 + 1e-5)) {
    const double mid = std::sqrt(lo * hi);
    (splits(mid) ? lo : hi) = mid;
  }
  return std::sqrt(lo * hi);
}

// Mole fractions of a blend on the methane/n-butane edge moved the least step inside, so that
// its tie line holds n-decane.
inline std::vector<double> insideEdge(double methane, double butane) {
  constexpr double decane = 1e-4;
  return {methane * (1 - decane), butane * (1 - decane), decane};
}

}  // namespace misctest
