/*
 * Keeps each component's moles and mass in one shared block, with both totals kept in step through
 * each component's MW, and moves fluid by setting, adding, scaling, clipping or normalising those
 * arrays. When two tanks have different characterisations, the operation converts a copy of the
 * source with convertTo, so the source itself is never changed. convertTo maps target components
 * to source components or lumps by name. When the run's gamma split names exist in both
 * characterisations, it also spreads the source's heavy end over the target's heavy components
 * through a gamma distribution. Whether moles or masses are carried depends on conserveMass.
 */
#include "fluid/Tank.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/Messages.h"
#include "fluid/DistCut.h"
#include "fluid/GammaDis.h"
#include "fluid/GammaParms.h"

// Nonzero makes mass the basis that convertTo copies and splits; zero makes it moles.
unsigned char conserveMass = 0;

namespace {

// Totals this close to 1 or 100 are fractions or percentages that only missed by rounding.
constexpr double fractionSnap = 4.440892098500626e-16;
constexpr double percentSnap = 4.440892098500626e-14;

// A zero or NaN MW cannot turn a mass into moles; the mass setters throw BadMW on it.
bool lacksMW(double mw) { return mw == 0 || std::isnan(mw); }

// Returns exactly 1 or 100 when total lies within the snap of either; otherwise total is
// unchanged. For example, 0.9999999999999998 is 2.2e-16 from 1, which is inside fractionSnap, so
// it becomes 1.
double snapTotal(double total) {
  if (std::fabs(total - 1) <= fractionSnap) return 1;
  if (std::fabs(total - 100) <= percentSnap) return 100;
  return total;
}

// Sum of weight x amount over the components of source that count; a lump may carry fewer
// weights than the characterisation has components.
double lumpAmount(const Lump& lump, const double* amounts, int count,
                  const std::vector<bool>* heavy) {
  double sum = 0;
  // Only the first min(count, weights) components are weighed: components beyond the lump's
  // weights add nothing, and weights beyond count are ignored.
  const int n = std::min(count, static_cast<int>(lump.weights.size()));
  for (int k = 0; k < n; ++k)
    if (!heavy || !(*heavy)[k]) sum += lump.weights[k] * amounts[k];
  return sum;
}

// Which components belong to the heavy end starting at component first: the components from
// first on, in cut order, from first's place in that order. ordered receives the heavy ones in
// that order.
std::vector<bool> heavyPart(const Charzation& c, int first, std::vector<int>& ordered) {
  // Only components from first onwards are sorted, so a lighter-indexed component never joins the
  // heavy end, whatever its MW.
  std::vector<int> tail;
  for (int i = first; i < c.count; ++i) tail.push_back(i);
  sortCuts(
      tail, [&](int i) { return c.components[i].lowerMW; },
      [&](int i) { return c.components[i].mw; });
  std::vector<bool> heavy(static_cast<std::size_t>(c.count), false);
  ordered.clear();
  // Components that sort ahead of first are skipped. For example, first 5 with sorted tail [7, 5,
  // 6] gives heavy {5, 6} and ordered [5, 6], and 7 stays light.
  bool reached = false;
  for (int i : tail) {
    reached = reached || i == first;
    if (!reached) continue;
    heavy[i] = true;
    ordered.push_back(i);
  }
  return heavy;
}

// Message for UnconvertedTank: the header line, then every gamma parameter as "(name = value, name
// = value, ...)" in index order.
std::string invalidGammaReason() {
  std::ostringstream text;
  text << "invalid Gamma parameters\n";
  for (int i = 0; i < GammaParms::count; ++i)
    text << (i ? ", " : "(") << gammaParmLowerNames[i] << " = " << gammaParms.values[i];
  text << ")";
  return text.str();
}

}  // namespace

// For example, tank "Feed" with an empty subject, source characterisation "A", an unnamed target
// and reason "x" gives: The "Feed" mixture could not be converted from its "A" characterization, a
// line break, then "to the current characterization because of x".
std::string& UnconvertedTank::describe(std::string& out, const Tank& tank,
                                       const std::string& subject, const Charzation& target,
                                       const std::string& reason) {
  out = subject.empty() ? "The \"" + tank.name + "\" mixture" : subject;
  out += " could not be converted from its ";
  if (tank.charzation && !tank.charzation->name.empty())
    out += "\"" + tank.charzation->name + "\" ";
  out += "characterization\nto the ";
  out += target.name.empty() ? std::string("current ") : "\"" + target.name + "\" ";
  out += "characterization";
  if (!reason.empty()) out += " because of " + reason;
  return out;
}

