#pragma once
// The MMP of liquid-like and rich injectants across temperature and injectant composition
// against the textbook: the first-contact pressure, and the pressure at which the tie line
// through the injectant closes. The MMP is the first-contact pressure where that tie line is
// still open there, and lies below it where it closes first. The cases of the sweep program
// tests/sweeps/MMPSweep.cpp, of which the suite runs a slice.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MiscLab.h"
#include "experiments/MMP_Expt.h"

namespace misctest {

// Methane, ethane, propane, n-butane and n-decane (interaction parameters 0).
inline FluidSpec richGasFluid() {
  using eostest::bar;
  return flashtest::fluidOf({{"C1", 16.043, 190.56, 45.99 * bar, 0.011},
                             {"C2", 30.07, 305.32, 48.72 * bar, 0.099},
                             {"C3", 44.097, 369.83, 42.48 * bar, 0.152},
                             {"NC4", 58.123, 425.12, 37.96 * bar, 0.200},
                             {"NC10", 142.290, 617.70, 21.10 * bar, 0.490}});
}

struct MMPCase {
  std::string name;
  std::vector<double> oil, injectant;
  double T;  // [K]
};

// The rich gas C1/C2/C3/NC4 0.4/0.2/0.2/0.2 into the oil C1/C3/NC10 0.2/0.2/0.6.
inline MMPCase richGasCase(double T) {
  return {"rich gas at " + std::to_string(T) + " K", {0.2, 0, 0.2, 0, 0.6},
          {0.4, 0.2, 0.2, 0.2, 0}, T};
}

// Methane and propane, x of methane, into the dead oil C1/C3/NC4/NC10 0.05/0.05/0.05/0.85.
inline MMPCase methanePropaneCase(double x, double T) {
  return {"methane share " + std::to_string(x) + " at " + std::to_string(T) + " K",
          {0.05, 0, 0.05, 0.05, 0.85}, {x, 0, 1 - x, 0, 0}, T};
}

struct MMPOutcome {
  double mmp, firstContact, tieLineClosing;  // [Pa]
  std::string mechanism, report;
};

// The MMP with 20 cells, the textbook first-contact pressure, and the textbook pressure at
// which the tie line through the injectant with a trace of decane closes.
inline MMPOutcome runMMPCase(const MMPCase& c) {
  FluidSpec fluidSpec = richGasFluid();
  fluidSpec.z = c.oil;
  MiscLab lab(fluidSpec, c.injectant, c.T, 100 * eostest::bar);
  lab.cell().pressure.value = 100 * eostest::bar;
  MMP_Expt test(*lab.scope, nullptr, 20);
  test.run();
  MMPOutcome out;
  out.mmp = lab.cell().pressure.value;
  out.report = lab.report();
  const std::string::size_type at = out.report.find("Predicted Mechanism = ");
  if (at != std::string::npos)
    out.mechanism = out.report.substr(at + 22, out.report.find('\n', at) - at - 22);
  out.firstContact = firstContactPressure(fluidSpec, c.injectant, c.T, 0.5 * out.mmp,
                                          1.5 * out.mmp);
  std::vector<double> traced = c.injectant;
  traced.back() += 1e-4;
  double sum = 0;
  for (double v : traced) sum += v;
  for (double& v : traced) v /= sum;
  out.tieLineClosing = tieLineClosingPressure(fluidSpec, traced, c.T, out.firstContact);
  return out;
}

// Whether the first-contact pressure is the answer: the tie line through the injectant is
// still open there.
inline bool firstContactIsTheAnswer(const MMPOutcome& o) {
  return o.firstContact < o.tieLineClosing;
}

// A step of the MMP between neighbouring cases of a series no larger than half as much again
// as the larger step of the two textbook pressures it follows, and half a per cent: a jump
// from one to the other, or to the injectant's own saturation pressure, is several times
// larger.
inline bool continuousStep(const MMPOutcome& a, const MMPOutcome& b) {
  const double step = std::fabs(std::log(b.mmp / a.mmp));
  const double follows = std::max(std::fabs(std::log(b.firstContact / a.firstContact)),
                                  std::fabs(std::log(b.tieLineClosing / a.tieLineClosing)));
  return step <= 1.5 * follows + 0.005;
}

}  // namespace misctest
