// The sign of printed zeros: what printf and the streams print for each value and notation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "base/NumberText.h"

namespace {

std::string printed(double v, bool fixedNotation, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, fixedNotation ? "%.*f" : "%.*e", decimals, v);
  return text;
}

}  // namespace

TEST(UnsignedZero, ZerosPrintWithoutSignAndEverythingElseUnchanged) {
  struct Case {
    double v;
    bool fixedNotation;
    int decimals;
    const char* text;  // as printed after the mend
  };
  const Case cases[] = {
      {-0.0, false, 4, "0.0000e+00"},
      {-0.0, true, 3, "0.000"},
      {-4e-9, true, 8, "0.00000000"},   // rounds to zero
      {-6e-9, true, 8, "-0.00000001"},  // a digit survives
      {-1e-20, true, 20, "-0.00000000000000000001"},
      {-1e-20, true, 19, "0.0000000000000000000"},
      {-1e-20, false, 4, "-1.0000e-20"},  // scientific shows it
      {-0.5, true, 0, "0"},               // printf rounds half to even: "-0" before the mend
      {-0.75, true, 0, "-1"},
      {-2.5, true, 2, "-2.50"},
      {0.0, true, 2, "0.00"},
      {3e-9, true, 8, "0.00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(printed(unsignedZero(c.v, c.fixedNotation, c.decimals), c.fixedNotation, c.decimals),
              c.text);
  }
  EXPECT_TRUE(std::isnan(unsignedZero(std::numeric_limits<double>::quiet_NaN(), true, 2)));
  EXPECT_EQ(unsignedZero(-std::numeric_limits<double>::infinity(), true, 2),
            -std::numeric_limits<double>::infinity());
}

// The stream form reads the notation and precision the stream is set to.
TEST(UnsignedZero, StreamFormFollowsTheStreamsFormat) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << unsignedZero(-1e-4, out) << " ";
  out << std::scientific << std::setprecision(2) << unsignedZero(-1e-4, out) << " ";
  out << std::defaultfloat << unsignedZero(-0.0, out);
  EXPECT_EQ(out.str(), "0.000 -1.00e-04 0");
}
