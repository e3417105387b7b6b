// The stage records of the expansion and depletion experiments: the cell's fluid at the stage's
// equilibrium, and what is left after the removal.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "eos/PVTCell.h"
#include "experiments/PVTzEXPA.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "fluid/Tension.h"
#include "fluid/Viscometer.h"
#include "surface/Collector.h"
#include "workspace/EOSLab.h"

namespace {

// The value stored where a ratio has no defined result; ratio returns it instead of dividing.
constexpr double failed = DBL_MAX;
// The reference density of water for specific gravities [kg/m3].
constexpr double waterDensity = 999.024;
// The molecular weight of air for gas specific gravities [kg/kmol].
constexpr double airMolecularWeight = 28.964;

// A column index counts as present when it is zero or positive; a negative index leaves the column
// out.
bool has(double index) { return index >= 0; }

// An entry past the end of a short index vector counts as absent, so the lookup never reads beyond
// the vector.
bool hasEntry(const std::vector<double>& index, std::size_t e) {
  return e < index.size() && has(index[e]);
}

// The caller decides whether the denominator is usable. For example, ratio(bV, bL * vL, bL > 0)
// gives failed for a stage without liquid instead of dividing by zero.
double ratio(double numerator, double denominator, bool defined) {
  return defined ? numerator / denominator : failed;
}

// The lump's moles and mass in the fluid.
void lumpAmounts(const Lump& lump, const Tank& fluid, double& moles, double& mass) {
  if (static_cast<int>(lump.weights.size()) != fluid.count) throw BadLump(lump.name);
  moles = 0;
  mass = 0;
  for (int i = 0; i < fluid.count; ++i) {
    moles += lump.weights[static_cast<std::size_t>(i)] * fluid.moles[i];
    mass += lump.weights[static_cast<std::size_t>(i)] * fluid.masses[i];
  }
}

// The lump entries of a fluid: mole entry, mass fraction, molecular weight.
void lumpEntries(const Lump& lump, const Tank& fluid, double& moleEntry, double& massEntry,
                 double& mw) {
  double moles = 0, mass = 0;
  lumpAmounts(lump, fluid, moles, mass);
  moleEntry = moles;
  // The mole entry stays as summed, while the mass is normalised by the fluid's total mass into a
  // mass fraction.
  massEntry = mass / fluid.totalMass;
  // A lump with no moles in this fluid has no molecular weight and gets failed.
  mw = ratio(mass, moles, moles != 0);
}

// Moles are copied as they are and masses are divided by the total mass. Both output vectors must
// already hold at least count entries, because nothing is resized.
void componentFractions(const Tank& fluid, std::vector<double>& moles,
                        std::vector<double>& masses) {
  for (int i = 0; i < fluid.count; ++i) {
    moles[static_cast<std::size_t>(i)] = fluid.moles[i];
    masses[static_cast<std::size_t>(i)] = fluid.masses[i] / fluid.totalMass;
  }
}

}  // namespace

