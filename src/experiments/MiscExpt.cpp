#include "experiments/MiscExpt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/NumberText.h"
#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MiscSupport.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

const char* const MiscExpt::longNames[5] = {
    "Immiscibility", "Vaporizing Gas Drive Miscibility", "Condensing Gas Drive Miscibility",
    "Condensing/Vaporizing Miscibility", "First-Contact Miscibility"};
const char* const MiscExpt::shortNames[5] = {"IMM", "VGD", "CGD", "C/V", "FCM"};

namespace {

constexpr int minimumDilutionSteps = 50;
// The trace of the other fluid at the last contact.
constexpr double traceAmount = 0x1p-104;
// A contact gains when it lowers the immiscibility below this share of the reference.
constexpr double gainRatio = 0.995;
constexpr double smallestFraction = 0.001;
constexpr double refinementWidth = 0.001000001;
constexpr int refinementTrials = 60;
// Halvings of the last dilution step toward the injectant's end: down to a share of the
// reservoir fluid far below any that a pressure search resolves.
constexpr int injectantEndSteps = 30;

}  // namespace

MiscExpt::MiscExpt(ProblemScope& problemScope, const std::string* identifier, int cellCount)
    : scope(&problemScope),
      id(identifier),
      injection(problemScope.workspace->INJ.get()),
      cells(cellCount == 0 ? 50
                           : std::min(std::abs(std::max(cellCount, -maximumCells)), maximumCells)),
      allowCombined(cellCount >= 0) {}

MiscExpt::~MiscExpt() = default;

PVTCell& MiscExpt::cell() const { return *scope->workspace->cell; }

void MiscExpt::flashCell() {
  ++flashCount;
  cell().flash();
}

void MiscExpt::writeHeading(Writer& writer) const {
  OutputSet& out = writer.outputOnly;
  if (!out.isActive()) return;
  std::string title = scope->title;
  if (id && !id->empty()) title += ": " + *id;
  out.writeLines(std::vector<std::string>{title}, 2, 0);
  out.writeLines(std::vector<std::string>{std::string(displayWidth(title), '=')}, 0, 1);
}

void MiscExpt::reportTrialProblems(const std::string& subject) {
  ++trialCount;
  ErrorList& problems = scope->workspace->problemMessages;
  if (scope->writer->messageLevel <= problems.level)
    problems.flush(*scope->writer, subject, scope->command->originText("Problem for ", "."),
                   formatOutcomeHeading);
  problems.clear();
}

void MiscExpt::writeSearchLine(const std::string& text, int blanksBefore) const {
  OutputSet& out = scope->writer->outputOnly;
  if (!out.isActive()) return;
  out.writeLines(std::vector<std::string>{text}, blanksBefore, 0);
  out.flush();
}

bool MiscExpt::withinTrialLimit(int trial, const std::string& search) const {
  if (trial <= maximumTrials) return true;
  scope->workspace->problemMessages.addWarning("The " + search + " search stopped after " +
                                               std::to_string(maximumTrials) + " trials");
  return false;
}

bool MiscExpt::isLiquidInjectant() {
  PVTCell& c = cell();
  if (!c.characterization) return false;
  std::vector<double> amounts = amountsOn(c, *injection);
  const double T = c.temperature.value;
  for (const LiquidInjectant& known : liquidInjectants)
    if (known.temperature == T && known.injection == amounts) return known.liquid;

  std::size_t present = 0, only = 0;
  for (std::size_t i = 0; i < amounts.size(); ++i)
    if (amounts[i] > 0) {
      ++present;
      only = i;
    }
  bool liquid = false;
  if (present == 1) {
    liquid = T < c.characterization->components[only].tc;
  } else if (present > 1) {
    const Quantity pressure = c.pressure;
    const PtrTo<Tank> feed = c.feed;
    DynPtr<Tank> alone(new Tank("injection", c.characterization));
    alone->setMoles(amounts.data(), 1);
    c.feed = alone;
    // A probe of the injectant, not of the test: its problems are not the test's.
    ErrorList& problems = *c.errorList;
    const bool warnings = problems.acceptWarnings, errors = problems.acceptErrors;
    problems.acceptWarnings = problems.acceptErrors = false;
    // Above its critical temperature a mixture's saturation point, where it has one, is a dew
    // point: the mixture is the vapour.
    liquid = c.saturationPressure(1) && c.phaseState >= 2 && c.liquid.fraction >= 0.5;
    problems.acceptWarnings = warnings;
    problems.acceptErrors = errors;
    c.feed = feed;
    c.pressure = pressure;
  }
  liquidInjectants.push_back({T, std::move(amounts), liquid});
  return liquid;
}

