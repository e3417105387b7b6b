/*
 * Sends report text to sets of output streams and counts boxed messages. An OutputSet holds up to
 * three unowned OutFile pointers, keeps only the first stream for each destination, and writes
 * only to active members, each of which tracks its own pending blank lines. Writer builds three
 * sets from its console and output files: console only, all, and output only. Its error, warning
 * and fatal boxes go to the all set with thresholds lowered, then update ErrorCounts and check the
 * limits, which may throw. The sets store pointers, so after console or output is changed,
 * rebuildOutputSets must run again.
 */
#include "base/Writer.h"

#include <algorithm>

#include "base/Program.h"
#include "base/StringUtils.h"

namespace {
// Straight into the member's buffer: a report line needs none of a stream's formatting.
void put(OutFile& member, std::string_view text) {
  // Writes with sputn. A stream that is already not good gets nothing, and a short write marks it
  // bad.
  const auto size = static_cast<std::streamsize>(text.size());
  if (member.good() && member.rdbuf()->sputn(text.data(), size) != size)
    member.setstate(std::ios::badbit);
}

// Example: title "Done." with fill '=' gives "======  Done  ======".
std::string bannerLine(const std::string& title, char fill) {
  std::string text = title;
  if (!text.empty() && text.back() == '.') text.pop_back();
  const std::string edge(6, fill);
  return edge + "  " + text + "  " + edge;
}
}  // namespace

OutputSet::OutputSet(OutFile* a, OutFile* b, OutFile* c) {
  streams.reserve(5);
  addStreams(a, b, c);
}

void OutputSet::assign(OutFile* a, OutFile* b, OutFile* c) {
  streams.clear();
  addStreams(a, b, c);
}

void OutputSet::addStreams(OutFile* a, OutFile* b, OutFile* c) {
  // The first stream for a destination wins. If output shares the console's destination and a is
  // console, the set keeps only the console.
  for (OutFile* stream : {a, b, c}) {
    if (!stream) continue;
    const bool shared = std::any_of(streams.begin(), streams.end(), [stream](OutFile* member) {
      return member->destination() == stream->destination();
    });
    if (!shared) streams.push_back(stream);
  }
}

bool OutputSet::isActive() const {
  return std::any_of(streams.begin(), streams.end(),
                     [](const OutFile* member) { return member->isActive(); });
}

// An empty set gives unlimitedWidth, so any requested width passes through unchanged.
std::uint64_t OutputSet::narrowestLineWidth() const {
  std::uint64_t width = OutFile::unlimitedWidth;
  for (const OutFile* member : streams) width = std::min(width, member->lineWidth);
  return width;
}

void OutputSet::sectionBreak(int minimumBlankLines) {
  for (OutFile* member : streams) member->sectionBreak(minimumBlankLines);
}

void OutputSet::requestBlankLines(int n) {
  // Only active members get their pending count raised, and a smaller n never lowers it.
  for (OutFile* member : streams)
    if (member->isActive()) member->pendingBlankLines = std::max(member->pendingBlankLines, n);
}

void OutputSet::flush() {
  for (OutFile* member : streams)
    if (member->isActive()) member->flush();
}

void OutputSet::writeLine(const std::string& text) {
  for (OutFile* member : streams) {
    if (!member->isActive()) continue;
    // Goes through put, not the member's sectionBreak, so pending blank lines are neither written
    // nor cleared here.
    put(*member, text);
    put(*member, "\n");
  }
}

void OutputSet::writeText(std::string_view lines) {
  for (OutFile* member : streams)
    if (member->isActive()) put(*member, lines);
}

void OutputSet::writeLines(const std::string* lines, int count, int blanksBefore,
                           int blanksAfter) {
  for (OutFile* member : streams) {
    if (!member->isActive()) continue;
    member->sectionBreak(blanksBefore);
    // Written with operator<< after the member's own sectionBreak, unlike writeLine and writeText.
    for (int i = 0; i < count; ++i) *member << lines[i] << '\n';
    member->pendingBlankLines = std::max(member->pendingBlankLines, blanksAfter);
  }
}

