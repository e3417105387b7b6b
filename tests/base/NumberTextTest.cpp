// The report's number forms against the stream and printf formatting the reports used before:
// the same characters for every value, width and precision, except that a value printing as
// zero never carries a sign.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "base/NumberText.h"

namespace {

enum class Form { fixed, scientific, general };

// The old way: a stream with the flags the reports set, right-aligned in the width.
std::string streamText(double v, Form form, int width, int precision) {
  std::ostringstream out;
  if (form == Form::fixed) out << std::fixed;
  if (form == Form::scientific) out << std::scientific;
  out << std::setprecision(precision) << std::right << std::setw(width) << v;
  return out.str();
}

std::string printfText(double v, Form form, int width, int precision) {
  char text[512];
  if (form == Form::fixed) std::snprintf(text, sizeof text, "%*.*f", width, precision, v);
  if (form == Form::scientific) std::snprintf(text, sizeof text, "%*.*e", width, precision, v);
  if (form == Form::general) std::snprintf(text, sizeof text, "%*.*g", width, precision, v);
  return text;
}

std::string fastText(double v, Form form, int width, int precision) {
  std::string line = "|";  // appends to what the line holds
  if (form == Form::fixed) appendFixed(line, v, width, precision);
  if (form == Form::scientific) appendScientific(line, v, width, precision);
  if (form == Form::general) appendGeneral(line, v, width, precision);
  return line.substr(1);
}

// The old text with the sign of a zero dropped, in the same field.
std::string unsignedZero(std::string text, int width) {
  const std::size_t minus = text.find('-');
  if (minus == std::string::npos) return text;
  const std::string mantissa = text.substr(minus, text.find_first_of("eE", minus) - minus);
  if (mantissa.find_first_of("123456789") != std::string::npos ||
      mantissa.find_first_of("0") == std::string::npos)
    return text;
  text.erase(minus, 1);
  if (static_cast<int>(text.size()) < width) text.insert(0, 1, ' ');
  return text;
}

void expectOldText(double v, Form form, int width, int precision) {
  const std::string expected = unsignedZero(streamText(v, form, width, precision), width);
  ASSERT_EQ(expected, unsignedZero(printfText(v, form, width, precision), width));
  EXPECT_EQ(fastText(v, form, width, precision), expected)
      << std::setprecision(17) << v << " form " << int(form) << " width " << width
      << " precision " << precision;
}

TEST(NumberText, PrintsAsTheStreamsDidForTheReportsFormsAndSpecialValues) {
  const double values[] = {0.0,
                           1.0,
                           -1.0,
                           0.5,
                           0.125,
                           2.5,
                           0.005,
                           0.00500000001,
                           0.36,
                           1.0 / 3,
                           -2.0 / 3,
                           9.999999995,
                           99999.5,
                           0.000049999,
                           5e-5,
                           1e-300,
                           5e-324,
                           DBL_MIN,
                           DBL_MAX,
                           -DBL_MAX,
                           1e22,
                           1e23,
                           123456789012345678.0,
                           4503599627370495.5,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double v : values)
    for (Form form : {Form::fixed, Form::scientific, Form::general})
      for (int width : {0, 1, 12, 14, 40, 80})
        for (int precision : {0, 1, 3, 4, 5, 6, 8, 15, 17, 20})
          expectOldText(v, form, width, precision);
}

// Values drawn over the whole range the reports meet, and decimal values with halfway points
// (0.125, 2.5, 0.00500000) where a rounding shortcut would go wrong.
TEST(NumberText, AgreesWithTheStreamsOverDrawnValues) {
  std::mt19937_64 draw(19);
  std::uniform_real_distribution<double> decade(-12, 12);
  std::uniform_int_distribution<int> digits(0, 9), integer(0, 2000000);
  for (int i = 0; i < 3000; ++i) {
    const double drawn = std::pow(10.0, decade(draw)) * (i % 2 ? -1 : 1);
    const double halfway = (integer(draw) + 0.5) / std::pow(10.0, digits(draw));
    for (double v : {drawn, halfway})
      for (Form form : {Form::fixed, Form::scientific})
        for (int precision : {3, 4, 5, 8}) expectOldText(v, form, 12, precision);
  }
}

// A negative zero, and a negative value that rounds to zero, print as zero in every form: no
// report shows "-0.0000e+00".
TEST(NumberText, ZeroPrintsWithoutSign) {
  struct Case {
    double value;
    Form form;
    int width, precision;
    const char* text;
  };
  const Case cases[] = {
      {-0.0, Form::scientific, 13, 4, "   0.0000e+00"},
      {-0.0, Form::fixed, 12, 8, "  0.00000000"},
      {-0.0, Form::general, 0, 6, "0"},
      {-1e-12, Form::fixed, 12, 8, "  0.00000000"},
      {-4e-4, Form::fixed, 0, 3, "0.000"},
      {-6e-4, Form::fixed, 0, 3, "-0.001"},
      {-1e-12, Form::scientific, 0, 4, "-1.0000e-12"},
  };
  for (const Case& c : cases) EXPECT_EQ(fastText(c.value, c.form, c.width, c.precision), c.text);
}

// The table forms: a value that is no number leaves its field blank, never "nan" or "inf".
TEST(NumberText, FieldsOfValuesThatAreNoNumberAreBlank) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fixedField(nan, 8, 2), "        ");
  EXPECT_EQ(scientificField(-inf, 6, 2), "      ");
  EXPECT_EQ(fixedField(-0.0, 6, 2), "  0.00");
  EXPECT_EQ(scientificField(1234.5, 0, 2), "1.23e+03");
}

}  // namespace
