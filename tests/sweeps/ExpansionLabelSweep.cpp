// The labels of the single-phase stages of expansions and swellings, run by hand on one or more
// builds of the program over the same decks: each label against the side of its own fluid's
// two-phase region by the textbook Peng-Robinson (experiments/SinglePhaseReference.h). The test
// suite runs a slice (SinglePhaseLabel). Bubble-point, dew-point and near-critical fluids and
// fluids rich in nitrogen, carbon dioxide and hydrogen sulphide from 220 to 460 K; CCEs whose
// stages go down, up and across the two-phase region, and swellings of gas into an oil and of
// oil into a gas; under the default policies, TEST2 ALWAYS and STAB ON. Prints every wrong label
// (with SWEEP_ALL=1 every label) and per build the right and wrong counts, and for a later
// build against the first the labels that became right and that became wrong.
//
//   ExpansionLabelSweep program [program ...]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/SinglePhaseReference.h"
#include "support/DeckRun.h"

using namespace labeltest;

namespace {

struct Stage {
  double P;         // [Pa]
  double injected;  // [mol]
};

struct Experiment {
  std::string what;
  FluidSpec fluid;           // the feed
  std::vector<double> inj;   // the injectant's mole fractions; empty: none
  double T;                  // [K]
  std::vector<Stage> stages;
};

// One label to check: the expected side of the stage's fluid.
struct Check {
  std::string what;
  double P;
  double Psat;
  bool gas;
};

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

std::string mixLine(const std::string& name, const std::vector<double>& z) {
  std::string line = "MIX " + name;
  for (double v : z) line.append(" ").append(number(v));
  return line + "\n";
}

// The experiment's block, after the commands that set the cell where it starts.
std::string block(const Experiment& e) {
  std::string text = mixLine("FEED", e.fluid.z);
  if (!e.inj.empty()) text += mixLine("INJ", e.inj);
  text += "TEMP " + number(e.T) + " K\nPRES " + number(e.stages.front().P / bar) + " bar\n";
  // A value belongs to the column whose heading it stands under.
  char row[80];
  text += e.inj.empty() ? "CCE\n  P                 GMF  LVF\n  bar\n"
                        : "SWEL\n  P                 MI                GMF  LVF\n"
                          "  bar               mol\n";
  for (const Stage& s : e.stages) {
    std::snprintf(row, sizeof row, "  %-18s%s\n", number(s.P / bar).c_str(),
                  e.inj.empty() ? "" : number(s.injected).c_str());
    text += row;
  }
  return text + "END\n";
}

// The stage's fluid: the feed (one mole) with the injected moles.
std::vector<double> stageFluid(const Experiment& e, const Stage& s) {
  std::vector<double> z = e.fluid.z;
  if (e.inj.empty()) return z;
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = (z[i] + s.injected * e.inj[i]) / (1 + s.injected);
  return z;
}

// Gas Mole Frac and Liq Vol Frac of every stage of experiment number k in a report; empty when
// the table is missing.
std::vector<std::pair<double, double>> printedLabels(const std::string& report, int k,
                                                     std::size_t stages, bool swelling) {
  std::vector<std::pair<double, double>> labels;
  const std::size_t at = report.find("Experiment " + std::to_string(k) + ":");
  if (at == std::string::npos) return labels;
  // The rows follow the rule under the column headings.
  std::size_t row = report.find("\n-----", at);
  if (row == std::string::npos) return labels;
  row = report.find('\n', row + 1);
  for (std::size_t s = 1; s <= stages && row != std::string::npos; ++s) {
    const std::size_t end = report.find('\n', row + 1);
    std::istringstream fields(report.substr(row + 1, end - row - 1));
    std::size_t number = 0;
    double P = 0, injected = 0, gas = -1, liquidVolume = -1;
    fields >> number >> P;
    if (swelling) fields >> injected;
    if (number != s || !(fields >> gas >> liquidVolume)) return {};
    labels.emplace_back(gas, liquidVolume);
    row = end;
  }
  return labels;
}

std::vector<double> relative(const std::vector<double>& factors, double Psat) {
  std::vector<double> P;
  for (double f : factors) P.push_back(f > 0 ? f * Psat : -f * bar);
  return P;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ExpansionLabelSweep program [program ...]\n");
    return 2;
  }
  const bool all = std::getenv("SWEEP_ALL") != nullptr;
  const std::vector<std::string> programs(argv + 1, argv + argc);
  const double temperatures[] = {220, 260, 300, 340, 380, 420, 460};
  // Stage pressures as multiples of the saturation pressure; a negative entry is -bar.
  const std::vector<std::pair<const char*, std::vector<double>>> orders = {
      {"across", {1.2, 1.05, -10, 1.01, 1.05, 1.2}},
      {"down", {1.2, 1.05, 1.01, 0.9, 0.6, 0.3, -10}},
      {"up", {-10, 0.3, 0.6, 0.9, 1.01, 1.05, 1.2}},
      {"jumping", {0.5, 1.2, 0.1, 1.05, 0.8, 1.01, -10, 1.2}},
  };
  struct Fluid {
    const char* name;
    FluidSpec mixture;
  };
  const Fluid fluids[] = {
      {"volatile oil", volatileOil()},
      {"gas condensate", gasCondensate()},
      {"near-critical blend", nearCriticalFluid()},
      {"oil-condensate blend", oilGasBlend(0.5)},
      {"nitrogen and oil", nitrogenOil()},
      {"sour gas", sourGas()},
      {"CO2 60 % over a live oil", carbonDioxideLiveOil(0.60)},
      {"H2S 50 % over an oil", acidGasOverOil(hydrogenSulphide, 0.50, 0.09, false)},
  };

