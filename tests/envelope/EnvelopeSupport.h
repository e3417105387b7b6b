#pragma once
// Fixtures of the envelope tests: a traced envelope of a test fluid, and textbook references
// over the textbook cubic of tests/eos/EosTestSupport.h, sharing no code with the program:
// - the critical point of tests/eos/CriticalSupport.h;
// - dew temperatures at a pressure, the cricondentherm (the largest dew temperature over
//   pressure) and the cricondenbar (the largest bubble pressure over temperature) by golden
//   sections over the textbook saturation solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Units.h"
#include "envelope/EnvPT.h"
#include "eos/CriticalSupport.h"
#include "eos/SaturationSupport.h"
#include "input/Key_User.h"
#include "workspace/EOSLab.h"
#include "support/WriterStreams.h"

namespace envtest {

using namespace sattest;
using namespace crittest;

// The command an envelope reports under.
class StubCommand : public Command {
public:
  StubCommand() : Command("P-T", "deck.dat", 3, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

// An envelope traced on the workspace cell over the fluid, in the given units.
struct TracedEnvelope {
  std::unique_ptr<Charzation> fluid;
  EOSLab lab;
  StubCommand command;
  mlvtest::Streams streams;
  EnvPT envelope;

  explicit TracedEnvelope(const FluidSpec& fluidSpec, const char* tUnit = "K",
                          const char* pUnit = "bar")
      : fluid(makeCharacterization(fluidSpec)) {
    lab.setCurrentCharacterization(fluid.get());
    lab.FEED->reset(fluid.get());
    lab.FEED->setMoles(fluidSpec.z.data(), 1);
    cell().setTemperature(Quantity{300, unitNamed(tUnit)});
    cell().setPressure(Quantity{1e6, unitNamed(pUnit)});
  }
  PVTCell& cell() { return *lab.cell; }
  void trace() {
    streams.writer.messageLevel = 2;
    envelope.trace(cell(), command, streams.writer);
  }
  // The report's text (the summary and the table) after a trace.
  std::string report() {
    envelope.report(command, lab, streams.writer);
    streams.writer.outputOnly.flush();
    return streams.outputText.str();
  }
};

// The incipient-phase iteration of the textbook solver at T and P: ln of the sum condition.
inline double sumCondition(const FluidSpec& fluidSpec, double T, double P, std::vector<double>& K,
                           bool bubble, int iterations = 3000) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = fluidSpec.z.size();
  std::vector<double> w(n), step(n, 0.0), lastStep(n, 0.0);
  const textbook::State feed = textbook::solve(m, mix, fluidSpec.z, T, P, bubble ? -1 : +1);
  double sum = 0;
  for (int inner = 0; inner < iterations; ++inner) {
    sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = bubble ? fluidSpec.z[i] * K[i] : fluidSpec.z[i] / K[i];
      sum += w[i];
    }
    for (double& v : w) v /= sum;
    const textbook::State trial = textbook::solve(m, mix, w, T, P, bubble ? +1 : -1);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double k = bubble ? std::exp(feed.lnPhi[i] - trial.lnPhi[i])
                              : std::exp(trial.lnPhi[i] - feed.lnPhi[i]);
      lastStep[i] = step[i];
      step[i] = std::log(k / K[i]);
      change = std::max(change, std::fabs(step[i]));
      K[i] = k;
    }
    // Far tighter than the relative 1e-6 in pressure the checks resolve.
    if (change < 1e-12) break;
    // Dominant-eigenvalue acceleration of the substitution (Crowe and Nishio) every fifth step.
    if (inner % 5 == 4) {
      double dot = 0, last = 0;
      for (std::size_t i = 0; i < n; ++i) {
        dot += step[i] * lastStep[i];
        last += lastStep[i] * lastStep[i];
      }
      const double lambda = last > 0 ? dot / last : 0;
      if (lambda > 0 && lambda < 0.9999)
        for (std::size_t i = 0; i < n; ++i) K[i] *= std::exp(step[i] * lambda / (1 - lambda));
    }
  }
  sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bubble ? fluidSpec.z[i] * K[i] : fluidSpec.z[i] / K[i];
  return std::log(sum);
}

// Whether the saturation pressure of the side lies within a relative tol of P at T: the sum
// condition changes sign across [P (1 - tol), P (1 + tol)], with an incipient phase that
// differs from the feed. K starts the iteration and receives the K-values at P.
// Successive substitution slows down near the critical point: iterations bounds it.
inline bool bracketsSaturation(const FluidSpec& fluidSpec, double T, double P, double tol,
                               std::vector<double>& K, bool bubble, int iterations = 3000) {
  const double low = sumCondition(fluidSpec, T, P * (1 - tol), K, bubble, iterations);
  const double high = sumCondition(fluidSpec, T, P * (1 + tol), K, bubble, iterations);
  double most = 0;
  for (double k : K) most = std::max(most, std::fabs(std::log(k)));
  return most > 1e-3 && std::isfinite(low) && std::isfinite(high) && low * high <= 0;
}

// The dew temperature at P by secant steps on 1/T from T0; NaN when it does not converge.
inline double dewTemperature(const FluidSpec& fluidSpec, double P, double T0,
                             std::vector<double>& K) {
  double x0 = 1 / T0, f0 = sumCondition(fluidSpec, T0, P, K, false);
  double x1 = x0 * (1 + 1e-4);
  for (int it = 0; it < 200; ++it) {
    const double f1 = sumCondition(fluidSpec, 1 / x1, P, K, false);
    if (f1 == f0) return std::fabs(f1) < 1e-12 ? 1 / x1 : NAN;
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    x0 = x1;
    f0 = f1;
    x1 = x2;
    if (std::fabs(x1 - x0) < 1e-15 * std::fabs(x1)) return 1 / x1;
  }
  return NAN;
}

// The maximum of a function near x0 over [lo, hi] by golden sections.
template <class F>
double goldenMaximum(F f, double lo, double hi, int steps = 80) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi, c = b - g * (b - a), d = a + g * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < steps; ++i) {
    if (fc > fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = f(d);
    }
  }
  return std::max(fc, fd);
}

}  // namespace envtest
