/*
 * Unit tests for Charzation and its owner Charz_User, checked through public fields. They cover a
 * BIP matrix that is symmetric and created on first use, growth of storage that keeps earlier
 * entries, keyword-style lookup of components and lumps, a registry of characterizations found by
 * name or alias, copy and assignment, a least-recently-used cache of temperature parameters, an
 * equation of state installed on first use, and the diagnostics from prepare. Helpers build
 * characterizations from bare component names, and u stands for an unset entry throughout.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "eos/EOS.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"

namespace {

// The tests compare fields exactly against -DBL_MAX, the value the code under test leaves in
// entries that were never set.
constexpr double u = -DBL_MAX;

Compnent named(const std::string& name) {
  Compnent c;
  c.name.assign(name);
  return c;
}

// Components are added one at a time, so a small capacity makes addComponent grow the storage.
Charzation withComponents(const std::vector<std::string>& names, int capacity = 0) {
  Charzation c("OIL", capacity);
  for (const auto& n : names) c.addComponent(named(n));
  return c;
}

PtrTo<Lump const> lump(const std::string& name, std::vector<double> weights) {
  return DynPtr<Lump const>(new Lump{name, std::move(weights)});
}

TEST(Charzation, BIPsAreSymmetricWithZeroDiagonal) {
  Charzation c = withComponents({"C1", "C2", "C3"});
  // Setting a pair to the unset value is a no-op that allocates nothing.
  c.setBIP(0, 1, u);
  EXPECT_EQ(c.bips, nullptr);  // an unset value makes no matrix
  c.setBIP(0, 2, 0.12);
  ASSERT_NE(c.bips, nullptr);
  EXPECT_EQ(c.bips[0][2], 0.12);
  EXPECT_EQ(c.bips[2][0], 0.12);
  EXPECT_EQ(c.bips[0][1], u);  // never given
  c.setBIP(1, 1, 0.5);
  EXPECT_EQ(c.bips[1][1], 0.0);
  // Index 3 is one past the three components, and -1 is below the range; both throw BadComponent.
  EXPECT_THROW(c.setBIP(0, 3, 0.1), BadComponent);
  EXPECT_THROW(c.setBIP(-1, 0, 0.1), BadComponent);
  // With the unset value the same out-of-range index does not throw, so an unset value is dealt
  // with before the range check.
  EXPECT_NO_THROW(c.setBIP(0, 3, u));

  const double row[] = {0.01, u, 0.03};
  // The row holds one value per component. Entry i of row r is stored at both (r, i) and (i, r),
  // and unset entries are skipped.
  EXPECT_EQ(c.setBIPRow(row, 1), 1);
  EXPECT_EQ(c.bips[1][0], 0.01);
  EXPECT_EQ(c.bips[0][1], 0.01);
  EXPECT_EQ(c.bips[1][2], 0.03);
  EXPECT_EQ(c.bips[2][1], 0.03);
  EXPECT_EQ(c.bips[1][1], 0.0);
  EXPECT_EQ(c.bips[0][2], 0.12);  // untouched pair

  const double gap[] = {u, 0.07, u};
  c.setBIPRow(gap, 2);
  EXPECT_EQ(c.bips[2][0], 0.12);  // an unset entry keeps the earlier value
  EXPECT_EQ(c.bips[2][2], 0.0);   // the diagonal is zeroed whatever the row says
  EXPECT_EQ(c.bips[1][2], 0.07);
  // Row 3 is past the last component, so it throws BadComponent.
  EXPECT_THROW(c.setBIPRow(row, 3), BadComponent);
}

TEST(Charzation, GrowsByTenAndKeepsBIPs) {
  // Starts with capacity 2, exactly full after two components.
  Charzation c = withComponents({"C1", "C2"}, 2);
  ASSERT_EQ(c.capacity, 2);
  c.setBIP(0, 1, 0.02);
  c.addComponent(named("C3"));
  EXPECT_EQ(c.count, 3);
  // The third component grows the capacity by ten, from 2 to 12.
  EXPECT_EQ(c.capacity, 12);
  ASSERT_NE(c.bips, nullptr);
  EXPECT_EQ(c.bips[0][1], 0.02);
  EXPECT_EQ(c.bips[1][0], 0.02);
  // New matrix cells, including the diagonal of unused slots such as [11][11], stay unset after
  // growth.
  EXPECT_EQ(c.bips[0][2], u);
  EXPECT_EQ(c.bips[11][11], u);
  EXPECT_EQ(c.components[2].name.name(), "C3");
  EXPECT_TRUE(c.components[3].name.empty());
  EXPECT_EQ(c.components[3].tc, u);
  // A negative capacity is raised to 0.
  EXPECT_EQ(Charzation(-5).capacity, 0);
}

TEST(Charzation, FindsComponentsAndLumpsLikeKeywords) {
  Charzation c = withComponents({"N2", "METHANE", "HEPTANES+PLUS", "C7"});
  struct Case {
    const char* word;
    int index;
  } cases[] = {{"methane", 1}, {"MET&", 1}, {"METH", -1}, {"METHANES", -1},
               {"HEPTANES+", 2}, {"heptanes+more", 2}, {"C7", 3}, {"C&", 3}, {"C7+", -1},
               {"&", 0}, {"CO2", -1}};
  for (const Case& k : cases) EXPECT_EQ(c.findComponent(k.word), k.index) << k.word;

  EXPECT_FALSE(c.findLump("LIGHT"));
  c.addLump(lump("LIGHTS", {1, 1, 0, 0}));
  c.addLump(lump("HEAVY&", {0, 0, 1, 1}));
  EXPECT_EQ(c.findLump("lights")->weights[0], 1.0);
  // The "&" may also sit in the stored lump name, which lets HEAVYEND find HEAVY&.
  EXPECT_EQ(c.findLump("HEAVYEND")->name, "HEAVY&");
  EXPECT_FALSE(c.findLump("LIGHT"));
}

TEST(Charzation, AddLumpReplacesInPlace) {
  Charzation c = withComponents({"C1", "C2"});
  // A null lump is refused with a falsy result and nothing is stored.
  EXPECT_FALSE(c.addLump(PtrTo<Lump const>()));
  EXPECT_TRUE(c.lumps.empty());
  c.addLump(lump("A", {1, 0}));
  c.addLump(lump("B", {0, 1}));
  // "a" matches "A" regardless of case, so the new lump takes slot 0, the order is kept, and the
  // stored pointer is returned.
  const PtrTo<Lump const> stored = c.addLump(lump("a", {0.5, 0.5}));
  ASSERT_EQ(c.lumps.size(), 2u);
  EXPECT_EQ(c.lumps[0], stored);
  EXPECT_EQ(c.lumps[0]->weights[0], 0.5);
  EXPECT_EQ(c.lumps[1]->name, "B");
}

TEST(Charzation, NamesAliasesAndNewestWins) {
  Charz_User owner;
  EXPECT_EQ(owner.findCharacterization("OIL"), nullptr);
  Charzation first = withComponents({"C1"});
  first.aliases.insert("Crude");
  // newCharacterization stores its own copy, returns a pointer to it and makes it current.
  Charzation* older = owner.newCharacterization(first);
  EXPECT_EQ(owner.current, older);
  Charzation second = withComponents({"C1", "C2"});
  Charzation* newer = owner.newCharacterization(second);
  // Both entries are named OIL; lookup ignores case and returns the most recently added one.
  EXPECT_EQ(owner.findCharacterization("oil"), newer);
  // Only the first copy carries the alias, so the alias finds the older entry.
  EXPECT_EQ(owner.findCharacterization("CRUDE"), older);
  EXPECT_EQ(owner.findCharacterization("OILS"), nullptr);
  EXPECT_EQ(owner.findCharacterization("OI"), nullptr);
  EXPECT_TRUE(owner.isComponentOrLump("C2"));
  // The lump goes into the current characterization, which at this point is the newer one.
  owner.addLump(lump("L", {1, 1}));
  EXPECT_TRUE(owner.isComponentOrLump("l"));
  // A null argument leaves the current characterization in place and returns it.
  EXPECT_EQ(owner.setCurrentCharacterization(nullptr), newer);
  EXPECT_EQ(owner.setCurrentCharacterization(older), older);
  // Component lookups follow the current characterization, and the older one has only C1.
  EXPECT_FALSE(owner.isComponentOrLump("C2"));
  // With no feed given, the composition is all zeros, one per component of the given
  // characterization.
  EXPECT_EQ(owner.feedComposition(newer, nullptr), (std::vector<double>{0.0, 0.0}));
  EXPECT_FALSE(owner.currentTemperature().isSet());
  // reset empties the registry and clears current.
  owner.reset();
  EXPECT_EQ(owner.current, nullptr);
  EXPECT_TRUE(owner.characterizations.empty());
  EXPECT_FALSE(owner.isComponentOrLump("C1"));
}

TEST(Charzation, CopiesOwnTheirDataAndShareTheEquation) {
  Charzation src = withComponents({"C1", "C2", "C3"});
  src.setBIP(0, 2, 0.1);
  src.addLump(lump("L", {1, 0, 1}));
  src.aliases.insert("ALT");
  src.basisName = DynPtr<std::string>(new std::string("BASE"));
  src.latex = true;
  // Running eos() and temperatureParms() fills the fields that the copy is then checked to share.
  src.eos();
  src.temperatureParms(300.0);

  Charzation copy(src);
  // The copy shares the equation of state but owns deep copies of the BIP matrix and of each lump.
  EXPECT_EQ(copy.eosHandle, src.eosHandle);
  EXPECT_EQ(copy.name, "OIL");
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(copy.bips[2][0], 0.1);
  EXPECT_NE(copy.bips, src.bips);
  ASSERT_EQ(copy.lumps.size(), 1u);
  EXPECT_NE(copy.lumps[0].get(), src.lumps[0].get());
  EXPECT_EQ(copy.lumps[0]->weights, src.lumps[0]->weights);
  EXPECT_TRUE(copy.isNamed("alt"));
  // basisName is compared as a pointer, so the copy shares the same string.
  EXPECT_EQ(copy.basisName, src.basisName);
  EXPECT_TRUE(copy.latex);
  ASSERT_EQ(copy.tParmsCache.size(), 1u);
  EXPECT_EQ(copy.tParmsCache.front(), src.tParmsCache.front());
  // Commands are not carried over to the copy.
  EXPECT_TRUE(copy.commands.empty());

  // Assignment into a larger characterisation clears the records beyond the new count and drops
  // a matrix the source does not have.
  Charzation big = withComponents({"A", "B", "C", "D", "E"});
  big.setBIP(3, 4, 0.2);
  Charzation small = withComponents({"X"});
  big = small;
  EXPECT_EQ(big.count, 1);
  EXPECT_EQ(big.bips, nullptr);
  EXPECT_TRUE(big.components[3].name.empty());
  // Assigning the three-component source into storage sized for five copies its pairs and leaves
  // the cells of unused slots unset.
  big = src;
  EXPECT_EQ(big.bips[0][2], 0.1);
  EXPECT_EQ(big.bips[0][1], u);
  EXPECT_EQ(big.bips[3][3], u);
  const Charzation& same = big;
  // Self-assignment keeps the count and the data.
  big = same;
  EXPECT_EQ(big.count, 3);
}

TEST(Charzation, TemperatureCacheEvictsLeastRecentlyUsed) {
  Charzation c("EMPTY", 0);
  std::vector<const EOS_T_Parms*> made;
  // Temperatures 300 to 319 K fill the cache, which holds 20 entries.
  for (int k = 0; k < 20; ++k) made.push_back(c.temperatureParms(300.0 + k).get());
  ASSERT_NE(made[0], nullptr);
  EXPECT_EQ(c.tParmsCache.size(), 20u);
  EXPECT_EQ(c.temperatureParms(300.0).get(), made[0]);  // a hit moves to the front
  EXPECT_EQ(c.tParmsCache.front().get(), made[0]);
  const PtrTo<EOS_T_Parms> held = c.temperatureParms(301.0);
  // After these hits, the order from newest is 302, 301, 300, 319 and so on down to 303. The least
  // recently used entry is therefore 303.
  c.temperatureParms(302.0);
  c.temperatureParms(400.0);  // the 21st: drops 303, the least recently used
  EXPECT_EQ(c.tParmsCache.size(), 20u);
  EXPECT_EQ(c.temperatureParms(300.0).get(), made[0]);
  EXPECT_EQ(c.temperatureParms(301.0).get(), made[1]);
  // 303 was evicted, so it is rebuilt as a new object and moves to the front.
  EXPECT_NE(c.temperatureParms(303.0).get(), made[3]);
  EXPECT_EQ(c.tParmsCache.front()->T, 303.0);
  // A caller's shared pointer keeps its object alive whatever the cache does.
  EXPECT_EQ(held->T, 301.0);
}

TEST(Charzation, EquationOfStateIsInstalledOnFirstUse) {
  Charzation c("OIL", 0);
  // No equation exists until eos() is first called.
  EXPECT_FALSE(c.eosPtr());
  ASSERT_NE(c.eos(), nullptr);
  EXPECT_EQ(c.eos()->getName(), "Peng-Robinson (1979)");
  EXPECT_EQ(c.eosPtr().get(), c.eos());
  const PtrTo<EOS> first = c.eosPtr();
  c.setDefaultEOS();
  // setDefaultEOS installs a new object, so a pointer held from before no longer matches.
  EXPECT_NE(c.eosPtr(), first);
}

TEST(Charzation, PrepareReportsEveryTimeUntilFixed) {
  Charzation empty("EMPTY", 0);
  ErrorList first;
  empty.prepare(&first);
  EXPECT_TRUE(empty.prepared);
  // An empty characterization is marked prepared but still reports a level 3 error.
  EXPECT_EQ(first.level, 3);
  ASSERT_EQ(first.messages.size(), 1u);
  EXPECT_EQ(first.messages[0]->text, "The fluid characterization contains no components");
  ErrorList later;
  // A second call reports the same problem again instead of staying quiet because the
  // characterization is already prepared.
  empty.prepare(&later);
  ASSERT_EQ(later.messages.size(), 1u);
  EXPECT_EQ(later.level, 3);

  // Every field that is needed is set except the critical temperature.
  Charzation bad = withComponents({"X"});
  bad.components[0].mw = 100.0;
  bad.components[0].pc = 3e6;
  bad.components[0].aMod = bad.components[0].bMod = 1.0;
  bad.components[0].volumeShift = 0.0;
  ErrorList problems;
  bad.prepare(&problems);
  ASSERT_EQ(problems.messages.size(), 1u);
  EXPECT_EQ(problems.messages[0]->text,
            "Component \"X\" does not have a legal critical temperature");
  // lnPc is still computed from the given pc even though the component has an error.
  EXPECT_EQ(bad.components[0].lnPc, std::log(3e6));
  ErrorList again;
  bad.prepare(&again);
  ASSERT_EQ(again.messages.size(), 1u);
  EXPECT_EQ(again.level, 3);
  // prepare must also work with no list to report to.
  bad.prepare(nullptr);
}

}  // namespace
