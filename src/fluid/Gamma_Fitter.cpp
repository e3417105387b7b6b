/*
 * Fits the four gamma parameters to a mixture's heavy end, or, with the parameters pinned, only
 * models it. fit orders the components from the first heavy one by MW and copies their amounts,
 * MWs and lower MWs into per-fraction vectors. It checks them, seeds four variables from
 * gammaParms and calls solve, and evaluate scores each trial by building a GammaDis and adding
 * residuals. Gam_MW_Fitter places the interval bounds that reproduce the reported amounts and
 * matches MWs; Gam_Amt_Fitter splits at the given bounds and matches amounts. After solving, fit
 * hands the final residuals to any outer regression, reports, plots, overwrites the replaced
 * components and writes the parameters back to gammaParms.
 */
#include "fluid/Gamma_Fitter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "base/Messages.h"
#include "base/NumberText.h"
#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "fluid/GammaDis.h"
#include "fluid/GammaParms.h"
#include "fluid/Tank.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"

namespace {

// Amounts below this are rounding of an empty mixture.
constexpr double negativeAmountTolerance = 2.220446049250313e-16;
// The largest bound multiplier: the bound stays strictly below the first fraction's MW.
constexpr double largestBoundMultiplier = 0.9999999999999991;
// Square root of the smallest normal double: the floor of amounts inside logarithms.
constexpr double tinyAmount = 1.4916681462400413e-154;

// The plot data marks a value that is no number as NaN.
std::string scientific(double value, int width) {
  std::string text;
  if (!std::isfinite(value))
    appendPadded(text, "NaN", static_cast<std::size_t>(std::max(width, 0)), Alignment::right);
  else
    appendScientific(text, value, width, 4);
  return text;
}

// Names are cut or padded to the nine columns of the Component column.
std::string leftName(const std::string& name) {
  return padToColumns(cutToColumns(name, 9), 9, Alignment::left);
}

// Average may be an MW or a multiplier of the plus fraction's average MW, and values at or above
// firstMW are read as MWs. The floor keeps the average MW from falling below firstMW. Example:
// with firstMW 100 and plusAverageMW 200, 300 becomes 1.5 and 0.3 becomes 0.5.
void adjustAverage(double& x, double firstMW, double plusAverageMW) {
  if (x >= firstMW) x /= plusAverageMW;
  const double least = firstMW / plusAverageMW;
  if (x < least) x = least;
}

// A Bound above 1 is an MW and becomes a multiplier of firstMW, so 90 with firstMW 100 gives 0.9.
void adjustBound(double& x, double firstMW) {
  if (x > 1.0) x /= firstMW;
  if (x > largestBoundMultiplier) x = largestBoundMultiplier;
}

}  // namespace

Gamma_Fitter::~Gamma_Fitter() = default;

// The variables carry no name; fit adds them in gammaParms order: Shape, Average, Bound, Origin.
void Gamma_Fitter::addParameter(double value, double bound1, double bound2) {
  addVariable(std::string(), value, bound1, bound2);
}

// Fraction k is the component at position firstPosition + k of the MW order.
std::string Gamma_Fitter::fractionName(int k) const {
  const int c = componentOrder[static_cast<std::size_t>(firstPosition + k)];
  return charzation->components[c].name.name();
}

// Indices before from keep their order, while from and every later index are sorted by sortCuts on
// lower MW and MW. componentPosition is the inverse permutation, so
// componentOrder[componentPosition[c]] equals c. fit calls this only when the characterisation or
// its count changes.
void Gamma_Fitter::orderComponents(Charzation* charz, int from) {
  charzation = charz;
  componentCount = charz->count;
  componentOrder.resize(static_cast<std::size_t>(componentCount));
  for (int i = 0; i < componentCount; ++i) componentOrder[static_cast<std::size_t>(i)] = i;
  std::vector<int> heavy(componentOrder.begin() + from, componentOrder.end());
  const Compnent* c = charz->components.get();
  sortCuts(heavy, [c](int i) { return c[i].lowerMW; }, [c](int i) { return c[i].mw; });
  std::copy(heavy.begin(), heavy.end(), componentOrder.begin() + from);
  componentPosition.resize(componentOrder.size());
  for (int k = 0; k < componentCount; ++k)
    componentPosition[static_cast<std::size_t>(componentOrder[static_cast<std::size_t>(k)])] = k;
}

