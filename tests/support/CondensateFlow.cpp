/*
 * Builds the text decks these tests run and reads back the PVTO and PVTG tables such runs produce.
 * numbersOf, eclipseTable and eclipseRows narrow a table file step by step to numeric rows.
 * saturatedLines reduces those rows to one (pressure, ratio) point per record, and
 * SaturatedProduct combines the points into Rs times Rv along pressure. The deck builders join
 * fixed fluid text to a caller's BLACK block, and gasReservoirDeck builds a small reservoir deck
 * that includes a table file by name. runFlow writes such a deck into a TempDir, runs flow through
 * runTool and judges the run from its status, its .PRT file and its console text.
 */
#include "support/CondensateFlow.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace mlvtest {

// Stops at the first "/" word, so a record end and anything after it are dropped. std::stod throws
// on any other non-numeric word, so only data lines may be passed. Example: "200 0.5 1.2 /" gives
// {200, 0.5, 1.2}.
std::vector<double> numbersOf(const std::string& line) {
    std::vector<double> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word == "/") break;
        out.push_back(std::stod(word));
    }
    return out;
}

std::vector<std::string> eclipseTable(const std::vector<std::string>& file, const std::string& key) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : file) {
        // rfind at position 0 is a prefix test: the first line starting with the key opens the
        // table, and every line before it is skipped.
        if (line.rfind(key, 0) == 0) inside = true;
        if (!inside) continue;
        out.push_back(line);
        // The lone "/" line is kept and ends the scan, so only the first table with this key is
        // returned; with no key line the result is empty.
        if (line == "/") break;
    }
    return out;
}

std::vector<std::vector<double>> eclipseRows(const std::vector<std::string>& table) {
    std::vector<std::vector<double>> rows;
    bool data = false;
    double record = 0;
    for (const std::string& line : table) {
        // Lines up to a ruler starting with "--  ----" are headings and comments; the ruler itself
        // is not a row.
        if (line.rfind("--  ----", 0) == 0) {
            data = true;
            continue;
        }
        if (!data || line.empty() || line == "/") continue;
        std::vector<double> v = numbersOf(line);
        // A line whose first 15 characters are all blanks continues the previous record and lacks
        // its leading value, so the last record value is put in front. Example: after "  100  200
        // 1.1 0.5", the line "               250 1.05 0.6" becomes {100, 250, 1.05, 0.6}.
        if (line.compare(0, 15, std::string(15, ' ')) == 0)
            v.insert(v.begin(), record);
        else
            record = v.front();
        rows.push_back(v);
    }
    return rows;
}

std::vector<std::pair<double, double>> saturatedLines(const std::vector<std::string>& table,
                                                      bool gas) {
    std::vector<std::pair<double, double>> out;
    // NAN compares unequal to every value, so the first row is always taken.
    double record = NAN;
    for (const std::vector<double>& v : eclipseRows(table)) {
        // Only the first row of each record is kept: for PVTO its saturated line, for PVTG its row
        // at the record pressure.
        if (v[0] == record) continue;
        record = v[0];
        // PVTO rows start with Rs and then pressure, while PVTG rows start with pressure and then
        // Rv; the swap for oil puts pressure first in both.
        out.push_back(gas ? std::make_pair(v[0], v[1]) : std::make_pair(v[1], v[0]));
    }
    return out;
}

std::string richCondensateDeck(const std::string& block, const std::string& firstStage) {
    std::string deck =
        "CHAR GC\n"
        "  COMP   MW      SG      Tc K     Pc bar   AF       VTran    Pchor\n"
        "  N2\n  CO2\n  C1\n  C2\n  C3\n  I-C4\n  N-C4\n  I-C5\n  N-C5\n"
        "  C6     84.0    0.685\n"
        "  C7+    200.0   0.82\n"
        "END\nEND\n"
        "MIX FEED .01 .03 .71 .08 .05 .015 .02 .01 .01 .015 .05\n"
        "TEMP 60 F\nPRES 500 psia\nSEP HP\nEND\n"
        "TEMP 60 F\nPRES 14.696 psia\nSEP TANK\nEND\n"
        "PROC TRAIN\n  STAGE 1\n    SEP HP\n  STAGE 2\n    SEP TANK\n    FEED 1 LIQ\n    END\nEND\n"
        "TEMP 380 K\nPRES 500 bar\nCOLL GC\n  EQV\nEND\n"
        "PRES " + firstStage + " bar\nCVD\n  P     EQL   EQV\n  bar\n";
    std::vector<std::string> stages{firstStage};
    // Compared as numbers, not as strings, so "40" counts as below "310". Example: both "310" and
    // "290" keep all ten pressures, giving eleven CVD lines.
    for (const char* p : {"280", "250", "220", "190", "160", "130", "100", "70", "40", "20"})
        if (std::stod(p) < std::stod(firstStage)) stages.push_back(p);
    // Each word under its heading: the table reads its columns by position.
    for (std::string p : stages) deck += "  " + p.append(6 - p.size(), ' ') + "GC    GC\n";
    // The closing END of the BLACK section is added after the caller's block.
    return deck + "END\nBLACK\n  COLL GC\n  PROC TRAIN\n" + block + "END\n";
}

