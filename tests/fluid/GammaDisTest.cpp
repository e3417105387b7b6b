// The gamma distribution against closed forms of the incomplete gamma function (alpha = 1/2, 1,
// 2 and 3), against a numerical quadrature of its density, and its split and inverse split
// against each other.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "fluid/GammaDis.h"

namespace {

constexpr double pi = 3.141592653589793;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Q(a, x) for the shapes that have closed forms.
double closedQ(double a, double x) {
  if (a == 0.5) return std::erfc(std::sqrt(x));
  if (a == 1.5) return std::erfc(std::sqrt(x)) + 2 * std::sqrt(x / pi) * std::exp(-x);
  if (a == 1) return std::exp(-x);
  if (a == 2) return (1 + x) * std::exp(-x);
  if (a == 3) return (1 + x + x * x / 2) * std::exp(-x);
  if (a == 4) return (1 + x + x * x / 2 + x * x * x / 6) * std::exp(-x);
  ADD_FAILURE() << "no closed form for " << a;
  return 0;
}

// The density written out from its definition.
double density(double M, double alpha, double beta, double origin) {
  if (M <= origin) return 0;
  const double x = (M - origin) / beta;
  return std::pow(x, alpha - 1) * std::exp(-x) / (beta * std::tgamma(alpha));
}

// Moles and first moment of M above lower, by composite Simpson on a fine grid up to far into
// the tail (the density is smooth there because lower lies above the origin).
void momentsAbove(double lower, double alpha, double beta, double origin, double& moles,
                  double& moment) {
  const double upper = origin + 80 * beta * std::max(1.0, alpha);
  const int n = 400000;
  const double h = (upper - lower) / n;
  moles = moment = 0;
  for (int i = 0; i <= n; ++i) {
    const double M = lower + i * h;
    const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    const double f = density(M, alpha, beta, origin);
    moles += w * f;
    moment += w * f * M;
  }
  moles *= h / 3;
  moment *= h / 3;
}

}  // namespace

TEST(GammaDis, IllegalParametersAreRejected) {
  struct Case {
    double alpha, average, bound, origin;
  };
  for (const Case& c : {Case{1, 100, 100, 50},    // average = bound
                        Case{2, 100, 50, 100},    // average = origin
                        Case{0, 100, 50, 40},     // alpha = 0
                        Case{-1, 100, 50, 40},    // alpha < 0
                        Case{2, 0, -5, -10},      // average not positive
                        Case{notANumber, 100, 50, 40},   // each parameter not a number
                        Case{2, notANumber, 50, 40},
                        Case{2, 100, notANumber, 40},
                        Case{2, 100, 50, notANumber}}) {
    ErrorList errors;
    EXPECT_THROW(GammaDis(&errors, c.alpha, c.average, c.bound, c.origin), BadGamma)
        << c.alpha << " " << c.average << " " << c.bound << " " << c.origin;
  }
}

// Where the scale needs no iteration: an exponential above its bound is memoryless, and a bound
// at or below the origin cuts nothing off.
TEST(GammaDis, ScaleWithoutIteration) {
  ErrorList errors;
  const GammaDis exponential(&errors, 1, 250, 90, 80);
  EXPECT_EQ(exponential.beta, 250.0 - 90.0);
  double lower[] = {90}, x[1], mw[1];
  exponential.split(lower, x, mw, 1, &errors);
  EXPECT_NEAR(x[0], 1, 1e-15);
  EXPECT_NEAR(mw[0], 250, 250 * 1e-14);

  for (double bound : {80.0, 60.0}) {
    const GammaDis whole(&errors, 2.5, 200, bound, 80);
    EXPECT_EQ(whole.beta, (200.0 - 80.0) / 2.5);
    EXPECT_EQ(whole.atBound.upperMoles, 1.0);
    EXPECT_EQ(whole.inverseMolesAboveBound, 1.0);
    // Mass of the whole distribution per mole is its mean MW.
    EXPECT_NEAR(whole.inverseMassAboveBound, 1 / 200.0, 1e-17);
  }
  EXPECT_TRUE(errors.empty());
}

// The iterated scale puts the mean of the part above the bound at the requested average.
TEST(GammaDis, IteratedScaleGivesTheAverageAboveTheBound) {
  struct Case {
    double alpha, average, bound, origin;
  };
  for (const Case& c : {Case{2.5, 200, 90, 80}, Case{0.6, 180, 100, 84}, Case{4, 300, 250, 0}}) {
    ErrorList errors;
    const GammaDis d(&errors, c.alpha, c.average, c.bound, c.origin);
    double moles, moment;
    momentsAbove(c.bound, c.alpha, d.beta, c.origin, moles, moment);
    EXPECT_NEAR(moment / moles, c.average, c.average * 1e-7) << c.alpha;
    EXPECT_NEAR(d.atBound.upperMoles, moles, 1e-7) << c.alpha;
    EXPECT_TRUE(errors.empty());
  }
}

