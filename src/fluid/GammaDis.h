#pragma once
// The three-parameter (shifted) gamma distribution of molecular weight that describes the heavy
// end of a fluid. Density at M above the origin, with x = (M - originMW) / beta:
//   f(M) = x^(alpha-1) e^(-x) / (beta Gamma(alpha)),  0 at and below the origin.
// The scale beta is solved at construction so that the part above boundMW has the average
// averageMW; every fraction returned is a share of that part. Molecular weights in [kg/kmol].
// Iterations that fail to converge warn through the error list and go on with what they reached.

class ErrorList;

// Parameters that make no distribution (alpha <= 0, an average not above the bound, the origin
// or 0, or a NaN). Carries no text: the callers know what they were building.
class BadGamma {};

// ln Gamma(x) for x > 0.
double logGamma(double x);

// The cumulative shares of one distribution at one molecular weight M, per mole of the whole
// distribution. P and Q are the regularised lower and upper incomplete gamma functions.
struct GammaIntegrals {
  double lowerMoles = 0;        // P(alpha, x): moles below M
  double lowerMolesSlope = 0;   // d lowerMoles / dM = f(M)
  double upperMoles = 1;        // Q(alpha, x)
  double upperMolesSlope = 0;   // -f(M)
  double lowerMoment = 0;       // P(alpha + 1, x): first moment of (M - originMW) below M
  double lowerMomentSlope = 0;  // (x / alpha) f(M)
  double upperMoment = 1;       // Q(alpha + 1, x)
  double upperMomentSlope = 0;  // -(x / alpha) f(M)
};

// Never changes after construction. Mass above M per mole of the whole distribution is
// originMW * upperMoles + alphaBeta * upperMoment.
class GammaDis {
public:
  // Throws BadGamma for illegal parameters; the warning of a failed scale iteration goes to
  // errors.
  GammaDis(ErrorList* errors, double alpha, double averageMW, double boundMW, double originMW);

  void integrate(GammaIntegrals& out, ErrorList* errors, double M) const;

  // n >= 1 consecutive intervals, interval k from lowerMWs[k] and the last open upwards: the
  // mole fraction (of the part above the bound) and the average MW of each. Anything between
  // the bound and a higher lowerMWs[0] belongs to no interval.
  void split(const double* lowerMWs, double* moleFractions, double* MWs, int n,
             ErrorList* errors) const;

  // The inverse of split: given each interval's fraction (mass fractions when massBasis, else
  // mole fractions; amounts[0] is not read, interval 0 takes the rest), the interval bounds, each
  // interval's fraction in the other basis and its average MW. Bounds are placed from the
  // heaviest interval down.
  void findBoundsForAmounts(const double* amounts, double* otherAmounts, double* lowerMWs,
                            double* MWs, int n, bool massBasis, ErrorList* errors) const;

  double alpha;
  double beta;
  double averageMW;
  double boundMW;
  double originMW;
  double lnGammaAlpha;
  double alphaBeta;
  double inverseMolesAboveBound = 0;  // 1 / atBound.upperMoles, 0 when that is 0
  double inverseMassAboveBound = 0;   // 1 / mass above the bound, 0 when that is 0
  GammaIntegrals atBound;

private:
  double massAbove(const GammaIntegrals& at) const {
    return originMW * at.upperMoles + alphaBeta * at.upperMoment;
  }
};
