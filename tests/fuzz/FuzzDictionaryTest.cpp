// The fuzzer's dictionary holds every word of the input language, so that the fuzzer can reach
// every command from the seeds. Two sources: the keyword tables that the program's owners keep
// (with the units and the column headings), and the keyword-shaped words written in the sources,
// which also cover the sub-keyword tables of the commands (reachable only through the command
// objects a deck makes) and the words a command compares by hand. Each check prints the missing
// words as dictionary lines.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "base/Units.h"
#include "envelope/EnvPT.h"
#include "envelope/EnvPX.h"
#include "experiments/ExptQuantities.h"
#include "experiments/PVTzGSEG.h"
#include "fluid/Charzation.h"
#include "fluid/ComponentHeadings.h"
#include "surface/Process.h"
#include "surface/Sep.h"
#include "surface/Stage.h"
#include "workspace/EOSLab.h"

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = MARLOVENT_SOURCE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values of the dictionary's name="value" lines, with \\, \" and \xNN decoded.
std::set<std::string> dictionaryWords() {
  std::set<std::string> words;
  std::istringstream in(readFile(sourceDir / "tests" / "fuzz" / "marlovent.dict"));
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string word;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] != '\\' || i + 1 >= close) {
        word += line[i];
      } else if (line[i + 1] == 'x' && i + 3 < close) {
        word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        word += line[++i];
      }
    }
    words.insert(word);
  }
  return words;
}

// A form as the fuzzer should type it: without the continuation mark.
std::string typed(std::string form) {
  if (!form.empty() && form.back() == '&') form.pop_back();
  return form;
}

std::string missingLines(const std::set<std::string>& wanted, const std::set<std::string>& have) {
  std::string lines;
  for (const std::string& word : wanted)
    if (!have.count(word)) lines += "kw_new=\"" + word + "\"\n";
  return lines;
}

template <class Registry>
void addForms(std::set<std::string>& words, const Registry& registry) {
  for (const auto& entry : registry.entries())
    if (!typed(entry.first).empty()) words.insert(typed(entry.first));
}

TEST(FuzzDictionary, HoldsEveryFormOfTheKeywordTables) {
  std::set<std::string> words;
  for (KeywordRegistry<CmdKey>* table :
       {&Key_User::ensureKeywordRegistry(), &EOSLab::ensureKeywordRegistry(),
        &Charz_User::ensureKeywordRegistry(), &Charzation::ensureKeywordRegistry(),
        &EOS_User::ensureKeywordRegistry(), &Reporter::ensureKeywordRegistry(),
        &Envelope::ensureKeywordRegistry(), &EnvPT::ensureKeywordRegistry(),
        &EnvPX::ensureKeywordRegistry(), &PVTzExpt::ensureKeywordRegistry(),
        &PVTzEXPA::ensureKeywordRegistry(), &PVTzGSEG::ensureKeywordRegistry(),
        &Process::ensureKeywordRegistry(), &Stage::ensureKeywordRegistry(),
        &SepStage::ensureKeywordRegistry(), &Sep::ensureKeywordRegistry()})
    addForms(words, *table);
  for (const HeadingDictionary* headings :
       {&componentHeadings(), &expansionDictionary(), &segregationDictionary()})
    addForms(words, *headings);
  for (Units* const* unit = allUnits; *unit; ++unit)
    if (const char* const* forms = (*unit)->keywords())
      for (; *forms; ++forms)
        if (!typed(*forms).empty()) words.insert(typed(*forms));
  ASSERT_GT(words.size(), 500u);
  const std::string missing = missingLines(words, dictionaryWords());
  EXPECT_TRUE(missing.empty()) << "Missing from tests/fuzz/marlovent.dict:\n" << missing;
}

// Upper-case letters, digits and the marks keywords use, an "&" only at the end, at least one
// letter: a keyword form, a unit, a heading or a library name. "?" stands for a component name
// in the per-component column templates ("Z-?"), so the fuzzer gets the prefix.
bool keywordShaped(const std::string& text) {
  bool letter = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isupper(c)) letter = true;
    else if (c == '&' && i + 1 == text.size() && i > 0) continue;
    else if (!std::isdigit(c) && !std::strchr("_/+.*?-", c)) return false;
  }
  return letter && text[0] != '.';
}

// The string literals of a C++ source, outside comments; raw strings and character literals are
// skipped.
std::set<std::string> stringLiterals(const std::string& code) {
  std::set<std::string> literals;
  const std::size_t n = code.size();
  std::size_t i = 0;
  auto skipQuoted = [&](char quote) {
    std::size_t j = i + 1;
    while (j < n && code[j] != quote) j += code[j] == '\\' ? 2 : 1;
    return j;
  };
  while (i < n) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (code.compare(i, 2, "R\"") == 0 &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(code[i - 1])) ||
                            code[i - 1] == '_'))) {
      const std::size_t open = code.find('(', i);
      if (open == std::string::npos) break;
      std::string end(1, ')');
      end.append(code, i + 2, open - i - 2).push_back('"');
      i = code.find(end, open);
      if (i == std::string::npos) break;
      i += end.size();
    } else if (code[i] == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1])) &&
               i + 1 < n && std::isxdigit(static_cast<unsigned char>(code[i + 1]))) {
      ++i;  // a digit separator
    } else if (code[i] == '\'') {
      i = skipQuoted('\'') + 1;
    } else if (code[i] == '"') {
      const std::size_t close = skipQuoted('"');
      literals.insert(code.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      ++i;
    }
  }
  return literals;
}

TEST(FuzzDictionary, HoldsEveryKeywordWrittenInTheSources) {
  std::set<std::string> words;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sourceDir / "src")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    for (const std::string& literal : stringLiterals(readFile(entry.path()))) {
      if (!keywordShaped(literal)) continue;
      std::string word;
      for (char c : typed(literal))
        if (c != '?') word += c;
      if (!word.empty()) words.insert(word);
    }
  }
  ASSERT_GT(files, 100);
  ASSERT_GT(words.size(), 900u);
  const std::string missing = missingLines(words, dictionaryWords());
  EXPECT_TRUE(missing.empty()) << "Missing from tests/fuzz/marlovent.dict:\n" << missing;
}

// The scanner itself: what counts as a literal and as a keyword.
TEST(FuzzDictionary, SourceScanTakesLiteralsOutsideComments) {
  const std::string code =
      "// \"COMMENTED\"\n"
      "/* \"BLOCK\" */ const char* const f[] = {\"SATP&\", \"PSAT&\", nullptr};\n"
      "char q = '\"'; int big = 1'000'000; auto raw = R\"x(\"RAW\")x\";\n"
      "UserKey<A, B> k({\"Z-?\", \"Font \\\"x\\\"\", \"1/T\"});\n";
  EXPECT_EQ(stringLiterals(code),
            (std::set<std::string>{"SATP&", "PSAT&", "Z-?", "Font \\\"x\\\"", "1/T"}));
  for (const char* shaped : {"SATP&", "P-T", "LOGP_VS_1/T", "MW/SG", "22DM-C4", "Z-?", "C7+"})
    EXPECT_TRUE(keywordShaped(shaped)) << shaped;
  for (const char* other : {"Arial", "1/2", "&", "A&B", "%", "", ".5E", "WITH SPACE"})
    EXPECT_FALSE(keywordShaped(other)) << other;
}

}  // namespace
