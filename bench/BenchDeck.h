#pragma once
// Whole runs of the program in the benchmark's process: the reference oil's deck (its
// characterisation as a deck types it, the feed, then the commands given), run into a report
// file, in a folder of its own.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "BenchFluids.h"
#include "app/Marlovent.h"
#include "base/File.h"
#include "base/Program.h"

namespace mlvbench {

// The reference oil's characterisation and feed, then the commands.
inline std::string referenceOilDeck(const std::string& commands) {
  // The tables by positions: every heading, name and value in a field of its own width.
  constexpr std::size_t field = 10;
  auto padded = [field](std::string text) {
    text.resize(std::max(text.size() + 1, field), ' ');
    return text;
  };
  auto number = [](double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  };
  std::ostringstream deck;
  deck << "CHAR REF\n  ";
  for (const char* heading : {"COMP", "MW", "Tc K", "Pc bar", "AF"}) deck << padded(heading);
  deck << '\n';
  for (const Pure& p : referenceComponents)
    deck << "  " << padded(p.name) << padded(number(p.mw)) << padded(number(p.tc))
         << padded(number(p.pc / 1e5)) << padded(number(p.omega)) << '\n';
  const int n = int(std::size(referenceComponents));
  double k[9][9] = {};
  for (const Bip& b : referenceBips) k[b.i][b.j] = k[b.j][b.i] = b.k;
  deck << "  " << padded("BIPS");
  for (int j = 0; j < n; ++j) deck << padded(referenceComponents[j].name);
  deck << '\n';
  for (int i = 0; i < n; ++i) {
    deck << "  " << padded(referenceComponents[i].name);
    for (int j = 0; j < n; ++j) deck << padded(j > i ? number(k[i][j]) : "");
    deck << '\n';
  }
  deck << "  EOS PR77\nEND\nMIX FEED";
  for (double z : referenceFeed) deck << ' ' << z;
  deck << '\n' << commands;
  return deck.str();
}

inline std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Takes the console's output and keeps none of it.
class Discard : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The write system calls of this process so far; -1 when the system does not count them.
inline long writeCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// One run of the deck with its report into reportName beside it; the exit status. The console's
// notes are dropped, so that the system's write calls of a run are the report's.
inline int runDeck(const std::filesystem::path& deck, const std::string& reportName) {
  static Discard discard;
  if (!Program::console) Program::console = new OutFile(&discard);
  std::string program = "marlovent", input = deck.string(), output = reportName;
  char* argv[] = {program.data(), input.data(), output.data(), nullptr};
  Marlovent application;
  return application.run(3, argv);
}

// A folder of its own for a deck and its report, removed with the object.
struct DeckFolder {
  std::filesystem::path path;
  explicit DeckFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("marlovent_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~DeckFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  DeckFolder(const DeckFolder&) = delete;
  DeckFolder& operator=(const DeckFolder&) = delete;
};

}  // namespace mlvbench
