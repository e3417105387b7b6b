#pragma once
// The run's gamma-distribution parameters: the current Shape, Average, Bound and Origin, the
// starting values and bounds a gamma fit uses, named stored copies of the current values, and the
// two component names a plus-fraction split connects. How Average, Bound and Origin are read (as
// molecular weights or as multipliers of a reference MW) is each user's rule; this only keeps
// the numbers. Vectors are indexed 0 Shape, 1 Average, 2 Bound, 3 Origin.

#include <array>
#include <map>
#include <string>

#include "input/Keyword.h"

class GammaParms {
public:
  static constexpr int count = 4;
  using Values = std::array<double, count>;

  static constexpr Values defaultValues = {1, 1, 0.95, 1};
  static constexpr Values defaultLowerBounds = {0.2, 0.5, 0.9, 1};
  static constexpr Values defaultUpperBounds = {5, 1.5, 1, 1};
  // What any value is clamped to, when read and when set.
  static constexpr Values lowerLimits = {0.001, 0, 0, 0};
  static constexpr Values upperLimits = {1000, 1e12, 1e6, 1};

  // value clamped to the limits of parameter index.
  static double limit(int index, double value);

  // Starting values and bounds back to their defaults; the current values stay.
  void resetBounds();
  // Current and starting value := value; bounds := the smallest and largest of the three; all
  // clamped to the parameter's limits.
  void setParameter(int index, double value, double bound1, double bound2);
  // Starting value and both bounds := the current value.
  void fix(int index);
  // Copies the four current values under name (replacing a set of that name).
  void store(const std::string& name);
  // False when nothing is stored under name. Index 0..3 restores that parameter and fixes it
  // there; any other index restores all four current values, bounds untouched.
  bool restore(const std::string& name, int index);

  std::string splitFrom;  // it and every heavier component are split ...
  std::string splitInto;  // ... into it and every heavier one; empty: no split
  std::map<std::string, Values, KeywordLess> storedSets;
  Values values = defaultValues;
  Values initialValues = defaultValues;
  Values lowerBounds = defaultLowerBounds;
  Values upperBounds = defaultUpperBounds;
};

// The one set of the run. A GAMMA command's reset replaces it with a default set.
extern GammaParms gammaParms;

// "Shape", "Average", "Bound", "Origin": the GAMMA report.
extern const char* const gammaParmNames[GammaParms::count];
// "shape", "average", "bound", "origin": messages that list the four values.
extern const char* const gammaParmLowerNames[GammaParms::count];
