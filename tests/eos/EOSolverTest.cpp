// The solver frame: feed loading, condition checks, storing results, exchanging phases, trial
// vector scaling, the work block and the saved solution.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PVTCellFixture.h"
#include "eos/EOSolver.h"

using namespace celltest;

namespace {

// Zero or vanishing feed moles are loaded as exactly this floor, so the tests below compare
// against it with exact equality rather than a tolerance.
constexpr double floor511 = 1.4916681462400413e-154;  // 2^-511

// A cell holding a prepared feed and a solver over it.
struct SolverFixture : CellFixture {
  DynPtr<EOSolver> solver;

  // Errors are cleared after the streams are prepared and before the solver is made, so any later
  // check on the error list sees only what the solver itself reported.
  explicit SolverFixture(const std::vector<double>& moles) {
    setFeed(moles);
    EXPECT_TRUE(cell.prepareStreams());
    errors->clear();
    solver = cell.makeSolver();
  }
};

TEST(EOSolver, LoadsTheFeedWithTraceFloorAndAverageCriticalTemperature) {
  SolverFixture f({0.5, 0.3, 0.2});
  EXPECT_EQ(f.cell.overallComposition, (std::vector<double>{0.5, 0.3, 0.2}));
  // Sum z Tc^2/Pc over sum z Tc/Pc, worked out apart from the program.
  EXPECT_NEAR(f.solver->averageTc, 472.29875389501626, 1e-12);
  EXPECT_EQ(f.solver->initMode, 4);
  EXPECT_EQ(f.solver->defaultInitMode, 4);

  // The missing middle component is raised to the floor, not left at zero; with so little weight
  // it barely enters the average, which moves to the two components actually present, and two
  // present components still leave the two-phase start mode 4.
  SolverFixture trace({0.6, 0, 0.4});
  EXPECT_EQ(trace.cell.overallComposition[1], floor511);
  EXPECT_NEAR(trace.solver->averageTc, 542.8964765849846, 1e-12);
  EXPECT_EQ(trace.solver->initMode, 4);
}

TEST(EOSolver, AFeedWithOneComponentIsNeverSplit) {
  // 1e-160 lies below the floor, so it is raised to it; only one component is then above the
  // floor, and the solver sets both modes to 0 so that no split is ever tried.
  SolverFixture f({0, 1, 1e-160});
  EXPECT_EQ(f.solver->initMode, 0);
  EXPECT_EQ(f.solver->defaultInitMode, 0);
  EXPECT_EQ(f.cell.overallComposition[0], floor511);
  EXPECT_EQ(f.cell.overallComposition[2], floor511);
}

TEST(EOSolver, LoadsAMixtureOfTheFeedAndAnotherStream) {
  SolverFixture f({0.5, 0.5, 0});
  Tank other("other", f.fluid.get());
  const double moles[3] = {0, 0.2, 0.8};
  other.setMoles(moles, 1);

  // Weights 1 and 3 mix the feed 0.5, 0.5, 0 with 0, 0.2, 0.8: the sums 0.5, 0.5 + 0.6 and 2.4
  // total 4, and dividing by 4 gives mole fractions.
  f.solver->loadFeed(&other, 1, 3);
  const double mixed[3] = {0.5 / 4, (0.5 + 0.6) / 4, 2.4 / 4};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.cell.overallComposition[i], mixed[i], 1e-15);

  // A zero weight removes that stream entirely; the component absent from the remaining stream
  // again comes out at the floor.
  f.solver->loadFeed(&other, 0, 2);  // no feed weight: the other stream alone
  EXPECT_EQ(f.cell.overallComposition, (std::vector<double>{floor511, 0.2, 0.8}));

  f.solver->loadFeed(&other, 1, 0);  // no weight on the other stream: the feed alone
  EXPECT_EQ(f.cell.overallComposition, (std::vector<double>{0.5, 0.5, floor511}));
}