double MiscExpt::immiscibility(const PVTCell& c) {
  double sum = 0;
  const int n = std::min({c.n, c.nfl->count, c.nfv->count});
  for (int i = 0; i < n; ++i) sum += std::fabs(c.nfv->moles[i] - c.nfl->moles[i]);
  return sum * sum;
}

double MiscExpt::extrapolate(double a0, double a1, double b1, double x) {
  const double u = b1 * x, r = 1 / (1 + u), p = a1 * x;
  return r * (a0 + u * r * (p + a0 - (2.0 / 3.0) * r * (p - a0 * u)));
}

bool MiscExpt::findKeyComponents() {
  PVTCell& c = cell();
  ErrorList& problems = *c.errorList;
  c.prepareStreams();
  if (problems.level >= 3) return false;

  const Quantity pressure = c.pressure;
  const Tank kept(*c.feed);
  c.feed->clear();
  double highest = 0, lowest = 0;
  lightKey = heavyKey = -1;
  for (int i = 0; i < c.n; ++i) {
    c.feed->setComponentMoles(i, 1);
    c.vaporPressure();
    const double p = c.pressure.value;
    c.feed->setComponentMoles(i, 0);
    if (lightKey < 0 || p > highest) {
      lightKey = i;
      highest = p;
    }
    if (heavyKey < 0 || p < lowest) {
      heavyKey = i;
      lowest = p;
    }
  }
  c.pressure = pressure;
  *c.feed = kept;
  if (lightKey < 0) lightKey = heavyKey = 0;
  return problems.level < 3;
}

bool MiscExpt::isShiftToward(const double* x0, const double* x1, const Tank* a, const Tank* b) {
  const int n = a->charzation ? std::min(a->count, b->count) : 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double s = a->moles[i] + b->moles[i];
    if (s > 0) sum += (b->moles[i] - a->moles[i]) * (x1[i] - x0[i]) / s;
  }
  return !(sum < 0);
}

int MiscExpt::countPresentComponents(const Tank* a, const Tank* b) const {
  const PVTCell& c = cell();
  const Tank* feed = c.feed.get();
  if (!a) a = feed;
  if (!b) b = feed;
  auto present = [](const Tank* t, int i) { return i < t->count && t->moles[i] > 0; };
  int count = 0;
  for (int i = 0; i < c.n; ++i)
    if (present(feed, i) || present(a, i) || present(b, i)) ++count;
  return count;
}

void MiscExpt::addKeyComponentToTwoPhase(const Tank* a, const Tank* b) {
  PVTCell& c = cell();
  Tank& work = *c.feed;
  const Quantity pressure = c.pressure;
  work.assignMoles(*a, 1);
  c.vaporPressure();
  const double pa = c.pressure.value;
  work.assignMoles(*b, 1);
  c.vaporPressure();
  const double pb = c.pressure.value;
  c.pressure = pressure;

  if (lightKey < 0 && !findKeyComponents()) return;
  const int key = pb > pa ? heavyKey : lightKey;
  const int steps = std::max(static_cast<int>(cells), minimumDilutionSteps);
  const std::int32_t init2 = c.INIT2;
  c.INIT2 = 1;
  for (int j = 0; j <= steps; ++j) {
    work.assignMoles(*b, 1);
    work.scale(static_cast<double>(steps - j) / steps);
    work.addComponentMoles(key, static_cast<double>(j) / steps);
    flashCell();
    if (c.phaseState == 0) continue;
    c.INIT2 = 4;
    work.assignMoles(*b, 1);
    work.addComponentMoles(key, traceAmount);
    flashCell();
    if (c.phaseState != 0) {
      c.INIT2 = init2;
      return;
    }
    break;
  }
  work.assignMoles(*b, 1);
  c.INIT2 = init2;
}

