// A defined separator applied to the fluid of a cell: the interpolation variables evaluated on
// the feed, the table interpolated at that key, and the split made with the resulting K-values
// or factors; without a table, the equation-of-state flash at the separator's conditions.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "surface/Sep.h"

namespace {

constexpr double smallest = 1e-99;
constexpr double largest = 1e99;
// The floor of a phase amount in the factor split: the square of the smallest feed amount.
constexpr double smallestAmount = smallest * smallest;

// The linear value of a stored K-value, factor or key coordinate.
double linear(int scale, double stored) { return convertScale(scale, 1, stored); }

double clampedLog(double x) { return std::log(std::min(std::max(x, smallest), largest)); }

// The cell's policies and message flags as they were, put back however the application ends.
class PolicyGuard {
public:
  explicit PolicyGuard(PVTCell& guarded)
      : cell(guarded), init2(guarded.INIT2), test1(guarded.TEST1), test2(guarded.TEST2) {}
  ~PolicyGuard() {
    cell.INIT2 = init2;
    cell.TEST1 = test1;
    cell.TEST2 = test2;
  }
  PolicyGuard(const PolicyGuard&) = delete;
  PolicyGuard& operator=(const PolicyGuard&) = delete;

private:
  PVTCell& cell;
  std::int32_t init2, test1, test2;
};

// No split: whatever an earlier calculation left in the phases must not pass for this one's.
void holdNoSplit(PVTCell& cell) {
  cell.phaseState = 0;
  cell.liquid.fraction = 1;
  cell.vapour.fraction = 0;
  for (Tank* phase : {cell.eql.get(), cell.eqv.get(), cell.nfl.get(), cell.nfv.get()})
    if (phase) phase->reset(cell.characterization);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Variables

double InterpVar::amount(const Tank& fluid, const Lump* lump, int basis, int index) {
  if (!fluid.charzation) return 0;
  if (basis == 0) return 1;
  if (lump) {
    if (lump->weights.size() != static_cast<std::size_t>(fluid.count)) throw BadLump(lump->name);
    double moles = 0, mass = 0;
    for (int i = 0; i < fluid.count; ++i) {
      moles += lump->weights[static_cast<std::size_t>(i)] * fluid.moles[i];
      mass += lump->weights[static_cast<std::size_t>(i)] * fluid.masses[i];
    }
    if (basis == 1) return moles;
    if (basis == 2) return mass;
    return mass / (moles == 0 ? DBL_EPSILON : moles);
  }
  if (index < 0) {
    if (basis == 1) return fluid.totalMoles;
    if (basis == 2) return fluid.totalMass;
    return fluid.totalMass / (fluid.totalMoles == 0 ? DBL_EPSILON : fluid.totalMoles);
  }
  if (index >= fluid.count) throw BadComponent();
  if (basis == 1) return fluid.moles[index];
  if (basis == 2) return fluid.masses[index];
  return fluid.componentMW(index);
}

double InterpVar::evaluate(const Tank& fluid) const {
  const double n = amount(fluid, numLump.get(), numBasis, numIndex);
  const double d = amount(fluid, denLump.get(), denBasis, denIndex);
  if (d != 0) return n / d;
  return n > 0 ? largest : n < 0 ? -largest : 1;
}

// ---------------------------------------------------------------------------------------------
// Interpolation

DynPtr<ValArray<double>> Sep::interpolate(const EntryMap& table, const Key& key, int d) {
  auto copyOf = [](const Values& values) {
    DynPtr<ValArray<double>> copy(new ValArray<double>(values.size()));
    std::copy(values.begin(), values.end(), copy->begin());
    return copy;
  };
  if (table.empty()) return DynPtr<ValArray<double>>(new ValArray<double>());
  const auto lowerBound = table.lower_bound(key);
  if (lowerBound != table.end() && lowerBound->first == key) return copyOf(lowerBound->second);
  const auto d0 = static_cast<std::size_t>(d);
  if (d0 >= key.size()) return copyOf(table.begin()->second);

  const auto last = std::prev(table.end());
  auto upper = lowerBound != table.end() ? lowerBound : last;
  auto lower = lowerBound == table.end()     ? last
               : lowerBound == table.begin() ? lowerBound
                                             : std::prev(lowerBound);
  // The coordinates before d are those of stored keys: keep both entries within their group.
  for (std::size_t j = 0; j < d0; ++j)
    if (upper->first[j] > key[j]) {
      if (upper != table.begin()) --upper;
      break;
    }
  for (std::size_t j = 0; j < d0; ++j)
    if (lower->first[j] < key[j]) {
      if (lower != last) ++lower;
      break;
    }

  const double x = key[d0];
  const double hi = upper->first[d0], lo = lower->first[d0];
  // Keys too close for the reciprocal of their distance count as one.
  const bool apart = hi != lo && std::isfinite(1 / (hi - lo));
  if (d0 + 1 >= key.size()) {
    if (!apart) return copyOf(upper->second);
    DynPtr<ValArray<double>> result = copyOf(upper->second);
    *result *= x - lo;
    *result += *copyOf(lower->second) * (hi - x);
    *result *= 1 / (hi - lo);
    return result;
  }
  Key hiKey = key, loKey = key;
  hiKey[d0] = hi;
  loKey[d0] = lo;
  DynPtr<ValArray<double>> result = interpolate(table, hiKey, d + 1);
  if (!apart) return result;
  *result *= x - lo;
  *result += *interpolate(table, loKey, d + 1) * (hi - x);
  *result *= 1 / (hi - lo);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Application

std::string Sep::refusal() const {
  if (!charz) return "Separator \"" + name + "\" has no fluid characterization";
  if (countMismatch)
    return "Separator \"" + name + "\" was read for " + std::to_string(tableComponents) +
           " components, not the " + std::to_string(ncomp) + " of its fluid characterization";
  return {};
}

void Sep::apply(PVTCell& cell) {
  if (!cell.errorList) throw LogicError("calculation cell without a message list");
  const PolicyGuard policies(cell);
  if (const std::string refused = refusal(); !refused.empty()) {
    cell.errorList->addFatal(refused);
    holdNoSplit(cell);
    return;
  }
  if (cell.characterization != charz) cell.setCharacterization(charz);
  cell.setTemperature(temperature);
  cell.setPressure(pressure);
  cell.INIT2 = init2;
  cell.TEST1 = test1;
  cell.TEST2 = test2;
  try {
    if (table.empty())
      splitByFlash(cell);
    else
      splitByTable(cell);
  } catch (const BadLump&) {
    holdNoSplit(cell);
    throw;
  }
  if (cell.errorList->level >= 3) holdNoSplit(cell);
}

void Sep::splitByFlash(PVTCell& cell) {
  ErrorList& errors = *cell.errorList;
  cell.flash();
  if (errors.level >= 3 || cell.phaseState != 0 || cell.INIT2 == 0) return;

  // One phase: once more from the saturation point, where a second phase is known to exist.
  const bool acceptWarnings = errors.acceptWarnings, acceptErrors = errors.acceptErrors;
  cell.INIT2 = 4;
  cell.TEST1 = 2;
  errors.acceptWarnings = errors.acceptErrors = false;
  cell.saturationPressure(+1);
  errors.acceptWarnings = errors.acceptErrors = false;
  cell.setPressure(pressure);
  cell.flash();
  errors.acceptWarnings = acceptWarnings;
  errors.acceptErrors = acceptErrors;
}

void Sep::splitByTable(PVTCell& cell) {
  ErrorList& errors = *cell.errorList;
  Tank& feed = *cell.feed;
  try {
    feed.convertTo(charz);
  } catch (const UnconvertedTank& failure) {
    std::string text;
    errors.addFatal(UnconvertedTank::describe(text, feed, "The feed stream", *charz, failure.reason));
    feed.reset(charz);
  } catch (const BadMW& failure) {
    // Carried by mass, the conversion met a component without a usable molecular weight.
    std::string text;
    const std::string reason = "the missing molecular weight of component \"" +
                               charz->components[failure.index].name.name() + "\"";
    errors.addFatal(UnconvertedTank::describe(text, feed, "The feed stream", *charz, reason));
    feed.reset(charz);
  }
  // The K-value flash would refuse the empty feed all the same.
  if (errors.level >= 3) return;

  if (table.size() == 1) {
    workValues = table.begin()->second;
  } else {
    workKey.resize(variables.size());
    for (std::size_t i = 0; i < variables.size(); ++i)
      workKey[i] = convertScale(1, variables[i].scale, variables[i].evaluate(feed));
    const DynPtr<ValArray<double>> values = interpolate(table, workKey, 0);
    workValues.assign(values->begin(), values->end());
  }

  // ln K in place of the values, and the phase fractions.
  const auto n = static_cast<std::size_t>(ncomp);
  double liquidFraction = 1, vapourFraction = 0;
  const bool factors = workValues.size() == 2 * n && n > 0;
  if (!factors) {
    if (valueScale != 3)
      for (std::size_t i = 0; i < n; ++i) workValues[i] = clampedLog(linear(valueScale, workValues[i]));
  } else {
    // Oil and gas factors that sum to 1: the smaller one as stored, the larger its complement.
    double* oil = workValues.data();
    double* gas = oil + n;
    double sumOil = 0, sumGas = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double storedOil = oil[i], storedGas = gas[i];
      double o, g;
      if (gasScale == 0) {
        o = linear(valueScale, storedOil);
        g = complementScale(valueScale, 1, storedOil);
      } else if (valueScale == 0) {
        g = linear(gasScale, storedGas);
        o = complementScale(gasScale, 1, storedGas);
      } else {
        const double oL = linear(valueScale, storedOil), gL = linear(gasScale, storedGas);
        if (gL > oL) {
          o = oL;
          g = complementScale(valueScale, 1, storedOil);
        } else {
          g = gL;
          o = complementScale(gasScale, 1, storedGas);
        }
      }
      const double z = std::max(feed.moles[i], smallest);
      oil[i] = o * z;
      gas[i] = g * z;
      sumOil += oil[i];
      sumGas += gas[i];
    }
    if (sumOil > 0 && sumGas > 0) {
      const double r = sumOil / sumGas;
      for (std::size_t i = 0; i < n; ++i)
        oil[i] = clampedLog(std::max(gas[i], smallestAmount) * r / std::max(oil[i], smallestAmount));
      liquidFraction = r * (1 / (1 + r));
      vapourFraction = 1 / (1 + r);
    } else {
      std::fill(oil, oil + n, 0.0);
      if (sumGas > 0) {
        liquidFraction = 0;
        vapourFraction = 1;
      }
    }
  }
  if (n > 0) cell.setLnKValues(workValues.data());
  cell.liquid.fraction = liquidFraction;
  cell.vapour.fraction = vapourFraction;
  cell.kValueFlash();
  // Equal K-values leave the K-value flash without a split, and it then takes the side from the
  // equation's root; the factors say how much went where.
  if (factors && errors.level < 3 && cell.phaseState == 0) {
    cell.liquid.fraction = liquidFraction;
    cell.vapour.fraction = vapourFraction;
  }
}
