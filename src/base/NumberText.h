#pragma once
// The sign of a printed zero. printf and the streams print -0.0, and a negative value that
// rounds to zero at the fixed decimals, with a minus sign ("-0.0000e+00", "-0.000"); a report
// prints every zero as zero. Each place that turns a double into report text passes the value
// through here first.

#include <ios>

// v, or +0.0 when v would print as a zero with a minus sign: -0.0 in any notation, and in fixed
// notation a negative value that rounds to zero at the given decimals.
double unsignedZero(double v, bool fixedNotation, int decimals);

// The same for the notation and precision the stream is set to.
double unsignedZero(double v, const std::ios_base& format);
