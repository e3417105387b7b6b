#pragma once
// Gas-oil contacts of nine-component columns that turn from gas to oil through a critical point
// (no two-phase region between them) and of their neighbours with a saturated contact, found by
// GOC and by the segregation experiment, against the textbook column: the graded state of
// eos/SegregationSupport.h, and the textbook critical point of eos/CriticalSupport.h for the
// depth at which the column's fluid is critical at the column's temperature (where its
// saturation point turns from a dew point to a bubble point). Shared by the sweep's slice in the
// test suite and the program that runs the whole sweep by hand
// (tests/tools/critical_contact_sweep.cpp).

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "../eos/CriticalSupport.h"
#include "../eos/SegregationSupport.h"
#include "../support/SampleFluids.h"
#include "../workspace/WorkspaceProbe.h"
#include "base/Fitter.h"
#include "base/Program.h"
#include "eos/PVTCell.h"
#include "experiments/PVTzExpt.h"
#include "workspace/EOSLab.h"

namespace critsweep {

using namespace segtest;

constexpr double referenceDepth = 3000;  // [m]

// A column of oilGasBlend (FlashSupport.h), or of the fluid given.
struct ColumnCase {
  double oilShare;
  double T, P;           // [K], [Pa] at the reference depth
  FluidSpec fluid = {};  // none: the blend of the oil share
};

inline FluidSpec columnFluid(const ColumnCase& k) {
  return k.fluid.z.empty() ? oilGasBlend(k.oilShare) : k.fluid;
}

// The textbook column's contact: depth [m], and whether the column turns through a critical
// point there (else it is saturated there, a gas at its dew point above an oil at its bubble
// point).
struct TextbookContact {
  bool found = false;
  bool critical = false;
  double depth = 0;
};

// The critical temperature of the graded fluid h [m] above the reference, less T [K]; NaN
// where the critical point does not converge. (The graded state's substitution may stall just
// short of its own 1e-15 test near a critical composition, far closer than needed here.)
inline double criticalExcess(const FluidSpec& f, const ColumnCase& k, double h) {
  FluidSpec graded = f;
  graded.z = gradedState(f, k.T, k.P, h).z;
  crittest::Critical c = crittest::textbookCritical(graded, k.T);
  // From another volume when the central difference's rounding kept the last steps above the
  // solver's test.
  if (!c.converged) c = crittest::CriticalSolver(graded).solve(k.T, c.V * 1.05);
  return c.converged ? c.T - k.T : std::nan("");
}

// Whether the graded fluid h [m] above the reference is unstable as one phase: a stationary
// point of its tangent-plane distance below zero.
inline bool twoPhase(const FluidSpec& f, const ColumnCase& k, double h) {
  const Graded state = gradedState(f, k.T, k.P, h);
  FluidSpec graded = f;
  graded.z = state.z;
  for (const StationaryPoint& p : textbookStationaryPoints(graded, state.z, k.T, state.P))
    if (p.tpd < -1e-12) return true;
  return false;
}

// The height [m] above the reference within [hLow, hHigh] at which the column's fluid is
// critical at T, bisected to a tenth of a millimetre (the critical temperature less T changes
// sign once within the bracket).
inline double criticalHeight(const ColumnCase& k, double hLow, double hHigh) {
  const FluidSpec f = columnFluid(k);
  double fLow = criticalExcess(f, k, hLow);
  for (int it = 0; it < 60 && std::fabs(hHigh - hLow) > 1e-4; ++it) {
    const double mid = 0.5 * (hLow + hHigh);
    const double fm = criticalExcess(f, k, mid);
    if ((fm > 0) == (fLow > 0)) {
      hLow = mid;
      fLow = fm;
    } else {
      hHigh = mid;
    }
  }
  return 0.5 * (hLow + hHigh);
}

// The column's contact nearest the reference within reach [m]: where its fluid is critical at
// T, found by a scan of points steps and bisected to a tenth of a millimetre, unless the column
// turns two-phase on the way there (scanned in as many steps): then it is saturated where it does,
// bisected on that to a tenth of a millimetre. Not found for a reference that is not one
// stable phase.
inline TextbookContact columnContact(const ColumnCase& k, double reach = 1000, int points = 40) {
  const FluidSpec f = columnFluid(k);
  TextbookContact out;
  if (twoPhase(f, k, 0)) return out;
  double best = HUGE_VAL, lo = 0, hi = 0;
  double hPrev = -reach, fPrev = criticalExcess(f, k, hPrev);
  for (int i = 1; i <= points; ++i) {
    const double h = -reach + 2 * reach * i / points;
    const double fh = criticalExcess(f, k, h);
    if (fPrev * fh < 0 && std::fabs(0.5 * (h + hPrev)) < best) {
      best = std::fabs(0.5 * (h + hPrev));
      lo = hPrev;
      hi = h;
    }
    hPrev = h;
    fPrev = fh;
  }
  if (best == HUGE_VAL) return out;
  const double hc = criticalHeight(k, lo, hi);
  out.found = true;
  out.critical = true;
  out.depth = referenceDepth - hc;
  double stable = 0;
  for (int i = 1; i <= points; ++i) {
    double unstable = hc * i / points;
    if (!twoPhase(f, k, unstable)) {
      stable = unstable;
      continue;
    }
    for (int it = 0; it < 80 && std::fabs(unstable - stable) > 1e-4; ++it) {
      const double mid = 0.5 * (stable + unstable);
      (twoPhase(f, k, mid) ? unstable : stable) = mid;
    }
    out.critical = false;
    out.depth = referenceDepth - 0.5 * (stable + unstable);
    break;
  }
  return out;
}

// The component table of a fluid, every digit of its constants and its BIPs typed in, each
// value under its heading word.
inline std::string componentTable(const FluidSpec& f) {
  std::ostringstream table;
  table.precision(17);
  table << std::left;
  auto cell = [&](const auto& v) { table << std::setw(26) << v; };
  table << "  ";
  for (const char* heading : {"COMP", "MW", "Tc K", "Pc bar", "AF"}) cell(heading);
  table << "\n";
  for (const Compnent& c : f.components) {
    table << "  ";
    cell(c.name.name());
    for (double v : {c.mw, c.tc, c.pc / bar, c.acentric}) cell(v);
    table << "\n";
  }
  if (f.kij.empty()) return table.str();
  table << "  ";
  cell("BIPS");
  for (const Compnent& c : f.components) cell(c.name.name());
  table << "\n";
  for (std::size_t i = 0; i < f.components.size(); ++i) {
    table << "  ";
    cell(f.components[i].name.name());
    for (double kij : f.kij[i]) cell(kij);
    table << "\n";
  }
  return table.str();
}

// The deck of the column's fluid at its reference: the components of the nine-component table
// (those of oilGasBlend) or of the fluid given, feed and conditions.
inline std::string columnDeck(const ColumnCase& k) {
  std::ostringstream deck;
  deck.precision(17);
  deck << "CHAR FLUID\n"
       << (k.fluid.z.empty() ? mlvtest::nineComponentTable : componentTable(k.fluid))
       << "END\nMIX FEED";
  for (double z : columnFluid(k).z) deck << " " << z;
  deck << "\nTEMP " << k.T << " K\nPRES " << k.P / bar << " bar\nDEPTH " << referenceDepth
       << " m\n";
  return deck.str();
}

// One deck run in the workspace, silent.
struct InProcessRun {
  explicit InProcessRun(const std::string& deck) : saved(Program::writer) {
    Program::writer = &streams.writer;
    PVTzExpt::shared() = PVTzExpt::ClassState();
    streams.counts.errorLimit = 1000;
    wstest::readDeck(lab, deck, streams.writer);
    ErrorList messages;
    lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
  }
  ~InProcessRun() { Program::writer = saved; }
  InProcessRun(const InProcessRun&) = delete;
  InProcessRun& operator=(const InProcessRun&) = delete;

