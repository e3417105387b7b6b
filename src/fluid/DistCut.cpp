/*
 * Completes distillation-cut records by deriving a cut's missing molecular weight, boiling point
 * and specific gravity from the ones given. It uses the active SG correlation where one is set and
 * the Twu reference-alkane correlation otherwise, both for the cut itself and for its light end. A
 * name such as C7 supplies a default boiling point from the normal paraffin of that carbon number,
 * lowered by an aromatic shift before the Twu curve is read. mixFrom builds a cut from the
 * weighted members of a characterisation, and cutPrecedes gives the order that sortCuts in the
 * header applies.
 */
#include "fluid/DistCut.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "fluid/Charzation.h"
#include "fluid/FluidConstants.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/TwuCorrelation.h"

namespace {

using fluid::unset;

// Aromatic shift of a single-carbon-number cut: the Jacoby aromatic term and its share.
constexpr double aromaticShiftShare = 0.7;
constexpr double jacobyAromaticBase = 0.2456;
constexpr double jacobyAromaticSlope = 1.77;

// The triple completion: at most this many secant steps on SG from a boiling point alone.
constexpr int tripleIterationLimit = 100;
// Upper end of the SG bracket of that search.
constexpr double tripleSGCeiling = fluid::lnLargestDouble / 10.0;

// Only a positive value counts as given, so unset, zero, negatives and NaN all read as missing.
bool given(double value) { return value > 0.0; }

// e^lnMW when lnMW is in (0, ln of the largest double], else unset.
double weightFromLog(double lnMW) {
  // The upper limit keeps exp from overflowing; lnMW <= 0 would give a weight of 1 or less and is
  // rejected.
  return (lnMW > 0.0 && lnMW <= fluid::lnLargestDouble) ? std::exp(lnMW) : unset;
}

// The Twu reference alkane of molecular weight mw.
bool referenceAlkane(double mw, TwuCorrelation& twu) {
  // A nonpositive mw is rejected before the logarithm is taken.
  return mw > 0.0 && twu.solveFromMW(std::log(mw), 0.0);
}

// Aromatic shift of the cut of molecular weight mw, clipped to [0, 1]; 0 when either SG is
// unavailable.
double aromaticShift(double mw) {
  double sgc = unset;
  if (!computeSGFromMW(sgc, mw)) return 0.0;
  TwuCorrelation twu;
  if (!referenceAlkane(mw, twu)) return 0.0;
  const double sg0 = twu.getSG();
  if (sg0 <= 0.0) return 0.0;
  // Example: for mw = 100 the divisor is 0.2456 - 0.0177 = 0.2279, so an SG gap of 0.02 gives 0.7
  // × 0.02 / 0.2279 ≈ 0.061.
  const double a =
      aromaticShiftShare * (sgc - sg0) / (jacobyAromaticBase - jacobyAromaticSlope / mw);
  // A correlation SG below the alkane's gives a negative value, which clips to no shift.
  return std::clamp(a, 0.0, 1.0);
}

}  // namespace

// The qualified call sets every field through this class's clear, whatever a derived class
// overrides.
DistCut::DistCut() { DistCut::clear(); }

DistCut::~DistCut() = default;

void DistCut::clear() {
  name.assign("");
  fullName.text.clear();
  // sgTemperature and sgPressure become unset too, which the header reads as standard conditions.
  mw = tb = sg = lowerMW = lowerTb = lowerSG = sgTemperature = sgPressure = unset;
}

// Reads a decimal number ([+-]digits[.digits][(e|E)[+-]digits]) from the start of text; stops
// at the first character that cannot continue it. Nothing readable gives 0.
double DistCut::leadingDecimal(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isDigit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  while (isDigit(i)) ++i;
  bool digits = i > mantissaStart;
  if (i < n && text[i] == '.') {
    const std::size_t fraction = i + 1;
    std::size_t k = fraction;
    while (isDigit(k)) ++k;
    // A point counts only beside digits: "5." reads 5, ".5" reads 0.5, and "." alone gives 0.
    if (digits || k > fraction) {
      digits = true;
      i = k;
    }
  }
  if (!digits) return 0.0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
    // An exponent is taken only with at least one digit, so "2e+" reads 2.
    if (isDigit(k)) {
      while (isDigit(k)) ++k;
      i = k;
    }
  }
  const double value = std::strtod(text.substr(0, i).c_str(), nullptr);
  // An overflowing exponent such as "1e999" gives infinity from strtod, which becomes 0.
  return std::isfinite(value) ? value : 0.0;
}

// Example: n = 7 gives 14.02688 × 7 + 2.01588 ≈ 100.204.
double DistCut::paraffinMW(double n) { return fluid::ch2Weight * n + fluid::endHydrogenWeight; }

double DistCut::singleCarbonNumber(const UserWord& word) {
  const std::string& text = word.name();
  if (text.empty() || (text[0] != 'C' && text[0] != 'c')) return 0.0;
  const double n = leadingDecimal(text.substr(1));
  // The number is read after the first character, so "CO2" reads nothing and gives 0, and C3 or
  // lower also gives 0.
  return n > 3.0 ? n : 0.0;
}