TEST(EOSolver, ConstructionResetsTheSplitCounter) {
  CellFixture f;
  f.setFeed({1, 1, 1});
  ASSERT_TRUE(f.cell.prepareStreams());
  // These cell settings are set before the solver exists: the split counter must be reset by
  // construction, INIT2 becomes the start mode, and the two test flags are copied across.
  f.cell.splitCount = 12;
  f.cell.INIT2 = 2;
  f.cell.TEST1 = 3;
  f.cell.TEST2 = 2;
  DynPtr<EOSolver> solver = f.cell.makeSolver();
  EXPECT_EQ(f.cell.splitCount, 0);
  EXPECT_EQ(solver->initMode, 2);
  EXPECT_EQ(solver->TEST1, 3);
  EXPECT_EQ(solver->TEST2, 2);
  // The solver's phases do not own their compositions; they point into the cell's tanks and
  // overall composition, so writes through them reach the cell directly.
  EXPECT_EQ(solver->liquid.composition, f.nfl->moles);
  EXPECT_EQ(solver->vapour.composition, f.nfv->moles);
  EXPECT_EQ(solver->overall.composition, f.cell.overallComposition.data());
  EXPECT_EQ(solver->eos, f.fluid->eos());
}

TEST(EOSolver, NonphysicalConditionsAreShownInTheUsersUnit) {
  struct Case {
    const char* unit;
    double shown;
    bool temperature;
    bool zeroIsError;
    const char* message;  // null: accepted
  };
  // -273.1 C is still above absolute zero and passes; zero pressure fails only when zeroIsError is
  // set, while any positive pressure such as 1e-9 bar passes even then.
  const Case cases[] = {
      {"C", -300, true, false, "The temperature (-300 C) was nonphysical"},
      {"K", 0, true, false, "The temperature (0 K) was nonphysical"},
      {"F", -500, true, false, "The temperature (-500 F) was nonphysical"},
      {"C", -273.1, true, false, nullptr},
      {"bar", -1.5, false, false, "The pressure (-1.5 bar) was nonphysical"},
      {"psia", 0, false, true, "The pressure (0 psia) was nonphysical"},
      {"psia", 0, false, false, nullptr},
      {"bar", 1e-9, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SolverFixture f({1, 1, 1});
    const UnitList& list = c.temperature ? temperatureUnits : pressureUnits;
    Units* unit = list.find(c.unit);
    ASSERT_NE(unit, nullptr) << c.unit;
    // The condition is stored internally and the rejection message converts it back, so each
    // message shows the number and unit the user gave.
    const Quantity q{unit->toInternal(c.shown), unit};
    if (c.temperature)
      f.cell.setTemperature(q);
    else
      f.cell.setPressure(q);
    const bool passed =
        c.temperature ? f.solver->checkTemperature() : f.solver->checkPressure(c.zeroIsError);
    EXPECT_EQ(passed, c.message == nullptr) << c.shown << " " << c.unit;
    if (c.message) {
      ASSERT_EQ(f.texts().size(), 1u);
      EXPECT_EQ(f.texts()[0], c.message);
      EXPECT_EQ(f.errors->level, 3);
    } else {
      EXPECT_TRUE(f.errors->empty());
    }
  }
}

TEST(EOSolver, ZeroPressureAcceptedKeepsTheCalculationSinglePhase) {
  SolverFixture f({1, 1, 1});
  f.cell.setPressure(Quantity{0.0, nullptr});
  EXPECT_TRUE(f.solver->checkPressure(false));
  // Accepting zero pressure forces start mode 0 (single phase) for this entry only; storeResults
  // puts back the default mode.
  EXPECT_EQ(f.solver->initMode, 0);
  f.solver->storeResults(true);
  EXPECT_EQ(f.solver->initMode, 4);  // the default comes back at the end of the entry
}

TEST(EOSolver, FailedResultsLeaveOnePhaseOfTheFeed) {
  struct Case {
    double vapourBefore;
    double vapourAfter;
  };
  // On failure the feed is stored as one phase, chosen from the vapour fraction before: 0.5 and
  // above give all vapour, below 0.5 (including negative) all liquid, and NaN also gives all
  // vapour.
  const Case cases[] = {{0.7, 1}, {0.5, 1}, {0.3, 0}, {-0.2, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const Case& c : cases) {
    SolverFixture f({0.5, 0.3, 0.2});
    EOSolver& s = *f.solver;
    f.nfl->setComponentMoles(0, 3);
    f.eqv->setComponentMoles(2, 4);
    s.lnK[0] = 2;
    s.K[0] = std::exp(2.0);
    *s.phaseState = 2;
    s.vapour.record.fraction = c.vapourBefore;
    s.vapour.record.zFactor = 0.8;
    s.liquid.record.density = 700;
    s.overall.record.rootCode = -2;
    s.initMode = 0;
    // Both acceptance flags are turned off here to show that storeResults turns them back on,
    // whether or not it succeeded.
    f.errors->acceptWarnings = f.errors->acceptErrors = false;

    s.storeResults(false);
    EXPECT_EQ(f.cell.phaseState, 0);
    // Every tank, equilibrium and non-equilibrium, gets the feed moles and the feed's mass, and K
    // and lnK are reset to the values of one phase.
    for (Tank* t : {f.eql.get(), f.eqv.get(), f.nfl.get(), f.nfv.get()}) {
      EXPECT_EQ(molesOf(*t), (std::vector<double>{0.5, 0.3, 0.2}));
      EXPECT_EQ(t->totalMass, f.feed->totalMass);
    }
    EXPECT_EQ(f.cell.K, std::vector<double>(3, 1.0));
    EXPECT_EQ(f.cell.lnK, std::vector<double>(3, 0.0));
    EXPECT_EQ(f.cell.vapour.fraction, c.vapourAfter) << c.vapourBefore;
    EXPECT_EQ(f.cell.liquid.fraction, 1 - c.vapourAfter) << c.vapourBefore;
    for (const PhaseRecord* r : {&f.cell.overall, &f.cell.liquid, &f.cell.vapour}) {
      EXPECT_EQ(r->zFactor, 1.0);
      EXPECT_EQ(r->density, 0.0);
      EXPECT_EQ(r->rootCode, 0);
      EXPECT_EQ(r->root2, 1.0);
    }
    EXPECT_EQ(f.cell.overall.fraction, 1.0);
    EXPECT_EQ(s.initMode, 4);
    EXPECT_TRUE(f.errors->acceptWarnings);
    EXPECT_TRUE(f.errors->acceptErrors);
  }
}

TEST(EOSolver, SuccessfulResultsReachTheCell) {
  SolverFixture f({0.5, 0.3, 0.2});
  f.solver->liquid.record.fraction = 0.35;
  f.solver->vapour.record.zFactor = 0.91;
  f.solver->overall.record.phaseClass = -2;
  f.nfl->setComponentMoles(0, 3);
  // With success the solver's phase records and tank contents pass to the cell unchanged.
  f.solver->storeResults(true);
  EXPECT_EQ(f.cell.liquid.fraction, 0.35);
  EXPECT_EQ(f.cell.vapour.zFactor, 0.91);
  EXPECT_EQ(f.cell.overall.phaseClass, -2);
  EXPECT_EQ(f.nfl->moles[0], 3.0);
}

TEST(EOSolver, SwappingExchangesLiquidAndVapour) {
  SolverFixture f({0.5, 0.3, 0.2});
  EOSolver& s = *f.solver;
  const double nflMoles[3] = {0.1, 0.2, 0.7};
  const double nfvMoles[3] = {0.8, 0.15, 0.05};
  f.nfl->setMoles(nflMoles, 1);
  // The vapour tank is given a total of 2 moles so that the swap can be seen to carry totals as
  // well as fractions.
  f.nfv->setMoles(nfvMoles, 2);
  const double nflMass = f.nfl->totalMass, nfvMass = f.nfv->totalMass;
  const double lnK[3] = {2, -0.5, -4};
  for (int i = 0; i < 3; ++i) s.lnK[i] = lnK[i], s.K[i] = std::exp(lnK[i]);
  s.liquid.record.fraction = 0.3;
  s.vapour.record.fraction = 0.7;
  s.liquid.record.rootCode = -2;
  s.vapour.record.rootCode = 2;
  double* liquidComposition = s.liquid.composition;

  // Swapping negates lnK exactly but recomputes K from it, which is why K is checked only to
  // rounding; the moles and masses change tanks while each phase keeps its composition pointer to
  // its own tank.
  s.swapPhases();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.lnK[i], -lnK[i]);
    EXPECT_NEAR(s.K[i], std::exp(-lnK[i]), 1e-15 * std::exp(-lnK[i]));
    EXPECT_EQ(f.nfl->moles[i], 2 * nfvMoles[i]);
    EXPECT_EQ(f.nfv->moles[i], nflMoles[i]);
  }
  EXPECT_EQ(f.nfl->totalMoles, 2.0);
  EXPECT_EQ(f.nfl->totalMass, nfvMass);
  EXPECT_EQ(f.nfv->totalMass, nflMass);
  EXPECT_EQ(s.liquid.record.fraction, 0.7);
  EXPECT_EQ(s.vapour.record.rootCode, -2);
  EXPECT_EQ(s.liquid.composition, liquidComposition);
  EXPECT_EQ(s.liquid.composition, f.nfl->moles);
}

