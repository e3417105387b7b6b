/*
 * Null-tolerant helpers for table code: with no unit a value passes through unchanged, and with no
 * unit list every lookup yields null.
 */
#include "report/UnitView.h"

double shownValue(double internal, const Units* units) {
  return units ? units->toShown(internal) : internal;
}

double internalValue(double typed, const Units* units) {
  return units ? units->toInternal(typed) : typed;
}

const Units* findUnit(const UnitList* list, const std::string& word) {
  return list ? list->find(word) : nullptr;
}

const Units* defaultUnitOf(const UnitList* list) { return list ? list->defaultUnit() : nullptr; }

std::string unitName(const Units* units) {
  if (!units) return "";
  // A null name from nameFitting becomes an empty string.
  const char* name = units->nameFitting(0);
  return name ? name : "";
}
