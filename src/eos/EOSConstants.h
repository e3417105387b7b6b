#pragma once
// Constants of the cubic equations of state, each defined once. The alpha-function coefficients
// are those of the published Soave and Peng-Robinson correlations (the 1979 form adds the
// heavy-component cubic of Robinson and Peng); the
// tolerances are small multiples of the double-precision machine epsilon, chosen so that a test
// passes exactly when the quantity is zero within the round-off its own evaluation makes.

#include <cfloat>

namespace eos {

// Missing value of a real field (the most negative finite double).
inline constexpr double unset = -DBL_MAX;

// 2.25 machine epsilons: the relative round-off of one polynomial term of the cubic.
inline constexpr double roundOff = 4.996003610813204e-16;
// 4.5 machine epsilons: the relative convergence tolerance of the exact-looking iterations.
inline constexpr double tightTolerance = 9.992007221626409e-16;
// 56.25 machine epsilons: the relative round-off of a difference of two root Gibbs energies.
inline constexpr double gibbsRoundOff = 1.2490009027033011e-14;
// 2^-486: the lowest pressure factor of the vapour-pressure search, far below any physical
// pressure but with room left for the products the cubic forms from it.
inline constexpr double pressureFloorFactor = 5.0052077379577523e-147;

inline constexpr int cubicIterationLimit = 100;
inline constexpr int vaporPressureIterationLimit = 100;
// Bisection from the whole double range down to a relative width of one epsilon takes about
// 2100 halvings; the acentric-factor inversion never needs more.
inline constexpr int omegaInversionLimit = 2200;

// Redlich-Kwong family (m1 = 1, m2 = 2), held as literals.
inline constexpr double rkX = 2.8473221018630728;
inline constexpr double rkOmegaA = 0.42748023354034137;
inline constexpr double rkOmegaB = 0.08664034996495772;

// Soave: m = 0.48 + 1.574 omega - 0.176 omega^2.
inline constexpr double srkM0 = 0.48;
inline constexpr double srkM1 = 1.574;
inline constexpr double srkM2 = 0.176;
inline constexpr double srkOmegaLimit = 4.471590909090909;  // 1.574 / 0.352, where m peaks

// Peng-Robinson: m = 0.37464 + 1.54226 omega - 0.26992 omega^2.
inline constexpr double pr77M0 = 0.37464;
inline constexpr double pr77M1 = 1.54226;
inline constexpr double pr77M2 = 0.26992;
inline constexpr double pr77OmegaLimit = 2.856883521043272;  // 1.54226 / 0.53984, where m peaks

// Robinson-Peng for heavy components:
// m = 0.379642 + 1.48503 omega - 0.164423 omega^2 + 0.016666 omega^3 above omega = 0.49.
inline constexpr double pr79M0 = 0.379642;
inline constexpr double pr79M1 = 1.48503;
inline constexpr double pr79M2 = 0.164423;
inline constexpr double pr79M3 = 0.016666;
inline constexpr double pr79DM2 = 0.049998;  // 3 x 0.016666 as published, not as rounded
inline constexpr double pr79OmegaSwitch = 0.49;

// Wilson's K-values: ln K_i = ln(Pc_i / P) + 5.373 (1 + omega_i)(1 - Tc_i / T).
inline constexpr double wilsonConstant = 5.373;

}  // namespace eos
