#include "base/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/StringUtils.h"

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

// The powers of ten that a double holds exactly.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largestExactPower = 22;
// Integers below this are exact, and so is a scaled value's fraction.
constexpr double exactIntegerLimit = 0x1p52;
// Relative distance from a halfway point under which a product's rounding error could decide
// the rounding: several times the double's unit roundoff.
constexpr double tieMargin = 1e-15;
constexpr int fastDigitsLimit = 15;
constexpr int log10Of2In18Bits = 78913;  // log10 2 as a fraction of 2^18, rounded down
// The fast forms are written backwards into a buffer of this size, blanks of the field included.
constexpr int fastTextSize = 64;

// |value| * 10^shift rounded to the nearest integer, when one multiplication or division by an
// exact power of ten decides the rounding as the exact decimal expansion would; false when the
// scaled value is too large or too near a halfway point (the caller then takes the exact path).
bool scaledInteger(double magnitude, int shift, std::uint64_t& digits) {
  if (shift > largestExactPower || shift < -largestExactPower) return false;
  const double scaled =
      shift >= 0 ? magnitude * powersOfTen[shift] : magnitude / powersOfTen[-shift];
  if (!(scaled < exactIntegerLimit)) return false;
  const auto whole = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  const double fromHalf = fraction - 0.5;
  if ((fromHalf < 0 ? -fromHalf : fromHalf) <= tieMargin * (scaled + 1)) return false;
  digits = whole + (fromHalf > 0 ? 1 : 0);
  return true;
}

// "00" to "99", so that digits go out in pairs.
constexpr char digitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// Writes the decimal digits of n, at least minimum of them, backwards from p; returns the first.
// Most report numbers fit 32 bits, whose divisions by constants are cheaper.
template <class Unsigned>
char* writeDigitsOf(char* p, Unsigned n, int minimum) {
  char* const leading = p - minimum;
  while (n >= 100U) {
    const auto pair = static_cast<std::size_t>(n % 100U) * 2;
    n /= 100U;
    *--p = digitPairs[pair + 1];
    *--p = digitPairs[pair];
  }
  if (n >= 10U) {
    *--p = digitPairs[2 * n + 1];
    *--p = digitPairs[2 * n];
  } else {
    *--p = static_cast<char>('0' + n);
  }
  while (p > leading) *--p = '0';
  return p;
}

char* writeDigits(char* p, std::uint64_t n, int minimum) {
  if (n <= UINT32_MAX) return writeDigitsOf(p, static_cast<std::uint32_t>(n), minimum);
  return writeDigitsOf(p, n, minimum);
}

// The sign (none on a zero) and the blanks that right-align the text from start to end in
// width; appended to the line at once.
void appendField(std::string& line, char* start, const char* end, bool negative, int width) {
  if (negative) *--start = '-';
  const char* const bufferStart = end - fastTextSize;
  while (end - start < width && start > bufferStart) *--start = ' ';
  const auto length = static_cast<std::size_t>(end - start);
  if (static_cast<std::size_t>(width > 0 ? width : 0) > length)
    line.append(static_cast<std::size_t>(width) - length, ' ');
  line.append(start, length);
}

// "%*.*f" without the exact expansion, for the common magnitudes; false when the exact path
// must decide.
bool appendFastFixed(std::string& line, double value, int width, int decimals) {
  if (decimals > fastDigitsLimit || !std::isfinite(value)) return false;
  std::uint64_t digits = 0;
  if (!scaledInteger(std::fabs(value), decimals, digits)) return false;
  char buffer[fastTextSize];
  char* const end = buffer + fastTextSize;
  char* p = writeDigits(end, digits, decimals + 1);
  if (decimals > 0) {
    // The whole part moves one place left to make room for the point.
    char* const point = end - decimals - 1;
    for (char* q = p - 1; q < point; ++q) q[0] = q[1];
    *point = '.';
    --p;
  }
  appendField(line, p, end, std::signbit(value) && digits != 0, width);
  return true;
}