void OutputSet::writeLines(const std::vector<std::string>& lines, int blanksBefore,
                           int blanksAfter) {
  writeLines(lines.data(), static_cast<int>(lines.size()), blanksBefore, blanksAfter);
}

void OutputSet::writeBanner(const std::string& title, const std::string* lines, int count,
                            char fill) {
  const std::string banner = bannerLine(title, fill);
  for (OutFile* member : streams) {
    if (!member->isActive()) continue;
    member->sectionBreak(1);
    *member << banner << '\n';
    for (int i = 0; i < count; ++i) *member << lines[i] << '\n';
    member->pendingBlankLines = std::max(member->pendingBlankLines, 1);
  }
}

void OutputSet::writeBanner(const std::string& title, const std::vector<std::string>& lines,
                            char fill) {
  writeBanner(title, lines.data(), static_cast<int>(lines.size()), fill);
}

void OutputSet::writeMessageBox(const std::string& heading, const std::string* lines, int count,
                                int width, char fill) {
  // With no lines there is nothing to join, so only the heading banner is written.
  if (count < 1) {
    writeBanner(heading, lines, 0, fill);
    return;
  }
  const std::uint64_t narrowest = narrowestLineWidth();
  // A negative width clamps to 0. Then the heading can never join the first line, because the sum
  // is at least 18.
  const std::uint64_t effective =
      width == 1 ? narrowest : std::min<std::uint64_t>(std::max(width, 0), narrowest);

  // Columns on screen, not bytes: a line of wide or accented characters fits as it shows.
  std::uint64_t firstLength = displayWidth(lines[0]);
  // The period is dropped because bannerLine strips it from the title.
  if (firstLength > 0 && lines[0].back() == '.') --firstLength;
  // 16 is the two runs of six fill characters with their two blanks each; 2 is ": ".
  if (16 + heading.size() + 2 + firstLength <= effective)
    writeBanner(heading + ": " + lines[0], lines + 1, count - 1, fill);
  else
    writeBanner(heading, lines, count, fill);
}

void OutputSet::writeMessageBox(const std::string& heading, const std::vector<std::string>& lines,
                                int width, char fill) {
  writeMessageBox(heading, lines.data(), static_cast<int>(lines.size()), width, fill);
}

void OutputSet::writeNote(const std::string* lines, int count, int width) {
  writeMessageBox("NOTE", lines, count, width, '=');
}

void OutputSet::writeNote(const std::vector<std::string>& lines, int width) {
  writeMessageBox("NOTE", lines, width, '=');
}

Writer::Writer(ErrorCounts* counts, OutFile* consoleStream, OutFile* outputStream)
    : errorCounts(counts), console(consoleStream), output(outputStream) {
  rebuildOutputSets();
}

Writer::~Writer() = default;

void Writer::rebuildOutputSets() {
  outputOnly.assign(output);
  all.assign(console, output);
  // When the output writes into the console's buffer, consoleOnly is empty, so console-only text
  // goes nowhere.
  if (console && !(output && output->destination() == console->destination()))
    consoleOnly.assign(console);
  else
    consoleOnly.assign();
}

void Writer::writeFatalError(const std::string* lines, int count, int width) {
  // Forced through: the thresholds stay 0 for the rest of the run.
  if (console) console->threshold = 0;
  if (output) output->threshold = 0;
  // Nothing restores the thresholds, because this method always ends by throwing FatalError.
  all.writeMessageBox("FATAL ERROR", lines, count, width, '#');
  all.flush();
  if (errorCounts) {
    ++errorCounts->fatal;
    ++errorCounts->errors;
    errorCounts->checkLimits();
  }
  throw FatalError();
}

void Writer::writeFatalError(const std::vector<std::string>& lines, int width) {
  writeFatalError(lines.data(), static_cast<int>(lines.size()), width);
}

