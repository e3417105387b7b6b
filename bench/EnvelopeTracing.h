#pragma once
// What the envelope benchmarks trace an envelope with: the command it reports under, a quiet
// writer, and an output set that writes nowhere; and the report's text of a traced envelope.

#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "envelope/EnvPT.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"

namespace mlvbench {

class EnvelopeCommand : public Command {
public:
  EnvelopeCommand() : Command("P-T", "bench.dat", 1, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

// What an envelope is traced with, quietly, from the cell at 373.15 K and 100 bar.
struct Tracing {
  ErrorCounts counts;
  Writer writer{&counts, nullptr, nullptr};
  EnvelopeCommand command;
  OutputSet silent;

  explicit Tracing(PVTCell& cell) {
    place(cell);
    writer.messageLevel = 2;
  }
  // The cell at the start state, in kelvin and bar (as a deck's commands may have left it in
  // other units).
  static void place(PVTCell& cell) {
    cell.setTemperature(Quantity{373.15, unitNamed("K")});
    cell.setPressure(Quantity{100e5, unitNamed("bar")});
  }
};

// The report's text (the summary and the table) of a traced envelope.
inline std::string reportOf(EnvPT& envelope) {
  std::ostringstream text;
  OutFile file(text.rdbuf());
  OutputSet out(&file);
  envelope.writeReport(out, false, nullptr, nullptr, nullptr);
  out.flush();
  return text.str();
}

}  // namespace mlvbench