// Unlike richCondensateDeck, the CVD starts at the saturation pressure that SATP finds at the
// fluid's temperature, and the stages are used exactly as given, without filtering. The fields are
// spliced in as text, so they must already be written as the deck reads them.
std::string condensateTablesDeck(const Condensate& fluid, const std::string& block) {
    std::string deck = std::string(
                           "CHAR GC\n"
                           "  COMP   MW      SG      Tc K     Pc bar   AF       VTran\n"
                           "  N2\n  CO2\n  C1\n  C2\n  C3\n  I-C4\n  N-C4\n  I-C5\n  N-C5\n"
                           "  C6     84.0    0.685\n"
                           "  C7+    ") +
                       fluid.plusMW + "   " + fluid.plusSG + "\nEND\nEND\nMIX FEED " + fluid.feed +
                       "\nTEMP 40 C\nPRES 30 bar\nSEP HP\nEND\n"
                       "TEMP 60 F\nPRES 1 atm\nSEP TANK\nEND\n"
                       "PROC TRAIN\n  STAGE 1\n    SEP HP\n  STAGE 2\n    SEP TANK\n    FEED 1 "
                       "LIQ\n    END\nEND\n"
                       "TEMP " + fluid.temperatureC + " C\nPRES 500 bar\nCOLL GC\n  EQV\nEND\n"
                       "SATP " + fluid.temperatureC + " C\nCVD\n  P     EQL   EQV\n  bar\n";
    // Each word under its heading: the table reads its columns by position.
    for (std::string p : fluid.stages) deck += "  " + p.append(6 - p.size(), ' ') + "GC    GC\n";
    return deck + "END\nBLACK\n  COLL GC\n  PROC TRAIN\n" + block + "END\n";
}

// Throws std::runtime_error when either table has fewer than two records, since every
// interpolation below needs two points.
SaturatedProduct::SaturatedProduct(const std::vector<std::string>& eclipseFile)
    : oils_(saturatedLines(eclipseTable(eclipseFile, "PVTO"), false)),
      gases_(saturatedLines(eclipseTable(eclipseFile, "PVTG"), true)) {
    if (oils_.size() < 2 || gases_.size() < 2)
        throw std::runtime_error("too few saturated lines for Rs x Rv");
    // The Bo of the last two saturated lines: the first line of the last two records.
    const std::vector<std::vector<double>> rows = eclipseRows(eclipseTable(eclipseFile, "PVTO"));
    int found = 0;
    // Walks the rows backwards. A row is its record's first when it is the top row or when the row
    // above has a different record value. The last record's Bo (column 2, after Rs and pressure)
    // goes to lastBo_[1], and the one before it to lastBo_[0].
    for (std::size_t k = rows.size(); k-- > 0 && found < 2;)
        if (k == 0 || rows[k - 1][0] != rows[k][0]) lastBo_[1 - found++] = rows[k][2];
}

// Solves the linear extrapolation of 1/Bo for the pressure where it equals fraction times the last
// line's value. Example: lines at 200 and 300 bar with Bo 1.5 and 2.0 give b1 = 0.667 and b2 =
// 0.5; fraction 0.9 gives 300 + (-0.1)(0.5)(100)/(-0.167) = 330 bar.
double SaturatedProduct::inverseBoFallenTo(double fraction) const {
    const double p1 = oils_[oils_.size() - 2].first, p2 = oils_.back().first;
    const double b1 = 1 / lastBo_[0], b2 = 1 / lastBo_[1];
    // 1/Bo = b2 + (b2 - b1) (p - p2) / (p2 - p1) = fraction b2
    return p2 + (fraction - 1) * b2 * (p2 - p1) / (b2 - b1);
}

