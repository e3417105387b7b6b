#pragma once
// Numbers as the report prints them, appended to a line without a stream: the characters of the
// printf conversion each form names (C locale, correctly rounded), right-aligned in a field of at
// least width characters. A value that prints as zero has no sign ("0.0000e+00" for -0.0 and
// for a negative value that rounds to zero), so no report shows a negative zero.

#include <ios>
#include <string>
#include <string_view>

// "%*.*f"
void appendFixed(std::string& line, double value, int width, int decimals);
// "%*.*e"
void appendScientific(std::string& line, double value, int width, int decimals);
// "%*.*g", the form of a stream without fixed or scientific set
void appendGeneral(std::string& line, double value, int width, int precision);
// The fixed and scientific forms as a text of their own; a value that is not finite gives a blank
// field of width characters, so that none reaches a report.
std::string fixedField(double value, int width, int decimals);
std::string scientificField(double value, int width, int decimals);

// For the stream and printf formatting that remains: v, or +0.0 when v would print as a zero with a minus sign: -0.0 in any notation, and in fixed
// notation a negative value that rounds to zero at the given decimals.
double unsignedZero(double v, bool fixedNotation, int decimals);

// The same for the notation and precision the stream is set to.
double unsignedZero(double v, const std::ios_base& format);
