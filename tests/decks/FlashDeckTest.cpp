// FLASH in whole runs: the report of a three-component oil and a nine-component reservoir oil,
// two-phase and one-phase, checked line by line against a plain Peng-Robinson flash written
// here (Wilson start, successive substitution, a bisected Rachford-Rice, Cardano roots); the
// argument forms, the solver policies and their notes, titles, K-values, stored conditions and
// the verb-command targets that change mixtures and conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// --------------------------------------------------------------------------------------------
// The textbook flash.

constexpr double R = 8314.46261815324;     // J/(kmol K)
// Pascals per psia; test conditions are written in psia and converted with this factor so the
// textbook flash works in pascals, kelvin and R per kmol.
constexpr double psia = 6894.757293168361;  // Pa

// One component's constants: molar mass, critical temperature in kelvin, critical pressure in bar
// (turned into pascals by the factor 1e5 wherever it is used) and acentric factor.
struct Component {
  const char* name;
  double mw, tc, pcBar, omega;
};

// A mixture as the deck defines it: kij is a symmetric matrix of binary interaction coefficients
// and z the feed mole fractions, both in the order of components.
struct Fluid {
  std::vector<Component> components;
  std::vector<std::vector<double>> kij;
  std::vector<double> z;
};

// One cubic root with its fugacity logs; gibbs is the mole-weighted sum of the lnPhi values, which
// compares roots of the same composition.
struct Phase {
  double Z = 0;
  std::vector<double> lnPhi;
  double gibbs = 0;
};

// Peng-Robinson parameters of each component at one temperature; it keeps a reference to the
// fluid, which must outlive it.
struct PR {
  const Fluid& fluid;
  double T;
  std::vector<double> a, b;

  PR(const Fluid& f, double temperature) : fluid(f), T(temperature) {
    const double s8 = std::sqrt(8.0);
    // eta is the closed-form critical-point solution, so omegaA and omegaB come out as the usual
    // constants (about 0.45724 and 0.07780) to full double precision instead of rounded.
    const double eta = 1 / (1 + std::cbrt(4 - s8) + std::cbrt(4 + s8));
    const double omegaA = 8 * (5 * eta + 1) / (49 - 37 * eta), omegaB = eta / (eta + 3);
    for (const Component& c : f.components) {
      const double pc = c.pcBar * 1e5;
      // The alpha function: s squared scales a at temperature T, and s equals 1 at T equal to Tc.
      const double m = 0.37464 + 1.54226 * c.omega - 0.26992 * c.omega * c.omega;
      const double s = 1 + m * (1 - std::sqrt(T / c.tc));
      a.push_back(omegaA * R * R * c.tc * c.tc / pc * s * s);
      b.push_back(omegaB * R * c.tc / pc);
    }
  }

