#pragma once
// What differs between the cell types of table columns: the missing value, equality of key
// values, and the value an integer becomes when a table tells a record its column indices.

#include <cfloat>
#include <climits>
#include <string>

#include "input/Keyword.h"
#include "report/Quote.h"

template <class T>
struct CellTraits;

template <>
struct CellTraits<double> {
  static constexpr bool numeric = true;
  static double missing() { return -DBL_MAX; }
  // +DBL_MAX (a failed calculation) is present: it is stored and copied, only printed empty.
  static bool isMissing(double v) { return v == -DBL_MAX; }
  static bool equal(double a, double b) { return a == b; }
  static double fromInt(int n) { return n; }
};

template <>
struct CellTraits<int> {
  static constexpr bool numeric = true;
  static int missing() { return INT_MIN; }
  static bool isMissing(int v) { return v == INT_MIN; }
  static bool equal(int a, int b) { return a == b; }
  static int fromInt(int n) { return n; }
};

template <>
struct CellTraits<std::string> {
  static constexpr bool numeric = false;
  static std::string missing() { return {}; }
  static bool isMissing(const std::string& v) { return v.empty(); }
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  static std::string fromInt(int n) { return std::to_string(n); }
};

template <>
struct CellTraits<Quote> {
  static constexpr bool numeric = false;
  static Quote missing() { return {}; }
  static bool isMissing(const Quote& v) { return v.empty(); }
  static bool equal(const Quote& a, const Quote& b) { return a.text == b.text; }
  static Quote fromInt(int n) { return Quote(std::to_string(n)); }
};

template <>
struct CellTraits<UserWord> {
  static constexpr bool numeric = false;
  static UserWord missing() { return {}; }
  static bool isMissing(const UserWord& v) { return v.empty(); }
  // Like keywords, so a 9-character word equals any longer spelling of it.
  static bool equal(const UserWord& a, const UserWord& b) {
    return keywordCompare(a.matchForm(), b.matchForm()) == 0;
  }
  static UserWord fromInt(int n) { return UserWord(std::to_string(n)); }
};
