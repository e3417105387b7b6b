#pragma once
// The library of 88 pure substances (light and inorganic gases, water, hydrocarbons from methane
// to n-tetracosane) that completes a component known by name. Library values only fill what the
// engineer left unset; names of normal paraffins beyond the table (N-C25 and the like) get the
// Twu normal-paraffin properties instead.

#include <map>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "fluid/Compnent.h"
#include "input/Keyword.h"

class CompLibrary {
public:
  // The program-wide library, built before the entry point runs; it never changes afterwards.
  static const CompLibrary& instance();

  // Fills the unset properties of component from its library entry or the normal-paraffin
  // correlation; true when either applied.
  bool fill(Compnent& component) const;

  // The entry registered under a name (matched like a user name), or null.
  const Compnent* find(const std::string& name) const;
  std::size_t size() const { return entries.size(); }
  // Every name the library answers to, as written in its table, in the order of its entries.
  const std::vector<std::string>& names() const { return writtenNames; }
  // The library name that the given name spells apart from case and the characters between
  // its letters and digits ("iC4" spells I-C4), or empty when none does.
  std::string nameSpelledLike(const std::string& name) const;

private:
  CompLibrary();
  void build();
  // Library records hold table units: K, bar, cm3/mol; sg holds the liquid molar volume
  // [cm3/mol] at sgTemperature [K].
  void add(const char* displayName, const char* const* synonyms, double mw, double tb, double tc,
           double pc, double vc, double zc, double acentric, double liquidVolume,
           double liquidTemperature, double parachor, double viscosityAtTb,
           double viscosityExponent);

  // Keyed by each synonym normalised as a user name: its first nine characters, with "&" when
  // it has nine or more, so any name sharing those nine characters matches.
  std::map<std::string, DynPtr<Compnent>, KeywordLess> entries;
  std::vector<std::string> writtenNames;
};