void Gamma_Fitter::selectFractions(int from, int ignoreFrom, int replaceFrom) {
  const int n = componentCount;
  // An index outside 0..n-1, such as the -1 of an unknown component, maps to n, one past the last
  // position.
  auto position = [&](int index) {
    return index >= 0 && index < n ? componentPosition[static_cast<std::size_t>(index)] : n;
  };
  firstPosition = componentPosition[static_cast<std::size_t>(from)];
  replacePosition = std::max(firstPosition, position(replaceFrom));
  fractionCount = n - firstPosition;
  // Fractions before the ignore position are fitted. Example: n 10, from at position 6 and IGN& at
  // position 8 give fractionCount 4 and fitCount 2. No IGN& gives 4, and an IGN& before the first
  // fraction gives 0.
  fitCount = std::max(position(ignoreFrom), firstPosition) - firstPosition;
  const auto size = static_cast<std::size_t>(fractionCount);
  for (std::vector<double>* v : {&reportedMoles, &reportedMasses, &reportedMWs, &calcMoleFractions,
                                 &calcMassFractions, &calcMWs, &lowerMWs})
    v->assign(size, 0.0);
  // One weight per fraction plus the average MW's at index fractionCount.
  fractionWeights.assign(size + 1, 0.0);
}

void Gamma_Fitter::checkMWs(ErrorList& errors) {
  for (int k = 0; k < fractionCount; ++k)
    if (!(reportedMWs[static_cast<std::size_t>(k)] > 0))
      errors.addFatal(fractionName(k) + " did not have a valid molecular weight");
}

namespace {

// From the second fraction on, a lower MW not given is the mean of the neighbouring MWs; warns
// from fraction warnFrom on.
void fillLowerMWs(Gamma_Fitter& f, ErrorList& errors, int warnFrom) {
  // Fraction 0 is skipped because its lower MW is the gamma bound. Example: MWs 120 and 140 give a
  // lower MW of 130.
  for (int k = 1; k < f.fractionCount; ++k) {
    double& lower = f.lowerMWs[static_cast<std::size_t>(k)];
    if (lower > 0) continue;
    lower = 0.5 * (f.reportedMWs[static_cast<std::size_t>(k - 1)] +
                   f.reportedMWs[static_cast<std::size_t>(k)]);
    if (k >= warnFrom)
      errors.addWarning("For better results, " + f.fractionName(k) +
                        "'s lower MW should have been specified");
  }
}

}  // namespace

void Gamma_Fitter::checkLowerMWs(ErrorList& errors) { fillLowerMWs(*this, errors, 1); }

void Gam_MW_Fitter::checkLowerMWs(ErrorList& errors) {
  // The lower MWs of the fitted fractions that are not replaced come out of the fit.
  fillLowerMWs(*this, errors, std::min(replacePosition - firstPosition + 1, fitCount));
}

void Gamma_Fitter::checkMWOrder(ErrorList& errors) {
  // Needs each lower MW to be at least the previous fraction's MW and at most its own. The check
  // is skipped once the errors are fatal (level 3), and the second pass runs only if the first
  // found nothing.
  if (errors.level >= 3 || fractionCount < 2) return;
  for (int k = 1; k < fractionCount; ++k)
    if (lowerMWs[static_cast<std::size_t>(k)] < reportedMWs[static_cast<std::size_t>(k - 1)])
      errors.addFatal("The MWs and lower MWs of " + fractionName(k - 1) + " and " +
                      fractionName(k) + " are inconsistent");
  if (errors.level >= 3) return;
  for (int k = 1; k < fractionCount; ++k)
    if (lowerMWs[static_cast<std::size_t>(k)] > reportedMWs[static_cast<std::size_t>(k)])
      errors.addFatal("The MW and lower MW of " + fractionName(k) + " are inconsistent");
}

// The base adds no observations and writes no report; the two fitters supply both.
void Gamma_Fitter::addObservations(Fitter*, double, double) {}

void Gamma_Fitter::report(Writer&) {}

bool Gamma_Fitter::makeDistribution(ErrorList& errors) {
  const double alpha = value(shapeVariable);
  // Multipliers become MWs: Average of plusAverageMW, Bound of firstMW and Origin of the bound MW.
  // Example: firstMW 100, bound 0.95 and origin 1 give boundMW 95 and originMW 95.
  const double averageMW = plusAverageMW * value(averageVariable);
  const double boundMW = firstMW * value(boundVariable);
  const double originMW = value(originVariable) * boundMW;
  try {
    // distribution is replaced only when construction succeeds.
    distribution = DynPtr<GammaDis>(new GammaDis(&errors, alpha, averageMW, boundMW, originMW));
    return true;
  } catch (const BadGamma&) {
    // The variable bounds keep every trial legal; reaching here is a fault of those bounds.
    errors.addFatal("The Gamma parameters made no distribution");
    return false;
  }
}

