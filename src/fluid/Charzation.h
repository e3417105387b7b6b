#pragma once
// A fluid characterisation: the named set of components every mixture and calculation is
// expressed in, with their binary interaction parameters (BIPs), lumped fractions, second names,
// base characterisation, equation of state and a cache of the equation's temperature records.

#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/PtrTo.h"
#include "base/StringUtils.h"
#include "base/Units.h"
#include "fluid/Compnent.h"
#include "fluid/EOS_User.h"
#include "report/Table.h"

class Charz_User;
class EOS_T_Parms;
class ErrorList;
class OutputSet;
class Reader;
class Writer;

// A component index out of range; callers pass indices found by Charzation::findComponent.
class BadComponent {};

// A lumped fraction: how much of each component of its characterisation one unit contains.
struct Lump {
  std::string name;
  std::vector<double> weights;  // one per component, in component order
};

// A lump's weights applied to a composition of another component count.
class BadLump {
public:
  explicit BadLump(std::string lumpName) : name(std::move(lumpName)) {}
  std::string name;
};

// Orders names case-insensitively as whole words.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return compareNoCase(a.c_str(), b.c_str()) < 0;
  }
};

class Charzation : public EOS_User {
public:
  static constexpr int cacheLimit = 20;  // temperature records kept
  static constexpr int growthStep = 10;  // records added when the array is full

  explicit Charzation(int capacity = 0);
  Charzation(const std::string& name, int capacity);
  Charzation(const Charzation& src);  // shares the equation of state
  Charzation& operator=(const Charzation& src) { assign(src); return *this; }
  ~Charzation() override;

  void assign(const Charzation& src);

  // Characterisation-block commands, then the equation-of-state command.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // name equals the name or an alias, case-insensitively, as a whole word.
  bool isNamed(const std::string& word) const;
  // Index of the first component whose name matches as a keyword; -1 when none.
  int findComponent(const std::string& word) const;
  PtrTo<Lump const> findLump(const std::string& word) const;

  void addComponent(const Compnent& c);
  void reserveComponents(int n);

  // k(i, j) = k(j, i) = k (0 when i = j); an unset k does nothing. Throws BadComponent.
  void setBIP(int i, int j, double k);
  // Row i from k (one per component; unset entries leave pairs as they were), k(i, i) = 0;
  // returns i. Throws BadComponent.
  int setBIPRow(const double* k, int i);
  // k(i, j); unset when no matrix exists.
  double bip(int i, int j) const;

  // Replaces the lump of the same name in place, or appends; an empty handle is not stored.
  PtrTo<Lump const> addLump(const PtrTo<Lump const>& lump);

  // Validates every component against the equation of state once; a failure is kept and
  // reported again on every later call, so no calculation runs on an invalid component.
  void prepare(ErrorList* errors);
  // The equation's temperature record at T [K], from the cache when T was asked for before.
  PtrTo<EOS_T_Parms> temperatureParms(double temperature);

  // Adds a second name; false when it equals the name or is already known.
  bool addAlias(const std::string& alias);

  // Input and completion, in the order the characterisation command runs them.
  // The block's component tables and own keywords (BAS, LATEX, BIPS, EOS), while the input is
  // read; a final END is left for the command. A nameless or repeated component is fatal.
  void readComponents(Reader& reader, std::string& word);
  // Links to the base (fatal when undefined or itself), inherits its rows and BIPs, derives the
  // components that are base lumps, fixes the viscosity temperature and initialises every
  // component.
  void resolveBasis(Writer& writer, Charz_User* owner, ErrorList* errors);
  void deriveFromBase(Charz_User* owner, Charzation* base,
                      const std::vector<PtrTo<Lump const>>& baseLumps,
                      const std::vector<int>& baseIndex, ErrorList* errors);
  // Light ends, plus-fraction molecular weights, then the cut and correlation completion.
  void applyCorrelations(Writer& writer);
  void initPlusFractionMWs(Writer& writer);
  // Everything still missing; the completed records go back into the component table, then
  // unset values become 0 in the records and unset BIPs 0.
  void complete(Writer& writer, ErrorList* errors);

  // Reports: the text section on the set; the table's plots; the LaTeX tables.
  void report(OutputSet& out);
  void writePlots(Writer& writer);
  void writeLaTeX(Writer& writer);
  // The BIP lower triangle as LaTeX tables split by columns and pages; false when every BIP
  // below the diagonal is 0.
  bool writeBIPTable(OutputSet& out, const std::string& caption) const;

  std::string name;
  int count = 0;
  std::unique_ptr<Compnent[]> components;  // capacity records; from count on, cleared
  double** bips = nullptr;  // row pointers into one capacity x capacity block; null until used
  int capacity = 0;
  PtrTo<std::string> basisName;  // empty when there is no base characterisation
  Table componentTable;  // as read from the input, over the component headings, unweighted
  Compnent columnIndex;  // per property, the component-table column that supplies it
  std::vector<PtrTo<Lump const>> lumps;
  std::set<std::string, NoCaseLess> aliases;
  std::list<PtrTo<EOS_T_Parms>> tParmsCache;  // most recently used first
  Quantity viscosityTemperature;               // unset, no unit by default
  bool prepared = false;
  bool latex = false;

private:
  void makeBIPs();
  void checkIndex(int i) const;

  std::unique_ptr<double[]> bipBlock;
  std::unique_ptr<double*[]> bipRows;
  std::vector<std::string> preparationProblems;  // what the first prepare found
  int problemLevel = 0;                          // and its level
};
