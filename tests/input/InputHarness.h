#pragma once
// A reader over a text held in memory (read as standard input), with a console and a standard
// output file captured as text.

#include <memory>
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "support/WriterStreams.h"

namespace inputtest {

struct Input : mlvtest::Streams {
  explicit Input(const std::string& text) : source(text) {
    reader = std::make_unique<Reader>(&in, writer);
    // The note on the primary input is not what the tests look at.
    consoleText.str("");
    outputText.str("");
    console.pendingBlankLines = 0;
    output.pendingBlankLines = 0;
  }

  FileReader& file() { return reader->current(); }
  // The next word as read, "" at the end of the line or input.
  std::string nextWord() {
    std::string word;
    reader->readWord(word);
    return word;
  }

  std::stringbuf source;
  InFile in{&source};
  std::unique_ptr<Reader> reader;
};

}  // namespace inputtest