double DistCut::scnBoilingPoint(double offset) const {
  const double n = singleCarbonNumber(name);
  if (n <= 0.0) return unset;
  const double mwn = paraffinMW(n);
  // Each unit of aromatic shift lowers the weight by one CH2. Example: C7 with offset
  // halfCh2Weight and no shift reads the alkane of 100.204 - 7.013 ≈ 93.19.
  const double shifted = mwn - offset - fluid::ch2Weight * aromaticShift(mwn);
  TwuCorrelation twu;
  if (!referenceAlkane(shifted, twu)) return unset;
  return twu.getTb();
}

void DistCut::fillMissing() {
  // The carbon-number default applies only when none of the three is given; the triple is then
  // completed from tb alone.
  if (!given(mw) && !given(tb) && !given(sg) && singleCarbonNumber(name) > 0.0) {
    const double t = scnBoilingPoint(0.0);
    if (given(t)) tb = t;
  }
  fillMissingTriple(mw, tb, sg);
}

void DistCut::fillLowerBounds() {
  if (!given(lowerMW) && !given(lowerTb) && !given(lowerSG) && singleCarbonNumber(name) > 0.0) {
    const double t = scnBoilingPoint(fluid::halfCh2Weight);
    if (given(t)) lowerTb = t;
  }
  fillMissingTriple(lowerMW, lowerTb, lowerSG);
}

void DistCut::zeroUnset() {
  // Only the exact unset marker is replaced, so other nonpositive values stay as they are;
  // sgTemperature and sgPressure are left untouched.
  for (double* field : {&mw, &tb, &sg, &lowerMW, &lowerTb, &lowerSG})
    if (*field == unset) *field = 0.0;
}

void DistCut::fillMissingTriple(double& mw, double& tb, double& sg) {
  const int known = given(mw) + given(tb) + given(sg);
  // With none or all three known there is nothing to derive.
  if (known == 0 || known == 3) return;

  // With only Tb known, the code searches for the SG whose Twu molecular weight has that same SG
  // under the MW-to-SG correlation.
  if (known == 1 && given(tb)) {
    TwuCorrelation twu;
    if (twu.setTbSG(tb, 0.0)) {
      const double sgRef = twu.getSG();
      double s = sgRef;
      double lnMW = unset;
      double lo = 0.0;
      double hi = tripleSGCeiling;
      double step = 1.0;
      double previous = 0.0;
      bool failed = false;
      for (int iteration = 0; iteration < tripleIterationLimit; ++iteration) {
        // Each round computes lnMW at the current s, and target is the SG the correlation gives
        // for that weight.
        lnMW = twu.computeLnMW();
        double target = 0.0;
        if (lnMW < 0.0 || lnMW > fluid::lnLargestDouble / 2.0) {
          // When lnMW is out of range the target moves s toward sgRef by halving or doubling, and
          // a failed correlation halves it.
          target = sgRef < s ? 0.5 * s : 2.0 * s;
        } else if (!computeSGFromMW(target, std::exp(lnMW))) {
          target = 0.5 * s;
        }
        const double r = s - target;
        if (std::fabs(r) <= s * fluid::tightTolerance) break;
        // s becomes the new end of the bracket on its own side, and a bracket that closes to a
        // point ends the search as failed.
        if (s < target)
          lo = s;
        else
          hi = s;
        if (lo == hi) {
          failed = true;
          break;
        }
        const double q = previous / r;
        // The first round has previous = 0, so the step is 1. Example: residuals 0.02 then 0.01
        // give q = 2 and step 2, which extrapolates the secant.
        step = q > 1.0 ? step * q / (q - 1.0) : 1.0;
        previous = r;
        const double trial = s - step * r;
        // A trial outside the open bracket is replaced by the bracket's midpoint.
        s = (lo < trial && trial < hi) ? trial : (lo + hi) / 2.0;
        twu.setTbSG(tb, s);
      }
      if (failed) {
        sg = unset;
      } else {
        sg = s;
        const double m = weightFromLog(lnMW);
        if (given(m)) mw = m;
      }
    }
  } else {
    if (known == 1 && given(sg)) {
      double m = unset;
      // With one value known, the other of mw and sg comes from the correlation first, so that the
      // branches below see two.
      if (computeMWFromSG(m, sg)) mw = m;
    } else if (known == 1 && given(mw)) {
      double s = unset;
      if (computeSGFromMW(s, mw)) sg = s;
    }
    TwuCorrelation twu;
    // Neither tb nor mw here means only sg is known and computeMWFromSG failed, so Twu is solved
    // from sg alone.
    if (!given(tb) && !given(mw)) {
      if (twu.solveFromMW(0.0, sg)) {
        tb = twu.getTb();
        const double m = weightFromLog(twu.computeLnMW());
        if (given(m)) mw = m;
      }
    } else if (!given(tb) && given(sg)) {
      if (twu.solveFromMW(std::log(mw), sg)) tb = twu.getTb();
    } else if (!given(tb)) {
      // Only mw is known here because the SG correlation failed, so the reference alkane supplies
      // both tb and sg.
      if (referenceAlkane(mw, twu)) {
        tb = twu.getTb();
        sg = twu.getSG();
      }
    } else if (!given(mw) && given(sg)) {
      if (twu.setTbSG(tb, sg)) {
        const double m = weightFromLog(twu.computeLnMW());
        if (given(m)) mw = m;
      }
    } else if (!given(sg)) {
      if (twu.setTbLnMW(std::log(mw), tb)) sg = twu.getSG();
    }
  }

  // Any result the correlations left nonpositive is normalised back to unset.
  for (double* value : {&mw, &tb, &sg})
    if (!given(*value)) *value = unset;
}

