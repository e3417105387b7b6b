#pragma once
// A surface separator: the temperature and pressure at which a fluid is split into oil and gas,
// the solver policies of the split, and optionally a table that replaces the equation-of-state
// flash by fixed K-values, or by oil and gas recovery factors per component, interpolated in
// composition variables of the fluid that arrives.
//
// A separator is read once, from the block of its SEP command, and defined again (conditions,
// policies, characterisation, report) at every execution of that command. Table keys and values
// are stored in one of three scales (1 linear, 2 inverse, 3 logarithmic; 0 not yet fixed, read
// as linear), and interpolated multilinearly in the stored scales.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "base/ValArray.h"
#include "fluid/Charzation.h"
#include "input/Key_User.h"

class OutputSet;
class PVTCell;
class Reader;
class Tank;
class Writer;

// The lines of a box about the word just read: first, where it stands (line, column, the line
// as read and the word), and last.
std::vector<std::string> locatedProblem(Reader& reader, const std::string& first,
                                        const std::string& last);

// x, given in scale from, in scale to.
double convertScale(int from, int to, double x);
// 1 - L, L the linear value of x (given in scale from), in scale to; values near 0 and near 1
// keep their precision.
double complementScale(int from, int to, double x);

// One interpolation variable: an amount of the fluid (a component, a lump or the whole fluid) on
// a basis, divided by another. Basis 1 moles, 2 mass, 3 molecular weight; a denominator basis of
// 0 means no denominator.
struct InterpVar {
  PtrTo<Lump const> numLump;  // empty: the numerator is a component or the whole fluid
  PtrTo<Lump const> denLump;
  int numIndex = -1;  // component of the separator's characterisation; -1 none
  int denIndex = -1;
  int numBasis = 1;
  int denBasis = 1;
  int scale = 3;  // of the variable's key values

  // The words after MOL, MASS or MW: [name] [PER basis [name]]. A name that is neither a
  // component nor a lump of charz is left in the input, and that part is the whole fluid.
  void read(Reader& reader, const Charzation* charz, int basis, int keyScale);
  // "Moles C1 per Mole", "MW C7+", ... appended to out; names from charz.
  void label(const Charzation* charz, std::ostream& out) const;
  // Numerator over denominator for the fluid, linear; a zero denominator gives 1e99, -1e99 or 1.
  // Throws BadLump.
  double evaluate(const Tank& fluid) const;
  // One amount of the fluid: [kmol], [kg] or [kg/kmol] by basis; 1 for basis 0, 0 for a fluid
  // without characterisation. Throws BadLump when the lump's weights do not match the fluid.
  static double amount(const Tank& fluid, const Lump* lump, int basis, int index);

  // Same lumps, indices and bases; the scale takes no part.
  bool sameAs(const InterpVar& other) const;
};

class Sep : public virtual Key_User {
public:
  using Key = std::vector<double>;
  using Values = std::vector<double>;
  // Keys ordered lexicographically; a prefix of a longer key comes first.
  using EntryMap = std::map<Key, Values>;

  // Takes the cell's characterisation and its component count; conditions unset; logarithmic
  // default scale.
  Sep(const std::string& name, PVTCell* cell);
  ~Sep() override;
  Sep(const Sep&) = delete;
  Sep& operator=(const Sep&) = delete;

  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // The block of sub-keywords up to END, then the pending entry is closed.
  void readDefinition(Reader& reader, std::string& word);
  // Handlers of the sub-keywords.
  void readVariable(Reader& reader, int basis);
  void readKValues(Reader& reader);
  void readOilFactors(Reader& reader);
  void readGasFactors(Reader& reader);
  void readScale(Reader& reader);
  // Oil factors (half 0) or gas factors (half 1) of the pending entry.
  void readFactors(Reader& reader, int half);
  // Stores the pending values under the current key, converted to their scales.
  void finishEntry();

  // At every execution: characterisation, policies and conditions from the cell (a temperature
  // not above 0 becomes 60 F, a negative pressure 1 atm), then the report on the output file.
  // A table read for another component count is reported, and the separator then refuses to
  // split.
  void define(Writer& writer, PVTCell* cell);
  // Until the next define: the characterisation the separator was defined on is gone with the
  // workspace's reset, so that no pointer to it outlives it.
  void forgetCharacterization();

  void printReport(OutputSet& out) const;
  void printVariables(OutputSet& out, const Key& key, bool first) const;
  void printValues(OutputSet& out, const Values& values, bool first) const;

  // Splits the cell's FEED at the separator's conditions in its characterisation: by the flash
  // (retried from the saturation point when it finds one phase), or by the table's interpolated
  // K-values or factors and the K-value flash. The cell keeps the separator's characterisation,
  // temperature and pressure; its policies are put back. Problems go to the cell's list; when
  // the split cannot be made (a level-3 problem) the cell holds no split. Throws BadLump (the
  // cell's policies put back, no split held).
  void apply(PVTCell& cell);
  // The values at key, interpolated in coordinate d and those after it; table not empty.
  static DynPtr<ValArray<double>> interpolate(const EntryMap& table, const Key& key, int d);

  std::string name;
  Charzation* charz = nullptr;  // not owned; null between a workspace reset and define
  int init2 = 4, test1 = 1, test2 = 1;
  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
  std::vector<InterpVar> variables;
  Key workKey;        // the pending entry's key; work storage of apply
  Values workValues;  // the pending entry's values; work storage of apply
  EntryMap table;
  int ncomp = 0;
  int defaultScale = 3;
  int valueScale = 0;  // K-values or oil factors
  int gasScale = 0;    // gas factors
  // The component count the table was read with; its entries hold this many K-values, or twice
  // as many factors.
  int tableComponents = 0;
  // The characterisation of the last define has another component count than the table.
  bool countMismatch = false;

private:
  // The message of a refused split, empty when the split may go on.
  std::string refusal() const;
  void splitByTable(PVTCell& cell);
  void splitByFlash(PVTCell& cell);
};