double MiscExpt::multiContactTest(Writer& writer, int mechanism, bool runAllContacts) {
  PVTCell& c = cell();
  const int m = std::clamp(mechanism, 1, 2);
  const int n = cells;
  const CellGuard guard(c);
  const Tank& keptFeed = *guard.feed;

  std::vector<double> F = amountsOn(c, m == 1 ? keptFeed : *injection);
  std::vector<double> M = amountsOn(c, m == 1 ? *injection : keptFeed);
  const Tank* first = m == 1 ? c.nfv.get() : c.nfl.get();
  const Tank* second = m == 1 ? c.nfl.get() : c.nfv.get();

  DynPtr<Tank> workTank(new Tank("feed", c.characterization));
  c.feed = workTank;
  Tank& work = *workTank;
  c.INIT2 = 1;
  c.TEST1 = std::max(c.TEST1, 2);

  // A liquid injectant mixes with the oil's liquid but not with its gas: where the oil itself
  // splits at the test's pressure, its gas stays beside whatever the contacts dissolve. The
  // flashes of the test start from the cell's phase records and K-values, which these two
  // looks leave as they found them.
  bool oilGasStays = false;
  {
    const PhaseRecord overall = c.overall, liquid = c.liquid, vapour = c.vapour;
    const std::vector<double> lnK = c.lnK, K = c.K;
    if (isLiquidInjectant()) {
      work.setMoles((m == 1 ? F : M).data(), 1);
      flashCell();
      oilGasStays = c.phaseState >= 2;
    }
    c.overall = overall;
    c.liquid = liquid;
    c.vapour = vapour;
    c.lnK = lnK;
    c.K = K;
  }

  // Dilution: the first mixture of the two fluids that splits.
  const int steps = std::max(n, minimumDilutionSteps);
  bool split = false;
  for (int j = 1; j <= steps + 1 && !split; ++j) {
    const int share = j > steps ? 0 : j;
    work.setMoles(M.data(), static_cast<double>(steps - share) / steps);
    work.addMoleVector(F.data(), static_cast<double>(share) / steps);
    flashCell();
    split = c.phaseState >= 2;
  }
  // A two-phase sliver next to the injectant's end of the line can be narrower than one step
  // above: below its vapour pressure a one-component injectant splits with a trace of a
  // heavier fluid, in a sliver that closes as the pressure nears that vapour pressure. Steps
  // halving toward that end find it.
  for (int k = 1; k <= injectantEndSteps && !split; ++k) {
    const double other = std::ldexp(1.0 / steps, -k);
    const std::vector<double>& injected = m == 1 ? M : F;
    const std::vector<double>& resident = m == 1 ? F : M;
    work.setMoles(injected.data(), 1 - other);
    work.addMoleVector(resident.data(), other);
    flashCell();
    split = c.phaseState >= 2;
  }
  if (!split) return -1;

  OutputSet& out = writer.outputOnly;
  if (out.isActive())
    out.writeLines(std::vector<std::string>{std::string(shortNames[m]) +
                                            " Miscibility Test:\n\n Contact      Immiscibility\n"
                                            "---------    ---------------"},
                   1, 0);

  const double I0 = immiscibility(c);
  double minimum = I0;
  c.INIT2 = 4;
  std::vector<double> I(static_cast<std::size_t>(n) + 1, I0);

  const Tank* chosen = isShiftToward(M.data(), F.data(), first, second) ? first : second;
  const Tank* other = chosen == first ? second : first;
  M = amountsOn(c, *chosen);
  std::vector<double> lnKbest = c.lnK, Mprev, lnKprev;
  const ErrorList& problems = *c.errorList;
  // A contact that stays one phase on the moving phase's side has dissolved the fresh fluid in
  // the moving phase alone, while the phase it split from stays in the cell. That is all it
  // does where the injectant dissolves in the oil's liquid rather than nearing a critical point
  // with it: where the phase the contacts follow is not the drive's own (the first split's gas,
  // in a condensing test, lies further from the injectant than its liquid: the contacts follow
  // the oil's gas while its liquid takes up the injectant), and for a liquid injectant where
  // the oil's own gas stays beside it. Such a contact is absorbed: immiscible, as far from one
  // phase as the cell was before it. Otherwise the mixture is as far from one phase as the tie
  // line its flash extends through, which shrinks to nothing as the contacts approach a
  // critical point.
  const bool absorbing = oilGasStays || chosen != first;

  // One contact of fresh fluid with base at fraction f. A failed flash leaves a trivial result
  // that would read as miscibility: it counts as no progress (failedValue, the reference
  // immiscibility) instead.
  bool failed = false;
  auto contact = [&](double f, const std::vector<double>& base, const std::vector<double>& lnK,
                     bool last, double failedValue) {
    if (last) {
      work.setMoles(F.data(), 1);
      work.addMoleVector(base.data(), traceAmount);
    } else {
      work.setMoles(F.data(), f);
      work.addMoleVector(base.data(), 1 - f);
    }
    c.setLnKValues(lnK);
    const int failuresBefore = splitFailureCount(problems);
    flashCell();
    if (!isShiftToward(base.data(), F.data(), chosen, other)) std::swap(chosen, other);
    failed = splitFailureCount(problems) != failuresBefore;
    if (failed) return failedValue;
    const bool otherPresent = chosen == c.nfv.get() ? c.liquid.fraction > 0 : c.vapour.fraction > 0;
    return otherPresent || !absorbing ? immiscibility(c) : 0.0;
  };

  int p = 0, b = 0, k = 1, rows = 0;
  double fLast = 0;
  bool throughAll = false;
  const int passLimit = 4 * n + 10;
  int pass = 0;
  while (k <= n) {
    if (++pass > passLimit) {
      c.errorList->addWarning("The multiple-contact test stopped after " +
                              std::to_string(passLimit) + " contacts");
      b = std::min(k, n);
      break;
    }
    const bool last = k == n;
    double f = 5.0 / (n - k + 5);
    double D = contact(f, M, lnKbest, last, I[p]);
    while (D == 0 && f / 2 >= smallestFraction && k < n) {
      f /= 2;
      D = contact(f, M, lnKbest, false, I[p]);
    }
    if (last && c.phaseState == 0 && !failed) {
      const int failuresBefore = splitFailureCount(problems);
      if (m == 1)
        addKeyComponentToTwoPhase(injection, &keptFeed);
      else
        addKeyComponentToTwoPhase(&keptFeed, injection);
      D = splitFailureCount(problems) != failuresBefore ? I[p] : immiscibility(c);
    }
    const bool absorbed = absorbing && D == 0;
    if (absorbed) D = I[p];
    I[k] = D;
    minimum = std::min(minimum, D);
    // Further contacts would only dissolve more fresh fluid in the same phase.
    if (D == 0 || absorbed || b >= n - 1) {
      b = k;
      break;
    }
    if (D < gainRatio * I[p]) b = p;
    if (b == p) {
      Mprev = M;
      lnKprev = lnKbest;
      M = amountsOn(c, *chosen);
      fLast = f;
      lnKbest = c.lnK;
    }
    int q, r;
    double fraction = f;
    const bool gain = D < gainRatio * I[p];
    if (!gain && p > 0 && I[p] >= gainRatio * I[p - 1]) {
      M = amountsOn(c, *chosen);
      lnKbest = c.lnK;
      b = q = r = k;
    } else if (!gain) {
      if (fLast > refinementWidth && b + 1 <= n && !Mprev.empty()) {
        // Fraction search on (0, fLast) from the last accepted contact, for a lower
        // immiscibility at contact b + 1.
        const int target = b + 1;
        std::vector<std::pair<double, double>> points{{0.0, I[b]}, {fLast, I[target]}};
        double t = fLast / 2;
        for (int trial = 0; trial < refinementTrials; ++trial) {
          double d = contact(t, Mprev, lnKprev, false, I[p]);
          if (absorbing && d == 0) d = I[p];
          if (d < I[p] && d < I[target]) {
            M = amountsOn(c, *chosen);
            lnKbest = c.lnK;
            I[target] = d;
            minimum = std::min(minimum, d);
            fraction = t;
          }
          points.insert(
              std::upper_bound(points.begin(), points.end(), std::make_pair(t, d),
                               [](const auto& x, const auto& y) { return x.first < y.first; }),
              {t, d});
          if (I[target] == 0) break;
          std::size_t best = 0;
          for (std::size_t i = 1; i < points.size(); ++i)
            if (points[i].second < points[best].second) best = i;
          const std::size_t lo = best == 0 ? 0 : best - 1;
          const std::size_t hi = std::min(best + 1, points.size() - 1);
          if (points[hi].first - points[lo].first <= refinementWidth) break;
          t = nextRefinementTrial(points[lo], points[best], points[hi], smallestFraction);
        }
      }
      b = b + 1;
      q = r = b;
    } else {
      q = k;
      r = b;
    }
    fLast = fraction;
    if (I[r] == 0) break;
    if (!runAllContacts && b != 0 && r > 0 && I[r] >= I[r - 1]) break;
    p = q;
    k = q + 1;
    if (q >= n) {
      throughAll = true;
      break;
    }
  }
  rows = throughAll ? n : std::min(b, n);

  if (out.isActive()) {
    std::vector<std::string> lines;
    char text[64];
    for (int i = 1; i <= rows; ++i) {
      std::snprintf(text, sizeof text, "%6d%20.5e", i,
                    unsignedZero(I[static_cast<std::size_t>(i)], false, 5));
      lines.emplace_back(text);
    }
    if (!lines.empty()) out.writeLines(lines, 0, 0);
  }
  return minimum;
}
