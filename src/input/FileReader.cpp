#include "input/FileReader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "base/Program.h"
#include "base/StringUtils.h"

namespace {
// The blanks skipped between the tokens of a string read: TAB starts a field there. Built from
// the byte values because the class sets are not constant expressions here.
constexpr CharSet makeBlanksWithoutTab() {
  CharSet set;
  for (int c = 0; c <= 32; ++c) set.add(static_cast<unsigned char>(c));
  set.add(static_cast<unsigned char>(127));
  set.remove(static_cast<unsigned char>('\t'));
  return set;
}
constexpr CharSet blanksWithoutTab = makeBlanksWithoutTab();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Only the decimal forms [+-]digits[.digits][e|E[+-]digits] (also "5." and ".5"): the standard
// conversion would take NAN, INF and hexadecimal too, and a NaN passes every range check.
bool isDecimalNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

// The token from the scanner's position, which holds its first character, up to a terminator.
void takeToken(FileReader& file, const CharSet& terminators) {
  LineScanner& scanner = file.scanner;
  const std::size_t start = scanner.index;
  scanner.advance();
  while (!scanner.atEnd() && !terminators.contains(scanner.current())) scanner.advance();
  file.token = scanner.line.substr(start, scanner.index - start);
  file.tokenEnd = scanner.endColumns[scanner.index - 1] + 1;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// LineScanner

LineScanner::LineScanner(const DefineMap* definitions) : defines(definitions) {
  startColumns.reserve(256);
  endColumns.reserve(256);
  mapColumns();
}

bool LineScanner::readLine(InFile& file, bool firstLine) {
  std::string text;
  // One character past the maximum tells a line that is too long from one that just fits.
  readLineAnyEnding(file, text, file.lineEnd, maximumLineLength + 1);
  if (file.bad() && file.readError == 0) file.readError = errno;
  if (file.fail() && text.empty()) {
    skipToEnd();
    marked = false;
    return false;
  }
  if (text.size() > maximumLineLength) {
    text = leadingText(text, shownStartLength);
    setLine(std::string());
    rawLine.swap(text);
    cutShort = true;
    return true;
  }
  if (firstLine && text.starts_with(byteOrderMark)) text.erase(0, byteOrderMark.size());
  setLine(text);
  return true;
}

void LineScanner::setLine(const std::string& text) {
  cutShort = false;
  rawLine = text;
  line = text;
  mapColumns();
  substitute();
  index = 0;
  markIndex = 0;
  marked = false;
}

void LineScanner::mapColumns() {
  startColumns.clear();
  std::uint32_t column = 0;
  const auto width = static_cast<std::uint32_t>(tabWidth < 1 ? 1 : tabWidth);
  // The columns an editor shows, however many bytes a character takes: a table typed with names
  // such as "Äthan" or "油" lines up on screen, and its values must go where they stand there. A
  // combining mark or a format control shows on the character before it and takes that
  // character's column; after a blank, where a word starts with it, it stands where the word
  // shows.
  std::uint32_t shownAt = 0;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = characterLength(line, i);
    const auto shownWidth = static_cast<std::uint32_t>(characterColumnsAt(line, i));
    const bool afterBlank = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
    if (line[i] == '\t' || shownWidth > 0 || afterBlank) shownAt = column;
    startColumns.insert(startColumns.end(), length, shownAt);
    column = line[i] == '\t' ? (column / width + 1) * width : column + shownWidth;
    i += length;
  }
  startColumns.push_back(column);
  endColumns = startColumns;
}

void LineScanner::substitute() {
  overlongName.clear();
  substitutionPasses = 0;
  if (!defines || defines->empty()) return;
  // At most as many passes as there are definitions. A pass that replaces nothing ends them,
  // and so does a line (with its columns) that a pass brings back to one it had before, as names
  // that name themselves or each other do: the passes from there repeat that round, so only
  // the passes left over a whole number of rounds are made. Rounds are found as Brent's cycle
  // search finds them, with one earlier line kept.
  const std::size_t passLimit = defines->size();
  Substitution scratch;
  if (substitutionPass(scratch) != PassResult::changed) return;
  Substitution earlier{line, startColumns, endColumns};
  std::size_t round = 0;      // passes since earlier was kept
  std::size_t keptAfter = 1;  // earlier is kept again after this many passes
  while (substitutionPasses < passLimit) {
    if (substitutionPass(scratch) != PassResult::changed) return;
    ++round;
    if (line == earlier.line && startColumns == earlier.starts && endColumns == earlier.ends) {
      for (std::size_t left = (passLimit - substitutionPasses) % round; left > 0; --left)
        if (substitutionPass(scratch) != PassResult::changed) return;
      return;
    }
    if (round == keptAfter) {
      earlier = {line, startColumns, endColumns};
      keptAfter *= 2;
      round = 0;
    }
  }
}

LineScanner::PassResult LineScanner::substitutionPass(Substitution& next) {
  ++substitutionPasses;
  // Each pass copies the line once into next, so that a pass costs its length, however many
  // names it replaces.
  next.line.clear();
  next.starts.clear();
  next.ends.clear();
  bool replaced = false;
  std::size_t copied = 0;  // the line before this position is in next
  std::size_t open = line.find('?');
  while (open != std::string::npos) {
    const std::size_t close = line.find('?', open + 1);
    if (close == std::string::npos) break;
    std::string name = line.substr(open + 1, close - open - 1);
    toUpperCase(name);
    const auto found = defines->find(name);
    if (found == defines->end()) {
      // The closing mark may open the next name.
      open = close;
      continue;
    }
    const std::string& value = found->second;
    const std::size_t rest = line.size() - close - 1;
    if (next.line.size() + (open - copied) + value.size() + rest > maximumExpandedLength) {
      overlongName = name;
      line.clear();
      mapColumns();
      return PassResult::overlong;
    }
    next.line.append(line, copied, open - copied);
    next.starts.insert(next.starts.end(),
                       startColumns.begin() + static_cast<std::ptrdiff_t>(copied),
                       startColumns.begin() + static_cast<std::ptrdiff_t>(open));
    next.ends.insert(next.ends.end(), endColumns.begin() + static_cast<std::ptrdiff_t>(copied),
                     endColumns.begin() + static_cast<std::ptrdiff_t>(open));
    next.line += value;
    next.starts.insert(next.starts.end(), value.size(), startColumns[open]);
    next.ends.insert(next.ends.end(), value.size(), endColumns[close]);
    copied = close + 1;
    replaced = true;
    // Inserted text is scanned again only in the next pass.
    open = line.find('?', copied);
  }
  if (!replaced) return PassResult::unchanged;
  // The rest of the line, with the column entry after its end.
  next.line.append(line, copied, std::string::npos);
  next.starts.insert(next.starts.end(), startColumns.begin() + static_cast<std::ptrdiff_t>(copied),
                     startColumns.end());
  next.ends.insert(next.ends.end(), endColumns.begin() + static_cast<std::ptrdiff_t>(copied),
                   endColumns.end());
  line.swap(next.line);
  startColumns.swap(next.starts);
  endColumns.swap(next.ends);
  return PassResult::changed;
}

// ---------------------------------------------------------------------------------------------
// FileReader

FileReader::FileReader(InFile* file, const Writer& writer, const DefineMap* definitions)
    : Writer(writer), source(file), scanner(definitions) {}

FileReader::~FileReader() = default;

std::string FileReader::inputName() const { return source ? source->path : std::string(); }

bool FileReader::checkStream() {
  if (!source) {
    status |= streamEnded;
    return false;
  }
  if (source->good()) return true;
  if (source->bad()) {
    status |= streamEnded;
    if (!corruptionReported) {
      corruptionReported = true;
      const std::string name = inputName();
      std::vector<std::string> lines{name.empty() ? std::string("Standard input stream corrupted.")
                                                  : "Input file \"" + name + "\" corrupted."};
      if (source->readError != 0)
        lines.push_back("It could not be read (" + std::string(std::strerror(source->readError)) +
                        ").");
      writeError(lines);
    }
    return false;
  }
  if (source->eof()) {
    status |= streamEnded;
    return false;
  }
  source->clear();
  return true;
}

bool FileReader::dropRestOfLine() {
  status = 0;
  scanner.skipToEnd();
  return checkStream();
}

std::string FileReader::inputDescription() const {
  const std::string name = inputName();
  return name.empty() ? std::string(" standard input") : " file \"" + name + "\"";
}

int FileReader::describePlace(std::string lines[2], bool showLine, bool withColumn,
                              const std::string& heading) const {
  // The held line is the token's only when it was kept for that token.
  const bool held = withColumn && tokenLine != lineNo && tokenLine == heldLineNo && tokenLine > 0;
  std::string first = heading + " at";
  if (withColumn) first += " column " + std::to_string(tokenStart) + " of";
  first += " line " + std::to_string(held ? tokenLine : lineNo) + " of the" + inputDescription();
  lines[0] = first + ".";
  if (!showLine) return 1;
  lines[1] = "Most recent line: \"" + visibleText(held ? heldLine : scanner.rawLine) + "\".";
  return 2;
}

void FileReader::reportOverlongLine() {
  std::string where;
  describePlace(&where, false, false, "Problem detected");
  writeError({"Defined name \"" + scanner.overlongName + "\" makes a line longer than " +
                  std::to_string(LineScanner::maximumExpandedLength) + " characters.",
              where, "The line was ignored."});
}

void FileReader::reportLineTooLong() {
  std::string where;
  describePlace(&where, false, false, "Problem detected");
  writeError({"Input line longer than " + std::to_string(LineScanner::maximumLineLength) +
                  " characters.",
              where, "The line begins \"" + visibleText(scanner.rawLine) + "\".",
              "The rest of the" + inputDescription() + " was not read."});
}

void FileReader::reportUnclosedQuote(std::size_t quoteIndex) {
  // A look ahead reads the same quote again.
  if (unclosedQuoteLine == lineNo) return;
  unclosedQuoteLine = lineNo;
  std::string lines[4];
  lines[0] = "Quote not closed on its line.";
  const std::uint32_t start = tokenStart;
  const std::int32_t line = tokenLine;
  tokenStart = scanner.startColumns[quoteIndex] + 1;
  tokenLine = lineNo;
  describePlace(lines + 1, true, true, "Problem detected");
  tokenStart = start;
  tokenLine = line;
  lines[3] = "The text after it was taken up to the end of the line.";
  writeError(lines, 4, boxWidth);
}

bool FileReader::isCommentLine() const {
  const std::string& text = scanner.line;
  if (text.empty()) return false;
  switch (text[0]) {
    case '!':
    case '#':
    case '*':
    case ':':
    case ';':
      return true;
    case '-':
    case '=':
      return text.size() >= 2 && text[1] == text[0];
    default:
      return false;
  }
}

int FileReader::nextLine() {
  if (lineBudget == 0) {
    status |= budgetExhausted;
    return 0;
  }
  if (!dropRestOfLine()) return -1;
  for (;;) {
    if (source->prompt && console) {
      OutputSet prompt(console);
      prompt.sectionBreak(0);
      prompt.writeLine("Enter the next line:");
      prompt.flush();
    }
    if (tokenLine == lineNo && heldLineNo != lineNo) {
      heldLine = scanner.rawLine;
      heldLineNo = lineNo;
    }
    if (!scanner.readLine(*source, lineNo == 0)) {
      status |= streamEnded;
      checkStream();
      return -1;
    }
    ++lineNo;
    if (scanner.cutShort) {
      reportLineTooLong();
      // Its rest, and the lines after it, may never end.
      source->setstate(std::ios::eofbit);
      status |= streamEnded;
      return -1;
    }
    if (!scanner.overlongName.empty()) reportOverlongLine();
    echoLine();
    if (isCommentLine()) {
      scanner.skipToEnd();
      continue;
    }
    if (lineBudget > 0) --lineBudget;
    return 1;
  }
}

int FileReader::ensureLine() {
  if (!scanner.atEnd()) return 1;
  for (;;) {
    const int result = nextLine();
    if (result < 1) return result;
    if (!scanner.atEnd()) break;
  }
  // A line break separates fields like a comma; several count once.
  if (separatorCount == 0) separatorCount = 1;
  markToken();
  return 1;
}

bool FileReader::isEmptyQuotedWord(std::size_t index) const {
  const std::string& line = scanner.line;
  const char quote = line[index];
  if ((quote != '\'' && quote != '"') || index + 1 >= line.size() || line[index + 1] != quote)
    return false;
  const auto endsField = [](char c) {
    return CharClassSets::whitespaceChars.contains(c) ||
           CharClassSets::fieldSeparatorChars.contains(c) || c == ';' || c == '/';
  };
  return (index == 0 || endsField(line[index - 1])) &&
         (index + 2 == line.size() || endsField(line[index + 2]));
}

int FileReader::skipToToken(const CharSet& separators, const CharSet& skipped, bool emptyQuoted) {
  status = 0;
  repeat = 0;
  for (;;) {
    const int result = ensureLine();
    if (result < 1) return result;
    while (!scanner.atEnd()) {
      const char c = scanner.current();
      if (skipped.contains(c)) {
        scanner.advance();
        continue;
      }
      if (c == ';') {
        scanner.skipToEnd();
        break;
      }
      if (c == '/') {
        scanner.skipToEnd();
        status |= recordEnded;
        return 0;
      }
      if (!separators.contains(c) || (emptyQuoted && isEmptyQuotedWord(scanner.index))) {
        separatorCount = 0;
        tokenStart = scanner.startColumns[scanner.index] + 1;
        tokenEnd = scanner.endColumns[scanner.index] + 1;
        tokenLine = lineNo;
        ++tokensTaken;
        return 1;
      }
      if (separatorCount == 0 && CharClassSets::fieldSeparatorChars.contains(c)) {
        separatorCount = 1;
      } else if (c == ',') {
        if (++separatorCount >= 2) {
          // An empty field; the separator stays to open the next field.
          separatorCount = 0;
          repeat = -1;
          tokenLine = lineNo;
          ++tokensTaken;
          return 1;
        }
      }
      scanner.advance();
    }
  }
}

int FileReader::readWord(std::string& word) {
  markToken();
  word.clear();
  const int result =
      skipToToken(CharClassSets::wordSeparatorChars, CharClassSets::whitespaceChars, true);
  if (result < 1) return result;
  if (repeat < 0) {
    repeat = 0;
    token.clear();
    return 1;
  }
  if (CharClassSets::wordSeparatorChars.contains(scanner.current())) {
    // The empty quoted word: a name given as empty, which is no name left out.
    scanner.advance();
    tokenEnd = scanner.endColumns[scanner.index] + 1;
    scanner.advance();
    token = scanner.line.substr(scanner.index - 2, 2);
    return 1;
  }
  // A word that a quote opens (the quote skipped as a separator where a field begins) runs to
  // the closing quote, so that a quoted name is taken whole, "&" and blanks included; a doubled
  // quote stands for one. Elsewhere a quote ends a word like any terminator.
  const std::string& line = scanner.line;
  const std::size_t start = scanner.index;
  const char quote = start > 0 ? line[start - 1] : '\0';
  const bool opened = (quote == '\'' || quote == '"') &&
                      (start == 1 || CharClassSets::whitespaceChars.contains(line[start - 2]) ||
                       CharClassSets::fieldSeparatorChars.contains(line[start - 2]));
  if (!opened) {
    takeToken(*this, CharClassSets::wordTerminatorChars);
    word = token;
    return 1;
  }
  const bool closed = takeQuoted(quote, word);
  if (!closed) reportUnclosedQuote(start - 1);
  const std::size_t end = closed ? scanner.index - 1 : scanner.index;
  token = line.substr(start, end - start);
  tokenEnd = scanner.endColumns[end > start ? end - 1 : start] + 1;
  return 1;
}

bool FileReader::takeQuoted(char quote, std::string& text) {
  while (!scanner.atEnd()) {
    const char c = scanner.current();
    scanner.advance();
    if (c == quote) {
      if (scanner.current() != quote || scanner.atEnd()) return true;
      scanner.advance();
    }
    text += c;
  }
  return false;
}

int FileReader::readString(std::string& text) {
  markToken();
  text.clear();
  const int result = skipToToken(CharClassSets::stringSeparatorChars, blanksWithoutTab);
  if (result < 1) return result;
  if (repeat < 0) {
    repeat = 0;
    token.clear();
    return 1;
  }
  const std::size_t start = scanner.index;
  const char first = scanner.current();
  if (first == '"' || first == '\'') {
    scanner.advance();
    if (!takeQuoted(first, text)) reportUnclosedQuote(start);
  } else if (first == '\t') {
    scanner.advance();
    char quote = 0;
    if (scanner.current() == '"' || scanner.current() == '\'') {
      quote = scanner.current();
      scanner.advance();
    }
    while (!scanner.atEnd()) {
      const char c = scanner.current();
      if (quote && c == quote) {
        scanner.advance();
        if (scanner.current() == quote && !scanner.atEnd()) {
          text += c;
          scanner.advance();
        } else {
          quote = 0;
        }
        continue;
      }
      // Only open double quotes keep a TAB inside the field.
      if (c == '\t' && quote != '"') break;
      text += c;
      scanner.advance();
    }
    if (quote && scanner.atEnd()) reportUnclosedQuote(start + 1);
  } else {
    while (!scanner.atEnd() && !CharClassSets::whitespaceChars.contains(scanner.current())) {
      text += scanner.current();
      scanner.advance();
    }
  }
  token = scanner.line.substr(start, scanner.index - start);
  tokenEnd = scanner.endColumns[scanner.index];
  return 1;
}

bool FileReader::parseNumber(const std::string& text) {
  std::string body = text;
  for (char& c : body)
    if (c == 'd' || c == 'D') c = 'e';
  const std::size_t star = body.find('*');
  std::int64_t count = 1;
  std::string value = body;
  if (star != std::string::npos) {
    if (body.find('*', star + 1) != std::string::npos) return false;
    const std::string countText = body.substr(0, star);
    std::size_t i = countText.empty() || countText[0] != '+' ? 0 : 1;
    if (i == countText.size()) return false;
    count = 0;
    for (; i < countText.size(); ++i) {
      if (!isDigit(countText[i])) return false;
      const int digit = countText[i] - '0';
      // A count beyond 64 bits is as good as endless.
      if (count > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
        count = std::numeric_limits<std::int64_t>::max();
      else
        count = count * 10 + digit;
    }
    if (count < 1) return false;
    value = body.substr(star + 1);
    if (value.empty()) {
      repeat = -count;
      return true;
    }
  }
  if (!isDecimalNumber(value)) return false;
  const double number = std::strtod(value.c_str(), nullptr);
  // An overflow is no number: it must not reach a calculation as an infinity.
  if (!std::isfinite(number)) return false;
  lastNumber = number;
  repeat = count;
  return true;
}

int FileReader::readNumber() {
  markToken();
  if (repeat != 0) return 1;
  // An empty quoted word is no number, but no separator either: a name given as empty must not
  // vanish where a number may stand instead of it.
  const int result =
      skipToToken(CharClassSets::wordSeparatorChars, CharClassSets::whitespaceChars, true);
  if (result < 1) return result;
  if (repeat < 0) return 1;
  takeToken(*this, CharClassSets::numberTerminatorChars);
  if (!parseNumber(token)) {
    unreadToken();
    return 0;
  }
  return 1;
}

int FileReader::readReal(double& value) {
  const int result = readNumber();
  if (result < 1) {
    if (status == 0) status |= numberExpected;
    return result;
  }
  if (repeat > 0) {
    value = lastNumber;
    --repeat;
  } else if (repeat < 0) {
    ++repeat;
  }
  return 1;
}

void FileReader::skipNumbers() {
  for (;;) {
    // A pending repeat goes at once, however large its count.
    repeat = 0;
    const int result = readNumber();
    if (result > 0) continue;
    if (result < 0) return;
    if (status & recordEnded) continue;
    return;
  }
}

int FileReader::setEcho(int on) {
  const int previous = echo;
  echo = on;
  if (on) echoLine();
  return previous;
}

void FileReader::echoLine() {
  if (!echo || !output || lineNo <= lastEchoed) return;
  char number[16];
  std::snprintf(number, sizeof number, "%05d", static_cast<int>(lineNo));
  outputOnly.sectionBreak(0);
  outputOnly.writeLine(std::string(number) + ":  " + scanner.line);
  lastEchoed = lineNo;
}

void FileReader::markToken() {
  saved.repeat = repeat;
  saved.separatorCount = separatorCount;
  saved.tokenStart = tokenStart;
  saved.tokenEnd = tokenEnd;
  saved.tokenLine = tokenLine;
  saved.tokensTaken = tokensTaken;
  scanner.setMark();
}

void FileReader::unreadToken() {
  repeat = saved.repeat;
  separatorCount = saved.separatorCount;
  tokenStart = saved.tokenStart;
  tokenEnd = saved.tokenEnd;
  tokenLine = saved.tokenLine;
  tokensTaken = saved.tokensTaken;
  scanner.restoreMark();
}

// ---------------------------------------------------------------------------------------------
// InputStack

InputStack::InputStack(InFile* primary, const Writer& writer) {
  Node node;
  node.reader = std::make_unique<FileReader>(primary, writer, &defines);
  node.identified = primary && primary->identify(node.identity);
  nodes.push_back(std::move(node));
}

InputStack::~InputStack() {
  while (pop()) {
  }
}

InputStack::PushResult InputStack::push(const std::string& fileName, const Writer& writer) {
  const InFile* below = top().source;
  auto file = below ? std::make_unique<InFile>(fileName, static_cast<const File&>(*below))
                    : std::make_unique<InFile>(fileName, std::string());
  if (file->fail() || !file->fileIsOpen()) return notOpened;
  Node node;
  node.identified = file->identify(node.identity);
  if (node.identified) {
    for (const Node& open : nodes)
      if (open.identified && open.identity == node.identity) return alreadyReading;
    if (Program::reportGoesInto(node.identity)) return intoTheReport;
  }
  node.reader = std::make_unique<FileReader>(file.get(), writer, &defines);
  node.file = std::move(file);
  nodes.push_back(std::move(node));
  return pushed;
}

bool InputStack::pop() {
  if (nodes.size() <= 1) return false;
  Node popped = std::move(nodes.back());
  nodes.pop_back();
  // A file that ended before it took a token after the end of a file it included leaves the
  // place in that file.
  if (!(endedInto == popped.reader.get() && popped.reader->tokensTaken == tokensAtEnd))
    ended = std::move(popped);
  endedInto = nodes.back().reader.get();
  tokensAtEnd = endedInto->tokensTaken;
  return true;
}

const FileReader& InputStack::placeReader() const {
  const FileReader& onTop = top();
  if (ended.reader && endedInto == &onTop && onTop.tokensTaken == tokensAtEnd) return *ended.reader;
  return onTop;
}

void InputStack::define(std::string name, const std::string& value) {
  toUpperCase(name);
  defines[name] = value;
}
