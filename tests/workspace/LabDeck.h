#pragma once
// A workspace that reads small decks and runs their evaluation, over characterisations built in
// the test rather than by a CHAR command, so that a test shows only the commands it is about.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "WorkspaceProbe.h"
#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "fluid/Charzation.h"
#include "fluid/CompLibrary.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace wstest {

// Library components by name, with the equation's multipliers a completed characterisation
// would have.
inline Charzation libraryCharacterization(const std::vector<std::string>& names) {
  Charzation c("LIB", 0);
  for (const std::string& name : names) {
    Compnent k;
    k.name.assign(name);
    CompLibrary::instance().fill(k);
    k.aMod = k.bMod = 1;
    c.addComponent(k);
  }
  return c;
}

// Stands in for a characterisation command: the characterisation is current while the deck is
// read after it, and made current again when the evaluation reaches it.
class Install : public Command {
public:
  Install(EOSLab& workspace, const Charzation& c)
      : Command("CHAR", "", 1, 1), lab(workspace), proto(c) {}
  void readArguments(Reader&, std::string&) override {}
  void execute(Writer&) override { lab.newCharacterization(proto); }
  EOSLab& lab;
  Charzation proto;
};

// How often part stands in text, overlapping occurrences included.
inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct LabDeck : testing::Test {
  LabDeck() { streams.counts.errorLimit = 1000; }

  void install(const Charzation& c) {
    lab.newCharacterization(c);
    lab.queueCommand(DynPtr<Command>(new Install(lab, c)));
  }
  void read(const std::string& deck) { readDeck(lab, deck, streams.writer); }
  void evaluate(int mode = Fitter::finalEvaluation) {
    ErrorList messages;
    lab.runEvaluation(streams.writer, messages, mode);
  }
  std::string report() const { return streams.output.text(); }

  EOSLab lab;
  Streams streams;
};

}  // namespace wstest
