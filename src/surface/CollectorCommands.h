#pragma once
// COLL name, then a block of EQL, NFL, EQV, NFV (flash the workspace's cell and store the whole
// fluid or one phase, labelled with the input line) and RESET (empty the collector). Several
// COLL commands may name one collector; their stores accumulate in input order.

#include <string>

#include "base/PtrTo.h"
#include "input/Key_User.h"
#include "surface/Collector.h"
#include "workspace/EOSLab.h"

struct Collect_Data {
  // Owning in the first command naming the collector, observing in later ones; empty when the
  // name was refused.
  PtrTo<Collector> collector;
};

using CollectCommand = UserCmd<EOSLab, Collect_Data>;

struct Coll_Store_Data {
  int kind = Collector::eql;
};

struct Coll_Reset_Data {};

template <>
void UserCmd<EOSLab, Collect_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, Collect_Data>::reset(Writer& writer);
template <>
void UserCmd<EOSLab, Collect_Data>::execute(Writer& writer);
template <>
void UserCmd<CollectCommand, Coll_Store_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<CollectCommand, Coll_Store_Data>::execute(Writer& writer);
template <>
void UserCmd<CollectCommand, Coll_Reset_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<CollectCommand, Coll_Reset_Data>::execute(Writer& writer);

// The label of a fluid stored from an input line: TYPE_Line_ and the line number in at least
// five digits, zero-filled.
std::string collectionLineLabel(int kind, std::int32_t line);

// While the input is read, a store needs a current characterisation: without one the FATAL box
// 'Illegal "<word>" command.' with where the word stands ends the run.
void requireCollectableFluid(Reader& reader, EOSLab& lab, const std::string& word);
