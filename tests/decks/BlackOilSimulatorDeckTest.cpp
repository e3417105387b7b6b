// The simulator tables of BLACK& in whole runs: the Eclipse file's fixed lines and its values
// against the .bot report, the tables loaded by OPM Flow (the simulator that reads them) in a
// small deck whose oil in place shows that the columns and units are read as meant, and the
// Sensor file read back by a structural reader.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Expect.h"
#include "support/CondensateFlow.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

// The volatile oil of the example deck: four oils and three gases of a depletion at 220 F,
// through the two-stage train, with the BLACK& block given.
std::string volatileOilDeck(const std::string& block) {
  TempDir source;
  fs::copy_file(testSourceDir() / ".." / "examples" / "black_oil_tables.dat",
                source.path() / "example.dat");
  std::string text = source.read("example.dat");
  const std::size_t black = text.find("\nBLACK\n");
  EXPECT_NE(black, std::string::npos);
  return text.substr(0, black + 1) + "BLACK\n  ID 'Well A-7'\n  COLL OILS\n  PROC TRAIN\n" + block +
         "END\n";
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Equal to the digits the table prints (five significant digits).
bool printedEqual(double table, double exact) {
  return std::fabs(table - exact) <= 6e-5 * std::fabs(exact) + 1e-300;
}

// The .bot rows as (type, pressure, R, B, viscosity, tension): entry rows and their state rows;
// the states take the type of their entry.
struct BotPoint {
  std::string type;
  double pressure, ratio, factor, viscosity, tension;
};
std::vector<BotPoint> botPoints(const std::string& bot) {
  std::vector<BotPoint> out;
  std::string type;
  bool table = false;
  for (const std::string& row : lines(bot)) {
    const std::vector<std::string> f = tabFields(row);
    if (!f.empty() && f[0] == "Mixture") {
      table = true;
      continue;
    }
    if (!table || f.size() < 15) continue;
    if (!f[0].empty()) type = f[1];
    auto number = [&](std::size_t k) { return f[k].empty() ? 0.0 : std::stod(f[k]); };
    const bool gas = type == "DP";
    out.push_back(
        {type, number(5), number(gas ? 13 : 10), number(gas ? 14 : 11), number(8), number(9)});
  }
  return out;
}

struct UnitCase {
  const char* system;
  const char* pressures;  // in the table's pressure unit, so that the .bot pressures are too
  const char* pvtw;
  const char* rock;
  const char* unitLine;
  const char* rsUnit;
  // 70 bar and 70 atm lie next to the gas collected at 1000 psia: the PVTG record there starts
  // with that gas, and the warning says so.
  const char* pressureOffTheGases;
};
const UnitCase unitCases[] = {
    {"METRIC", "  PRES bar 70 200 350\n", " 200 1.0 4.5e-5 0.5 0 /", " 200 0 /",
     "--    sm3/stm3         bar        rm3/stm3         cp", "sm3/stm3",
     "The PVTG record at 70 bar has no gas saturated at its pressure:\n"
     "its first gas, saturated at 68.9476 bar, stands in for it in a simulator."},
    {"FIELD", "  PRES psia 1000 3000 5000\n", " 3000 1.0 3e-6 0.5 0 /", " 3000 0 /",
     "--    Mscf/stb        psia         rb/stb          cp", "Mscf/stb", nullptr},
};

// ---------------------------------------------------------------------------------------------

const UnitCase labCase = {"LAB",
                          "  PRES atm 70 200 350\n",
                          "",
                          "",
                          "--    sm3/stm3         atm        rm3/stm3         cp",
                          "sm3/stm3",
                          "The PVTG record at 70 atm has no gas saturated at its pressure:\n"
                          "its first gas, saturated at 68.046 atm, stands in for it in a "
                          "simulator."};

TEST(EclipseDeck, FixedLinesAndEveryValueFromTheReport) {
  for (const UnitCase& c : {unitCases[0], unitCases[1], labCase}) {
    SCOPED_TRACE(c.system);
    TempDir dir;
    const DeckRun run(
        dir,
        volatileOilDeck(std::string("  UNITS ") + c.system + "\n" + c.pressures + "  ECLIPSE\n"),
        "case.out");
    ASSERT_EQ(run.status, 0) << run.report;
    EXPECT_NE(run.report.find(noteLine("Now opening Eclipse file \"case.ecl\".")),
              std::string::npos)
        << run.report;
    const std::vector<std::string> ecl = lines(dir.read("case.ecl"));
    const std::vector<std::string> head(ecl.begin(), ecl.begin() + 22);
    const std::string headerRuler = "--" + std::string(78, '-');
    const std::string tableRuler = "--" + std::string(60, '-');
    const std::string columnRuler = "--  ------------  ------------  ------------  ------------";
    const std::string system = c.system;
    const std::string density = system == "METRIC"  ? "kg/m3"
                                : system == "FIELD" ? "lbm/ft3"
                                                    : "g/cm3";
    EXPECT_EQ(head,
              (std::vector<std::string>{headerRuler,
                                        "-- Eclipse Black Oil PVT Table 1",
                                        headerRuler,
                                        "-- BOT File  : \"case.bot\"",
                                        "-- Collector :  OILS",
                                        "-- Process   :  TRAIN",
                                        "-- Reservoir Characterization   : \"OIL\"",
                                        "-- Surface Oil Characterization : \"OIL\"",
                                        "-- Surface Gas Characterization : \"OIL\"",
                                        headerRuler,
                                        "",
                                        std::string(c.system) + " -- units",
                                        "",
                                        "DENSITY of surface oil, water, and gas (" + density + ")",
                                        ecl[14],
                                        "",
                                        tableRuler,
                                        "PVTO" + std::string(17, ' ') + "Oil Phase Properties",
                                        tableRuler,
                                        "--       Rs         Pressure         Bo         Viscosity",
                                        c.unitLine,
                                        columnRuler}));
    const std::string tail = "  /  optimized to fit reservoir densities";
    ASSERT_GE(ecl[14].size(), tail.size());
    EXPECT_EQ(ecl[14].substr(ecl[14].size() - tail.size()), tail);
    EXPECT_EQ(ecl.back(), "/");
    if (c.pressureOffTheGases) {
      EXPECT_NE(run.report.find(bannerLine("WARNING: Uncertain results from Eclipse black oil "
                                           "tables",
                                           '#') +
                                "Problem for keyword \"BLACK\" (line 90, column 1, file "
                                "\"deck.dat\").\n" +
                                c.pressureOffTheGases + "\n\n"),
                std::string::npos)
          << run.report;
    }
    EXPECT_EQ(count(run.report, "\n######  "), c.pressureOffTheGases ? 2 : 0) << run.report;

    // Every number of both tables is the report's value of the same entry or state.
    const std::vector<BotPoint> bot = botPoints(dir.read("case.bot"));
    const std::vector<std::vector<double>> pvto = eclipseRows(eclipseTable(ecl, "PVTO"));
    const std::vector<std::vector<double>> pvtg = eclipseRows(eclipseTable(ecl, "PVTG"));
    EXPECT_GE(pvto.size(), 12u);
    EXPECT_GE(pvtg.size(), 12u);
    // The report leaves out the one state that ends the first run of the leanest gas (mark 1);
    // every other row has its report row, and a row found by its keys has all four values.
    auto matched = [&](const std::vector<double>& row, const char* type, bool gas) {
      for (const BotPoint& p : bot) {
        const double key1 = gas ? p.pressure : p.ratio, key2 = gas ? p.ratio : p.pressure;
        if (p.type != type || !printedEqual(row[0], key1) || !printedEqual(row[1], key2)) continue;
        EXPECT_TRUE(printedEqual(row[2], p.factor)) << row[2] << " " << p.factor;
        EXPECT_TRUE(printedEqual(row[3], p.viscosity)) << row[3] << " " << p.viscosity;
        return true;
      }
      return false;
    };
    for (const std::vector<double>& row : pvto) {
      ASSERT_EQ(row.size(), 4u);
      EXPECT_TRUE(matched(row, "BP", false)) << row[0] << " " << row[1];
    }
    int unreported = 0;
    for (const std::vector<double>& row : pvtg) {
      ASSERT_EQ(row.size(), 4u);
      if (!matched(row, "DP", true)) ++unreported;
    }
    EXPECT_LE(unreported, 1);
    for (const std::string& line : ecl) {
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      EXPECT_EQ(line.find("inf"), std::string::npos) << line;
      EXPECT_EQ(line.find("e+308"), std::string::npos) << line;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OPM Flow reads the tables

std::string flowDeck(const UnitCase& c, const std::string& table,
                     const std::vector<std::string>& node) {
  return std::string(
             "RUNSPEC\nTITLE\nBLACK OIL TABLE CHECK\nDIMENS\n3 1 1 /\n"
             "OIL\nWATER\nGAS\nDISGAS\nVAPOIL\n") +
         c.system +
         "\nTABDIMS\n1 1 30 30 1 30 /\nSTART\n1 'JAN' 2020 /\n"
         "GRID\nDX\n3*1000 /\nDY\n3*1000 /\nDZ\n3*50 /\nTOPS\n3*2000 /\nPORO\n3*0.2 /\n"
         "PERMX\n3*100 /\nPERMY\n3*100 /\nPERMZ\n3*100 /\n"
         "PROPS\nPVTW\n" +
         c.pvtw + "\nROCK\n" + c.rock +
         "\nSWOF\n 0.2 0 1 0\n 1.0 1 0 0 /\nSGOF\n 0 0 1 0\n 0.8 1 0 0 /\n"
         "INCLUDE\n '" +
         table +
         "' /\n"
         "SOLUTION\nPRESSURE\n3*" +
         node[1] + " /\nSWAT\n3*0.2 /\nSGAS\n3*0 /\nRS\n3*" + node[0] +
         " /\nRV\n3*0 /\nSCHEDULE\nTSTEP\n1 /\nEND\n";
}

double numberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return NAN;
  std::istringstream in(text.substr(at + key.size()));
  double v = NAN;
  in >> v;
  return v;
}

// The example deck as it stands, which asks for Eclipse tables in field units, and the tables
// of both unit systems.
TEST(EclipseDeck, OpmFlowLoadsTheTablesAndFindsTheOilInPlace) {
  ASSERT_TRUE(flowInstalled()) << "OPM Flow (Debian's libopm-simulators-bin) is needed";
  TempDir source;
  fs::copy_file(testSourceDir() / ".." / "examples" / "black_oil_tables.dat",
                source.path() / "example.dat");
  struct Case {
    const char* name;
    const UnitCase& units;
    std::string deck;
  };
  const Case cases[] = {
      {"the example", unitCases[1], source.read("example.dat")},
      {"METRIC", unitCases[0],
       volatileOilDeck("  UNITS METRIC\n" + std::string(unitCases[0].pressures) + "  ECLIPSE\n")},
      {"FIELD", unitCases[1],
       volatileOilDeck("  UNITS FIELD\n" + std::string(unitCases[1].pressures) + "  ECLIPSE\n")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const UnitCase& c = k.units;
    TempDir dir;
    const DeckRun run(dir, k.deck, "TABLE.OUT");
    ASSERT_EQ(run.status, 0) << run.report;
    const std::vector<std::string> ecl = lines(dir.read("TABLE.ECL"));
    // The saturated node of the first PVTO record, as printed.
    const std::vector<std::string> pvto = eclipseTable(ecl, "PVTO");
    ASSERT_GE(pvto.size(), 6u);
    std::istringstream first(pvto[5]);
    std::vector<std::string> node(4);
    for (std::string& word : node) first >> word;
    const double bo = std::stod(node[2]);

    dir.write("CHECK.DATA", flowDeck(c, "TABLE.ECL", node));
    const RunResult flow = runTool(dir.path(), {"flow", "CHECK.DATA"});
    ASSERT_EQ(flow.status, 0) << flow.out << flow.err;
    const std::string prt = dir.read("CHECK.PRT");
    EXPECT_TRUE(std::regex_search(prt, std::regex("\nErrors +0\n"))) << prt;
    EXPECT_TRUE(std::regex_search(prt, std::regex("\nWarnings +1\n"))) << prt;
    EXPECT_NE(prt.find(std::string("The keyword '") + c.system +
                       "' is located in the 'PROPS' section where it is invalid"),
              std::string::npos);
    const double poreVolume = numberAfter(prt, "PORV =");
    const double oilInPlace = numberAfter(prt, ":Currently   in place    :");
    ASSERT_GT(poreVolume, 0) << prt;
    EXPECT_NEAR(oilInPlace / (poreVolume * 0.8 / bo), 1.0, 1e-4) << prt;
  }
}

// A pressure next to a collected one (2501 psia beside the oil and gas collected at 2500; 4500
// psia beside the condensate's stage at 310 bar, 4496.2 psia): an oil's Bo at the two prints
// alike, which OPM Flow refuses ("Incorrect ordering of values in column: BO"). Only one of the
// two lines is written, and the tables load.
TEST(EclipseDeck, OpmFlowLoadsTablesThatListAPressureNextToACollectedOne) {
  ASSERT_TRUE(flowInstalled()) << "OPM Flow (Debian's libopm-simulators-bin) is needed";
  const std::pair<const char*, std::string> cases[] = {
      {"a volatile oil at 2501 psia",
       volatileOilDeck("  UNITS FIELD\n  PRES psia 1000 2501 3000 5000\n  ECLIPSE\n")},
      {"a rich condensate at 4500 psia",
       richCondensateDeck("  UNITS FIELD\n  PRES psia 4500\n  ECLIPSE\n")},
  };
  for (const auto& [name, deck] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    const DeckRun run(dir, deck, "TABLE.OUT");
    ASSERT_EQ(run.status, 0) << run.report;
    const std::vector<std::string> ecl = lines(dir.read("TABLE.ECL"));
    const std::vector<std::string> pvto = eclipseTable(ecl, "PVTO");
    // Within a record the printed pressures rise and the printed Bo fall.
    const std::vector<std::vector<double>> rows = eclipseRows(pvto);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      if (rows[k][0] != rows[k - 1][0]) continue;
      EXPECT_GT(rows[k][1], rows[k - 1][1]) << rows[k][0];
      EXPECT_LT(rows[k][2], rows[k - 1][2]) << rows[k][0] << " " << rows[k][1];
    }
    ASSERT_GE(pvto.size(), 6u);
    std::istringstream first(pvto[5]);
    std::vector<std::string> node(4);
    for (std::string& word : node) first >> word;
    dir.write("CHECK.DATA", flowDeck(unitCases[1], "TABLE.ECL", node));
    const RunResult flow = runTool(dir.path(), {"flow", "CHECK.DATA"});
    EXPECT_EQ(flow.status, 0) << flow.out << flow.err;
    EXPECT_TRUE(std::regex_search(dir.read("CHECK.PRT"), std::regex("\nErrors +0\n")));
  }
}

// The pressure a warning names where the extrapolated 1/Bo reaches 0, as printed: the hand value
// in six digits, its last one rounded down where rounding would go above it. "?" when the warning
// names none, or another.
std::string namedAtOrBelow(const std::string& report, double hand) {
  std::smatch named;
  if (!std::regex_search(report, named, std::regex("reaches 0 at ([0-9.]+) "))) return "?";
  const std::string text = named[1];
  const double value = std::stod(text);
  const double digit = std::pow(10.0, std::floor(std::log10(hand)) - 5);
  return value <= hand && value > hand - 1.01 * digit ? text : std::string("?").append(text);
}

// The gas-condensate example's tables in OPM Flow, on a gas reservoir at 300 bar, above the
// dew point and within the pressures the tables cover, depleted below the dew point: no error
// and no failed step. The hand value of the gas in place is the hydrocarbon pore volume over
// the table's own Bg at 300 bar (the PVTG record there, so no interpolation), and the oil
// vaporised in it is the gas times the table's Rv.
TEST(EclipseDeck, OpmFlowRunsTheCondensateExampleFromAboveItsDewPoint) {
  ASSERT_TRUE(flowInstalled()) << "OPM Flow (Debian's libopm-simulators-bin) is needed";
  TempDir dir;
  fs::copy_file(testSourceDir() / ".." / "examples" / "gas_condensate_tables.dat",
                dir.path() / "gas.dat");
  const RunResult run = runMarlovent(dir.path(), {"gas.dat", "TABLE.OUT"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The dew point: the highest saturation pressure of the gases in the report.
  double dewBar = 0;
  for (const std::string& row : lines(dir.read("TABLE.BOT"))) {
    const std::vector<std::string> f = tabFields(row);
    if (f.size() > 5 && f[1] == "DP") dewBar = std::max(dewBar, std::stod(f[5]));
  }
  const std::vector<std::string> pvtg = eclipseTable(lines(dir.read("TABLE.ECL")), "PVTG");
  std::string rv, bg;
  for (const std::string& line : pvtg) {
    std::istringstream in(line);
    std::string p;
    if (in >> p && p == "3.0000e+02") in >> rv >> bg;
  }
  ASSERT_FALSE(bg.empty()) << "no PVTG record at 300 bar";
  EXPECT_GT(300, dewBar * 1.05);

  dir.write("GAS.DATA", gasReservoirDeck("TABLE.ECL", "300", rv));
  const RunResult flow = runTool(dir.path(), {"flow", "GAS.DATA"});
  ASSERT_EQ(flow.status, 0) << flow.out << flow.err;
  const std::string prt = dir.read("GAS.PRT");
  EXPECT_TRUE(std::regex_search(prt, std::regex("\nErrors +0\n"))) << prt;
  for (const char* step : {"Overall Linearizations: ", "Overall Newton Iterations: "})
    EXPECT_TRUE(std::regex_search(flow.out, std::regex(std::string(step) +
                                                       " *[0-9]+ +\\(Failed: +0;")))
        << flow.out;
  EXPECT_EQ(flow.out.find("chopped"), std::string::npos) << flow.out;

  // The in-place rows: liquid oil, vaporised oil, total oil, water, free gas, dissolved gas,
  // total gas.
  std::vector<std::vector<double>> inPlace;
  for (const std::string& line : lines(prt)) {
    const std::string key = ":Currently   in place    :";
    if (line.rfind(key, 0) != 0) continue;
    std::string numbers = line.substr(key.size());
    std::replace(numbers.begin(), numbers.end(), ':', ' ');
    inPlace.push_back(numbersOf(numbers));
  }
  ASSERT_GE(inPlace.size(), 2u) << prt;
  ASSERT_EQ(inPlace.front().size(), 7u);
  const double hydrocarbonPoreVolume = numberAfter(prt, "PORV =") * 0.8;
  const double handGas = hydrocarbonPoreVolume / std::stod(bg);
  const double gas = inPlace.front()[6];
  std::cout << "gas in place " << gas << " sm3, by hand " << handGas << " sm3 ("
            << 100 * (gas / handGas - 1) << " %)\n";
  EXPECT_NEAR(gas / handGas, 1, 0.005);
  EXPECT_EQ(inPlace.front()[0], 0);
  EXPECT_NEAR(inPlace.front()[1] / gas / std::stod(rv), 1, 1e-4);
  // Depleted below the dew point: liquid has dropped out.
  EXPECT_LT(numberAfter(prt.substr(prt.rfind("PAV  =")), "PAV  ="), dewBar);
  EXPECT_GT(inPlace.back()[0], 0);
}

// The rich condensate with pressures listed to 400 bar. The PVTG records at 200 and 300 bar
// start with the gases collected at 190 and 280 bar. The oils end at 310 bar, just below the
// dew point; above it a simulator extrapolates Rs along the last two, and where Rs times the
// saturated Rv reaches 1 oil and gas are alike. The pressures where the product is 0.75 (the
// one named first) and 1 are found here again from the printed tables. In OPM Flow a gas
// reservoir of 10 x 10 x 2 cells kept below the first runs through, initialised with the same
// pressure everywhere or in gravity equilibrium; initialised at the second, its solver stops
// converging once its well has produced for some days (CondensateFlowSweep, run by hand, finds
// such failures from a product of about 0.9 on, in larger and smaller reservoirs).
TEST(EclipseDeck, ARichCondensateWarnsOfRecordsASimulatorCannotUse) {
  ASSERT_TRUE(flowInstalled()) << "OPM Flow (Debian's libopm-simulators-bin) is needed";
  TempDir dir;
  const DeckRun run(dir, richCondensateDeck("  PRES bar 100 200 300 400\n  ECLIPSE\n"),
                    "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> ecl = lines(dir.read("case.ecl"));
  const SaturatedProduct product(ecl);
  EXPECT_EQ(product.lastOilPressure(), 310);
  const double covered = product.reaching(0.75, 400), alike = product.reaching(1, 400);
  std::ostringstream from, one;
  from << covered;
  one << alike;
  const std::string zeroText = namedAtOrBelow(run.report, product.inverseBoFallenTo(0));
  EXPECT_NE(
      run.report.find(
          bannerLine("WARNING: Uncertain results from Eclipse black oil tables", '#') +
          "Problem for keyword \"BLACK\" (line 54, column 1, file \"deck.dat\").\n"
          "The PVTG record at 200 bar has no gas saturated at its pressure:\n"
          "its first gas, saturated at 190 bar, stands in for it in a simulator.\n"
          "The PVTG record at 300 bar has no gas saturated at its pressure:\n"
          "its first gas, saturated at 280 bar, stands in for it in a simulator.\n"
          "The PVTO table no longer covers the PVTG table from " +
          from.str() +
          " bar:\n"
          "a simulator extrapolates Rs above the last saturated oil (310 bar); that Rs\n"
          "times the saturated gas's Rv is 0.75 at " +
          from.str() + " bar and 1 at " + one.str() +
          " bar,\n"
          "where oil and gas are alike; OPM Flow runs may fail from about 0.9.\n"
          "The oil's 1/Bo, extrapolated along the last two, reaches 0 at " +
          zeroText +
          " bar,\n"
          "where OPM Flow's solver fails as soon as a gas cell's pressure passes it.\n\n"),
      std::string::npos)
      << from.str() << " " << one.str() << run.report;

  // Above the dew point every PVTG record holds the reservoir gas first.
  std::ostringstream rv;
  rv << product.topRv();
  ASSERT_GT(covered, 313.77);
  struct Case {
    const char* name;
    double pressure;
    bool equilibrium;
    bool runs;
  };
  // In equilibrium the pressure is set at the top, and the gas below adds 0.6 bar.
  const Case cases[] = {{"BELOW", std::floor(covered), false, true},
                        {"EQUILIBRIUM", std::floor(covered) - 1, true, true},
                        {"ALIKE", alike, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream pressure;
    pressure << std::setprecision(8) << c.pressure;
    const FlowRun flow = runFlow(dir, c.name,
                                 gasReservoirDeck("case.ecl", pressure.str(), rv.str(), 10,
                                                  c.equilibrium));
    if (c.runs) {
      EXPECT_TRUE(flow.clean) << flow.output;
      continue;
    }
    EXPECT_FALSE(flow.completed) << flow.output;
    // Not at once: the well produced through a step of its own first (it opens at day 1).
    EXPECT_GT(flow.troubleDay, 1) << flow.output;
    EXPECT_TRUE(flow.output.find("Solver failed to converge") != std::string::npos ||
                flow.output.find("Infinite primary variable") != std::string::npos)
        << flow.output;
  }
}

// Three gas condensates in both unit systems; above the last oil a simulator extrapolates the
// saturated oil's Rs and 1/Bo along the last two. Where that 1/Bo reaches 0 (by hand from the
// printed lines) OPM Flow's solver fails at its first step, the well still shut; the CO2-rich
// one's 1/Bo reaches 0 before Rs x Rv reaches 0.75, so its warning starts where the 1/Bo has
// fallen to a tenth of the last oil's. In a small gas reservoir, kept thin where the gas column
// itself would add to the pressure, Flow runs from the pressure the warning starts at and just
// below the one it names for 1/Bo, and fails just above.
TEST(EclipseDeck, TheUncoveredWarningNamesWhereOpmFlowRunsAndWhereItFails) {
  ASSERT_TRUE(flowInstalled()) << "OPM Flow (Debian's libopm-simulators-bin) is needed";
  const Condensate nitrogen{"0.04 0.03 0.70 0.07 0.045 0.01 0.015 0.007 0.008 0.025 0.05",
                            "165.0",
                            "0.80",
                            "110",
                            {"280", "250", "220", "190", "160", "130", "100", "70", "40", "20"}};
  const Condensate carbonDioxide{
      "0.005 0.10 0.70 0.08 0.045 0.01 0.012 0.005 0.005 0.008 0.03",
      "220.0",
      "0.84",
      "90",
      {"325", "300", "270", "240", "210", "180", "150", "120", "90", "60", "30"}};
  const Condensate heavy{"0.005 0.025 0.62 0.09 0.07 0.015 0.025 0.012 0.013 0.03 0.095",
                         "150.0",
                         "0.79",
                         "150",
                         {"225", "200", "175", "150", "125", "100", "75", "50", "25"}};
  struct Case {
    const char* name;
    const Condensate& fluid;
    bool field;
    bool thinOilFirst;
  };
  const Case cases[] = {{"4 % N2, 3 % CO2, 5 % C7+ of MW 165, METRIC", nitrogen, false, false},
                        {"10 % CO2, 3 % C7+ of MW 220, METRIC", carbonDioxide, false, true},
                        {"10 % CO2, 3 % C7+ of MW 220, FIELD", carbonDioxide, true, true},
                        {"9.5 % C7+ of MW 150, FIELD", heavy, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string block = c.field ? "  UNITS FIELD\n  PRES psia 5000 5500 6000 6500 7000\n"
                                      : "  UNITS METRIC\n  PRES bar 350 400 450 500\n";
    const DeckRun run(dir, condensateTablesDeck(c.fluid, block + "  ECLIPSE\n"), "case.out");
    ASSERT_EQ(run.status, 0) << run.report;
    const std::vector<std::string> ecl = lines(dir.read("case.ecl"));
    const SaturatedProduct product(ecl);
    const double top = eclipseRows(eclipseTable(ecl, "PVTG")).back()[0];
    const double noDensity = product.inverseBoFallenTo(0), thin = product.inverseBoFallenTo(0.1);
    const double covered = product.reaching(0.75, top);
    ASSERT_LT(noDensity, top);
    EXPECT_EQ(thin < covered, c.thinOilFirst) << thin << " " << covered;

    std::smatch from;
    ASSERT_TRUE(std::regex_search(run.report, from,
                                  std::regex("covers the PVTG table from ([0-9.]+) (bar|psia):")))
        << run.report;
    const double warned = std::stod(from[1]);
    EXPECT_NEAR(warned / std::min(thin, covered), 1, 1e-5) << run.report;
    const std::string named = namedAtOrBelow(run.report, noDensity);
    ASSERT_NE(named[0], '?') << noDensity << "\n" << run.report;
    const std::string unit = from[2], zero = named + " " + unit;
    const std::string failing =
        c.thinOilFirst
            ? from[1].str() + " " + unit + " and reaches 0 at " + zero +
                  ", where OPM Flow's solver fails\nas soon as a gas cell's pressure passes it."
            : "reaches 0 at " + zero +
                  ",\nwhere OPM Flow's solver fails as soon as a gas cell's pressure passes it.";
    EXPECT_NE(run.report.find(failing), std::string::npos) << failing << "\n" << run.report;

    std::string rv;
    {
      std::ostringstream text;
      text << product.topRv();
      rv = text.str();
    }
    struct FlowCase {
      const char* name;
      double pressure;
      const char* layer;  // [m or ft]
      bool runs;
    };
    const double p0 = std::stod(named);
    const FlowCase flows[] = {{"WARNED", warned, nullptr, true},
                              {"BELOW", p0 * 0.999, c.field ? "3" : "1", true},
                              {"ABOVE", p0 * 1.001, c.field ? "3" : "1", false}};
    for (const FlowCase& f : flows) {
      SCOPED_TRACE(f.name);
      std::ostringstream pressure;
      pressure << std::setprecision(8) << f.pressure;
      GasReservoir reservoir;
      reservoir.n = 2;
      reservoir.field = c.field;
      reservoir.layer = f.layer;
      reservoir.months = 3;
      const FlowRun flow =
          runFlow(dir, f.name, gasReservoirDeck("case.ecl", pressure.str(), rv, reservoir));
      if (f.runs) {
        EXPECT_TRUE(flow.clean) << flow.output;
        continue;
      }
      EXPECT_FALSE(flow.completed) << flow.output;
      EXPECT_EQ(flow.troubleDay, 0) << flow.output;
      EXPECT_NE(flow.output.find("Solver failed to converge"), std::string::npos) << flow.output;
    }
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Sensor: no simulator here, so a reader of the file's structure.

TEST(SensorDeck, TheFileReadsBackInFieldUnitsWhateverTheCommandChose) {
  TempDir dir;
  const DeckRun run(dir, volatileOilDeck("  UNITS METRIC\n  PRES bar 70 200 350\n  SENSOR\n"),
                    "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("Uncertain results from Sensor black oil tables"), std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find("A collected oil was ignored because of no corresponding gas at "
                            "194.042 bar.\nThe oil property tables might not be as intended."),
            std::string::npos)
      << run.report;
  const std::vector<std::string> ssr = lines(dir.read("case.ssr"));
  ASSERT_GE(ssr.size(), 20u);
  EXPECT_EQ(ssr[1], "c  Sensor Black Oil PVT Table 1");
  EXPECT_EQ(ssr[3], "c  BOT File  : \"case.bot\"");
  EXPECT_EQ(ssr[11], "PVTBO 1");

  // DENSITY: the fitted densities of the report, in lbm/ft3.
  const std::string bot = dir.read("case.bot");
  auto botDensity = [&](const std::string& key) {
    const std::size_t at = bot.find(key);
    return at == std::string::npos ? NAN : std::stod(bot.substr(at + key.size()));
  };
  const double lbmPerFt3 = 0.45359237 / std::pow(0.3048, 3);  // kg/m3 per lbm/ft3
  std::istringstream density(ssr[15]);
  std::string word;
  double oil = 0, gas = 0;
  density >> word >> oil >> gas;
  EXPECT_EQ(word, "DENSITY");
  EXPECT_NEAR(oil * lbmPerFt3 / botDensity("Surface Oil Density, Optimized:\t"), 1, 1e-5);
  EXPECT_NEAR(gas * lbmPerFt3 / botDensity("Surface Gas Density, Optimized:\t"), 1, 1e-5);
  const std::string tail = " 0 0 ! optimized to fit reservoir densities";
  EXPECT_EQ(ssr[15].substr(ssr[15].size() - tail.size()), tail);

  // PRESSURES <pairs> <count>, then count pressures; the saturated table has a row a pair.
  std::size_t k = 16;
  while (k < ssr.size() && ssr[k].rfind("PRESSURES", 0) != 0) ++k;
  ASSERT_LT(k, ssr.size());
  std::istringstream head(ssr[k]);
  std::size_t pairs = 0, count = 0;
  head >> word >> pairs >> count;
  // The example's oils and gases collected at the five pressures from 2500 down to 500 psia.
  EXPECT_EQ(pairs, 5u);
  EXPECT_EQ(ssr[k].substr(ssr[k].find(" !")), " ! (psia)");
  std::vector<double> pressures;
  for (std::size_t n = 0; n < count; ++n) pressures.push_back(std::stod(ssr[k + 1 + n]));
  EXPECT_EQ(ssr[k + 1 + count], "");
  EXPECT_TRUE(std::is_sorted(pressures.begin(), pressures.end()));
  // 350 bar as the last table pressure, in psia.
  EXPECT_NEAR(pressures.back(), 350 * 14.503773773, 0.5);
  const std::vector<std::string> expected = {
      "c " + std::string(58, '-'),
      "c" + std::string(17, ' ') + "Saturated Phase Properties",
      "c " + std::string(58, '-'),
      "        PSAT           RS            SRS           IFT",
      "c       psia         scf/stb      stb/MMscf      dyn/cm",
      "c   ------------  ------------  ------------  ------------"};
  ASSERT_GE(ssr.size(), k + 2 + count + expected.size() + pairs);
  EXPECT_EQ(std::vector<std::string>(ssr.begin() + k + 2 + count,
                                     ssr.begin() + k + 2 + count + expected.size()),
            expected);
  // Each pair's pressure is a table pressure, and its Rs (in scf/stb) and its tension (dyn/cm,
  // the report's mN/m) are the report's; the parachors of the example make every tension real.
  const std::vector<BotPoint> points = botPoints(bot);
  for (std::size_t n = 0; n < pairs; ++n) {
    const std::vector<double> row = numbersOf(ssr[k + 2 + count + expected.size() + n]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_TRUE(printedEqual(row[0], pressures[n]));
    EXPECT_GT(row[3], 0.1) << row[0];
    bool found = false;
    for (const BotPoint& p : points)
      found = found || (p.type == "BP" && printedEqual(row[0], p.pressure * 14.503773773) &&
                        printedEqual(row[1], p.ratio * 5.614583333333333) &&
                        printedEqual(row[3], p.tension));
    EXPECT_TRUE(found) << row[0] << " " << row[1] << " " << row[3];
  }
  for (const std::string& line : ssr) EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  // The file ends with the last gas row.
  EXPECT_EQ(numbersOf(ssr.back()).size(), 3u) << ssr.back();
}

}  // namespace

namespace {

TEST(EclipseDeck, FilesThatCannotBeOpened) {
  const std::string block = "  UNITS FIELD\n  PRES psia 1000 3000 5000\n  ECLIPSE\n  SENSOR\n";
  {
    SCOPED_TRACE("no report file: the header says so");
    TempDir dir;
    fs::create_directory(dir.path() / "case.bot");
    const DeckRun run(dir, volatileOilDeck(block), "case.out");
    EXPECT_EQ(run.status, 1) << run.report;
    const std::vector<std::string> ecl = lines(dir.read("case.ecl"));
    ASSERT_GE(ecl.size(), 4u);
    EXPECT_EQ(ecl[3], "-- BOT File  : none (the black oil table file could not be opened)");
    EXPECT_EQ(lines(dir.read("case.ssr"))[3],
              "c  BOT File  : none (the black oil table file could not be opened)");
  }
  {
    SCOPED_TRACE("no Eclipse file: each table tries again, the Sensor tables go on");
    TempDir dir;
    fs::create_directory(dir.path() / "case.ecl");
    std::string deck = volatileOilDeck(block);
    deck += deck.substr(deck.rfind("BLACK\n"));
    const DeckRun run(dir, deck, "case.out");
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_EQ(count(run.report, "WARNING: Could not open Eclipse file \"case.ecl\""), 2)
        << run.report;
    EXPECT_EQ(count(run.report, noteLine("Now opening Sensor file \"case.ssr\".")), 1);
    const std::string ssr = dir.read("case.ssr");
    EXPECT_NE(ssr.find("\nPVTBO 2\n"), std::string::npos);
    // One blank line between the two table sets.
    const std::string second =
        "\nc " + std::string(78, '-') + "\nc  Sensor Black Oil PVT Table 2\n";
    EXPECT_NE(ssr.find("\n" + second), std::string::npos);
    EXPECT_EQ(ssr.find("\n\n" + second), std::string::npos);
  }
}

// The files of the run that begin with prefix ("case.ecl.part-"), the temporary files that
// stand beside a name while the run writes it.
std::vector<fs::path> filesStarting(const TempDir& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

const char* const sideFiles[] = {"case.out", "case.bot", "case.ecl", "case.ssr"};

// A run killed after its tables were written leaves every earlier file of those names as it was:
// the tables stand beside them under temporary names. A run that ends puts them in place,
// with the permissions of the files they replace, and leaves nothing else behind.
TEST(SimulatorFiles, AreWholeUnderTheirNamesOrNotThere) {
  const std::string tables = volatileOilDeck("  ECLIPSE\n  SENSOR\n");
  std::string longer = tables;
  for (int i = 0; i < 20000; ++i)
    longer += i % 2 == 0 ? "FLASH 220 F 3000 psia\n" : "FLASH 220 F 1000 psia\n";
  {
    SCOPED_TRACE("killed while it calculates after the tables");
    TempDir dir;
    dir.write("deck.dat", longer);
    for (const char* name : sideFiles) dir.write(name, "an old file\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(126);
      execProgram(binaryPath(), {"deck.dat", "case.out"});
    }
    // The Sensor tables are written last; once they are in their file, the run is stopped.
    bool written = false, ended = false;
    for (int wait = 0; wait < 12000 && !written && !ended; ++wait) {
      for (const fs::path& part : filesStarting(dir, "case.ssr.part-")) {
        std::error_code gone;
        const auto size = fs::file_size(part, gone);
        written = written || (!gone && size > 0);
      }
      int status = 0;
      ended = !written && waitpid(pid, &status, WNOHANG) == pid;
      if (!written && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(written) << "the run ended before its Sensor tables were seen";
    for (const char* name : sideFiles) EXPECT_EQ(dir.read(name), "an old file\n") << name;
    const std::pair<const char*, const char*> beside[] = {
        {"case.bot.part-", "Black Oil Table 1: Well A-7\n"},
        {"case.ecl.part-", "-- Eclipse Black Oil PVT Table 1\n"},
        {"case.ssr.part-", "c  Sensor Black Oil PVT Table 1\n"}};
    for (const auto& [prefix, title] : beside) {
      const std::vector<fs::path> parts = filesStarting(dir, prefix);
      ASSERT_EQ(parts.size(), 1u) << prefix;
      EXPECT_NE(dir.read(parts[0].filename().string()).find(title), std::string::npos) << prefix;
    }
  }
  {
    SCOPED_TRACE("a run that ends");
    TempDir dir;
    dir.write("deck.dat", tables);
    for (const char* name : sideFiles) {
      dir.write(name, "an old file\n");
      fs::permissions(dir.path() / name, fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read);
    }
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", "case.out"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.read("case.ecl").find("-- Eclipse Black Oil PVT Table 1\n"), std::string::npos);
    EXPECT_NE(dir.read("case.ssr").find("c  Sensor Black Oil PVT Table 1\n"), std::string::npos);
    EXPECT_NE(dir.read("case.bot").find("Black Oil Table 1: Well A-7\n"), std::string::npos);
    for (const char* name : sideFiles)
      EXPECT_EQ(fs::status(dir.path() / name).permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
          << name;
    EXPECT_TRUE(filesStarting(dir, "case.").size() == 4u);
  }
}

// A table file that cannot be finished fails the run as the report does: one that cannot be
// written, and one whose name is a file the run read, which stays as it was while the tables
// are kept beside it.
TEST(SimulatorFiles, ThatCannotBeFinishedAreFatal) {
  struct Case {
    const char* name;
    const char* kind;
    bool read;  // else a link to a device that is always full
  };
  const Case cases[] = {{"case.bot", "black oil table file", true},
                        {"case.ecl", "Eclipse file", true},
                        {"case.ssr", "Sensor file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string deck = volatileOilDeck("  ECLIPSE\n  SENSOR\n");
    if (c.read) {
      dir.write(c.name, "! read by the run\n");
      deck = "INCL " + std::string(c.name) + "\n" + deck;
    } else {
      fs::create_symlink("/dev/full", dir.path() / c.name);
    }
    dir.write("deck.dat", deck);
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", "case.out"});
    EXPECT_EQ(run.status, 1);
    std::string box;
    if (c.read) {
      const std::vector<fs::path> kept = filesStarting(dir, std::string(c.name) + ".part-");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(dir.read(c.name), "! read by the run\n");
      box = bannerLine("FATAL ERROR", '#') + "The " + c.kind + " may not replace file \"" +
            c.name + "\": the run read it.\nThe " + c.kind + " is kept in file \"" +
            kept[0].string() + "\".\n";
    } else {
      box = bannerLine("FATAL ERROR: Could not write file \"" + std::string(c.name) + "\"", '#') +
            "The " + c.kind + " is incomplete.\n";
    }
    EXPECT_NE(run.err.find(box + "\n" +
                           bannerLine("Execution terminating due to a fatal error", '#')),
              std::string::npos)
        << run.err;
    // The other files are in place, whole.
    EXPECT_NE(dir.read("case.out").find("Execution terminating due to a fatal error"),
              std::string::npos);
  }
}

}  // namespace
