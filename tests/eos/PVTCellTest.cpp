// The calculation cell: conditions, K-value indices, stream cleaning, snapshots, third-phase
// messages and the frame that skips a calculation whose streams were refused.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "PVTCellFixture.h"
#include "eos/TPzSet.h"

using namespace celltest;

namespace {

// A cell on five bare mixtures with no characterisation starts with the stored temperature 273.15,
// which the default unit shows as 0, zero pressure and depth, no components (n is 0, so every
// per-component vector is empty), an even 0.5 split between liquid and vapour, and these policy
// defaults.
TEST(PVTCell, StartsAtZeroInDefaultUnitsWithoutCharacterization) {
  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PtrTo<Tank> t[5];
  for (auto& tank : t) tank = DynPtr<Tank>(new Tank("X"));
  PVTCell cell(t[0], t[1], t[2], t[3], t[4], errors);

  ASSERT_NE(cell.temperature.unit, nullptr);
  EXPECT_EQ(cell.temperature.unit, temperatureUnits.defaultUnit());
  EXPECT_DOUBLE_EQ(cell.temperature.value, 273.15);  // 0 C
  EXPECT_EQ(cell.temperature.shown(), 0.0);
  EXPECT_EQ(cell.pressure.shown(), 0.0);
  EXPECT_EQ(cell.depth.shown(), 0.0);
  // A plus zero: everything calculated from a minus zero would print with a minus sign.
  EXPECT_FALSE(std::signbit(cell.pressure.value));
  EXPECT_FALSE(std::signbit(cell.depth.value));
  EXPECT_EQ(cell.n, 0);
  EXPECT_TRUE(cell.lnK.empty());
  EXPECT_TRUE(cell.K.empty());
  EXPECT_TRUE(cell.overallComposition.empty());
  EXPECT_EQ(cell.INIT2, 4);
  EXPECT_EQ(cell.TEST1, 1);
  EXPECT_EQ(cell.TEST2, 1);
  EXPECT_EQ(cell.thirdPhaseLevel, 1);
  EXPECT_EQ(cell.feedAmount, 1.0);
  EXPECT_EQ(cell.overall.fraction, 1.0);
  EXPECT_EQ(cell.overall.zFactor, 1.0);
  // Neither fraction is derived from a flash yet; both start at half.
  EXPECT_EQ(cell.liquid.fraction, 0.5);
  EXPECT_EQ(cell.vapour.fraction, 0.5);

  // No components: nothing to copy, both indices 0.
  const double none[1] = {7};
  cell.setLnKValues(none);
  EXPECT_EQ(cell.minKIndex, 0);
  EXPECT_EQ(cell.maxKIndex, 0);
}

// Each setter takes the parts of a Quantity independently: an unset value keeps the old value but
// still adopts the unit given, and a null unit keeps the old unit but adopts the value. The value
// is stored as given, so 350 under F stays 350.
TEST(PVTCell, SettersKeepTheValueWhenUnsetAndTheUnitWhenNone) {
  CellFixture f;
  Units* F = temperatureUnits.find("F");
  ASSERT_NE(F, nullptr);
  const double before = f.cell.temperature.value;

  f.cell.setTemperature(Quantity{Quantity::unset, F});
  EXPECT_EQ(f.cell.temperature.value, before);
  EXPECT_EQ(f.cell.temperature.unit, F);

  f.cell.setTemperature(Quantity{350.0, nullptr});
  EXPECT_EQ(f.cell.temperature.value, 350.0);
  EXPECT_EQ(f.cell.temperature.unit, F);

  // The setters return the cell, so they chain; the unset pressure leaves the initial plus zero in
  // place.
  f.cell.setPressure(Quantity{Quantity::unset, nullptr}).setDepth(Quantity{1200.0, nullptr});
  EXPECT_EQ(f.cell.pressure.shown(), 0.0);
  EXPECT_EQ(f.cell.depth.value, 1200.0);
}

// The state is seeded with non-zero codes first so the test can see setCharacterization clear
// them.
TEST(PVTCell, SetCharacterizationSizesVectorsAndForgetsState) {
  CellFixture f;
  f.cell.phaseState = 2;
  f.cell.thirdPhaseKind = 3;
  f.cell.splitCount = 9;
  f.cell.setCharacterization(f.fluid.get());
  // Three components: lnK all 0, so every K is exp(0) = 1, with the smallest-K index on the last
  // component and the largest-K index on the first.
  EXPECT_EQ(f.cell.n, 3);
  EXPECT_EQ(f.cell.lnK, std::vector<double>(3, 0.0));
  EXPECT_EQ(f.cell.K, std::vector<double>(3, 1.0));
  EXPECT_EQ(f.cell.overallComposition.size(), 3u);
  EXPECT_EQ(f.cell.minKIndex, 2);
  EXPECT_EQ(f.cell.maxKIndex, 0);
  EXPECT_EQ(f.cell.phaseState, 0);
  EXPECT_EQ(f.cell.thirdPhaseKind, 0);
  EXPECT_EQ(f.cell.splitCount, 0);
}

// setLnKValues copies the values and picks the first position of the smallest and the last
// position of the largest; for example, in {2, 5, -3, 5, -3} the smallest -3 first occurs at index
// 2 and the largest 5 last occurs at index 3, and five equal values give 0 and 4.
TEST(PVTCell, LnKIndicesFirstSmallestLastLargest) {
  struct Case {
    std::vector<double> lnK;
    int minIndex, maxIndex;
  };
  const Case cases[] = {
      {{0, -1, -1, 3, 3}, 1, 4},
      {{2, 5, -3, 5, -3}, 2, 3},
      {{1, 1, 1, 1, 1}, 0, 4},
      {{-2, -1, 0, 1, 2}, 0, 4},
      {{2, 1, 0, -1, -2}, 4, 0},
  };
  for (const Case& c : cases) {
    // Five identical methanes only size the cell to n = 5; component identities play no part in
    // the indices.
    auto fluid = eostest::makeFluid(
        eostest::Kind::PR79,
        std::vector<Compnent>(5, eostest::makeComponent(eostest::methane)));
    CellFixture f;
    f.cell.setCharacterization(fluid.get());
    f.cell.setLnKValues(c.lnK);
    EXPECT_EQ(f.cell.lnK, c.lnK);
    EXPECT_EQ(f.cell.minKIndex, c.minIndex) << c.lnK[0] << " " << c.lnK[1];
    EXPECT_EQ(f.cell.maxKIndex, c.maxIndex) << c.lnK[0] << " " << c.lnK[1];
    f.cell.setCharacterization(nullptr);
  }
}

// prepareStreams zeroes negative amounts, scales the feed to a total of 1, and sets feedAmount to
// the total after zeroing divided by the total before. Totals of 1 or 100 pass silently, while
// other totals are reported. The list level is the highest level among its messages: 1 for
// normalisation, 2 for negatives, 3 for refusal.
TEST(PVTCell, CleaningTheFeed) {
  struct Case {
    const char* label;
    std::vector<double> moles;
    std::vector<double> cleaned;
    double feedAmount;
    int level;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"fractions", {0.5, 0.3, 0.2}, {0.5, 0.3, 0.2}, 1, 0, {}},
      {"percentages", {50, 30, 20}, {0.5, 0.3, 0.2}, 1, 0, {}},
      {"one plus one mole", {1, 1, 0}, {0.5, 0.5, 0}, 1, 1,
       {"The feed stream was altered by normalization"}},
      // The total grows from 3 to 3.5 as the negative amount goes: the feed amount follows.
      {"negative amount", {2, -0.5, 1.5}, {2 / 3.5, 0, 1.5 / 3.5}, 3.5 / 3, 2,
       {"The feed stream held negative component amounts, which were reset to zero",
        "The feed stream was altered by normalization"}},
      {"empty", {0, 0, 0}, {0, 0, 0}, 1, 3,
       {"The feed stream was empty (or never defined properly)"}},
      // Nothing is left to clean: the feed amount must not take the ratio 0 / -1.
      {"only negative", {-1, 0, 0}, {0, 0, 0}, 1, 3,
       {"The feed stream held negative component amounts, which were reset to zero",
        "The feed stream was empty (or never defined properly)"}},
  };
  for (const Case& c : cases) {
    CellFixture f;
    f.setFeed(c.moles);
    // Acceptance and level go together: the feed is accepted exactly when no message reaches level
    // 3.
    EXPECT_EQ(f.cell.prepareStreams(), c.level < 3) << c.label;
    EXPECT_EQ(f.errors->level, c.level) << c.label;
    EXPECT_EQ(f.texts(), c.messages) << c.label;
    EXPECT_NEAR(f.cell.feedAmount, c.feedAmount, 1e-15) << c.label;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.feed->moles[i], c.cleaned[i], 1e-15) << c.label;
    // Only an accepted feed is normalised; a refused one stays all zero.
    if (c.level < 3) {
      EXPECT_NEAR(f.feed->totalMoles, 1.0, 1e-15) << c.label;
    }
  }
}