// k stops at the first gas record at or above p but never passes the last one, so pressures beyond
// the records extrapolate along the first or the last segment.
double SaturatedProduct::at(double p) const {
    std::size_t k = 1;
    while (k + 1 < gases_.size() && gases_[k].first < p) ++k;
    const std::pair<double, double> a = gases_[k - 1], b = gases_[k];
    // Example: records (200, 0.1) and (300, 0.2) give an Rv of 0.15 at p = 250.
    const double rv = a.second + (b.second - a.second) * (p - a.first) / (b.first - a.first);
    const std::pair<double, double> oil1 = oils_[oils_.size() - 2], oil2 = oils_.back();
    const double rs =
        oil1.second + (oil2.second - oil1.second) * (p - oil1.first) / (oil2.first - oil1.first);
    return rs * rv;
}

double SaturatedProduct::reaching(double level, double top) const {
    double low = lastOilPressure(), high = top;
    // Returns NaN unless the product is below the level at the last oil pressure and at or above
    // it at top, so a crossing must lie between them.
    if (at(low) >= level || at(high) < level) return NAN;
    // Each of the 60 halvings keeps low below the level and high at or above it, so high is a
    // pressure where the level is reached.
    for (int k = 0; k < 60; ++k) (at(0.5 * (low + high)) < level ? low : high) = 0.5 * (low + high);
    return high;
}

std::string gasReservoirDeck(const std::string& table, const std::string& pressure,
                             const std::string& rv, int n, bool equilibrium,
                             const std::string& rate) {
    GasReservoir reservoir;
    reservoir.n = n;
    reservoir.equilibrium = equilibrium;
    // The pointer into rate is read only during the inner call.
    reservoir.rate = rate.c_str();
    return gasReservoirDeck(table, pressure, rv, reservoir);
}

