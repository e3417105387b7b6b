// Gravitational segregation with depth and the gas-oil contact search, against a textbook
// graded column written in the test (SegregationSupport.h): hydrostatic pure methane, graded
// mixtures at every damping, the contact of an oil and of a gas sample, and the solver's own
// paths and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SegregationSupport.h"
#include "eos/EOSolver.h"
#include "fluid/Tank.h"

using namespace segtest;

namespace {

std::vector<double> feedOf(const FlashCell& c) {
  return {c.feed->moles, c.feed->moles + c.feed->count};
}

bool hasText(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A cell at T [K], P [Pa] and depth [m], flashed there.
void place(FlashCell& c, double T, double P, double depth) {
  c.cell.temperature.value = T;
  c.cell.pressure.value = P;
  c.cell.depth.value = depth;
  c.cell.flash();
}

FluidSpec binaryGas() {
  FluidSpec f = binary();
  f.z = {0.97, 0.03};
  return f;
}

constexpr double oilT = 380;         // [K]
constexpr double binaryOilP = 23e6;  // [Pa], 2 MPa above the bubble point
constexpr double binaryGasP = 26e6;

}  // namespace

// Pure methane is graded by pressure alone: ln f(P) = ln f(Pref) - M g dh / (R T), whatever the
// damping, and the depth moves by -dh.
TEST(Segregation, MethaneIsHydrostatic) {
  FluidSpec methaneOnly{{makeComponent(methane)}, {1.0}, {}};
  const double T = 300, Pref = 20e6;
  for (double dh : {1000.0, -1000.0}) {
    // The textbook pressure: Newton steps on ln P with the slope Z (d ln f / d ln P = Z).
    const double target =
        lnFugacities(methaneOnly, {1.0}, T, Pref)[0] - methane.mw * g * dh / (R * T);
    double lnP = std::log(Pref);
    const textbook::Model m = textbook::model(Kind::PR79);
    const textbook::Mixture mix = textbook::parameters(m, methaneOnly.components, T);
    for (int it = 0; it < 100; ++it) {
      const double P = std::exp(lnP);
      const textbook::State s = textbook::solve(m, mix, {1.0}, T, P);
      const double r = s.lnPhi[0] + lnP - target;
      lnP -= r / s.z;
      if (std::fabs(r) < 1e-15) break;
    }
    for (double damping : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << "dh " << dh << " damping " << damping);
      FlashCell c(methaneOnly);
      place(c, T, Pref, 2000);
      double moved = dh;
      c.cell.segregate(&moved, false, c.cell.INIT2, damping);
      EXPECT_EQ(moved, dh);
      EXPECT_EQ(c.cell.depth.value, 2000 - dh);
      EXPECT_NEAR(c.cell.pressure.value, std::exp(lnP), 1e-9 * std::exp(lnP));
      EXPECT_TRUE(c.texts().empty());
    }
  }
}

// Graded mixtures 500 m up and down. Damping 1: every component's fugacity follows gravity;
// damping 0: the composition stays and the mean fugacity follows the mean molar mass; damping
// 0.5: z_i = zref_i e^(X_i / 2) (normalised) with X solving the same equations.
TEST(Segregation, GradedMixturesSatisfyTheColumnEquations) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double P;
  };
  const Case cases[] = {{"binary", binary(), 30e6}, {"oil", volatileOil(), 30e6}};
  for (const Case& k : cases) {
    const std::size_t n = k.fluidSpec.z.size();
    const std::vector<double> lnfRef = lnFugacities(k.fluidSpec, k.fluidSpec.z, oilT, k.P);
    for (double h : {500.0, -500.0}) {
      for (double damping : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << k.name << " h " << h << " damping " << damping);
        FlashCell c(k.fluidSpec);
        place(c, oilT, k.P, 3000);
        ASSERT_EQ(c.cell.phaseState, 0);
        double moved = h;
        c.cell.segregate(&moved, false, c.cell.INIT2, damping);
        ASSERT_EQ(moved, h);
        ASSERT_EQ(c.cell.phaseState, 0);
        const double P = c.cell.pressure.value;
        const std::vector<double> z = feedOf(c);
        const std::vector<double> lnf = lnFugacities(k.fluidSpec, z, oilT, P);
        const double psi = g * h / (R * oilT);
        if (damping == 1) {
          for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(lnf[i], lnfRef[i] - k.fluidSpec.components[i].mw * psi, 1e-9) << i;
          continue;
        }
        if (damping == 0) {
          double mean = 0, mw = 0;
          for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(z[i], k.fluidSpec.z[i], 1e-15) << i;
            mean += k.fluidSpec.z[i] * (lnf[i] - lnfRef[i]);
            mw += k.fluidSpec.z[i] * k.fluidSpec.components[i].mw;
          }
          EXPECT_NEAR(mean, -mw * psi, 1e-9);
          continue;
        }
        // X from the equations at the state reached, then the composition it fixes.
        const textbook::Model m = textbook::model(Kind::PR79);
        const textbook::Mixture mix = textbook::parameters(m, k.fluidSpec.components, oilT);
        const textbook::State ref = textbook::solve(m, mix, k.fluidSpec.z, oilT, k.P);
        const textbook::State now = textbook::solve(m, mix, z, oilT, P);
        std::vector<double> w(n);
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const double X = ref.lnPhi[i] - k.fluidSpec.components[i].mw * psi - now.lnPhi[i] -
                           std::log(P / k.P);
          w[i] = k.fluidSpec.z[i] * std::exp(damping * X);
          sum += w[i];
        }
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(z[i], w[i] / sum, 1e-9 * w[i] / sum) << i;
      }
    }
  }
}

