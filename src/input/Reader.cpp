/*
 * Reads words, strings and numbers for a run from a stack of input files, passing from the end of
 * an included file back to the file that included it. Numbers are checked against ranges, and a
 * value is clamped or truncated with a WARNING box that says where it stands. The reader keeps the
 * last word and the one before it, so that messages can show the word at the reader's place even
 * after a word was put back. Including a file hands its line budget, tab width and echo to the new
 * file, and returning hands the remaining budget back.
 */
#include "input/Reader.h"

#include <climits>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "base/Program.h"
#include "base/StringUtils.h"

namespace {
// As the standard stream prints it with the given number of significant digits.
std::string formatSignificant(double value, int digits) {
  std::ostringstream text;
  text << std::setprecision(digits < 1 ? 1 : digits) << value;
  return text.str();
}

// An included file that ends hands the read on to the file that included it.
template <class Read>
int readAcrossInputs(Reader& reader, Read read) {
  // A negative result means the file on top ended; popInput fails at the primary input, and only
  // then does the negative result reach the caller.
  for (;;) {
    const int result = read(*reader.currentReader);
    if (result < 0 && reader.popInput()) continue;
    return result;
  }
}
}  // namespace

Reader::Reader(InFile* primary, const Writer& writer)
    : Writer(writer), input(primary, writer), currentReader(&input.top()) {
  if (primary && primary->good()) noteInput("Now reading");
}

Reader::~Reader() = default;

void Reader::appendInputName(std::string& text) const {
  text += currentReader->inputDescription();
}

void Reader::noteInput(const std::string& text) {
  std::string line = text;
  appendInputName(line);
  line += ".";
  all.writeNote(&line, 1, boxWidth);
}

void Reader::noteRead(int result, bool word) {
  // A read that took nothing put its place back already: an unread after it changes nothing.
  wordRead = result > 0 && word;
  if (result > 0) wordPutBack = false;
}

int Reader::readWord(std::string& word) {
  const int result = readAcrossInputs(*this, [&](FileReader& file) { return file.readWord(word); });
  if (result > 0) {
    // The word put back and read again keeps the word before it.
    if (!wordPutBack) wordBefore.swap(lastWord);
    lastWord = word;
  }
  noteRead(result, true);
  return result;
}

void Reader::unreadToken() {
  currentReader->unreadToken();
  // wordRead is cleared so that a second unread without a read between does not mark a word again.
  if (wordRead) wordPutBack = true;
  wordRead = false;
}

int Reader::readKeyword(std::string& word) {
  for (;;) {
    const int result = readWord(word);
    // Record ends (result 0) are skipped, but when the line budget is exhausted the 0 goes back to
    // the caller, which would otherwise loop forever.
    if (result != 0 || (currentReader->status & FileReader::budgetExhausted)) return result;
  }
}

int Reader::readString(std::string& text) {
  const int result =
      readAcrossInputs(*this, [&](FileReader& file) { return file.readString(text); });
  noteRead(result, false);
  return result;
}

int Reader::readRealUnchecked(double& value) {
  const int result =
      readAcrossInputs(*this, [&](FileReader& file) { return file.readReal(value); });
  noteRead(result, false);
  return result;
}

void Reader::warnAboutValue(const std::string& firstLine, const std::string& lastLine) {
  // All five lines are written; location lines that describeLocation leaves unfilled stay empty.
  std::string lines[5];
  lines[0] = firstLine;
  describeLocation(lines + 1, 3, true, "Problem detected");
  lines[4] = lastLine;
  writeWarning(lines, 5, boxWidth);
}

void Reader::warnOutOfRange(bool tooLarge, const std::string& lastLine) {
  warnAboutValue(tooLarge ? "Input value too large." : "Input value too small.", lastLine);
}

int Reader::readReal(double& value, double minimum, double maximum) {
  const double previous = value;
  const int result = readRealUnchecked(value);
  // A value equal to the one passed in skips the check: a default of 0.5 read back unchanged stays
  // 0.5 even when it lies outside [minimum, maximum].
  if (result <= 0 || value == previous) return result;
  clampToRange(value, minimum, maximum);
  return result;
}

void Reader::clampToRange(double& value, double minimum, double maximum) {
  const double read = value;
  if (read < minimum)
    value = minimum;
  else if (read > maximum)
    value = maximum;
  else
    return;
  // The value read is shown with as many significant digits as its token has characters, the
  // replacement with 16.
  warnOutOfRange(read > maximum,
                 "The input value " +
                     formatSignificant(read, static_cast<int>(currentReader->token.size())) +
                     " was replaced by " + formatSignificant(value, 16) + ".");
}

int Reader::readInteger(int& value, int minimum, int maximum) {
  double real = value;
  const int result = readRealUnchecked(real);
  // The integer is seeded into real, so a value that comes back unchanged skips the truncation and
  // range checks.
  if (result <= 0 || real == static_cast<double>(value)) return result;
  // Truncation is toward zero: 2.7 gives 2 and -2.7 gives -2; values beyond the int range
  // saturate, 1e12 becoming INT_MAX before the range check.
  const double truncated = std::trunc(real);
  int integer;
  if (truncated >= static_cast<double>(INT_MAX))
    integer = INT_MAX;
  else if (truncated <= static_cast<double>(INT_MIN))
    integer = INT_MIN;
  else
    integer = static_cast<int>(truncated);
  if (truncated != real) {
    const FileReader& file = *currentReader;
    const int width = static_cast<int>(file.tokenEnd) - static_cast<int>(file.tokenStart) + 1;
    warnAboutValue("Integer expected, but floating-point number found.",
                   "The value " + formatSignificant(real, width) + " was truncated to " +
                       std::to_string(integer) + ".");
  }
  value = integer;
  // The range check uses the truncated integer: with range [1, 10], 12.5 warns once for truncation
  // to 12 and again for the clamp to 10.
  if (integer < minimum)
    value = minimum;
  else if (integer > maximum)
    value = maximum;
  else
    return result;
  warnOutOfRange(integer > maximum, "The input value " + std::to_string(integer) +
                                        " was replaced by " + std::to_string(value) + ".");
  return result;
}

