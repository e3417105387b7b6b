#include "input/KeywordRegistry.h"

#include <cstdlib>
#include <ios>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Program.h"
#include "base/Writer.h"

void reportDuplicateKeyword(const char* form, int level, bool /*replace*/) {
  if (level <= 0) return;
  // Registration runs during static initialisation, possibly before the standard streams.
  static const std::ios_base::Init streamsReady;
  const std::vector<std::string> lines{"Duplicate keyword \"" + std::string(form ? form : "") +
                                       "\"."};
  // A table filled while a run is under way: the run frame handles the FatalError.
  if (Program::writer) Program::writer->writeFatalError(lines, Writer::boxWidth);

  // Before the entry point: a temporary program object supplies the console, and its shut-down
  // prints the end-of-run summary before the process ends.
  Program temporary;
  Writer writer(&Program::errorCounts, Program::console, nullptr);
  try {
    writer.writeFatalError(lines, Writer::boxWidth);
  } catch (const FatalError&) {
  }
  Program::shutDown();
  std::exit(1);
}
