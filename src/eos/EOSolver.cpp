/*
 * Builds the solver over a cell and provides the shared machinery its entries use. The constructor
 * binds pointers into the cell's tanks, conditions and K arrays. It carves one zeroed block into
 * scratch vectors, ln phi vectors, trial vectors and a work stack. It then loads the feed. Phase
 * copies and saved Solutions move contents between existing arrays rather than re-pointing them.
 * storeResults writes the phase records back to the cell.
 */
#include "eos/EOSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

void copyVector(double* to, const double* from, int count) {
  // Null or identical pointers are skipped, so an unbound vector copies nothing.
  if (to && from && to != from) std::copy(from, from + count, to);
}

// "The temperature (-300 C) was nonphysical": the value as the user sees it.
std::string nonphysical(const char* what, const Quantity& q) {
  std::ostringstream text;
  // An absent unit leaves an empty unit name.
  text << "The " << what << " (" << q.shown() << " " << (q.unit ? q.unit->name() : "")
       << ") was nonphysical";
  return text.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SolverPhase::SolverPhase(const SolverPhase& src) : eos(src.eos), n(src.n) { *this = src; }

SolverPhase& SolverPhase::operator=(const SolverPhase& src) {
  if (this == &src) return *this;
  record = src.record;
  if (src.cParms) {
    if (!cParms) {
      // The source's equation makes the record, falling back to this phase's. With neither, cParms
      // stays empty and nothing is copied.
      const EOS* maker = src.eos ? src.eos : eos;
      if (maker) cParms = maker->makeCParms(src.cParms->tParms, src.cParms->errorList);
    }
    if (cParms) *cParms = *src.cParms;
  }
  // An equation already set is kept.
  if (!eos) eos = src.eos;
  // Only the shorter length is copied.
  const int count = std::min(n, src.n);
  copyVector(composition, src.composition, count);
  copyVector(lnPhi, src.lnPhi, count);
  return *this;
}

// ---------------------------------------------------------------------------------------------

EOSolver::Solution::Solution(int componentCount, const EOS* equation) {
  liquid.eos = vapour.eos = equation;
  allocate(componentCount);
}

// The equations are set before copyFrom, so that phase assignment can make the composition
// records.
EOSolver::Solution::Solution(const Solution& src) {
  liquid.eos = src.liquid.eos;
  vapour.eos = src.vapour.eos;
  allocate(src.n);
  copyFrom(src.liquid, src.vapour, src.lnK, src.K);
}

EOSolver::Solution& EOSolver::Solution::operator=(const Solution& src) {
  if (this == &src) return *this;
  // The block only grows. A smaller source keeps the old capacity and just lowers n.
  if (src.n > capacity) {
    allocate(src.n);
  } else {
    n = src.n;
    liquid.n = vapour.n = n;
  }
  copyFrom(src.liquid, src.vapour, src.lnK, src.K);
  return *this;
}

void EOSolver::Solution::allocate(int componentCount) {
  n = capacity = std::max(componentCount, 0);
  // The trailing () zero-fills the block. For n = 3 it holds 18 doubles, with K at offset 3 and
  // the liquid composition at 6.
  block.reset(new double[6 * static_cast<std::size_t>(capacity)]());
  double* p = block.get();
  lnK = p;
  K = p + capacity;
  liquid.composition = p + 2 * capacity;
  vapour.composition = p + 3 * capacity;
  liquid.lnPhi = p + 4 * capacity;
  vapour.lnPhi = p + 5 * capacity;
  liquid.n = vapour.n = n;
}

void EOSolver::Solution::copyFrom(const SolverPhase& srcLiquid, const SolverPhase& srcVapour,
                                  const double* srcLnK, const double* srcK) {
  // The phases' vectors point into this block, so assignment fills it rather than re-pointing.
  liquid = srcLiquid;
  vapour = srcVapour;
  copyVector(lnK, srcLnK, n);
  copyVector(K, srcK, n);
}

void EOSolver::Solution::save(const EOSolver& solver) {
  copyFrom(solver.liquid, solver.vapour, solver.lnK, solver.K);
}

void EOSolver::Solution::restore(EOSolver& solver) const {
  solver.liquid = liquid;
  solver.vapour = vapour;
  // Copies are made up to the smaller count, so a Solution saved at another size is copied only up
  // to the smaller count.
  copyVector(solver.lnK, lnK, std::min(n, solver.n));
  copyVector(solver.K, K, std::min(n, solver.n));
}

// ---------------------------------------------------------------------------------------------

EOSolver::EOSolver(PVTCell& c)
    : cell(&c),
      errors(c.errorList.get()),
      characterization(c.characterization),
      eos(c.characterization ? c.characterization->eos() : nullptr),
      feed(c.feed.get()),
      eql(c.eql.get()),
      eqv(c.eqv.get()),
      nfl(c.nfl.get()),
      nfv(c.nfv.get()),
      temperature(&c.temperature.value),
      pressure(&c.pressure.value),
      K(c.K.data()),
      lnK(c.lnK.data()),
      initMode(c.INIT2),
      defaultInitMode(c.INIT2),
      TEST1(c.TEST1),
      TEST2(c.TEST2),
      phaseState(&c.phaseState),
      splitCount(&c.splitCount),
      n(c.n) {
  *splitCount = 0;
  overall.record = c.overall;
  liquid.record = c.liquid;
  vapour.record = c.vapour;
  // Every phase shares the characterisation's equation, which is null without a characterisation.
  overall.eos = liquid.eos = vapour.eos = eos;
  overall.n = liquid.n = vapour.n = n;

  // Owned vectors (scratch 3n, ln phi 3n), the trial vectors (3n) and the stack (8n + n(n+1)).
  const std::size_t m = static_cast<std::size_t>(std::max(n, 0));
  stackSize = 8 * m + m * (m + 1);
  // Nine owned n-vectors come before the stack. For example, n = 4 gives a stack of 32 + 20 = 52
  // and a block of 36 + 52 = 88 doubles.
  block.reset(new double[9 * m + stackSize]());
  double* p = block.get();
  for (double*& v : scratch) {
    v = p;
    p += m;
  }
  overall.lnPhi = p;
  liquid.lnPhi = p + m;
  vapour.lnPhi = p + 2 * m;
  p += 3 * m;
  for (double*& v : trialVectors) {
    v = p;
    p += m;
  }
  stack = p;

  overall.composition = c.overallComposition.data();
  // Phase compositions alias NFL's and NFV's mole arrays only when those hold at least n entries;
  // otherwise they stay null.
  liquid.composition = nfl && nfl->count >= n ? nfl->moles : nullptr;
  vapour.composition = nfv && nfv->count >= n ? nfv->moles : nullptr;

  loadFeed(nullptr, 1, 0);
}

EOSolver::~EOSolver() = default;

double* EOSolver::takeWork(std::size_t count) {
  // stackTop never exceeds stackSize through this check, so the unsigned difference cannot wrap.
  if (count > stackSize - stackTop) throw LogicError("solver work block exhausted");
  double* v = stack + stackTop;
  stackTop += count;
  return v;
}

void EOSolver::loadFeed(Tank* other, double wFeed, double wOther) {
  double* z = overall.composition;
  if (!z) return;
  auto amount = [](const Tank* tank, int i) {
    return tank && i < tank->count ? tank->moles[i] : 0.0;
  };
  // A missing other tank or a zero weight on it gives the feed alone.
  const bool feedOnly = !other || wOther == 0;
  for (int i = 0; i < n; ++i) {
    if (feedOnly)
      z[i] = amount(feed, i);
    else if (wFeed != 0)
      z[i] = (wFeed * amount(feed, i) + wOther * amount(other, i)) / (wFeed + wOther);
    else
      z[i] = amount(other, i);
  }

  int present = 0;
  double weightedTc2 = 0, weightedTc = 0;
  for (int i = 0; i < n; ++i) {
    // Amounts at or below the floor, including zero and negatives, are raised to it and not
    // counted.
    if (z[i] <= traceFloor)
      z[i] = traceFloor;
    else
      ++present;
    // This needs a characterisation whenever n > 0.
    const Compnent& c = characterization->components[i];
    weightedTc2 += z[i] * c.tc * c.tc / c.pc;
    weightedTc += z[i] * c.tc / c.pc;
  }
  // The average is Tc weighted by z Tc/Pc. For example, two equal-weight components with equal Pc
  // and Tc 300 and 500 give 425 K.
  averageTc = n > 0 ? weightedTc2 / weightedTc : std::numeric_limits<double>::quiet_NaN();
  // Both modes are reset together, and a feed with fewer than two counted components is never
  // split.
  initMode = defaultInitMode = present >= 2 ? cell->INIT2 : 0;
}

bool EOSolver::checkTemperature() {
  // A NaN fails the test and reaches the message.
  if (*temperature > 0) return true;
  errors->addFatal(nonphysical("temperature", cell->temperature));
  return false;
}

bool EOSolver::checkPressure(bool zeroIsError) {
  const double P = *pressure;
  if (P > 0) return true;
  // A negative or NaN pressure always fails.
  if (P == 0 && !zeroIsError) {
    initMode = 0;
    return true;
  }
  errors->addFatal(nonphysical("pressure", cell->pressure));
  return false;
}

void EOSolver::findExtremes(const double* v, int n, int& imin, int& imax) {
  imin = imax = 0;
  for (int i = 1; i < n; ++i) {
    // The strict < keeps the first minimum and >= takes the last maximum. A new minimum is not
    // tested as a maximum. For example, {2, 1, 3, 3} gives imin 1 and imax 3.
    if (v[i] < v[imin])
      imin = i;
    else if (v[i] >= v[imax])
      imax = i;
  }
}

void EOSolver::findPresentExtremes(const double* v, const double* z, int n, int& imin,
                                   int& imax) {
  int first = 0;
  while (first < n && !isPresent(z[first])) ++first;
  if (first == n) {
    findExtremes(v, n, imin, imax);
    return;
  }
  imin = imax = first;
  for (int i = first + 1; i < n; ++i) {
    if (!isPresent(z[i])) continue;
    if (v[i] < v[imin])
      imin = i;
    else if (v[i] >= v[imax])
      imax = i;
  }
}

void EOSolver::prepareFeedRecord(bool atPressure) {
  // The temperature record must exist before the composition record is made from it.
  tParms = characterization->temperatureParms(*temperature);
  overall.cParms = eos->makeCParms(tParms.get(), errors);
  PhaseRecord::copyRootsTo(overall.record, *overall.cParms);
  eos->setComposition(*overall.cParms, overall.composition);
  if (atPressure) eos->setPressure(*overall.cParms, *pressure);
}

void EOSolver::storeResults(bool ok) {
  if (!ok) {
    *phaseState = 0;
    // On failure every result tank gets the feed's contents.
    for (Tank* result : {nfl, eql, nfv, eqv})
      if (result && feed) *result = *feed;
    std::fill(K, K + n, 1.0);
    std::fill(lnK, lnK + n, 0.0);
    const double vapourBefore = vapour.record.fraction;
    overall.record.reset();
    liquid.record.reset();
    vapour.record.reset();
    // The vapour fraction before the reset decides the surviving phase: 0.5 or more, or NaN,
    // leaves all vapour, and 0.3 leaves all liquid.
    vapour.record.fraction = vapourBefore >= 0.5 || std::isnan(vapourBefore) ? 1 : 0;
    liquid.record.fraction = 1 - vapour.record.fraction;
  }
  // This runs in every case, so the cell always receives the current records.
  cell->overall = overall.record;
  cell->liquid = liquid.record;
  cell->vapour = vapour.record;
  initMode = defaultInitMode;
  errors->acceptWarnings = true;
  errors->acceptErrors = true;
}

void EOSolver::swapPhases() {
  for (int i = 0; i < n; ++i) {
    K[i] = 1 / K[i];
    lnK[i] = -lnK[i];
  }
  // Element by element, so that the phases' vectors keep pointing at NFL's and NFV's arrays and
  // nothing is allocated.
  if (nfl && nfv) {
    std::swap_ranges(nfl->moles, nfl->moles + nfl->count, nfv->moles);
    std::swap_ranges(nfl->masses, nfl->masses + nfl->count, nfv->masses);
    std::swap(nfl->totalMoles, nfv->totalMoles);
    std::swap(nfl->totalMass, nfv->totalMass);
  }
  std::swap(liquid.record, vapour.record);
  // This is a three-step exchange through a held copy.
  PtrTo<EOS_C_Parms> held = liquid.cParms;
  liquid.cParms = vapour.cParms;
  vapour.cParms = held;
  // The ln phi values belong to the composition records they were computed from.
  std::swap(liquid.lnPhi, vapour.lnPhi);
}

int EOSolver::countPresent(const double* z, int n) {
  int present = 0;
  for (int i = 0; i < n; ++i)
    if (isPresent(z[i])) ++present;
  return present;
}

double EOSolver::scaleTrialVector(double* v, double spreadLow, double spreadHigh) const {
  // Without components the result is minus infinity.
  if (n < 1) return -std::numeric_limits<double>::infinity();
  const double* z = overall.composition;
  int present = 0;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    if (isPresent(z[i])) {
      ++present;
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    } else {
      v[i] = 0;
    }
  }
  if (present == 0) return 0;
  // Equal values are replaced by 0, -1, -2, and so on. Three present components give a spread of
  // 2, and one gives 0.
  if (hi - lo == 0) {
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (isPresent(z[i])) v[i] = -(k++);
    lo = -(present - 1);
    hi = 0;
  }
  const double spread = hi - lo;
  // The bounds may come in either order.
  const double target =
      std::clamp(spread, std::min(spreadLow, spreadHigh), std::max(spreadLow, spreadHigh));
  // When the spread already lies in range, the entries are returned as they are, uncentred.
  if (!(spread > 0) || spread == target) return spread;
  const double centre = (lo + hi) / 2;
  const double factor = target / spread;
  for (int i = 0; i < n; ++i)
    if (isPresent(z[i])) v[i] = (v[i] - centre) * factor;
  return target;
}