// The contact of an undersaturated oil sample (above it) and of a gas sample (below it) lies
// within 0.01 m of the textbook contact; the cell ends there at the saturated fluid's pressure.
TEST(Segregation, ContactAgreesWithTheTextbookColumn) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double P;
    bool bubble;
    double hLow, hHigh;  // textbook bracket [m above the reference]
  };
  const Case cases[] = {{"oil", binary(), binaryOilP, true, 0, 1000},
                        {"gas", binaryGas(), binaryGasP, false, -300, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FlashCell c(k.fluidSpec);
    place(c, oilT, k.P, 3000);
    ASSERT_LE(c.cell.phaseState, 1);
    ASSERT_TRUE(c.cell.findGasOilContact(1));
    const double h = 3000 - c.cell.depth.value;
    const double expected = textbookContact(k.fluidSpec, oilT, k.P, k.hLow, k.hHigh, k.bubble);
    EXPECT_NEAR(h, expected, 0.01);
    const Graded there = gradedState(k.fluidSpec, oilT, k.P, expected);
    EXPECT_NEAR(c.cell.pressure.value, there.P, 1e-5 * there.P);
    EXPECT_TRUE(c.texts().empty());
  }
}

namespace {

FluidSpec only(const PureData& d) { return {{makeComponent(d)}, {1.0}, {}}; }

bool absent(const Tank& t, int i) { return !(t.moles[i] > EOSolver::traceFloor); }

}  // namespace

