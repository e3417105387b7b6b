#pragma once
// The record of one experiment stage, measured or calculated: one field per experiment quantity,
// addressed by the headings of the experiment quantity table and by the per-component columns.
// Suffix 1 is the stage before its removed fluid leaves the cell, suffix 2 after.
//
// Doubles: missing = -DBL_MAX, a failed calculation = +-DBL_MAX. The per-entry vectors hold the
// components first, then the lumps (element count + j for lump j); the per-lump vectors hold the
// lumps only.

#include <cfloat>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "report/Row.h"

class ExptData : public Row {
public:
  // Every double and the stage start missing, so a record read before its table clears it
  // holds no stale number.
  ExptData(int lumpCount, int entryCount);
  ExptData(const ExptData&) = default;
  ExptData& operator=(const ExptData&) = default;
  ~ExptData() override;

  double temperature = -DBL_MAX;
  double pressure = -DBL_MAX;
  double injectedMoles = -DBL_MAX;
  double injectedMolesPerVolume = -DBL_MAX;
  double injectedRelativeMoles = -DBL_MAX;
  double injectedMass = -DBL_MAX;
  double injectedMassPerVolume = -DBL_MAX;
  double injectedRelativeMass = -DBL_MAX;
  double saturationPressure1 = -DBL_MAX;
  double saturationPressure2 = -DBL_MAX;
  double dewPointPressure1 = -DBL_MAX;
  double dewPointPressure2 = -DBL_MAX;
  double vaporPressure1 = -DBL_MAX;
  double vaporPressure2 = -DBL_MAX;
  double convergencePressure1 = -DBL_MAX;
  double convergencePressure2 = -DBL_MAX;
  double saturationTemperature1 = -DBL_MAX;
  double saturationTemperature2 = -DBL_MAX;
  double bubblePointTemperature1 = -DBL_MAX;
  double bubblePointTemperature2 = -DBL_MAX;
  double vaporTemperature1 = -DBL_MAX;
  double vaporTemperature2 = -DBL_MAX;
  double convergenceTemperature1 = -DBL_MAX;
  double convergenceTemperature2 = -DBL_MAX;
  double gor1 = -DBL_MAX;
  double gor2 = -DBL_MAX;
  double ogr1 = -DBL_MAX;
  double ogr2 = -DBL_MAX;
  double cumulativeGor1 = -DBL_MAX;
  double cumulativeGor2 = -DBL_MAX;
  double cumulativeOgr1 = -DBL_MAX;
  double cumulativeOgr2 = -DBL_MAX;
  double moles1 = -DBL_MAX;
  double moles2 = -DBL_MAX;
  double gasMoles1 = -DBL_MAX;
  double gasMoles2 = -DBL_MAX;
  double liquidMoles1 = -DBL_MAX;
  double liquidMoles2 = -DBL_MAX;
  double relativeMoles1 = -DBL_MAX;
  double relativeMoles2 = -DBL_MAX;
  double gasRelativeMoles1 = -DBL_MAX;
  double gasRelativeMoles2 = -DBL_MAX;
  double liquidRelativeMoles1 = -DBL_MAX;
  double liquidRelativeMoles2 = -DBL_MAX;
  double mass1 = -DBL_MAX;
  double mass2 = -DBL_MAX;
  double gasMass1 = -DBL_MAX;
  double gasMass2 = -DBL_MAX;
  double liquidMass1 = -DBL_MAX;
  double liquidMass2 = -DBL_MAX;
  double relativeMass1 = -DBL_MAX;
  double relativeMass2 = -DBL_MAX;
  double gasRelativeMass1 = -DBL_MAX;
  double gasRelativeMass2 = -DBL_MAX;
  double liquidRelativeMass1 = -DBL_MAX;
  double liquidRelativeMass2 = -DBL_MAX;
  double volume1 = -DBL_MAX;
  double volume2 = -DBL_MAX;
  double gasVolume1 = -DBL_MAX;
  double gasVolume2 = -DBL_MAX;
  double liquidVolume1 = -DBL_MAX;
  double liquidVolume2 = -DBL_MAX;
  double relativeVolume1 = -DBL_MAX;
  double relativeVolume2 = -DBL_MAX;
  double gasRelativeVolume1 = -DBL_MAX;
  double gasRelativeVolume2 = -DBL_MAX;
  double liquidRelativeVolume1 = -DBL_MAX;
  double liquidRelativeVolume2 = -DBL_MAX;
  double gasMoleFraction1 = -DBL_MAX;
  double gasMoleFraction2 = -DBL_MAX;
  double liquidMoleFraction1 = -DBL_MAX;
  double liquidMoleFraction2 = -DBL_MAX;
  double gasMassFraction1 = -DBL_MAX;
  double gasMassFraction2 = -DBL_MAX;
  double liquidMassFraction1 = -DBL_MAX;
  double liquidMassFraction2 = -DBL_MAX;
  double gasVolumeFraction1 = -DBL_MAX;
  double gasVolumeFraction2 = -DBL_MAX;
  double liquidVolumeFraction1 = -DBL_MAX;
  double liquidVolumeFraction2 = -DBL_MAX;
  double zFactor1 = -DBL_MAX;
  double zFactor2 = -DBL_MAX;
  double gasZFactor = -DBL_MAX;
  double liquidZFactor = -DBL_MAX;
  double molecularWeight1 = -DBL_MAX;
  double molecularWeight2 = -DBL_MAX;
  double gasMolecularWeight = -DBL_MAX;
  double liquidMolecularWeight = -DBL_MAX;
  double density1 = -DBL_MAX;
  double density2 = -DBL_MAX;
  double gasDensity = -DBL_MAX;
  double liquidDensity = -DBL_MAX;
  double specificVolume1 = -DBL_MAX;
  double specificVolume2 = -DBL_MAX;
  double gasSpecificVolume = -DBL_MAX;
  double liquidSpecificVolume = -DBL_MAX;
  double molarDensity1 = -DBL_MAX;
  double molarDensity2 = -DBL_MAX;
  double gasMolarDensity = -DBL_MAX;
  double liquidMolarDensity = -DBL_MAX;
  double molarVolume1 = -DBL_MAX;
  double molarVolume2 = -DBL_MAX;
  double gasMolarVolume = -DBL_MAX;
  double liquidMolarVolume = -DBL_MAX;
  double viscosity = -DBL_MAX;
  double gasViscosity = -DBL_MAX;
  double liquidViscosity = -DBL_MAX;
  double gasSpecificGravity = -DBL_MAX;
  double liquidSpecificGravity = -DBL_MAX;
  double liquidApiGravity = -DBL_MAX;
  double interfacialTension = -DBL_MAX;
  double removedMoles = -DBL_MAX;
  double removedMolesPerVolume = -DBL_MAX;
  double removedRelativeMoles = -DBL_MAX;
  double removedMass = -DBL_MAX;
  double removedMassPerVolume = -DBL_MAX;
  double removedRelativeMass = -DBL_MAX;
  double stageWeight = -DBL_MAX;
  double depth = -DBL_MAX;
  double injectantMoleFraction = -DBL_MAX;
  double injectantMassFraction = -DBL_MAX;

