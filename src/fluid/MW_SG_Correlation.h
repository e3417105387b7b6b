#pragma once
// Molecular-weight / specific-gravity correlations of petroleum fractions. The one in use,
// activeSGCorrelation, supplies the SG of cuts known only by molecular weight (and the reverse);
// the correlation commands choose it and change its coefficients.

#include <string>
#include <vector>

class Writer;

class MW_SG_Correlation {
public:
  explicit MW_SG_Correlation(std::vector<double> coefficients);
  virtual ~MW_SG_Correlation();

  // Announces the correlation now in use as a NOTE on the standard output file only.
  virtual void report(Writer& writer) const;
  // The lines of that note.
  virtual std::vector<std::string> reportLines() const = 0;
  // SG at MW (and dSG/dMW when asked); false, sg untouched, when there is no value.
  virtual bool computeSG(double& sg, double* dSGdMW, double mw) const = 0;
  // MW at SG (and dMW/dSG when asked); false, mw untouched, when there is no value.
  virtual bool computeMW(double& mw, double* dMWdSG, double sg) const = 0;

  std::vector<double> coefficients;
};

// SG = SG0 + SG1 (MW - MW0)^n, coefficients [MW0, n, SG1, SG0]; inactive when n SG1 <= 0.
class Soreide : public MW_SG_Correlation {
public:
  static const std::vector<double> defaults;  // [66, 0.13, 0.29, 0.2855]

  Soreide();
  std::vector<std::string> reportLines() const override;
  bool computeSG(double& sg, double* dSGdMW, double mw) const override;
  bool computeMW(double& mw, double* dMWdSG, double sg) const override;
  // The Jacoby form for aromaticity a: SG = 0.8468 - 15.8/MW + a (0.2456 - 1.77/MW).
  const std::vector<double>& setJacoby(double aromaticity);
};

// MW/SG linear in MW through (84, 84/SG84) and (500, 500/SG500); coefficients [SG84, SG500].
class MW_over_SG : public MW_SG_Correlation {
public:
  static const std::vector<double> defaults;  // [0.681, 0.922]

  MW_over_SG();
  std::vector<std::string> reportLines() const override;
  bool computeSG(double& sg, double* dSGdMW, double mw) const override;
  bool computeMW(double& mw, double* dMWdSG, double sg) const override;

private:
  // MW/SG = intercept + slope MW.
  void line(double& intercept, double& slope) const;
};

// The run's two correlation objects and the one in use (the Soreide object from the start).
Soreide& soreideCorrelation();
MW_over_SG& mwOverSGCorrelation();
extern MW_SG_Correlation* activeSGCorrelation;
// The aromaticity of the Jacoby form last applied in the evaluation (0 at its start).
extern double jacobyFactor;