// Exact capacity allocates exactly count pairs; clear then zeroes them.
Tank::Tank(const std::string& tankName, Charzation* charz) : name(tankName) {
  bind(charz, true);
  clear();
}

// Allocates exactly 2 count doubles; with count 0 the pointers stay null and the copies copy
// nothing.
Tank::Tank(const Tank& src) : name(src.name), charzation(src.charzation), count(src.count) {
  if (count > 0) {
    block.reset(new double[2 * static_cast<std::size_t>(count)]);
    moles = block.get();
    masses = moles + count;
  }
  std::copy(src.moles, src.moles + count, moles);
  std::copy(src.masses, src.masses + count, masses);
  totalMoles = src.totalMoles;
  totalMass = src.totalMass;
}

Tank& Tank::operator=(const Tank& src) {
  if (&src == this) return *this;
  charzation = src.charzation;
  // capacity() is masses - moles, the count the block was last sized for. A smaller src reuses the
  // block, and masses keeps its old offset; count alone shrinks.
  if (capacity() < src.count) {
    block.reset(new double[2 * static_cast<std::size_t>(src.count)]);
    moles = block.get();
    masses = moles + src.count;
  }
  count = src.count;
  std::copy(src.moles, src.moles + count, moles);
  std::copy(src.masses, src.masses + count, masses);
  totalMoles = src.totalMoles;
  totalMass = src.totalMass;
  return *this;
}

Tank::~Tank() = default;

// With exactCapacity false, a block already large enough is kept, so rebinding to an equal or
// smaller characterisation does not allocate. True always reallocates to count, or frees the block
// at zero. Contents are not cleared here.
void Tank::bind(Charzation* charz, bool exactCapacity) {
  charzation = charz;
  count = charz ? charz->count : 0;
  if (!exactCapacity && count <= capacity()) return;
  if (count == 0) {
    block.reset();
    moles = masses = nullptr;
    return;
  }
  block.reset(new double[2 * static_cast<std::size_t>(count)]);
  moles = block.get();
  masses = moles + count;
}

void Tank::reset(Charzation* charz) {
  bind(charz, false);
  clear();
}

void Tank::clear() {
  std::fill(moles, moles + count, 0.0);
  std::fill(masses, masses + count, 0.0);
  totalMoles = totalMass = 0;
}

void Tank::checkIndex(int i) const {
  if (i < 0 || i >= count) throw BadComponent();
}

// Totals move by the change rather than being re-summed. For example, moles[i] going from 2 to 5
// adds 3 to totalMoles.
void Tank::setAmounts(int i, double n, double m) {
  totalMoles += n - moles[i];
  totalMass += m - masses[i];
  moles[i] = n;
  masses[i] = m;
}

void Tank::addAmounts(int i, double n, double m) {
  moles[i] += n;
  masses[i] += m;
  totalMoles += n;
  totalMass += m;
}

