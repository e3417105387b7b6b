#pragma once
// Test doubles for the workspace: string-backed streams, a writer over them, a deck read as
// standard input, and a recorded command that counts its resets and executions and adds two
// weighted measurements.
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace wstest {

struct StringStream {
  StringStream() : file(&buffer) {}
  std::string text() const { return buffer.str(); }
  std::stringbuf buffer;
  OutFile file;
};

struct Streams {
  StringStream console;
  StringStream output;
  ErrorCounts counts;
  Writer writer{&counts, &console.file, &output.file};
};

// Reads the deck, as standard input, into the workspace.
inline void readDeck(EOSLab& lab, const std::string& deck, Writer& writer) {
  std::stringbuf input(deck);
  InFile primary(&input);
  Reader reader(&primary, writer);
  lab.readCommands(reader);
}

class Probe : public Command {
public:
  explicit Probe(EOSLab& workspace) : Command("FLASH", "deck.dat", 4, 1), lab(workspace) {}
  void readArguments(Reader&, std::string&) override {}
  void reset(Writer&) override { ++resets; }
  void execute(Writer& writer) override {
    executedAfterReset = resets > executes;
    ++executes;
    writer.all.writeLine("probe");
    lab.addResidual(3.0, 1.0);
    lab.addResidual(4.0, 1.0);
  }
  EOSLab& lab;
  int resets = 0;
  int executes = 0;
  bool executedAfterReset = false;
};

}  // namespace wstest