TEST(PVTCell, PercentFeedWithinToleranceIsNotReportedButOneOffIs) {
  // The tolerance is n x 5e-7 of the total, here 1.5e-6 (of 100 for percentages).
  CellFixture inside;
  // The total 100.0001 is 1e-6 of 100 away, inside the 1.5e-6 tolerance.
  inside.setFeed({50, 30, 20.0001});
  EXPECT_TRUE(inside.cell.prepareStreams());
  EXPECT_TRUE(inside.errors->empty());

  CellFixture outside;
  // The total 100.001 is 1e-5 away, outside the tolerance: the feed is still accepted, but the
  // normalisation is reported.
  outside.setFeed({50, 30, 20.001});
  EXPECT_TRUE(outside.cell.prepareStreams());
  EXPECT_EQ(outside.texts(),
            std::vector<std::string>{"The feed stream was altered by normalization"});
}

// The feed {1, 1, 2} on three components moves to methane and decane: propane's mole is dropped,
// leaving 1 and 2 of the original 4, which normalise to 1/3 and 2/3, with feedAmount 3/4. Every
// result mixture is rebound to the new characterisation with two components and no moles.
TEST(PVTCell, FeedOnAnotherCharacterizationIsConvertedAndResultsRebound) {
  CellFixture f;
  auto other = eostest::makeFluid(eostest::Kind::PR79, {eostest::makeComponent(eostest::methane),
                                                        eostest::makeComponent(eostest::decane)});
  other->name = "Two";
  f.cell.setCharacterization(other.get());
  f.setFeed({1, 1, 2});  // on "Three": propane has no counterpart in "Two"
  f.eql->reset(f.fluid.get());
  // The equilibrium liquid is given 5 moles on the old characterisation to show that rebinding
  // empties it.
  f.eql->setComponentMoles(0, 5);

  EXPECT_TRUE(f.cell.prepareStreams());
  EXPECT_EQ(f.feed->charzation, other.get());
  EXPECT_NEAR(f.feed->moles[0], 1.0 / 3, 1e-16);
  EXPECT_NEAR(f.feed->moles[1], 2.0 / 3, 1e-16);
  EXPECT_DOUBLE_EQ(f.cell.feedAmount, 0.75);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"The feed stream was altered by normalization"});
  for (Tank* t : {f.eql.get(), f.eqv.get(), f.nfl.get(), f.nfv.get()}) {
    EXPECT_EQ(t->charzation, other.get());
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(t->totalMoles, 0.0);
  }
}

