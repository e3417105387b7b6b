// Solver entries whose calculations are not in the program yet. Each one refuses loudly (an
// internal inconsistency ends the run) rather than leave a result that looks calculated. They
// are weak definitions: the calculation's own definition, in its own file, replaces each one at
// link time as it is added, and the definition here can then go.

#include <string>

#include "base/Messages.h"
#include "eos/EOSolver.h"

namespace {

[[noreturn]] void missingEntry(const char* name) {
  throw LogicError(std::string("solver entry not available: ") + name);
}

}  // namespace

#define PENDING_ENTRY __attribute__((weak))

PENDING_ENTRY void EOSolver::flash() { missingEntry("flash"); }
PENDING_ENTRY void EOSolver::kValueFlash() { missingEntry("kValueFlash"); }
PENDING_ENTRY bool EOSolver::saturationPressure(int) { missingEntry("saturationPressure"); }
PENDING_ENTRY bool EOSolver::convergencePressure() { missingEntry("convergencePressure"); }
PENDING_ENTRY void EOSolver::vaporPressure() { missingEntry("vaporPressure"); }
PENDING_ENTRY void EOSolver::pseudoCriticalTemperature() {
  missingEntry("pseudoCriticalTemperature");
}
PENDING_ENTRY void EOSolver::averageCriticalTemperature() {
  missingEntry("averageCriticalTemperature");
}
PENDING_ENTRY void EOSolver::gibbsScan(Writer&, const std::string&, Tank*, int) {
  missingEntry("gibbsScan");
}
PENDING_ENTRY void EOSolver::tangentDistance(Writer&, const std::string&, Tank*, int) {
  missingEntry("tangentDistance");
}