void Tank::convertTo(Charzation* target) {
  Charzation* source = charzation;
  // With either side missing there is nothing to map: the tank is rebound to target (possibly
  // null) and emptied.
  if (!source || !target) {
    reset(target);
    return;
  }
  if (target == source) return;

  const Charzation& S = *source;
  const Charzation& T = *target;
  const double* basis = conserveMass ? masses : moles;
  // Indexed by target component and starting at 0, so a target component that nothing matches ends
  // up empty.
  std::vector<double> amounts(static_cast<std::size_t>(T.count), 0.0);

  // An unset split name, or one not found in its characterisation, gives -1; both indices must be
  // found for the heavy-end split.
  const int from = gammaParms.splitFrom.empty() ? -1 : S.findComponent(gammaParms.splitFrom);
  const int into = gammaParms.splitInto.empty() ? -1 : T.findComponent(gammaParms.splitInto);

  if (from >= 0 && into >= 0) {
    std::vector<int> heavyS, heavyT;
    const std::vector<bool> isHeavyS = heavyPart(S, from, heavyS);
    const std::vector<bool> isHeavyT = heavyPart(T, into, heavyT);

    // Both totals are summed whatever the basis, because their ratio is the heavy end's mean MW
    // used for the gamma average.
    double heavyMoles = 0, heavyMass = 0;
    for (int i : heavyS) {
      heavyMoles += moles[i];
      heavyMass += masses[i];
    }

    // With no heavy moles, the target's heavy components stay at zero.
    if (heavyMoles > 0) {
      const GammaParms::Values& v = gammaParms.values;
      // v[2] above 1 is an absolute bound; otherwise it multiplies the first heavy source
      // component's MW. For example, 0.9 with MW 100 gives 90. v[1] below the bound multiplies the
      // heavy mean MW. v[3] at or below 1 is a fraction of the bound: 0.5 gives origin 45.
      const double bound = v[2] > 1 ? v[2] : v[2] * S.components[from].mw;
      const double average = v[1] < bound ? v[1] * heavyMass / heavyMoles : v[1];
      const double origin = v[3] > 1 ? v[3] : v[3] * bound;

      const std::size_t m = heavyT.size();
      std::vector<double> lowerMWs(m), fractions(m), MWs(m);
      for (std::size_t k = 0; k < m; ++k) {
        const Compnent& c = T.components[heavyT[k]];
        lowerMWs[k] = c.lowerMW;
        // A heavy target component after the first that has no positive lowerMW takes the midpoint
        // of its MW and the previous one's. For example, 200 and 300 give 250.
        if (k > 0 && !(c.lowerMW > 0))
          lowerMWs[k] = (T.components[heavyT[k - 1]].mw + c.mw) * 0.5;
      }
      // The split's own warnings are no concern of a conversion.
      ErrorList scratch;
      // Nothing in the tank has been touched yet, so converting BadGamma to UnconvertedTank here
      // leaves the tank as it was.
      try {
        GammaDis dis(&scratch, v[0], average, bound, origin);
        dis.split(lowerMWs.data(), fractions.data(), MWs.data(), static_cast<int>(m), &scratch);
      } catch (const BadGamma&) {
        throw UnconvertedTank(invalidGammaReason());
      }

      double sum = 0;
      // Shares are fractions on a mole basis and fraction × MW on a mass basis. They are rescaled
      // so the heavy targets receive exactly the source's heavy total. For example, fractions 0.6
      // and 0.4 with 10 moles give 6 and 4. A zero sum leaves them empty.
      for (std::size_t k = 0; k < m; ++k) sum += conserveMass ? fractions[k] * MWs[k] : fractions[k];
      if (sum != 0) {
        const double total = conserveMass ? heavyMass : heavyMoles;
        for (std::size_t k = 0; k < m; ++k) {
          const double share = conserveMass ? fractions[k] * MWs[k] : fractions[k];
          amounts[heavyT[k]] = share * total / sum;
        }
      }
    }

    // Light target components are matched by name. A name that finds a heavy source component is
    // skipped, because its amount already went through the split. Lumps leave heavy source
    // components out.
    for (int j = 0; j < T.count; ++j) {
      if (isHeavyT[j]) continue;
      const UserWord& word = T.components[j].name;
      if (word.empty()) continue;
      // A component of that name takes precedence over a lump of that name.
      const int k = S.findComponent(word.matchForm());
      if (k >= 0) {
        if (!isHeavyS[k]) amounts[j] = basis[k];
      } else if (PtrTo<Lump const> lump = S.findLump(word.matchForm())) {
        amounts[j] = lumpAmount(*lump, basis, S.count, &isHeavyS);
      }
    }
  } else {
    // Without a split, every target component is matched by name, and lumps weigh all source
    // components. Source amounts that no target name reaches are dropped, so totals can shrink.
    for (int j = 0; j < T.count; ++j) {
      const UserWord& word = T.components[j].name;
      if (word.empty()) continue;
      const int k = S.findComponent(word.matchForm());
      if (k >= 0)
        amounts[j] = basis[k];
      else if (PtrTo<Lump const> lump = S.findLump(word.matchForm()))
        amounts[j] = lumpAmount(*lump, basis, S.count, nullptr);
    }
  }

  // Filled aside, so that a component without MW leaves this tank as it was.
  Tank converted(std::string(), target);
  // setMasses throws BadMW before the assignment below; setMoles raises no error and takes masses
  // from each MW.
  if (conserveMass)
    converted.setMasses(amounts.data(), 1);
  else
    converted.setMoles(amounts.data(), 1);
  *this = converted;
}

