#pragma once
// The input reader of a run: the stack of open input files with its text definitions, the
// tokeniser of the file on top and the last word read. Reads pass from the end of an included
// file back to the file that included it; values are checked against ranges with a warning that
// says where in the input they stand.
//
// Results of the reads: > 0 a value was read; 0 none on the current line or record (a record
// end "/" or an exhausted line budget); < 0 the primary input has ended.

#include <cstdint>
#include <limits>
#include <string>

#include "base/Writer.h"
#include "input/FileReader.h"

class Reader : public Writer {
public:
  // Writes the NOTE "Now reading file "<name>"." when the primary input is open.
  Reader(InFile* primary, const Writer& writer);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() override;

  // text + the current file's name + ".", as a one-line NOTE box on every stream.
  void noteInput(const std::string& text);
  // Appends ' file "<name>"', or " standard input".
  void appendInputName(std::string& text) const;

  int readWord(std::string& word);
  // readWord, skipping record ends between commands while the line budget lasts.
  int readKeyword(std::string& word);
  int readString(std::string& text);
  // A value outside [minimum, maximum] is clamped with a WARNING box; a value equal to the one
  // passed in (the default, or a value repeated unchanged) is never checked.
  int readReal(double& value, double minimum, double maximum);
  // The clamp of readReal for the value just read (its token still current), for a reader that
  // checks the value against another range first.
  void clampToRange(double& value, double minimum, double maximum);
  // A fractional value is truncated with a WARNING box, then clamped like readReal.
  int readInteger(int& value, int minimum, int maximum);
  // readReal, then the rest of the value's repeat count (or of a run of empty fields) taken at
  // once: count is how many times the value stands, at least 1 after a read. Lists of any length
  // read through this, so that a count like 10^18 costs one read and never a value at a time.
  int readRealRun(double& value, std::int64_t& count, double minimum, double maximum);
  // count when every value was read, i when value i was absent, ~i when the input ended there.
  int readReals(double* values, int count, double minimum, double maximum);
  void skipNumbers();

  // Opens the name relative to the current file and reads from it next. A file that cannot be
  // opened is a FATAL ERROR (throws FatalError).
  bool include(const std::string& fileName);
  // Closes an included file and returns to the including one; false at the primary input.
  bool popInput();
  // EOF: back to the including file, or at the primary input the end of all input.
  void endInput();

  // Up to three location lines for a message about the current token: detail 1 the place,
  // 2 also the line as read, 3 also the last word. Returns the number of lines filled.
  int describeLocation(std::string lines[3], int detail, bool withColumn,
                       const std::string& heading) const;
  // ERROR box: the text, then where the current token stands and the line as read.
  void reportProblemHere(const std::string& text);
  // ERROR box: 'Keyword "<word>" not recognized in current context.' and where it stands.
  void reportUnknownKeyword(const std::string& word);
  // ERROR box: the first line, where the current token stands with the line as read and the
  // last word, then the last line.
  void reportAtWord(const std::string& firstLine, const std::string& lastLine);
  // reportAtWord: 'Incomplete "<keyword>" command.' and what was expected but not found (a full
  // sentence).
  void reportIncomplete(const std::string& keyword, const std::string& expected);
  // reportAtWord: 'Keyword "<keyword>" requires a name.' and "<kind> names cannot appear empty.",
  // at a name given as empty (''), which would pass for no name at all or name nothing that
  // could be named again.
  void reportEmptyName(const std::string& keyword, const std::string& kind);

  FileReader& current() { return *currentReader; }
  const FileReader& current() const { return *currentReader; }
  std::int32_t lineBudget() const { return currentReader->lineBudget; }
  void setLineBudget(std::int32_t budget) { currentReader->lineBudget = budget; }
  // The last token read goes back to be read again. A word put back is no longer the word that a
  // message shows as the most recent.
  void unreadToken();

  // Where the reader stands: a line of a file. A look ahead that went on to the next line and
  // put its word back leaves the reader on that line, so a command that must read a word from
  // its own line checks the place before the read.
  struct LinePlace {
    const FileReader* file;
    std::int32_t line;
    bool operator==(const LinePlace&) const = default;
  };
  LinePlace linePlace() const { return {currentReader, currentReader->lineNo}; }

  InputStack input;
  FileReader* currentReader;  // the file on top of the stack
  std::string lastWord;  // the last word read, also when it was put back

private:
  // After a read with its result; word: a read of a word, kept in lastWord.
  void noteRead(int result, bool word);
  int readRealUnchecked(double& value);
  // WARNING box: the first line, where the value stands, the line as read, the last word, and
  // the last line.
  void warnAboutValue(const std::string& firstLine, const std::string& lastLine);
  void warnOutOfRange(bool tooLarge, const std::string& lastLine);

  std::string wordBefore;   // the word read before lastWord
  bool wordRead = false;    // the last read took a word
  bool wordPutBack = false;  // and it was put back
};

// Places a run of count equal values (Reader::readRealRun) in a list that takes its values one
// after the other, each new value completing the one before it. take() takes one value;
// pendingPastTheEnd() tells whether the value it would complete lands past the last place of the
// list. From there on every further value of the run lands past the end as well: the first is
// completed (and reported) as usual, the rest of the run is not taken one by one, and their
// number is returned, the last value of the run left pending. A count of 10^18 so costs no more
// than the list is long.
template <class Take, class PendingPastTheEnd>
std::int64_t placeRun(std::int64_t count, Take take, PendingPastTheEnd pendingPastTheEnd) {
  for (std::int64_t k = 0; k < count; ++k) {
    const bool pastTheEnd = pendingPastTheEnd();
    take();
    if (pastTheEnd && k + 1 < count) return count - k - 1;
  }
  return 0;
}

// A list place moved on by the values that placeRun passed over; it saturates instead of
// overflowing.
inline std::int64_t advancePlace(std::int64_t place, std::int64_t by) {
  constexpr std::int64_t lastPlace = std::numeric_limits<std::int64_t>::max() - 1;
  return by > lastPlace - place ? lastPlace : place + by;
}

// Sets the current file's line budget for a scope and restores the saved value on the file that
// is current when the scope ends.
class LineBudget {
public:
  LineBudget(Reader& reader, std::int32_t budget) : reader(reader), saved(reader.lineBudget()) {
    reader.setLineBudget(budget);
  }
  LineBudget(const LineBudget&) = delete;
  LineBudget& operator=(const LineBudget&) = delete;
  ~LineBudget() { reader.setLineBudget(saved); }

  std::int32_t savedBudget() const noexcept { return saved; }

private:
  Reader& reader;
  std::int32_t saved;
};
