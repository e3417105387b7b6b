#pragma once
// Multiple mixing cells over the textbook Peng-Robinson, the second mixing-cell model of a gas
// drive beside the forward-contact row of MixingCells.h: the injectant and the oil meet in one
// cell, and at every later contact the gas of each cell moves on to meet the liquid of the next,
// fresh injectant meets the first cell's liquid and the last cell's gas meets fresh oil, equal
// moles each time, so that the row grows by a cell a contact. Gas and liquid each meet the other
// side's fluid as often as the contacts allow, so a combined condensing/vaporizing front forms
// without a cell volume or a batch to set. The tie lines the cells split into approach the key
// tie lines of the displacement as the contacts grow, the shortest of them about as
// 1/sqrt(contacts); its length extrapolated to infinitely many contacts vanishes at the minimum
// miscibility pressure.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MiscLab.h"
#include "MixingCells.h"
#include "eos/FlashSupport.h"

namespace misctest {

using flashtest::FluidSpec;

class MultipleMixingCells : private TextbookCellFlash {
 public:
  // T [K], P [Pa].
  MultipleMixingCells(const FluidSpec& fluidSpec, double T, double P)
      : TextbookCellFlash(fluidSpec, T, P) {}

  // The shortest tie line sum |y - x| among the cells after each contact, 1 .. contacts;
  // infinite after a contact at which no cell split.
  std::vector<double> shortestTieLines(const std::vector<double>& oil,
                                       const std::vector<double>& injectant, int contacts) {
    std::vector<double> out;
    std::vector<Cell> cells, next;
    std::vector<double> z(n);
    for (int k = 1; k <= contacts; ++k) {
      next.clear();
      const std::size_t count = cells.size();
      for (std::size_t j = 0; j <= count; ++j) {
        const std::vector<double>& gas = j == 0 ? injectant : cells[j - 1].vapour;
        const std::vector<double>& liquid = j == count ? oil : cells[j].liquid;
        for (std::size_t i = 0; i < n; ++i) z[i] = 0.5 * (gas[i] + liquid[i]);
        // The cell that held this place last time, or the one before it, starts the flash.
        const std::vector<double>* K = nullptr;
        if (j < count && cells[j].split)
          K = &cells[j].K;
        else if (j > 0 && cells[j - 1].split)
          K = &cells[j - 1].K;
        next.push_back(settle(z, K));
      }
      cells.swap(next);
      double shortest = std::numeric_limits<double>::infinity();
      for (const Cell& c : cells) {
        if (!c.split) continue;
        double length = 0;
        for (std::size_t i = 0; i < n; ++i) length += std::fabs(c.vapour[i] - c.liquid[i]);
        shortest = std::min(shortest, length);
      }
      out.push_back(shortest);
    }
    return out;
  }

 private:
  struct Cell {
    std::vector<double> liquid, vapour, K;
    bool split = false;
  };

  // The split of z from the K-values given, or else from the tangent-plane test started from
  // Wilson's K-values and those given, both ways; a mixture that does not split passes on whole
  // as both phases.
  Cell settle(const std::vector<double>& z, const std::vector<double>* K) {
    // Successive substitution crawls near a critical point; a split it gives up on would count
    // as one phase and hide the shortest tie line just where it closes (with 3000 steps the
    // cells lost every tie line shorter than about 0.05).
    constexpr int iterations = 30000;
    constexpr double tolerance = 1e-11;
    flashtest::Substitution s;
    if (K) s = flashFrom(z, *K, iterations, tolerance);
    if (!s.converged) s = splitOfUnstable(z, K ? *K : noKValues, iterations, tolerance);
    Cell c;
    c.split = s.converged;
    if (c.split) {
      c.liquid = s.x;
      c.vapour = s.y;
      c.K = s.K;
    } else {
      c.liquid = c.vapour = z;
    }
    return c;
  }

  const std::vector<double> noKValues;
};

// The shortest tie line of the cells at T [K], P [Pa] extrapolated linearly in 1/sqrt(contacts)
// from half the contacts and all of them to infinitely many; 0 when no cell split. Where the
// shrinking slows beyond the contacts run, this reads short: C1/C3 65 % into the oil to C16 at
// 360 K and 165 bar, 0.117, 0.088, 0.074 and 0.070 after 100, 200, 400 and 800 contacts,
// extrapolated from 100 and 200 to 0.018. The MMP it gives is then on the low side.
inline double shortestTieLineUnbounded(const FluidSpec& fluidSpec,
                                       const std::vector<double>& injectant, double T, double P,
                                       int contacts) {
  const std::vector<double> L =
      MultipleMixingCells(fluidSpec, T, P).shortestTieLines(fluidSpec.z, injectant, contacts);
  const double half = L[static_cast<std::size_t>(contacts / 2 - 1)], all = L.back();
  if (!std::isfinite(all)) return 0;
  const double xHalf = 1 / std::sqrt(contacts / 2.0), xAll = 1 / std::sqrt(contacts * 1.0);
  return all - (half - all) * xAll / (xHalf - xAll);
}

// Where the extrapolated shortest tie line, present at P [Pa] with length L, vanishes scanning
// upward in steps of the factor given, at most to limit [Pa]: interpolated linearly between the
// last pressure with a tie line and the first without. Near its closing the shrinking tie line
// can vanish from the cells before its extrapolation reaches zero, and a longer one is then the
// shortest: where the length grows again, the last two lengths are extrapolated to zero, at
// most one step on. from is the last pressure with a tie line, fromLength its length; at is
// infinite when nothing vanishes below limit.
struct TieLineVanishing {
  double at = std::numeric_limits<double>::infinity(), from = 0;  // [Pa]
  double fromLength = 0;
};

template <class Length>
TieLineVanishing scanForVanishing(double P, double L, double step, double limit, Length&& length) {
  TieLineVanishing out;
  double belowP = 0, belowL = 0;
  for (; P < limit; P *= step) {
    out.from = P;
    out.fromLength = L;
    const double next = length(P * step);
    if (!(next > 0)) {
      out.at = P + P * (step - 1) * L / (L - next);
      return out;
    }
    if (next >= L && belowP > 0 && belowL > L) {
      out.at = std::min(P + (P - belowP) * L / (belowL - L), P * step);
      return out;
    }
    belowP = P;
    belowL = L;
    L = next;
  }
  return out;
}

// The MMP [Pa] of the injectant into the oil (the fluid's z) at T [K] by the multiple mixing
// cells: the lowest pressure at which the extrapolated shortest tie line vanishes, scanned in
// steps of 2 % from start [Pa] (first down until it is present there) and again in steps of
// 0.25 % from the last pressure before; infinite when nothing vanishes below 3 x start.
inline double multipleMixingCellMMP(const FluidSpec& fluidSpec,
                                    const std::vector<double>& injectant, double T, double start,
                                    int contacts = 200) {
  auto length = [&](double P) {
    return shortestTieLineUnbounded(fluidSpec, injectant, T, P, contacts);
  };
  double P = start, L = length(P);
  while (!(L > 0) && P > 0.2 * start) L = length(P /= 1.02);
  const TieLineVanishing coarse = scanForVanishing(P, L, 1.02, 3 * start, length);
  if (!std::isfinite(coarse.at)) return coarse.at;
  const TieLineVanishing fine =
      scanForVanishing(coarse.from, coarse.fromLength, 1.0025, coarse.from * 1.021, length);
  return std::isfinite(fine.at) ? fine.at : coarse.at;
}

}  // namespace misctest