int Reader::readRealRun(double& value, std::int64_t& count, double minimum, double maximum) {
  count = 0;
  const int result = readReal(value, minimum, maximum);
  if (result <= 0) return result;
  FileReader& file = *currentReader;
  // After the first delivery the pending count is at most INT64_MAX - 1 either way.
  count = 1 + (file.repeat < 0 ? -file.repeat : file.repeat);
  file.repeat = 0;
  return result;
}

int Reader::readReals(double* values, int count, double minimum, double maximum) {
  for (int i = 0; i < count; ++i) {
    const int result = readReal(values[i], minimum, maximum);
    if (result == 0) return i;
    // ~i keeps an end at the first value (~0 == -1) apart from a value absent there (0).
    if (result < 0) return ~i;
  }
  return count < 1 ? 0 : count;
}

void Reader::skipNumbers() {
  for (;;) {
    currentReader->skipNumbers();
    // The reader goes on into the including file only when the current stream ended, not when
    // skipping stopped at something else.
    if (!(currentReader->status & FileReader::streamEnded) || !popInput()) return;
  }
}

bool Reader::include(const std::string& fileName) {
  FileReader& including = *currentReader;
  const std::int32_t budget = including.lineBudget;
  const std::int32_t tabWidth = including.tabWidth();
  const std::int32_t echo = including.echo;
  // While the included file is read, the including file's budget is unlimited; the saved budget
  // moves to the new file, and popInput later carries what is left of it back.
  including.lineBudget = FileReader::unlimitedBudget;
  const InputStack::PushResult pushed = input.push(fileName, *this);
  if (pushed != InputStack::pushed) {
    std::vector<std::string> lines;
    const std::string shownName = visibleText(fileName);
    if (pushed == InputStack::alreadyReading) {
      lines.push_back("File \"" + shownName + "\" is being read already: it would include itself.");
    } else if (pushed == InputStack::intoTheReport) {
      // Refused as the deck itself is: the file keeps its text, and the report goes nowhere.
      Program::discardReport();
      lines.push_back("Could not write the report to the standard output.");
      lines.push_back("The standard output is the included file \"" + shownName + "\".");
    } else {
      lines.push_back("Could not open file \"" + shownName + "\".");
    }
    std::string location[3];
    const int count = describeLocation(location, 3, true, "Problem detected");
    lines.insert(lines.end(), location, location + count);
    // The NUL note follows the location lines.
    if (fileName.find('\0') != std::string::npos)
      lines.push_back("A file name cannot hold a NUL character.");
    writeFatalError(lines, boxWidth);
  }
  // Reached only after a successful push, since writeFatalError throws.
  currentReader = &input.top();
  noteInput("Now including");
  currentReader->lineBudget = budget;
  currentReader->setTabWidth(tabWidth);
  currentReader->echo = echo;
  return true;
}

bool Reader::popInput() {
  if (input.atPrimary()) return false;
  const std::int32_t budget = currentReader->lineBudget;
  input.pop();
  currentReader = &input.top();
  noteInput("Now returning to");
  // The budget left over in the included file becomes the including file's budget.
  currentReader->lineBudget = budget;
  return true;
}

void Reader::endInput() {
  if (popInput()) return;
  // At the primary input the rest of the line is dropped and the stream is marked ended, so that
  // later reads find the end of input.
  currentReader->dropRestOfLine();
  // The primary stream is marked ended, so that reading stops here.
  if (InFile* source = currentReader->source; source && source->good())
    source->setstate(std::ios::eofbit);
}

int Reader::describeLocation(std::string lines[3], int detail, bool withColumn,
                             const std::string& heading) const {
  if (detail <= 0) return 0;
  // Detail 2 or more adds the line as read; lines must hold three entries.
  int count = input.placeReader().describePlace(lines, detail != 1, withColumn, heading);
  // The word that stands at the place: one put back belongs to the place it was read at.
  if (detail > 2)
    lines[count++] = "Most recent word: \"" + (wordPutBack ? wordBefore : lastWord) + "\".";
  return count;
}

void Reader::reportProblemHere(const std::string& text) {
  std::string lines[3];
  lines[0] = text;
  describeLocation(lines + 1, 2, true, "Problem detected");
  writeError(lines, 3, boxWidth);
}

void Reader::reportUnknownKeyword(const std::string& word) {
  reportProblemHere("Keyword \"" + word + "\" not recognized in current context.");
}

void Reader::reportAtWord(const std::string& firstLine, const std::string& lastLine) {
  std::string lines[5];
  lines[0] = firstLine;
  const int count = describeLocation(lines + 1, 3, true, "Problem detected");
  // The last line goes right after the filled location lines, so the array of five holds the first
  // line, up to three location lines and the last line.
  lines[count + 1] = lastLine;
  writeError(lines, count + 2, boxWidth);
}

void Reader::reportEmptyName(const std::string& keyword, const std::string& kind) {
  reportAtWord("Keyword \"" + keyword + "\" requires a name.",
               kind + " names cannot appear empty.");
}

void Reader::reportIncomplete(const std::string& keyword, const std::string& expected) {
  reportAtWord("Incomplete \"" + keyword + "\" command.", expected);
}