TEST(PVTCell, ConversionByMassIntoAComponentWithoutMWIsReportedNotThrown) {
  CellFixture f;
  Compnent noMW = eostest::makeComponent(eostest::methane);
  noMW.mw = 0;
  auto bad = eostest::makeFluid(eostest::Kind::PR79,
                                {noMW, eostest::makeComponent(eostest::decane)});
  bad->name = "Bad";
  f.setFeed({1, 1, 1});
  f.cell.setCharacterization(bad.get());
  // conserveMass is global and switches conversion to go by mass, which needs each molecular
  // weight; it is restored straight after the call so that later tests see the old value even if
  // an ASSERT below returns early.
  const unsigned char before = conserveMass;
  conserveMass = 1;
  bool accepted = true;
  EXPECT_NO_THROW(accepted = f.cell.prepareStreams());
  conserveMass = before;
  EXPECT_FALSE(accepted);
  ASSERT_FALSE(f.texts().empty());
  EXPECT_EQ(f.texts().back(),
            "The feed stream could not be converted from its \"Three\" characterization\nto the "
            "\"Bad\" characterization because of the missing molecular weight of component "
            "\"C1\"");
  EXPECT_EQ(f.feed->charzation, f.fluid.get());  // left as it was
}

// Without a characterisation, prepareStreams refuses at level 3 before any conversion or cleaning,
// so the feed keeps its 6 moles on its own characterisation and feedAmount keeps its initial 1.
TEST(PVTCell, NoCharacterizationStopsAtOnce) {
  CellFixture f;
  f.setFeed({1, 2, 3});
  f.cell.setCharacterization(nullptr);
  EXPECT_FALSE(f.cell.prepareStreams());
  EXPECT_EQ(f.texts(), std::vector<std::string>{"No fluid characterization was ever defined"});
  EXPECT_EQ(f.errors->level, 3);
  // The feed was neither converted nor normalised.
  EXPECT_EQ(f.feed->charzation, f.fluid.get());
  EXPECT_EQ(f.feed->totalMoles, 6.0);
  EXPECT_EQ(f.cell.feedAmount, 1.0);
}

