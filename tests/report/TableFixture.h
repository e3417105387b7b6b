/*
 * Gives the table tests a record type, one shared set of headings over it and a reader over a
 * string. SampleHeadings::get builds the headings once, on first call, so every test sees the same
 * objects and a heading's address identifies it. Each TableHead ties a word list to a SampleRow
 * field through a member pointer, and the dictionary gathers them for Table. TextInput sends
 * messages and error counts to a console kept apart from the report.
 */
#pragma once
// A small heading dictionary over a record of its own, and a reader over a text, for the table
// tests. The input is read as the primary input; messages go to a console buffer.

#include <cfloat>
#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "base/Units.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "report/Quote.h"
#include "report/Row.h"
#include "report/Table.h"
#include "report/TableHead.h"

struct SampleRow : Row {
  UserWord name;
  double mw = -DBL_MAX;
  double temperature = -DBL_MAX;
  int count = INT_MIN;
  Quote fullName;
};

struct SampleHeadings {
  static const SampleHeadings& get() {
    static const SampleHeadings headings;
    return headings;
  }

  TableHead<UserWord> name;
  TableHead<double> mw;
  TableHead<double> temperature;
  TableHead<int> count;
  TableHead<double> sg;  // addresses no field
  TableHead<Quote> fullName;
  HeadingDictionary dictionary;

private:
  // fullName's -1 puts it last in print, and name, the only 1 here, is the key heading a heading
  // line must start with.
  SampleHeadings()
      : name(&SampleRow::name, nameList, nullptr, UserWord(), UserWord(), 1, 5, 8, 6),
        mw(&SampleRow::mw, mwList, nullptr, -DBL_MAX, -DBL_MAX, 0, 3, -1, 6),
        temperature(&SampleRow::temperature, temperatureList, &temperatureUnits, -DBL_MAX,
                    -DBL_MAX, 0, 5, 8, 6),
        count(&SampleRow::count, countList, nullptr, INT_MIN, INT_MIN, 0, 4, 8, 6),
        sg(nullptr, sgList, nullptr, -DBL_MAX, -DBL_MAX, 0, 5, -1, 6),
        fullName(&SampleRow::fullName, fullNameList, nullptr, Quote(), Quote(), -1, 5, 8, 6) {
    AnyColHead* const all[] = {&name, &mw, &temperature, &count, &sg, &fullName, nullptr};
    dictionary.addAll(all);
  }

  // Each list gives printed names, longest first, then nullptr, then the words accepted in a
  // heading line, then nullptr.
  static constexpr const char* nameList[] = {"Component", "Comp", nullptr, "COMP&", "NAME&",
                                             nullptr};
  static constexpr const char* mwList[] = {"Molecular Weight", "Mol Wt", "MW", nullptr, "MW&",
                                           nullptr};
  static constexpr const char* temperatureList[] = {"Temperature", "Temp", "T", nullptr,
                                                    "TEMP&", nullptr};
  static constexpr const char* countList[] = {"Count", nullptr, "COUNT&", nullptr};
  static constexpr const char* sgList[] = {"Specific Gravity", "SG", nullptr, "SG&", nullptr};
  static constexpr const char* fullNameList[] = {"Full Name", "Full", nullptr, "FULL&", nullptr};
};

// A reader over the text, with the console (where error boxes go) and the report kept apart.
class TextInput {
public:
  explicit TextInput(const std::string& text)
      : input(text),
        inFile(&input),
        console(&consoleText),
        output(&outputText),
        writer(&counts, &console, &output),
        reader(std::make_unique<Reader>(&inFile, writer)) {}

  std::string messages() const { return consoleText.str(); }
  std::string nextWord() {
    std::string word;
    reader->setLineBudget(-1);
    return reader->readWord(word) > 0 ? word : "<none>";
  }

  // Members are built in declaration order and each takes the address of one declared above it, so
  // reordering these fields would pass a pointer to an unbuilt member.
  std::stringbuf input;
  InFile inFile;
  std::stringbuf consoleText;
  std::stringbuf outputText;
  OutFile console;
  OutFile output;
  ErrorCounts counts;
  Writer writer;
  std::unique_ptr<Reader> reader;
};

// Searching again from at + 1 counts overlapping matches, so countOf("aaa", "aa") is 2; an empty
// part matches at every position, giving text.size() + 1.
inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}
