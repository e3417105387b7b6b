/*
 * Implements a cubic equation of state set by two constants m1 and m2, with omegaA and omegaB
 * derived from them or given. A temperature record holds each component's b, the pair matrix a
 * built from alpha-scaled square roots and interaction parameters, and the volume shifts c. A
 * phase record mixes these by composition into a, b, c and psi. solveZFactor scales them by
 * pressure, brackets and solves the cubic for up to two roots, and selects and classifies one.
 * computeLnPhi uses that root and leaves q1, q2 and lnRatio, which the derivative methods read.
 * The order is therefore setComposition, solveZFactor, computeLnPhi, then the derivatives.
 */
#include "eos/A_2P_EOS.h"

#include <algorithm>
#include <cmath>

#include "base/Messages.h"
#include "eos/CubicSolver.h"
#include "eos/EOSConstants.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "input/Keyword.h"

namespace {

// Downcasts the shared record type to this equation's record, the kind makeCParms creates.
inline A_2P_EOS::C_Parms& cubicRecord(EOS_C_Parms& record) {
  return static_cast<A_2P_EOS::C_Parms&>(record);
}
inline const A_2P_EOS::C_Parms& cubicRecord(const EOS_C_Parms& record) {
  return static_cast<const A_2P_EOS::C_Parms&>(record);
}
inline const A_2P_EOS::T_Parms& cubicTParms(const EOS_C_Parms& record) {
  return *static_cast<const A_2P_EOS::T_Parms*>(record.tParms);
}

// ln(q1/q2)/(dB) with q1 = q2 - dB, accurate for small dB and continued to its limit -1/q2 at
// dB = 0 (zero pressure).
inline double logRatio(double q2, double dB) {
  // Since q1 = q2 - dB, ln(q1/q2) = log1p(-dB/q2), which keeps its precision for small dB. For
  // example, with q2 = 1 and dB = 1e-10 the result is about -1, which matches the limit -1/q2.
  return dB != 0 ? std::log1p(-dB / q2) / dB : -1 / q2;
}

// eos::unset marks a component value nobody gave, and the caller's fallback replaces it.
inline double componentValue(double value, double whenUnset) {
  return value == eos::unset ? whenUnset : value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

A_2P_EOS::T_Parms::T_Parms(const Charzation* characterization, int componentCount, double T)
    : EOS_T_Parms(characterization, componentCount, T) {}

A_2P_EOS::T_Parms::~T_Parms() = default;

// A source of the same kind copies its arrays and rebinds the views. Any other kind copies only
// the shared base part.
A_2P_EOS::T_Parms& A_2P_EOS::T_Parms::operator=(const EOS_T_Parms& source) {
  if (this == &source) return *this;
  if (auto* same = dynamic_cast<const T_Parms*>(&source))
    copyFrom(*same);
  else
    EOS_T_Parms::operator=(source);
  return *this;
}

void A_2P_EOS::T_Parms::copyFrom(const T_Parms& source) {
  EOS_T_Parms::operator=(source);
  copyArrays(source);
}

// The block holds c and b (n entries each) and the packed lower triangle of a, which has n(n+1)/2
// entries. For n = 3 that is 6 + 6 = 12.
std::size_t A_2P_EOS::T_Parms::getArraySize() const {
  const std::size_t size = static_cast<std::size_t>(n);
  return size * (size + 1) / 2 + 2 * size;
}

void A_2P_EOS::T_Parms::allocateArrays() {
  block.assign(getArraySize(), 0.0);
  const std::size_t size = static_cast<std::size_t>(n);
  mw.assign(size, 0.0);
  tc.assign(size, 0.0);
  pc.assign(size, 0.0);
  omega.assign(size, 0.0);
  aFull.assign(size * size, 0.0);
  // assign can reallocate the block, so the views into it must be bound afresh.
  bindViews();
}

void A_2P_EOS::T_Parms::copyArrays(const T_Parms& source) {
  characterization = source.characterization;
  n = source.n;
  block = source.block;
  mw = source.mw;
  tc = source.tc;
  pc = source.pc;
  omega = source.omega;
  aFull = source.aFull;
  // The copied block is new storage, so the views must point into it rather than into the source's
  // block.
  bindViews();
}

// The block layout is c at [0, n), b at [n, 2n), and a packed row by row from 2n.
void A_2P_EOS::T_Parms::bindViews() {
  c = block.data();
  b = c + n;
  a = b + n;
}

A_2P_EOS::C_Parms::C_Parms(T_Parms* tParms, ErrorList* errorList)
    : EOS_C_Parms(tParms, errorList), psi(tParms ? static_cast<std::size_t>(tParms->n) : 0) {}

A_2P_EOS::C_Parms::~C_Parms() = default;

A_2P_EOS::C_Parms& A_2P_EOS::C_Parms::operator=(const EOS_C_Parms& source) {
  if (this == &source) return *this;
  if (auto* same = dynamic_cast<const C_Parms*>(&source))
    copyFrom(*same);
  else
    EOS_C_Parms::operator=(source);
  return *this;
}

void A_2P_EOS::C_Parms::copyFrom(const C_Parms& source) {
  EOS_C_Parms::operator=(source);
  copyOwnFields(source);
}

void A_2P_EOS::C_Parms::resetArrays() {
  psi.assign(tParms ? static_cast<std::size_t>(tParms->n) : 0, 0.0);
  A = B = C = 0;
  // Roots of 1 serve as the starting points for the next solveZFactor.
  root1 = root2 = selectedRoot = 1;
}

void A_2P_EOS::C_Parms::copyOwnFields(const C_Parms& source) {
  a = source.a;
  b = source.b;
  c = source.c;
  A = source.A;
  B = source.B;
  C = source.C;
  inverseSlope1 = source.inverseSlope1;
  inverseSlope2 = source.inverseSlope2;
  selectedInverseSlope = source.selectedInverseSlope;
  q1 = source.q1;
  q2 = source.q2;
  lnRatio = source.lnRatio;
  psi = source.psi;
}

// ---------------------------------------------------------------------------------------------
// Construction and constants

namespace {
// X is the ratio selectRoot compares a lone root with, as X*B. For m1 = m2 = 1 this gives X = 2,
// omegaB = 1/8 and omegaA ≈ 0.4219.
double criticalRatio(double m1, double m2) {
  const double w = m1 * m2;
  const double c = std::cbrt(std::max(m1, m2) * w);
  return w / c + c;
}
double omegaBFor(double m1, double m2) { return 1 / (3 * criticalRatio(m1, m2) + m1 + m2); }
double omegaAFor(double m1, double m2) {
  const double w = m1 * m2;
  const double ob = omegaBFor(m1, m2);
  return 1.0 / 3 + (ob / 3) * (((m2 - m1) * (m2 - m1) + w) * ob + m1 + m2);
}
}  // namespace

A_2P_EOS::A_2P_EOS(double m1, double m2)
    : m1(m1),
      m2(m2),
      X(criticalRatio(m1, m2)),
      omegaA(omegaAFor(m1, m2)),
      omegaB(omegaBFor(m1, m2)) {}

A_2P_EOS::A_2P_EOS(double m1, double m2, double X, double omegaA, double omegaB)
    : m1(m1), m2(m2), X(X), omegaA(omegaA), omegaB(omegaB) {}

A_2P_EOS::~A_2P_EOS() = default;

// Only "a" and "b" are known. A null name or any other name gives eos::unset.
double A_2P_EOS::getConstant(const char* name) const {
  if (!name) return eos::unset;
  if (keywordCompare(name, "a") == 0) return omegaA;
  if (keywordCompare(name, "b") == 0) return omegaB;
  return eos::unset;
}

// ---------------------------------------------------------------------------------------------
// Temperature records

PtrTo<EOS_T_Parms> A_2P_EOS::makeTParms(const Charzation* characterization, double T) const {
  // Without a characterization the record has zero components, and every array stays empty.
  const int n = characterization ? characterization->count : 0;
  auto* record = new T_Parms(characterization, n, T);
  DynPtr<EOS_T_Parms> handle(record);
  record->allocateArrays();
  fillTParms(*record);
  return handle;
}

// A missing molecular weight or acentric factor becomes 0. tc and pc are copied as they are.
void A_2P_EOS::copyComponentConstants(T_Parms& t) const {
  if (!t.characterization) return;
  const Compnent* components = t.characterization->components.get();
  for (int i = 0; i < t.n; ++i) {
    const Compnent& k = components[i];
    t.mw[i] = componentValue(k.mw, 0);
    t.tc[i] = k.tc;
    t.pc[i] = k.pc;
    t.omega[i] = componentValue(k.acentric, 0);
  }
}

void A_2P_EOS::fillTParms(T_Parms& t) const {
  copyComponentConstants(t);
  if (!t.characterization) return;
  const Compnent* components = t.characterization->components.get();
  for (int i = 0; i < t.n; ++i) {
    const Compnent& k = components[i];
    const double tcOverT = k.tc * t.inverseT;
    // b_i = omegaB · bMod · (Tc/T) / Pc, using the record's stored 1/T.
    t.b[i] = omegaB * k.bMod * tcOverT / k.pc;
    const double m = computeM(componentValue(k.acentric, 0));
    // Alpha's square root is clamped at 0 far above Tc. For example, with m = 0.5 and T = 16 Tc, 1
    // + 0.5(1 - 4) = -0.5, which becomes 0 and so gives a_i = 0.
    const double sqrtAlpha = std::max(0.0, 1 + m * (1 - std::sqrt(t.T / k.tc)));
    // The square roots wait in c until completeTParms forms the pairs.
    t.c[i] = std::sqrt(omegaA * k.aMod * tcOverT * tcOverT / k.pc) * sqrtAlpha;
  }
  completeTParms(t);
}

void A_2P_EOS::completeTParms(T_Parms& t) const {
  const Charzation* chz = t.characterization;
  double* const* bips = chz ? chz->bips : nullptr;
  for (int i = 0; i < t.n; ++i) {
    // Row i of the packed triangle starts at i(i+1)/2, so row 2 starts at entry 3.
    double* row = t.a + static_cast<std::size_t>(i) * (i + 1) / 2;
    const double sqrtAi = t.c[i];
    for (int j = 0; j < i; ++j) {
      // An entry nobody set counts as no interaction.
      const double k = bips ? componentValue(bips[i][j], 0) : 0;
      // a_ij = (1 - k_ij) sqrt(a_i a_j). Only the lower-triangle entry bips[i][j] with j < i is
      // read.
      row[j] = (1 - k) * sqrtAi * t.c[j];
    }
    row[i] = sqrtAi * sqrtAi;
  }
  const std::size_t n = static_cast<std::size_t>(t.n);
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = t.a + i * (i + 1) / 2;
    // The full symmetric copy lets setComposition sweep whole rows contiguously.
    for (std::size_t j = 0; j <= i; ++j) t.aFull[i * n + j] = t.aFull[j * n + i] = row[j];
  }
  for (int i = 0; i < t.n; ++i) {
    const double s = chz ? componentValue(chz->components[i].volumeShift, 0) : 0;
    // This overwrites the square roots in c with the volume shift s_i times b_i. It must come
    // after the pair loops, which still read the roots.
    t.c[i] = s * t.b[i];
  }
}

// ---------------------------------------------------------------------------------------------
// Phase records

PtrTo<EOS_C_Parms> A_2P_EOS::makeCParms(EOS_T_Parms* tParms, ErrorList* errorList) const {
  return DynPtr<EOS_C_Parms>(new C_Parms(static_cast<T_Parms*>(tParms), errorList));
}

void A_2P_EOS::setTParms(EOS_C_Parms& record, EOS_T_Parms* tParms) const {
  record.tParms = tParms;
  auto& rec = cubicRecord(record);
  const std::size_t n = tParms ? static_cast<std::size_t>(tParms->n) : 0;
  // psi is reallocated only when the component count changes.
  if (rec.psi.size() != n) rec.psi.assign(n, 0.0);
}

// Mixes linearly for mw, b and c, forms psi_k = sum_j x_j a_kj, and sets a = sum_i x_i psi_i. It
// reads x as given and does not normalise it.
void A_2P_EOS::setComposition(EOS_C_Parms& record, const double* x) const {
  auto& rec = cubicRecord(record);
  const T_Parms& t = cubicTParms(record);
  const std::size_t n = static_cast<std::size_t>(t.n);
  double* __restrict psi = rec.psi.data();
  const double* __restrict aFull = t.aFull.data();
  double mw = 0, b = 0, c = 0;
  // psi is accumulated below, so it must start at zero.
  for (std::size_t k = 0; k < n; ++k) psi[k] = 0;
  // Row i of the symmetric matrix is column i: adding x_i times it to every psi_k sums each
  // psi_k = sum_j x_j a_kj in the order j = 0, 1, ..., n-1.
  for (std::size_t i = 0; i < n; ++i) {
    const double xi = x[i];
    const double* __restrict row = aFull + i * n;
    for (std::size_t k = 0; k < n; ++k) psi[k] += xi * row[k];
    mw += xi * t.mw[i];
    b += xi * t.b[i];
    c += xi * t.c[i];
  }
  double a = 0;
  for (std::size_t i = 0; i < n; ++i) a += x[i] * psi[i];
  rec.mw = mw;
  rec.a = a;
  rec.b = b;
  rec.c = c;
}

// ---------------------------------------------------------------------------------------------
// Roots

int A_2P_EOS::solveZFactor(EOS_C_Parms& record, int* rootCode, int* phaseClass,
                           int previousCode) const {
  auto& rec = cubicRecord(record);
  const double P = rec.P;
  // a, b and c are per unit pressure; A, B and C are their values at this record's pressure.
  rec.A = rec.a * P;
  rec.B = rec.b * P;
  rec.C = rec.c * P;
  const double A = rec.A;
  const double B = rec.B;
  // The cubic's constant term is -w.
  const double w = m1 * m2 * B * B;

  bool found1 = false, found2 = false;  // liquid-like, vapour-like
  CubicRoot liquid, vapour;

  // With no positive pressure, zero A or non-positive w, nothing is solved, and both roots fall to
  // a default CubicRoot.
  const bool trivial = !(P > 0) || A == 0 || !(w > 0);
  if (!trivial) {
    double lo, hi;
    // With F(r) the cubic, F(0) = -w < 0 and F(1) = A. When A > 0 a root therefore lies below 1.
    // When A < 0 the sought roots lie above 1, with hi bounded by further limits.
    if (A > 0) {
      lo = w / (w + A);
      hi = 1;
    } else {
      lo = 1;
      hi = std::min(1 - A / std::max(m1 * B, m2 * B), 0.5 + 0.5 * std::sqrt(1 - 4 * A));
      if (w + A > 0) hi = std::min(hi, w / (w + A));
    }
    const Cubic cubic{(m1 + m2) * B - 1, w + A - (m1 + m2) * B, -w};
    const double c2 = cubic.c2, c1 = cubic.c1;
    const double ri = -c2 / 3;
    // ri is the inflection point. Fi = F'(ri) is the smallest slope F reaches, so Fi >= 0 means F
    // never falls and has a single root.
    const double Fi = c1 - c2 * c2 / 3;
    // The previous roots are the starting points: the solver calls this many times on one record
    // with slowly changing pressure and composition.
    const double previousRoot1 = rec.root1;
    const double previousRoot2 = rec.root2;
    const double previousSelected = rec.selectedRoot;

    if (Fi >= 0) {
      // Monotonic: one root.
      const double Fri = ((2.0 / 3.0) * c2 * ri + c1) * ri - w;
      const double ari = std::fabs(ri);
      // s is the slope at the inflection point plus a round-off allowance, so it stays positive
      // for the Newton step.
      const double s = Fi + ((3 * ari + 2 * std::fabs(c2)) * ari + std::fabs(c1)) * eos::roundOff;
      if (std::fabs(Fri) <= cubic.roundOff(ri)) {
        liquid = {ri, s, cubic.rootError(ri)};
        found1 = true;
      } else {
        // A Newton step is taken from ri. If F(ri) <= 0 the root lies above ri, so lo rises to ri;
        // otherwise hi falls to ri.
        double x1 = ri - Fri / s;
        if (Fri <= 0) {
          lo = std::max(lo, ri);
          x1 = std::min(x1, hi);
        } else {
          hi = std::min(hi, ri);
          x1 = std::max(x1, lo);
        }
        // The previous selected root is used as the start only when it lies strictly inside the
        // narrowed bracket.
        const double start = (previousSelected > lo && previousSelected < hi) ? previousSelected : x1;
        found1 = solveCubicBracketed(cubic, lo, hi, start, rec.errorList, liquid);
      }
    } else {
      // The extrema are r = (-c2 ± sqrt(-3Fi))/3. d is the larger one's magnitude times 3, and the
      // other extremum follows from the product of the two, c1/3.
      const double d = std::sqrt(-3 * Fi) + std::fabs(c2);
      if (c2 >= 0) {
        // The local maximum lies at negative r: one usable root, above the local minimum.
        const double low = std::max(-c1 / d, lo);
        // The start is the previous vapour-like root if it lies above the bracket's low end,
        // capped at hi; otherwise it is hi.
        const double start = previousRoot2 > low ? std::min(previousRoot2, hi) : hi;
        found1 = solveCubicBracketed(cubic, low, hi, start, rec.errorList, liquid);
      } else {
        // Written so that neither extremum suffers cancellation.
        const double xm = c1 / d;  // local maximum
        const double xn = d / 3;   // local minimum
        const double ac1 = std::fabs(c1), ac2 = std::fabs(c2);
        // A root at or below the local maximum exists only if F there is not negative. A value
        // within round-off is a double root, and the maximum itself is taken.
        if (lo <= xm) {
          const double Fm = cubic.value(xm);
          if (Fm >= 0) {
            if (Fm <= cubic.roundOff(xm)) {
              const double axm = std::fabs(xm);
              const double s = eos::roundOff * ((3 * axm + 2 * ac2 - 3 * xm - c2) * axm + ac1);
              liquid = {xm, s, cubic.rootError(xm)};
              found1 = true;
            } else {
              const double start =
                  (lo < previousRoot1 && previousRoot1 < xm) ? previousRoot1 : lo;
              found1 = solveCubicBracketed(cubic, lo, xm, start, rec.errorList, liquid);
            }
          }
        }
        // With the local minimum below lo, the only root in [lo, hi] is on the rising branch and
        // is stored as the vapour-like one.
        if (xn < lo) {
          const double start = previousRoot2 > lo ? std::min(previousRoot2, hi) : hi;
          found2 = solveCubicBracketed(cubic, lo, hi, start, rec.errorList, vapour);
        } else {
          const double Fn = cubic.value(xn);
          if (Fn > 0) {
            // The local minimum lies above zero: no vapour-like root.
          } else if (std::fabs(Fn) <= cubic.roundOff(xn)) {
            const double s = eos::roundOff * ((d + 2 * ac2) * xn + ac1);
            vapour = {xn, s, cubic.rootError(xn)};
            found2 = true;
          } else {
            const double start = previousRoot2 > xn ? std::min(previousRoot2, hi) : hi;
            found2 = solveCubicBracketed(cubic, xn, hi, start, rec.errorList, vapour);
          }
        }
      }
    }
    // An error is recorded only when neither root was found.
    if (!found1 && !found2 && rec.errorList)
      rec.errorList->addError("Z-factor algorithm failed due to round-off errors");
  }

  // A lone root fills both slots, so root1 == root2 marks the one-root case for selectRoot,
  // classifyPhase and computeRootGibbs.
  if (found1 && !found2) vapour = liquid;
  if (found2 && !found1) liquid = vapour;
  if (!found1 && !found2) liquid = vapour = CubicRoot{};
  rec.root1 = liquid.x;
  rec.root2 = vapour.x;
  rec.rootError1 = liquid.error;
  rec.rootError2 = vapour.error;
  rec.inverseSlope1 = 1 / liquid.slope;
  rec.inverseSlope2 = 1 / vapour.slope;

  // rootCode is both the caller's hint on entry and the chosen code on return.
  const int code = selectRoot(rec, rootCode ? *rootCode : 0, previousCode);
  if (rootCode) *rootCode = code;
  const int cls = classifyPhase(rec);
  if (phaseClass) *phaseClass = cls;
  return cls;
}

double A_2P_EOS::rootGibbsDifference(const C_Parms& rec, double& roundOffScale) const {
  const double r1 = rec.root1, r2 = rec.root2, A = rec.A, B = rec.B;
  const double logTerm =
      A * std::log((r1 + m1 * B) * (r2 + m2 * B) / ((r2 + m1 * B) * (r1 + m2 * B))) /
      ((m2 - m1) * B);
  const double lnRatio = std::log(r1 / r2);
  // The tolerance scales with the magnitudes of the terms summed, so large terms allow a larger
  // difference to count as zero.
  roundOffScale = (std::fabs(logTerm) + std::fabs(lnRatio) + r1 + r2) * eos::gibbsRoundOff;
  return (r1 - r2) - lnRatio + logTerm;
}

int A_2P_EOS::selectRoot(EOS_C_Parms& record, int hint, int previousCode) const {
  auto& rec = cubicRecord(record);
  int code;
  // A lone root gives ±1 by its side of X*B. Exactly on that value, the hint (or else
  // previousCode) decides: any value below 1, including 0, gives -1.
  if (rec.root1 == rec.root2) {
    const double r = rec.root1;
    const double critical = X * rec.B;
    if (r > critical)
      code = 1;
    else if (r < critical)
      code = -1;
    else
      code = (hint != 0 ? hint : previousCode) < 1 ? -1 : 1;
  } else if (hint != 0) {
    // A nonzero hint forces the root: a positive hint gives root2, a negative one gives root1.
    code = hint >= 0 ? 2 : -2;
  } else {
    double scale;
    const double dG = rootGibbsDifference(rec, scale);
    if (previousCode == 0) {
      // When dG <= 0, root1 is chosen. For example, with previousCode 2, dG = -1e-14 and a
      // tolerance of 1e-12, the code stays at 2.
      code = dG <= 0 ? -2 : 2;
    } else {
      const double tolerance = scale + rec.rootError1 + rec.rootError2;
      if (std::fabs(dG) > tolerance)
        code = dG <= 0 ? -2 : 2;
      else  // indistinguishable: stay on the side the phase was on
        code = previousCode >= 0 ? 2 : -2;
    }
  }
  // Negative codes select root1 and positive codes select root2, along with that root's error and
  // inverse slope.
  if (code < 0) {
    rec.selectedRoot = rec.root1;
    rec.selectedRootError = rec.rootError1;
    rec.selectedInverseSlope = rec.inverseSlope1;
  } else {
    rec.selectedRoot = rec.root2;
    rec.selectedRootError = rec.rootError2;
    rec.selectedInverseSlope = rec.inverseSlope2;
  }
  return code;
}

int A_2P_EOS::classifyPhase(const EOS_C_Parms& record) const {
  const auto& rec = cubicRecord(record);
  // (1 - (m1+m2)B)/3 equals -c2/3, the inflection point ri. A root above it is classed 1, below it
  // -1, and the class is doubled when there are two roots.
  const int cls = 3 * rec.selectedRoot > 1 - (m1 + m2) * rec.B ? 1 : -1;
  return rec.root1 != rec.root2 ? 2 * cls : cls;
}

double A_2P_EOS::getRootShift(const EOS_C_Parms& record) const {
  const auto& rec = cubicRecord(record);
  return rec.B - rec.C;
}

// ---------------------------------------------------------------------------------------------
// Fugacities

void A_2P_EOS::computeLnPhi(EOS_C_Parms& record, double* lnPhi) const {
  auto& rec = cubicRecord(record);
  const T_Parms& t = cubicTParms(record);
  const double r = rec.selectedRoot, A = rec.A, B = rec.B, P = rec.P;
  rec.q1 = r + m1 * B;
  rec.q2 = r + m2 * B;
  // q1, q2 and lnRatio are stored for computeDLnPhiDP and computeDLnPhiDN, which read them without
  // recomputing.
  rec.lnRatio = logRatio(rec.q2, (m2 - m1) * B);
  const double psiFactor = 2 * P * rec.lnRatio;
  const double lnR = std::log(r);
  const double bFactor = A * (r / (rec.q1 * rec.q2) + rec.lnRatio) / rec.b;
  const double* psi = rec.psi.data();
  // This term carries no volume shift; addVolumeShiftTerm adds scale·P·(b_i - c_i) separately.
  for (int i = 0; i < t.n; ++i) lnPhi[i] = psiFactor * psi[i] - lnR - bFactor * t.b[i];
}

void A_2P_EOS::addVolumeShiftTerm(const EOS_C_Parms& record, double* lnPhi, double scale) const {
  const T_Parms& t = cubicTParms(record);
  const double factor = scale * record.P;
  for (int i = 0; i < t.n; ++i) lnPhi[i] += factor * (t.b[i] - t.c[i]);
}

void A_2P_EOS::computeDLnPhiDP(const EOS_C_Parms& record, double* d, bool subtract) const {
  const auto& rec = cubicRecord(record);
  const T_Parms& t = cubicTParms(record);
  const double g = rec.selectedInverseSlope;
  const double r = rec.selectedRoot, A = rec.A, B = rec.B;
  const double u = r * g * rec.P;
  const double S = m1 / rec.q1 + m2 / rec.q2;
  const double bFactor = A * u * S;
  const double psiFactor = 2 * u;
  const double constant = (1 - B * S) * A * g;
  const double* psi = rec.psi.data();
  // With subtract set, the derivative is taken from d's existing values; otherwise d is
  // overwritten.
  if (subtract)
    for (int i = 0; i < t.n; ++i) d[i] -= bFactor * t.b[i] - psiFactor * psi[i] + constant;
  else
    for (int i = 0; i < t.n; ++i) d[i] = bFactor * t.b[i] - psiFactor * psi[i] + constant;
}

void A_2P_EOS::computeDLnPhiDN(const EOS_C_Parms& record, double* packed) const {
  const auto& rec = cubicRecord(record);
  const T_Parms& t = cubicTParms(record);
  const double g = rec.selectedInverseSlope;
  const double r = rec.selectedRoot, A = rec.A, P = rec.P, a = rec.a, b = rec.b;
  const double q1 = rec.q1, q2 = rec.q2;
  const double G = A * g;
  const double W = 2 * P * rec.lnRatio;
  const double T1 = 2 * P * g;
  const double K0 = -(1 / q1 + 1 / q2) * G * r;
  const double K1 = -P * G * (m2 / q2 + m1 / q1);
  const double K2 = ((1 - 2 * r) * T1 - W) / b;
  const double K3 = (4 * G * r + a * W + K0) / (b * b);
  const double K4 = 2 * r * P * T1 / (q1 * q2);
  const double* psi = rec.psi.data();
  const double* bi = t.b;
  const double* aRow = t.a;
  // Entry (i, j) regrouped by the per-row factors of b_j and psi_j:
  //   a_ij W + K2 (b_j psi_i + b_i psi_j) + K1 (b_i + b_j) + K3 b_i b_j + T1 (psi_i + psi_j)
  //   - K4 psi_i psi_j + K0.
  for (int i = 0; i < t.n; ++i, aRow += i, packed += i) {
    const double pi = psi[i], b_i = bi[i];
    const double alpha = K2 * pi + K1 + K3 * b_i;
    const double beta = K2 * b_i + T1 - K4 * pi;
    const double gamma = K1 * b_i + T1 * pi + K0;
    for (int j = 0; j <= i; ++j) packed[j] = aRow[j] * W + bi[j] * alpha + psi[j] * beta + gamma;
  }
}

void A_2P_EOS::computeRootGibbs(const EOS_C_Parms& record, double* g1, double* g2) const {
  const auto& rec = cubicRecord(record);
  const double A = rec.A, B = rec.B, dB = (m2 - m1) * B;
  auto gibbs = [&](double r) {
    const double q1 = r + m1 * B, q2 = r + m2 * B;
    return -std::log(r) - A * r / (q1 * q2) + A * logRatio(q2, dB);
  };
  const double first = gibbs(rec.root1);
  if (g1) *g1 = first;
  // A single root reuses the first value. A null pointer skips its output.
  if (g2) *g2 = rec.root1 == rec.root2 ? first : gibbs(rec.root2);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

bool A_2P_EOS::isSubcritical(const EOS_C_Parms& record) const {
  const auto& rec = cubicRecord(record);
  // Compares a/b with omegaA/omegaB by cross-multiplying, which avoids a division.
  return omegaB * rec.a > omegaA * rec.b;
}

bool A_2P_EOS::isDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const {
  // This is mw1/Z1 >= mw2/Z2 cross-multiplied, which is the same comparison only when both
  // Z-factors are positive. Ties count as denser.
  return record1.mw * getZFactor(record2) >= record2.mw * getZFactor(record1);
}

bool A_2P_EOS::isMolarDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const {
  // A smaller Z-factor means a higher molar density, and equal Z-factors return true.
  return getZFactor(record2) >= getZFactor(record1);
}