// Totals are rebuilt from scratch; each mass is moles × MW, so a zero MW gives zero mass.
void Tank::setMoles(const double* values, double factor) {
  totalMoles = totalMass = 0;
  for (int i = 0; i < count; ++i) {
    moles[i] = factor * values[i];
    masses[i] = moles[i] * componentMW(i);
    totalMoles += moles[i];
    totalMass += masses[i];
  }
}

void Tank::setMasses(const double* values, double factor) {
  totalMoles = totalMass = 0;
  for (int i = 0; i < count; ++i) {
    const double mw = componentMW(i);
    // MW is checked before component i is written, so later components keep their old values.
    if (lacksMW(mw)) throw BadMW(i);
    masses[i] = factor * values[i];
    moles[i] = masses[i] / mw;
    totalMoles += moles[i];
    totalMass += masses[i];
  }
}

void Tank::addMoleVector(const double* values, double factor) {
  // A zero factor returns at once and leaves the arrays untouched.
  if (factor == 0) return;
  for (int i = 0; i < count; ++i) {
    const double n = factor * values[i];
    addAmounts(i, n, n * componentMW(i));
  }
}

void Tank::scale(double factor) {
  for (int i = 0; i < count; ++i) {
    moles[i] *= factor;
    masses[i] *= factor;
  }
  totalMoles *= factor;
  totalMass *= factor;
}

// out is resized to count, so any earlier content beyond it is discarded.
void Tank::copyScaledMoles(std::vector<double>& out, double factor) const {
  out.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out[i] = moles[i] * factor;
}

void Tank::setComponentMoles(int i, double n) {
  checkIndex(i);
  setAmounts(i, n, n * componentMW(i));
}

void Tank::setComponentMass(int i, double m) {
  checkIndex(i);
  const double mw = componentMW(i);
  if (lacksMW(mw)) throw BadMW(i);
  setAmounts(i, m / mw, m);
}

void Tank::addComponentMoles(int i, double n) {
  checkIndex(i);
  if (n == 0) return;
  addAmounts(i, n, n * componentMW(i));
}

void Tank::addComponentMass(int i, double m) {
  checkIndex(i);
  if (m == 0) return;
  const double mw = componentMW(i);
  if (lacksMW(mw)) throw BadMW(i);
  addAmounts(i, m / mw, m);
}

// Converting a copy binds it to this characterisation, so the recursive call takes the direct
// branch. Totals are factor × src totals rather than re-summed.
void Tank::assignScaled(const Tank& src, double factor) {
  if (src.charzation != charzation) {
    Tank converted(src);
    converted.convertTo(charzation);
    assignScaled(converted, factor);
    return;
  }
  const double n = src.totalMoles * factor, m = src.totalMass * factor;
  for (int i = 0; i < count; ++i) {
    moles[i] = factor * src.moles[i];
    masses[i] = factor * src.masses[i];
  }
  totalMoles = n;
  totalMass = m;
}

void Tank::assignMoles(const Tank& src, double n) {
  // An empty source throws before any conversion. The converted copy is checked again because
  // conversion can drop everything. For example, 4 moles scaled to n = 10 uses factor 2.5.
  if (src.totalMoles == 0) throw BadTank();
  if (src.charzation == charzation) {
    assignScaled(src, n / src.totalMoles);
    return;
  }
  // Scaled after conversion, so that the result holds n moles even when the conversion drops
  // components.
  Tank converted(src);
  converted.convertTo(charzation);
  if (converted.totalMoles == 0) throw BadTank();
  assignScaled(converted, n / converted.totalMoles);
}

void Tank::assignMass(const Tank& src, double m) {
  // Same checks as assignMoles, on the mass totals.
  if (src.totalMass == 0) throw BadTank();
  if (src.charzation == charzation) {
    assignScaled(src, m / src.totalMass);
    return;
  }
  Tank converted(src);
  converted.convertTo(charzation);
  if (converted.totalMass == 0) throw BadTank();
  assignScaled(converted, m / converted.totalMass);
}

