#pragma once
// Deck text of the oils that tests of several folders read, with their critical properties typed
// in, so that no library lookup or correlation stands between the deck and the numbers a test
// checks. The small oil is methane, propane and n-decane.
#include <string>

namespace mlvtest {

// The component table: MW [kg/kmol], Tc [K], Pc [bar], acentric factor.
inline const std::string threeComponentTable =
    "  COMP  MW      Tc K     Pc bar   AF\n"
    "  C1    16.043  190.56   45.99    0.011\n"
    "  C3    44.097  369.83   42.48    0.152\n"
    "  NC10  142.29  617.7    21.1     0.49\n";

// Its BIPs: C1-C3 0.01, C1-NC10 0.04, C3-NC10 0.02.
inline const std::string threeComponentBips =
    "  BIPS  C1      C3       NC10\n"
    "  C1            0.01     0.04\n"
    "  C3                     0.02\n";

// The small oil under plotting and LaTeX: a plot of molecular weight against critical
// temperature and the characterisation's LaTeX tables, so that a run writes every file of its
// report folder.
inline std::string plottedOil(const std::string& name = "OIL") {
  return "PLOT\nEND\nLATEX\nCHAR " + name +
         "\n"
         "  COMP  MW      Tc K     Pc bar   AF\n"
         "        Y       X\n"
         "  C1    16.043  190.56   45.99    0.011\n"
         "  C3    44.097  369.83   42.48    0.152\n"
         "  NC10  142.29  617.7    21.1     0.49\n" +
         threeComponentBips + "  LATEX\nEND\n";
}

// A black-oil table of the three-component oil's feed (after plottedOil): two separators, a
// two-stage process and a collector of three depletion stages at 380 K.
inline const std::string threeComponentBlackOil =
    "MIX FEED 0.5 0.2 0.3\n"
    "TEMP 300 K\nPRES 10 bar\nSEP HP\nEND\n"
    "TEMP 288.7 K\nPRES 1 atm\nSEP ST\nEND\n"
    "PROC P\n  STAGE 1\n    SEP HP\n  STAGE 2\n    SEP ST\nEND\n"
    "TEMP 380 K\nPRES 300 bar\nCOLL C\n  EQL\nEND\n"
    "PRES 80 bar\nCOLL C\n  EQL\n  EQV\nEND\n"
    "PRES 40 bar\nCOLL C\n  EQL\n  EQV\nEND\n"
    "BLACK\n  COLL C\n  PROC P\nEND\n";

// A nine-component oil from nitrogen to C20, for the tests that want a fuller fluid: MW
// [kg/kmol], Tc [K], Pc [bar], acentric factor; no BIPs.
inline const std::string nineComponentTable =
    "  COMP  MW       Tc K     Pc bar   AF\n"
    "  N2    28.014   126.2    33.98    0.0377\n"
    "  CO2   44.01    304.13   73.77    0.2236\n"
    "  C1    16.043   190.56   45.99    0.0115\n"
    "  C2    30.07    305.32   48.72    0.0995\n"
    "  C3    44.097   369.83   42.48    0.1523\n"
    "  NC4   58.123   425.12   37.96    0.2002\n"
    "  NC6   86.177   507.6    30.25    0.3013\n"
    "  NC10  142.285  617.7    21.1     0.4923\n"
    "  C20   282.55   768.0    11.6     0.9069\n";

// Nitrogen and methane at 300 K, 10 bar and 1000 m: a supercritical gas with no gas-oil contact
// within 100 km below.
inline const std::string supercriticalGasAt1000m =
    "CHAR GAS\n"
    "  COMP  MW      Tc K     Pc bar   AF\n"
    "  N2    28.014  126.2    33.98    0.0377\n"
    "  C1    16.043  190.56   45.99    0.011\n"
    "END\n"
    "MIX FEED 0.3 0.7\n"
    "TEMP 300 K\n"
    "PRES 10 bar\n"
    "DEPTH 1000 m\n";

}  // namespace mlvtest