TEST(EOSolver, TrialVectorsAreCentredAndSpanFifty) {
  struct Case {
    std::vector<double> feed;
    std::vector<double> v;
    double low, high;
    std::vector<double> scaled;
    double spread;
  };
  // Values of present components are shifted to centre on zero and scaled to fit the bounds; e.g.
  // 1, 2, 5 spans 4 about centre 3, and scaling by 50/4 gives -25, -12.5, 25, while with bounds 10
  // and 20 the scale is 10/4 and gives -5, -2.5, 5. The return value is the spread afterwards.
  const Case cases[] = {
      {{1, 1, 1}, {3, 3, 3}, 50, 50, {25, 0, -25}, 50},
      {{1, 0, 1}, {5, 7, 9}, 50, 50, {-25, 0, 25}, 50},
      {{1, 1, 1}, {1, 2, 5}, 50, 50, {-25, -12.5, 25}, 50},
      {{1, 1, 1}, {0, 50, 10}, 50, 50, {0, 50, 10}, 50},  // already spans 50: untouched
      {{1, 1, 1}, {1, 2, 5}, 20, 10, {-5, -2.5, 5}, 10},  // bounds in either order
      {{1, 1, 1}, {0, 15, 3}, 10, 20, {0, 15, 3}, 15},    // spread inside the bounds
      {{1, 0, 0}, {5, 7, 9}, 50, 50, {0, 0, 0}, 0},       // one present component: unusable
  };
  for (const Case& c : cases) {
    SolverFixture f(c.feed);
    std::vector<double> v = c.v;
    // A spread already inside the bounds is left alone, and one present component leaves nothing
    // to scale: the vector is zeroed and the spread is 0.
    EXPECT_EQ(f.solver->scaleTrialVector(v.data(), c.low, c.high), c.spread);
    EXPECT_EQ(v, c.scaled) << c.v[0] << " " << c.v[1] << " " << c.v[2];
  }
}

