#pragma once
// Owners of keywords and the command objects their keywords make.
//
// Every command is a UserKey/UserCmd pair over an owner class and a data record:
//
//   struct Mix_Data { std::string name; };
//   // Specialise readArguments (required), and reset/execute when the command does more than
//   // replay its own sub-commands, before the key object is defined:
//   template <> void UserCmd<EOSLab, Mix_Data>::readArguments(Reader& reader, std::string& word)
//   { ... data.name ... owner->... }
//   static UserKey<EOSLab, Mix_Data> mixKey({"MIX&", "QMIX&"});
//
// The key registers itself in Owner::ensureKeywordRegistry(), so an owner class with keywords of
// its own provides
//   static KeywordRegistry<CmdKey>& ensureKeywordRegistry();   // made on first use
// and overrides findKeyword to search it and then its bases' tables. A command is itself a
// keyword owner: sub-keywords of a command are UserKeys whose owner is that command's UserCmd
// type, and they land in the family's own registry (UserCmd::ensureKeywordRegistry).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/Messages.h"
#include "base/PtrTo.h"
#include "input/Keyword.h"
#include "input/KeywordRegistry.h"

class Reader;
class Writer;
class Command;

// The base, always virtual, of every object that owns keywords.
class Key_User {
public:
  Key_User() = default;
  Key_User(const Key_User&) = default;
  Key_User& operator=(const Key_User&) = default;
  virtual ~Key_User();

  // The keyword object a word matches, or null. The base searches the general keywords; owners
  // search their own table first, then their bases'.
  virtual CmdKey* findKeyword(const std::string& word);

  // The top-level loop: every word of the input up to its end is matched against this owner,
  // then the general keywords; an unknown word is reported and the numbers after it skipped.
  void readCommands(Reader& reader);
  // A block of sub-keywords up to "END" (consumed) or the first word this owner does not know
  // (put back for the enclosing level). General keywords count only with allowGlobal. Returns 0
  // at the end of the block, the reader's result (<= 0) at the end of the input.
  int readBlock(Reader& reader, std::string& word, bool allowGlobal);
  // One sub-keyword on the current line: > 0 when one was found and handled, 0 when the line
  // holds no further word or the word is no sub-keyword of this owner (it is put back).
  int readSubKeyword(Reader& reader, std::string& word);
  // Whether a word, left unread inside this owner's block, would be taken as a keyword: END,
  // one of this owner's, one of the enclosing owner's (when given) or a general one.
  bool knowsWord(const std::string& word, Key_User* enclosing);
  // An on/off word on the current line: ON Y YES T TRUE set the flag, OFF N NO& F FALSE clear
  // it; any other word is put back, 0 is returned and the flag is unchanged.
  int readSwitch(Reader& reader, std::string& word, bool& flag);

  void queueCommand(const DynPtr<Command>& command);
  void clearCommands();
  // Every recorded command's reset, respectively execute, in input order.
  void resetCommands(Writer& writer);
  void executeCommands(Writer& writer);

  // The table of the general keywords (END, EOF, INCL&, CD, ECHO, TABS, DEF&).
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  std::vector<DynPtr<Command>> commands;  // recorded, in input order
  // While set, commands made for this owner are not recorded: they act as they are read.
  bool immediate = true;
};

// The base of every command object; its own sub-commands are its Key_User commands.
class Command : public virtual Key_User {
public:
  // Where the keyword stands: the file on top of the reader's stack, its line and the word's
  // column.
  Command(Reader& reader, const std::string& word);
  Command(std::string keywordAsTyped, std::string inputFileName, std::int32_t inputLine,
          std::int32_t inputColumn);
  ~Command() override;

  // Reads the arguments and any block; word is the reader's word buffer, holding the keyword.
  virtual void readArguments(Reader& reader, std::string& word) = 0;
  // The defaults replay the command's own sub-commands.
  virtual void reset(Writer& writer);
  virtual void execute(Writer& writer);