namespace {
// Opens both streams for one box, also during the silent passes of a regression; the
// thresholds come back only when the limit check does not end the run.
class ThresholdOverride {
public:
  // Saves each stream's threshold and sets it to 0. Restoring is explicit, so if checkLimits
  // throws, the zero thresholds stay.
  ThresholdOverride(OutFile* console, OutFile* output) : console(console), output(output) {
    if (console) {
      consoleThreshold = console->threshold;
      console->threshold = 0;
    }
    if (output) {
      outputThreshold = output->threshold;
      output->threshold = 0;
    }
  }
  void restore() {
    if (console) console->threshold = consoleThreshold;
    if (output) output->threshold = outputThreshold;
  }

private:
  OutFile* console;
  OutFile* output;
  std::int32_t consoleThreshold = 0;
  std::int32_t outputThreshold = 0;
};
}  // namespace

void Writer::writeError(const std::string* lines, int count, int width) {
  if (messageLevel >= 3) return;
  ThresholdOverride thresholds(console, output);
  // Errors are flushed right away. writeWarning does not flush.
  all.writeMessageBox("ERROR", lines, count, width, '#');
  all.flush();
  if (errorCounts) {
    ++errorCounts->errors;
    errorCounts->checkLimits();
  }
  thresholds.restore();
}

void Writer::writeError(const std::vector<std::string>& lines, int width) {
  writeError(lines.data(), static_cast<int>(lines.size()), width);
}

void Writer::writeWarning(const std::string* lines, int count, int width) {
  // A higher messageLevel silences more: warnings are dropped at 2 and up, errors at 3 and up.
  if (messageLevel >= 2) return;
  ThresholdOverride thresholds(console, output);
  all.writeMessageBox("WARNING", lines, count, width, '#');
  if (errorCounts) {
    ++errorCounts->warnings;
    errorCounts->checkLimits();
  }
  thresholds.restore();
}

void Writer::writeWarning(const std::vector<std::string>& lines, int width) {
  writeWarning(lines.data(), static_cast<int>(lines.size()), width);
}

void Writer::writeOutputWarning(const std::vector<std::string>& lines, int width) {
  // Forces the level to 0 so writeWarning's gate passes. The old level is put back on both the
  // normal path and the exception path.
  Program::shutDownStatus = 1;
  const int level = messageLevel;
  messageLevel = 0;
  try {
    writeWarning(lines, width);
  } catch (...) {
    messageLevel = level;
    throw;
  }
  messageLevel = level;
}

void Writer::reportTermination() {
  ErrorCounts none;
  // Without counts, a default ErrorCounts stands in, so the summary still prints.
  ErrorCounts& counts = errorCounts ? *errorCounts : none;
  const std::int32_t errors = counts.errors;
  const std::int32_t warnings = counts.warnings;
  const std::int32_t errorLimit = counts.errorLimit;
  const std::int32_t warningLimit = counts.warningLimit;
  // The values and limits are read first. The branches below compare against those saved limits,
  // and the lifted limits keep any later check from throwing.
  counts.errorLimit = ErrorCounts::unlimited;
  counts.warningLimit = ErrorCounts::unlimited;

  std::string sentence;
  // The order of the checks matters: a fatal error outranks an exceeded error limit, which
  // outranks an exceeded warning limit.
  if (counts.fatal != 0)
    sentence = "Execution terminating due to a fatal error.";
  else if (errors >= errorLimit)
    sentence = "Execution terminating due to excessive errors.";
  else if (warnings >= warningLimit)
    sentence = "Execution terminating due to excessive warnings.";
  else if (errors == 0 && warnings == 0)
    sentence = "Execution terminating normally.";
  else if (errors == 0)
    sentence = "Execution terminating normally, but with warnings.";
  else
    sentence = "Execution terminating normally, but with errors.";

  // A clean run gets a single '=' banner with no lines below it.
  if (errors == 0 && warnings == 0) {
    all.writeBanner(sentence, nullptr, 0, '=');
    return;
  }
  // Example: 1 warning and 2 errors give "Total abnormalities: 1 warning, 2 errors." under a '#'
  // banner.
  const std::string counted = "Total abnormalities: " + std::to_string(warnings) + " warning" +
                              (warnings == 1 ? "" : "s") + ", " + std::to_string(errors) +
                              " error" + (errors == 1 ? "" : "s") + ".";
  all.writeBanner(sentence, &counted, 1, '#');
}