// cleanStream works on any mixture, puts the given label into its messages, writes the cleaned
// total through the pointer and returns false when nothing is left.
TEST(PVTCell, SecondStreamIsCleanedUnderItsOwnName) {
  CellFixture f;
  Tank bounding("B", f.fluid.get());
  const double moles[3] = {-1, 0, 0};
  bounding.setMoles(moles, 1);
  // Starting from -1 makes the written 0 visible.
  double total = -1;
  EXPECT_FALSE(f.cell.cleanStream(bounding, "bounding", &total));
  EXPECT_EQ(total, 0.0);
  EXPECT_EQ(f.texts(), (std::vector<std::string>{
                           "The bounding stream held negative component amounts, which were "
                           "reset to zero",
                           "The bounding stream was empty (or never defined properly)"}));
}

// A missing message list, or any missing one of the five mixtures, is thrown as LogicError instead
// of being put into a list, even when a list exists.
TEST(PVTCell, MissingMessageListOrMixtureIsAnInternalFault) {
  PtrTo<Tank> t[5];
  for (auto& tank : t) tank = DynPtr<Tank>(new Tank("X"));
  PVTCell noList(t[0], t[1], t[2], t[3], t[4], PtrTo<ErrorList>());
  EXPECT_THROW(noList.prepareStreams(), LogicError);

  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PVTCell noNFV(t[0], t[1], t[2], t[3], PtrTo<Tank>(), errors);
  EXPECT_THROW(noNFV.prepareStreams(), LogicError);
}

// Fills every field a snapshot holds, with values that differ from fill(2).
void fillState(CellFixture& f, double k) {
  // Each mixture gets k in a different component, so a restore can be checked mixture by mixture;
  // the integer fields take k cast to int, so k must be whole.
  f.setFeed({k, 1, 2});
  f.eql->reset(f.fluid.get());
  f.eql->setComponentMoles(0, k);
  f.eqv->reset(f.fluid.get());
  f.eqv->setComponentMoles(1, k);
  f.nfl->reset(f.fluid.get());
  f.nfl->setComponentMoles(2, k);
  f.nfv->reset(f.fluid.get());
  f.nfv->setComponentMoles(0, 2 * k);
  f.cell.setTemperature(Quantity{300 + k, temperatureUnits.find("K")});
  f.cell.setPressure(Quantity{1e6 * k, pressureUnits.find("psia")});
  f.cell.setDepth(Quantity{10 * k, nullptr});
  f.cell.setLnKValues(std::vector<double>{k, -k, 0.5 * k});
  f.cell.feedAmount = k;
  f.cell.overall.zFactor = 0.1 * k;
  f.cell.liquid.fraction = 0.2 * k;
  f.cell.vapour.rootCode = static_cast<int>(k);
  f.cell.phaseState = static_cast<int>(k);
  f.cell.thirdPhaseKind = static_cast<int>(k);
}

