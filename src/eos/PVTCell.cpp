/*
 * Builds and keeps the calculation cell. The constructors take the five mixtures (shared, or
 * deep-copied by the copy constructor) and size the work vectors through setCharacterization; the
 * setters change conditions and ln K, and saveState and loadState move the same fields to and from
 * a TPzSet. Before a calculation, prepareStreams requires the message list and all five mixtures,
 * refits the vectors to the characterisation's count, cleans the feed through cleanStreamContents
 * (conversion, clipping, normalisation), rescales feedAmount and rebinds result mixtures bound
 * elsewhere. Problems go to the shared ErrorList, and a calculation goes on only while its level
 * stays below 3.
 */
#include "eos/PVTCell.h"

#include <algorithm>

#include "eos/EOSolver.h"
#include "eos/TPzSet.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

// Negative amounts smaller than this share of the total are rounding and pass silently.
constexpr double negativeAmountTolerance = 1.1102230246251565e-16;  // 2^-53

// Shared by prepareStreams and cleanStream, so both report a missing characterisation alike.
const char* const noCharacterization = "No fluid characterization was ever defined";

// The internal value that reads 0 in the default unit of the list, with that unit.
Quantity zeroInDefaultUnit(const UnitList& list) {
  // For a default unit with factor 2 and offset 10 the value is 0 - 10 / 2 = -5; no default unit
  // gives 0 with no unit.
  Quantity q;
  q.unit = list.defaultUnit();
  // 0.0 - x, not -x: a zero offset gives +0.0, which reaches every value made from it.
  q.value = q.unit ? 0.0 - q.unit->offset / q.unit->factor : 0.0;
  return q;
}

// Unit and value are taken apart: a given unit only relabels the held value, which is never
// converted.
void setQuantity(Quantity& held, const Quantity& given) {
  if (given.unit) held.unit = given.unit;
  if (given.isSet()) held.value = given.value;
}

// A separate tank for the copy, so the copy's results never land in the source's mixtures; a null
// tank stays null.
PtrTo<Tank> copyOf(const PtrTo<Tank>& tank) {
  return tank ? PtrTo<Tank>(DynPtr<Tank>(new Tank(*tank))) : PtrTo<Tank>();
}

}  // namespace

PVTCell::PVTCell(PtrTo<Tank> feedTank, PtrTo<Tank> eqlTank, PtrTo<Tank> eqvTank,
                 PtrTo<Tank> nflTank, PtrTo<Tank> nfvTank, PtrTo<ErrorList> messages)
    : errorList(std::move(messages)),
      feed(std::move(feedTank)),
      eql(std::move(eqlTank)),
      eqv(std::move(eqvTank)),
      nfl(std::move(nflTank)),
      nfv(std::move(nfvTank)),
      temperature(zeroInDefaultUnit(temperatureUnits)),
      pressure(zeroInDefaultUnit(pressureUnits)),
      depth(zeroInDefaultUnit(distanceUnits)) {
  // Gives n 0, empty work vectors and both phase fractions 0.5 until a characterisation is set.
  setCharacterization(nullptr);
}

PVTCell::PVTCell(const PVTCell& src)
    : characterization(src.characterization),
      errorList(src.errorList),
      feed(copyOf(src.feed)),
      eql(copyOf(src.eql)),
      eqv(copyOf(src.eqv)),
      nfl(copyOf(src.nfl)),
      nfv(copyOf(src.nfv)),
      temperature(src.temperature),
      pressure(src.pressure),
      depth(src.depth),
      overall(src.overall),
      liquid(src.liquid),
      vapour(src.vapour),
      overallComposition(src.overallComposition),
      lnK(src.lnK),
      K(src.K),
      feedAmount(src.feedAmount),
      n(src.n),
      phaseState(src.phaseState),
      minKIndex(src.minKIndex),
      maxKIndex(src.maxKIndex),
      thirdPhaseKind(src.thirdPhaseKind),
      splitCount(src.splitCount),
      INIT2(src.INIT2),
      TEST1(src.TEST1),
      TEST2(src.TEST2),
      thirdPhaseLevel(src.thirdPhaseLevel) {}