  // The root of lower Gibbs energy.
  Phase solve(const std::vector<double>& x, double P) const {
    const std::size_t n = x.size();
    std::vector<double> psi(n, 0.0);
    double am = 0, bm = 0;
    // psi[i] is the sum over j of x_j sqrt(a_i a_j)(1 - kij), so am is the quadratic mixing rule;
    // psi is kept because the fugacity term needs it per component.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j)
        psi[i] += x[j] * std::sqrt(a[i] * a[j]) * (1 - fluid.kij[i][j]);
      am += x[i] * psi[i];
      bm += x[i] * b[i];
    }
    const double A = am * P / (R * R * T * T), B = bm * P / (R * T);
    // Coefficients of Z^3 + c2 Z^2 + c1 Z + c0 = 0, the Peng-Robinson cubic in reduced A and B.
    const double c2 = -(1 - B), c1 = A - 3 * B * B - 2 * B, c0 = -(A * B - B * B - B * B * B);
    // Cardano: q and r belong to the depressed cubic, and D > 0 means a single real root,
    // otherwise three.
    const double q = (3 * c1 - c2 * c2) / 9, r = (9 * c2 * c1 - 27 * c0 - 2 * c2 * c2 * c2) / 54;
    const double D = q * q * q + r * r;
    std::vector<double> roots;
    if (D > 0) {
      // Taking the root's sign from r keeps the two terms from cancelling; for r = 0, copysign
      // gives the positive root.
      const double s = std::cbrt(r + std::copysign(std::sqrt(D), r));
      roots.push_back(s - q / s - c2 / 3);
    } else {
      // The clamp keeps rounding from pushing the acos argument just outside [-1, 1].
      const double theta = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
      for (int k = 0; k < 3; ++k)
        roots.push_back(2 * std::sqrt(-q) * std::cos((theta + 2 * std::numbers::pi * k) / 3) -
                        c2 / 3);
    }
    // Three Newton steps refine each root; the step is zero when the residual is exactly zero, so
    // an exact root is not divided by its slope.
    for (double& z : roots)
      for (int k = 0; k < 3; ++k) z -= ((z + c2) * z + c1) * z + c0 == 0
                                           ? 0
                                           : (((z + c2) * z + c1) * z + c0) / ((3 * z + 2 * c2) * z + c1);
    Phase best;
    bool first = true;
    for (double Z : roots) {
      // Roots at or below B are dropped, because log(Z - B) needs Z > B.
      if (Z <= B) continue;
      Phase p;
      p.Z = Z;
      const double logTerm = std::log((Z + (1 + std::sqrt(2.0)) * B) / (Z + (1 - std::sqrt(2.0)) * B));
      for (std::size_t i = 0; i < n; ++i) {
        const double lp = b[i] / bm * (Z - 1) - std::log(Z - B) -
                          A / (2 * std::sqrt(2.0) * B) * (2 * psi[i] / am - b[i] / bm) * logTerm;
        p.lnPhi.push_back(lp);
        p.gibbs += x[i] * lp;
      }
      // The first admitted root is kept, then replaced by any root of lower gibbs; with no
      // admitted root the default Phase, whose lnPhi is empty, is returned.
      if (first || p.gibbs < best.gibbs) best = p;
      first = false;
    }
    return best;
  }
};

// The flash result: x, y, K, liquid and vapour are filled only on convergence, and feed always
// holds the one-phase root of the feed.
struct Split {
  bool twoPhase = false;
  double V = 0;
  std::vector<double> x, y, K;
  Phase liquid, vapour, feed;
};

// Bisection between the asymptotes 1/(1 - Kmax) and 1/(1 - Kmin), where the sum falls as V rises,
// so a positive sum raises lo. Example: z = {0.5, 0.5} and K = {2, 0.5} give the bracket -1 to 2
// and the root V = 0.5; V may fall outside [0, 1].
double rachfordRice(const std::vector<double>& z, const std::vector<double>& K) {
  double lo = 1 / (1 - *std::max_element(K.begin(), K.end()));
  double hi = 1 / (1 - *std::min_element(K.begin(), K.end()));
  for (int k = 0; k < 200; ++k) {
    const double V = 0.5 * (lo + hi);
    double F = 0;
    for (std::size_t i = 0; i < z.size(); ++i) F += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
    (F > 0 ? lo : hi) = V;
  }
  return 0.5 * (lo + hi);
}

// Successive substitution from Wilson K-values: each pass solves Rachford-Rice, splits the feed
// into x and y, takes each phase's root of lower Gibbs energy and sets K to phiL/phiV.
Split textbookFlash(const Fluid& fluid, double T, double P) {
  const PR eos(fluid, T);
  const std::size_t n = fluid.z.size();
  Split s;
  s.feed = eos.solve(fluid.z, P);
  std::vector<double> K(n), x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Component& c = fluid.components[i];
    K[i] = c.pcBar * 1e5 / P * std::exp(5.373 * (1 + c.omega) * (1 - c.tc / T));
  }
  for (int it = 0; it < 20000; ++it) {
    const double V = rachfordRice(fluid.z, K);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = fluid.z[i] / (1 + V * (K[i] - 1));
      y[i] = K[i] * x[i];
    }
    const Phase L = eos.solve(x, P), G = eos.solve(y, P);
    double change = 0, spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double lnK = L.lnPhi[i] - G.lnPhi[i];
      change = std::max(change, std::fabs(lnK - std::log(K[i])));
      spread = std::max(spread, std::fabs(lnK));
      K[i] = std::exp(lnK);
    }
    // When every ln K lies within 1e-4 of zero, the phases have become one, and the feed-only
    // result (twoPhase false) is returned.
    if (spread < 1e-4) return s;
    // Converged when no ln K moved by 1e-14; a V outside (0, 1) is stored but counts as one phase.
    if (change < 1e-14) {
      s.twoPhase = V > 0 && V < 1;
      s.V = V;
      s.x = x;
      s.y = y;
      s.K = K;
      s.liquid = L;
      s.vapour = G;
      return s;
    }
  }
  // After 20000 passes without either test holding, the result is reported as one phase.
  return s;
}

