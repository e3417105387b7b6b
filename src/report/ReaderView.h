#pragma once
// What the table reader needs of the input reader beyond its plain reads: the position of the
// token just read, the current file's line budget, pushing a token back, dropping the rest of a
// line, and the location lines of an error box.

#include <string>
#include <vector>

class Reader;

// The 1-based display column (tabs expanded) of the first character of the token just read.
int tokenStartColumn(Reader& reader);
// The current file's line budget: -1 unlimited, 0 the current line only, n further lines.
int lineBudget(Reader& reader);
void setLineBudget(Reader& reader, int budget);
// The last token is read again by the next read.
void unreadToken(Reader& reader);
void dropRestOfLine(Reader& reader);
// The lines that locate the current token ("Problem detected at ..."), appended to lines.
void appendLocation(Reader& reader, std::vector<std::string>& lines, int detail, bool withColumn);