void DistCut::mixFrom(const Charzation& source, const std::vector<double>& amounts) {
  // Only components both counted by source and having an amount take part.
  const int members = std::min<int>(source.count, static_cast<int>(amounts.size()));
  auto isMember = [&](int i) { return amounts[i] > 0.0; };
  bool anyMember = false;
  for (int i = 0; i < members; ++i) anyMember = anyMember || isMember(i);

  // The light end is the lightest member's; unknown when any member's is unknown.
  auto smallest = [&](double& field, double DistCut::* member) {
    if (field != unset) return;
    if (!anyMember) {
      // With no member at all, the light end becomes DBL_MAX rather than staying unset.
      field = DBL_MAX;
      return;
    }
    double least = DBL_MAX;
    for (int i = 0; i < members; ++i) {
      if (!isMember(i)) continue;
      const double value = source.components[i].*member;
      // One member with an unknown value leaves the whole field unset.
      if (value <= 0.0) return;
      least = std::min(least, value);
    }
    field = least;
  };
  smallest(lowerMW, &DistCut::lowerMW);
  smallest(lowerTb, &DistCut::lowerTb);
  smallest(lowerSG, &DistCut::lowerSG);

  auto weighted = [&](double& field, double DistCut::* member) {
    if (field != unset) return;
    double sum = 0.0;
    for (int i = 0; i < members; ++i) {
      if (!isMember(i)) continue;
      const double value = source.components[i].*member;
      if (value <= 0.0) return;
      sum += amounts[i] * value;
    }
    // Amounts are not normalised. Example: 0.25 of MW 100 and 0.75 of MW 200 give 175; with no
    // member the field becomes 0.
    field = sum;
  };
  weighted(mw, &DistCut::mw);
  weighted(tb, &DistCut::tb);

  // Volumes add: SG of the mixture from the members' masses and volumes.
  if (sg == unset && mw > 0.0) {
    double volume = 0.0;
    for (int i = 0; i < members; ++i) {
      if (!isMember(i)) continue;
      const Compnent& c = source.components[i];
      if (c.mw <= 0.0 || c.sg <= 0.0) return;
      volume += amounts[i] * c.mw / c.sg;
    }
    // Example: halves of (MW 100, SG 0.7) and (MW 200, SG 0.8) give a volume of 71.43 + 125 =
    // 196.43, so 150 / 196.43 ≈ 0.764.
    if (volume > 0.0) sg = mw / volume;
  }
}

bool computeSGFromMW(double& sg, double mw) {
  double value = unset;
  // The active correlation is tried first and the Twu alkane only when it is absent or fails.
  if (activeSGCorrelation && activeSGCorrelation->computeSG(value, nullptr, mw)) {
    sg = value;
    return true;
  }
  if (mw <= 0.0) return false;
  TwuCorrelation twu;
  if (!twu.solveFromMW(std::log(mw), 0.0)) return false;
  value = twu.getSG();
  if (value <= 0.0) return false;
  sg = value;
  return true;
}

bool computeMWFromSG(double& mw, double sg) {
  double value = unset;
  if (activeSGCorrelation && activeSGCorrelation->computeMW(value, nullptr, sg)) {
    mw = value;
    return true;
  }
  TwuCorrelation twu;
  if (!twu.solveFromMW(0.0, sg)) return false;
  const double lnMW = twu.computeLnMW();
  if (lnMW <= 0.0 || lnMW > fluid::lnLargestDouble) return false;
  value = std::exp(lnMW);
  // A weight outside (0, ln largest] in log, or not above 1, counts as failure.
  if (value <= 1.0) return false;
  mw = value;
  return true;
}

bool cutPrecedes(double lowerA, double mwA, double lowerB, double mwB) {
  const bool la = given(lowerA), lb = given(lowerB), ma = given(mwA), mb = given(mwB);
  if (la && lb) return (lowerA == lowerB && ma && mb) ? mwA < mwB : lowerA < lowerB;
  // Only a has a light end: its MW is compared with b's MW, or its light end with b's MW when a's
  // MW is unknown.
  if (la) return ma ? mwA < mwB : lowerA < mwB;
  if (lb) {
    // A cut with nothing known precedes any cut that has only a light end.
    if (!ma) return true;
    // If b's MW is unknown, a's MW is compared with b's light end, and a tie puts a first.
    if (!mb) return mwA <= lowerB;
    return mwA < mwB;
  }
  return mwA < mwB;
}
