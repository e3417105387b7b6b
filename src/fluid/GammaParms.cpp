/*
 * Keeps the run's single parameter set. setParameter and fix move the current value, starting
 * value and bounds together, setParameter clamping each to its parameter's limits; restore copies
 * a stored set back.
 */
#include "fluid/GammaParms.h"

#include <algorithm>

GammaParms gammaParms;

const char* const gammaParmNames[GammaParms::count] = {"Shape", "Average", "Bound", "Origin"};
const char* const gammaParmLowerNames[GammaParms::count] = {"shape", "average", "bound",
                                                            "origin"};

double GammaParms::limit(int index, double value) {
  return std::clamp(value, lowerLimits[index], upperLimits[index]);
}

void GammaParms::resetBounds() {
  initialValues = defaultValues;
  lowerBounds = defaultLowerBounds;
  upperBounds = defaultUpperBounds;
}

void GammaParms::setParameter(int index, double value, double bound1, double bound2) {
  values[index] = initialValues[index] = limit(index, value);
  // Bounds come from the unclamped three and are then clamped: setParameter(0, 2, 0.5, 4000) gives
  // bounds 0.5 and 1000.
  lowerBounds[index] = limit(index, std::min({value, bound1, bound2}));
  upperBounds[index] = limit(index, std::max({value, bound1, bound2}));
}

void GammaParms::fix(int index) {
  initialValues[index] = lowerBounds[index] = upperBounds[index] = values[index];
}

void GammaParms::store(const std::string& name) { storedSets[name] = values; }

bool GammaParms::restore(const std::string& name, int index) {
  auto found = storedSets.find(name);
  if (found == storedSets.end()) return false;
  if (index >= 0 && index < count) {
    values[index] = initialValues[index] = lowerBounds[index] = upperBounds[index] =
        found->second[index];
  } else {
    // Starting values and bounds keep what they held.
    values = found->second;
  }
  return true;
}
