/*
 * Runs the multiple-contact test at the cell's current conditions. It prints the heading,
 * temperature and pressure, finds the key components, cleans the injection stream and flashes the
 * cell. It then runs the combined stage test with the real writer so its tables print, and returns
 * early once the error level exceeds 2.
 */
#include "experiments/MCM_Expt.h"

#include <sstream>
#include <string>
#include <vector>

#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MiscSupport.h"
#include "fluid/Tank.h"
#include "report/UnitView.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

void MCM_Expt::run() {
  Writer& writer = *scope->writer;
  OutputSet& out = writer.outputOnly;
  PVTCell& c = cell();
  writeHeading(writer);
  if (out.isActive()) {
    std::ostringstream line;
    line << "Temperature = " << c.temperature.shown() << " " << unitName(c.temperature.unit)
         << "\nPressure    = " << c.pressure.shown() << " " << unitName(c.pressure.unit);
    out.writeLines(std::vector<std::string>{line.str()}, 1, 1);
  }
  if (!findKeyComponents()) return;
  ErrorList& problems = *c.errorList;
  c.cleanStream(*injection, "injection", nullptr);
  if (problems.level > 2) return;
  flashCell();
  if (problems.level > 2) return;
  int mechanism = immiscible;
  cvStageTest(writer, &mechanism);
  if (out.isActive()) out.requestBlankLines(1);
}

void MCM_Expt::runAndCompare(const Quantity&, double) { run(); }
