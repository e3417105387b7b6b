#pragma once
// Gas-oil contacts of one-component columns close to their critical temperature, where the
// cubic has one real root over a wide range of pressures on either side of the vapour pressure:
// the segregation experiment (its contact and every row's zone) and ELEV ... STOP against the
// hydrostatic integration of the textbook cubic (eos/SegregationSupport.h). Every library
// component with a vapour pressure between 5 and 150 bar at reduced temperatures from 0.95 to
// 0.999, sampled as a liquid 5 % above its vapour pressure and as a gas 5 % below, with rows 1,
// 5, 50 and 200 m beyond the contact on either side: one experiment for each row and one over
// all of them, and a move that stops at the contact from the sample to each row. Shared by the
// slice in the test suite and the program that runs the whole sweep by hand
// (tests/tools/critical_contact_sweep.cpp).

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CriticalContactSweep.h"
#include "../eos/SegregationSupport.h"

namespace puresweep {

using namespace segtest;

inline constexpr double referenceDepth = 1000;                    // [m]
inline constexpr double lowest = 5 * bar, highest = 150 * bar;    // vapour pressures
inline constexpr double reducedTemperatures[] = {0.95, 0.97, 0.98, 0.99, 0.995, 0.998, 0.999};
inline constexpr double rowOffsets[] = {1, 5, 50, 200};           // [m] beyond the contact

struct PureCase {
  Compnent component;
  double T, P;  // [K], [Pa] at the reference depth
};

// The cases of the components given: both sides at every reduced temperature where the vapour
// pressure lies within the window.
inline std::vector<PureCase> pureCases(const std::vector<Compnent>& components) {
  std::vector<PureCase> cases;
  for (const Compnent& c : components)
    for (double Tr : reducedTemperatures) {
      const double T = Tr * c.tc;
      const double Pv = pureVaporPressure(c, T);
      if (!(Pv >= lowest && Pv <= highest)) continue;
      for (double side : {1.05, 0.95}) cases.push_back({c, T, side * Pv});
    }
  return cases;
}

// The deck of the component alone at the reference, completed from the library by its name.
inline std::string pureDeck(const PureCase& k) {
  std::ostringstream deck;
  deck.precision(17);
  deck << "CHAR ONE\n  COMP  MW  Tc K  Pc bar  AF\n  " << k.component.name.name()
       << "\nEND\nMIX FEED 1\nTEMP " << k.T << " K\nPRES " << k.P / bar << " bar\nDEPTH "
       << referenceDepth << " m\n";
  return deck.str();
}

// One row of the experiment's table as printed: its depth [m] and zone word.
struct PrintedRow {
  double depth;
  std::string zone;
};

// The measured rows of the experiment's table (those with a stage number).
inline std::vector<PrintedRow> printedRows(const std::string& report) {
  std::vector<PrintedRow> rows;
  const std::size_t table = report.find("Gravitational Segregation");
  std::istringstream lines(report.substr(table == std::string::npos ? 0 : table));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string stage, zone;
    double depth = 0;
    if (!(words >> stage >> depth >> zone)) continue;
    if (stage.find_first_not_of("0123456789") == std::string::npos) rows.push_back({depth, zone});
  }
  return rows;
}

struct ExperimentOutcome {
  double contact = std::nan("");  // [m]
  std::vector<PrintedRow> rows;
};

// The segregation experiment over the depths [m].
inline ExperimentOutcome pureExperiment(const PureCase& k, const std::vector<double>& depths) {
  const critsweep::InProcessRun run(pureDeck(k) + critsweep::segregationBlock(depths));
  return {critsweep::contactFromResidual(run.lab), printedRows(run.streams.output.text())};
}

// The depth [m] at which ELEV TO the depth with STOP ends.
inline double stoppedMove(const PureCase& k, double depth) {
  std::ostringstream commands;
  commands.precision(17);
  commands << "ELEV TO " << depth << " m\n  STOP\n";
  const critsweep::InProcessRun run(pureDeck(k) + commands.str());
  return run.lab.cell->depth.value;
}

// The largest differences [m] of one case from the integration, and the rows whose zone is
// wrong.
struct PureOutcome {
  double expected = 0;  // the integration's contact depth [m]
  double seg = 0, stop = 0;
  int wrongZones = 0, rows = 0;
};

inline PureOutcome sweepPure(const PureCase& k) {
  PureOutcome out;
  out.expected = referenceDepth - pureColumnContact(k.component, k.T, k.P);
  std::vector<double> depths;
  for (double d : rowOffsets) {
    depths.push_back(out.expected - d);
    depths.push_back(out.expected + d);
  }
  auto worse = [](double& largest, double d) {
    largest = std::isnan(d) || std::isnan(largest) ? std::nan("") : std::max(largest, std::fabs(d));
  };
  auto check = [&](const std::vector<double>& rows) {
    const ExperimentOutcome e = pureExperiment(k, rows);
    worse(out.seg, e.contact - out.expected);
    for (const PrintedRow& r : e.rows) {
      ++out.rows;
      out.wrongZones += r.zone != (r.depth < out.expected ? "Gas" : "Oil");
    }
    if (e.rows.size() != rows.size()) out.wrongZones += static_cast<int>(rows.size());
  };
  for (double d : depths) check({d});
  check(depths);
  for (double d : depths) {
    const bool beyond = (d - out.expected) * (referenceDepth - out.expected) < 0;
    worse(out.stop, stoppedMove(k, d) - (beyond ? out.expected : d));
  }
  return out;
}

}  // namespace puresweep
