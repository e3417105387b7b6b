#pragma once
// The MMP of injectants into oils across temperature and injectant composition against a row of
// textbook mixing cells (MixingCells.h): the rich gas into a light oil, methane/propane blends
// into a dead oil, and single components into a volatile oil. The cases of the sweep program
// tests/sweeps/MMPSweep.cpp, of which the suites run a slice.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MiscLab.h"
#include "MixingCells.h"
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

struct MMPOutcome {
  double mmp = 0;  // [Pa]
  MixingCellMMP cells;
  std::string mechanism, report;
};

// The MMP with 20 cells, and the mixing cells' (the row given).
inline MMPOutcome runMMPCase(const MMPCase& c, const MixingCellRow& row) {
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
  out.cells = mixingCellMMP(c.fluid, c.injectant, c.T, 0.5 * out.mmp, 1.5 * out.mmp, row);
  return out;
}

// A step of the MMP between neighbouring cases of a series no larger than half as much again
// as the larger step of the mixing cells' MMP and first-contact pressure, and half a per cent:
// a jump to the injectant's own saturation pressure, or from one key tie line to another, is
// several times larger.
inline bool continuousStep(const MMPOutcome& a, const MMPOutcome& b) {
  const double step = std::fabs(std::log(b.mmp / a.mmp));
  const double cells = std::max(std::fabs(std::log(b.cells.mmp() / a.cells.mmp())),
                                std::fabs(std::log(b.cells.firstContact / a.cells.firstContact)));
  return step <= 1.5 * cells + 0.005;
}

}  // namespace misctest