double Gamma_Fitter::averageError() const {
  // Example: a model average of 210 against a reported 200 gives 0.05.
  return distribution->averageMW / plusAverageMW - 1.0;
}

// f scales model shares on the conserved basis to shares of the reported heavy end: the fitted
// amount over its model share of the total. g does the same for the other basis through the ratio
// of average MWs. Example (moles): fitMoles 0.6, totalMoles 1 and fitMoleShare 0.75 give f 0.8.
void Gamma_Fitter::basisFactors(double& f, double& g) const {
  const double averageMW = distribution->averageMW;
  if (conserveMass) {
    f = fitMassShare > 0 ? fitMass / (fitMassShare * totalMass) : 1.0;
    g = plusAverageMW * f / averageMW;
  } else {
    f = fitMoleShare > 0 ? fitMoles / (fitMoleShare * totalMoles) : 1.0;
    g = averageMW * f / plusAverageMW;
  }
}

void Gamma_Fitter::fit(int runNumber, bool isFit, Tank& mixture, int from, int ignoreFrom,
                       double scale, double fitWeight, int replaceFrom,
                       const std::vector<double>& weights, const std::vector<unsigned>& plotKinds,
                       Writer& writer, ErrorList& errors, Fitter* regression) {
  Charzation* charz = mixture.charzation;
  if (!charz || from < 0 || from >= charz->count ||
      weights.size() != static_cast<std::size_t>(charz->count) + 1)
    throw LogicError("gamma fit over components the mixture does not have");

  // Reorders only when the characterisation or its count has changed.
  if (charz != charzation || componentCount != charz->count) orderComponents(charz, from);
  selectFractions(from, ignoreFrom, replaceFrom);

  if (mixture.clipNegatives(negativeAmountTolerance))
    errors.addWarning("The input mixture held negative component amounts, which were reset to zero");

  totalMoles = totalMass = 0;
  for (int k = 0; k < fractionCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const int c = componentOrder[static_cast<std::size_t>(firstPosition + k)];
    reportedMoles[kk] = mixture.moles[c];
    reportedMasses[kk] = mixture.masses[c];
    reportedMWs[kk] = charz->components[c].mw;
    lowerMWs[kk] = charz->components[c].lowerMW;
    fractionWeights[kk] = weights[static_cast<std::size_t>(c)];
    totalMoles += reportedMoles[kk];
    totalMass += reportedMasses[kk];
  }
  // The first fraction's lower MW is the bound, which evaluate writes on each trial.
  if (fractionCount > 0) lowerMWs[0] = 0;

  checkMWs(errors);
  checkLowerMWs(errors);
  checkMWOrder(errors);

  fitMoles = fitMass = 0;
  for (int k = 0; k < fitCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    fitMoles += reportedMoles[kk];
    fitMass += reportedMasses[kk];
    // A weight left unset (negative) becomes 1.0 for a fitted fraction.
    if (fractionWeights[kk] < 0) fractionWeights[kk] = 1.0;
  }
  fractionWeights[static_cast<std::size_t>(fractionCount)] = weights[static_cast<std::size_t>(componentCount)];

  // With nothing to fit, the run is fatal and the components to be replaced are emptied.
  if (totalMoles == 0 || (fitCount > 0 && fitMoles == 0)) {
    errors.addFatal("An empty distribution was specified; the Gamma fit was indeterminate");
    for (int p = replacePosition; p < componentCount; ++p)
      mixture.setComponentMoles(componentOrder[static_cast<std::size_t>(p)], 0.0);
  }
  if (errors.level >= 3) return;

  // Because from sits at firstPosition, firstMW equals reportedMWs[0].
  plusAverageMW = totalMass / totalMoles;
  firstMW = charz->components[from].mw;

  double triples[GammaParms::count][3];
  for (int i = 0; i < GammaParms::count; ++i) {
    // A fit starts from gammaParms' starting values within its bounds. A model sets the value and
    // both bounds to the current value, so no variable can move.
    if (isFit) {
      triples[i][0] = gammaParms.initialValues[static_cast<std::size_t>(i)];
      triples[i][1] = gammaParms.lowerBounds[static_cast<std::size_t>(i)];
      triples[i][2] = gammaParms.upperBounds[static_cast<std::size_t>(i)];
    } else {
      triples[i][0] = triples[i][1] = triples[i][2] = gammaParms.values[static_cast<std::size_t>(i)];
    }
  }
  // Average and Bound may arrive as MWs and become multipliers; Shape and Origin are used as they
  // stand.
  for (double& x : triples[averageVariable]) adjustAverage(x, firstMW, plusAverageMW);
  for (double& x : triples[boundVariable]) adjustBound(x, firstMW);
  for (const auto& t : triples) addParameter(t[0], t[1], t[2]);

  solve(writer, errors);
  if (!distribution) return;

  addObservations(regression, scale, fitWeight);
  report(writer);

  // Plots are written only in activeFitter's final evaluation.
  if (activeFitter && activeFitter->mode() == Fitter::finalEvaluation) {
    const std::string title = std::string("Gamma ") + (isFit ? "Fit of " : "Model of ") +
                              mixture.name + " " + charz->components[from].name.name() + "+ " +
                              basisWord();
    writePlots(title, runNumber, plotKinds, writer);
  }

  const GammaDis& d = *distribution;
  bool changed = false;
  // Where the fit placed a fitted fraction's lower MW away from the characterisation's given one,
  // the given value is restored and the distribution is split again, so replaced amounts follow
  // the given cuts. The start is at least 1, so the bound at index 0 is never touched.
  for (int k = std::max(replacePosition - firstPosition + 1, 0); k < fitCount; ++k) {
    const int c = componentOrder[static_cast<std::size_t>(firstPosition + k)];
    const double given = charz->components[c].lowerMW;
    if (given > 0 && given != lowerMWs[static_cast<std::size_t>(k)]) {
      lowerMWs[static_cast<std::size_t>(k)] = given;
      changed = true;
    }
  }
  if (changed) {
    d.split(lowerMWs.data(), calcMoleFractions.data(), calcMWs.data(), fractionCount, &errors);
    for (int k = 0; k < fractionCount; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      calcMassFractions[kk] = calcMWs[kk] * calcMoleFractions[kk] / d.averageMW;
    }
  }

  if (conserveMass) {
    // The factor turns shares into amounts so the fitted fractions keep their reported total.
    // Example: fitMass 0.6 and fitMassShare 0.75 give 0.8, so a share of 0.1 becomes 0.08. Without
    // a share the whole heavy total is used.
    const double factor = fitMassShare > 0 ? fitMass / fitMassShare : totalMass;
    for (int p = replacePosition; p < componentCount; ++p)
      mixture.setComponentMass(componentOrder[static_cast<std::size_t>(p)],
                               calcMassFractions[static_cast<std::size_t>(p - firstPosition)] * factor);
  } else {
    const double factor = fitMoleShare > 0 ? fitMoles / fitMoleShare : totalMoles;
    for (int p = replacePosition; p < componentCount; ++p)
      mixture.setComponentMoles(componentOrder[static_cast<std::size_t>(p)],
                                calcMoleFractions[static_cast<std::size_t>(p - firstPosition)] * factor);
  }

  // Average and Bound are stored as MWs and Origin as its multiplier; adjustAverage and
  // adjustBound take such MWs back on the next fit.
  gammaParms.values[0] = GammaParms::limit(0, d.alpha);
  gammaParms.values[1] = GammaParms::limit(1, d.averageMW);
  gammaParms.values[2] = GammaParms::limit(2, d.boundMW);
  gammaParms.values[3] = GammaParms::limit(3, value(originVariable));
}

