// The keywords valid in every context: they act on the reader itself while the input is read,
// and do nothing when the recorded commands are reset and executed.

#include <string>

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

template <>
void UserCmd<Key_User, Incl_Data>::readArguments(Reader& reader, std::string&) {
  std::string name;
  int result;
  {
    LineBudget currentLineOnly(reader, 0);
    result = reader.readString(name);
    reader.current().dropRestOfLine();
  }
  // Only now: the included file inherits the budget in force, and at 0 it could not be read.
  if (result > 0 && !name.empty()) reader.include(name);
}

template <>
void UserCmd<Key_User, CD_Data>::readArguments(Reader& reader, std::string&) {
  std::string directory;
  int result;
  {
    LineBudget currentLineOnly(reader, 0);
    result = reader.readString(directory);
  }
  if (result > 0 && !directory.empty())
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
void UserCmd<Key_User, Def_Data>::readArguments(Reader& reader, std::string&) {
  std::string name;
  std::string value;
  int result;
  {
    LineBudget currentLineOnly(reader, 0);
    result = reader.readString(name);
    if (result > 0) reader.readString(value);
  }
  if (result > 0 && !name.empty()) reader.input.define(name, value);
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
