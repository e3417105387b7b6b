#pragma once
// A free text typed between quotes in a table (a component's full name, say). It is a type of
// its own so that a column of it reads a quoted string and prints its text between quotes,
// where a plain text column reads and prints a bare word.

#include <string>
#include <utility>

struct Quote {
  std::string text;  // without the quotes; empty = missing

  Quote() = default;
  explicit Quote(std::string value) : text(std::move(value)) {}

  bool empty() const noexcept { return text.empty(); }
  friend bool operator==(const Quote&, const Quote&) = default;
};
