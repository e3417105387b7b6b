// Sweep: under the default policies and those that test more, the phase state of a flash never
// depends on the calculation before it. A grid of temperatures and pressures over the example
// volatile oil, through its envelope and critical region, is flashed in a shuffled order in one
// cell, and every point must give the phase state a fresh cell gives.
//
// Under the default policies and TEST1 TRIVIAL, a negative flash reached from the previous
// K-values stands when the feed's stability test finds no better split, while a fresh cell,
// which starts by that test, finds no split at all. Both are the one-phase answer (the
// equilibrium mixtures are the feed), so there a negative flash counts as one phase. STAB tests
// everything: the states must be identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LabDeck.h"
#include "base/Fitter.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"

using namespace wstest;

namespace {

// As fine as the grid the dependence on order was found on.
constexpr int gridSteps = 60;
constexpr double Tlow = 200, Thigh = 700;  // [K]
constexpr double Plow = 1e5, Phigh = 50e6;  // [Pa]

std::string exampleDeck() {
  std::ifstream file(MARLOVENT_SOURCE_DIR "/examples/volatile_oil.dat");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Policy {
  const char* deck;
  const char* name;
  bool negativeFlashIsOnePhase;
};

void PrintTo(const Policy& policy, std::ostream* out) { *out << policy.deck; }

int compared(int phaseState, const Policy& policy) {
  return phaseState == 1 && policy.negativeFlashIsOnePhase ? 0 : phaseState;
}

PtrTo<Tank> copyOf(const PtrTo<Tank>& tank) { return PtrTo<Tank>(DynPtr<Tank>(new Tank(*tank))); }

struct Point {
  double T, P;
};

// What the comparison looks at: the phase state, the liquid fraction and the two Z-factors.
struct Outcome {
  int phaseState;
  double L, zLiquid, zVapour;
};

Outcome outcomeOf(const PVTCell& cell) {
  return {cell.phaseState, cell.liquid.fraction, cell.liquid.zFactor, cell.vapour.zFactor};
}

struct FlashOrderSweep : LabDeck, testing::WithParamInterface<Policy> {
  // A cell as the workspace makes it, over copies of the workspace's mixtures, with the
  // policies of the workspace's cell.
  Outcome freshOutcome(const Point& point) {
    const PVTCell& used = *lab.cell;
    PVTCell fresh(copyOf(used.feed), copyOf(used.eql), copyOf(used.eqv), copyOf(used.nfl),
                  copyOf(used.nfv), used.errorList);
    fresh.setCharacterization(used.characterization);
    fresh.INIT2 = used.INIT2;
    fresh.TEST1 = used.TEST1;
    fresh.TEST2 = used.TEST2;
    fresh.setTemperature(Quantity{point.T, nullptr}).setPressure(Quantity{point.P, nullptr});
    fresh.flash();
    return outcomeOf(fresh);
  }
};

TEST_P(FlashOrderSweep, PhaseStateIsThatOfAFreshCell) {
  const Policy& policy = GetParam();
  read(exampleDeck() + "\n" + policy.deck + "\n");
  evaluate();
  ASSERT_EQ(streams.counts.errors, 0) << streams.console.text();
  PVTCell& cell = *lab.cell;
  ASSERT_NE(cell.characterization, nullptr);

  std::vector<Point> grid;
  for (int it = 0; it < gridSteps; ++it)
    for (int ip = 0; ip < gridSteps; ++ip)
      grid.push_back({Tlow + (Thigh - Tlow) * it / (gridSteps - 1),
                      Plow * std::pow(Phigh / Plow, double(ip) / (gridSteps - 1))});
  std::mt19937 random(20);
  std::shuffle(grid.begin(), grid.end(), random);

  // The cubic's roots start from the cell's previous roots and the split iterates to a
  // tolerance, so the values of one state agree to the solvers' convergence, not to the bit.
  constexpr double valueTolerance = 1e-9;
  int twoPhase = 0;
  Point before{};
  for (const Point& point : grid) {
    cell.setTemperature(Quantity{point.T, nullptr}).setPressure(Quantity{point.P, nullptr});
    cell.flash();
    const Outcome found = outcomeOf(cell);
    const Outcome expected = freshOutcome(point);
    SCOPED_TRACE(testing::Message() << "T " << point.T << " K, P " << point.P << " Pa, after T "
                                    << before.T << " K, P " << before.P << " Pa");
    EXPECT_EQ(compared(found.phaseState, policy), compared(expected.phaseState, policy));
    if (found.phaseState == expected.phaseState) {
      // A negative flash's fraction can lie far outside [0, 1]: relative there.
      const auto near = [&](double a, double b) {
        return std::abs(a - b) <= valueTolerance * std::max({std::abs(a), std::abs(b), 1.0});
      };
      EXPECT_PRED2(near, found.L, expected.L);
      EXPECT_PRED2(near, found.zLiquid, expected.zLiquid);
      EXPECT_PRED2(near, found.zVapour, expected.zVapour);
    }
    if (expected.phaseState >= 2) ++twoPhase;
    before = point;
  }
  // The grid crosses the envelope: both states are well represented.
  EXPECT_GT(twoPhase, gridSteps * gridSteps / 8);
  EXPECT_LT(twoPhase, gridSteps * gridSteps * 7 / 8);
}

INSTANTIATE_TEST_SUITE_P(Policies, FlashOrderSweep,
                         testing::Values(Policy{"", "Defaults", true},
                                         Policy{"TEST1 TRIVIAL", "Test1Trivial", true},
                                         Policy{"STAB", "StabOn", false}),
                         [](const testing::TestParamInfo<Policy>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
