#pragma once
// The workspace's process commands: PROC& reads a whole process (stages, products, routes) and
// registers it; at every execution it registers it again, prepares its stages from the
// workspace's cell and prints its description. APPLY PROC runs the workspace's fluid through a
// process and leaves the last stage's state in the workspace's cell.

#include "base/PtrTo.h"
#include "input/Key_User.h"
#include "surface/Process.h"
#include "surface/SepCommands.h"

// PROC& name, then the process block.
struct Process_Data {
  PtrTo<Process> process;  // made while the command is read; owned for the whole run
};

// STAGE name and PROD& name, then the stage's or product's block.
struct Stage_Data {};
struct Product_Data {};

// APPLY PROC name.
struct Apply_Process_Data {
  Process* process = nullptr;  // found while reading; null when the name was unknown
};

template <>
void UserCmd<EOSLab, Process_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, Process_Data>::execute(Writer& writer);
template <>
void UserCmd<Process, Stage_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<Process, Product_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::reset(Writer& writer);
template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::execute(Writer& writer);
