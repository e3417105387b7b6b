#pragma once
// Fits the run's four gamma parameters to the heavy end of a mixture: the components from a
// chosen first fraction up to the heaviest, taken in molecular-weight order. The fit is a small
// least-squares problem of its own over shape, average multiplier (of the fractions' average MW),
// bound multiplier (of the first fraction's MW) and origin multiplier (of the bound); with every
// variable fixed the same machinery models the current parameters. Afterwards it reports, plots,
// stores the result as the current gamma parameters, optionally replaces the mixture's amounts by
// the distribution's, and hands its observations to the run's regression.
//
// Gam_MW_Fitter takes the amounts as given and matches the fractions' molecular weights;
// Gam_Amt_Fitter takes the fractions' lower MWs as given and matches their amounts (moles, or
// masses when conserveMass is set; optionally as logarithms). Both also match the average MW.
// Molecular weights in [kg/kmol]; every calculated fraction is a share of the part above the
// bound.

#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/PtrTo.h"
#include "fluid/GammaDis.h"

class Charzation;
class ErrorList;
class Tank;
class Writer;

class Gamma_Fitter : public Fitter {
public:
  // The fit's variables, in the order they are declared.
  static constexpr int shapeVariable = 0;
  static constexpr int averageVariable = 1;
  static constexpr int boundVariable = 2;
  static constexpr int originVariable = 3;

  Gamma_Fitter() = default;
  ~Gamma_Fitter() override;

  // The whole fit or model (isFit false: every variable fixed at the current value). from,
  // ignoreFrom and replaceFrom are component indices of the mixture's characterisation (-1:
  // none); weights holds one weight per component and a last one for the average MW (unset or
  // negative fraction weights count as 1 for the fitted fractions). Messages go to errors; the
  // observations are added to regression (when not null) with errors times scale and weights
  // times fitWeight. Throws LogicError when from is no component or the mixture has no
  // characterisation.
  virtual void fit(int runNumber, bool isFit, Tank& mixture, int from, int ignoreFrom,
                   double scale, double fitWeight, int replaceFrom,
                   const std::vector<double>& weights, const std::vector<unsigned>& plotKinds,
                   Writer& writer, ErrorList& errors, Fitter* regression);

  // componentOrder: every component, those from index from on stably sorted by light end and MW.
  virtual void orderComponents(Charzation* charz, int from);
  // The fraction counts and positions; sizes the per-fraction vectors.
  virtual void selectFractions(int from, int ignoreFrom, int replaceFrom);
  virtual void checkMWs(ErrorList& errors);
  // Lower MWs not given are filled in from the neighbouring MWs.
  virtual void checkLowerMWs(ErrorList& errors);
  virtual void checkMWOrder(ErrorList& errors);
  virtual void addObservations(Fitter* regression, double scale, double fitWeight);
  // The parameter block and the fraction table on the writer's standard output.
  virtual void report(Writer& writer);
  // kinds: 0 moles, 1 mass, 2 log moles, 3 log mass.
  virtual void writePlots(const std::string& title, int runNumber,
                          const std::vector<unsigned>& plotKinds, Writer& writer);

  // One unnamed variable ranging over the span of the three numbers.
  void addParameter(double value, double bound1, double bound2);

  // The fraction's component name.
  std::string fractionName(int k) const;

  PtrTo<GammaDis> distribution;  // of the latest evaluation
  Charzation* charzation = nullptr;
  std::vector<double> reportedMoles, reportedMasses, reportedMWs;
  std::vector<double> calcMoleFractions, calcMassFractions, calcMWs;
  std::vector<double> lowerMWs;
  std::vector<double> fractionWeights;  // one per fraction, then the average MW's
  std::vector<int> componentOrder, componentPosition;
  double plusAverageMW = 0;
  double firstMW = 0;
  double fitMoles = 0, fitMass = 0;
  double fitMoleShare = 1, fitMassShare = 1;
  double totalMoles = 0, totalMass = 0;
  int componentCount = 0;
  int fractionCount = 0;
  int fitCount = 0;
  int firstPosition = 0;
  int replacePosition = 0;

protected:
  // A new distribution from the current variable values; false (and a level-3 message) when the
  // values make none.
  bool makeDistribution(ErrorList& errors);
  // The average MW's residual, added last by both evaluations.
  double averageError() const;
  // The basis factors of the report and plots: conserved basis f, other basis g.
  void basisFactors(double& f, double& g) const;
  // "MWs", "Moles", "Masses", "Log Moles", "Log Masses".
  virtual std::string basisWord() const = 0;
  void writeParameterBlock(Writer& writer);
};

class Gam_MW_Fitter : public Gamma_Fitter {
public:
  void evaluate(Writer& writer, ErrorList& errors, int mode) override;
  void checkLowerMWs(ErrorList& errors) override;
  void addObservations(Fitter* regression, double scale, double fitWeight) override;
  void report(Writer& writer) override;

protected:
  std::string basisWord() const override;
};

class Gam_Amt_Fitter : public Gamma_Fitter {
public:
  explicit Gam_Amt_Fitter(bool logarithms) : logAmounts(logarithms) {}
  void evaluate(Writer& writer, ErrorList& errors, int mode) override;
  void addObservations(Fitter* regression, double scale, double fitWeight) override;
  void report(Writer& writer) override;

  bool logAmounts;

protected:
  std::string basisWord() const override;
  // The fraction's residual with the current shares and scale; tiny bounds the logarithm's
  // arguments from below (0: a non-positive argument gives 0).
  double amountError(int k, double scaleFactor, double tiny) const;
  double amountScale() const;
};
