#pragma once
// A distillation cut: a petroleum fraction known by what a laboratory measures for it, molecular
// weight, normal boiling point and specific gravity, and the same three at its light end.
// Doubles hold fluid::unset (the most negative double) when missing, and most operations treat
// any value <= 0 as not given. Internal units: kg/kmol, K, Pa.

#include <string>
#include <vector>

#include "input/Keyword.h"
#include "report/Quote.h"
#include "report/Row.h"

class Charzation;

class DistCut : public Row {
public:
  DistCut();
  DistCut(const DistCut&) = default;
  DistCut& operator=(const DistCut&) = default;
  ~DistCut() override;

  // Empties both names and unsets every double.
  virtual void clear();
  // Fills the unset properties from the components of source with a positive amount, weighted
  // by amounts (one per component of source).
  virtual void mixFrom(const Charzation& source, const std::vector<double>& amounts);
  // Single-carbon-number default of the light end, then completes (lowerMW, lowerTb, lowerSG).
  virtual void fillLowerBounds();
  // Single-carbon-number default of tb, then completes (mw, tb, sg).
  virtual void fillMissing();
  // Unset cut properties become 0, so calculations see zeros where tables show empty cells.
  virtual void zeroUnset();

  // Completes a triple from whichever members are positive; the rest end unset.
  static void fillMissingTriple(double& mw, double& tb, double& sg);
  // Single-carbon-number index of a name such as C7, c10, C7+ or C10.5; 0 when the name is no
  // such cut (C3, CO2, N-C7).
  static double singleCarbonNumber(const UserWord& name);
  // The decimal number ([+-]digits[.digits][e[+-]digits]) at the start of text, read up to the
  // first character that cannot continue it; 0 when none. Hexadecimal, "inf" and "nan" are not
  // numbers here.
  static double leadingDecimal(const std::string& text);
  // Molecular weight of the normal paraffin with n carbons [kg/kmol].
  static double paraffinMW(double n);

  UserWord name;       // at most 9 characters kept; empty when not given
  Quote fullName;      // empty = missing
  double mw;           // [kg/kmol]
  double tb;           // normal boiling point [K]
  double sg;           // specific gravity
  double lowerMW;      // [kg/kmol] at the light end
  double lowerTb;      // [K]
  double lowerSG;
  double sgTemperature;  // [K] at which sg holds; unset = standard temperature
  double sgPressure;     // [Pa] at which sg holds; negative or unset = standard pressure

protected:
  // Single-carbon-number boiling point at the light-end offset (0 for the cut itself).
  double scnBoilingPoint(double offset) const;
};

// SG at a molecular weight: the active correlation, else the Twu reference alkane. False (sg
// untouched) when neither gives a value.
bool computeSGFromMW(double& sg, double mw);
// The inverse: the active correlation, else the reference alkane of that SG.
bool computeMWFromSG(double& mw, double sg);

// Does cut a come before cut b? L = lower MW, M = MW; a value <= 0 counts as not known.
bool cutPrecedes(double lowerA, double mwA, double lowerB, double mwB);

// Orders items by cutPrecedes, stably. That rule is not a strict weak ordering when known and
// unknown bounds mix, which makes std::sort undefined; this insertion sort moves an item only
// past items it precedes, so it is defined for any rule and equals a stable sort wherever the
// rule is a consistent order. Every caller that sorts cuts uses this one ordering.
// lower(item) and mw(item) give an item's lower MW and MW.
template <class Item, class LowerOf, class MWOf>
void sortCuts(std::vector<Item>& items, LowerOf lower, MWOf mw) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    Item moving = items[i];
    std::size_t j = i;
    while (j > 0 && cutPrecedes(lower(moving), mw(moving), lower(items[j - 1]), mw(items[j - 1]))) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = moving;
  }
}
