// The solver policies of the calculation cell: INIT2 (how a split starts, or whether one is
// tried), TEST1 (when a single-phase result is tested for stability), TEST2 (when a two-phase
// or negative-flash result is), and STAB, a preset of all three. Each announces the policy it
// sets; the policy holds for every later calculation of the cell in the evaluation.
#include <string>

#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

// INIT2 defaults to 4, the Newton-update start.
struct Init2_Data {
  int value = 4;
};
// TEST1 defaults to 1, which tests only when a second phase is suspected.
struct Test1_Data {
  int value = 1;
};
// TEST2 defaults to 1, which tests only when a third phase is suspected.
struct Test2_Data {
  int value = 1;
};
struct Stab_Data {
  bool on = true;
};

namespace {

// An option is a null-terminated list of keyword forms and the policy value that any of them
// selects.
struct Option {
  const char* const* words;
  int value;
};

const char* const noWords[] = {"NO&", "NEV&", "SKIP", "OFF", nullptr};
const char* const stabilityWords[] = {"ST&", nullptr};
const char* const wilsonWords[] = {"WIL&", nullptr};
const char* const previousWords[] = {"K&", "PR&", nullptr};
const char* const newtonWords[] = {"DEF&", "NEWT&", nullptr};
// Each value here is also the index of its note in `init2Notes`, so the values must stay 0 to 4.
const Option init2Options[] = {{noWords, 0},       {stabilityWords, 1}, {wilsonWords, 2},
                               {previousWords, 3}, {newtonWords, 4}};

const char* const neverWords[] = {"NO&", "NEV&", "MIN&", "OFF", nullptr};
const char* const suspectWords[] = {"DEF&", "SUSP&", nullptr};
const char* const trivialWords[] = {"TRIV&", "CRIT&", nullptr};
const char* const alwaysWords[] = {"AL&", "MAX&", "ON", nullptr};
// Each value indexes both `test1Notes` and `test2Notes`, which is why each of those tables has
// four entries.
const Option testOptions[] = {
    {neverWords, 0}, {suspectWords, 1}, {trivialWords, 2}, {alwaysWords, 3}};

const char* const init2Notes[] = {
    "Two-phase calculations will not be performed.",
    "Two-phase calculations will be initialized by stability tests.",
    "Two-phase calculations will be initialized with Wilson K-Values.",
    "Two-phase calculations will be initialized with previous K-Values.",
    "Two-phase calculations will be initialized with Newton updates."};
const char* const test1Notes[] = {
    "Trivial (single-phase) results from two-phase calculations\n"
    "will not be tested for stability.",
    "Trivial (single-phase) results from two-phase calculations\n"
    "will be tested for stability only if a second phase is suspected.",
    "Trivial (single-phase) results from two-phase calculations\n"
    "will always be tested for stability.",
    "Trivial (single-phase) results from two-phase calculations\n"
    "will always be tested for stability."};
const char* const test2Notes[] = {
    "Two-phase and negative flash equilibria will not be tested for stability.",
    "Two-phase and negative flash equilibria will be tested\n"
    "for stability only if a third phase is suspected.",
    "Two-phase and negative flash equilibria will be tested\n"
    "for stability if a third phase becomes trivial or suspected.",
    "Two-phase and negative flash equilibria will always be tested for stability."};
const char* const stabOnNote =
    "Stability tests will initialize and check all phase-split calculations.";
const char* const stabOffNote =
    "Phase splits will be initialized (when possible) with Newton updates, while\n"
    "results will be tested for stability only if additional phases are suspected.";

// The option word may stand on a following line; a word that is no option is left for the next
// keyword and the value keeps its default.
template <std::size_t N>
void readOption(Reader& reader, std::string& word, const Option (&options)[N], int& value) {
  // With no word read, nothing is put back and the value is left as it is.
  if (reader.readWord(word) <= 0) return;
  // Options are tried in table order and the first matching form wins.
  for (const Option& option : options)
    for (const char* const* w = option.words; *w; ++w)
      if (keywordCompare(word.c_str(), *w) == 0) {
        // This is the only place an option writes the value, so the value is always one of the
        // table's values.
        value = option.value;
        return;
      }
  // An unmatched word is put back unread.
  reader.unreadToken();
}

void announce(Writer& writer, const char* note) {
  const std::string line(note);
  // The note is passed as a single line, even where it holds a line break.
  writer.all.writeNote(&line, 1, Writer::boxWidth);
}

}  // namespace

template <>
void UserCmd<EOSLab, Init2_Data>::readArguments(Reader& reader, std::string& word) {
  // The default is set before reading, because `readOption` leaves the value untouched when no
  // option matches.
  data.value = 4;
  readOption(reader, word, init2Options, data.value);
}

template <>
void UserCmd<EOSLab, Init2_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // The policy stays in the cell, so every later calculation of the cell uses it until another
  // command sets it.
  owner->cell->INIT2 = data.value;
  // The value indexes the notes directly, which holds because only the default 4 or a value from
  // `init2Options` is ever stored.
  announce(writer, init2Notes[data.value]);
}

template <>
void UserCmd<EOSLab, Test1_Data>::readArguments(Reader& reader, std::string& word) {
  data.value = 1;
  readOption(reader, word, testOptions, data.value);
}

template <>
void UserCmd<EOSLab, Test1_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Values from `testOptions` run 0 to 3, matching the four entries of `test1Notes`.
  owner->cell->TEST1 = data.value;
  announce(writer, test1Notes[data.value]);
}

template <>
void UserCmd<EOSLab, Test2_Data>::readArguments(Reader& reader, std::string& word) {
  data.value = 1;
  readOption(reader, word, testOptions, data.value);
}

template <>
void UserCmd<EOSLab, Test2_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // TEST2 shares the option table with TEST1 but announces from its own notes.
  owner->cell->TEST2 = data.value;
  announce(writer, test2Notes[data.value]);
}

template <>
void UserCmd<EOSLab, Stab_Data>::readArguments(Reader& reader, std::string& word) {
  data.on = true;
  readSwitch(reader, word, data.on);
}

template <>
void UserCmd<EOSLab, Stab_Data>::execute(Writer& writer) {
  Command::execute(writer);
  PVTCell& cell = *owner->cell;
  // On selects stability-test starts (1) and always testing (3) for both tests. Off restores the
  // INIT2, TEST1 and TEST2 defaults 4, 1 and 1.
  cell.INIT2 = data.on ? 1 : 4;
  cell.TEST1 = data.on ? 3 : 1;
  cell.TEST2 = data.on ? 3 : 1;
  // A single preset note replaces the three separate announcements.
  announce(writer, data.on ? stabOnNote : stabOffNote);
}

namespace {

// Each form list is null-terminated, and the UserKey object built from it registers that keyword.
const char* const init2Forms[] = {"INIT2&", nullptr};
const char* const test1Forms[] = {"TEST1&", nullptr};
const char* const test2Forms[] = {"TEST2&", nullptr};
const char* const stabForms[] = {"STAB&", nullptr};

UserKey<EOSLab, Init2_Data> init2Key(init2Forms);
UserKey<EOSLab, Test1_Data> test1Key(test1Forms);
UserKey<EOSLab, Test2_Data> test2Key(test2Forms);
UserKey<EOSLab, Stab_Data> stabKey(stabForms);

}  // namespace
