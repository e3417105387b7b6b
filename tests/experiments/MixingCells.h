#pragma once
// A row of mixing cells over the textbook Peng-Robinson, the classic forward-contact model of a
// displacement: cells of one volume filled with the oil at T and P, batches of injectant
// entering the first, each cell flashed and its excess volume passed on to the next, the
// lighter phase first, so that a cell keeps both phases while it holds more gas than its
// excess. Above the first-contact pressure no cell splits. Below it the shortest tie line the
// cells meet is the key tie line of the displacement: it shrinks as the pressure rises toward a
// critical point, and the minimum miscibility pressure is where it vanishes. Cells mix what
// they hold, so they never quite reach that point: once a liquid-like injectant lies beyond the
// liquid end of its own tie line they no longer meet it, and a front that nears a critical point
// keeps a short tie line as long as the cells are few. The closing is then read, as is usual
// for mixing cells, by extrapolating the shrinking tie line's length to zero.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "MiscLab.h"
#include "eos/FlashSupport.h"

namespace misctest {

using flashtest::FluidSpec;

struct MixingCellRun {
  // The shortest tie line sum |y - x| of a cell that split, and the contrast
  // |rho1 - rho2|/(rho1 + rho2) of its phases' mass densities; infinite when none split.
  double shortest = std::numeric_limits<double>::infinity();
  double contrast = std::numeric_limits<double>::infinity();
  int splits = 0;  // flashes that split
};

// The row's size: cells, the batch of injectant in cell volumes, and how many volumes of the
// whole row enter. The shortest tie line forms within the first cells (a condensing drive) or
// at the front (a vaporizing one, which needs more cells).
struct MixingCellRow {
  int cells = 20;
  double batch = 0.2;
  double poreVolumes = 1.0;
};

// The textbook Peng-Robinson flash of what a mixing cell holds, at the cells' T and P.
class TextbookCellFlash {
 protected:
  // T [K], P [Pa].
  TextbookCellFlash(const FluidSpec& fluidSpec, double T, double P)
      : fluid(fluidSpec),
        model(eostest::textbook::model(eostest::Kind::PR79)),
        mix(eostest::textbook::parameters(model, fluidSpec.components, T, fluidSpec.kij)),
        T(T),
        P(P),
        n(fluidSpec.components.size()),
        wilson(flashtest::wilsonK(fluidSpec, T, P)) {}

  // The split of z from K, or none.
  flashtest::Substitution flashFrom(const std::vector<double>& z, const std::vector<double>& K,
                                    int iterations, double tolerance = 1e-10) {
    fluid.z = z;
    flashtest::Substitution s = flashtest::substitute(fluid, K, T, P, iterations, tolerance);
    if (!(s.V > 0 && s.V < 1)) s.converged = false;
    return s;
  }

  // A split of z found by the tangent-plane test from Wilson's K-values both ways and from the
  // last ones given (none when empty), or none; a split is converged in at most iterations
  // steps.
  flashtest::Substitution splitOfUnstable(const std::vector<double>& z,
                                          const std::vector<double>& last, int iterations,
                                          double tolerance = 1e-10) {
    const std::vector<double> d = flashtest::fugacityLogs(model, mix, z, T, P);
    std::vector<std::vector<double>> starts;
    auto bothWays = [&](const std::vector<double>& K) {
      std::vector<double> up(n), down(n);
      for (std::size_t i = 0; i < n; ++i) {
        up[i] = z[i] * K[i];
        down[i] = z[i] / K[i];
      }
      starts.push_back(up);
      starts.push_back(down);
    };
    bothWays(wilson);
    if (!last.empty()) bothWays(last);
    for (std::vector<double>& W : starts) {
      if (!(flashtest::solveTrial(model, mix, d, W, T, P, 1000) > 1 + 1e-10)) continue;
      std::vector<double> K = wilson;
      for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0 && W[i] > 0) K[i] = W[i] / z[i];
      const flashtest::Substitution s = flashFrom(z, K, iterations, tolerance);
      if (s.converged) return s;
    }
    return {};
  }

  FluidSpec fluid;  // its z the mixture being flashed
  eostest::textbook::Model model;
  eostest::textbook::Mixture mix;
  double T, P;
  std::size_t n;
  std::vector<double> wilson;
};

class MixingCells : private TextbookCellFlash {
 public:
  // T [K], P [Pa].
  MixingCells(const FluidSpec& fluidSpec, double T, double P)
      : TextbookCellFlash(fluidSpec, T, P) {}

