#pragma once
// The characterisation commands of the input: the CHAR block (its component tables, base name,
// LaTeX switch, BIP table and sub-commands), restoring an earlier characterisation, aliases
// and lumped fractions:
//   CHAR& | PROP&  [name]                 REST& name      ALIAS& alias
//     <component tables>                  LUMP& name  [factor] component|lump ...
//     BAS& | PAR& name
//     LATEX | TEX [on|off]
//     BINAR& | BIPS  comp1 comp2 ...   (then rows: component k1 k2 ...)
//     EOS ...
//     CORR   VAR ...   REP|MUL|DIV|INCR|DECR ...   CHU ...
//   END
// The sub-commands run at every execution between the base resolution and the completion.

#include <string>

#include "base/PtrTo.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "input/Key_User.h"
#include "report/Row.h"

struct Char_Data {
  Charzation charz;  // as read: tables, BIPs, keywords; every execution works on a copy
};

// The characterisation command; its sub-keywords are registered under this type.
using CharCommand = UserCmd<Charz_User, Char_Data>;

template <>
void UserCmd<Charz_User, Char_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<Charz_User, Char_Data>::execute(Writer& writer);

// One row of the BIP table: a component name and one value per component (unset: empty cell).
struct BipRow : Row {
  std::string name;
  std::vector<double> values;

  void clear(std::size_t count);
};
