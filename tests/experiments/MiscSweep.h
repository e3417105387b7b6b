#pragma once
// The MMP of injectants into oils across temperature and injectant composition against the key
// tie lines of the textbook Peng-Robinson, a row of textbook mixing cells (MixingCells.h) or
// multiple mixing cells (MultipleMixingCells.h): the rich gas into a light oil, methane/propane
// blends into a dead oil, single components into a volatile oil, and blends of methane, ethane
// or CO2 with propane into two volatile oils against the oil's bubble point and the
// first-contact pressure. The cases of the sweep program tests/sweeps/MMPSweep.cpp, of which the
// suites run slices.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MiscLab.h"
#include "MixingCells.h"
#include "MultipleMixingCells.h"
#include "eos/SaturationSupport.h"
#include "experiments/MMP_Expt.h"

namespace misctest {

// The light ends and n-decane of the miscibility cases, as their decks give them.
inline constexpr eostest::PureData lightEnds[] = {
    {"C1", 16.043, 190.56, 45.99 * eostest::bar, 0.011},
    {"C2", 30.07, 305.32, 48.72 * eostest::bar, 0.099},
    {"C3", 44.097, 369.83, 42.48 * eostest::bar, 0.152},
    {"NC4", 58.123, 425.12, 37.96 * eostest::bar, 0.200}};
inline constexpr eostest::PureData nDecane{"NC10", 142.290, 617.70, 21.10 * eostest::bar, 0.490};

// Methane, ethane, propane, n-butane and n-decane (interaction parameters 0).
inline FluidSpec richGasFluid() {
  return flashtest::fluidOf({lightEnds[0], lightEnds[1], lightEnds[2], lightEnds[3], nDecane});
}

// A volatile oil of methane to n-hexadecane (interaction parameters 0); its characterisation
// holds CO2 too, none of it in the oil.
inline FluidSpec volatileOilToC16() {
  using eostest::bar;
  return flashtest::fluidOf({{"CO2", 44.010, 304.12, 73.74 * bar, 0.225},
                             lightEnds[0],
                             lightEnds[1],
                             lightEnds[2],
                             lightEnds[3],
                             {"NC5", 72.150, 469.70, 33.70 * bar, 0.252},
                             {"NC7", 100.204, 540.20, 27.40 * bar, 0.350},
                             nDecane,
                             {"NC16", 226.446, 722.00, 14.00 * bar, 0.718}},
                            {0, 0.32, 0.08, 0.06, 0.05, 0.04, 0.12, 0.15, 0.18});
}

struct MMPCase {
  std::string name;
  FluidSpec fluid;  // its z the oil
  std::vector<double> injectant;
  double T;  // [K]
};

// The rich gas C1/C2/C3/NC4 0.4/0.2/0.2/0.2 into the oil C1/C3/NC10 0.2/0.2/0.6.
inline MMPCase richGasCase(double T) {
  FluidSpec fluid = richGasFluid();
  fluid.z = {0.2, 0, 0.2, 0, 0.6};
  return {"rich gas at " + std::to_string(T) + " K", fluid, {0.4, 0.2, 0.2, 0.2, 0}, T};
}

// Methane and propane, x of methane, into the dead oil C1/C3/NC4/NC10 0.05/0.05/0.05/0.85.
inline MMPCase methanePropaneCase(double x, double T) {
  FluidSpec fluid = richGasFluid();
  fluid.z = {0.05, 0, 0.05, 0.05, 0.85};
  return {"methane share " + std::to_string(x) + " at " + std::to_string(T) + " K", fluid,
          {x, 0, 1 - x, 0, 0}, T};
}

// One component, named, of the fluid's oil injected into it.
inline MMPCase componentCase(const FluidSpec& fluid, std::size_t i, const std::string& name,
                             double T) {
  std::vector<double> injectant(fluid.z.size(), 0.0);
  injectant[i] = 1;
  return {name + " at " + std::to_string(T) + " K", fluid, injectant, T};
}

// A blend of two of the fluid's components, the share x of the light one, injected into the
// fluid's oil.
inline MMPCase blendCase(const FluidSpec& fluid, std::size_t light, std::size_t heavy, double x,
                         double T, const std::string& name) {
  std::vector<double> injectant(fluid.z.size(), 0.0);
  injectant[light] = x;
  injectant[heavy] = 1 - x;
  return {name + " " + std::to_string(static_cast<int>(std::lround(100 * x))) + " % at " +
              std::to_string(static_cast<int>(T)) + " K",
          fluid, injectant, T};
}

// The oil's bubble point [Pa] at the case's temperature by the textbook saturation solver;
// 0 when it finds none apart from the oil itself.
inline double oilBubblePoint(const MMPCase& c) {
  constexpr double P0 = 50e5;
  const sattest::SatPoint bubble =
      sattest::textbookSaturation(c.fluid, c.T, P0, sattest::wilson(c.fluid, c.T, P0), true);
  double apart = 0;
  for (std::size_t i = 0; i < c.fluid.z.size(); ++i)
    apart += std::fabs(bubble.incipient[i] - c.fluid.z[i]);
  return bubble.converged && apart > 1e-3 ? bubble.P : 0;
}

struct MMPOutcome {
  double mmp = 0;  // [Pa]
  MixingCellMMP cells;
  std::string mechanism, report;
};

// The program's MMP with 20 cells, its report and predicted mechanism.
inline MMPOutcome programMMP(const MMPCase& c) {
  MiscLab lab(c.fluid, c.injectant, c.T, 100 * eostest::bar);
  lab.cell().pressure.value = 100 * eostest::bar;
  MMP_Expt test(*lab.scope, nullptr, 20);
  test.run();
  MMPOutcome out;
  out.mmp = lab.cell().pressure.value;
  out.report = lab.report();
  const std::string::size_type at = out.report.find("Predicted Mechanism = ");
  if (at != std::string::npos)
    out.mechanism = out.report.substr(at + 22, out.report.find('\n', at) - at - 22);
  return out;
}

// The MMP with 20 cells, and the mixing cells' (the row given).
inline MMPOutcome runMMPCase(const MMPCase& c, const MixingCellRow& row) {
  MMPOutcome out = programMMP(c);
  out.cells = mixingCellMMP(c.fluid, c.injectant, c.T, 0.5 * out.mmp, 1.5 * out.mmp, row);
  return out;
}

// The key tie line of a condensing drive, the one whose extension passes through the
// injectant, followed up in pressure to where it closes at a critical point: the pressure [Pa]
// of that closing. The injectant carries a trace of the oil so that the tie line holds every
// component. From Wilson's K-values the textbook negative flash loses this tie line well before
// it closes (the methane/propane blends at 355 K: 0.35 long at 116 bar, gone at 120), so each
// step of 1 % starts from the last one's K-values; where it collapses, bisection brackets the
// end within 1e-5, and the squared length, which falls linearly into a critical point, is
// extrapolated to zero. Infinite when no tie line is found between from and to, or none closes
// below to.
inline double injectionTieLineClosing(const MMPCase& c, double from, double to) {
  constexpr double oilTrace = 1e-6, step = 1.01, lostLength = 0.05;
  FluidSpec fluid = c.fluid;
  for (std::size_t i = 0; i < fluid.z.size(); ++i)
    fluid.z[i] = (1 - oilTrace) * c.injectant[i] + oilTrace * c.fluid.z[i];
  auto flash = [&](const std::vector<double>& K, double P) {
    return flashtest::substitute(fluid, K, c.T, P, 20000, 1e-11);
  };
  auto length = [](const flashtest::Substitution& s) {
    double sum = 0;
    for (std::size_t i = 0; i < s.x.size(); ++i) sum += std::fabs(s.y[i] - s.x[i]);
    return sum;
  };
  constexpr double none = std::numeric_limits<double>::infinity();
  for (double P = from; P <= to; P *= step) {
    flashtest::Substitution last = flash(flashtest::wilsonK(fluid, c.T, P), P);
    if (!last.converged) continue;
    // Followed up to where it collapses, which [lo, hi] brackets.
    double lo = P, below = P, belowLength = length(last);
    auto advance = [&](double next) {
      const flashtest::Substitution s = flash(last.K, next);
      if (!s.converged) return false;
      below = lo;
      belowLength = length(last);
      lo = next;
      last = s;
      return true;
    };
    while (lo <= to && advance(lo * step)) {
    }
    if (lo > to) return none;
    double hi = lo * step;
    while (hi > lo * (1 + 1e-5)) {
      const double mid = std::sqrt(lo * hi);
      if (!advance(mid)) hi = mid;
    }
    const double L1 = length(last), L2 = belowLength;
    // A long tie line that collapses was lost, not closed: it is looked for again above.
    if (L1 > lostLength) {
      P = hi;
      continue;
    }
    const double end =
        L2 > L1 ? std::min(lo + (lo - below) * L1 * L1 / (L2 * L2 - L1 * L1), hi) : hi;
    return end > to ? none : end;
  }
  return none;
}

// The MMP by the key tie lines where the condensing drive decides: the first-contact pressure of
// the dilution line, or the closing of the tie line through the injectant where that comes
// first.
struct TieLineMMP {
  double firstContact = 0, closing = 0;  // [Pa]
  double mmp() const { return std::min(firstContact, closing); }
};

inline TieLineMMP tieLineMMP(const MMPCase& c) {
  TieLineMMP out;
  out.firstContact = firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5);
  out.closing = injectionTieLineClosing(c, 0.3 * out.firstContact, 3 * out.firstContact);
  return out;
}