// Molecular-weight fit ------------------------------------------------------------------------

void Gam_MW_Fitter::evaluate(Writer&, ErrorList& errors, int) {
  if (!makeDistribution(errors)) {
    // Keep the residual count of the other evaluations.
    for (int k = 0; k <= fractionCount; ++k) addResidual(1.0, fractionWeights[static_cast<std::size_t>(k)]);
    return;
  }
  const GammaDis& d = *distribution;
  const int n = fractionCount;
  // With ignored fractions, the fitted ones are lumped into interval j, from the bound up to
  // fraction j + 1's lower MW, and the ignored ones are split at their given bounds. The lumped
  // share is what the fitted amounts are scaled to. Example: fitCount 3 of 5 gives j 2 and a
  // three-interval split over fractions 2 to 4; fitCount 0 gives j 0.
  if (fitCount < n) {
    const int j = std::max(fitCount, 1) - 1;
    const auto jj = static_cast<std::size_t>(j);
    lowerMWs[jj] = d.boundMW;
    d.split(lowerMWs.data() + j, calcMoleFractions.data() + j, calcMWs.data() + j, n - j, &errors);
    for (int k = j; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      calcMassFractions[kk] = calcMWs[kk] * calcMoleFractions[kk] / d.averageMW;
    }
    fitMoleShare = calcMoleFractions[jj];
    fitMassShare = calcMassFractions[jj];
  } else {
    // When every fraction is fitted, the whole distribution belongs to them.
    fitMoleShare = fitMassShare = 1.0;
  }
  // Each fitted fraction's reported share of the fitted total, times the lumped model share, is
  // its target amount. findBoundsForAmounts then places lower MWs from the heaviest down to hold
  // those amounts and returns each interval's average MW, which is what gets matched.
  if (fitCount > 0) {
    if (conserveMass) {
      for (int k = 0; k < fitCount; ++k)
        calcMassFractions[static_cast<std::size_t>(k)] =
            reportedMasses[static_cast<std::size_t>(k)] * fitMassShare / fitMass;
      d.findBoundsForAmounts(calcMassFractions.data(), calcMoleFractions.data(), lowerMWs.data(),
                             calcMWs.data(), n, true, &errors);
    } else {
      for (int k = 0; k < fitCount; ++k)
        calcMoleFractions[static_cast<std::size_t>(k)] =
            reportedMoles[static_cast<std::size_t>(k)] * fitMoleShare / fitMoles;
      d.findBoundsForAmounts(calcMoleFractions.data(), calcMassFractions.data(), lowerMWs.data(),
                             calcMWs.data(), n, false, &errors);
    }
  }
  // The heaviest fractions without mass have no MW to match.
  double massAbove = 0;
  // Residuals are added from the heaviest fraction down, starting only once some mass has been
  // seen.
  for (int k = n - 1; k >= 0; --k) {
    const auto kk = static_cast<std::size_t>(k);
    massAbove += std::max(reportedMasses[kk], 0.0);
    if (massAbove > 0) addResidual(calcMWs[kk] / reportedMWs[kk] - 1.0, fractionWeights[kk]);
  }
  addResidual(averageError(), fractionWeights[static_cast<std::size_t>(n)]);
}

