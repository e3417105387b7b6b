#pragma once
// Every substance of the component library, completed as a deck that names them all completes
// it, for the sweeps over the library.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "WorkspaceProbe.h"
#include "base/Fitter.h"
#include "fluid/Charzation.h"
#include "fluid/CompLibrary.h"
#include "fluid/Compnent.h"

namespace wstest {

// Every library substance under its shortest name, completed by a deck that names them all.
inline std::vector<Compnent> libraryComponents() {
  const CompLibrary& library = CompLibrary::instance();
  std::vector<std::pair<const Compnent*, std::string>> entries;
  for (const std::string& name : library.names()) {
    if (name.find(' ') != std::string::npos) continue;
    const Compnent* entry = library.find(name);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.first == entry; });
    if (it == entries.end())
      entries.emplace_back(entry, name);
    else if (name.size() < it->second.size())
      it->second = name;
  }
  std::string deck = "CHAR LIB\n  COMP  MW  Tc K  Pc bar  AF\n";
  for (const auto& e : entries) deck += "  " + e.second + "\n";
  deck += "END\n";

  EOSLab lab;
  Streams streams;
  streams.counts.errorLimit = 1000;
  readDeck(lab, deck, streams.writer);
  ErrorList messages;
  lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
  const Charzation* c = lab.setCurrentCharacterization(nullptr);
  std::vector<Compnent> components;
  for (int i = 0; c && i < c->count; ++i) components.push_back(c->components[i]);
  return components;
}

}  // namespace wstest