TEST(EOSolver, TrialVectorOfTwoComponentsOneAtTheFloor) {
  auto fluid = eostest::makeFluid(eostest::Kind::PR79, {eostest::makeComponent(eostest::methane),
                                                        eostest::makeComponent(eostest::decane)});
  CellFixture f;
  f.cell.setCharacterization(fluid.get());
  f.feed->reset(fluid.get());
  // Only methane is given moles; decane is raised to the floor, which counts as absent, so the
  // vector is unusable.
  f.feed->setComponentMoles(0, 1);
  ASSERT_TRUE(f.cell.prepareStreams());
  DynPtr<EOSolver> solver = f.cell.makeSolver();
  double v[2] = {5, 7};
  EXPECT_EQ(solver->scaleTrialVector(v, 50, 50), 0.0);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);
}

TEST(EOSolver, WithoutComponentsTheTrialSpreadIsMinusInfinity) {
  CellFixture f;
  f.cell.setCharacterization(nullptr);
  DynPtr<EOSolver> solver = f.cell.makeSolver();
  EXPECT_EQ(solver->n, 0);
  // With no components the spread is taken over an empty set, giving minus infinity, and the
  // average critical temperature divides zero by zero.
  EXPECT_EQ(solver->scaleTrialVector(nullptr, 50, 50), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(solver->averageTc));
}

TEST(EOSolver, WorkBlockIsSizedOnceAndGivenBack) {
  SolverFixture f({1, 1, 1});
  EOSolver& s = *f.solver;
  const std::size_t n = 3;
  // For n = 3 the block holds 24 + 12 = 36 doubles, allocated once with the solver.
  ASSERT_EQ(s.workCapacity(), 8 * n + n * (n + 1));

  double* first = nullptr;
  for (int iteration = 0; iteration < 1000; ++iteration) {
    // Each mark hands out consecutive slices and gives all of them back when it leaves scope, so
    // repeated iterations reuse the same addresses.
    EOSolver::WorkMark mark(s);
    double* a = mark.take(n);
    double* packed = mark.take(n * (n + 1) / 2);
    if (!first) first = a;
    EXPECT_EQ(a, first);  // the same memory every iteration
    EXPECT_EQ(packed, a + n);
    {
      EOSolver::WorkMark inner(s);
      inner.take(2 * n);
      // With n = 3 the outer mark holds 3 + 6 and the inner mark 6 more, 15 in all; after the
      // inner mark goes, 9 remain.
      EXPECT_EQ(s.workInUse(), 3 * n + n * (n + 1) / 2);
    }
    EXPECT_EQ(s.workInUse(), n + n * (n + 1) / 2);
  }
  EXPECT_EQ(s.workInUse(), 0u);

  EOSolver::WorkMark mark(s);
  mark.take(s.workCapacity());
  // Taking past the capacity throws rather than allocating more.
  EXPECT_THROW(mark.take(1), LogicError);
}

