#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Holds any double in every form at the precisions the reports use; longer texts (a huge value
// in fixed form with many decimals) take the slower path.
constexpr std::size_t shortTextSize = 400;

// A minus sign before digits that are all zero (the exponent aside).
bool isSignedZero(std::string_view text) {
  if (text.size() < 2 || text[0] != '-' || text[1] < '0' || text[1] > '9') return false;
  const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
  return mantissa.find_first_of("123456789") == std::string_view::npos;
}

int printLong(char* out, std::size_t size, double value, int precision, std::chars_format form) {
  switch (form) {
    case std::chars_format::fixed:
      return std::snprintf(out, size, "%.*f", precision, value);
    case std::chars_format::scientific:
      return std::snprintf(out, size, "%.*e", precision, value);
    default:
      return std::snprintf(out, size, "%.*g", precision, value);
  }
}

// Exact powers of ten: every one up to 1e22 is a double.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largestExactPower = 22;
// Integers below this are exact, and so is a scaled value's fraction.
constexpr double exactIntegerLimit = 4503599627370496.0;  // 2^52
// Relative distance from a halfway point under which a product's rounding error could decide
// the rounding: several times the double's unit roundoff.
constexpr double tieMargin = 1e-15;
constexpr int fastDigitsLimit = 17;

// |value| * 10^shift rounded to the nearest integer, when one multiplication or division by an
// exact power of ten decides the rounding as the exact decimal expansion would; false when the
// scaled value is too large or too near a halfway point (the caller then takes the exact path).
bool scaledInteger(double magnitude, int shift, std::uint64_t& digits) {
  if (shift > largestExactPower || shift < -largestExactPower) return false;
  const double scaled =
      shift >= 0 ? magnitude * powersOfTen[shift] : magnitude / powersOfTen[-shift];
  if (!(scaled < exactIntegerLimit)) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= tieMargin * (scaled + 1)) return false;
  digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes the decimal digits of n, at least minimum of them, ending at end; returns the start.
char* writeDigits(char* end, std::uint64_t n, int minimum) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    --minimum;
  } while (n != 0 || minimum > 0);
  return p;
}

// "%.*f" without the exact expansion, for the common magnitudes; the text's length, or 0 when
// the exact path must decide.
std::size_t fastFixed(char* out, double value, int decimals) {
  if (decimals > fastDigitsLimit || !std::isfinite(value)) return 0;
  std::uint64_t digits = 0;
  if (!scaledInteger(std::fabs(value), decimals, digits)) return 0;
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* start = writeDigits(end, digits, decimals + 1);
  char* p = out;
  if (std::signbit(value) && digits != 0) *p++ = '-';
  const std::ptrdiff_t wholeDigits = (end - start) - decimals;
  p = std::copy(start, start + wholeDigits, p);
  if (decimals > 0) {
    *p++ = '.';
    p = std::copy(start + wholeDigits, end, p);
  }
  return static_cast<std::size_t>(p - out);
}

// "%.*e" without the exact expansion, for the common magnitudes; the text's length, or 0 when
// the exact path must decide.
std::size_t fastScientific(char* out, double value, int decimals) {
  if (decimals > fastDigitsLimit || !std::isfinite(value)) return 0;
  const double magnitude = std::fabs(value);
  int exponent = 0;
  std::uint64_t digits = 0;
  if (magnitude != 0) {
    exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (!scaledInteger(magnitude, decimals - exponent, digits)) return 0;
    // The estimate of the exponent may be one off, and rounding may carry into a new digit.
    const std::uint64_t lowest = static_cast<std::uint64_t>(powersOfTen[decimals]);
    if (digits < lowest) {
      --exponent;
      if (!scaledInteger(magnitude, decimals - exponent, digits)) return 0;
    }
    if (digits >= lowest * 10) {
      ++exponent;
      if (!scaledInteger(magnitude, decimals - exponent, digits)) return 0;
    }
    if (digits < lowest || digits >= lowest * 10) return 0;
  }
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* start = writeDigits(end, digits, decimals + 1);
  char* p = out;
  if (std::signbit(value) && digits != 0) *p++ = '-';
  *p++ = *start++;
  if (decimals > 0) {
    *p++ = '.';
    p = std::copy(start, end, p);
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  char exponentBuffer[8];
  char* const exponentEnd = exponentBuffer + sizeof exponentBuffer;
  const char* exponentStart =
      writeDigits(exponentEnd, static_cast<std::uint64_t>(std::abs(exponent)), 2);
  p = std::copy(exponentStart, static_cast<const char*>(exponentEnd), p);
  return static_cast<std::size_t>(p - out);
}

void appendNumber(std::string& line, double value, int width, int precision,
                  std::chars_format form) {
  precision = std::max(precision, 0);
  char buffer[shortTextSize];
  std::size_t fastLength = 0;
  if (form == std::chars_format::fixed) fastLength = fastFixed(buffer, value, precision);
  if (form == std::chars_format::scientific) fastLength = fastScientific(buffer, value, precision);
  if (fastLength > 0) {
    appendAligned(line, std::string_view(buffer, fastLength), width, false);
    return;
  }
  const auto [end, error] = std::to_chars(buffer, buffer + shortTextSize, value, form, precision);
  if (error == std::errc()) {
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (isSignedZero(text)) text.remove_prefix(1);
    appendAligned(line, text, width, false);
    return;
  }
  const int length = printLong(nullptr, 0, value, precision, form);
  if (length <= 0) return;
  std::vector<char> longText(static_cast<std::size_t>(length) + 1);
  printLong(longText.data(), longText.size(), value, precision, form);
  std::string_view text(longText.data(), static_cast<std::size_t>(length));
  if (isSignedZero(text)) text.remove_prefix(1);
  appendAligned(line, text, width, false);
}

}  // namespace

void appendFixed(std::string& line, double value, int width, int decimals) {
  appendNumber(line, value, width, decimals, std::chars_format::fixed);
}

void appendScientific(std::string& line, double value, int width, int decimals) {
  appendNumber(line, value, width, decimals, std::chars_format::scientific);
}

void appendGeneral(std::string& line, double value, int width, int precision) {
  // A precision of 0 means 1 in this form.
  appendNumber(line, value, width, std::max(precision, 1), std::chars_format::general);
}

void appendAligned(std::string& line, std::string_view text, int width, bool leftAligned) {
  const std::size_t fill =
      width > 0 && static_cast<std::size_t>(width) > text.size()
          ? static_cast<std::size_t>(width) - text.size()
          : 0;
  if (!leftAligned) line.append(fill, ' ');
  line.append(text);
  if (leftAligned) line.append(fill, ' ');
}