// "%*.*e" without the exact expansion, for the common magnitudes; false when the exact path
// must decide.
bool appendFastScientific(std::string& line, double value, int width, int decimals) {
  if (decimals > fastDigitsLimit || !std::isfinite(value)) return false;
  const double magnitude = std::fabs(value);
  int exponent = 0;
  std::uint64_t digits = 0;
  if (magnitude != 0) {
    // magnitude lies in [2^e, 2^(e+1)) for a normal number; floor(e log10 2) is within one of
    // the decimal exponent, and the checks below settle it (a subnormal fails them).
    const int e = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    exponent = (e * log10Of2In18Bits) >> 18;
    const auto lowest = static_cast<std::uint64_t>(powersOfTen[decimals]);
    for (int attempt = 0;; ++attempt) {
      if (attempt == 3 || !scaledInteger(magnitude, decimals - exponent, digits)) return false;
      if (digits < lowest)
        --exponent;
      else if (digits >= lowest * 10)
        ++exponent;
      else
        break;
    }
  }
  char buffer[fastTextSize];
  char* const end = buffer + fastTextSize;
  char* p = writeDigits(end, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2);
  *--p = exponent < 0 ? '-' : '+';
  *--p = 'e';
  p = writeDigits(p, digits, decimals + 1);
  if (decimals > 0) {
    p[-1] = p[0];
    p[0] = '.';
    --p;
  }
  appendField(line, p, end, std::signbit(value) && digits != 0, width);
  return true;
}

void appendNumber(std::string& line, double value, int width, int precision,
                  std::chars_format form) {
  precision = std::max(precision, 0);
  if (form == std::chars_format::fixed && appendFastFixed(line, value, width, precision)) return;
  if (form == std::chars_format::scientific &&
      appendFastScientific(line, value, width, precision))
    return;
  char buffer[shortTextSize];
  const auto [end, error] = std::to_chars(buffer, buffer + shortTextSize, value, form, precision);
  if (error == std::errc()) {
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (isSignedZero(text)) text.remove_prefix(1);
    appendPadded(line, text, static_cast<std::size_t>(std::max(width, 0)), Alignment::right);
    return;
  }
  const int length = printLong(nullptr, 0, value, precision, form);
  if (length <= 0) return;
  std::vector<char> longText(static_cast<std::size_t>(length) + 1);
  printLong(longText.data(), longText.size(), value, precision, form);
  std::string_view text(longText.data(), static_cast<std::size_t>(length));
  if (isSignedZero(text)) text.remove_prefix(1);
  appendPadded(line, text, static_cast<std::size_t>(std::max(width, 0)), Alignment::right);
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

namespace {

std::string field(void (*form)(std::string&, double, int, int), double value, int width,
                  int decimals) {
  std::string text;
  if (std::isfinite(value))
    form(text, value, width, decimals);
  else
    text.assign(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return text;
}

}  // namespace

std::string fixedField(double value, int width, int decimals) {
  return field(appendFixed, value, width, decimals);
}

std::string scientificField(double value, int width, int decimals) {
  return field(appendScientific, value, width, decimals);
}

namespace {

// Every double of magnitude below 1 has its first non-zero decimal before this one.
constexpr int decimalsThatMatter = 400;

}  // namespace

double unsignedZero(double v, bool fixedNotation, int decimals) {
  if (!(v <= 0)) return v;  // positive, or not a number
  if (v == 0) return 0.0;
  if (!fixedNotation || v <= -1) return v;
  // Only the rounding printf itself does tells whether a digit survives.
  char text[decimalsThatMatter + 8];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, decimalsThatMatter), v);
  for (const char* c = text; *c; ++c)
    if (*c >= '1' && *c <= '9') return v;
  return 0.0;
}

double unsignedZero(double v, const std::ios_base& format) {
  const bool fixedNotation = (format.flags() & std::ios_base::floatfield) == std::ios_base::fixed;
  return unsignedZero(v, fixedNotation, static_cast<int>(format.precision()));
}
