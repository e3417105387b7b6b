#pragma once
// A rich gas condensate whose black-oil tables stop some way above its dew point, its Eclipse
// tables read back, and the small OPM Flow gas reservoir that runs them: shared by the deck tests
// and the hand-run sweep of the pressures at which Flow's runs on such tables fail.
#include <string>
#include <utility>
#include <vector>

#include "support/DeckRun.h"

namespace mlvtest {

// The numbers of a line of a table file, up to a record end "/".
std::vector<double> numbersOf(const std::string& line);

// The lines of one table of an Eclipse file: from its keyword to its "/" line.
std::vector<std::string> eclipseTable(const std::vector<std::string>& file, const std::string& key);

// The data lines of an Eclipse table (after its column ruler), with the record value carried to
// the continuation lines: each row holds four numbers.
std::vector<std::vector<double>> eclipseRows(const std::vector<std::string>& table);

// The saturated line of each PVTO record as (pressure, Rs), and the first line of each PVTG
// record as (pressure, Rv), in the table's units.
std::vector<std::pair<double, double>> saturatedLines(const std::vector<std::string>& table,
                                                      bool gas);

// A rich gas condensate at 380 K, dew point 313.8 bar: its gas collected at 500 bar, then the
// liquid and gas of a constant volume depletion from the first stage (310 bar, or 290) down,
// through a two-stage separator train, with the BLACK& block given.
std::string richCondensateDeck(const std::string& block, const std::string& firstStage = "310");

// A gas condensate of library components, its C6 and a plus fraction, at its reservoir
// temperature: the reservoir gas collected at 500 bar, then from the dew point (SATP) the liquid
// and gas of a constant volume depletion at the stages given [bar], the first just below it,
// through a two-stage separator train (40 C and 30 bar, then 60 F and 1 atm), with the BLACK&
// block given after "COLL GC" and "PROC TRAIN".
struct Condensate {
    const char* feed;  // N2 CO2 C1 C2 C3 I-C4 N-C4 I-C5 N-C5 C6 C7+
    const char* plusMW;
    const char* plusSG;
    const char* temperatureC;
    std::vector<const char*> stages;
};
std::string condensateTablesDeck(const Condensate& fluid, const std::string& block);

// Rs times Rv of the saturated fluids of an Eclipse file as a simulator reads them: Rs along the
// PVTO's saturated lines, extrapolated linearly above the last, Rv interpolated between the PVTG
// records (in the tables' units, which must be METRIC or FIELD, where the product has none).
class SaturatedProduct {
public:
    explicit SaturatedProduct(const std::vector<std::string>& eclipseFile);
    double at(double pressure) const;
    // The pressure above the last oil where the product reaches the level (bisected up to top).
    double reaching(double level, double top) const;
    double lastOilPressure() const { return oils_.back().first; }
    // The pressure where the saturated oil's 1/Bo, extrapolated linearly along the last two
    // saturated PVTO lines as a simulator does, falls to the fraction given of the last's.
    double inverseBoFallenTo(double fraction) const;
    // The Rv of the highest PVTG record (above the dew point, that of the reservoir gas).
    double topRv() const { return gases_.back().second; }

private:
    std::vector<std::pair<double, double>> oils_, gases_;
    double lastBo_[2];
};

// A gas reservoir of n x n x 2 cells of water and gas (Sw 0.2), 10 m thick, its top at 2500 m,
// in METRIC units, with the Rv given: the same pressure in every cell, or gravity equilibrium
// from that pressure at the top (the contacts below the reservoir). A day shut in (the in-place
// figures are then those of the start), then a producer in the middle at the gas rate given
// [sm3/d] that depletes it below the dew point over a year.
std::string gasReservoirDeck(const std::string& table, const std::string& pressure,
                             const std::string& rv, int n = 5, bool equilibrium = false,
                             const std::string& rate = "400000");

// The same reservoir in the unit system of its tables (FIELD: the same sizes in feet, psia,
// Mscf/d and stb/Mscf; the rate [sm3/d or Mscf/d] given), its layers as thick as given [m or ft],
// producing for the months given.
struct GasReservoir {
    int n = 5;
    bool equilibrium = false;
    bool field = false;
    const char* rate = nullptr;  // the default: 400000 sm3/d, 14000 Mscf/d
    const char* layer = nullptr;  // the default: 10 m, 33 ft
    int months = 12;
};
std::string gasReservoirDeck(const std::string& table, const std::string& pressure,
                             const std::string& rv, const GasReservoir& reservoir);

bool flowInstalled();

// One OPM Flow run of a deck in a folder: whether it reached its end with its well open, whether
// it did so without a failed or chopped step, and if not, the day at which the step that first ran
// into trouble began.
struct FlowRun {
    bool completed = false;
    bool clean = false;
    double troubleDay = 0;  // NaN when no trouble was reported
    std::string output;     // standard output and error
};
FlowRun runFlow(const TempDir& dir, const std::string& name, const std::string& deck);

}  // namespace mlvtest
