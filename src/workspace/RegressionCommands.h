#pragma once
// The workspace's regression commands: VAR declares a regression variable while the input is
// read; the verbs REP, MUL, DIV, INCR and DECR each take one target keyword, which makes the
// Modifier that the command applies whenever it executes. Targets are sub-keywords of the verb
// command's family, registered by the files that own what they change:
//
//   struct TempMod_Data { DynPtr<Modifier> modifier; };
//   template <> void UserCmd<ModifyCommand, TempMod_Data>::readArguments(Reader& r, std::string&)
//   { data.modifier = DynPtr<Modifier>(new Modifier(regressionOf(*owner), owner->data.verb)); ... }
//   static UserKey<ModifyCommand, TempMod_Data> tempModKey({"TEMP&"});

#include <string>

#include "base/Fitter.h"
#include "base/Modifier.h"
#include "base/PtrTo.h"
#include "input/Key_User.h"
#include "workspace/EOSLab.h"

class OutputSet;
class Reader;

// VAR name value [bound1 [bound2]]
struct RegVar_Data {};

// verb target-keyword target-arguments [BY] value [unit]
struct Modify_Data {
    std::string verb;  // as typed; decides the Modifier's operation
};

using ModifyCommand = UserCmd<EOSLab, Modify_Data>;

template <>
void UserCmd<EOSLab, RegVar_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, Modify_Data>::readArguments(Reader& reader, std::string& word);

// The regression whose variables a target's modifier reads.
inline Fitter* regressionOf(ModifyCommand& verbCommand) { return verbCommand.owner; }

// The variable table of the regression on the set: "Variable Definitions" while no variable is
// free, else titled by the evaluation mode, with the columns the mode calls for.
void printVariableTable(const Fitter& fitter, OutputSet& out);
