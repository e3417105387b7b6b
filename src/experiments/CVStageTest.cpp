// The combined condensing/vaporizing test: the two single-mechanism tests first, then, when both
// stay immiscible, a row of mixing stages through which gas moves over resident oil, long enough
// for a combined front to form. Each stage's immiscibility history tells the mechanism; a
// rational fit over the later stages extrapolates to infinitely many stages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/LinearAlgebra.h"
#include "base/NumberText.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MiscExpt.h"
#include "experiments/MiscSupport.h"
#include "fluid/Tank.h"

namespace {

// The program's shared tolerance; the constant fit below its square (x 4) counts as miscible.
constexpr double tolerance = 0.009998400933003996;
// A record not yet made: the immiscibility cannot exceed 4.
constexpr double unmade = 4.0;
// A stage whose composition moves less than this (summed absolute change) counts as settled: on
// the moving side later sweeps start past it, and on the resident side the sweep ends there.
constexpr double settled = 2e-6;

// One stage's immiscibility history: the latest value, its running lowest and highest, and the
// lows recorded when it rose again (valley), fell (fall) and rose after a fall (cv). The three
// lows start at unmade.
struct StageRecord {
  double latest, lowest, highest, valleyLow, fallLow, cvLow;
};

// L1 distance of two n-vectors; 0 when n is 0.
double sumAbsDifference(const double* a, const double* b, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::fabs(a[i] - b[i]);
  return sum;
}

}  // namespace

// The checks run in order. Any recorded cv low means combined. highest starts at d0 squared and
// only grows, so it stays 0 only when d0 was 0 and no positive value came. Otherwise the lower of
// the two lows decides: with fallLow 0.01 and valleyLow still 4, the result is condensing.
int MiscExpt::stageMechanism(double highest, double valleyLow, double fallLow, double cvLow) {
  if (cvLow < unmade) return combined;
  if (highest == 0) return firstContact;
  return fallLow < valleyLow ? condensing : vaporizing;
}