PVTCell::~PVTCell() = default;

void PVTCell::setCharacterization(Charzation* c) {
  characterization = c;
  n = c ? c->count : 0;
  const auto size = static_cast<std::size_t>(n);
  overallComposition.assign(size, 0.0);
  lnK.assign(size, 0.0);
  K.assign(size, 1.0);
  // minKIndex starts at the last component and maxKIndex at the first, consistent with ln K all 0
  // and K all 1; with n 0 minKIndex is -1.
  minKIndex = n - 1;
  maxKIndex = 0;
  phaseState = 0;
  thirdPhaseKind = 0;
  splitCount = 0;
  liquid.fraction = 0.5;
  vapour.fraction = 0.5;
}

PVTCell& PVTCell::setTemperature(const Quantity& T) {
  setQuantity(temperature, T);
  return *this;
}

PVTCell& PVTCell::setPressure(const Quantity& P) {
  setQuantity(pressure, P);
  return *this;
}

PVTCell& PVTCell::setDepth(const Quantity& d) {
  setQuantity(depth, d);
  return *this;
}

PVTCell& PVTCell::setLnKValues(const double* values) {
  // The copy is skipped when values already is lnK, as the short-vector overload passes; the
  // extremes are found from the held lnK in any case, also for null values.
  if (n > 0 && values && values != lnK.data()) std::copy(values, values + n, lnK.begin());
  EOSolver::findExtremes(lnK.data(), n, minKIndex, maxKIndex);
  return *this;
}

PVTCell& PVTCell::setLnKValues(const std::vector<double>& values) {
  // A short vector would leave the tail of the copy undefined: take what it has.
  if (values.size() < lnK.size()) {
    std::copy(values.begin(), values.end(), lnK.begin());
    return setLnKValues(lnK.data());
  }
  return setLnKValues(values.data());
}

PVTCell& PVTCell::saveState(TPzSet& set) {
  set.temperature = temperature;
  set.pressure = pressure;
  set.depth = depth;
  set.feedAmount = feedAmount;
  // A mixture the cell lacks leaves the snapshot's copy as it was; loadState likewise overwrites
  // only the mixtures the cell holds.
  if (feed) set.feed = *feed;
  if (eql) set.eql = *eql;
  if (eqv) set.eqv = *eqv;
  if (nfl) set.nfl = *nfl;
  if (nfv) set.nfv = *nfv;
  set.lnK = lnK;
  set.overall = overall;
  set.liquid = liquid;
  set.vapour = vapour;
  set.minKIndex = minKIndex;
  set.maxKIndex = maxKIndex;
  set.phaseState = phaseState;
  set.thirdPhaseKind = thirdPhaseKind;
  return *this;
}

PVTCell& PVTCell::loadState(const TPzSet& set) {
  temperature = set.temperature;
  pressure = set.pressure;
  depth = set.depth;
  feedAmount = set.feedAmount;
  if (feed) *feed = set.feed;
  if (eql) *eql = set.eql;
  if (eqv) *eqv = set.eqv;
  if (nfl) *nfl = set.nfl;
  if (nfv) *nfv = set.nfv;
  lnK = set.lnK;
  overall = set.overall;
  liquid = set.liquid;
  vapour = set.vapour;
  minKIndex = set.minKIndex;
  maxKIndex = set.maxKIndex;
  phaseState = set.phaseState;
  thirdPhaseKind = set.thirdPhaseKind;
  return *this;
}

