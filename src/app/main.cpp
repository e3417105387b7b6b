#include "app/Marlovent.h"

int main(int argc, char** argv) {
  int status;
  {
    // Destroying the application object runs the shut-down and its summary.
    Marlovent application;
    status = application.run(argc, argv);
  }
  // A report that could not be finished makes even a good run fail.
  return status != 0 ? status : Program::shutDownStatus;
}