// A column of one component has its contact where the pressure reaches the vapour pressure, and
// its phases never differ in composition there. From a liquid sample the contact lies above,
// from a gas sample below; the search, and a move that stops at the contact however far beyond
// it its step would end, find it where the hydrostatic integration of the textbook cubic puts
// it, and hold the saturated fluid of the side they came from at the vapour pressure.
TEST(Segregation, OneComponentColumnsMeetTheirContact) {
  struct Case {
    const char* name;
    PureData component;
    double T, P;  // [K], [Pa]
  };
  const Case cases[] = {{"propane liquid", propane, 340, 30e5},
                        {"propane gas", propane, 340, 20e5},
                        {"carbon dioxide liquid", carbonDioxide, 290, 60e5},
                        {"butane gas", flashtest::butane, 400, 20e5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Compnent c = makeComponent(k.component);
    const double expected = pureColumnContact(c, k.T, k.P);
    const double Pv = pureVaporPressure(c, k.T);
    {
      FlashCell f(only(k.component));
      place(f, k.T, k.P, 3000);
      ASSERT_TRUE(f.cell.findGasOilContact(1));
      EXPECT_NEAR(3000 - f.cell.depth.value, expected, 0.01);
      EXPECT_NEAR(f.cell.pressure.value, Pv, 1e-7 * Pv);
      EXPECT_TRUE(f.texts().empty());
    }
    for (double step : {1.5 * expected, expected + std::copysign(2000.0, expected)}) {
      SCOPED_TRACE(step);
      FlashCell f(only(k.component));
      place(f, k.T, k.P, 3000);
      double moved = step;
      f.cell.segregate(&moved, true, f.cell.INIT2, 1);
      EXPECT_NEAR(moved, expected, 0.01);
      EXPECT_EQ(f.cell.depth.value, 3000 - moved);
      EXPECT_NEAR(f.cell.pressure.value, Pv, 1e-7 * Pv);
      EXPECT_EQ(f.cell.vapour.fraction > 0.5, expected < 0);
      EXPECT_TRUE(f.texts().empty());
    }
  }
}

// A graded column is one phase on either side of its contact, oil below and gas above, so a
// step that crosses the contact lands on one phase of the other kind. A move that stops at the
// contact still ends there, however far beyond it the step would go, for propane with 1 % and
// with 0.01 % of methane, propane gas with 0.1 % of butane (sampled above its contact), an oil
// of three components and the binary's gas.
TEST(Segregation, StopEndsAtAContactCrossedInOneStep) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double T, P;           // [K], [Pa]
    bool bubble;           // the contact is the oil's bubble point (above the sample)
    double hLow, hHigh;    // textbook bracket [m above the sample]
  };
  const Case cases[] = {
      {"propane with methane", {{makeComponent(propane), makeComponent(methane)}, {0.99, 0.01}, {}},
       340, 30e5, true, 0, 500},
      {"propane with a trace of methane",
       {{makeComponent(propane), makeComponent(methane)}, {0.9999, 0.0001}, {}}, 340, 30e5, true,
       0, 500},
      {"propane gas with a trace of butane",
       {{makeComponent(propane), makeComponent(flashtest::butane)}, {0.999, 0.001}, {}}, 340, 20e5,
       false, -2000, 0},
      {"oil of three",
       {{makeComponent(methane), makeComponent(propane), makeComponent(decane)},
        {0.5, 0.2, 0.3},
        {}},
       350, 3500 * 6894.757293168361, true, 0, 2000},
      {"binary gas", binaryGas(), oilT, binaryGasP, false, -300, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double expected = textbookContact(k.fluidSpec, k.T, k.P, k.hLow, k.hHigh, k.bubble);
    for (double step : {2 * expected, expected + std::copysign(3000.0, expected)}) {
      SCOPED_TRACE(step);
      FlashCell f(k.fluidSpec);
      place(f, k.T, k.P, 3000);
      double moved = step;
      f.cell.segregate(&moved, true, f.cell.INIT2, 1);
      EXPECT_NEAR(moved, expected, 0.01);
      EXPECT_EQ(f.cell.depth.value, 3000 - moved);
      EXPECT_EQ(f.cell.vapour.fraction > 0.5, !k.bubble);
      const Graded there = gradedState(k.fluidSpec, k.T, k.P, expected);
      EXPECT_NEAR(f.cell.pressure.value, there.P, 1e-5 * there.P);
      EXPECT_TRUE(f.texts().empty());
    }
  }
}

// A volatile oil of ten components, whose column at 380 K sampled at 360 bar meets its bubble
// point some 65 m above the sample.
FluidSpec volatileOilOfTen() {
  FluidSpec f = fluidOf({flashtest::nitrogen, carbonDioxide, methane, flashtest::ethane, propane,
                         flashtest::butane, flashtest::hexane,
                         {"F1", 120, 590, 27 * bar, 0.40},
                         {"F2", 230, 730, 16 * bar, 0.70},
                         {"F3", 400, 860, 11 * bar, 1.05}},
                        {0.005, 0.02, 0.60, 0.08, 0.05, 0.04, 0.04, 0.07, 0.06, 0.035});
  const std::size_t n = f.z.size();
  f.kij.assign(n, std::vector<double>(n, 0.0));
  auto set = [&](std::size_t i, std::size_t j, double k) { f.kij[i][j] = f.kij[j][i] = k; };
  const double nitrogenWith[] = {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.1, 0.1, 0.1};
  for (std::size_t j = 1; j < n; ++j) set(0, j, nitrogenWith[j - 1]);
  for (std::size_t j = 2; j < n; ++j) set(1, j, 0.12);
  const double methaneWith[] = {0.02, 0.03, 0.04, 0.05};  // NC6 and the three fractions
  for (std::size_t j = 6; j < n; ++j) set(2, j, methaneWith[j - 6]);
  return f;
}

