// The keywords valid in every context: they act on the reader itself while the input is read,
// and do nothing when the recorded commands are reset and executed.

#include <string>
#include <vector>

#include "input/Key_User.h"
#include "input/Reader.h"

namespace {
struct End_Data {};
struct EOF_Data {};
struct Incl_Data {};
struct CD_Data {};
struct Echo_Data {};
struct Tabs_Data {};
struct Def_Data {};
}  // namespace

// A block ends at END before any table is consulted, so END met here stands at the top level.
template <>
void UserCmd<Key_User, End_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<Key_User, EOF_Data>::readArguments(Reader& reader, std::string&) {
  reader.endInput();
}

namespace {
// A name that the record end "/" cut off before it began is the likely cause of a missing one.
void reportMissingName(Reader& reader, const std::string& keyword, const std::string& what) {
  std::vector<std::string> lines{"Keyword \"" + keyword + "\" requires " + what + "."};
  std::string location[3];
  const int count = reader.describeLocation(location, 2, true, "Problem detected");
  lines.insert(lines.end(), location, location + count);
  lines.push_back("A name that starts with \"/\" must be quoted, since \"/\" ends the record.");
  reader.writeError(lines);
}
}  // namespace

template <>
void UserCmd<Key_User, Incl_Data>::readArguments(Reader& reader, std::string& word) {
  std::string name;
  {
    LineBudget currentLineOnly(reader, 0);
    reader.readString(name);
    reader.current().dropRestOfLine();
  }
  // Only now: the included file inherits the budget in force, and at 0 it could not be read.
  if (name.empty())
    reportMissingName(reader, word, "a file name");
  else
    reader.include(name);
}

template <>
void UserCmd<Key_User, CD_Data>::readArguments(Reader& reader, std::string& word) {
  std::string directory;
  {
    LineBudget currentLineOnly(reader, 0);
    reader.readString(directory);
  }
  if (directory.empty()) {
    reportMissingName(reader, word, "a folder name");
    return;
  }
  if (directory.find('\0') != std::string::npos) {
    reader.reportProblemHere("A folder name cannot hold a NUL character.");
    return;
  }
  if (InFile* file = reader.current().source) file->changeDirectory(directory);
}

template <>
void UserCmd<Key_User, Echo_Data>::readArguments(Reader& reader, std::string& word) {
  bool on = true;
  readSwitch(reader, word, on);
  reader.current().setEcho(on ? 1 : 0);
}

template <>
void UserCmd<Key_User, Tabs_Data>::readArguments(Reader& reader, std::string&) {
  int width = reader.current().tabWidth();
  reader.readInteger(width, 1, 100);
  reader.current().setTabWidth(width);
}

template <>
void UserCmd<Key_User, Def_Data>::readArguments(Reader& reader, std::string& word) {
  std::string name;
  std::string value;
  {
    LineBudget currentLineOnly(reader, 0);
    if (reader.readString(name) <= 0) {
      reportMissingName(reader, word, "a name");
      return;
    }
    // Said while the reader stands on the name, before its value is read.
    if (name.empty()) reader.reportEmptyName(word, "Defined");
    reader.readString(value);
  }
  if (!name.empty()) reader.input.define(name, value);
}

namespace {
const char* const endForms[] = {"END", nullptr};
const char* const eofForms[] = {"EOF", nullptr};
const char* const inclForms[] = {"INCL&", nullptr};
const char* const cdForms[] = {"CD", nullptr};
const char* const echoForms[] = {"ECHO", nullptr};
const char* const tabsForms[] = {"TABS", nullptr};
const char* const defForms[] = {"DEF&", nullptr};

UserKey<Key_User, End_Data> endKey(endForms);
UserKey<Key_User, EOF_Data> eofKey(eofForms);
UserKey<Key_User, Incl_Data> inclKey(inclForms);
UserKey<Key_User, CD_Data> cdKey(cdForms);
UserKey<Key_User, Echo_Data> echoKey(echoForms);
UserKey<Key_User, Tabs_Data> tabsKey(tabsForms);
UserKey<Key_User, Def_Data> defKey(defForms);
}  // namespace
