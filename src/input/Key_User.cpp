/*
 * Matches the input's words against keyword tables and turns each match into a command object.
 * readCommands loops over the top level, readBlock over a block up to END, and readSubKeyword over
 * one word on the current line; the last two put back any word the owner does not know, so the
 * enclosing level reads it again. Each match goes to handleMatch, which builds the command and
 * lets it read its arguments. Recorded commands are later reset and then executed, both in input
 * order.
 */
#include "input/Key_User.h"

#include <utility>

#include "input/Reader.h"

Key_User::~Key_User() { clearCommands(); }

KeywordRegistry<CmdKey>& Key_User::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> generalKeywords;
  return generalKeywords;
}

CmdKey* Key_User::findKeyword(const std::string& word) {
  return ensureKeywordRegistry().find(word);
}

void Key_User::readCommands(Reader& reader) {
  std::string word;
  for (;;) {
    // Each keyword may be sought across any number of lines, whatever budget the previous
    // command's arguments left in force.
    reader.setLineBudget(FileReader::unlimitedBudget);
    if (reader.readKeyword(word) <= 0) return;
    CmdKey* key = findKeyword(word);
    // An overriding findKeyword may search only its own tables, as UserCmd's does, so the general
    // keywords are looked up here as well; for a plain Key_User this repeats the same search.
    if (!key) key = ensureKeywordRegistry().find(word);
    if (key) {
      key->handleMatch(reader, word, this);
    } else {
      reader.reportUnknownKeyword(word);
      reader.skipNumbers();
    }
  }
}

int Key_User::readBlock(Reader& reader, std::string& word, bool allowGlobal) {
  for (;;) {
    reader.setLineBudget(FileReader::unlimitedBudget);
    const int result = reader.readKeyword(word);
    if (result <= 0) return result;
    CmdKey* key = findKeyword(word);
    if (!key) {
      // END is considered only after the owner's own tables, so a keyword of the owner that
      // matches the word is taken first.
      if (keywordCompare(word, "END") == 0) return 0;
      if (allowGlobal) key = ensureKeywordRegistry().find(word);
      if (!key) {
        // The enclosing level reads the word again.
        reader.unreadToken();
        return 0;
      }
    }
    key->handleMatch(reader, word, this);
  }
}

int Key_User::readSubKeyword(Reader& reader, std::string& word) {
  // Budget 0: the sub-keyword must stand on the current line, and no further line is read to find
  // one.
  LineBudget currentLineOnly(reader, 0);
  int result = reader.readWord(word);
  if (result > 0) {
    if (CmdKey* key = findKeyword(word)) {
      key->handleMatch(reader, word, this);
    } else {
      reader.unreadToken();
      result = 0;
    }
  }
  return result;
}

bool Key_User::knowsWord(const std::string& word, Key_User* enclosing) {
  return keywordCompare(word, "END") == 0 || findKeyword(word) ||
         (enclosing && enclosing->findKeyword(word)) || ensureKeywordRegistry().find(word);
}

int Key_User::readSwitch(Reader& reader, std::string& word, bool& flag) {
  static const char* const onWords[] = {"ON", "Y", "YES", "T", "TRUE"};
  static const char* const offWords[] = {"OFF", "N", "NO&", "F", "FALSE"};
  LineBudget currentLineOnly(reader, 0);
  const int result = reader.readWord(word);
  if (result <= 0) return result;
  for (const char* on : onWords)
    if (keywordCompare(word, on) == 0) {
      flag = true;
      return result;
    }
  for (const char* off : offWords)
    if (keywordCompare(word, off) == 0) {
      flag = false;
      return result;
    }
  reader.unreadToken();
  return 0;
}

void Key_User::queueCommand(const DynPtr<Command>& command) { commands.push_back(command); }

void Key_User::clearCommands() {
  // Released from the last to the first, the reverse of their making.
  while (!commands.empty()) commands.pop_back();
}

void Key_User::resetCommands(Writer& writer) {
  // Indexing, not iterators: a command may record further commands while it runs.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // The element is copied out rather than referenced: a command that records further commands
    // makes the vector grow, and a reference into it would then dangle.
    DynPtr<Command> command = commands[i];
    command->reset(writer);
  }
}

void Key_User::executeCommands(Writer& writer) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    DynPtr<Command> command = commands[i];
    command->execute(writer);
  }
}

Command::Command(Reader& reader, const std::string& word)
    : keyword(word),
      fileName(reader.current().inputName()),
      line(reader.current().lineNo),
      column(static_cast<std::int32_t>(reader.current().tokenStart)) {}

Command::Command(std::string keywordAsTyped, std::string inputFileName, std::int32_t inputLine,
                 std::int32_t inputColumn)
    : keyword(std::move(keywordAsTyped)),
      fileName(std::move(inputFileName)),
      line(inputLine),
      column(inputColumn) {}

Command::~Command() = default;

void Command::reset(Writer& writer) { resetCommands(writer); }

void Command::execute(Writer& writer) { executeCommands(writer); }

void Command::readRecordedBlock(Reader& reader, std::string& word) {
  const bool wasImmediate = immediate;
  // While the block is read, immediate is false, so handleMatch queues each sub-command instead of
  // letting it act at once; the flag is restored before the replay.
  immediate = false;
  readBlock(reader, word, true);
  immediate = wasImmediate;
  if (wasImmediate) {
    reset(reader);
    execute(reader);
  }
}

std::string Command::originText(const std::string& prefix, const std::string& suffix) const {
  std::string text = prefix + "keyword \"" + keyword + "\" (line " + std::to_string(line) +
                     ", column " + std::to_string(column);
  if (fileName.empty())
    text += ", standard input)";
  else
    text += ", file \"" + fileName + "\")";
  return text + suffix;
}
