// A characterisation from its input block to complete records: reading the component tables,
// resolving the base characterisation, deriving lumped components, the plus-fraction molecular
// weights and the completion of every component.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "eos/EOS.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "fluid/CompLibrary.h"
#include "fluid/ComponentHeadings.h"
#include "fluid/FluidConstants.h"
#include "fluid/GammaDis.h"
#include "fluid/GammaParms.h"
#include "input/Reader.h"

namespace {

using fluid::unset;

// BINAR& and BIPS stop the component table, so a BIPs block after it is left for readBlock.
const StopWords& componentTableStopWords() {
  static const StopWords words = {"BINAR&", "BIPS"};
  return words;
}

double zeroIfUnset(double value) { return value == unset ? 0.0 : value; }

// The subject itself heads the box.
std::string subjectAsHeading(const std::string& subject, int) { return subject; }

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

// "Illegal fluid characterization "<name>"." with where the reader stands and why.
[[noreturn]] void illegalCharacterization(Reader& reader, const std::string& name,
                                          const std::string& message) {
  // describeLocation returns how many of these lines it filled; the array holds three.
  std::string location[3];
  const int n = reader.describeLocation(location, 1, true, "Problem detected");
  std::vector<std::string> lines;
  lines.push_back("Illegal fluid characterization" + (name.empty() ? std::string() : " " + quotedName(name)) + ".");
  for (int i = 0; i < n; ++i) lines.push_back(location[i]);
  lines.push_back(message);
  reader.writeFatalError(lines, Writer::boxWidth);
}

// True when the table's row gives no cell but the component's name.
bool rowGivesOnlyAName(const Table& table, std::size_t row, long nameColumn) {
  // Every column but the name's must be missing; with nameColumn -1 no column is skipped.
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (static_cast<long>(c) != nameColumn && !table.column(c)->isMissing(row)) return false;
  return true;
}

// The errors that follow a component without a molecular weight or critical properties name
// only what is missing; a row whose name the library does not know and that gives nothing
// itself is most often a name the library spells otherwise (iC4 for I-C4), so say so there.
void noteNameNotInLibrary(Writer& writer, const std::string& charzName, const Compnent& c,
                          std::size_t row) {
  const std::string& name = c.name.name();
  std::vector<std::string> lines{"Component " + quotedName(name) +
                                 " is not in the component library."};
  lines.push_back("Row " + std::to_string(row + 1) + " of characterization " +
                  (charzName.empty() ? std::string() : quotedName(charzName) + " ") +
                  "gives none of its properties.");
  const std::string like = CompLibrary::instance().nameSpelledLike(name);
  if (!like.empty()) lines.push_back("Did you mean the library name " + quotedName(like) + "?");
  lines.push_back("Library names are such as C1, CO2, H2S, I-C4, N-C4, N-C10 and BENZENE,");
  lines.push_back("cuts are named like C7 or C10+; any other name needs its own properties.");
  writer.all.writeNote(lines, Writer::boxWidth);
}

}  // namespace

bool Charzation::addAlias(const std::string& alias) {
  // The name itself is refused case-insensitively, and insert refuses a duplicate under
  // NoCaseLess, so C7 and c7 are one alias.
  if (compareNoCase(alias.c_str(), name.c_str()) == 0) return false;
  return aliases.insert(alias).second;
}

void Charzation::readComponents(Reader& reader, std::string& word) {
  for (;;) {
    const int result = readBlock(reader, word, true);
    // A negative readBlock result ends the block.
    if (result < 0) return;
    if (keywordCompare(word, "END") == 0) {
      // END is pushed back so that the characterisation command reads it itself.
      reader.unreadToken();
      return;
    }
    const int tableResult = componentTable.read(reader, &componentTableStopWords());
    if (tableResult <= 0) return;

    // Room for every row is made first, so components[count] below stays in range.
    reserveComponents(static_cast<int>(componentTable.rows));
    // Each table read replaces the components of any earlier table.
    count = 0;
    for (std::size_t row = 0; row < componentTable.rows; ++row) {
      Compnent& record = components[count];
      // Cleared first, so no value from an earlier table survives in a cell that this row leaves
      // missing.
      record.clear();
      componentTable.getRow(row, record);
      if (record.name.empty())
        illegalCharacterization(reader, name,
                                "Component " + std::to_string(row + 1) + " was not given a name.");
      for (int earlier = 0; earlier < count; ++earlier)
        if (keywordCompare(components[earlier].name.matchForm(), record.name.matchForm()) == 0)
          illegalCharacterization(reader, name,
                                  "Two or more components were given the same name (" +
                                      quotedName(record.name.name()) + ").");
      ++count;
    }
  }
}