  std::vector<Experiment> experiments;
  std::map<std::pair<std::vector<double>, double>, UpperSaturation> saturations;
  auto saturationOf = [&](const FluidSpec& f, double T) -> const UpperSaturation& {
    auto key = std::make_pair(f.z, T);
    auto it = saturations.find(key);
    if (it == saturations.end()) it = saturations.emplace(key, upperSaturation(f, T)).first;
    return it->second;
  };
  for (const Fluid& fluid : fluids)
    for (double T : temperatures) {
      const UpperSaturation& point = saturationOf(fluid.mixture, T);
      if (!point.found || point.P > 800 * bar || point.P < 12 * bar) continue;
      for (const auto& order : orders) {
        Experiment e{std::string(fluid.name) + ", " + number(T) + " K, " + order.first,
                     fluid.mixture, {}, T, {}};
        for (double P : relative(order.second, point.P)) e.stages.push_back({P, 0});
        experiments.push_back(e);
      }
    }
  // Swellings at the feed's pressure 1.05 and 1.2 times its saturation point: gas condensate into
  // the volatile oil and the oil into the gas condensate, and carbon dioxide into the live oil.
  struct Swelling {
    const char* name;
    FluidSpec feed;
    std::vector<double> inj;
  };
  const FluidSpec liveOil = carbonDioxideLiveOil(0.05);
  std::vector<double> carbonDioxide(liveOil.z.size(), 0.0);
  carbonDioxide[0] = 1;
  const Swelling swellings[] = {
      {"gas condensate into the volatile oil", volatileOil(), gasCondensate().z},
      {"volatile oil into the gas condensate", gasCondensate(), volatileOil().z},
      {"carbon dioxide into the live oil", liveOil, carbonDioxide},
      {"an oil of a quarter H2S into the sour gas", sourGas(), nitrogenOil().z},
  };
  const double amounts[] = {0, 0.05, 0.2, 0.5, 1, 2, 5, 20};
  for (const Swelling& w : swellings)
    for (double T : temperatures) {
      const UpperSaturation& point = saturationOf(w.feed, T);
      if (!point.found || point.P > 800 * bar || point.P < 12 * bar) continue;
      for (double factor : {1.05, 1.2}) {
        Experiment e{std::string(w.name) + ", " + number(T) + " K, " + number(factor) + " Psat",
                     w.feed, w.inj, T, {}};
        for (double m : amounts) e.stages.push_back({factor * point.P, m});
        experiments.push_back(e);
      }
    }