// --------------------------------------------------------------------------------------------
// The report of one flash, as the textbook values print.

// A property row: the label in 15 columns, then three values in widths 12, 13 and 13.
std::string scientificRow(const char* label, double a, double b, double c) {
  char line[128];
  // Same 15/12/13/13 layout as scientificRow, but with three decimals for molar masses.
  std::snprintf(line, sizeof line, "%-15s%12.4e%13.4e%13.4e\n", label, a, b, c);
  return line;
}

std::string fixedRow(const char* label, double a, double b, double c) {
  char line[128];
  std::snprintf(line, sizeof line, "%-15s%12.3f%13.3f%13.3f\n", label, a, b, c);
  return line;
}

// Mole-weighted molar mass; x must be in the fluid's component order.
double molarMass(const Fluid& fluid, const std::vector<double>& x) {
  double m = 0;
  for (std::size_t i = 0; i < x.size(); ++i) m += x[i] * fluid.components[i].mw;
  return m;
}

// The expected report text for one FLASH: shownT and shownP are the conditions as the report
// prints them, while T and P (kelvin, pascals) drive the computation.
std::string flashReport(const Fluid& fluid, const std::string& title, const std::string& shownT,
                        const std::string& shownP, double T, double P) {
  const Split s = textbookFlash(fluid, T, P);
  const std::size_t n = fluid.z.size();
  // The title is underlined with as many "=" as it has characters.
  std::string out = title + "\n" + std::string(title.size(), '=') + "\n\n";
  out += std::string(s.twoPhase ? "Two Phases at " : "One Phase at ") + "Temperature = " +
         shownT + ", Pressure = " + shownP + ":\n\n";
  out += "Component          Overall      Liquid        Vapor       K-Value\n"
         "---------        ----------   ----------   ----------   -----------\n";
  for (std::size_t i = 0; i < n; ++i) {
    char line[128];
    // A one-phase result prints the feed in all three composition columns with K = 1.
    const double x = s.twoPhase ? s.x[i] : fluid.z[i], y = s.twoPhase ? s.y[i] : fluid.z[i];
    std::snprintf(line, sizeof line, "%-15s%12.8f%13.8f%13.8f%14.5e\n",
                  fluid.components[i].name, fluid.z[i], x, y, s.twoPhase ? s.K[i] : 1.0);
    out += line;
  }
  const double M = molarMass(fluid, fluid.z);
  // kg/kmol times kmol/m3 gives kg/m3, and the factor 0.001 turns that into g/cc.
  auto density = [&](double mw, double Z) { return mw * P / (Z * R * T) * 0.001; };
  if (s.twoPhase) {
    const double L = 1 - s.V, V = s.V;
    const double ML = molarMass(fluid, s.x), MV = molarMass(fluid, s.y);
    const double ZL = s.liquid.Z, ZV = s.vapour.Z;
    // The overall Z is the mole-weighted mean of the phase roots.
    const double Zo = L * ZL + V * ZV;
    const double dL = density(ML, ZL), dV = density(MV, ZV);
    out += "\n";
    out += scientificRow("Rel. Moles:", 1, L, V);
    out += fixedRow("Mol. Weight:", M, ML, MV);
    out += scientificRow("Z-Factor:", Zo, ZL, ZV);
    // Since each phase density is proportional to M/Z, L ZL dL is proportional to L ML, so this is
    // total mass over total volume at the overall Z.
    out += scientificRow("Density (g/cc):", (L * ZL * dL + V * ZV * dV) / Zo, dL,
                  dV);
  } else {
    const double Z = s.feed.Z, d = density(M, Z);
    out += "\n";
    // One phase: all moles in the first phase column, none in the second.
    out += scientificRow("Rel. Moles:", 1, 1, 0);
    out += fixedRow("Mol. Weight:", M, M, M);
    out += scientificRow("Z-Factor:", Z, Z, Z);
    out += scientificRow("Density (g/cc):", d, d, d);
  }
  return out;
}

