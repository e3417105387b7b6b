// A product of a process: the phases of its sources mixed into one surface fluid, flashed at
// the conditions of its last source.
#include <cfloat>
#include <cmath>

#include "base/Units.h"
#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "surface/Process.h"
#include "surface/Sep.h"
#include "surface/Stage.h"

// The constructor fixes only these cell settings; compute later sets the cell's characterisation,
// error list, temperature, pressure and K-values before each flash.
OutStage::OutStage(const std::string& productName, Process* process)
    : Stage(productName, process) {
  cell.INIT2 = 3;
  cell.TEST1 = 2;
  cell.TEST2 = 0;
}

// Follows the last route's source cell, as compute does; null when there are no routes or that
// source has no cell.
Charzation* OutStage::characterization() {
  if (routes.empty()) return nullptr;
  const PVTCell* src = sourceCell(*routes.back());
  return src ? src->characterization : nullptr;
}

// One three-column row (label, name, characterisation) that Process::formatRows aligns with the
// stages' rows.
void OutStage::describeHeader(DescriptionRows& rows) {
  rows.push_back({"Product:", name, characterizationText(characterization())});
}

// Compares every route's source with the first route's; with no routes the loop never runs and the
// answer is true.
bool OutStage::hasSingleSource() const {
  for (const DynPtr<StgAmts>& route : routes)
    if (route->from != routes.front()->from) return false;
  return true;
}

void OutStage::compute(std::vector<double>& composition, double& moles, double& molarMass,
                       double& density, Quantity& T, Quantity& P) {
  // Zeroed first, so an early return leaves an empty composition and zero amounts.
  composition.clear();
  moles = molarMass = density = 0;
  PVTCell* inlet = owner->inletCell();
  if (routes.empty() || !inlet) return;

  const PVTCell* src = nullptr;
  const StgAmts* last = nullptr;
  Charzation* C = nullptr;
  double wL = 0, wV = 0;
  // Each route adds its source's feedAmount times the clamped phase fraction times the route's
  // share: source feedAmount 1, liquid fraction 0.7 and liq 1 add 0.7 moles of its equilibrium
  // liquid. Temperature, pressure and characterisation end as those of the last route.
  for (const DynPtr<StgAmts>& route : routes) {
    const bool first = !last;
    last = route.get();
    src = sourceCell(*route);
    C = src->characterization;
    T = src->temperature;
    P = src->pressure;
    wL = clampedPhaseFraction(src->liquid.fraction) * route->liq;
    wV = clampedPhaseFraction(src->vapour.fraction) * route->vap;
    // The first route starts the mixture in its own characterisation; each later route first
    // brings the mixture gathered so far into its own.
    if (first)
      feed.reset(C);
    else
      feed.convertTo(C);
    feed.addMoles(*src->eql, src->feedAmount * wL);
    feed.addMoles(*src->eqv, src->feedAmount * wV);
  }

  moles = feed.totalMoles;
  if (moles != 0) {
    // With flow, the total is kept in moles and the mixture becomes fractions.
    feed.normalizeMoles(0);
  } else if (const double s = wL + wV; s != 0) {
    // No flow: the composition of the last route as its phases would have made it.
    if (wL != 0)
      feed.assignMoles(*src->eql, wL / s);
    else
      feed.clear();
    // With zero flow, only the last route's weights count: wL 0.3 and wV 0.7 give 0.3 of its
    // liquid plus 0.7 of its vapour.
    feed.addMoles(*src->eqv, wV / s);
  } else {
    // Both weights zero: the negative-flash phase of the larger share of the last route; a tie
    // takes the liquid side.
    feed.assignMoles(std::fabs(last->liq) >= std::fabs(last->vap) ? *src->nfl : *src->nfv, 1.0);
  }
  feed.copyScaledMoles(composition, 1.0);

  // The inlet's error list is shared, so the product's messages are flushed with the run's.
  cell.setCharacterization(C);
  cell.errorList = inlet->errorList;
  cell.setTemperature(T);
  cell.setPressure(P);
  // Source K-values are reused only when their count matches the cell's components; otherwise the
  // flash starts without them.
  if (src->lnK.size() == static_cast<std::size_t>(cell.n)) cell.setLnKValues(src->lnK);
  cell.flash();

  molarMass = feed.totalMass;
  // Real-gas density M·P/(Z·T·R); a nonpositive denominator or a non-finite result gives 0
  // instead.
  const double denominator = cell.overall.zFactor * cell.temperature.value * gasConstant;
  const double rho = molarMass * cell.pressure.value / denominator;
  density = denominator > 0 && std::isfinite(rho) ? rho : 0;
}

namespace {

// The characterisation a failed conversion of the product's mixture was heading for: the
// mixture stays in the characterisation it had, and the first route after one of that
// characterisation that leaves it is the conversion that failed (an earlier identical one
// would have failed too).
Charzation* failedTarget(const Stage& product, const Charzation* held) {
  const PVTCell* previous = nullptr;
  for (const DynPtr<StgAmts>& route : product.routes) {
    const PVTCell* src = product.sourceCell(*route);
    if (previous && previous->characterization == held && src->characterization != held)
      return src->characterization;
    previous = src;
  }
  // Without such a change the last source's characterisation is the answer; null when there are no
  // routes.
  return previous ? previous->characterization : nullptr;
}

}  // namespace

void OutStage::run(Writer& writer) {
  PVTCell* inlet = owner->inletCell();
  // Without an inlet nothing is computed, printed or flushed.
  if (!inlet) return;
  cell.errorList = inlet->errorList;
  ErrorList& errors = *cell.errorList;

  Quantity T, P;
  std::vector<double> composition;
  double moles = 0, molarMass = 0, density = 0;
  // After a caught failure the flash is neither printed nor is feedAmount changed, but the error
  // list is still flushed below.
  bool computed = false;
  try {
    compute(composition, moles, molarMass, density, T, P);
    computed = true;
  } catch (const BadTank&) {
    errors.addFatal("A source phase that holds nothing was asked for a nonzero amount");
  } catch (const UnconvertedTank& failure) {
    // feed.charzation is the characterisation the mixture stayed in when the conversion stopped.
    const Charzation* target = failedTarget(*this, feed.charzation);
    errors.addFatal(target ? describeConversionFailure(feed, "A source fluid", *target,
                                                       failure.reason)
                           : "A source fluid could not be converted");
  } catch (const BadMW& failure) {
    const Charzation* target = failedTarget(*this, feed.charzation);
    errors.addFatal(target ? describeConversionFailure(feed, "A source fluid", *target,
                                                       missingMWReason(*target, failure.index))
                           : "A source fluid could not be converted");
  }

  if (computed) {
    // The product's total moles, per mole of inlet when the inlet holds one mole.
    cell.feedAmount = moles;
    if (writer.outputOnly.isActive())
      cell.printFlash(writer.outputOnly, "Process Product \"" + name + "\"", 1, '-');
  }
  errors.flush(writer, "product \"" + name + "\" of process \"" + owner->name + "\"",
               formatOutcomeHeading);
}
