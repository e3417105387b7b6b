// The cell's calculations: one solver per call, over streams that prepareStreams has accepted.

#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"

namespace {

// A saturation point this little above the fluid's pressure, relatively, is at it (2^-26).
constexpr double ownPressureMargin = 0x1p-26;

}  // namespace

// Prepares the streams and, only if prepareStreams accepts them, builds a new solver for this one
// call and returns what the entry returns; a rejection returns false before any solver is made.
template <class Entry>
bool PVTCell::runSolver(Entry&& entry) {
  if (!prepareStreams()) return false;
  DynPtr<EOSolver> solver = makeSolver();
  return entry(*solver);
}

// The result of runSolver is dropped and the cell is returned for chaining, so a caller cannot see
// here whether prepareStreams rejected the streams.
PVTCell& PVTCell::flash() {
  runSolver([](EOSolver& s) {
    s.flash();
    return true;
  });
  return *this;
}

PVTCell& PVTCell::kValueFlash() {
  runSolver([](EOSolver& s) {
    s.kValueFlash();
    return true;
  });
  return *this;
}

bool PVTCell::saturationPressure(int kind, SaturationScan scan) {
  return runSolver([kind, scan](EOSolver& s) { return s.saturationPressure(kind, scan); });
}

bool PVTCell::dewPointPressure(SaturationScan scan) { return saturationPressure(-1, scan); }

// A found point counts at once if contactDistance is positive; otherwise the search is repeated
// from P when the start differed. Failing both, a found point is kept only at or just above P; for
// P = 100 the limit is 100 × (1 + 2^-26), about 100.0000015.
bool PVTCell::saturationOfOnePhase(int kind, double P, const std::function<bool(int)>& search) {
  auto apart = [&](bool found) { return found && contactDistance() > 0; };
  auto atOrBelow = [&](bool found) {
    return found && pressure.value <= P * (1 + ownPressureMargin);
  };
  const double start = pressure.value;
  bool found = search(kind);
  if (apart(found)) return true;
  if (start != P) {
    pressure.value = P;
    found = search(kind);
    if (apart(found)) return true;
  }
  return atOrBelow(found);
}

bool PVTCell::convergencePressure() {
  return runSolver([](EOSolver& s) { return s.convergencePressure(); });
}

PVTCell& PVTCell::vaporPressure() {
  runSolver([](EOSolver& s) {
    s.vaporPressure();
    return true;
  });
  return *this;
}

PVTCell& PVTCell::pseudoCriticalTemperature() {
  runSolver([](EOSolver& s) {
    s.pseudoCriticalTemperature();
    return true;
  });
  return *this;
}

PVTCell& PVTCell::averageCriticalTemperature() {
  runSolver([](EOSolver& s) {
    s.averageCriticalTemperature();
    return true;
  });
  return *this;
}

PVTCell& PVTCell::gibbsScan(Writer& writer, const std::string& title, Tank* injectant,
                            int points) {
  runSolver([&](EOSolver& s) {
    s.gibbsScan(writer, title, injectant, points);
    return true;
  });
  return *this;
}

PVTCell& PVTCell::tangentDistance(Writer& writer, const std::string& title, Tank* injectant,
                                  int points) {
  runSolver(
      [&](EOSolver& s) {
    s.tangentDistance(writer, title, injectant, points);
    return true;
  });
  return *this;
}

// The snapshot is loaded twice: first as the flash's start, then again to overwrite everything the
// flash recomputed except what the snapshot does not hold.
PVTCell& PVTCell::restoreState(const TPzSet& snapshot) {
  loadState(snapshot);
  // The flash only rebuilds what a snapshot does not hold (K, the root choices); it starts from
  // the snapshot's ln K and must not find another split.
  const Policies saved{INIT2, TEST1, TEST2};
  INIT2 = phaseState != 0 ? 3 : 0;
  TEST1 = 0;
  TEST2 = 0;
  // The policies are restored on both paths, and any exception is rethrown after they are
  // restored.
  try {
    flash();
  } catch (...) {
    INIT2 = saved.INIT2;
    TEST1 = saved.TEST1;
    TEST2 = saved.TEST2;
    throw;
  }
  loadState(snapshot);
  INIT2 = saved.INIT2;
  TEST1 = saved.TEST1;
  TEST2 = saved.TEST2;
  // The product of the two fractions is positive only when both phases have the same sign.
  reportThirdPhase(thirdPhaseKind, liquid.fraction * vapour.fraction);
  return *this;
}