// --------------------------------------------------------------------------------------------
// The decks.

const Fluid threeComponents{{{"C1", 16.043, 190.56, 45.99, 0.011},
                             {"C3", 44.097, 369.83, 42.48, 0.152},
                             {"NC10", 142.29, 617.7, 21.1, 0.49}},
                            {{0, 0.01, 0.04}, {0.01, 0, 0.02}, {0.04, 0.02, 0}},
                            {0.5, 0.2, 0.3}};

// The table and BIPS text must describe the same fluid as threeComponents, since the reports are
// compared with it.
const std::string threeComponentDeck =
    "CHAR OIL\n" + threeComponentTable + threeComponentBips + "END\nMIX FEED 0.5 0.2 0.3\n";

Fluid reservoirOil() {
  Fluid f{{{"N2", 28.014, 126.2, 33.98, 0.0377},
           {"CO2", 44.01, 304.13, 73.77, 0.2236},
           {"C1", 16.043, 190.56, 45.99, 0.0115},
           {"C2", 30.07, 305.32, 48.72, 0.0995},
           {"C3", 44.097, 369.83, 42.48, 0.1523},
           {"NC4", 58.123, 425.12, 37.96, 0.2002},
           {"NC6", 86.177, 507.6, 30.25, 0.3013},
           {"NC10", 142.285, 617.7, 21.1, 0.4623},
           {"C16", 222.44, 723.0, 14.0, 0.4800}},
          {},
          {0.005, 0.02, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125}};
  f.kij.assign(9, std::vector<double>(9, 0.0));
  // C1 against NC4, NC6, NC10 and C16 (indices 5 to 8), and CO2 against C1 to C16, mirror the
  // deck's BIPS rows; N2 interacts with nothing.
  for (int j = 5; j < 9; ++j) f.kij[2][j] = f.kij[j][2] = 0.03;
  for (int j = 2; j < 9; ++j) f.kij[1][j] = f.kij[j][1] = 0.12;
  return f;
}

const std::string reservoirOilDeck =
    "CHAR RES\n"
    "  COMP  MW       Tc K     Pc bar   AF\n"
    "  N2    28.014   126.2    33.98    0.0377\n"
    "  CO2   44.01    304.13   73.77    0.2236\n"
    "  C1    16.043   190.56   45.99    0.0115\n"
    "  C2    30.07    305.32   48.72    0.0995\n"
    "  C3    44.097   369.83   42.48    0.1523\n"
    "  NC4   58.123   425.12   37.96    0.2002\n"
    "  NC6   86.177   507.6    30.25    0.3013\n"
    "  NC10  142.285  617.7    21.1     0.4623\n"
    "  C16   222.44   723.0    14.0     0.4800\n"
    "  BIPS  CO2   C1    C2    C3    NC4   NC6   NC10  C16\n"
    "  CO2         0.12  0.12  0.12  0.12  0.12  0.12  0.12\n"
    "  C1                0     0     0.03  0.03  0.03  0.03\n"
    "END\n"
    "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n";

// For example, 150 F gives 118/1.8 + 273.15 = 338.706 K.
double kelvinFromF(double f) { return (f - 32) / 1.8 + 273.15; }

void expectContains(const std::string& output, const std::string& block) {
  // A substring test, so each expected block may sit anywhere in the report, but its text must
  // match exactly.
  EXPECT_NE(output.find(block), std::string::npos) << "missing:\n" << block << "\nin:\n" << output;
}

