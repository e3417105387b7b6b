#pragma once
// Gas-oil contacts of two-component columns that turn from gas to oil through a critical point,
// at temperatures around the mixture's critical temperature and samples a little above its
// critical pressure: GOC, the segregation experiment (its contact, every row's zone and
// saturation pressure) and ELEV ... STOP against the textbook column (CriticalContactSweep.h)
// and the textbook saturation solver (eos/SaturationSupport.h). A binary's saturated phases
// stay close to each other over a wide band of pressures there, where a saturation search
// that collapses onto the fluid ends at any pressure. Shared by the slice in the test suite
// and the program that runs the whole sweep by hand (tests/tools/critical_contact_sweep.cpp).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "CriticalContactSweep.h"

namespace binsweep {

using namespace critsweep;

inline constexpr PureData pentane{"NC5", 72.15, 469.7, 33.7 * bar, 0.2515};

// Rows this far [m] beyond the textbook contact on either side.
inline constexpr double rowOffsets[] = {1, 5, 50, 200};
// A printed saturation pressure [bar] within this of the textbook's, beyond its rounding.
inline constexpr double saturationTolerance = 0.05;

struct Binary {
  std::string name;
  FluidSpec fluid;
};

inline Binary binaryOf(const char* name, const PureData& light, const PureData& heavy,
                       double lightShare, double kij = 0) {
  return {name, binaryFluid(light, heavy, lightShare, kij)};
}

inline std::vector<Binary> binaries() {
  return {binaryOf("C1/C3", methane, propane, 0.6),
          binaryOf("C1/NC4", methane, butane, 0.5, 0.02),
          binaryOf("C1/NC5", methane, pentane, 0.6),
          binaryOf("C1/NC7", methane, heptane, 0.7),
          binaryOf("C2/NC7", ethane, heptane, 0.6),
          binaryOf("CO2/NC10", carbonDioxide, decane, 0.7)};
}

// The textbook critical point of the binary's feed, from its mole-averaged critical
// temperature.
inline crittest::Critical mixtureCritical(const FluidSpec& f) {
  double T0 = 0;
  for (std::size_t i = 0; i < f.z.size(); ++i) T0 += f.z[i] * f.components[i].tc;
  return crittest::textbookCritical(f, T0);
}

struct BinaryCase {
  std::string name;
  double dT, dP;  // [K], [Pa] from the mixture's critical point
  ColumnCase column;
};

// Every binary at the temperatures dTs [K] and pressures dPs [bar] from its critical point.
inline std::vector<BinaryCase> binaryCases(const std::vector<Binary>& fluids,
                                           const std::vector<double>& dTs,
                                           const std::vector<double>& dPs) {
  std::vector<BinaryCase> cases;
  for (const Binary& b : fluids) {
    const crittest::Critical c = mixtureCritical(b.fluid);
    if (!c.converged) continue;
    for (double dT : dTs)
      for (double dP : dPs)
        cases.push_back({b.name, dT, dP * bar, {0, c.T + dT, c.P + dP * bar, b.fluid}});
  }
  return cases;
}

// A row of the experiment's table as printed: depth [m], zone word, and saturation pressure
// [bar] (NaN when none is printed).
struct SaturationRow {
  double depth;
  std::string zone;
  double psat;
  double rounding;  // [bar], half the last printed digit
};

// The measured rows of a table of the columns DEPTH and SATP.
inline std::vector<SaturationRow> saturationRows(const std::string& report) {
  std::vector<SaturationRow> rows;
  const std::size_t table = report.find("Gravitational Segregation");
  std::istringstream lines(report.substr(table == std::string::npos ? 0 : table));
  std::string line;
  std::size_t calcEnd = std::string::npos;
  while (std::getline(lines, line)) {
    if (line.find(" Stg ") == 0 || line.find(" Stg") == 0) {
      const std::size_t calc = line.find("Calc");
      if (calc != std::string::npos) calcEnd = calc + 4;
      continue;
    }
    std::istringstream words(line);
    std::string stage, zone;
    double depth = 0;
    if (calcEnd == std::string::npos || !(words >> stage >> depth >> zone)) continue;
    if (stage.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string field = line.size() >= calcEnd ? line.substr(calcEnd - 12, 12) : "";
    const bool blank = field.find_first_not_of(' ') == std::string::npos;
    const std::size_t point = field.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(field.find_last_not_of(' ') - point);
    rows.push_back({depth, zone, blank ? std::nan("") : std::stod(field),
                    0.5 * std::pow(10.0, -decimals)});
  }
  return rows;
}

// The textbook saturation pressure [Pa] of the graded fluid at the depth [m], the highest
// pressure below the fluid's own at which the tangent-plane test finds it unstable: scanned
// down in steps of 3 % of the pressure to a third of it, then bisected to a pascal. NaN where it is stable all the way. row: the graded pressure [Pa] there.
inline double textbookSaturationAt(const ColumnCase& k, double depth, double& row) {
  const FluidSpec f = columnFluid(k);
  const Graded state = gradedState(f, k.T, k.P, referenceDepth - depth);
  row = state.P;
  FluidSpec graded = f;
  graded.z = state.z;
  auto unstable = [&](double P) {
    for (const StationaryPoint& p : textbookStationaryPoints(graded, state.z, k.T, P))
      if (p.tpd < -1e-12) return true;
    return false;
  };
  double stable = state.P, below = std::nan("");
  for (int i = 1; i <= 22; ++i) {
    const double P = state.P * (1 - 0.03 * i);
    if (unstable(P)) {
      below = P;
      break;
    }
    stable = P;
  }
  if (std::isnan(below)) return below;
  while (stable - below > 1) {
    const double mid = 0.5 * (stable + below);
    (unstable(mid) ? below : stable) = mid;
  }
  return 0.5 * (stable + below);
}

// The experiment over the depths [m] with the contact c [m] of the textbook column: its
// contact, and its rows in the wrong zone or with a saturation pressure that is not the
// textbook's (or, where the textbook finds none, one above the row's pressure).
struct RowsOutcome {
  double contact = 0;
  int rows = 0, wrongZones = 0, wrongSaturations = 0;
};

inline RowsOutcome checkRows(const ColumnCase& k, double c, const std::vector<double>& depths) {
  std::ostringstream block;
  block.precision(17);
  block << "SEG\n  GOC 0 m\n  DEPTH  SATP\n  m      bar\n";
  for (double d : depths) block << "  " << d << "\n";
  block << "END\n";
  const InProcessRun run(columnDeck(k) + block.str());
  RowsOutcome out;
  out.contact = contactFromResidual(run.lab);
  const std::vector<SaturationRow> rows = saturationRows(run.streams.output.text());
  for (const SaturationRow& r : rows) {
    ++out.rows;
    out.wrongZones += r.zone != (r.depth < c ? "Gas" : "Oil");
    double P = 0;
    const double expected = textbookSaturationAt(k, r.depth, P) / bar;
    const bool right = std::isnan(expected) ? !(r.psat > P / bar)
                                            : std::fabs(r.psat - expected) <=
                                                  saturationTolerance + r.rounding;
    out.wrongSaturations += !right;
    if (std::getenv("BINSWEEP_ROWS"))
      std::printf("   row %10.3f %s P %8.3f printed %9.4f textbook %9.4f\n", r.depth,
                  r.zone.c_str(), P / bar, r.psat, expected);
  }
  if (rows.size() != depths.size()) out.wrongZones += static_cast<int>(depths.size());
  return out;
}

// The depth [m] at which a move to the depth from, then back to the reference with STOP, ends.
inline double stopFrom(const ColumnCase& k, double from) {
  std::ostringstream commands;
  commands.precision(17);
  commands << "ELEV TO " << from << " m\nELEV TO " << referenceDepth << " m\n  STOP\n";
  const InProcessRun run(columnDeck(k) + commands.str());
  return run.lab.cell->depth.value;
}

// One column: the differences [m] from the textbook contact of GOC, of the experiment over the
// rows, and of the largest of ELEV ... STOP from the sample (twice the way and 5000 m) and from
// the row 200 m beyond the contact; the rows in the wrong zone, and those whose saturation
// pressure is not the textbook's (or, where the textbook finds none, one above the row's
// pressure).
struct BinaryOutcome {
  TextbookContact expected;
  double goc = 0, seg = 0, stop = 0;
  int rows = 0, wrongZones = 0, wrongSaturations = 0;
};

inline BinaryOutcome sweepBinary(const ColumnCase& k, double reach = 2000, int points = 80) {
  BinaryOutcome out;
  out.expected = columnContact(k, reach, points);
  if (!out.expected.found) return out;
  const double c = out.expected.depth;
  out.goc = contactByGOC(k) - c;

  std::vector<double> depths;
  for (double d : rowOffsets) {
    depths.push_back(c - d);
    depths.push_back(c + d);
  }
  const RowsOutcome r = checkRows(k, c, depths);
  out.seg = r.contact - c;
  out.rows = r.rows;
  out.wrongZones = r.wrongZones;
  out.wrongSaturations = r.wrongSaturations;

  const double toward = referenceDepth - c;  // [m, upward] from the sample to the contact
  auto worse = [&](double end) {
    const double d = end - c;
    out.stop = std::isnan(d) || std::isnan(out.stop) ? std::nan("")
                                                     : std::max(out.stop, std::fabs(d));
  };
  worse(contactByStop(k, 2 * toward));
  worse(contactByStop(k, toward > 0 ? 5000 : -5000));
  worse(stopFrom(k, toward > 0 ? c - 200 : c + 200));
  return out;
}

}  // namespace binsweep
