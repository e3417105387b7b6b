#pragma once
// Calculations collect their problems in message lists instead of throwing; the run keeps one
// set of counts with the limits at which it stops. FatalError is the only exception that ends a
// run in an orderly way; LogicError marks an internal inconsistency.

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/PtrTo.h"

class Writer;

// One message text (given without a final period) and how many times it was added.
struct ErrorMsg {
  std::string text;
  std::int32_t count = 1;

  ErrorMsg() = default;
  explicit ErrorMsg(std::string messageText) : text(std::move(messageText)) {}

  // The printed line: text + ".", " (twice).", or " (N times).".
  std::string composeLine() const;
  static std::string composeLine(const ErrorMsg& message) { return message.composeLine(); }
};

// Makes the first line of a flushed list's box from the subject and the list's level.
using HeadingFunction = std::string (*)(const std::string& subject, int level);

// "No surprises from S." ... "Unable to perform S."; the short forms when S is empty.
std::string formatOutcomeHeading(const std::string& subject, int level);
// "Input valid for S." at level 0, else "Input not valid for S.".
std::string formatInputCheckHeading(const std::string& subject, int level);

// Levels: 0 none, 1 uncertain (a warning), 2 doubtful (an error), 3 unable to continue.
class ErrorList {
public:
  ErrorList();

  void addFatal(const std::string& text);    // level 3, always accepted
  void addError(const std::string& text);    // level 2, only while acceptErrors
  void addWarning(const std::string& text);  // level 1, only while acceptWarnings
  // Raises the level, then merges with the first byte-for-byte equal text or appends.
  void add(const DynPtr<ErrorMsg>& message, int messageLevel);

  // Prints the list as one box of its level and empties it (level 0, both flags on) before
  // printing. Nothing happens when the list is empty or the writer's message level is above the
  // list's level (the messages then stay). May throw FatalError through the writer's limits.
  void flush(Writer& writer, const std::string& subject, const std::string& subtitle,
             HeadingFunction heading = formatOutcomeHeading);
  void flush(Writer& writer, const std::string& subject,
             HeadingFunction heading = formatOutcomeHeading);

  // Drops every message: level 0, both flags on.
  void clear();

  bool empty() const noexcept { return messages.empty(); }
  std::size_t size() const noexcept { return messages.size(); }

  std::vector<DynPtr<ErrorMsg>> messages;  // in order of first occurrence
  int level = 0;                           // highest level since the last flush
  bool acceptWarnings = true;
  bool acceptErrors = true;
};

// The run's counts of written boxes and the limits at which the run stops.
struct ErrorCounts {
  static constexpr std::int32_t unlimited = INT32_MAX;

  std::int32_t fatal = 0;
  std::int32_t errors = 0;  // a fatal box counts here too
  std::int32_t warnings = 0;
  std::int32_t errorLimit = unlimited;
  std::int32_t warningLimit = unlimited;

  // Throws FatalError after a fatal message or when a count has reached its limit.
  void checkLimits() const;
};

// Ends the run; the box that explains it has been printed before it is thrown.
class FatalError : public std::exception {
public:
  const char* what() const noexcept override;
};

// An internal inconsistency: ends the run as an unexpected termination.
class LogicError : public std::logic_error {
public:
  LogicError() : std::logic_error("internal inconsistency") {}
  explicit LogicError(const std::string& detail) : std::logic_error(detail) {}
};
