#pragma once
// The reduced cubic F(r) = r^3 + c2 r^2 + c1 r + c0 and its root search on a bracket where F
// increases through the root. Every test against zero is made against the round-off that the
// evaluation itself makes, so a root is accepted exactly when F cannot be told from zero.

#include <cmath>

class ErrorList;

struct Cubic {
  double c2, c1, c0;

  double value(double x) const { return ((x + c2) * x + c1) * x + c0; }
  double slope(double x) const { return (3 * x + 2 * c2) * x + c1; }
  // Round-off bound of value(x).
  double roundOff(double x) const;
  // Relative round-off bound of a root r (absolute when r = 0).
  double rootError(double r) const;
};

struct CubicRoot {
  double x = 1;
  double slope = 1;  // |F'(x)| plus its round-off allowance
  double error = 0;  // relative round-off bound of x
};

// Halley steps safeguarded by Newton steps and bisection on [lo, hi], from start. False when the
// bracket is empty. After the iteration limit the last iterate is reported with the warning
// "Convergence failed in cubic equation solver" (on errors, when given).
bool solveCubicBracketed(const Cubic& cubic, double lo, double hi, double start, ErrorList* errors,
                         CubicRoot& root);