void Gam_MW_Fitter::addObservations(Fitter* regression, double scale, double fitWeight) {
  if (!regression || !distribution) return;
  // Every fraction goes to the outer regression, each scaled and weighted by the fit's weight.
  for (int k = 0; k < fractionCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    regression->addResidual((calcMWs[kk] / reportedMWs[kk] - 1.0) * scale,
                            fractionWeights[kk] * fitWeight);
  }
  regression->addResidual(averageError() * scale,
                          fractionWeights[static_cast<std::size_t>(fractionCount)] * fitWeight);
}

std::string Gam_MW_Fitter::basisWord() const { return "MWs"; }

// Amount fit ----------------------------------------------------------------------------------

double Gam_Amt_Fitter::amountScale() const {
  // The reported amount that a model share of 1 stands for.
  if (conserveMass) return fitMassShare > 0 ? fitMass / fitMassShare : 1.0;
  return fitMoleShare > 0 ? fitMoles / fitMoleShare : 1.0;
}

double Gam_Amt_Fitter::amountError(int k, double s, double tiny) const {
  const auto kk = static_cast<std::size_t>(k);
  const double calculated = (conserveMass ? calcMassFractions[kk] : calcMoleFractions[kk]) * s;
  const double reported = conserveMass ? reportedMasses[kk] : reportedMoles[kk];
  // Linear: the difference as a share of the total. Log: the log ratio, with both amounts floored
  // at tiny when tiny > 0, while with tiny 0 a fraction empty on either side scores 0. Example:
  // 0.02 against 0.01 gives ln 2, about 0.693.
  if (!logAmounts) return (calculated - reported) / (conserveMass ? totalMass : totalMoles);
  if (tiny > 0) return std::log(std::max(calculated, tiny) / std::max(reported, tiny));
  return calculated > 0 && reported > 0 ? std::log(calculated / reported) : 0.0;
}

void Gam_Amt_Fitter::evaluate(Writer&, ErrorList& errors, int) {
  if (!makeDistribution(errors)) {
    for (int k = 0; k <= fractionCount; ++k) addResidual(1.0, fractionWeights[static_cast<std::size_t>(k)]);
    return;
  }
  const GammaDis& d = *distribution;
  const int n = fractionCount;
  // The amount fit keeps the given lower MWs and only sets the first to the bound.
  lowerMWs[0] = d.boundMW;
  d.split(lowerMWs.data(), calcMoleFractions.data(), calcMWs.data(), n, &errors);
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    calcMassFractions[kk] = calcMWs[kk] * calcMoleFractions[kk] / d.averageMW;
  }
  // The fitted share is the model's share summed over the fitted fractions, so amountScale maps it
  // onto their reported total.
  if (fitCount >= n) {
    fitMoleShare = fitMassShare = 1.0;
  } else {
    fitMoleShare = fitMassShare = 0.0;
    for (int k = 0; k < fitCount; ++k) {
      fitMoleShare += calcMoleFractions[static_cast<std::size_t>(k)];
      fitMassShare += calcMassFractions[static_cast<std::size_t>(k)];
    }
  }
  const double s = amountScale();
  for (int k = 0; k < n; ++k) addResidual(amountError(k, s, 0.0), fractionWeights[static_cast<std::size_t>(k)]);
  addResidual(averageError(), fractionWeights[static_cast<std::size_t>(n)]);
}

