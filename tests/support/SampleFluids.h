#pragma once
// Deck text of the small oil that tests of several folders read: methane, propane and n-decane
// with their critical properties typed in, so that no library lookup or correlation stands
// between the deck and the numbers a test checks.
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

}  // namespace mlvtest
