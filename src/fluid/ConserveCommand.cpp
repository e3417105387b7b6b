// CONS& MASS& | MOL&: whether conversions between characterisations, the plus-fraction split and
// the gamma fits conserve mass or moles. Recorded and executed in input order, so what runs
// before it in an evaluation conserves moles, the default every evaluation starts from.
#include <string>

#include "fluid/Charz_User.h"
#include "fluid/GammaFitCommands.h"
#include "fluid/Tank.h"
#include "input/Reader.h"

template <>
void UserCmd<Charz_User, Conserve_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget keywordLineOnly(reader, 0);
  std::string word;
  reader.readWord(word);
  if (keywordCompare(word, "MASS&") == 0)
    data.mass = 1;
  else if (keywordCompare(word, "MOL&") == 0)
    data.mass = 0;
  else
    reader.reportUnknownKeyword(word);
}

template <>
void UserCmd<Charz_User, Conserve_Data>::reset(Writer&) {
  conserveMass = 0;
}

template <>
void UserCmd<Charz_User, Conserve_Data>::execute(Writer&) {
  conserveMass = data.mass;
}

namespace {

UserKey<Charz_User, Conserve_Data> conserveKey({"CONS&"});

}  // namespace