void Gam_Amt_Fitter::addObservations(Fitter* regression, double scale, double fitWeight) {
  if (!regression || !distribution) return;
  const double s = amountScale();
  // Here the floor is tinyAmount, so an empty fraction gives a large finite log error rather than
  // 0.
  for (int k = 0; k < fractionCount; ++k)
    regression->addResidual(amountError(k, s, tinyAmount) * scale,
                            fractionWeights[static_cast<std::size_t>(k)] * fitWeight);
  regression->addResidual(averageError() * scale,
                          fractionWeights[static_cast<std::size_t>(fractionCount)] * fitWeight);
}

std::string Gam_Amt_Fitter::basisWord() const {
  if (conserveMass) return logAmounts ? "Log Masses" : "Masses";
  return logAmounts ? "Log Moles" : "Moles";
}

// Reports -------------------------------------------------------------------------------------

void Gamma_Fitter::writeParameterBlock(Writer& writer) {
  const GammaDis& d = *distribution;
  // RMS percent is 100 × sqrt(weighted sum of squares / total weight), or 0 without weight; the
  // iteration count shown is capped at the limit.
  const double rms = weightSum() > 0 ? 100.0 * std::sqrt(weightedSumOfSquares() / weightSum()) : 0.0;
  std::ostringstream iterations;
  iterations << std::setw(5) << std::min(iterationCount(), iterationLimit()) << "      ";
  const std::string lines[5] = {
      "Shape Parameter (Alpha) ... :" + fixedField(value(shapeVariable), 11, 5) +
          "     Beta Parameter .... :" + fixedField(d.beta, 11, 3),
      "Average MW Multiplier ..... :" + fixedField(value(averageVariable), 11, 5) +
          "     Average Plus MW ... :" + fixedField(d.averageMW, 11, 3),
      "Bounding MW Multiplier .... :" + fixedField(value(boundVariable), 11, 5) +
          "     Bounding MW ....... :" + fixedField(d.boundMW, 11, 3),
      "Origin MW Multiplier ...... :" + fixedField(value(originVariable), 11, 5) +
          "     Origin MW ......... :" + fixedField(d.originMW, 11, 3),
      "Number of Iterations ...... :" + iterations.str() + "     RMS % Error ....... :" +
          fixedField(rms, 11, 3)};
  writer.outputOnly.writeLines(lines, 5, 1, 1);
}

namespace {

// Relative weights: each weight over the largest; all 0 when none is positive.
double relativeWeight(const std::vector<double>& weights, std::size_t i) {
  // The largest weight is taken over every slot, the average's included. Example: weights 1, 2 and
  // 0.5 give 0.5, 1 and 0.25.
  const double largest = *std::max_element(weights.begin(), weights.end());
  return largest > 0 ? std::max(weights[i], 0.0) / largest : 0.0;
}

}  // namespace

void Gam_MW_Fitter::report(Writer& writer) {
  OutputSet& out = writer.outputOnly;
  if (!out.isActive() || !distribution) return;
  writeParameterBlock(writer);
  const GammaDis& d = *distribution;
  double f, g;
  basisFactors(f, g);
  const bool mass = conserveMass != 0;
  const std::string rule =
      "---------  ----------  ----------  ----------  ----------  ----------  ----------  "
      "----------  -----------  ----------";
  std::vector<std::string> lines = {
      "            Reported   Calculated   Reported   Calculated     Lower     Reported   "
      "Calculated    Percent     Relative",
      mass ? "Component     Mass        Mass        Moles       Moles        MW          MW      "
             "    MW       Deviation     Weight"
           : "Component     Moles       Moles       Mass        Mass         MW          MW      "
             "    MW       Deviation     Weight",
      rule};
  const double totalConserved = mass ? totalMass : totalMoles;
  const double totalOther = mass ? totalMoles : totalMass;
  for (int k = 0; k < fractionCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    // Reported columns are shares of the reported totals; calculated ones are model shares scaled
    // by f on the conserved basis and g on the other.
    const double reportedConserved = (mass ? reportedMasses[kk] : reportedMoles[kk]) / totalConserved;
    const double calcConserved = (mass ? calcMassFractions[kk] : calcMoleFractions[kk]) * f;
    const double reportedOther = (mass ? reportedMoles[kk] : reportedMasses[kk]) / totalOther;
    const double calcOther = (mass ? calcMoleFractions[kk] : calcMassFractions[kk]) * g;
    lines.push_back(leftName(fractionName(k)) + fixedField(reportedConserved, 11, 6) +
                    fixedField(calcConserved, 12, 6) + fixedField(reportedOther, 12, 6) +
                    fixedField(calcOther, 12, 6) + fixedField(lowerMWs[kk], 11, 2) +
                    fixedField(reportedMWs[kk], 12, 2) + fixedField(calcMWs[kk], 12, 2) +
                    fixedField(100.0 * (calcMWs[kk] - reportedMWs[kk]) / reportedMWs[kk], 12, 2) +
                    fixedField(relativeWeight(fractionWeights, kk), 12, 2));
  }
  lines.push_back(rule);
  // The Totals row shows 1 for the reported columns and f and g for the calculated ones, then
  // compares the average MWs.
  lines.push_back("Totals   " + fixedField(1.0, 11, 6) + fixedField(f, 12, 6) + fixedField(1.0, 12, 6) +
                  fixedField(g, 12, 6) + fixedField(lowerMWs[0], 11, 2) + fixedField(plusAverageMW, 12, 2) +
                  fixedField(d.averageMW, 12, 2) +
                  fixedField(100.0 * (d.averageMW - plusAverageMW) / plusAverageMW, 12, 2) +
                  fixedField(relativeWeight(fractionWeights, static_cast<std::size_t>(fractionCount)), 12, 2));
  out.writeLines(lines, 0, 1);
}