// Both sides of the series / continued-fraction switch at x = alpha + 1, and the exponential.
TEST(GammaDis, IntegralsMatchClosedForms) {
  const double origin = 50, beta = 20;
  for (double alpha : {0.5, 1.0, 2.0, 3.0}) {
    // The scale comes out as beta when the bound lies at the origin.
    ErrorList errors;
    const GammaDis d(&errors, alpha, origin + alpha * beta, origin, origin);
    ASSERT_DOUBLE_EQ(d.beta, beta);
    for (double x : {0.01, 0.4, alpha + 0.999, alpha + 1.0, 3.7, 12.0, 40.0}) {
      GammaIntegrals g;
      d.integrate(g, &errors, origin + x * beta);
      const double Q = closedQ(alpha, x), Q1 = closedQ(alpha + 1, x);
      EXPECT_NEAR(g.upperMoles, Q, 4e-15 + 1e-13 * Q) << alpha << " " << x;
      EXPECT_NEAR(g.upperMoment, Q1, 4e-15 + 1e-13 * Q1) << alpha << " " << x;
      EXPECT_NEAR(g.lowerMoles, 1 - Q, 4e-15) << alpha << " " << x;
      EXPECT_NEAR(g.lowerMoment, 1 - Q1, 4e-15) << alpha << " " << x;
      const double f = density(origin + x * beta, alpha, beta, origin);
      EXPECT_NEAR(g.lowerMolesSlope, f, 1e-13 * f) << alpha << " " << x;
      EXPECT_EQ(g.upperMolesSlope, -g.lowerMolesSlope);
      EXPECT_NEAR(g.lowerMomentSlope, x / alpha * f, 1e-13 * x / alpha * f) << alpha << " " << x;
      EXPECT_EQ(g.upperMomentSlope, -g.lowerMomentSlope);
    }
    EXPECT_TRUE(errors.empty()) << alpha;
  }
}

TEST(GammaDis, IntegralsAtAndBelowTheOrigin) {
  struct Case {
    double alpha, slope;
  };
  ErrorList errors;
  for (const Case& c : {Case{2, 0}, Case{1, 1 / 40.0}, Case{0.5, 4503599627370496.0}}) {
    const GammaDis d(&errors, c.alpha, 100 + 40 * c.alpha, 100, 100);
    for (double M : {100.0, 20.0}) {
      GammaIntegrals g;
      d.integrate(g, &errors, M);
      EXPECT_EQ(g.lowerMoles, 0);
      EXPECT_EQ(g.lowerMoment, 0);
      EXPECT_EQ(g.upperMoles, 1);
      EXPECT_EQ(g.upperMoment, 1);
      EXPECT_EQ(g.lowerMomentSlope, 0);
      EXPECT_EQ(g.lowerMolesSlope, c.slope) << c.alpha;
      EXPECT_EQ(g.upperMolesSlope, -c.slope) << c.alpha;
    }
  }
}

// Intervals that start at or below the bound cover the whole part above it.
TEST(GammaDis, SplitCoversThePartAboveTheBound) {
  ErrorList errors;
  for (double alpha : {0.7, 1.0, 2.3}) {
    const GammaDis d(&errors, alpha, 220, 95, 85);
    const std::vector<double> lower = {80, 110, 130, 160, 200, 260, 350, 500};
    const int n = static_cast<int>(lower.size());
    std::vector<double> x(n), mw(n);
    d.split(lower.data(), x.data(), mw.data(), n, &errors);
    EXPECT_NEAR(std::accumulate(x.begin(), x.end(), 0.0), 1, 1e-14) << alpha;
    double mean = 0;
    for (int k = 0; k < n; ++k) {
      mean += x[k] * mw[k];
      EXPECT_GT(x[k], 0);
      EXPECT_GE(mw[k], std::max(lower[k], 95.0)) << alpha << " " << k;
      if (k + 1 < n) {
        EXPECT_LE(mw[k], lower[k + 1]) << alpha << " " << k;
      }
    }
    EXPECT_NEAR(mean, 220, 220 * 1e-12) << alpha;

    // One interval from above the bound: the share above it and its mean, by quadrature.
    const double from[] = {150};
    double x1, mw1;
    d.split(from, &x1, &mw1, 1, &errors);
    double moles, moment;
    momentsAbove(150, alpha, d.beta, 85, moles, moment);
    EXPECT_NEAR(x1, moles / d.atBound.upperMoles, 1e-8) << alpha;
    EXPECT_NEAR(mw1, moment / moles, 1e-6 * mw1) << alpha;
    EXPECT_LT(x1, 1);
  }
  EXPECT_TRUE(errors.empty());
}