TEST(FlashDeck, ThreeComponentOilTwoPhaseAndOnePhaseAgainstTheTextbookFlash) {
  const DeckRun run(threeComponentDeck +
                    "FLASH 150 F 1000 psia\n"
                    "FLASH 6000 psia\n"
                    "FLASH 1000 psia 150 F\n");
  EXPECT_EQ(run.status, 0);
  const double T = kelvinFromF(150);
  expectContains(run.report, flashReport(threeComponents, "Flash Calculation 1", "150 F",
                                         "1000 psia", T, 1000 * psia));
  // The second FLASH names only a pressure and keeps the 150 F of the first.
  expectContains(run.report, flashReport(threeComponents, "Flash Calculation 2", "150 F",
                                         "6000 psia", T, 6000 * psia));
  // The other order of the arguments gives the same flash.
  expectContains(run.report, flashReport(threeComponents, "Flash Calculation 3", "150 F",
                                         "1000 psia", T, 1000 * psia));
  // The two blanks and fill after the text match the banner line, not a mention of the words
  // elsewhere.
  EXPECT_NE(run.report.find("Execution terminating normally  ="), std::string::npos);
}

TEST(FlashDeck, ReservoirOilTwoPhaseAndOnePhaseAgainstTheTextbookFlash) {
  const Fluid oil = reservoirOil();
  const DeckRun run(reservoirOilDeck +
                    "FLASH 200 F 2000 psia\n"
                    "FLASH 200 F 8000 psia\n"
                    "STAB ON\n"
                    "FLASH 200 F 2000 psia\n");
  EXPECT_EQ(run.status, 0);
  const double T = kelvinFromF(200);
  expectContains(run.report, flashReport(oil, "Flash Calculation 1", "200 F", "2000 psia", T,
                                         2000 * psia));
  expectContains(run.report, flashReport(oil, "Flash Calculation 2", "200 F", "8000 psia", T,
                                         8000 * psia));
  // Stability tests from the single-phase state find the same split.
  expectContains(run.report, flashReport(oil, "Flash Calculation 3", "200 F", "2000 psia", T,
                                         2000 * psia));
}

TEST(FlashDeck, NoTwoPhaseCalculationReportsTheFeedWithUnitKValues) {
  // INIT2 NO alone turns the first FLASH into the one-phase table, compared literally instead of
  // against the textbook flash.
  const DeckRun run(threeComponentDeck + "INIT2 NO\nFLASH 150 F 1000 psia\n");
  EXPECT_EQ(run.status, 0);
  expectContains(run.report, bannerLine("NOTE: Two-phase calculations will not be performed", '='));
  expectContains(run.report,
                 "One Phase at Temperature = 150 F, Pressure = 1000 psia:\n\n"
                 "Component          Overall      Liquid        Vapor       K-Value\n"
                 "---------        ----------   ----------   ----------   -----------\n"
                 "C1               0.50000000   0.50000000   0.50000000   1.00000e+00\n"
                 "C3               0.20000000   0.20000000   0.20000000   1.00000e+00\n"
                 "NC10             0.30000000   0.30000000   0.30000000   1.00000e+00\n");
}

// A fresh cell stands at 0 in the default units. Its pressure used to be -0.0 (minus a zero
// offset), which carried into the densities and printed "-0.0000e+00"; nothing in the report
// may print a zero with a minus sign.
TEST(FlashDeck, FreshCellPrintsZeroAsZero) {
  const DeckRun run(threeComponentDeck + "FLASH\n");
  EXPECT_EQ(run.status, 0);
  expectContains(run.report, "One Phase at Temperature = 0 C, Pressure = 0 bar:\n");
  // At zero pressure every density is zero and prints unsigned.
  expectContains(run.report, "\nDensity (g/cc):  0.0000e+00   0.0000e+00   0.0000e+00\n");
  // Minus-zero shapes in fixed, scientific and integer formats; none may appear anywhere in the
  // report.
  for (const char* negativeZero : {"-0.0 ", "-0.00", "-0 ", "-0e", "-0.0e"})
    EXPECT_EQ(run.report.find(negativeZero), std::string::npos) << negativeZero;
}