void Gam_Amt_Fitter::report(Writer& writer) {
  OutputSet& out = writer.outputOnly;
  if (!out.isActive() || !distribution) return;
  writeParameterBlock(writer);
  const GammaDis& d = *distribution;
  double f, g;
  basisFactors(f, g);
  const bool mass = conserveMass != 0;
  const std::string rule =
      "---------  ----------  ----------  ----------  ----------  ----------  ----------  "
      "----------  -----------  ----------";
  std::vector<std::string> lines = {
      "              Lower     Reported   Calculated   Reported   Calculated   Reported   "
      "Calculated    Percent     Relative",
      mass ? "Component      MW          MW          MW         Moles       Moles       Mass   "
             "     Mass      Deviation     Weight"
           : "Component      MW          MW          MW         Mass        Mass        Moles  "
             "     Moles     Deviation     Weight",
      rule};
  const double totalConserved = mass ? totalMass : totalMoles;
  const double totalOther = mass ? totalMoles : totalMass;
  for (int k = 0; k < fractionCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double reportedAmount = mass ? reportedMasses[kk] : reportedMoles[kk];
    const double reportedConserved = reportedAmount / totalConserved;
    const double calcConserved = (mass ? calcMassFractions[kk] : calcMoleFractions[kk]) * f;
    const double reportedOther = (mass ? reportedMoles[kk] : reportedMasses[kk]) / totalOther;
    const double calcOther = (mass ? calcMoleFractions[kk] : calcMassFractions[kk]) * g;
    // Log basis: 100 × ln(calculated / reported amount), both floored at tinyAmount. Otherwise:
    // the share difference in percentage points.
    const double deviation =
        logAmounts ? 100.0 * std::log(std::max(calcConserved * totalConserved, tinyAmount) /
                                      std::max(reportedAmount, tinyAmount))
                   : 100.0 * (calcConserved - reportedConserved);
    lines.push_back(leftName(fractionName(k)) + fixedField(lowerMWs[kk], 10, 2) +
                    fixedField(reportedMWs[kk], 12, 2) + fixedField(calcMWs[kk], 12, 2) +
                    fixedField(reportedOther, 13, 6) + fixedField(calcOther, 12, 6) +
                    fixedField(reportedConserved, 12, 6) + fixedField(calcConserved, 12, 6) +
                    fixedField(deviation, 11, 2) + fixedField(relativeWeight(fractionWeights, kk), 12, 2));
  }
  lines.push_back(rule);
  // This row's deviation and weight belong to the average MW, which the asterisks and footnote
  // mark.
  lines.push_back("Totals   " + fixedField(lowerMWs[0], 10, 2) + fixedField(plusAverageMW, 12, 2) +
                  fixedField(d.averageMW, 12, 2) + fixedField(1.0, 13, 6) + fixedField(g, 12, 6) +
                  fixedField(1.0, 12, 6) + fixedField(f, 12, 6) +
                  fixedField(100.0 * (d.averageMW - plusAverageMW) / plusAverageMW, 11, 2) + "*" +
                  fixedField(relativeWeight(fractionWeights, static_cast<std::size_t>(fractionCount)), 11, 2) +
                  "*");
  lines.push_back("");
  lines.push_back(std::string("* Total deviation is for MW rather than ") + (mass ? "mass." : "moles."));
  out.writeLines(lines, 0, 1);
}