// The inverse split places bounds that split gives back the fractions from, on either basis.
TEST(GammaDis, BoundsForAmountsRoundTripWithSplit) {
  ErrorList errors;
  const GammaDis d(&errors, 1.8, 240, 100, 88);
  const std::vector<double> given = {0.22, 0.18, 0.15, 0.12, 0.1, 0.09, 0.08, 0.06};
  const int n = static_cast<int>(given.size());
  for (bool massBasis : {false, true}) {
    std::vector<double> other(n), lower(n), mw(n), x(n), splitMW(n);
    d.findBoundsForAmounts(given.data(), other.data(), lower.data(), mw.data(), n, massBasis,
                           &errors);
    EXPECT_EQ(lower[0], 100);
    for (int k = 1; k < n; ++k) EXPECT_GT(lower[k], lower[k - 1]) << k;
    d.split(lower.data(), x.data(), splitMW.data(), n, &errors);
    double massSum = 0;
    for (int k = 0; k < n; ++k) massSum += x[k] * splitMW[k];
    for (int k = 0; k < n; ++k) {
      const double mass = x[k] * splitMW[k] / massSum;
      EXPECT_NEAR(massBasis ? mass : x[k], given[k], 1e-8) << massBasis << " " << k;
      EXPECT_NEAR(massBasis ? x[k] : mass, other[k], 1e-8) << massBasis << " " << k;
      EXPECT_NEAR(mw[k], splitMW[k], 1e-6 * mw[k]) << massBasis << " " << k;
    }
  }
  EXPECT_TRUE(errors.empty());
}

// Empty heaviest intervals sit at the top of the distribution; once the cumulative share
// reaches the whole, the interval extends to the lowest bound and those below it are empty.
TEST(GammaDis, BoundsForAmountsAtTheEnds) {
  ErrorList errors;
  const GammaDis d(&errors, 2, 200, 100, 90);
  const double topMW = 90 + 708.3964185322641 * d.beta;
  const double given[] = {0, 0.0, 0.3, 0.7, 0, 0};
  double other[6], lower[6], mw[6];
  d.findBoundsForAmounts(given, other, lower, mw, 6, false, &errors);
  EXPECT_EQ(lower[5], topMW);
  EXPECT_EQ(lower[4], topMW);
  EXPECT_EQ(mw[4], topMW);
  EXPECT_EQ(other[4], 0);
  EXPECT_LT(other[5], 1e-300);
  EXPECT_GT(lower[3], 100);
  EXPECT_EQ(lower[2], 100);  // 0.7 + 0.3 reaches the whole
  EXPECT_EQ(lower[1], 100);
  EXPECT_EQ(mw[1], 100);
  EXPECT_EQ(mw[0], 100);
  EXPECT_EQ(other[1], 0);
  EXPECT_EQ(other[0], 0);
  EXPECT_NEAR(other[3] + other[2], 1, 1e-12);  // all the mass lies in intervals 2 and 3
  EXPECT_TRUE(errors.empty());
}

TEST(GammaDis, WarningTexts) {
  // A shape so large that the series needs more terms than it may take.
  ErrorList errors;
  const GammaDis narrow(&errors, 1e9, 2e9, 0, 0);
  GammaIntegrals g;
  narrow.integrate(g, &errors, 2e9);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0]->text, "Gamma function integration failed to converge");
  EXPECT_EQ(errors.level, 1);

  // An average so close to the bound that the tail above it underflows before the scale is
  // found: the last scale stands, with the parameters in the warning.
  ErrorList scale;
  const GammaDis steep(&scale, 10, 100.01, 100, 50);
  EXPECT_GT(steep.beta, 0);
  ASSERT_EQ(scale.messages.size(), 1u);
  EXPECT_EQ(scale.messages[0]->text,
            "\"Beta\" parameter iterations failed to converge (alpha = 10, ZMW = 50, BMW = 100, "
            "AMW = 100.01)");

  ErrorList quiet;
  quiet.acceptWarnings = false;
  narrow.integrate(g, &quiet, 2e9);
  EXPECT_TRUE(quiet.empty());
}

TEST(GammaDis, LogGamma) {
  for (double x : {1e-300, 1e-8, 0.3, 0.5, 0.68, 1.0, 1.5, 2.0, 3.7, 11.5, 12.5, 171.0, 1e6}) {
    // ln Gamma from the recurrence and Stirling's series, independent of the library's lgamma.
    double shift = 0, y = x;
    while (y < 30) {
      shift -= std::log(y);
      y += 1;
    }
    const double stirling = (y - 0.5) * std::log(y) - y + 0.5 * std::log(2 * pi) + 1 / (12 * y) -
                            1 / (360 * y * y * y) + 1 / (1260 * std::pow(y, 5)) -
                            1 / (1680 * std::pow(y, 7));
    const double expected = stirling + shift;
    EXPECT_NEAR(logGamma(x), expected, 1e-13 * std::max(1.0, std::fabs(expected))) << x;
  }
}
