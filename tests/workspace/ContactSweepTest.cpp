// The gas-oil contacts of one-component columns against the column integration of
// eos/SegregationSupport.h: every library component with a vapour pressure between 5 and 150 bar
// at a reservoir temperature (15 to 200 C), at three temperatures across that window, sampled
// as a liquid 20 % above its vapour pressure and as a gas 20 % below. Each component is
// completed as a deck that names it alone completes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryComponents.h"
#include "WorkspaceProbe.h"
#include "base/Fitter.h"
#include "eos/SegregationSupport.h"
#include "fluid/Charzation.h"

namespace {

using namespace segtest;

constexpr double coolest = 288.15, hottest = 473.15;   // reservoir temperatures [K]
constexpr double lowest = 5 * bar, highest = 150 * bar;  // vapour pressures
constexpr double sampleShift = 0.2;  // the samples lie 20 % off the vapour pressure

struct ContactCase {
  std::string name;
  Compnent component;
  double T, P;  // [K], [Pa]
};

struct ContactOutcome {
  double column = 0;  // the integration's contact height [m above the sample]
  double search = 0;  // GOC's (NaN when it found none)
  double stop = 0;    // the change travelled by a move twice as long that stops at the contact
  std::vector<std::string> messages;
};

// The temperature in [lo, hi] at which the vapour pressure is P, by bisection (the vapour
// pressure rises with the temperature).
double temperatureAt(const Compnent& c, double P, double lo, double hi) {
  for (int k = 0; k < 100; ++k) {
    const double mid = 0.5 * (lo + hi);
    (pureVaporPressure(c, mid) < P ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

std::vector<ContactCase> contactCases(const std::vector<Compnent>& components) {
  std::vector<ContactCase> cases;
  for (const Compnent& c : components) {
    // Up to just below the critical temperature, where the vapour pressure still exists.
    const double top = std::min(hottest, 0.999 * c.tc);
    if (!(top > coolest)) continue;
    if (!(pureVaporPressure(c, coolest) < highest) || !(pureVaporPressure(c, top) > lowest))
      continue;
    const double lo = pureVaporPressure(c, coolest) >= lowest
                          ? coolest
                          : temperatureAt(c, lowest, coolest, top);
    const double hi =
        pureVaporPressure(c, top) <= highest ? top : temperatureAt(c, highest, coolest, top);
    for (double share : {0.1, 0.5, 0.9}) {
      const double T = lo + share * (hi - lo);
      const double Pv = pureVaporPressure(c, T);
      for (double side : {1 + sampleShift, 1 - sampleShift})
        cases.push_back({c.name.name(), c, T, side * Pv});
    }
  }
  return cases;
}

ContactOutcome runCase(const ContactCase& k) {
  const FluidSpec alone{{k.component}, {1.0}, {}};
  ContactOutcome out;
  out.column = pureColumnContact(k.component, k.T, k.P);
  auto placed = [&](FlashCell& f) {
    f.cell.temperature.value = k.T;
    f.cell.pressure.value = k.P;
    f.cell.depth.value = 3000;
    f.cell.flash();
  };
  {
    FlashCell f(alone);
    placed(f);
    out.search = f.cell.findGasOilContact(1) ? 3000 - f.cell.depth.value : std::nan("");
    for (const std::string& text : f.texts()) out.messages.push_back(text);
  }
  FlashCell f(alone);
  placed(f);
  out.stop = 2 * out.column;
  f.cell.segregate(&out.stop, true, f.cell.INIT2, 1);
  for (const std::string& text : f.texts()) out.messages.push_back(text);
  return out;
}

}  // namespace

// GOC, and a move twice the contact's distance that stops at it, end within 0.5 m of where the
// hydrostatic integration of the textbook cubic puts the contact (within a millimetre, in fact:
// the summary line gives the largest difference).
TEST(ContactSweep, LibraryComponentsMeetTheColumnsContact) {
  const std::vector<ContactCase> cases = contactCases(wstest::libraryComponents());
  ASSERT_GE(cases.size(), 240u);  // forty components or more, six cases each
  std::set<std::string> components;
  double largest = 0;
  for (const ContactCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " at " << k.T << " K and " << k.P / bar
                                    << " bar");
    const ContactOutcome out = runCase(k);
    components.insert(k.name);
    EXPECT_NEAR(out.search, out.column, 0.5);
    EXPECT_NEAR(out.stop, out.column, 0.5);
    EXPECT_TRUE(out.messages.empty()) << testing::PrintToString(out.messages);
    largest = std::max({largest, std::fabs(out.search - out.column),
                        std::fabs(out.stop - out.column)});
  }
  std::printf("%zu cases of %zu components, largest difference %.3g m\n", cases.size(),
              components.size(), largest);
}
