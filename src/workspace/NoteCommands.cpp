// NOTE and COMM copy the user's lines into the report in a frame of '*'; TIM shows the
// processor time used so far.
#include <algorithm>
#include <string>
#include <vector>

#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace {

struct Note_Data {
  std::vector<std::string> lines;
};
struct SubNote_Data {};
struct Timing_Data {};

using NoteCmd = UserCmd<EOSLab, Note_Data>;

}  // namespace

// The note's first line is a keyword of its own block, so that consecutive NOTE and COMM lines
// make one framed note.
template <>
void UserCmd<EOSLab, Note_Data>::readArguments(Reader& reader, std::string& word) {
  data.lines.assign(1, std::string());  // becomes the upper border
  reader.unreadToken();
  readBlock(reader, word, true);

  // Padded by the columns the lines take on screen, so that the frame's right edge is straight
  // whatever characters they hold.
  std::size_t width = 0;
  for (std::size_t i = 1; i < data.lines.size(); ++i)
    width = std::max(width, displayWidth(data.lines[i]));
  for (std::size_t i = 1; i < data.lines.size(); ++i) {
    std::string& line = data.lines[i];
    line = "* " + line + std::string(width - displayWidth(line), ' ') + " *";
  }
  std::string border(width + 4, '*');
  data.lines.front() = border;
  data.lines.push_back(border);
}

template <>
void UserCmd<EOSLab, Note_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (writer.all.isActive()) writer.all.writeLines(data.lines, 2, 2);
}

template <>
void UserCmd<NoteCmd, SubNote_Data>::readArguments(Reader& reader, std::string&) {
  std::string text;
  reader.readString(text);
  owner->data.lines.push_back(text);
}

template <>
void UserCmd<EOSLab, Timing_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<EOSLab, Timing_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (!writer.all.isActive()) return;
  writer.all.writeBanner("Execution time so far: " + Program::elapsedSecondsText() + " seconds.",
                         nullptr, 0, '=');
}

namespace {

const char* const noteForms[] = {"NOTE&", "COMM&", nullptr};
const char* const timingForms[] = {"TIM&", nullptr};

UserKey<EOSLab, Note_Data> noteKey(noteForms);
UserKey<NoteCmd, SubNote_Data> noteLineKey(noteForms);
UserKey<EOSLab, Timing_Data> timingKey(timingForms);

}  // namespace
