/*
 * Thin forwarding functions that keep the Reader's header out of the table reader; each passes
 * straight to the Reader or to its current line.
 */
#include "report/ReaderView.h"

#include "input/Reader.h"

int tokenStartColumn(Reader& reader) { return static_cast<int>(reader.current().tokenStart); }

int lineBudget(Reader& reader) { return reader.lineBudget(); }

void setLineBudget(Reader& reader, int budget) { reader.setLineBudget(budget); }

void unreadToken(Reader& reader) { reader.unreadToken(); }

void dropRestOfLine(Reader& reader) { reader.current().dropRestOfLine(); }

void appendLocation(Reader& reader, std::vector<std::string>& lines, int detail,
                    bool withColumn) {
  // Of the three slots, only the first count, as describeLocation reports it, are appended.
  std::string location[3];
  const int count = reader.describeLocation(location, detail, withColumn, "Problem detected");
  for (int i = 0; i < count; ++i) lines.push_back(location[i]);
}
