// Two diagnostic tables along compositions between the feed and an injectant: the reduced
// Gibbs energy of both roots of the cubic relative to the straight line between the pure ends
// (and somewhat beyond them), and the tangent-plane distance of trials on a logarithmic path
// from the feed to the injectant. Neither splits anything; they show why a fluid splits.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

// Each extension beyond an end stops short of the composition where a component vanishes.
constexpr double initialExtension = 0.5;
constexpr double extensionMargin = 0.999;
// The outer parts of the scan take at least this share of the points.
constexpr double minimumOuterShare = 0.2;
constexpr int stageWidth = 5, valueWidth = 15, codeWidth = 5;

// The injectant cleaned like the feed; an absent injectant is an empty stream.
bool cleanInjectant(EOSolver& s, Tank* injectant) {
  if (!injectant) {
    s.errors->addFatal("The injection stream was empty (or never defined properly)");
    return false;
  }
  return s.cell->cleanStream(*injectant, "injection", nullptr);
}

bool openTable(OutputSet& out, const std::string& title) {
  if (!out.isActive()) return false;
  out.sectionBreak(2);
  out.writeLine(title);
  out.writeLine(std::string(displayWidth(title), '='));
  out.sectionBreak(1);
  return true;
}

// Starts the entry: the temperature record and the feed's composition record at the cell's
// conditions. False when a level-3 message stops it.
bool startEntry(EOSolver& s) {
  s.checkTemperature();
  s.checkPressure(false);
  if (!(s.errors->level < 3 && s.eos && s.n > 0)) return false;
  s.tParms = s.characterization->temperatureParms(*s.temperature);
  s.overall.cParms = s.eos->makeCParms(s.tParms.get(), s.errors);
  PhaseRecord::copyRootsTo(s.overall.record, *s.overall.cParms);
  s.eos->setPressure(*s.overall.cParms, *s.pressure);
  return true;
}

// A code of a forced smaller root names both roots: its partner is the larger.
int partnerCode(int code) { return code == -2 ? 2 : code; }

}  // namespace

void EOSolver::gibbsScan(Writer& writer, const std::string& title, Tank* injectant,
                         int points) {
  const bool cleaned = cleanInjectant(*this, injectant);
  const bool ok = cleaned && startEntry(*this);
  OutputSet& out = writer.outputOnly;
  if (ok && openTable(out, title)) {
    const double floor = traceFloor;
    double eL = initialExtension, eH = initialExtension;
    int limitL = 0, limitH = std::max(n - 1, 0);
    for (int i = 0; i < n; ++i) {
      const double f = std::max(feed->moles[i], floor);
      const double j = std::max(injectant->moles[i], floor);
      const double d = j - f;
      if (f - eL * d < 0) {
        eL = f / d;
        limitL = i;
      } else if (j + eH * d < 0) {
        eH = -j / d;
        limitH = i;
      }
    }
    eL *= extensionMargin;
    eH *= extensionMargin;

    const int N = std::max(points, 1);
    const int a = static_cast<int>(std::max(eL, minimumOuterShare) * N);
    const int b = static_cast<int>(std::max(eH, minimumOuterShare) * N);
    const int rL = static_cast<int>(std::lround(eL * N));
    const int rH = static_cast<int>(std::lround(eH * N));
    const int m = N + a - rH - rL;
    const int pureInjectant = m + b + 2;

    // A component's name heads its column by the columns it shows, cut short of the column's
    // width so that a blank stays before it.
    const auto nameHeading = [this](int i) {
      constexpr auto columns = static_cast<std::size_t>(valueWidth);
      return padToColumns(cutToColumns(characterization->components[i].name.name(), columns - 1),
                          columns, Alignment::right);
    };
    std::ostringstream header;
    header << std::setw(stageWidth) << "Stg" << std::setw(valueWidth) << "Feed"
           << std::setw(valueWidth) << "Inj" << nameHeading(limitL) << nameHeading(limitH)
           << std::setw(valueWidth) << "dGibbs1"
           << std::setw(valueWidth) << "dGibbs2" << std::setw(valueWidth) << "dGibbs"
           << std::setw(codeWidth) << "Rt1" << std::setw(codeWidth) << "Rt2"
           << std::setw(codeWidth) << "Crv1" << std::setw(codeWidth) << "Crv2";
    out.writeLine(header.str());

    double Gf = 0, Gi = 0;
    const double* x = overall.composition;
    for (int k = -a - 2; k <= 2 * b + m + 2; ++k) {
      double feedShare, s;
      if (k == -a - 2 || k == 0) {
        feedShare = 1;
        s = 0;
      } else if (k == -a - 1 || k == pureInjectant) {
        feedShare = 0;
        s = 1;
      } else if (k >= -a && k <= a) {
        s = k * eL / a;
        feedShare = 1 - s;
      } else if (k <= m + 1) {
        const int i = k - a + rL - 1;
        s = static_cast<double>(i) / N;
        feedShare = static_cast<double>(N - i) / N;
      } else {
        feedShare = (pureInjectant - k) * eH / b;
        s = 1 - feedShare;
      }
      loadFeed(injectant, feedShare, s);
      eos->setComposition(*overall.cParms, x);
      int c1 = -1, p1 = 0;
      eos->solveZFactor(*overall.cParms, &c1, &p1, 0);
      double g1 = 0, g2 = 0;
      eos->computeRootGibbs(*overall.cParms, &g1, &g2);
      double mixing = 0;
      for (int i = 0; i < n; ++i) mixing += x[i] * std::log(x[i]);
      const double G1 = g1 + mixing, G2 = g2 + mixing;
      const bool oneRoot = c1 == -1 || c1 == 1;
      const int c2 = oneRoot ? c1 : 2, p2 = oneRoot ? p1 : 2;
      if (k == -a - 2) {
        Gf = std::min(G1, G2);
        continue;
      }
      if (k == -a - 1) {
        Gi = std::min(G1, G2);
        continue;
      }
      const double line = s * Gi + feedShare * Gf;
      std::ostringstream row;
      row << std::setw(stageWidth) << k << std::setw(valueWidth) << feedShare
          << std::setw(valueWidth) << s << std::setw(valueWidth) << x[limitL]
          << std::setw(valueWidth) << x[limitH] << std::setw(valueWidth) << G1 - line
          << std::setw(valueWidth) << G2 - line << std::setw(valueWidth)
          << std::min(G1, G2) - line << std::setw(codeWidth) << c1 << std::setw(codeWidth) << c2
          << std::setw(codeWidth) << p1 << std::setw(codeWidth) << p2;
      out.writeLine(row.str());
    }
    loadFeed(nullptr, 1, 0);
    out.requestBlankLines(1);
  }
  storeResults(ok);
}

