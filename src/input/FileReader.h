#pragma once
// The tokeniser of one input file: lines (comment lines, defined-name substitution, TAB columns,
// echo into the report, the interactive prompt, the line budget, the bound on their length) and
// tokens (words, strings, numbers with repeat counts, empty fields, record ends), with the line
// number and the display columns of every token. A quote not closed on its line is an error.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CharSet.h"
#include "base/File.h"
#include "base/Writer.h"

// Text definitions (DEF&): upper-cased name -> replacement, shared by every file of one reader.
using DefineMap = std::map<std::string, std::string>;

// The current line of one file and the scanning position in it.
class LineScanner {
public:
  static constexpr std::int32_t defaultTabWidth = 100;
  // The longest line read [characters], far above any deck written by hand or by a program: a
  // file of one endless line (a device, a binary file) must not take all memory.
  static constexpr std::size_t maximumLineLength = std::size_t{1} << 20;
  // The longest line that substitution may make [characters]: definitions that refer to each
  // other can double a line with every pass.
  static constexpr std::size_t maximumExpandedLength = maximumLineLength;
  // How much of a line that was too long is kept to be shown [characters].
  static constexpr std::size_t shownStartLength = 40;

  explicit LineScanner(const DefineMap* definitions);

  // Reads the next line (any line ending), maps its display columns and substitutes defined
  // names. False when nothing could be read; the previous line is then kept, scanned to its end.
  // A line longer than the maximum is read no further than that (cutShort). The first line of a
  // file loses the UTF-8 byte-order mark that some editors put in front of it.
  bool readLine(InFile& file, bool firstLine = false);
  // Makes a line as if read (the column map and substitution included).
  void setLine(const std::string& text);

  bool atEnd() const noexcept { return index >= line.size(); }
  // The current character, 0 at the end of the line.
  char current() const noexcept { return atEnd() ? '\0' : line[index]; }
  char peek() const noexcept { return index + 1 < line.size() ? line[index + 1] : '\0'; }
  void advance() noexcept {
    if (!atEnd()) ++index;
  }
  // The rest of the line is ignored.
  void skipToEnd() noexcept { index = line.size(); }

  void setMark() noexcept {
    markIndex = index;
    marked = true;
  }
  void restoreMark() noexcept {
    if (marked) index = markIndex;
  }

  std::size_t index = 0;      // position in the working line
  std::size_t markIndex = 0;  // the position saved with the mark
  bool marked = false;
  std::int32_t tabWidth = defaultTabWidth;  // [columns], 1 to 100
  std::string rawLine;                      // as read
  std::string line;                         // after substitution
  // 0-based display columns of each byte of the working line, plus one for the position after
  // its end: every byte of a UTF-8 character has the character's column, and the next character
  // is one column on (characterLength). Substituted text takes the columns of the name it
  // replaced.
  std::vector<std::uint32_t> startColumns;
  std::vector<std::uint32_t> endColumns;
  const DefineMap* defines;  // not owned
  // The defined name whose value would have made the line longer than the maximum; the working
  // line is then empty. Empty when the last line was substituted whole.
  std::string overlongName;
  // The last line read was longer than maximumLineLength: rawLine keeps only its start, the
  // working line is empty, and the rest of the line is still unread.
  bool cutShort = false;
  // The substitution passes made for the current line: the work of its substitution.
  std::size_t substitutionPasses = 0;

private:
  // A line with its columns, as a substitution pass makes it.
  struct Substitution {
    std::string line;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> ends;
  };
  enum class PassResult { changed, unchanged, overlong };

  void mapColumns();
  void substitute();
  // One pass over the line: every defined name between question marks replaced, the inserted
  // text not scanned again. next is scratch space, which takes the line before this pass.
  PassResult substitutionPass(Substitution& next);
};

class FileReader : public Writer {
public:
  // Status flags.
  static constexpr int streamEnded = 1;
  static constexpr int budgetExhausted = 2;
  static constexpr int recordEnded = 4;
  static constexpr int numberExpected = 8;
  static constexpr std::int32_t unlimitedBudget = -1;

  // source may be null (an input that has already ended); not owned.
  FileReader(InFile* source, const Writer& writer, const DefineMap* definitions);
  ~FileReader() override;

  // A good stream passes; a stream with only its fail flag is cleared and passes; at its end it
  // fails silently; a corrupted stream fails with an ERROR box (once).
  bool checkStream();
  // The rest of the line is ignored; clears the status.
  bool dropRestOfLine();
  // 1 a line is ready, 0 the line budget is exhausted, -1 the input has ended (also at a line
  // longer than the bound, after its ERROR box: nothing more of the file is read).
  int nextLine();
  // 1 when the scanner stands on a character, else the result of the first failing nextLine.
  int ensureLine();
  // 1 at a token or an empty field (repeat -1), 0 at a record end or an exhausted budget,
  // -1 at the end of the input. skipped: the characters passed over as blanks.
  // With emptyQuoted, a quote closed at once where a field begins is a token (an empty quoted
  // word), not two separators.
  int skipToToken(const CharSet& separators, const CharSet& skipped, bool emptyQuoted = false);