  // Per entry: components, then lumps.
  std::vector<double> kValues;
  std::vector<double> moleFractions1;
  std::vector<double> moleFractions2;
  std::vector<double> liquidMoleFractions;
  std::vector<double> gasMoleFractions;
  std::vector<double> massFractions1;
  std::vector<double> massFractions2;
  std::vector<double> liquidMassFractions;
  std::vector<double> gasMassFractions;
  // Per lump.
  std::vector<double> lumpMolecularWeights1;
  std::vector<double> lumpMolecularWeights2;
  std::vector<double> liquidLumpMolecularWeights;
  std::vector<double> gasLumpMolecularWeights;

  // Mixture names the stage's fluids are stored under; the segregation experiment's zone.
  std::string fluidZone;
  std::string feedName1;
  std::string feedName2;
  std::string liquidName;
  std::string vaporName;
  std::string nfLiquidName;
  std::string nfVaporName;

  int stage = INT_MIN;
};

// Of searches (each naming its ExptData column-index field), the one whose column comes first
// after cursor in the table, or null when none does: the searches of a stage run in the order
// of the table's columns.
template <class Search, std::size_t N>
const Search* nextSearchByColumn(const Search (&searches)[N], const ExptData& columnIndex,
                                 double cursor) {
  const Search* next = nullptr;
  double nextIndex = DBL_MAX;
  for (const Search& s : searches) {
    const double index = columnIndex.*s.field;
    if (index >= 0 && index > cursor && index < nextIndex) {
      next = &s;
      nextIndex = index;
    }
  }
  return next;
}