std::string gasReservoirDeck(const std::string& table, const std::string& pressure,
                             const std::string& rv, const GasReservoir& r) {
    // Sizes, depths, rates and pressures in the deck's units: metres and bar, or feet and psia.
    struct Sizes {
        const char *system, *cell, *layer, *top, *reference, *compressibility, *rate, *bhp;
        const char *equilibrium, *depths;
    };
    // The field set holds the metric values in feet, psia and Mscf/d, rounded: 200 m is about 656
    // ft, 300 bar about 4350 psia and 50 bar about 725 psia.
    const Sizes metric{"METRIC", "200", "10", "2500", "300", "4.5e-5", "400000", "50",
                       "2500 {p} 3000 0 2600 0", "2000 3500"};
    const Sizes field{"FIELD", "656", "33", "8200", "4350", "3e-6", "14000", "725",
                      "8200 {p} 9840 0 8530 0", "6560 11480"};
    const Sizes& z = r.field ? field : metric;
    const std::string layer = r.layer ? r.layer : z.layer, rate = r.rate ? r.rate : z.rate;
    const int n = r.n;
    // cells counts both layers, 2 n n values per property, while TOPS needs only the n n top
    // cells. middle is the central column for odd n and the lower central one for even n. Example:
    // n = 5 gives 50, 25 and 3.
    const std::string cells = std::to_string(2 * n * n), top = std::to_string(n * n);
    const std::string middle = std::to_string((n + 1) / 2);
    std::string equil = z.equilibrium;
    // The {p} placeholder in the EQUIL line takes the given pressure as the datum pressure; both
    // sets carry it.
    equil.replace(equil.find("{p}"), 3, pressure);
    std::istringstream depths(z.depths);
    std::string high, low;
    depths >> high >> low;
    // With equilibrium, EQUIL computes the pressures, and zero Rs and the given Rv are set at both
    // bounding depths. Otherwise each cell gets the same pressure, Sw 0.2, Sg 0.8, no dissolved
    // gas and the given Rv, written as count*value repeats.
    const std::string solution =
        r.equilibrium ? "EQUIL\n " + equil + " 1 1 0 /\n" + "RSVD\n " + high + " 0\n " + low +
                            " 0 /\nRVVD\n " + high + " " + rv + "\n " + low + " " + rv + " /\n"
                      : "PRESSURE\n" + cells + "*" + pressure + " /\nSWAT\n" + cells +
                            "*0.2 /\nSGAS\n" + cells + "*0.8 /\nRS\n" + cells + "*0 /\nRV\n" +
                            cells + "*" + rv + " /\n";
    const std::string grid = std::to_string(n) + " " + std::to_string(n);
    const std::string cell = std::string(z.cell);
    // The first one-day TSTEP runs before WELSPECS, so the well exists only after that day; the
    // months then run as 30-day steps.
    return "RUNSPEC\nTITLE\nGAS CONDENSATE CHECK\nDIMENS\n" + grid + " 2 /\n" +
           "OIL\nWATER\nGAS\nDISGAS\nVAPOIL\n" + z.system +
           "\nTABDIMS\n1 1 40 40 1 40 /\nEQLDIMS\n1 /\nWELLDIMS\n1 2 1 1 /\nSTART\n1 'JAN' 2020 /\n"
           "GRID\nDX\n" + cells + "*" + cell + " /\nDY\n" + cells + "*" + cell + " /\nDZ\n" +
           cells + "*" + layer + " /\nTOPS\n" + top + "*" + z.top + " /\nPORO\n" + cells +
           "*0.2 /\n" + "PERMX\n" + cells + "*50 /\nPERMY\n" + cells + "*50 /\nPERMZ\n" + cells +
           "*5 /\n" + "PROPS\nPVTW\n " + z.reference + " 1.0 " + z.compressibility +
           " 0.5 0 /\nROCK\n " + z.reference + " 0 /\n" +
           "SWOF\n 0.2 0 1 0\n 1.0 1 0 0 /\nSGOF\n 0 0 1 0\n 0.8 1 0 0 /\n"
           "INCLUDE\n '" + table + "' /\nSOLUTION\n" + solution +
           "SCHEDULE\nTSTEP\n1 /\n"
           "WELSPECS\n 'PROD' 'G' " + middle + " " + middle + " 1* 'GAS' /\n/\n"
           "COMPDAT\n 'PROD' " + middle + " " + middle + " 1 2 'OPEN' 1* 1* 0.2 /\n/\n"
           "WCONPROD\n 'PROD' 'OPEN' 'GRAT' 1* 1* " + rate + " 1* 1* " + z.bhp + " /\n/\n"
           "TSTEP\n" + std::to_string(r.months) + "*30 /\nEND\n";
}

bool flowInstalled() { return runTool(".", {"sh", "-c", "command -v flow"}).status == 0; }

FlowRun runFlow(const TempDir& dir, const std::string& name, const std::string& deck) {
    dir.write(name + ".DATA", deck);
    const RunResult flow = runTool(dir.path(), {"flow", name + ".DATA"});
    FlowRun run;
    // Standard output and error are joined so every message search below covers both.
    run.output = flow.out + flow.err;
    // A run counts as completed only with exit status 0, an "Errors" count of zero in the .PRT
    // file and no " will be shut" message. clean also requires zero failed Newton iterations and
    // no chopped step.
    run.completed = flow.status == 0 &&
                    std::regex_search(dir.read(name + ".PRT"), std::regex("\nErrors +0\n")) &&
                    run.output.find(" will be shut") == std::string::npos;
    run.clean =
        run.completed &&
        std::regex_search(run.output,
                          std::regex("Overall Newton Iterations: +[0-9]+ +\\(Failed: +0;")) &&
        run.output.find("chopped") == std::string::npos;
    // npos is the largest size_t, so min picks whichever marker comes first and stays npos only
    // when neither appears.
    const std::size_t trouble = std::min(run.output.find("Problem:"), run.output.find("Error:"));
    run.troubleDay = NAN;
    if (trouble == std::string::npos) return run;
    const std::string before = run.output.substr(0, trouble);
    const std::regex start(
        "Starting time step [0-9]+, stepsize [0-9.e+-]+ days, at day ([0-9.e+-]+)/");
    // Each step start before the first trouble overwrites troubleDay, leaving the day of the last
    // step begun before it.
    for (auto it = std::sregex_iterator(before.begin(), before.end(), start);
         it != std::sregex_iterator(); ++it)
        run.troubleDay = std::stod((*it)[1]);
    return run;
}

}  // namespace mlvtest