// The ten-component oil's column reaches its bubble point 65.5 m above the sample, where the
// saturation points the program reads on either side are of two kinds (a bubble point below, a
// dew point above) with no saturated state between them: a move that stops at the contact ends
// where the textbook column reaches its bubble point, where GOC puts the contact, holding the
// oil it came from. It once walked on into the gas, 335 m beyond, taking both ends for oil by
// the label of their single roots and then letting a change of kind without a saturated state
// stand. A move short of the contact crosses none and stands.
TEST(Segregation, StopEndsAtAContactWhereTheSaturationPointChangesKind) {
  const FluidSpec oil = volatileOilOfTen();
  const double T = 380, P = 360 * bar;
  const double expected = textbookContact(oil, T, P, 60, 70, true);
  double goc = 0;
  {
    FlashCell f(oil);
    place(f, T, P, 3000);
    ASSERT_TRUE(f.cell.findGasOilContact(1));
    goc = 3000 - f.cell.depth.value;
    EXPECT_NEAR(goc, expected, 0.02);
  }
  for (double step : {400.0, 2 * expected}) {
    SCOPED_TRACE(step);
    FlashCell f(oil);
    place(f, T, P, 3000);
    double moved = step;
    f.cell.segregate(&moved, true, f.cell.INIT2, 1);
    EXPECT_NEAR(moved, goc, 0.05);
    EXPECT_NEAR(moved, expected, 0.02);
    EXPECT_EQ(f.cell.depth.value, 3000 - moved);
    EXPECT_LE(f.cell.vapour.fraction, 0.5);
    const Graded there = gradedState(oil, T, P, moved);
    EXPECT_NEAR(f.cell.pressure.value, there.P, 1e-5 * there.P);
    EXPECT_TRUE(f.texts().empty());
  }
  FlashCell f(oil);
  place(f, T, P, 3000);
  double moved = 30;
  f.cell.segregate(&moved, true, f.cell.INIT2, 1);
  EXPECT_EQ(moved, 30);
}

// Propane alone in a characterisation of four: the components the feed lacks stay out of the
// column and out of its phases, and the state 500 m up (gas, above the contact) is propane's
// own, at the pressure the hydrostatic integration gives through the liquid and then the gas.
TEST(Segregation, ComponentsTheFeedLacksStayOutOfTheColumn) {
  FluidSpec four{{makeComponent(methane), makeComponent(propane), makeComponent(flashtest::butane),
                  makeComponent(carbonDioxide)},
                 {0, 1, 0, 0},
                 {}};
  const double T = 340, P = 30e5;
  FlashCell f(four);
  place(f, T, P, 3000);
  double moved = 500;
  f.cell.segregate(&moved, false, f.cell.INIT2, 1);
  ASSERT_EQ(moved, 500);
  EXPECT_LE(f.cell.phaseState, 1);
  for (const Tank* t : {f.feed.get(), f.eql.get(), f.eqv.get(), f.nfl.get(), f.nfv.get()})
    for (int i : {0, 2, 3}) EXPECT_TRUE(absent(*t, i)) << t->name << " " << i;
  const Compnent c = makeComponent(propane);
  const double Pv = pureVaporPressure(c, T);
  const double height = hydrostaticHeight(c, T, P, Pv, -1) +
                        hydrostaticHeight(c, T, Pv, f.cell.pressure.value, +1);
  EXPECT_NEAR(height, 500, 0.01);
  EXPECT_TRUE(f.texts().empty());
}