  MixingCellRun run(const std::vector<double>& oil, const std::vector<double>& injectant,
                    const MixingCellRow& row = {}) {
    MixingCellRun out;
    // The oil and the injectant alone, in no cell: their volumes per mole, and the oil's split.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    Cell resident, injected;
    const double oilVolume = settle(oil, resident, out, unbounded).volume;
    for (double& v : resident.moles) v /= oilVolume;
    std::vector<Cell> cells(static_cast<std::size_t>(row.cells), resident);
    const double injectantVolume = settle(injectant, injected, out, unbounded).volume;
    std::vector<double> slug = injected.moles;
    for (double& v : slug) v *= row.batch / injectantVolume;

    const int batches = static_cast<int>(std::ceil(row.poreVolumes * row.cells / row.batch));
    for (int k = 0; k < batches; ++k) {
      std::vector<double> moving = slug;
      for (Cell& cell : cells) {
        // A mixture that shrank passes nothing on; one of the cell's own composition passes
        // through it unchanged.
        if (!(total(moving) > 0)) break;
        if (sameComposition(moving, cell.moles)) continue;
        std::vector<double> z = cell.moles;
        for (std::size_t i = 0; i < n; ++i) z[i] += moving[i];
        moving = settle(z, cell, out, 1).passed;
      }
    }
    return out;
  }

 private:
  struct Cell {
    std::vector<double> moles, K;
    bool split = false;  // at its last flash, whose K-values start the next
  };
  struct Passage {
    double volume = 0;  // of the contents before the excess leaves
    std::vector<double> passed;
  };

  static double total(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
  }
  static bool sameComposition(const std::vector<double>& a, const std::vector<double>& b) {
    const double sa = total(a), sb = total(b);
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] / sa - b[i] / sb);
    return d < 1e-12;
  }

  double molarVolume(const std::vector<double>& x) const {
    return eostest::textbook::solve(model, mix, x, T, P).z * eostest::R * T / P;
  }
  double massDensity(const std::vector<double>& x, double v) const {
    double m = 0;
    for (std::size_t i = 0; i < n; ++i) m += x[i] * fluid.components[i].mw;
    return m / v;
  }

  // The flash of the cell's amounts (a cell that split last time starts from its K-values; any
  // other, or one whose split is lost, goes through the tangent-plane test); then the excess
  // volume over the cell's capacity leaves, the lighter phase first. The cell keeps the rest.
  Passage settle(const std::vector<double>& amounts, Cell& cell, MixingCellRun& out,
                 double capacity) {
    const double amount = total(amounts);
    std::vector<double> z(n);
    for (std::size_t i = 0; i < n; ++i) z[i] = amounts[i] / amount;
    flashtest::Substitution r;
    if (cell.split) r = flashFrom(z, cell.K, 500);
    if (!r.converged) r = splitOfUnstable(z, cell.K, 20000);
    cell.split = r.converged;

    Passage p;
    p.passed.assign(n, 0.0);
    if (!r.converged) {
      const double v = molarVolume(z);
      p.volume = amount * v;
      const double leaving = std::max(p.volume - capacity, 0.0) / v;
      for (std::size_t i = 0; i < n; ++i) p.passed[i] = leaving * z[i];
    } else {
      cell.K = r.K;
      double length = 0;
      for (std::size_t i = 0; i < n; ++i) length += std::fabs(r.y[i] - r.x[i]);
      const double vx = molarVolume(r.x), vy = molarVolume(r.y);
      const double rx = massDensity(r.x, vx), ry = massDensity(r.y, vy);
      ++out.splits;
      if (length < out.shortest) {
        out.shortest = length;
        out.contrast = std::fabs(rx - ry) / (rx + ry);
      }
      const bool yLight = ry < rx;
      const std::vector<double>& light = yLight ? r.y : r.x;
      const std::vector<double>& heavy = yLight ? r.x : r.y;
      const double nLight = amount * (yLight ? r.V : 1 - r.V), nHeavy = amount - nLight;
      const double vLight = yLight ? vy : vx, vHeavy = yLight ? vx : vy;
      p.volume = nLight * vLight + nHeavy * vHeavy;
      const double excess = std::max(p.volume - capacity, 0.0);
      const double outLight = std::min(nLight, excess / vLight);
      const double outHeavy = (excess - outLight * vLight) / vHeavy;
      for (std::size_t i = 0; i < n; ++i)
        p.passed[i] = outLight * light[i] + outHeavy * heavy[i];
    }
    cell.moles.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      cell.moles[i] = std::max(amounts[i] - p.passed[i], 0.0);
    return p;
  }
};