void Charzation::resolveBasis(Writer& writer, Charz_User* owner, ErrorList* errors) {
  if (!basisName) {
    // Without a base, a characterisation with no equation of state gets the default one.
    if (!eosHandle) setDefaultEOS();
  } else {
    Charzation* base = owner ? owner->findCharacterization(*basisName) : nullptr;
    if (!base)
      writer.writeFatalError(std::vector<std::string>{
          "Undefined basis, " + quotedName(*basisName) + ", for characterization " +
          quotedName(name) + "."});
    if (base == this)
      writer.writeFatalError(std::vector<std::string>{
          "Characterization " + quotedName(name) + " cannot be based on itself."});

    bool sameEOS = true;
    // A characterisation without its own equation shares the base's; otherwise the two are
    // compared by name.
    if (!eosHandle) {
      base->eos();
      eosHandle = base->eosPtr();
    } else {
      sameEOS = eos()->getName() == base->eos()->getName();
    }

    // Each component maps to the base component of the same name, or, failing that, to a base lump
    // of that name.
    std::vector<int> baseIndex(static_cast<std::size_t>(count), -1);
    std::vector<PtrTo<Lump const>> baseLumps(static_cast<std::size_t>(count));
    bool anyLump = false;
    for (int i = 0; i < count; ++i) {
      baseIndex[i] = base->findComponent(components[i].name.matchForm());
      if (baseIndex[i] < 0) {
        baseLumps[i] = base->findLump(components[i].name.matchForm());
        if (baseLumps[i]) anyLump = true;
      }
    }

    // basisName now holds the base's own name, even when it was found through an alias.
    basisName = DynPtr<std::string>(new std::string(base->name));
    componentTable.addColumnsLike(base->componentTable);

    // The base row is read first and then this block's own row, so values given here override
    // inherited ones.
    for (int i = 0; i < count; ++i) {
      const int b = baseIndex[i];
      if (b < 0) continue;
      Compnent& record = components[i];
      if (static_cast<std::size_t>(b) < base->componentTable.rows)
        base->componentTable.getRow(static_cast<std::size_t>(b), record);
      // Under a different equation, the inherited omegaA, omegaB and volume shift are cleared
      // before this block's row, so values given here still apply.
      if (!sameEOS) record.omegaA = record.omegaB = record.volumeShift = unset;
      if (static_cast<std::size_t>(i) < componentTable.rows)
        componentTable.getRow(static_cast<std::size_t>(i), record);
      // A BIP is inherited only for pairs whose two components both come from the base, and never
      // over one already set; setBIP fills both halves, so j below i suffices.
      if (base->bips)
        for (int j = 0; j < i; ++j)
          if (baseIndex[j] >= 0 && (!bips || bips[i][j] == unset))
            setBIP(i, j, base->bip(b, baseIndex[j]));
    }
    // Lumped components need the owner's feed and temperature, so they are derived only when an
    // owner exists.
    if (anyLump && owner) deriveFromBase(owner, base, baseLumps, baseIndex, errors);
  }

  // Indexed after the base's columns are merged in, so inherited columns count as supplied.
  componentTable.indexColumns(columnIndex);

  const bool viscColumn = Compnent::hasColumn(columnIndex, &Compnent::viscosity);
  const bool visCritColumn = Compnent::hasColumn(columnIndex, &Compnent::zcVis) ||
                             Compnent::hasColumn(columnIndex, &Compnent::vcVis);
  // A viscosity column, or a positive characterisation temperature with a zcVis or vcVis column,
  // fixes the viscosity temperature, falling back to the reference temperature; otherwise it stays
  // unset.
  if (viscColumn || (viscosityCharacterizationTemperature.value > 0.0 && visCritColumn)) {
    viscosityTemperature = viscosityCharacterizationTemperature;
    if (!(viscosityTemperature.value > 0.0))
      viscosityTemperature = StandardConditions::referenceTemperature;
  } else {
    viscosityTemperature = Quantity();
  }

  EOS* equation = eos();
  for (int i = 0; i < count; ++i)
    components[i].initialize(equation, columnIndex, viscosityTemperature, errors);
}

