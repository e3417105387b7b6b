#pragma once
// Physical and literature constants of the fluid records and their correlations, each defined
// once so that every completion step rounds the same way.

#include <cfloat>

#include "base/Units.h"

namespace fluid {

// Missing value of a real field; ±DBL_MAX is also the mark of a failed calculation.
inline constexpr double unset = -DBL_MAX;

// The gas constant is the units' one; the name stays reachable here for the fluid code.
using ::gasConstant;

// CH2 increment of the normal-paraffin molecular weight [kg/kmol]: the double one unit in the
// last place below 14.02688, so that MW(n) rounds exactly as the library's paraffins do.
inline constexpr double ch2Weight = 14.026879999999998;
// Half of that increment: the light end of a single-carbon-number cut.
inline constexpr double halfCh2Weight = 7.013439999999999;
// The two end hydrogens of a normal paraffin [kg/kmol].
inline constexpr double endHydrogenWeight = 2.01588;

// Twu works in oilfield units; these are the factors of the units "R", "psia" and "ft3/lbmol"
// (shown value = internal value × factor).
inline constexpr double rankinePerKelvin = 1.8;
inline constexpr double psiaPerPascal = 0.0001450377377302092;
inline constexpr double cubicFeetPerLbmolPerCubicMetrePerKmol = 16.01846337396014;

// 4.5 double epsilons: the relative convergence tolerance of the exact-looking iterations.
inline constexpr double tightTolerance = 9.992007221626409e-16;
// ln of the largest double, and the Twu molecular-weight search bounds derived from it.
inline constexpr double lnLargestDouble = 709.0895657128241;
// ln of the smallest positive normal double: exponents below it underflow.
inline constexpr double lnSmallestNormal = -708.3964185322641;

// The Twu boiling-point inversion starts at ln MW0 = sqrt(this × Tb [°R]), close to the
// reference-alkane curve over the whole petroleum range.
inline constexpr double twuStartFactor = 0.02831617844855658;

}  // namespace fluid
