#pragma once
// The output of a run: the console and the standard output file grouped into output sets, the
// boxed messages with their counts and limits, and the end-of-run summary.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/File.h"
#include "base/Messages.h"

// Up to three streams that receive one piece of output. A member writes only while it is
// active (open, level >= threshold); two members never share a stream buffer.
class OutputSet {
public:
  explicit OutputSet(OutFile* a = nullptr, OutFile* b = nullptr, OutFile* c = nullptr);

  void assign(OutFile* a = nullptr, OutFile* b = nullptr, OutFile* c = nullptr);
  // Adds each non-null stream, in order, unless a member writes into the same buffer.
  void addStreams(OutFile* a, OutFile* b = nullptr, OutFile* c = nullptr);

  bool isActive() const;
  const std::vector<OutFile*>& members() const noexcept { return streams; }
  // The narrowest line width of the members (unlimited for an empty set).
  std::uint64_t narrowestLineWidth() const;

  // max(pending, minimum) blank lines on every active member; pending cleared on every member.
  void sectionBreak(int minimumBlankLines);
  void requestBlankLines(int n);
  void flush();
  // The text and a new line; pending blank lines stay pending.
  void writeLine(const std::string& text);
  // Whole lines, each ending in a new line, in one write per member; pending blank lines stay
  // pending.
  void writeText(std::string_view lines);
  void writeLines(const std::string* lines, int count, int blanksBefore, int blanksAfter);
  void writeLines(const std::vector<std::string>& lines, int blanksBefore, int blanksAfter);
  // Six fill characters, two blanks, the title without a final period, two blanks, six fill
  // characters; then the lines, and at least one blank line pending.
  void writeBanner(const std::string& title, const std::string* lines, int count, char fill);
  void writeBanner(const std::string& title, const std::vector<std::string>& lines, char fill);
  // The heading joins the first line in the banner when 16 + heading + 2 + first line (without a
  // final period) fits the width; width 1 means the narrowest member's width. count >= 1.
  void writeMessageBox(const std::string& heading, const std::string* lines, int count,
                       int width, char fill);
  void writeMessageBox(const std::string& heading, const std::vector<std::string>& lines,
                       int width, char fill);
  // A "NOTE" box with fill '='.
  void writeNote(const std::string* lines, int count, int width);
  void writeNote(const std::vector<std::string>& lines, int width = 80);

private:
  std::vector<OutFile*> streams;  // not owned
};

class Writer {
public:
  static constexpr int boxWidth = 80;

  Writer(ErrorCounts* counts, OutFile* consoleStream, OutFile* outputStream);
  Writer(const Writer&) = default;
  Writer& operator=(const Writer&) = default;
  virtual ~Writer();

  // outputOnly = {output}; all = {console, output}; consoleOnly = {console} unless the output
  // writes into the console's buffer.
  void rebuildOutputSets();

  // A FATAL ERROR box on every stream whatever its level; counts it and throws FatalError.
  [[noreturn]] void writeFatalError(const std::string* lines, int count, int width);
  [[noreturn]] void writeFatalError(const std::vector<std::string>& lines, int width = boxWidth);
  // An ERROR box while messageLevel < 3; counted, then the limits are checked (may throw).
  void writeError(const std::string* lines, int count, int width);
  void writeError(const std::vector<std::string>& lines, int width = boxWidth);
  // A WARNING box while messageLevel < 2; counted, then the limits are checked (may throw).
  void writeWarning(const std::string* lines, int count, int width);
  void writeWarning(const std::vector<std::string>& lines, int width = boxWidth);

  // A WARNING box whatever the message level, for an output the run was asked for that could
  // not be made (a side file, a report-folder file): a calculation that silences its warnings
  // must not hide it. The run then ends with exit status 1 (Program::shutDownStatus).
  void writeOutputWarning(const std::vector<std::string>& lines, int width = boxWidth);

  // The end-of-run summary; lifts both limits first so that it cannot throw.
  void reportTermination();

  ErrorCounts* errorCounts = nullptr;  // not owned
  OutputSet consoleOnly;
  OutputSet all;
  OutputSet outputOnly;
  OutFile* console = nullptr;  // not owned
  OutFile* output = nullptr;   // not owned
  int messageLevel = 1;
};