TEST(FlashDeck, PolicyNotes) {
  const DeckRun run(
      "INIT2 STAB\nINIT2 WILSON\nINIT2 K\ninit2 newton\n"
      "TEST1 NEVER\nTEST1 SUSPECT\nTEST1 TRIVIAL\nTEST1 ALWAYS\n"
      "TEST2 OFF\nTEST2 DEF\nTEST2 CRIT\nTEST2 MAX\n"
      "STAB OFF\nSTAB\n");
  EXPECT_EQ(run.status, 0);
  // Each note is a blank line, the NOTE banner and its text, so the concatenation below must
  // follow the order of the deck's lines.
  auto note = [](const std::string& text) {
    return std::string("\n").append(bannerLine("NOTE", '=')).append(text).append("\n");
  };
  // TEST1 TRIVIAL and TEST1 ALWAYS print the same text.
  const std::string trivialTested =
      "Trivial (single-phase) results from two-phase calculations\nwill always be tested for "
      "stability.";
  // "init2 newton" in lower case gives the same note as upper case, and STAB without an argument
  // gives the last note, as STAB ON does.
  const std::string expected =
      note("Two-phase calculations will be initialized by stability tests.") +
      note("Two-phase calculations will be initialized with Wilson K-Values.") +
      note("Two-phase calculations will be initialized with previous K-Values.") +
      note("Two-phase calculations will be initialized with Newton updates.") +
      note("Trivial (single-phase) results from two-phase calculations\nwill not be tested for "
           "stability.") +
      note("Trivial (single-phase) results from two-phase calculations\nwill be tested for "
           "stability only if a second phase is suspected.") +
      note(trivialTested) + note(trivialTested) +
      note("Two-phase and negative flash equilibria will not be tested for stability.") +
      note("Two-phase and negative flash equilibria will be tested\nfor stability only if a "
           "third phase is suspected.") +
      note("Two-phase and negative flash equilibria will be tested\nfor stability if a third "
           "phase becomes trivial or suspected.") +
      note("Two-phase and negative flash equilibria will always be tested for stability.") +
      note("Phase splits will be initialized (when possible) with Newton updates, while\nresults "
           "will be tested for stability only if additional phases are suspected.") +
      note("Stability tests will initialize and check all phase-split calculations.");
  expectContains(run.report, expected);
}

TEST(FlashDeck, AnUnknownInit2OptionIsLeftForTheKeywordReader) {
  const DeckRun run("INIT2 XYZ\n");
  // Column 7 is where XYZ starts after the six characters "INIT2 ".
  EXPECT_EQ(run.status, 1);
  expectContains(run.report, bannerLine("ERROR: Keyword \"XYZ\" not recognized in current context",
                                        '#') +
                                 "Problem detected at column 7 of line 1 of the file \"deck.dat\".\n"
                                 "Most recent line: \"INIT2 XYZ\".\n");
}

TEST(FlashDeck, TitleBox) {
  // SUBT is accepted for SUBTITLE, and each text is centred in the 38 inner columns with the odd
  // blank on the right: "Flash tests" gets 13 blanks before and 14 after.
  const DeckRun run("TITLE \"Flash tests\"\n  SUBTITLE \"of a small oil\"\n  SUBT X\n");
  EXPECT_EQ(run.status, 0);
  const std::string indent(20, ' ');
  expectContains(run.report,
                 indent + std::string(40, '*') + "\n" + indent + "*" + std::string(38, ' ') +
                     "*\n" + indent + "*             Flash tests              *\n" + indent +
                     "*            of a small oil            *\n" + indent +
                     "*                  X                   *\n" + indent + "*" +
                     std::string(38, ' ') + "*\n" + indent + std::string(40, '*') + "\n");
}

TEST(FlashDeck, StoredConditionsAndKValues) {
  // TEMP 200 F SAV HOT, then 100 F, then halfway back: 150 F. PRES: logarithmic halfway from
  // 4000 to 1000 psia is 2000 psia. KVAL with INIT2 K starts the flash from those K-values.
  const DeckRun run(threeComponentDeck +
                    "TEMP 200 F SAV HOT\nTEMP 100 F\nTEMP RES hot 0.5\n"
                    "PRES 1000 psia STO LOW\nPRES 4000 psia\nPRES RES LOW 0.5 LOG\n"
                    "KVAL 3 0.5 0.005\nINIT2 K\nFLASH\n");
  EXPECT_EQ(run.status, 0);
  expectContains(run.report, flashReport(threeComponents, "Flash Calculation 1", "150 F",
                                         "2000 psia", kelvinFromF(150), 2000 * psia));
}

