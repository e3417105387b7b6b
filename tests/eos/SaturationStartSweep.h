#pragma once
// Saturation and dew-point pressures of binaries and multicomponent fluids around their mixture's
// critical temperature, each searched from several start pressures (none, below, at and above the
// answer), against the textbook boundary: the highest (saturation pressure) or lowest (dew point)
// pressure at which the textbook tangent-plane test finds the feed unstable. Near a critical
// point a search whose Newton iteration collapses onto the feed ends anywhere, so the answer must
// not depend on where the search started. Shared by the slice in the test suite and the program
// that runs the whole sweep by hand (tests/sweeps/SaturationStartSweep.cpp).

#include <cmath>
#include <string>
#include <vector>

#include "CriticalSupport.h"
#include "FlashSupport.h"

namespace satstart {

using namespace flashtest;

// The search's answer within this of the textbook boundary, relatively. The textbook boundary is
// bisected to 1e-9, but its test reads a feed as unstable only when a stationary point lies
// below a tangent-plane distance of -1e-12; within a kelvin of the critical point, where that
// distance grows slowly with the pressure past the boundary, it reads the boundary up to about
// 2e-4 inside the converged saturation point.
inline constexpr double relativeTolerance = 1e-4;
inline constexpr double nearCriticalTolerance = 5e-4;

inline double toleranceAt(double dT) {
  return std::fabs(dT) < 1 ? nearCriticalTolerance : relativeTolerance;
}

struct Fluid {
  std::string name;
  FluidSpec mixture;
};

inline std::vector<Fluid> fluids() {
  return {{"C1/C3", binaryFluid(methane, propane, 0.6)},
          {"C1/NC4", binaryFluid(methane, butane, 0.5, 0.02)},
          {"C1/NC6", binaryFluid(methane, hexane, 0.7)},
          {"C2/NC7", binaryFluid(ethane, heptane, 0.6)},
          {"CO2/NC10", binaryFluid(carbonDioxide, decane, 0.7)},
          {"C1/C3/NC10", fluidOf({methane, propane, decane}, {0.6, 0.25, 0.15})},
          {"blend 0.15", oilGasBlend(0.15)},
          {"blend 0.5", oilGasBlend(0.5)},
          {"volatile oil", volatileOil()}};
}

// The textbook critical temperature [K] of the feed (NaN when Michelsen's conditions do not
// converge from the mole-averaged critical temperature).
inline double criticalTemperature(const FluidSpec& f) {
  double T0 = 0;
  for (std::size_t i = 0; i < f.z.size(); ++i) T0 += f.z[i] * f.components[i].tc;
  const crittest::Critical c = crittest::textbookCritical(f, T0);
  return c.converged ? c.T : std::nan("");
}

inline bool unstable(const FluidSpec& f, double T, double P) {
  for (const StationaryPoint& p : textbookStationaryPoints(f, f.z, T, P))
    if (p.tpd < -1e-12) return true;
  return false;
}

// The textbook boundary [Pa] of the kind at T: scanned in steps of 5 % from 3000 bar down (kind
// +1) or from 0.001 bar up (kind -1), then bisected to 1e-9; NaN when no pressure is unstable,
// and also when the first pressure of the scan is (the boundary lies beyond the scan).
inline double textbookBoundary(const FluidSpec& f, double T, int kind) {
  const double ratio = kind > 0 ? 1 / 1.05 : 1.05;
  const double first = kind > 0 ? 3000 * bar : 1e-3 * bar;
  double outside = std::nan(""), inside = std::nan("");
  for (double P = first; P > 0.9e-3 * bar && P < 3100 * bar; P *= ratio) {
    if (unstable(f, T, P)) {
      inside = P;
      break;
    }
    outside = P;
  }
  if (std::isnan(inside) || std::isnan(outside)) return std::nan("");
  while (std::fabs(outside / inside - 1) > 1e-9) {
    const double mid = std::sqrt(outside * inside);
    (unstable(f, T, mid) ? inside : outside) = mid;
  }
  return std::sqrt(outside * inside);
}

struct Outcome {
  bool found = false;
  double P = 0;         // [Pa] where the search left the cell
  bool right = false;   // found at the textbook boundary, or not found where it has none
  bool alike = false;   // the incipient phase is the feed itself (all K = 1)
};

// The search of the kind from the start [Pa] (0: the solver's own estimates), against the
// textbook boundary within the relative tolerance.
inline Outcome searchFrom(const FluidSpec& f, double T, int kind, double start, double reference,
                          double tolerance) {
  FlashCell c(f);
  c.cell.temperature.value = T;
  c.cell.pressure.value = start;
  Outcome o;
  o.found = c.cell.saturationPressure(kind);
  o.P = c.cell.pressure.value;
  const std::vector<double> x = c.x(), y = c.y();
  double distance = 0;
  for (std::size_t i = 0; i < x.size(); ++i) distance += std::fabs(x[i] - y[i]);
  o.alike = o.found && distance == 0;
  o.right = std::isnan(reference) ? !o.found
                                  : o.found && std::fabs(o.P / reference - 1) <= tolerance;
  return o;
}

// Start pressures as multiples of the textbook boundary (or of the feed's critical pressure
// estimate when there is none); 0 is the solver's own start.
inline const std::vector<double>& startFactors() {
  static const std::vector<double> factors = {0, 0.3, 0.6, 0.9, 0.999, 1, 1.001, 1.1, 1.5, 3};
  return factors;
}

}  // namespace satstart