TEST(EOSolver, SolutionSavesAndRestoresTheSplit) {
  SolverFixture f({0.5, 0.3, 0.2});
  EOSolver& s = *f.solver;
  const double x[3] = {0.1, 0.2, 0.7}, y[3] = {0.8, 0.15, 0.05};
  for (int i = 0; i < 3; ++i) {
    s.liquid.composition[i] = x[i];
    s.vapour.composition[i] = y[i];
    s.liquid.lnPhi[i] = -i;
    s.lnK[i] = std::log(y[i] / x[i]);
    s.K[i] = y[i] / x[i];
  }
  s.liquid.record.fraction = 0.4;
  s.vapour.record.fraction = 0.6;
  // A composition record in the liquid phase only: the saved copy gets its own.
  s.tParms = f.fluid->temperatureParms(350);
  s.liquid.cParms = s.eos->makeCParms(s.tParms.get(), f.errors.get());
  s.liquid.cParms->selectedRoot = 0.123;

  EOSolver::Solution saved(s.n, s.eos);
  saved.save(s);
  // The saved copy owns its own composition record, so changes made to the solver's record
  // afterwards do not reach the saved one; a phase without a record saves none.
  EXPECT_NE(saved.liquid.cParms.get(), s.liquid.cParms.get());
  ASSERT_TRUE(saved.liquid.cParms);
  EXPECT_EQ(saved.liquid.cParms->selectedRoot, 0.123);
  EXPECT_FALSE(saved.vapour.cParms);

  for (int i = 0; i < 3; ++i) {
    s.liquid.composition[i] = s.vapour.composition[i] = 1.0 / 3;
    s.lnK[i] = 0;
    s.K[i] = 1;
  }
  s.liquid.record.fraction = 1;
  s.liquid.cParms->selectedRoot = 9;

  // A copy by assignment into a smaller solution, then restored from the copy.
  EOSolver::Solution small(1, s.eos);
  // Assignment grows a smaller solution to the count of the source.
  small = saved;
  EXPECT_EQ(small.n, 3);
  // Restoring writes the compositions back into the cell's tanks and lnK into the cell, as well as
  // into the solver.
  small.restore(s);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.nfl->moles[i], x[i]);
    EXPECT_EQ(f.nfv->moles[i], y[i]);
    EXPECT_EQ(s.liquid.lnPhi[i], -i);
    EXPECT_EQ(s.K[i], y[i] / x[i]);
    EXPECT_EQ(f.cell.lnK[i], std::log(y[i] / x[i]));
  }
  EXPECT_EQ(s.liquid.record.fraction, 0.4);
  EXPECT_EQ(s.liquid.cParms->selectedRoot, 0.123);

  // A larger solution keeps its room and takes the smaller count.
  EOSolver::Solution two(2, s.eos);
  EOSolver::Solution bigger(5, s.eos);
  // A larger solution keeps its storage and only takes the smaller count.
  bigger = two;
  EXPECT_EQ(bigger.n, 2);
}

TEST(EOSolver, PhaseRecordRootsSeedTheCubic) {
  SolverFixture f({1, 1, 1});
  PtrTo<EOS_T_Parms> t = f.fluid->temperatureParms(300);
  PtrTo<EOS_C_Parms> record = f.solver->eos->makeCParms(t.get(), f.errors.get());
  PhaseRecord phase;
  phase.selectedRoot = 0.05;
  phase.root1 = 0.05;
  phase.root2 = 0.7;
  // The roots kept in a phase record are copied into a fresh composition record, so a later cubic
  // solve can start from them.
  PhaseRecord::copyRootsTo(phase, *record);
  EXPECT_EQ(record->selectedRoot, 0.05);
  EXPECT_EQ(record->root1, 0.05);
  EXPECT_EQ(record->root2, 0.7);
}

}  // namespace
