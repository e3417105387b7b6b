#pragma once
// A writer over two string streams standing in for the console and the standard output file,
// for in-process tests of anything that writes messages or reports.
#include <sstream>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"

namespace mlvtest {

struct Streams {
  std::ostringstream consoleText, outputText;
  OutFile console{consoleText.rdbuf()};
  OutFile output{outputText.rdbuf()};
  ErrorCounts counts;
  Writer writer{&counts, &console, &output};
};

}  // namespace mlvtest
