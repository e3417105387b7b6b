#include "base/NumberText.h"

#include <algorithm>
#include <cstdio>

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