bool PVTCell::prepareStreams() {
  // A missing list or mixture ends the run as an internal inconsistency; a missing
  // characterisation is a level-3 message instead.
  if (!errorList) throw LogicError("calculation cell without a message list");
  if (!feed || !eql || !eqv || !nfl || !nfv) throw LogicError("calculation cell without a mixture");
  // Cleaning against no characterisation would only empty the streams.
  if (!characterization) {
    errorList->addFatal(noCharacterization);
    return false;
  }
  characterization->prepare(errorList.get());
  // Components added after the cell took the characterisation: the vectors must follow.
  if (characterization->count != n) setCharacterization(characterization);

  // feedAmount follows what cleaning removed: an old total of 2 and 1.8 after clipping scale it by
  // 0.9; a failed cleaning or an old total of 0 leaves it as it was.
  const double oldTotal = feed->totalMoles;
  double newTotal = 0;
  if (cleanStreamContents(*feed, "feed", &newTotal) && oldTotal != 0)
    feedAmount *= newTotal / oldTotal;

  // Result tanks already bound to this characterisation and count are kept, since they hold the
  // start of the next calculation.
  for (Tank* result : {eql.get(), eqv.get(), nfl.get(), nfv.get()})
    if (result->charzation != characterization || result->count != n)
      result->reset(characterization);
  // The answer is the message level, not the feed's cleaning result, so earlier level-3 messages
  // also stop the calculation.
  return errorList->level < 3;
}

bool PVTCell::cleanStream(Tank& stream, const std::string& name, double* total) {
  if (!errorList) throw LogicError("calculation cell without a message list");
  if (!characterization) {
    errorList->addFatal(noCharacterization);
    return false;
  }
  cleanStreamContents(stream, name, total);
  return errorList->level < 3;
}

bool PVTCell::cleanStreamContents(Tank& stream, const std::string& name, double* total) {
  const std::string subject = "The " + name + " stream";
  try {
    stream.convertTo(characterization);
  } catch (const UnconvertedTank& failure) {
    std::string text;
    errorList->addFatal(
        UnconvertedTank::describe(text, stream, subject, *characterization, failure.reason));
    return false;
  } catch (const BadMW& failure) {
    // Carried by mass, the conversion met a target component without a usable MW.
    std::string text;
    const std::string reason = "the missing molecular weight of component \"" +
                               characterization->components[failure.index].name.name() + "\"";
    errorList->addFatal(UnconvertedTank::describe(text, stream, subject, *characterization, reason));
    return false;
  }

  // Clipping comes before the total, so total reports the moles after clipping and before
  // normalising.
  if (stream.clipNegatives(negativeAmountTolerance))
    errorList->addError(subject + " held negative component amounts, which were reset to zero");
  if (total) *total = stream.totalMoles;
  try {
    // The tolerance grows with the component count: ten components allow ten times
    // SolverLimits::normalisationTolerance before the change is warned of.
    if (stream.normalizeMoles(stream.count * SolverLimits::normalisationTolerance))
      errorList->addWarning(subject + " was altered by normalization");
  } catch (const BadTank&) {
    errorList->addFatal(subject + " was empty (or never defined properly)");
    return false;
  }
  return true;
}

DynPtr<EOSolver> PVTCell::makeSolver() { return DynPtr<EOSolver>(new EOSolver(*this)); }

PVTCell::Policies PVTCell::suspendStabilityTests() {
  const Policies before{INIT2, TEST1, TEST2};
  INIT2 = phaseState != 0 ? 3 : 0;
  TEST1 = 0;
  TEST2 = 0;
  return before;
}

void PVTCell::reportThirdPhase(int kind, double liquidTimesVapourFraction) {
  // Messages only at phaseState 3, a level above 0 and a message list; both texts get the same
  // severity, and any level above 2 makes them fatal. A kind outside 1 to 3 reads "A third phase".
  if (phaseState > 2 && thirdPhaseLevel > 0 && errorList) {
    const char* kindWord = kind == 1   ? ", lighter"
                           : kind == 2 ? ", intermediate"
                           : kind == 3 ? ", heavier"
                                       : "";
    const std::string texts[2] = {
        liquidTimesVapourFraction > 0 ? "Equilibrium should exhibit at least three phases"
                                      : "Equilibrium is on the verge of at least three phases",
        std::string("A third") + kindWord + " phase is also due to appear"};
    for (const std::string& text : texts) {
      if (thirdPhaseLevel == 1)
        errorList->addWarning(text);
      else if (thirdPhaseLevel == 2)
        errorList->addError(text);
      else
        errorList->addFatal(text);
    }
  }
  // Recorded even when no message is given.
  thirdPhaseKind = kind;
}
