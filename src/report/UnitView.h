#pragma once
// How tables see units: conversion between internal and shown values with the display tolerance,
// and the names and lookups the table reader and printer need.

#include <string>

#include "base/Units.h"

// internal x factor + offset; a shown value smaller in magnitude than the unit's tolerance is 0.
// Without a unit the value itself.
double shownValue(double internal, const Units* units);
// (typed - offset) / factor; the missing value -DBL_MAX stays missing.
double internalValue(double typed, const Units* units);
// The unit the word names in the list, or null (also for a null list).
const Units* findUnit(const UnitList* list, const std::string& word);
const Units* defaultUnitOf(const UnitList* list);
// The unit's display name ("" for the dimensionless unit or no unit).
std::string unitName(const Units* units);