struct MixingCellMMP {
  double firstContact = 0;  // [Pa] the lowest pressure at which no mixture splits
  // [Pa] where the shortest tie line, shrinking as the pressure rises, closes; infinite when
  // none closes below first contact
  double closing = std::numeric_limits<double>::infinity();
  double mmp() const { return std::min(firstContact, closing); }
};

// The minimum miscibility pressure of the injectant into the oil (the fluid's z) at T [K].
// First contact is the lowest pressure at which neither the dilution line (the textbook test
// of MiscLab.h, searched from a bracket [lo, hi] [Pa]) nor any cell splits. Below it the cells'
// shortest tie line is followed over a grid of 2 % steps down to 40 % of first contact, and at
// each of its local minima refined in steps of a tenth of the grid's; where it shrinks toward a
// critical point (length and density contrast falling together, smoothly over the last three
// steps, as a power 1 or 2 of the distance from its end) it is extrapolated to its closing, at
// most as far as the run it closes reaches back.
inline MixingCellMMP mixingCellMMP(const FluidSpec& fluidSpec,
                                   const std::vector<double>& injectant, double T, double lo,
                                   double hi, const MixingCellRow& row = {}) {
  auto run = [&](double P) {
    return MixingCells(fluidSpec, T, P).run(fluidSpec.z, injectant, row);
  };
  MixingCellMMP out;
  double first = firstContactPressure(fluidSpec, injectant, T, lo, hi);
  if (run(first).splits > 0) {
    double top = first;
    for (int k = 0; k < 40 && run(top).splits > 0; ++k) top *= 1.1;
    while (top > first * (1 + 1e-4)) {
      const double mid = std::sqrt(first * top);
      (run(mid).splits > 0 ? first : top) = mid;
    }
    first = top;
  }
  out.firstContact = first;

  constexpr std::size_t gridSteps = 30;
  constexpr int fineSteps = 10;
  std::vector<double> P(gridSteps), L(gridSteps);
  for (std::size_t k = 0; k < gridSteps; ++k) {
    P[k] = first * (1 - 0.02 * static_cast<double>(gridSteps - k));
    L[k] = run(P[k]).shortest;
  }
  for (std::size_t k = 1; k < gridSteps; ++k) {
    if (!(L[k] < L[k - 1]) || (k + 1 < gridSteps && L[k + 1] < L[k])) continue;
    std::size_t start = k - 1;
    while (start > 0 && L[start - 1] > L[start]) --start;
    const double top = k + 1 < gridSteps ? P[k + 1] : first;
    const double step = (top - P[k - 1]) / (2 * fineSteps);
    std::vector<MixingCellRun> fine{run(P[k - 1])};
    for (int j = 1; j < 2 * fineSteps; ++j) {
      const MixingCellRun r = run(P[k - 1] + step * j);
      if (!(r.shortest < fine.back().shortest)) break;
      fine.push_back(r);
    }
    // How far beyond step j the measure vanishes, extrapolated from the last three steps as
    // the first or the second power (the one nearer a straight line) when it falls smoothly.
    auto reachOf = [&](std::size_t j, auto measure) {
      double reach = std::numeric_limits<double>::infinity(), bend = 0.25;
      for (const double power : {1.0, 2.0}) {
        const double a = std::pow(measure(fine[j - 2]), power);
        const double b = std::pow(measure(fine[j - 1]), power);
        const double c = std::pow(measure(fine[j]), power);
        if (!(a > b && b > c) || std::fabs((b - c) - (a - b)) > bend * (a - b)) continue;
        bend = std::fabs((b - c) - (a - b)) / (a - b);
        reach = step * c / (b - c);
      }
      return reach;
    };
    // The last steps may belong to another tie line already, or be too short to fall
    // smoothly: the run is extrapolated from its last three steps that fall smoothly. A
    // critical point closes the tie line in length and in density contrast together (the split
    // of one component nearly pure closes in length alone).
    for (std::size_t j = fine.size() - 1; j >= 2; --j) {
      const double reach = reachOf(j, [](const MixingCellRun& r) { return r.shortest; });
      const double contrastReach = reachOf(j, [](const MixingCellRun& r) { return r.contrast; });
      const double end = P[k - 1] + step * static_cast<double>(j);
      if (std::isfinite(reach) && std::fabs(contrastReach - reach) <= reach &&
          reach <= end - P[start] && end + reach < first) {
        out.closing = std::min(out.closing, end + reach);
        break;
      }
    }
  }
  return out;
}

}  // namespace misctest