  Writer* saved;
  wstest::Streams streams;
  EOSLab lab;
};

// GOC's contact depth [m], NaN when it found none.
inline double contactByGOC(const ColumnCase& k) {
  const InProcessRun run(columnDeck(k) + "GOC\n");
  const std::string report = run.streams.output.text();
  if (report.find("No gas-oil contact") != std::string::npos) return std::nan("");
  return run.lab.cell->depth.value;
}

// The segregation experiment's block over the sample depths [m], with its contact compared
// against a measured 0 m (weight 1, scale 1000 m).
inline std::string segregationBlock(const std::vector<double>& depths) {
  std::ostringstream block;
  block.precision(17);
  block << "SEG\n  GOC 0 m\n  DEPTH\n  m\n";
  for (double d : depths) block << "  " << d << "\n";
  block << "END\n";
  return block.str();
}

// The contact depth [m] of the run's first experiment of segregationBlock, from its residual;
// NaN when it found none.
inline double contactFromResidual(const EOSLab& lab) {
  if (lab.residualCount() < 1) return std::nan("");
  const double r = lab.residuals().at(0);
  if (std::fabs(r) >= 9999) return std::nan("");
  return r * 1000 / 100;
}

// The segregation experiment's contact depth [m] over the sample depths, NaN when it found
// none.
inline double contactBySEG(const ColumnCase& k, const std::vector<double>& depths) {
  const InProcessRun run(columnDeck(k) + segregationBlock(depths));
  return contactFromResidual(run.lab);
}

// The depth [m] at which a move by the change [m, upward] from the reference ends when it
// stops at a contact (ELEV ... STOP).
inline double contactByStop(const ColumnCase& k, double change) {
  std::ostringstream commands;
  commands.precision(17);
  commands << "ELEV " << change << " m\n  STOP\n";
  const InProcessRun run(columnDeck(k) + commands.str());
  return run.lab.cell->depth.value;
}

// Sample depths every spacing [m] over reach either side of the reference.
inline std::vector<double> sampleDepths(double reach, double spacing) {
  std::vector<double> depths;
  for (double d = referenceDepth - reach; d <= referenceDepth + reach + 1e-9; d += spacing)
    depths.push_back(d);
  return depths;
}

// One column of the sweep: the textbook contact and the differences [m] from it of GOC, of the
// experiment over samples every 100 m within a kilometre of the reference, and (through a
// critical point) of the experiment over samples at the contact, a metre either side of it and
// 50 m away, those nearest inside the band; and the difference [m] from GOC's contact of a move
// twice as long as the way to it that stops at the contact. The textbook contact is scanned for
// over reach [m] either side in points steps.
struct SweepOutcome {
  TextbookContact expected;
  double goc = 0, seg = 0, segAtContact = 0, stop = 0;
};

inline SweepOutcome sweepColumn(const ColumnCase& k, double reach = 1000, int points = 40) {
  SweepOutcome out;
  out.expected = columnContact(k, reach, points);
  if (!out.expected.found) return out;
  const double c = out.expected.depth;
  const double goc = contactByGOC(k);
  out.goc = goc - c;
  out.stop = contactByStop(k, 2 * (referenceDepth - c)) - goc;
  out.seg = contactBySEG(k, sampleDepths(1000, 100)) - c;
  if (out.expected.critical)
    out.segAtContact = contactBySEG(k, {c - 50, c - 1, c, c + 1, c + 50}) - c;
  return out;
}

}  // namespace critsweep