// The size of the step from a to b on a logarithmic scale.
inline double logStep(double a, double b) { return std::fabs(std::log(b / a)); }

// A step of the MMP between neighbouring cases of a series no larger than half as much again
// as the larger step of the reference's MMP and first-contact pressure, and half a per cent:
// a jump to the injectant's own saturation pressure, or from one key tie line to another, is
// several times larger.
// The MMPs [Pa] of the two cases, then the reference's and the first-contact pressures.
inline bool continuousStep(double mmpA, double mmpB, double referenceA, double referenceB,
                           double firstContactA, double firstContactB) {
  const double reference =
      std::max(logStep(referenceA, referenceB), logStep(firstContactA, firstContactB));
  return logStep(mmpA, mmpB) <= 1.5 * reference + 0.005;
}

// A step of the MMP between neighbouring blends no larger than the first-contact pressure's
// step and one per cent: a jump between the oil's bubble point and a closing far below it is
// tens of per cent. Where the MMP lies below first contact and climbs to meet it as the
// injectant leans, it climbs faster than first contact does; an independent reference's MMP
// then gives the larger step allowed. The MMPs [Pa] of the two blends, their first-contact
// pressures, and the reference's MMPs, if any.
inline bool stepsWithFirstContact(double mmpA, double mmpB, double firstContactA,
                                  double firstContactB, double referenceA = 0,
                                  double referenceB = 0) {
  double allowed = logStep(firstContactA, firstContactB);
  if (referenceA > 0 && referenceB > 0)
    allowed = std::max(allowed, logStep(referenceA, referenceB));
  return logStep(mmpA, mmpB) <= allowed + 0.01;
}

inline bool continuousStep(const MMPOutcome& a, const MMPOutcome& b) {
  return continuousStep(a.mmp, b.mmp, a.cells.mmp(), b.cells.mmp(), a.cells.firstContact,
                        b.cells.firstContact);
}

}  // namespace misctest