void PVTzEXPA::recordBeforeRemoval(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                   bool equilibriumPhases) {
  PVTCell& cell = *owner->cell;
  // A stage of one phase (a negative flash included) describes the phase that is not there by
  // the one that is: the other root of a cubic or the far side of a rejected split is no phase
  // of the stage. A zero amount of a split phase is the saturated stage's incipient phase.
  const bool onePhase = cell.phaseState <= 1;
  const bool liquidPresent = cell.liquid.fraction > 0 || equilibriumPhases || onePhase;
  const bool vapourPresent = cell.vapour.fraction > 0 || equilibriumPhases || onePhase;
  const Tank& L = liquidPresent ? *cell.eql : *cell.nfl;
  const Tank& V = vapourPresent ? *cell.eqv : *cell.nfv;
  // A one-phase stage has a single root, so both phase columns carry the overall Z factor.
  const double zL = onePhase ? cell.overall.zFactor : cell.liquid.zFactor;
  const double zV = onePhase ? cell.overall.zFactor : cell.vapour.zFactor;
  // The ideal molar volume R·T/P; each molar volume below is a Z factor times it.
  const double vStar = gasConstant * cell.temperature.value / cell.pressure.value;
  // Each tank's total mass is recorded as its molecular weight, so every density below is a
  // molecular weight over a molar volume.
  const double mL = L.totalMass, mV = V.totalMass, m = cell.feed->totalMass;
  const double vL = zL * vStar, vV = zV * vStar;

  record.liquidZFactor = zL;
  record.liquidMolecularWeight = mL;
  record.liquidMolarVolume = vL;
  record.liquidMolarDensity = 1 / vL;
  record.liquidSpecificVolume = vL / mL;
  record.liquidDensity = mL / vL;
  record.liquidSpecificGravity = record.liquidDensity / waterDensity;
  // For a specific gravity of 0.85, this gives 141.5 / 0.85 − 131.5 ≈ 35.0.
  record.liquidApiGravity = 141.5 / record.liquidSpecificGravity - 131.5;
  // The model is called only when the column is present and a model is set; otherwise the record
  // keeps its earlier viscosity.
  if (has(columnIndex.liquidViscosity) && viscosityModel)
    record.liquidViscosity =
        viscosityModel->computeViscosity(L, cell.temperature, cell.pressure, zL);
  record.gasZFactor = zV;
  record.gasMolecularWeight = mV;
  record.gasMolarVolume = vV;
  record.gasMolarDensity = 1 / vV;
  record.gasSpecificVolume = vV / mV;
  record.gasDensity = mV / vV;
  // The gas specific gravity is a ratio of molecular weights to air, whereas the liquid's is a
  // ratio of densities to water.
  record.gasSpecificGravity = mV / airMolecularWeight;
  if (has(columnIndex.gasViscosity) && viscosityModel)
    record.gasViscosity = viscosityModel->computeViscosity(V, cell.temperature, cell.pressure, zV);

  // A negative flash can report fractions outside [0, 1]. Clamping turns a vapour fraction of −0.2
  // into 0, so the mixture Z factor then comes from the liquid alone.
  const double bL = std::clamp(cell.liquid.fraction, 0.0, 1.0);
  const double bV = std::clamp(cell.vapour.fraction, 0.0, 1.0);
  const double z = zV * bV + zL * bL;
  const double v = z * vStar;
  // record.moles1 must be set before this call, because every amount of the stage scales with it.
  const double n = record.moles1;
  record.liquidMoleFraction1 = bL;
  record.gasMoleFraction1 = bV;
  record.zFactor1 = z;
  record.molecularWeight1 = m;
  record.molarVolume1 = v;
  record.molarDensity1 = 1 / v;
  record.specificVolume1 = v / m;
  record.density1 = m / v;
  record.mass1 = m * n;
  record.volume1 = v * n;
  record.relativeMoles1 = n * inverseReferenceMoles;
  record.relativeMass1 = m * n * inverseReferenceMass;
  record.relativeVolume1 = v * n * inverseReferenceVolume;
  const double nL = n * bL, nV = n * bV;
  record.liquidMoles1 = nL;
  record.liquidMass1 = mL * nL;
  record.liquidVolume1 = vL * nL;
  record.liquidMassFraction1 = mL * bL / m;
  record.liquidVolumeFraction1 = vL * bL / v;
  record.liquidRelativeMoles1 = record.liquidMoles1 * inverseReferenceMoles;
  record.liquidRelativeMass1 = record.liquidMass1 * inverseReferenceMass;
  record.liquidRelativeVolume1 = record.liquidVolume1 * inverseReferenceVolume;
  record.gasMoles1 = nV;
  record.gasMass1 = mV * nV;
  record.gasVolume1 = vV * nV;
  record.gasMassFraction1 = mV * bV / m;
  record.gasVolumeFraction1 = vV * bV / v;
  record.gasRelativeMoles1 = record.gasMoles1 * inverseReferenceMoles;
  record.gasRelativeMass1 = record.gasMass1 * inverseReferenceMass;
  record.gasRelativeVolume1 = record.gasVolume1 * inverseReferenceVolume;
  // Gas moles per liquid volume, which is failed when the stage has no liquid; ogr1 is its inverse
  // and is failed without gas.
  record.gor1 = ratio(bV, bL * vL, bL > 0);
  record.ogr1 = ratio(bL * vL, bV, bV > 0);
  if (has(columnIndex.interfacialTension) && tensionModel)
    record.interfacialTension =
        tensionModel->computeTension(L, V, cell.temperature, cell.pressure, zL, zV);

  const int nc = cell.feed->count;
  // The loop is bounded by both the component count and the K vector, so a short K vector leaves
  // the remaining entries untouched.
  for (int i = 0; i < nc && static_cast<std::size_t>(i) < cell.K.size(); ++i)
    record.kValues[static_cast<std::size_t>(i)] = cell.K[static_cast<std::size_t>(i)];
  componentFractions(*cell.feed, record.moleFractions1, record.massFractions1);
  componentFractions(L, record.liquidMoleFractions, record.liquidMassFractions);
  componentFractions(V, record.gasMoleFractions, record.gasMassFractions);

  const Charzation* c = shared().cachedCharacterization;
  const std::size_t lumps = c ? c->lumps.size() : 0;
  for (std::size_t j = 0; j < lumps; ++j) {
    const Lump& lump = *c->lumps[j];
    // Lump entries follow the components in the same vectors, so lump j sits at entry nc + j.
    const std::size_t e = static_cast<std::size_t>(nc) + j;
    const bool kColumn = hasEntry(columnIndex.kValues, e);
    if (hasEntry(columnIndex.moleFractions1, e) || hasEntry(columnIndex.massFractions1, e) ||
        hasEntry(columnIndex.lumpMolecularWeights1, j))
      lumpEntries(lump, *cell.feed, record.moleFractions1[e], record.massFractions1[e],
                  record.lumpMolecularWeights1[j]);
    // A K column needs x from L unless the vapour fraction is negative; in that case x is read
    // from the nfl tank below.
    if (hasEntry(columnIndex.liquidMoleFractions, e) ||
        hasEntry(columnIndex.liquidMassFractions, e) ||
        hasEntry(columnIndex.liquidLumpMolecularWeights, j) ||
        (kColumn && cell.vapour.fraction >= 0))
      lumpEntries(lump, L, record.liquidMoleFractions[e], record.liquidMassFractions[e],
                  record.liquidLumpMolecularWeights[j]);
    if (hasEntry(columnIndex.gasMoleFractions, e) || hasEntry(columnIndex.gasMassFractions, e) ||
        hasEntry(columnIndex.gasLumpMolecularWeights, j) ||
        (kColumn && cell.liquid.fraction >= 0))
      lumpEntries(lump, V, record.gasMoleFractions[e], record.gasMassFractions[e],
                  record.gasLumpMolecularWeights[j]);
    if (kColumn) {
      double y = record.gasMoleFractions[e], x = record.liquidMoleFractions[e], mass = 0;
      // With no liquid split, y comes from the nfv tank, and with no vapour split, x comes from
      // the nfl tank. Only the moles are used and the mass is discarded; the record's own entries
      // are left as they were.
      if (cell.liquid.fraction <= 0) lumpAmounts(lump, *cell.nfv, y, mass);
      if (cell.vapour.fraction <= 0) lumpAmounts(lump, *cell.nfl, x, mass);
      // A lump absent from the liquid gets failed instead of an infinite K value.
      record.kValues[e] = ratio(y, x, x != 0);
    }
  }

  storeStageFluid(record.stage, record.nfVaporName, *cell.nfv, owner, Collector::nfv);
  storeStageFluid(record.stage, record.nfLiquidName, *cell.nfl, owner, Collector::nfl);
  storeStageFluid(record.stage, record.vaporName, *cell.eqv, owner, Collector::eqv);
  storeStageFluid(record.stage, record.liquidName, *cell.eql, owner, Collector::eql);
  // The feed has no Collector slot and is stored with −1 in its place.
  storeStageFluid(record.stage, record.feedName1, *cell.feed, owner, -1);
}