// Returns the extrapolated immiscibility, or -1, and writes the mechanism. Every return goes
// through finish, which puts back the feed that the stages use as work space.
double MiscExpt::cvStageTest(Writer& writer, int* mechanism) {
  PVTCell& c = cell();
  const int N = cells;
  const int n = c.n;
  const Tank keptFeed(*c.feed);
  const CellGuard guard(c);
  c.INIT2 = 4;
  c.TEST1 = std::max(c.TEST1, 2);
  OutputSet& out = writer.outputOnly;

  // Rows of n values, one row per stage 0..N, held row-major; at(v, s) points at row s. For N = 10
  // and n = 5 that is 11 rows, 55 doubles per array.
  const std::size_t stages = static_cast<std::size_t>(N) + 1;
  const std::size_t width = static_cast<std::size_t>(n);
  std::vector<double> X(stages * width), Y(stages * width), L(stages * width);
  std::vector<StageRecord> rec(stages);
  auto at = [width](std::vector<double>& v, int s) {
    return v.data() + static_cast<std::size_t>(s) * width;
  };
  std::vector<double> feedAmounts(width), injectionAmounts(width);

  // d0 sums the absolute gaps between the NFV and NFL moles left by the first test, over the
  // components that all three counts cover.
  const double dV = multiContactTest(writer, 1, true);
  double d0 = 0;
  for (int i = 0; i < std::min({n, c.nfv->count, c.nfl->count}); ++i)
    d0 += std::fabs(c.nfv->moles[i] - c.nfl->moles[i]);
  std::copy(c.lnK.begin(), c.lnK.begin() + n, at(L, 0));
  copyAmounts(c, *c.feed, feedAmounts.data());
  copyAmounts(c, *injection, injectionAmounts.data());
  copyAmounts(c,
              isShiftToward(feedAmounts.data(), injectionAmounts.data(), c.nfl.get(), c.nfv.get())
                  ? *c.eql
                  : *c.eqv,
              at(X, 0));
  // Every stage starts as stage 0. latest, lowest and highest are d0 squared, the lows are unmade,
  // X and L are copied from row 0, and Y equals X.
  for (int s = 0; s <= N; ++s) {
    rec[static_cast<std::size_t>(s)] = {d0 * d0, d0 * d0, d0 * d0, unmade, unmade, unmade};
    std::copy(at(X, 0), at(X, 0) + n, at(X, s));
    std::copy(at(L, 0), at(L, 0) + n, at(L, s));
    std::copy(at(X, s), at(X, s) + n, at(Y, s));
  }

  // The second test then sets stage 0's latest value and its rows of L and Y. X row 0 is made
  // equal to Y row 0.
  const double dC = multiContactTest(writer, 2, true);
  rec[0].latest = immiscibility(c);
  std::copy(c.lnK.begin(), c.lnK.begin() + n, at(L, 0));
  copyAmounts(c, *c.feed, feedAmounts.data());
  copyAmounts(c, *injection, injectionAmounts.data());
  copyAmounts(c,
              isShiftToward(feedAmounts.data(), injectionAmounts.data(), c.nfl.get(), c.nfv.get())
                  ? *c.eqv
                  : *c.eql,
              at(Y, 0));
  std::copy(at(Y, 0), at(Y, 0) + n, at(X, 0));

  double result = -1;
  auto finish = [&]() {
    *c.feed = keptFeed;
    return result;
  };
  // When either test reaches 0 or below, no stages run. If both are negative the mechanism is
  // first contact; otherwise the smaller value picks it. For example, dV 0 and dC 0.3 gives
  // vaporizing. The result stays -1.
  if (dV <= 0 || dC <= 0) {
    if (dV < 0 && dC < 0) {
      *mechanism = firstContact;
      if (out.isActive())
        out.writeLines(std::vector<std::string>{std::string(longNames[firstContact]) + "."}, 1, 1);
    } else {
      *mechanism = dC < dV ? condensing : vaporizing;
    }
    return finish();
  }
  *mechanism = firstContact;

  // The stage simulation, on the cell's feed mixture as the work area.
  Tank& work = *c.feed;
  // Minima over later stages: of valley lows from the second half of the stages, of fall lows
  // after sweep N/2, and of cv lows where both hold.
  double Gv = unmade, Gc = unmade, Gcv = unmade;
  std::vector<double> remaining(width), before(width);
  int start = 0;
  // Sweeps are bounded. Once start reaches N, the sweeps only count up to N + 1 and stop.
  const int sweeps = 2 * N + 400;
  for (int t = 1; t <= sweeps; ++t) {
    if (start >= N) {
      if (t > N) break;
      continue;
    }
    int counter = 0;
    int earlyEnd = -1;
    for (int s = start; s < N; ++s) {
      StageRecord& here = rec[static_cast<std::size_t>(s)];
      StageRecord& next = rec[static_cast<std::size_t>(s) + 1];
      double* Ls = at(L, s);
      double* Lnext = at(L, s + 1);
      // Blends ln K from this stage into the next. The weight is 0 when this stage's latest value
      // is at or below 0, 0.5 when the next stage's is positive, and 1 otherwise. With here 0.2
      // and next 0, Lnext becomes a copy of Ls.
      const double w = here.latest <= 0 ? 0 : next.latest > 0 ? 0.5 : 1;
      if (w != 0)
        for (int i = 0; i < n; ++i) Lnext[i] += w * (Ls[i] - Lnext[i]);

      // The blend is half of the next stage's resident X and half of this stage's moving Y. It is
      // flashed from Lnext.
      work.setMoles(at(X, s + 1), 0.5);
      work.addMoleVector(at(Y, s), 0.5);
      c.setLnKValues(Lnext);
      flashCell();
      // Any flash with two phases of positive amounts marks the run immiscible. The outcome below
      // depends on this.
      if (c.phaseState >= 2 && c.liquid.fraction * c.vapour.fraction > 0) *mechanism = immiscible;

      const double d = immiscibility(c);
      // A value is skipped only when it and both stages' latest values are at or below 0. A move
      // of 0.5% counts as a rise or fall: with lowest 0.10, d 0.101 gives 0.1005 > 0.10, so
      // valleyLow takes 0.10.
      if (!(d <= 0 && next.latest <= 0 && here.latest <= 0)) {
        next.lowest = std::min(next.lowest, d);
        next.highest = std::max(next.highest, d);
        if (0.995 * d > next.lowest) {
          next.valleyLow = std::min(next.valleyLow, next.lowest);
          if (s >= N / 2) Gv = std::min(Gv, next.lowest);
        }
        if (d < 0.995 * next.highest) {
          next.fallLow = std::min(next.fallLow, d);
          if (t > N / 2) Gc = std::min(Gc, d);
        }
        if (next.fallLow < 0.995 * d) {
          next.cvLow = std::min(next.cvLow, next.fallLow);
          if (t > N / 2 && s >= N / 2) Gcv = std::min(Gcv, next.fallLow);
        }
      }
      next.latest = d;
      // Counts the stages of this sweep that have a cv low; sweeps after N stop when none do.
      if (next.cvLow < unmade) ++counter;

      // Split the mixture between this stage and the next.
      const Tank* P1 = c.eql.get();
      const Tank* P2 = c.eqv.get();
      int side;  // +1 moving side, 0 both phases, -1 resident side
      // When split, P2 becomes the phase that shifts toward the injection side and g its fraction,
      // clamped to [0, 1]. More than half moves the blend on, less keeps it resident, exactly half
      // splits both ways. Unsplit stages behind sweep t count as moving.
      if (c.phaseState != 0) {
        std::copy(c.lnK.begin(), c.lnK.begin() + n, Lnext);
        double g;
        if (isShiftToward(at(X, s + 1), at(Y, s), c.nfl.get(), c.nfv.get())) {
          g = c.vapour.fraction;
        } else {
          std::swap(P1, P2);
          g = c.liquid.fraction;
        }
        g = std::clamp(g, 0.0, 1.0);
        side = g > 0.5 ? 1 : g < 0.5 ? -1 : 0;
      } else {
        side = s + 1 < t ? 1 : s + 1 == t ? 0 : -1;
      }
      double* Xn = at(X, s + 1);
      double* Yn = at(Y, s + 1);
      // What is left of the one-mole blend after half a mole of phase leaves; round-off must
      // not leave negative amounts.
      auto leftAfterHalfOf = [&](const Tank& phase) {
        copyAmounts(c, phase, before.data());
        for (int i = 0; i < n; ++i)
          remaining[static_cast<std::size_t>(i)] =
              std::max(0.0, (i < work.count ? work.moles[i] : 0.0) - 0.5 * before[i]);
      };
      // Y takes the moving phase whole. X takes twice what is left after half a mole of it leaves:
      // a component at 0.5 in the blend and 0.6 in P2 leaves 0.2, so X is 0.4. oldY is copied
      // before before is overwritten.
      if (side > 0) {
        std::copy(Yn, Yn + n, before.begin());
        const std::vector<double> oldY(before);
        copyAmounts(c, *P2, Yn);
        leftAfterHalfOf(*P2);
        for (int i = 0; i < n; ++i) Xn[i] = 2 * remaining[static_cast<std::size_t>(i)];
        if (sumAbsDifference(Yn, oldY.data(), n) < settled) start = s + 1;
      } else if (side == 0) {
        copyAmounts(c, *P1, Xn);
        copyAmounts(c, *P2, Yn);
      } else {
        copyAmounts(c, *P1, Xn);
        leftAfterHalfOf(*P1);
        for (int i = 0; i < n; ++i) Yn[i] = 2 * remaining[static_cast<std::size_t>(i)];
        if (sumAbsDifference(Xn, at(X, s), n) < settled) {
          earlyEnd = s + 1;
          break;
        }
      }
    }
    // After N sweeps, stop when no stage has a cv low or the last stage has one.
    if (t > N && (counter == 0 || rec[static_cast<std::size_t>(N)].cvLow < unmade)) break;
    // Stages after an early end take copies of the stage before them.
    if (earlyEnd >= 0)
      for (int s = earlyEnd + 1; s <= N; ++s) {
        std::copy(at(X, s - 1), at(X, s - 1) + n, at(X, s));
        std::copy(at(L, s - 1), at(L, s - 1) + n, at(L, s));
        rec[static_cast<std::size_t>(s)] = rec[static_cast<std::size_t>(s) - 1];
      }
  }

  // Stage classification.
  std::vector<double> x(stages), y(stages), wt(stages);
  std::vector<int> code(stages);
  for (int j = 1; j <= N; ++j) {
    const auto u = static_cast<std::size_t>(j);
    const StageRecord& r = rec[u];
    // x is 1/sqrt(j), so stage 4 gives 0.5. Only combined stages weigh in the fits. y is the cv
    // low, -1 for first contact, or else the lowest value.
    x[u] = 1 / std::sqrt(static_cast<double>(j));
    code[u] = stageMechanism(r.highest, r.valleyLow, r.fallLow, r.cvLow);
    wt[u] = code[u] == combined ? 1 : 0;
    y[u] = code[u] == combined ? r.cvLow : code[u] == firstContact ? -1 : r.lowest;
  }

  if (out.isActive())
    out.writeLines(
        std::vector<std::string>{
            "C/V Miscibility Test:\n\n Stage     Mechanism     Immiscibility     "
            "Extrapolated",
            "-------   -----------   ---------------   --------------"},
        1, 0);
  const double Gmin = std::min(Gv, Gc);
  // With tolerance 0.0099984 this is about 3.9987e-4. A constant fit at or below it gives e = -1.
  const double threshold = 4 * tolerance * tolerance;
  double last = Gmin;
  std::vector<std::string> rows;
  for (int j = 1; j <= N; ++j) {
    const auto u = static_cast<std::size_t>(j);
    double e = Gmin;
    if (wt[u] > 0) {
      // The fit window is the later half of stages 1..j: j = 7 gives stages 4..7, count 4.
      const auto from = static_cast<std::size_t>((j + 1) / 2);
      const int count = j - static_cast<int>(from) + 1;
      double coef[3] = {0, 0, 0};
      fitRational(&x[from], &y[from], &wt[from], count, 0, 0, coef);
      e = -1;
      if (coef[0] > threshold) {
        fitRational(&x[from], &y[from], &wt[from], count, 1, 1, coef);
        double a0 = coef[0], a1 = coef[1], b1 = coef[2];
        // A (1,1) fit with a1 below a0 b1, a negative coefficient or b1 above 1000 is replaced by
        // a (1,0) fit with b1 set to 0.
        if (a1 < a0 * b1 || a1 < 0 || b1 < 0 || b1 > 1000) {
          fitRational(&x[from], &y[from], &wt[from], count, 1, 0, coef);
          a0 = coef[0];
          a1 = coef[1];
          b1 = 0;
        }
        e = extrapolate(a0, a1, b1, x[u]);
        if (!std::isfinite(e)) e = Gmin;
      }
      if (e < -y[u]) e = -1;
    }
    // After the loop this holds stage N's value.
    last = e;
    if (out.isActive()) {
      char text[96];
      std::snprintf(text, sizeof text, "%5d%9s%-6s%17.5e%17.4e", j, "", shortNames[code[u]],
                    unsignedZero(y[u], false, 5), unsignedZero(e, false, 4));
      rows.emplace_back(text);
    }
  }
  if (!rows.empty()) out.writeLines(rows, 0, 0);

  if (*mechanism == firstContact) {
    // Both single tests met two-phase mixtures of the two fluids, so they are not miscible at
    // first contact. Stages that never split only show the resident and moving phases
    // dissolving in each other while the phases they split from are left behind: the single
    // tests' closer approach stands.
    result = std::min(dV, dC);
    *mechanism = dV <= dC ? vaporizing : condensing;
  } else {
    // The combined result stands only below Gmin. Otherwise Gmin is returned if positive, else -1,
    // and the mechanism is condensing when Gv exceeds Gc.
    double r0 = std::min(last, Gcv);
    *mechanism = combined;
    if (r0 >= Gmin) {
      result = Gmin > 0 ? Gmin : -1;
      *mechanism = Gv > Gc ? condensing : vaporizing;
    } else {
      result = r0;
    }
  }
  if (out.isActive()) out.requestBlankLines(1);
  return finish();
}