void Charzation::deriveFromBase(Charz_User* owner, Charzation* base,
                                const std::vector<PtrTo<Lump const>>& baseLumps,
                                const std::vector<int>& baseIndex, ErrorList* errors) {
  // The feed is given in base components; a Charz_User on its own returns zeros, which sends every
  // lump to its raw weights below.
  const std::vector<double> feed = owner->feedComposition(base, errors);
  const Quantity cellT = owner->currentTemperature();
  const double T =
      cellT.value > 0.0 ? cellT.value : StandardConditions::referenceTemperature.value;
  const int n = base->count;

  std::vector<std::vector<double>> weights(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const PtrTo<Lump const>& lump = baseLumps[i];
    if (!lump || n == 0) continue;
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    double xPlus = 0, xMinus = 0, wPlus = 0, wMinus = 0;
    for (int j = 0; j < n; ++j) {
      const double w = static_cast<std::size_t>(j) < lump->weights.size() ? lump->weights[j] : 0.0;
      const double f = static_cast<std::size_t>(j) < feed.size() ? feed[j] : 0.0;
      x[j] = f * w;
      (x[j] >= 0 ? xPlus : xMinus) += x[j];
      (w >= 0 ? wPlus : wMinus) += w;
    }
    std::vector<double>& wi = weights[i];
    if (xPlus + xMinus != 0.0) {
      // A net positive sum divides by the positive part and a net negative one by the negative
      // part: x = {0.3, -0.1} sums to 0.2, so D = 0.3 and the weights are {1, -1/3}.
      const double D = xPlus + xMinus > 0.0 ? xPlus : xMinus;
      wi.resize(static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) wi[j] = x[j] / D;
    } else if (wPlus + wMinus != 0.0) {
      const double D = wPlus + wMinus > 0.0 ? wPlus : wMinus;
      wi.resize(static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j)
        wi[j] = (static_cast<std::size_t>(j) < lump->weights.size() ? lump->weights[j] : 0.0) / D;
    }
  }

  // Runs before the weighted BIPs below, which fill only pairs still unset afterwards.
  base->eos()->estimateBIPs(T, base, this, weights, baseIndex);

  for (int i = 0; i < count; ++i)
    if (!weights[i].empty()) components[i].mixFrom(*base, weights[i]);

  if (!base->bips) return;
  std::vector<double> m(static_cast<std::size_t>(n));
  for (int i = 0; i < count; ++i) {
    const std::vector<double>& wi = weights[i];
    if (wi.empty()) continue;
    // m[l] is the lump's weighted BIP with base component l, over positive weights only, with
    // unset BIPs taken as 0.
    for (int l = 0; l < n; ++l) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k)
        if (wi[k] > 0.0) sum += wi[k] * zeroIfUnset(base->bips[k][l]);
      m[l] = sum;
    }
    for (int j = 0; j < i; ++j) {
      const std::vector<double>& wj = weights[j];
      // For two lumps, the second lump's positive weights are applied to m; pairs already set are
      // kept.
      if (wj.empty() || (bips && bips[i][j] != unset)) continue;
      double s = 0.0;
      for (int l = 0; l < n; ++l)
        if (wj[l] > 0.0) s += wj[l] * m[l];
      // Values within fluid::tightTolerance of 0 are not stored, which leaves the pair for
      // complete to zero.
      if (std::fabs(s) > fluid::tightTolerance) setBIP(i, j, s);
    }
    for (int j = 0; j < count; ++j) {
      const int l = baseIndex[j];
      // A lump against a plain component takes the lump's entry for that component's base index,
      // in both halves through setBIP.
      if (l < 0 || j == i) continue;
      if (std::fabs(m[l]) > fluid::tightTolerance && (!bips || bips[i][j] == unset))
        setBIP(i, j, m[l]);
    }
  }
}