// TPzSet copies the cell's state; the copy made from it is kept to show later that loading and
// refilling leave the snapshot unchanged. loadState restores conditions, mixture contents, lnK,
// fractions and codes, but not K, the policies, splitCount or the characterisation.
TEST(PVTCell, SnapshotRestoresStateButNotKPoliciesOrCharacterization) {
  CellFixture f;
  fillState(f, 1);
  TPzSet snapshot(f.cell);
  const TPzSet copy(snapshot);

  fillState(f, 3);
  f.cell.K = {7, 8, 9};
  f.cell.INIT2 = 0;
  f.cell.TEST1 = 3;
  f.cell.splitCount = 5;
  Charzation* charz = f.cell.characterization;

  f.cell.loadState(snapshot);
  EXPECT_EQ(f.cell.temperature.value, 301.0);
  EXPECT_EQ(f.cell.temperature.unit, temperatureUnits.find("K"));
  EXPECT_EQ(f.cell.pressure.value, 1e6);
  EXPECT_EQ(f.cell.depth.value, 10.0);
  EXPECT_EQ(molesOf(*f.feed), (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(f.feed->name, "FEED");  // contents only, never the name
  EXPECT_EQ(molesOf(*f.eql), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(molesOf(*f.eqv), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(molesOf(*f.nfl), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(molesOf(*f.nfv), (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(f.cell.lnK, (std::vector<double>{1, -1, 0.5}));
  // The indices come from the restored lnK {1, -1, 0.5}: the smallest, -1, is at index 1 and the
  // largest, 1, is at index 0.
  EXPECT_EQ(f.cell.minKIndex, 1);
  EXPECT_EQ(f.cell.maxKIndex, 0);
  EXPECT_EQ(f.cell.feedAmount, 1.0);
  EXPECT_EQ(f.cell.overall.zFactor, 0.1);
  EXPECT_EQ(f.cell.liquid.fraction, 0.2);
  EXPECT_EQ(f.cell.vapour.rootCode, 1);
  EXPECT_EQ(f.cell.phaseState, 1);
  EXPECT_EQ(f.cell.thirdPhaseKind, 1);

  // K is not recomputed from the restored lnK; it stays as set just before the load.
  EXPECT_EQ(f.cell.K, (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(f.cell.INIT2, 0);
  EXPECT_EQ(f.cell.TEST1, 3);
  EXPECT_EQ(f.cell.splitCount, 5);
  EXPECT_EQ(f.cell.characterization, charz);

  // Loading and changing the cell never touches the snapshot.
  fillState(f, 4);
  EXPECT_EQ(molesOf(snapshot.feed), molesOf(copy.feed));
  EXPECT_EQ(snapshot.lnK, copy.lnK);
  EXPECT_EQ(snapshot.temperature.value, 301.0);
}

// restoreState reloads the snapshot and then flashes; here the flash is refused, yet the reload
// stands and the cell ends with the policies it had before the call (2, 3, 2), whatever policies
// the flash itself would use.
TEST(PVTCell, RestoreStateWhoseFlashCannotStartStillReloadsAndPutsPoliciesBack) {
  CellFixture f;
  fillState(f, 1);
  TPzSet snapshot(f.cell);
  fillState(f, 2);
  f.cell.setCharacterization(nullptr);  // the flash is refused before any solver is made
  f.cell.INIT2 = 2;
  f.cell.TEST1 = 3;
  f.cell.TEST2 = 2;

  f.cell.restoreState(snapshot);
  EXPECT_EQ(f.cell.temperature.value, 301.0);
  EXPECT_EQ(molesOf(*f.nfv), (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(f.cell.phaseState, 1);
  EXPECT_EQ(f.cell.INIT2, 2);
  EXPECT_EQ(f.cell.TEST1, 3);
  EXPECT_EQ(f.cell.TEST2, 2);
  // The only message is the refused flash's.
  EXPECT_EQ(f.texts(), std::vector<std::string>{"No fluid characterization was ever defined"});
}

// The all-zero feed is refused, so every calculation returns without touching the K-values, phase
// state or fractions. The first three return the cell and chain, and the pressure calculations
// return false.
TEST(PVTCell, CalculationsWhoseStreamsAreRefusedLeaveTheCellAlone) {
  CellFixture f;
  f.setFeed({0, 0, 0});
  f.cell.setLnKValues(std::vector<double>{1, 2, 3});
  f.cell.phaseState = 2;
  f.cell.liquid.fraction = 0.25;

  f.cell.flash().kValueFlash().vaporPressure();
  EXPECT_FALSE(f.cell.saturationPressure(1));
  EXPECT_FALSE(f.cell.dewPointPressure());
  EXPECT_FALSE(f.cell.convergencePressure());
  EXPECT_EQ(f.cell.lnK, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(f.cell.phaseState, 2);
  EXPECT_EQ(f.cell.liquid.fraction, 0.25);
  EXPECT_EQ(f.errors->level, 3);
}

// suspendStabilityTests returns the old policies and sets both tests to 0. INIT2 follows the phase
// state: it is 3 when the phase state is 1 and 0 when the phase state is 0.
TEST(PVTCell, SuspendingStabilityTestsReturnsThePolicies) {
  CellFixture f;
  f.cell.INIT2 = 2;
  f.cell.TEST1 = 3;
  f.cell.TEST2 = 1;
  f.cell.phaseState = 1;
  PVTCell::Policies before = f.cell.suspendStabilityTests();
  EXPECT_EQ(before.INIT2, 2);
  EXPECT_EQ(before.TEST1, 3);
  EXPECT_EQ(before.TEST2, 1);
  EXPECT_EQ(f.cell.INIT2, 3);
  EXPECT_EQ(f.cell.TEST1, 0);
  EXPECT_EQ(f.cell.TEST2, 0);

  f.cell.phaseState = 0;
  f.cell.suspendStabilityTests();
  EXPECT_EQ(f.cell.INIT2, 0);
}

// Messages appear only when phaseState is 3 and thirdPhaseLevel is non-zero, and the list takes
// thirdPhaseLevel as its level. The first text says "should" for a positive lv and "verge" for 0
// or below, and the second names the phase for kinds 1 to 3 and is generic otherwise. The kind is
// stored in every case, even when nothing is reported.
TEST(PVTCell, ThirdPhaseMessages) {
  struct Case {
    int phaseState, level, kind;
    double lv;
    int listLevel;
    std::vector<std::string> texts;
  };
  const std::string should = "Equilibrium should exhibit at least three phases";
  const std::string verge = "Equilibrium is on the verge of at least three phases";
  const Case cases[] = {
      {3, 1, 1, 0.2, 1, {should, "A third, lighter phase is also due to appear"}},
      {3, 2, 2, 0.0, 2, {verge, "A third, intermediate phase is also due to appear"}},
      {3, 3, 3, -0.1, 3, {verge, "A third, heavier phase is also due to appear"}},
      {3, 1, 5, 0.2, 1, {should, "A third phase is also due to appear"}},
      {3, 1, 0, 0.2, 1, {should, "A third phase is also due to appear"}},
      {3, 0, 2, 0.2, 0, {}},
      {2, 1, 2, 0.2, 0, {}},
  };
  for (const Case& c : cases) {
    CellFixture f;
    f.cell.phaseState = c.phaseState;
    f.cell.thirdPhaseLevel = c.level;
    f.cell.reportThirdPhase(c.kind, c.lv);
    EXPECT_EQ(f.texts(), c.texts) << c.phaseState << " " << c.level << " " << c.kind;
    EXPECT_EQ(f.errors->level, c.listLevel);
    EXPECT_EQ(f.cell.thirdPhaseKind, c.kind);
  }
}

// Copying a cell gives it new mixtures with the same contents and names, while it shares the
// message list and characterisation; the write to the copy's feed leaves the original's first
// component at the 1 that fillState set.
TEST(PVTCell, CopyHasItsOwnMixturesAndSharesTheMessageList) {
  CellFixture f;
  fillState(f, 1);
  PVTCell copy(f.cell);
  EXPECT_NE(copy.feed.get(), f.feed.get());
  EXPECT_NE(copy.nfv.get(), f.nfv.get());
  EXPECT_EQ(molesOf(*copy.feed), molesOf(*f.feed));
  EXPECT_EQ(copy.feed->name, "FEED");
  EXPECT_EQ(copy.errorList.get(), f.errors.get());
  EXPECT_EQ(copy.characterization, f.fluid.get());
  EXPECT_EQ(copy.lnK, f.cell.lnK);

  copy.feed->setComponentMoles(0, 42);
  EXPECT_EQ(f.feed->moles[0], 1.0);
}

}  // namespace
