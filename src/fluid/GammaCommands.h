#pragma once
// The GAMMA block: sets the run's gamma parameters (gammaParms), stores and restores named
// copies of them, names the components a plus-fraction split connects, and reports the values
// when a split is set. Its sub-keywords:
//   SHAPE | AVE& | BOUND& | ORIG&  value [bound [bound]]  |  RES& name  |  FIX&
//   STO& | SAV& name     RES& name     SPLIT& from [into]
// The gamma-fit commands join the block's table as further sub-keywords of GammaCommand.

#include <string>

#include "fluid/Charz_User.h"
#include "input/Key_User.h"

struct Gamma_Data {};

struct Gam_Parm_Data {
  double value = 0;
  double lower = 0;
  double upper = 0;
  std::string name;  // of the set to restore
  int index = 0;     // 0 Shape, 1 Average, 2 Bound, 3 Origin
  bool valuesGiven = false;
  bool restore = false;
  bool fix = false;
};

struct Gam_Store_Data {
  std::string name;
};

struct Gam_Restore_Data {
  std::string name;
};

struct Gam_Split_Data {
  std::string from;
  std::string into;
};

using GammaCommand = UserCmd<Charz_User, Gamma_Data>;

template <>
void UserCmd<Charz_User, Gamma_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<Charz_User, Gamma_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, Gamma_Data>::execute(Writer& writer);