// Requires src to share this characterisation, hence the same count and layout; totals grow by
// factor × src totals.
void Tank::addScaledSameCharacterization(const Tank& src, double factor) {
  const double n = src.totalMoles * factor, m = src.totalMass * factor;
  for (int i = 0; i < count; ++i) {
    moles[i] += factor * src.moles[i];
    masses[i] += factor * src.masses[i];
  }
  totalMoles += n;
  totalMass += m;
}

void Tank::addScaled(const Tank& src, double factor) {
  // A zero factor returns before any conversion, so no conversion failure can arise.
  if (factor == 0) return;
  if (src.charzation == charzation) {
    addScaledSameCharacterization(src, factor);
    return;
  }
  Tank converted(src);
  converted.convertTo(charzation);
  addScaledSameCharacterization(converted, factor);
}

void Tank::addMoles(const Tank& src, double n) {
  // n = 0 returns before the empty-source check, so adding nothing from an empty tank does not
  // throw.
  if (n == 0) return;
  if (src.charzation == charzation) {
    if (src.totalMoles == 0) throw BadTank();
    addScaledSameCharacterization(src, n / src.totalMoles);
    return;
  }
  Tank converted(src);
  converted.convertTo(charzation);
  if (converted.totalMoles == 0) throw BadTank();
  addScaledSameCharacterization(converted, n / converted.totalMoles);
}

void Tank::addMass(const Tank& src, double m) {
  // Same order as addMoles: m = 0 returns first, and an empty source or empty converted copy
  // throws BadTank.
  if (m == 0) return;
  if (src.charzation == charzation) {
    if (src.totalMass == 0) throw BadTank();
    addScaledSameCharacterization(src, m / src.totalMass);
    return;
  }
  Tank converted(src);
  converted.convertTo(charzation);
  if (converted.totalMass == 0) throw BadTank();
  addScaledSameCharacterization(converted, m / converted.totalMass);
}

// Moles and masses are clipped independently, and totals are summed after clipping. For example,
// moles [0.5, 0.6, -0.1] with tol 0.01 remove 0.1, and 0.1 exceeds 0.011 of the new total 1.1, so
// the result is true.
bool Tank::clipNegatives(double tol) {
  totalMoles = totalMass = 0;
  double removedMoles = 0, removedMass = 0;
  for (int i = 0; i < count; ++i) {
    if (moles[i] < 0) {
      removedMoles -= moles[i];
      moles[i] = 0;
    }
    if (masses[i] < 0) {
      removedMass -= masses[i];
      masses[i] = 0;
    }
    totalMoles += moles[i];
    totalMass += masses[i];
  }
  totalMoles = snapTotal(totalMoles);
  totalMass = snapTotal(totalMass);
  return removedMass > tol * totalMass || removedMoles > tol * totalMoles;
}

bool Tank::normalizeMoles(double tol) {
  // Judged on the incoming totals, before scaling; the percentage test widens tol by 100. For
  // example, totalMoles 100.0001 with tol 1e-5 is within 1e-3 of 100, so the result is false.
  const bool neitherFractionsNorPercent =
      std::fabs(totalMoles - 1) > tol && std::fabs(totalMass - 1) > tol &&
      std::fabs(totalMoles - 100) > 100 * tol && std::fabs(totalMass - 100) > 100 * tol;
  if (totalMoles == 0 || std::isnan(totalMoles)) throw BadTank();
  // An exact 1 is left alone, so the arrays and the mass total are not touched.
  if (totalMoles == 1) return neitherFractionsNorPercent;
  const double factor = 1 / totalMoles;
  for (int i = 0; i < count; ++i) {
    moles[i] *= factor;
    masses[i] *= factor;
  }
  totalMoles = 1;
  totalMass *= factor;
  return neitherFractionsNorPercent;
}

bool Tank::hasTwoComponents() const {
  // Relative to the total moles; with a zero total, any strictly positive amount counts. The loop
  // stops at the second present component.
  const double threshold = presenceThreshold * totalMoles;
  int present = 0;
  for (int i = 0; i < count; ++i)
    if (moles[i] > threshold && ++present >= 2) return true;
  return false;
}