  // 1 with the word (empty for an empty field or an empty quoted word), else the result of
  // skipToToken with no word.
  int readWord(std::string& word);
  // 1 with the text: a quoted string, a TAB field or everything up to whitespace.
  int readString(std::string& text);
  // 1 when a number, a repeated number or an empty field is available; else 0 or -1, and a
  // token that is no number stays to be read as something else.
  int readNumber();
  // 1 with the value (unchanged for an empty field); else 0 or -1 with the status saying why.
  int readReal(double& value);
  // Discards numbers and empty fields, across lines and record ends, up to a token that is no
  // number, the end of the input or the end of the line budget.
  void skipNumbers();

  // The place of the current token for a message: "<heading> at column C of line N of the file
  // "<name>"." naming the line that holds the token (which a look ahead may have left for a
  // later one), and with showLine "Most recent line: "<that line as read>"." Without
  // withColumn the current line, and no column. Returns the number of lines filled.
  int describePlace(std::string lines[2], bool showLine, bool withColumn,
                    const std::string& heading) const;
  // ' file "<name>"', or " standard input".
  std::string inputDescription() const;

  // Returns the previous setting; switching on echoes the current line at once.
  int setEcho(int on);
  void echoLine();

  // The next read returns the last token again.
  void unreadToken();
  void markToken();

  std::int32_t tabWidth() const noexcept { return scanner.tabWidth; }
  void setTabWidth(std::int32_t width) noexcept { scanner.tabWidth = width < 1 ? 1 : width; }
  // The name given in messages: the file's path, empty for standard input.
  std::string inputName() const;

  int status = 0;
  InFile* source;  // not owned
  double lastNumber = 0.0;
  std::int32_t lineNo = 0;  // the current line's number, 1-based
  // -1 unlimited, 0 no further line may be read, n > 0 at most n further lines.
  std::int32_t lineBudget = unlimitedBudget;
  std::int32_t echo = 0;
  std::int32_t lastEchoed = 0;
  // n > 0: the last number is delivered n more times; -n: n empty fields pending.
  std::int64_t repeat = 0;
  std::int32_t separatorCount = 0;  // separators met since the last token
  std::uint32_t tokenStart = 0;     // 1-based display column of the token's first character
  std::uint32_t tokenEnd = 0;       // and of its last
  std::int32_t tokenLine = 0;       // the number of the line that holds the token
  // Tokens and empty fields taken so far; one put back is not counted.
  std::uint64_t tokensTaken = 0;
  LineScanner scanner;
  std::string token;  // the text of the current token

private:
  struct TokenState {
    std::int64_t repeat = 0;
    std::int32_t separatorCount = 0;
    std::uint32_t tokenStart = 0;
    std::uint32_t tokenEnd = 0;
    std::int32_t tokenLine = 0;
    std::uint64_t tokensTaken = 0;
  };

  bool isCommentLine() const;
  // From just after an opening quote: the text up to the closing quote, which is passed over;
  // a doubled quote stands for one. False when the line ends before a closing quote.
  bool takeQuoted(char quote, std::string& text);
  // ERROR box, once per line: the quote at the index is not closed on its line.
  void reportUnclosedQuote(std::size_t quoteIndex);
  // At the index, a quote that opens a field and is closed at once: an empty quoted word.
  bool isEmptyQuotedWord(std::size_t index) const;
  // ERROR box: a definition made the line too long; the scanner dropped it.
  void reportOverlongLine();
  // ERROR box: the line is longer than the maximum; nothing more of this input is read.
  void reportLineTooLong();
  bool parseNumber(const std::string& text);

  TokenState saved;
  bool corruptionReported = false;
  std::int32_t unclosedQuoteLine = 0;  // the line whose unclosed quote was reported
  // The line as read that held the last token, kept when the next line is read: a look ahead
  // that puts its token back leaves the token on it.
  std::string heldLine;
  std::int32_t heldLineNo = 0;
};

// The stack of open input files of one reader, with the text definitions they share. The bottom
// is the primary input, whose file the stack does not own.
class InputStack {
public:
  InputStack(InFile* primary, const Writer& writer);
  InputStack(const InputStack&) = delete;
  InputStack& operator=(const InputStack&) = delete;
  ~InputStack();

  enum PushResult { pushed, notOpened, alreadyReading, intoTheReport };
  // Opens the name relative to the directory of the file on top. Nothing is pushed when it
  // cannot be opened, nor when it is a file of the stack already (under any name or link):
  // reading it again would include it without end; nor when it is the file the report goes
  // into through the standard output (Program::reportGoesInto).
  PushResult push(const std::string& fileName, const Writer& writer);
  // False when only the primary input is left.
  bool pop();
  // The file whose current token a message places: the file on top, unless it has taken no
  // token since a file it included ended. A read that went on past that end and put back what it
  // found there leaves the place at the last token of the ended file, which is kept for that.
  const FileReader& placeReader() const;
  // Binds the upper-cased name to the value, replacing an earlier one without notice.
  void define(std::string name, const std::string& value);

  FileReader& top() { return *nodes.back().reader; }
  const FileReader& top() const { return *nodes.back().reader; }
  std::size_t depth() const noexcept { return nodes.size(); }
  bool atPrimary() const noexcept { return nodes.size() == 1; }

  DefineMap defines;

private:
  struct Node {
    std::unique_ptr<InFile> file;  // null for the primary input
    std::unique_ptr<FileReader> reader;
    bool identified = false;
    FileIdentity identity;
  };
  std::vector<Node> nodes;
  // The included file that ended last, with the file it returned to and that file's count of
  // tokens then.
  Node ended;
  const FileReader* endedInto = nullptr;
  std::uint64_t tokensAtEnd = 0;
};