void EOSolver::tangentDistance(Writer& writer, const std::string& title, Tank* injectant,
                               int points) {
  const bool cleaned = cleanInjectant(*this, injectant);
  const bool ok = cleaned && startEntry(*this);
  if (ok) {
    const double* z = overall.composition;
    eos->setComposition(*overall.cParms, z);
    int code = 0, cls = 0;
    eos->solveZFactor(*overall.cParms, &code, &cls, 0);
    eos->computeLnPhi(*overall.cParms, overall.lnPhi);
    for (int i = 0; i < n; ++i) {
      K[i] = std::max(injectant->moles[i], traceFloor) / z[i];
      lnK[i] = std::log(K[i]);
    }

    OutputSet& out = writer.outputOnly;
    if (openTable(out, title)) {
      WorkMark mark(*this);
      double* t = mark.take(n);
      double* w = mark.take(n);
      PtrTo<EOS_C_Parms> trial = eos->makeCParms(tParms.get(), errors);
      PhaseRecord::copyRootsTo(overall.record, *trial);
      eos->setPressure(*trial, *pressure);
      const int N = std::max(points, 1);
      for (int j = 0; j <= N; ++j) {
        double S = 0;
        for (int i = 0; i < n; ++i) {
          t[i] = lnK[i] * j / N;
          w[i] = z[i] * std::exp(t[i]);
          S += w[i];
        }
        const double lnS = std::log(S);
        double R = n > 0 ? 0 : std::numeric_limits<double>::infinity();
        for (int i = 0; i < n; ++i) {
          w[i] /= S;
          R += w[i] * (t[i] - lnS - overall.lnPhi[i]);
        }
        eos->setComposition(*trial, w);
        int c1 = -1, p1 = 0;
        eos->solveZFactor(*trial, &c1, &p1, 0);
        double g1 = 0, g2 = 0;
        eos->computeRootGibbs(*trial, &g1, &g2);
        std::ostringstream row;
        row << std::setw(stageWidth) << j << std::setw(valueWidth) << R + g1
            << std::setw(valueWidth) << R + g2 << std::setw(codeWidth) << c1
            << std::setw(codeWidth) << partnerCode(c1) << std::setw(codeWidth) << p1
            << std::setw(codeWidth) << partnerCode(p1);
        out.writeLine(row.str());
      }
      out.requestBlankLines(1);
    }
  }
  storeResults(ok);
}
