#pragma once
// The workspace's separator commands: SEP defines a separator (read once, defined again at every
// execution); APPLY takes one sub-keyword on its line and applies what it names to the fluid in
// the workspace's cell. APPLY's sub-keywords are a table of their own, so that further kinds of
// surface objects join it by registering there:
//
//   struct Apply_Process_Data { Process* process = nullptr; };
//   template <> void UserCmd<ApplyCommand, Apply_Process_Data>::readArguments(Reader&, std::string&)
//   { ... owner->owner->findProcess(name) ... }
//   static UserKey<ApplyCommand, Apply_Process_Data> applyProcessKey({"PROC&"});

#include <string>

#include "base/PtrTo.h"
#include "input/Key_User.h"
#include "surface/Sep.h"
#include "workspace/EOSLab.h"

// SEP name, then the separator's block.
struct Sep_Data {
  PtrTo<Sep> sep;  // made while the command is read; owned for the whole run
};

// APPLY sub-keyword name: nothing of its own but its one sub-command.
struct Apply_Data {};

using ApplyCommand = UserCmd<EOSLab, Apply_Data>;

// APPLY SEP name.
struct Apply_Sep_Data {
  Sep* sep = nullptr;  // found while reading; null when the name was unknown
};

template <>
void UserCmd<EOSLab, Sep_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, Sep_Data>::reset(Writer& writer);
template <>
void UserCmd<EOSLab, Sep_Data>::execute(Writer& writer);
template <>
void UserCmd<EOSLab, Apply_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::reset(Writer& writer);
template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::execute(Writer& writer);

// The ERROR box of an APPLY whose name no earlier command defined: 'Cannot apply undefined
// <kind> "<name>".' and where the name stands.
void reportUndefinedApplication(Reader& reader, const std::string& kind, const std::string& name);