// Searches that end at once, and searches that find nothing.
TEST(Segregation, ContactSearchEdges) {
  {
    // A two-phase reference is its own contact.
    FlashCell c(binary());
    place(c, oilT, 15e6, 3000);
    ASSERT_GE(c.cell.phaseState, 2);
    EXPECT_TRUE(c.cell.findGasOilContact(1));
    EXPECT_EQ(c.cell.depth.value, 3000);
  }
  {
    // A reference at its bubble point does not move.
    FlashCell c(binary());
    c.cell.temperature.value = oilT;
    c.cell.pressure.value = 25e6;
    ASSERT_TRUE(c.cell.saturationPressure(1));
    c.cell.depth.value = 3000;
    EXPECT_TRUE(c.cell.findGasOilContact(1));
    EXPECT_EQ(c.cell.depth.value, 3000);
  }
  {
    // The oil searches upward only, and no farther than 100 km.
    FlashCell c(binary());
    place(c, oilT, binaryOilP, 3000);
    ASSERT_TRUE(c.cell.findGasOilContact(0.5));
    EXPECT_LT(c.cell.depth.value, 3000);
    EXPECT_GE(c.cell.depth.value, 3000 - 100000);
  }
  // A supercritical gas stays one-phase for 100 km down: no contact, and with damping below 1
  // the damping is named as the likely cause.
  FluidSpec lean{{makeComponent(flashtest::nitrogen), makeComponent(methane)}, {0.3, 0.7}, {}};
  for (double damping : {1.0, 0.5}) {
    SCOPED_TRACE(damping);
    FlashCell c(lean);
    place(c, 300, 1e6, 3000);
    EXPECT_FALSE(c.cell.findGasOilContact(damping));
    EXPECT_GE(c.cell.depth.value, 3000);
    EXPECT_LE(c.cell.depth.value, 3000 + 100000);
    const std::vector<std::string> texts = c.texts();
    EXPECT_TRUE(hasText(texts,
                        "No gas-oil contact could be found from the given reference conditions"));
    EXPECT_EQ(hasText(texts, "The compositional damping factor (0.5) was probably too small\n"
                             "to predict a gas-oil contact for the given sample"),
              damping == 0.5);
    EXPECT_TRUE(std::isfinite(c.cell.pressure.value));
  }
}

// The solver's paths at a phase boundary.
TEST(Segregation, MoveAtAPhaseBoundary) {
  const double contact = textbookContact(binary(), oilT, binaryOilP, 0, 1000, true);
  {
    // Stopping at the contact: the step is cut to the boundary and the cell holds the oil it
    // came from, saturated at the contact's pressure.
    FlashCell c(binary());
    place(c, oilT, binaryOilP, 3000);
    double moved = contact + 20;
    c.cell.segregate(&moved, true, c.cell.INIT2, 1);
    EXPECT_NEAR(moved, contact, 0.01);
    EXPECT_EQ(c.cell.depth.value, 3000 - moved);
    EXPECT_LE(c.cell.vapour.fraction, 0.5);
    FluidSpec saturated = binary();
    saturated.z = feedOf(c);
    const double P = c.cell.pressure.value;
    const SatPoint sat =
        textbookSaturation(saturated, oilT, 0.9 * P, wilson(saturated, oilT, P), true);
    EXPECT_NEAR(sat.P, P, 1e-6 * P);
  }
  {
    // A step that stays one-phase is not shortened.
    FlashCell c(binary());
    place(c, oilT, binaryOilP, 3000);
    double moved = contact / 2;
    c.cell.segregate(&moved, true, c.cell.INIT2, 1);
    EXPECT_EQ(moved, contact / 2);
  }
  {
    // Damping 0.5 across the contact: the gas above continues and the whole change is made.
    FlashCell c(binary());
    place(c, oilT, binaryOilP, 3000);
    double moved = 1000;
    c.cell.segregate(&moved, false, c.cell.INIT2, 0.5);
    EXPECT_EQ(moved, 1000);
    EXPECT_EQ(c.cell.depth.value, 2000);
    EXPECT_GT(c.cell.vapour.fraction, 0.5);
  }
  {
    // Full grading across the contact without stopping: the far side's gas is solved again and
    // the state reached is the graded column's gas.
    FlashCell c(binary());
    place(c, oilT, binaryOilP, 3000);
    double moved = 1000;
    c.cell.segregate(&moved, false, c.cell.INIT2, 1);
    EXPECT_EQ(moved, 1000);
    ASSERT_LE(c.cell.phaseState, 1);
    EXPECT_GT(c.cell.vapour.fraction, 0.5);
    const std::vector<double> lnfRef = lnFugacities(binary(), binary().z, oilT, binaryOilP);
    const std::vector<double> lnf =
        lnFugacities(binary(), feedOf(c), oilT, c.cell.pressure.value, +1);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(lnf[i], lnfRef[i] - binary().components[i].mw * g * 1000 / (R * oilT), 1e-9);
  }
}