  // The command's block (general keywords allowed), its sub-commands recorded so that they run
  // in its execute; a command that acts as it is read is then reset and executed once, whole.
  void readRecordedBlock(Reader& reader, std::string& word);

  // prefix + keyword "<kw>" (line <n>, column <c>, file "<name>") + suffix; ", standard input"
  // in place of the file part when the command came from standard input.
  std::string originText(const std::string& prefix, const std::string& suffix) const;

  std::string keyword;   // as typed
  std::string fileName;  // empty for standard input
  std::int32_t line = 0;
  std::int32_t column = 0;
};

template <class Owner, class Data>
class UserCmd;

// The keyword object of one command, with the default data record every command starts from.
template <class Owner, class Data>
class UserKey : public CmdKey {
public:
  // Forms kept by pointer: a static null-terminated list. Registers in the owner's table.
  explicit UserKey(const char* const* forms, const Data& defaults = Data())
      : CmdKey(forms), defaultData(defaults) {
    registerInOwnersTable();
  }
  // Forms copied from the list (the texts themselves must be static, as literals are).
  explicit UserKey(std::initializer_list<const char*> forms, const Data& defaults = Data())
      : CmdKey(nullptr), defaultData(defaults), ownForms(forms) {
    ownForms.push_back(nullptr);
    keywordList = ownForms.data();
    registerInOwnersTable();
  }
  // Registers in the given table instead; null registers nowhere.
  UserKey(const char* const* forms, const Data& defaults, KeywordRegistry<CmdKey>* registry)
      : CmdKey(forms), defaultData(defaults) {
    if (registry) registry->add(this, 3, false);
  }
  UserKey(const UserKey&) = delete;
  UserKey& operator=(const UserKey&) = delete;
  ~UserKey() override = default;

  // A failed conversion of the owner is a program fault: std::bad_cast.
  void handleMatch(Reader& reader, std::string& word, Key_User* owner) override {
    Owner& typedOwner = dynamic_cast<Owner&>(*owner);
    DynPtr<Command> command(new UserCmd<Owner, Data>(reader, word, &typedOwner, defaultData));
    if (!owner->immediate) owner->queueCommand(command);
    command->immediate = owner->immediate;
    command->readArguments(reader, word);
  }

  Data defaultData;

private:
  void registerInOwnersTable() {
    // An owner class without a table of its own would silently register in the general table.
    if constexpr (!std::is_same_v<Owner, Key_User>)
      if (&Owner::ensureKeywordRegistry == &Key_User::ensureKeywordRegistry)
        throw LogicError("keyword owner without a table of its own");
    Owner::ensureKeywordRegistry().add(this, 3, false);
  }

  std::vector<const char*> ownForms;
};

// The command object made when its UserKey matches. readArguments has no default: every family
// specialises it. reset and execute default to replaying the command's own sub-commands.
template <class Owner, class Data>
class UserCmd : public Command {
public:
  UserCmd(Reader& reader, const std::string& word, Owner* commandOwner, const Data& defaults)
      : Command(reader, word), data(defaults), owner(commandOwner) {}
  ~UserCmd() override = default;

  void readArguments(Reader& reader, std::string& word) override;
  void reset(Writer& writer) override { Command::reset(writer); }
  void execute(Writer& writer) override { Command::execute(writer); }

  // The family's own sub-keywords only; a family without a table has none.
  CmdKey* findKeyword(const std::string& word) override {
    KeywordRegistry<CmdKey>* table = registrySlot();
    return table ? table->find(word) : nullptr;
  }

  // The family's sub-keyword table, made on first use.
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry() {
    KeywordRegistry<CmdKey>*& table = registrySlot();
    if (!table) table = new KeywordRegistry<CmdKey>();
    return *table;
  }

  Data data;     // the command's arguments and state, a copy of the key's default record
  Owner* owner;  // not owned

private:
  static KeywordRegistry<CmdKey>*& registrySlot() {
    static KeywordRegistry<CmdKey>* table = nullptr;
    return table;
  }
};