void Charzation::applyCorrelations(Writer& writer) {
  for (int i = 0; i < count; ++i) {
    // Screening and lower bounds come before the plus-fraction molecular weights, and fillMissing
    // comes after them, so it sees the weights set there.
    components[i].screenAcentricAndShift(columnIndex);
    components[i].fillLowerBounds();
  }
  initPlusFractionMWs(writer);
  for (int i = 0; i < count; ++i) components[i].fillMissing(viscosityTemperature);
}

void Charzation::initPlusFractionMWs(Writer& writer) {
  const int s = findComponent(gammaParms.splitInto);
  // Nothing is split without a named split component that exists.
  if (gammaParms.splitInto.empty() || s < 0) return;

  std::vector<int> order;
  for (int i = s; i < count; ++i) order.push_back(i);
  // The split component and every later one are sorted by sortCuts on lower and ordinary molecular
  // weight; only those from the split component's sorted position on take part.
  sortCuts(order, [this](int i) { return components[i].lowerMW; },
           [this](int i) { return components[i].mw; });
  const int p = static_cast<int>(std::find(order.begin(), order.end(), s) - order.begin());
  const int m = static_cast<int>(order.size()) - p;

  ErrorList messages;
  bool missing = false;
  bool warned = false;
  std::vector<double> lowerBounds(static_cast<std::size_t>(m));
  for (int q = 0; q < m; ++q) {
    const Compnent& c = components[order[p + q]];
    lowerBounds[q] = c.lowerMW;
    if (c.mw <= 0.0) {
      missing = true;
      // A missing weight followed by a cut without a lower bound raises a warning, and any such
      // warning stops the gamma split.
      if (q + 1 < m && components[order[p + q + 1]].lowerMW <= 0.0) {
        messages.addWarning("The lower molecular weight of " +
                            components[order[p + q + 1]].name.name() + " was not specified");
        warned = true;
      }
    } else if (c.lowerMW <= 0.0) {
      // A known weight without a lower bound gets the midpoint with the cut before it: 80 and 100
      // give 90; the first cut gets 0.
      lowerBounds[q] = q > 0 ? 0.5 * (c.mw + components[order[p + q - 1]].mw) : 0.0;
    }
  }

  if (missing && !warned) {
    const GammaParms::Values& v = gammaParms.values;
    const double shape = v[0], average = v[1], bound = v[2], origin = v[3];
    try {
      // The bound must exceed 1 and the average must exceed the bound, else BadGamma is reported
      // as a warning.
      if (!(bound > 1.0) || !(average > bound)) throw BadGamma();
      GammaDis gamma(&messages, shape, average, bound, origin * bound);
      // A first fraction without a light end starts at the distribution's bound.
      for (double& lower : lowerBounds)
        if (!(lower > 0.0)) lower = bound;
      std::vector<double> fractions(static_cast<std::size_t>(m)), mws(static_cast<std::size_t>(m));
      gamma.split(lowerBounds.data(), fractions.data(), mws.data(), m, &messages);
      for (int q = 0; q < m; ++q) {
        Compnent& c = components[order[p + q]];
        // Only missing weights are filled, and only with finite positive results.
        if (c.mw <= 0.0 && mws[q] > 0.0 && std::isfinite(mws[q])) c.mw = mws[q];
      }
    } catch (const BadGamma&) {
      std::ostringstream text;
      text << "The currently defined Gamma parameters were invalid\n(";
      for (int k = 0; k < GammaParms::count; ++k)
        text << (k ? ", " : "") << gammaParmLowerNames[k] << " = " << v[k];
      text << ")";
      messages.addWarning(text.str());
    }
  }

  for (int q = 0; q < m; ++q) {
    Compnent& c = components[order[p + q]];
    // Any cut still lacking a specific gravity gets one from its weight, whether or not the split
    // ran.
    if (c.sg <= 0.0 && c.mw > 0.0) computeSGFromMW(c.sg, c.mw);
  }

  if (missing) {
    const std::string subject = name.empty() ? std::string("Unable to initialize MWs.")
                                             : "Unable to initialize " + quotedName(name) + " MWs.";
    const std::string subtitle = "The Gamma distribution of " + gammaParms.splitInto +
                                 (m > 1 ? " and heavier" : "") + " could not be calculated.";
    messages.flush(writer, subject, subtitle, subjectAsHeading);
  }
}

