/*
 * Composes box headings and message lines, and keeps the run's message lists. add raises a list's
 * level and merges repeated texts into counts. flush turns the list into a heading, an optional
 * subtitle and one line per message, empties the list, and hands the lines to the writer's box for
 * the list's level. checkLimits ends the run by throwing once a fatal box has been counted or a
 * count has reached its limit.
 */
#include "base/Messages.h"

#include "base/Writer.h"

std::string ErrorMsg::composeLine() const {
  // Example: count 1 gives "Text.", count 2 "Text (twice).", count 5 "Text (5 times).".
  if (count < 2) return text + ".";
  if (count == 2) return text + " (twice).";
  return text + " (" + std::to_string(count) + " times).";
}

std::string formatOutcomeHeading(const std::string& subject, int level) {
  if (subject.empty()) {
    switch (level) {
      case 0: return "No surprises.";
      case 1: return "Uncertain results.";
      case 2: return "Doubtful results.";
      case 3: return "Unable to continue.";
      default: return "Unexpected results.";
    }
  }
  switch (level) {
    case 0: return "No surprises from " + subject + ".";
    case 1: return "Uncertain results from " + subject + ".";
    case 2: return "Doubtful results from " + subject + ".";
    case 3: return "Unable to perform " + subject + ".";
    default: return "Unexpected results from " + subject + ".";
  }
}

std::string formatInputCheckHeading(const std::string& subject, int level) {
  if (subject.empty()) return level == 0 ? "Input valid." : "Input not valid.";
  return (level == 0 ? "Input valid for " : "Input not valid for ") + subject + ".";
}

ErrorList::ErrorList() { messages.reserve(5); }

// A fatal message ignores both accept flags.
void ErrorList::addFatal(const std::string& text) { add(DynPtr<ErrorMsg>(new ErrorMsg(text)), 3); }

void ErrorList::addError(const std::string& text) {
  if (acceptErrors) add(DynPtr<ErrorMsg>(new ErrorMsg(text)), 2);
}

void ErrorList::addWarning(const std::string& text) {
  if (acceptWarnings) add(DynPtr<ErrorMsg>(new ErrorMsg(text)), 1);
}

void ErrorList::add(const DynPtr<ErrorMsg>& message, int messageLevel) {
  // The level rises even when the text merges into one that is already listed.
  if (messageLevel > level) level = messageLevel;
  // A message repeated at once (every cell of one entry) is found without a scan of the list,
  // which holds each text once.
  if (!messages.empty() && messages.back()->text == message->text) {
    ++messages.back()->count;
    return;
  }
  for (DynPtr<ErrorMsg>& listed : messages) {
    if (listed->text == message->text) {
      ++listed->count;
      return;
    }
  }
  messages.push_back(message);
}

void ErrorList::clear() {
  // Release from the last to the first, as the list was built.
  while (!messages.empty()) messages.pop_back();
  level = 0;
  acceptWarnings = true;
  acceptErrors = true;
}

void ErrorList::flush(Writer& writer, const std::string& subject, HeadingFunction heading) {
  flush(writer, subject, std::string(), heading);
}

void ErrorList::flush(Writer& writer, const std::string& subject, const std::string& subtitle,
                      HeadingFunction heading) {
  if (messages.empty()) return;
  if (writer.messageLevel > level) return;

  // The level is copied because clear() resets it to 0 before the box is chosen below.
  const int listLevel = level;
  std::vector<std::string> lines;
  lines.reserve(messages.size() + 2);
  lines.push_back(heading ? heading(subject, listLevel) : formatOutcomeHeading(subject, listLevel));
  if (!subtitle.empty()) lines.push_back(subtitle);
  for (const DynPtr<ErrorMsg>& message : messages) lines.push_back(message->composeLine());

  // Emptied before printing: the box writers may throw when a limit is reached.
  clear();

  switch (listLevel) {
    case 3: writer.writeFatalError(lines, Writer::boxWidth);
    case 2: writer.writeError(lines, Writer::boxWidth); break;
    case 1: writer.writeWarning(lines, Writer::boxWidth); break;
    default: break;
  }
}

void ErrorCounts::checkLimits() const {
  // Any fatal box throws whatever the limits are; with errorLimit 3, the check after the third
  // error box throws.
  if (fatal != 0 || errors >= errorLimit || warnings >= warningLimit) throw FatalError();
}

const char* FatalError::what() const noexcept { return "fatal error"; }
