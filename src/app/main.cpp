#include "app/Marlovent.h"
#include "base/File.h"

int main(int argc, char** argv) {
  // Here, not in the run: a host that runs decks in its own process keeps its own handlers.
  installInterruptCleanup();
  int status;
  {
    // Destroying the application object runs the shut-down and its summary.
    Marlovent application;
    status = application.run(argc, argv);
  }
  // A report that could not be finished makes even a good run fail.
  return status != 0 ? status : Program::shutDownStatus;
}