void Charzation::complete(Writer& writer, ErrorList* errors) {
  applyCorrelations(writer);
  EOS* equation = eos();
  const std::string& nameIndexText = columnIndex.name.name();
  // The name's column number is stored as text in columnIndex.name; an empty one means there is no
  // name column, giving -1.
  const int nameColumn = nameIndexText.empty() ? -1 : std::atoi(nameIndexText.c_str());
  for (int i = 0; i < count; ++i) {
    Compnent& c = components[i];
    const auto row = static_cast<std::size_t>(i);
    // Decided before setRow below writes the completed record into the same row.
    const bool onlyAName = row < componentTable.rows &&
                           rowGivesOnlyAName(componentTable, row, nameColumn);
    c.complete(equation, columnIndex, viscosityTemperature, errors);
    // The note needs a row that gave only a name, a record still lacking a positive weight, Tc or
    // Pc, and a name the library lacks.
    if (onlyAName && !(c.mw > 0.0 && c.tc > 0.0 && c.pc > 0.0) &&
        !CompLibrary::instance().find(c.name.name()))
      noteNameNotInLibrary(writer, name, c, row);
    // The table receives the record before zeroUnset turns its unset values to 0.
    if (row < componentTable.rows) componentTable.setRow(c, row);
    c.zeroUnset();
  }
  // Every pair left unset by the input, the base and the estimates becomes 0.
  if (bips)
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < count; ++j)
        if (bips[i][j] == unset) bips[i][j] = 0.0;

  if (!latex) return;
  // columnIndex fields hold table column numbers; a negative value means the property has no
  // column.
  auto index = [this](double Compnent::* field) -> int {
    const double v = columnIndex.*field;
    return v >= 0.0 ? static_cast<int>(v) : -1;
  };
  auto firstOf = [&](std::initializer_list<double Compnent::*> fields) {
    for (double Compnent::* f : fields)
      if (index(f) >= 0) return index(f);
    return -1;
  };
  const int critical =
      firstOf({&Compnent::zcVis, &Compnent::vcVis, &Compnent::zc, &Compnent::vc});
  const int aColumn = firstOf({&Compnent::omegaA, &Compnent::aMod});
  const int bColumn = firstOf({&Compnent::omegaB, &Compnent::bMod});
  LaTeXLine first, second;
  // Without an a or b column, one LaTeX line holds every property; with one, the equation
  // parameters get a line of their own.
  if (aColumn < 0 && bColumn < 0) {
    first.columns = {nameColumn,
                     index(&Compnent::mw),
                     index(&Compnent::tc),
                     index(&Compnent::pc),
                     index(&Compnent::acentric),
                     index(&Compnent::volumeShift),
                     critical,
                     index(&Compnent::parachor)};
    componentTable.addProgramLaTeXLine(first);
  } else {
    first.columns = {nameColumn,           index(&Compnent::tc), index(&Compnent::pc),
                     index(&Compnent::acentric), aColumn,         bColumn};
    second.columns = {nameColumn, index(&Compnent::mw), index(&Compnent::volumeShift), critical,
                      index(&Compnent::parachor)};
    componentTable.addProgramLaTeXLine(first);
    componentTable.addProgramLaTeXLine(second);
  }
}
