#pragma once
// MIX defines a named mixture of the current characterisation from amounts of components and of
// mixtures defined before it, and prints its composition. The word as typed picks the report:
// QMIX (QIX) none, LMIX (LIX) also a LaTeX table in the final evaluation, MIX the text table.
//
//   MIX name [amount] [basis] [component-or-mixture] ...
//
// The name is registered while the input is read, so later ingredient lists can name it; every
// evaluation defines the mixture again when the command executes.

#include <cstdint>
#include <string>
#include <vector>

#include "input/Key_User.h"

class EOSLab;

// One amount of a component or of a mixture.
struct MixIngredient {
  // How the amount is taken, both for a component and for a whole mixture.
  enum Basis : std::int32_t {
    tank = 1,        // amount x the mixture; moles of a component
    mole = 2,        // moles
    mass = 3,        // mass [kg]
    totalMoles = 4,  // whatever brings the mixture's moles to the amount
    totalMass = 5,   // whatever brings the mixture's mass to the amount
  };

  double amount = 1.0;
  std::string mixture;          // as typed; empty for a component
  std::int32_t component = -1;  // index in the characterisation; -1 for a mixture
  std::int32_t basis = tank;
};

struct Mix_Data {
  std::string name;  // as typed
  std::vector<MixIngredient> ingredients;
  // False after a name error: nothing stored, nothing done when executed.
  bool valid = true;
};

template <>
void UserCmd<EOSLab, Mix_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, Mix_Data>::execute(Writer& writer);
