#pragma once
// Twu (1984) relations: a petroleum fraction's normal boiling point, specific gravity and
// molecular weight tied together through the normal alkane of the same boiling point, and its
// critical temperature, pressure and volume. A small value object made on the stack: every
// value is computed on demand and cached, and each setter unsets only what depends on it.
// Values count as known only when positive. Inputs and results are in internal units
// (K, Pa, m3/kmol); the relations themselves run in °R, psia and ft3/lbmol.

// Damps the molecular-weight relation (1 = the published relation); set within [-1, 1].
extern double twuDampingFactor;

class TwuCorrelation {
public:
  TwuCorrelation();

  // Boiling point [K]; finds the reference alkane of that boiling point.
  bool setTb(double tbKelvin);
  // Fraction's specific gravity; a non-positive value stands for the reference alkane's.
  bool setSG(double sg);
  bool setTbSG(double tbKelvin, double sg);
  // Fraction's ln MW (non-positive: the reference alkane's); derives the specific gravity.
  bool setLnMW(double lnMW);
  bool setTbLnMW(double lnMW, double tbKelvin);
  // Boiling point of the fraction with this ln MW and SG; lnMW <= 0 seeks the reference alkane
  // whose own SG is sg, sg <= 0 the reference alkane of that molecular weight.
  bool solveFromMW(double lnMW, double sg);
  // Unsets everything, then places the reference alkane of ln MW0; dTb receives dTb/dlnMW0 [°R].
  bool setReferenceLnMW(double lnMW0, double* dTb);

  double getTb() const;  // [K]
  double getSG() const { return gravity; }

  double computeLnMW();
  double computeTc();  // [K]
  double computePc();  // [Pa]
  double computeVc();  // [m3/kmol]
  double computeZc();

  bool computeReferenceTc();
  bool computeReferenceSG();
  bool computeReferencePc();
  bool computeReferenceVc();

  // Cached values in the units of the relations, read by tests and reports.
  double referenceLnMW() const { return lnMW0; }
  double referenceSG() const { return sg0; }
  double referenceTcRankine() const { return tc0; }

private:
  void unsetAll();
  void unsetFraction();
  bool evaluateSolve(double theta, double sg, double& lnMWOut);

  double boilingPoint;  // [°R]
  double tbInvSqrt;
  double twuAlpha;
  double lnMW0;
  double sg0;
  double tc0;  // [°R]
  double pc0;  // [psia]
  double vc0;  // [ft3/lbmol]
  double gravity;
  double lnMW;
  double critT;  // [°R]
  double critP;  // [psia]
  double critV;  // [ft3/lbmol]
  double critZ;
};