// A unit given alone changes only how the condition is shown: TEMP F once was refused as the
// input value -1.79769e+308 F beyond the range, and the run stopped.
TEST(FlashDeck, AUnitAloneChangesOnlyHowAConditionIsShown) {
  const DeckRun run(threeComponentDeck +
                    "TEMP 300 K\nTEMP F SAV HOT\nPRES 50 bar\nPRES psia\nFLASH\n"
                    "TEMP 250 K\nTEMP RES HOT\nFLASH\n");
  EXPECT_EQ(run.status, 0);
  // 300 K is 26.85 C, or 80.33 F, and 50 bar is 5e6/6894.757 = 725.189 psia; TEMP F and PRES psia
  // change only the printed unit.
  const std::string conditions = "at Temperature = 80.33 F, Pressure = 725.189 psia:";
  const std::size_t first = run.report.find(conditions);
  ASSERT_NE(first, std::string::npos) << run.report;
  // The second FLASH, after restoring HOT, must print the same conditions again, found past the
  // first match.
  EXPECT_NE(run.report.find(conditions, first + 1), std::string::npos) << run.report;
  EXPECT_EQ(run.report.find("ERROR"), std::string::npos) << run.report;
}

TEST(FlashDeck, RestoringAnUndefinedConditionIsAnInputError) {
  // RES comes before any SAV of COLD; column 10 points at the name.
  const DeckRun run("TEMP RES COLD\nTEMP 100 F SAV COLD\n");
  EXPECT_EQ(run.status, 1);
  expectContains(run.report,
                 bannerLine("ERROR: Cannot restore undefined temperature variable \"COLD\"", '#') +
                     "Problem detected at column 10 of line 1 of the file \"deck.dat\".\n"
                     "Most recent line: \"TEMP RES COLD\".\n");
}

TEST(FlashDeck, ALogarithmicRestoreFromZeroEndsTheRun) {
  // A logarithmic halfway point needs both pressures positive, and the stored 0 psia makes the
  // result nonphysical, which is fatal.
  const DeckRun run("PRES 0 psia SAV Z\nPRES 100 psia\nPRES RES Z 0.5 LOG\n");
  EXPECT_EQ(run.status, 1);
  expectContains(run.report,
                 bannerLine("FATAL ERROR: Could not restore pressure \"Z\" logarithmically", '#') +
                     "Problem for keyword \"RES\" (line 3, column 6, file \"deck.dat\").\n"
                     "The current, stored, or resulting pressure was found to be nonphysical.\n");
}

TEST(FlashDeck, ModifiersOfMixturesAndConditions) {
  // Doubling the moles of C1 gives a feed of 1/1.5, 0.2/1.5, 0.3/1.5; the temperature rises by
  // 10 C = 18 F to 168 F.
  Fluid doubled = threeComponents;
  // C1 rises from 0.5 to 1 mole, so the total is 1.5 and the fractions are renormalised.
  doubled.z = {1.0 / 1.5, 0.2 / 1.5, 0.3 / 1.5};
  const DeckRun run(threeComponentDeck +
                    "TEMP 150 F\nPRES 1000 psia\n"
                    "MUL MOLE OF C1 IN FEED 2\nINCR TEMP 10 C\nFLASH\n");
  EXPECT_EQ(run.status, 0);
  expectContains(run.report, bannerLine("UPDATE: Multiplying moles of C1 in FEED by 2", '*'));
  expectContains(run.report, bannerLine("UPDATE: Increasing temperature by 10 C", '*'));
  // 150 F plus 18 F gives 168 F, printed as a whole number.
  expectContains(run.report, flashReport(doubled, "Flash Calculation 1", "168 F", "1000 psia",
                                         kelvinFromF(168), 1000 * psia));
}

}  // namespace
