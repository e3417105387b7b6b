#pragma once
// What the textbook Peng-Robinson of the flash tests makes of a single phase at T and P: its
// side of the fluid's two-phase region. At and above the upper saturation point the phase is
// that point's kind, a liquid above a bubble point (the fluid denser than its incipient phase)
// and a gas above a dew point; a single phase below it is the gas below the lower dew point.
// Shared by the label tests of the expansion experiments and the sweep run by hand
// (tests/sweeps/ExpansionLabelSweep.cpp).

#include <cmath>
#include <vector>

#include "eos/GibbsMinimumSweep.h"

namespace labeltest {

using namespace flashtest;

struct UpperSaturation {
  bool found = false;
  double P = 0;      // [Pa], on the two-phase side within 1e-5 relative
  bool dew = false;  // the incipient phase is the denser one
};

// The mass density of phase x at T, P on its root of lowest Gibbs energy [kg/m3].
inline double textbookDensity(const FluidSpec& fluid, const std::vector<double>& x, double T,
                              double P) {
  const textbook::Model pr = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(pr, fluid.components, T, fluid.kij);
  double mw = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mw += x[i] * fluid.components[i].mw;
  return mw * P / (textbook::solve(pr, mix, x, T, P).z * R * T);
}

// The highest pressure below top where the feed turns unstable, found by steps of 2 % down to
// bottom, then bisected; its kind from the most negative stationary point there.
inline UpperSaturation upperSaturation(const FluidSpec& fluid, double T, double top = 1500 * bar,
                                       double bottom = 0.05 * bar) {
  UpperSaturation point;
  if (unstable(fluid, T, top)) return point;
  double above = top;
  for (double P = top / 1.02; P > bottom; P /= 1.02) {
    if (!unstable(fluid, T, P)) {
      above = P;
      continue;
    }
    point.found = true;
    point.P = boundaryBetween(fluid, T, P, above, 2, 1);
    break;
  }
  if (!point.found) return point;
  const std::vector<StationaryPoint> trials =
      textbookStationaryPoints(fluid, fluid.z, T, point.P);
  const StationaryPoint* lowest = nullptr;
  for (const StationaryPoint& s : trials)
    if (!lowest || s.tpd < lowest->tpd) lowest = &s;
  if (lowest)
    point.dew = textbookDensity(fluid, lowest->w, T, point.P) >
                textbookDensity(fluid, fluid.z, T, point.P);
  return point;
}

// The side of a single phase at P given the fluid's upper saturation point.
inline bool gasAt(const UpperSaturation& point, double P) { return P < point.P || point.dew; }

}  // namespace labeltest
