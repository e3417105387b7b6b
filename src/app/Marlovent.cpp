/*
 * Names the program, gives its subtitles and version, and runs commands through the lab after
 * pointing activeFitter at it.
 */
#include "app/Marlovent.h"

#include "base/Fitter.h"

Marlovent::Marlovent() {
  Program::name = "Marlovent";
  Program::lowerCaseName = "marlovent";
  Program::subtitles = {"For Compositional", "Phase Behavior Modeling"};
  Program::version = "2.02";
}

Marlovent::~Marlovent() = default;

void Marlovent::execute(Reader& reader, Writer& writer) {
  activeFitter = &lab;
  lab.run(reader, writer);
}