// At a bubble point the solver stops at once upward when asked to stop at the contact, and
// marches downward into the oil.
TEST(Segregation, StartAtABubblePoint) {
  for (double dh : {100.0, -100.0}) {
    FlashCell c(binary());
    c.cell.temperature.value = oilT;
    c.cell.pressure.value = 25e6;
    ASSERT_TRUE(c.cell.saturationPressure(1));
    ASSERT_GE(c.cell.phaseState, 2);
    ASSERT_EQ(c.cell.vapour.fraction, 0);
    const double Pb = c.cell.pressure.value;
    DynPtr<EOSolver> solver = c.cell.makeSolver();
    double moved = dh;
    solver->segregate(&moved, true, 1);
    if (dh > 0) {
      EXPECT_EQ(moved, 0);
      EXPECT_EQ(c.cell.pressure.value, Pb);
    } else {
      EXPECT_EQ(moved, dh);
      EXPECT_GT(c.cell.pressure.value, Pb);
    }
  }
}

// A start whose composition range already overflows is refused before any evaluation: no
// halving is allowed before the first step.
TEST(Segregation, OverflowingStartIsRefusedAtOnce) {
  FlashCell c(binary());
  place(c, oilT, 30e6, 3000);
  DynPtr<EOSolver> solver = c.cell.makeSolver();
  EOSolver& s = *solver;
  s.tParms = c.fluid->temperatureParms(oilT);
  s.overall.cParms = s.eos->makeCParms(s.tParms.get(), s.errors);
  std::vector<double> zref = binary().z, t(2, 0.0), X = {0, 710};
  SolverPhase reference;
  reference.cParms = s.eos->makeCParms(s.tParms.get(), s.errors);
  s.eos->setComposition(*reference.cParms, zref.data());
  s.eos->setPressure(*reference.cParms, 30e6);
  int code = 0, cls = 0;
  s.eos->solveZFactor(*reference.cParms, &code, &cls, 0);
  reference.composition = zref.data();
  reference.lnPhi = t.data();
  double p = 0;
  s.solveSegregation(reference, &p, X.data(), std::log(30e6), 1);
  EXPECT_EQ(s.segregationEvaluations, 0);
  EXPECT_EQ(c.texts(),
            std::vector<std::string>{
                "K-Values went out of bounds during segregation calculations"});
}

// A move from a cell without pressure does not start: nothing travelled, depth kept.
TEST(Segregation, ZeroReferencePressure) {
  FlashCell c(binary());
  place(c, oilT, 0, 3000);
  double moved = 100;
  c.cell.segregate(&moved, false, c.cell.INIT2, 1);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(c.cell.depth.value, 3000);
  EXPECT_TRUE(hasText(c.texts(), "The reference pressure was nonphysical"));
  FlashCell d(binary());
  place(d, oilT, 0, 3000);
  EXPECT_FALSE(d.cell.findGasOilContact(1));
  EXPECT_TRUE(hasText(d.texts(), "The reference pressure was nonphysical"));
}

// The oil and the condensate walked in 100 m steps over 2 km up and down from several pressures,
// with full and half grading, crossing contacts or stopping at them: every step travels its
// whole change (or, stopping, part of it), the depth follows exactly, nothing is NaN.
TEST(SegregationSweep, WalksStayFiniteAndKeepTheirDepth) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
  };
  const Case cases[] = {{"oil", volatileOil()}, {"condensate", gasCondensate()}};
  for (const Case& k : cases)
    for (double P : {12e6, 20e6, 35e6, 50e6})
      for (double step : {100.0, -100.0})
        for (double damping : {1.0, 0.5})
          for (bool stop : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << " P " << P << " step " << step
                                            << " damping " << damping << " stop " << stop);
            FlashCell c(k.fluidSpec);
            place(c, oilT, P, 4000);
            double depth = 4000;
            for (int i = 1; i <= 20; ++i) {
              double moved = step;
              c.cell.segregate(&moved, stop, c.cell.INIT2, damping);
              if (stop)
                ASSERT_TRUE(moved * step >= 0 && std::fabs(moved) <= std::fabs(step)) << moved;
              else
                ASSERT_EQ(moved, step);
              depth -= moved;
              ASSERT_EQ(c.cell.depth.value, depth);
              ASSERT_TRUE(std::isfinite(c.cell.pressure.value) && c.cell.pressure.value > 0);
              double sum = 0;
              for (double z : feedOf(c)) {
                ASSERT_TRUE(std::isfinite(z) && z >= 0);
                sum += z;
              }
              ASSERT_NEAR(sum, 1, 1e-12);
              ASSERT_TRUE(std::isfinite(c.cell.liquid.fraction) &&
                          std::isfinite(c.cell.vapour.fraction));
              ASSERT_TRUE(c.texts().empty()) << c.texts().front();
            }
          }
}