// Plots ---------------------------------------------------------------------------------------

namespace {

void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

const char* const figureSuffixes[] = {"_Moles", "_Mass", "_LogMoles", "_LogMass"};

}  // namespace

void Gamma_Fitter::writePlots(const std::string& title, int runNumber,
                              const std::vector<unsigned>& plotKinds, Writer& writer) {
  // Nothing is plotted when plotting is off, no kinds were asked for, or there is no distribution.
  if (!plotSettings.plotting || plotKinds.empty() || !distribution) return;
  openGnuplotFile(writer);
  if (plotSettings.latex) openLaTeXFiles(writer);
  OutputSet out(Program::plotScript);
  if (!out.isActive()) return;
  OutputSet figures(plotSettings.latex ? Program::latexFigures : nullptr);
  const GammaDis& d = *distribution;

  const std::string titleBlock = "set title \"" + gnuplotText(title) + "\"\nshow title";
  out.writeLines(&titleBlock, 1, 1, 0);

  std::ostringstream baseText;
  // Example: run 7 gives the figure prefix followed by "Gamma_007".
  baseText << plotSettings.figurePrefix << "Gamma_" << std::setw(3) << std::setfill('0')
           << runNumber;
  const std::string base = baseText.str();
  // In group-experiment mode without LaTeX, all of this run's plots share one output file.
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex)
    putLine(out, "set output \"" + gnuplotText(base) + ".pdf\"");

  double f, g;
  basisFactors(f, g);
  // f belongs to the conserved basis and g to the other, so each column gets its own basis's
  // factor.
  const double moleFactor = conserveMass ? g : f;
  const double massFactor = conserveMass ? f : g;
  // Column 1 holds the lower MW, 2 and 3 the reported and calculated MWs, 4 and 5 the mole shares,
  // and 6 and 7 the mass shares. Each plot draws reported points against column 2 and model lines
  // against column 3.
  std::vector<std::string> block = {
      "$Expt << END",
      "#    Lower     Reported   Calculated    Reported     Calculated     Reported     Calculated",
      "#     MW          MW          MW          Moles         Moles         Mass          Mass",
      "# ----------  ----------  ----------  ------------  ------------  ------------  ------------"};
  for (int k = 0; k < fractionCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    block.push_back(fixedField(lowerMWs[kk], 10, 2) + fixedField(reportedMWs[kk], 12, 2) +
                    fixedField(calcMWs[kk], 12, 2) + scientific(reportedMoles[kk] / totalMoles, 15) +
                    scientific(calcMoleFractions[kk] * moleFactor, 14) +
                    scientific(reportedMasses[kk] / totalMass, 14) +
                    scientific(calcMassFractions[kk] * massFactor, 14));
  }
  block.push_back("END");
  out.writeLines(block, 1, 1);

  for (unsigned kind : plotKinds) {
    // Kinds above 3 have no figure suffix and are skipped.
    if (kind > 3) continue;
    const bool massKind = kind == 1 || kind == 3;
    const bool logKind = kind >= 2;
    putLine(out, "set xlabel \"Component Molecular Weight\"");
    putLine(out, massKind ? "set ylabel \"Component Mass\"" : "set ylabel \"Component Moles\"");
    if (logKind) putLine(out, "set logscale y");
    std::string figure = base;
    // Individual mode, or LaTeX, gives each kind its own uniquely named file.
    if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
      figure = uniqueName(base + figureSuffixes[kind]);
      putLine(out, "set output \"" + gnuplotText(figure) + ".pdf\"");
    }
    putLine(out, std::string("plot [*:*] [*:*] $Expt using ") + (massKind ? "2:6" : "2:4") +
                     " with points title \"Data\", $Expt using " + (massKind ? "3:7" : "3:5") +
                     " with lines title \"Model\"");
    if (logKind) putLine(out, "unset logscale y");
    // The LaTeX figure entry's caption carries the fitted shape, average, bound and origin.
    if (figures.isActive()) {
      std::ostringstream caption;
      caption << (massKind ? "Mass " : "Molar ") << title << "."
              << " Gamma Shape = " << std::setprecision(5) << value(shapeVariable)
              << std::fixed << std::setprecision(2) << ", Average = " << d.averageMW
              << ", Bound = " << d.boundMW << ", Origin = " << d.originMW << ".";
      putLine(figures, "\\newfig{" + figure + "}{" + latexText(caption.str()) + "}");
    }
  }
  out.flush();
  figures.flush();
}