  // The checks of every stage the textbook finds single-phase, in stage order.
  std::vector<std::vector<Check>> checks(experiments.size());
  std::vector<std::vector<int>> checked(experiments.size());
  for (std::size_t k = 0; k < experiments.size(); ++k) {
    const Experiment& e = experiments[k];
    for (std::size_t s = 0; s < e.stages.size(); ++s) {
      FluidSpec f = e.fluid;
      f.z = stageFluid(e, e.stages[s]);
      if (unstable(f, e.T, e.stages[s].P)) continue;
      const UpperSaturation& point = saturationOf(f, e.T);
      if (!point.found) continue;
      checks[k].push_back({e.what + ", stage " + std::to_string(s + 1), e.stages[s].P,
                           point.P, gasAt(point, e.stages[s].P)});
      checked[k].push_back(static_cast<int>(s));
    }
  }

  const char* const policies[] = {"", "TEST2 ALWAYS\n", "STAB ON\n"};
  // right[b][i]: build b labelled check i right; -1 when it printed no table.
  std::vector<std::vector<int>> right(programs.size());
  for (std::size_t b = 0; b < programs.size(); ++b) {
    for (const char* policy : policies) {
      std::string policyName;
      if (*policy) policyName.append(" ").append(policy, std::strlen(policy) - 1);
      // One deck per fluid, its experiments one after another.
      std::size_t k = 0;
      while (k < experiments.size()) {
        std::size_t end = k;
        std::string deck = deckOf(experiments[k].fluid) + policy;
        while (end < experiments.size() &&
               experiments[end].fluid.components.size() == experiments[k].fluid.components.size() &&
               experiments[end].fluid.z == experiments[k].fluid.z &&
               experiments[end].inj == experiments[k].inj)
          deck += block(experiments[end++]);
        const mlvtest::TempDir dir;
        dir.write("deck.dat", deck);
        mlvtest::runProgram(programs[b], dir.path(), {"deck.dat", "out.txt"});
        const std::string report = dir.read("out.txt");
        for (std::size_t j = k; j < end; ++j) {
          const Experiment& e = experiments[j];
          const auto labels = printedLabels(report, static_cast<int>(j - k + 1), e.stages.size(),
                                            !e.inj.empty());
          for (std::size_t c = 0; c < checks[j].size(); ++c) {
            const Check& check = checks[j][c];
            int ok = -1;
            if (!labels.empty()) {
              const auto [gas, liquidVolume] = labels[static_cast<std::size_t>(checked[j][c])];
              ok = gas == (check.gas ? 1 : 0) && liquidVolume == (check.gas ? 0 : 1);
            }
            right[b].push_back(ok);
            if (all || ok != 1)
              std::printf("%-5s %s %s%s at %.4f bar, saturation point %.4f bar: %s\n",
                          ok == 1 ? "" : ok == 0 ? "WRONG" : "NONE", programs[b].c_str(),
                          check.what.c_str(), policyName.c_str(),
                          check.P / bar, check.Psat / bar, check.gas ? "gas" : "liquid");
          }
        }
        k = end;
        std::fflush(stdout);
      }
    }
  }
  std::size_t liquids = 0, total = 0;
  for (const auto& list : checks)
    for (const Check& c : list) {
      ++total;
      liquids += !c.gas;
    }
  std::printf("\n%zu experiments, %zu single-phase stages (%zu liquid) under 3 policies\n",
              experiments.size(), total, liquids);
  for (std::size_t b = 0; b < programs.size(); ++b) {
    int good = 0, bad = 0, none = 0, becameRight = 0, becameWrong = 0;
    for (std::size_t i = 0; i < right[b].size(); ++i) {
      good += right[b][i] == 1;
      bad += right[b][i] == 0;
      none += right[b][i] < 0;
      if (b > 0) {
        becameRight += right[0][i] != 1 && right[b][i] == 1;
        becameWrong += right[0][i] == 1 && right[b][i] != 1;
      }
    }
    std::printf("%s: %d right, %d wrong, %d without a table", programs[b].c_str(), good, bad, none);
    if (b > 0) std::printf("; against the first: %d became right, %d became wrong", becameRight,
                           becameWrong);
    std::printf("\n");
  }
  return 0;
}