// Must follow recordBeforeRemoval on the same record, since it reads the stage's before-removal
// fields. It scales each phase by the share kept (liquidKept, gasKept), derives what remains and
// what was removed, and rebuilds the cell's feed from the kept phases.
void PVTzEXPA::recordAfterRemoval(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                  bool) {
  PVTCell& cell = *owner->cell;
  const double kL = liquidKept, kV = gasKept;
  record.liquidMoles2 = record.liquidMoles1 * kL;
  record.liquidMass2 = record.liquidMass1 * kL;
  record.liquidVolume2 = record.liquidVolume1 * kL;
  record.liquidRelativeMoles2 = record.liquidMoles2 * inverseReferenceMoles;
  record.liquidRelativeMass2 = record.liquidMass2 * inverseReferenceMass;
  record.liquidRelativeVolume2 = record.liquidVolume2 * inverseReferenceVolume;
  record.gasMoles2 = record.gasMoles1 * kV;
  record.gasMass2 = record.gasMass1 * kV;
  record.gasVolume2 = record.gasVolume1 * kV;
  record.gasRelativeMoles2 = record.gasMoles2 * inverseReferenceMoles;
  record.gasRelativeMass2 = record.gasMass2 * inverseReferenceMass;
  record.gasRelativeVolume2 = record.gasVolume2 * inverseReferenceVolume;
  record.moles2 = record.liquidMoles2 + record.gasMoles2;
  record.mass2 = record.liquidMass2 + record.gasMass2;
  record.volume2 = record.liquidVolume2 + record.gasVolume2;
  record.relativeMoles2 = record.moles2 * inverseReferenceMoles;
  record.relativeMass2 = record.mass2 * inverseReferenceMass;
  record.relativeVolume2 = record.volume2 * inverseReferenceVolume;
  // Removed totals accumulate across calls. Liquid 2 mol and gas 3 mol with kL = 1 and kV = 0.5
  // leave 3.5 mol, adding 1.5 mol.
  record.removedMoles += record.liquidMoles1 + record.gasMoles1 - record.moles2;
  record.removedMass += record.liquidMass1 + record.gasMass1 - record.mass2;
  record.removedMolesPerVolume = record.removedMoles * inverseReferenceVolume;
  record.removedMassPerVolume = record.removedMass * inverseReferenceVolume;
  record.removedRelativeMoles = record.removedMoles * inverseReferenceMoles;
  record.removedRelativeMass = record.removedMass * inverseReferenceMass;

  // The kept phase shares are renormalised to sum to one. If nothing is kept, the raw keep factors
  // are used instead of dividing by zero.
  auto afterRemoval = [&](double liquidBefore, double gasBefore, double& liquidAfter,
                          double& gasAfter) {
    const double a = liquidBefore * kL, b = gasBefore * kV;
    liquidAfter = a + b != 0 ? a / (a + b) : kL;
    gasAfter = a + b != 0 ? b / (a + b) : kV;
  };
  // With bL = 0.4, bV = 0.6, kL = 1 and kV = 0.5, a = 0.4 and b = 0.3, giving liquid 0.571 and gas
  // 0.429.
  afterRemoval(record.liquidMoleFraction1, record.gasMoleFraction1, record.liquidMoleFraction2,
               record.gasMoleFraction2);
  afterRemoval(record.liquidMassFraction1, record.gasMassFraction1, record.liquidMassFraction2,
               record.gasMassFraction2);
  afterRemoval(record.liquidVolumeFraction1, record.gasVolumeFraction1,
               record.liquidVolumeFraction2, record.gasVolumeFraction2);
  const double xL = record.liquidMoleFraction2, xV = record.gasMoleFraction2;

  Tank& feed = *cell.feed;
  // The cell's feed is overwritten in place from the equilibrium tanks, weighted by the kept mole
  // shares, so the next stage starts from what remains.
  feed.assignScaled(*cell.eql, xL);
  feed.addScaled(*cell.eqv, xV);
  storeStageFluid(record.stage, record.feedName2, feed, owner, -1);

  record.zFactor2 = record.gasZFactor * xV + record.liquidZFactor * xL;
  record.molecularWeight2 = record.gasMolecularWeight * xV + record.liquidMolecularWeight * xL;
  // At the same temperature and pressure, the molar volume is proportional to Z, since v =
  // Z·R·T/P.
  record.molarVolume2 = record.molarVolume1 * record.zFactor2 / record.zFactor1;
  record.molarDensity2 = 1 / record.molarVolume2;
  record.specificVolume2 = record.molarVolume2 / record.molecularWeight2;
  record.density2 = record.molecularWeight2 / record.molarVolume2;
  if (has(columnIndex.viscosity) && viscosityModel)
    record.viscosity = viscosityModel->computeViscosity(feed, cell.temperature, cell.pressure,
                                                        record.zFactor2);
  // Written in the same form as gor1: gas per liquid volume, expressed through the liquid molar
  // density.
  record.gor2 = ratio(record.liquidMolarDensity * xV, xL, xL > 0);
  record.ogr2 = ratio(xL * record.liquidMolarVolume, xV, xV > 0);

  // The moles removed so far, weighted by gasRemoved, plus the gas moles still in the cell.
  const double G = gasRemoved * record.removedMoles + record.gasMoles2;
  record.cumulativeGor1 = ratio(G, record.liquidVolume1, record.liquidVolume1 > 0);
  record.cumulativeGor2 = ratio(G, record.liquidVolume2, record.liquidVolume2 > 0);
  record.cumulativeOgr1 = ratio(record.liquidVolume1, G, G > 0);
  record.cumulativeOgr2 = ratio(record.liquidVolume2, G, G > 0);

  // Component fractions of the rebuilt feed are always written, while lump entries are computed
  // only where a column asks for them.
  componentFractions(feed, record.moleFractions2, record.massFractions2);
  const Charzation* c = shared().cachedCharacterization;
  const std::size_t lumps = c ? c->lumps.size() : 0;
  for (std::size_t j = 0; j < lumps; ++j) {
    const std::size_t e = static_cast<std::size_t>(feed.count) + j;
    if (hasEntry(columnIndex.moleFractions2, e) || hasEntry(columnIndex.massFractions2, e) ||
        hasEntry(columnIndex.lumpMolecularWeights2, j))
      lumpEntries(*c->lumps[j], feed, record.moleFractions2[e], record.massFractions2[e],
                  record.lumpMolecularWeights2[j]);
  }
}
