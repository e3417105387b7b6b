/*
 * Holds every characterisation in a list kept newest or most recently restored first, beside a raw
 * pointer to the current one. Creating or restoring a characterisation moves it to the front and
 * makes it current, so name lookups find it before older ones of the same name.
 */
#include "fluid/Charz_User.h"

#include "fluid/Charzation.h"

Charz_User::Charz_User() = default;

Charz_User::~Charz_User() = default;

CmdKey* Charz_User::findKeyword(const std::string& word) {
  // A word in this class's registry hides the same word in EOS_User.
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return EOS_User::findKeyword(word);
}

KeywordRegistry<CmdKey>& Charz_User::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> registry;
  return registry;
}

Charzation* Charz_User::newCharacterization(const Charzation& proto) {
  DynPtr<Charzation> copy(new Charzation(proto));
  characterizations.push_front(copy);
  return setCurrentCharacterization(copy.get());
}

Charzation* Charz_User::setCurrentCharacterization(Charzation* c) {
  if (c) current = c;
  return current;
}

void Charz_User::addLump(const PtrTo<Lump const>& lump) {
  if (current) current->addLump(lump);
}

bool Charz_User::isComponentOrLump(const std::string& word) {
  if (!current) return false;
  return current->findComponent(word) >= 0 || current->findLump(word);
}

std::vector<double> Charz_User::feedComposition(Charzation* target, ErrorList*) {
  return std::vector<double>(target ? static_cast<std::size_t>(target->count) : 0, 0.0);
}

Quantity Charz_User::currentTemperature() { return Quantity(); }

void Charz_User::reset() {
  characterizations.clear();
  // Cleared together with the list, since current would otherwise point at a destroyed
  // characterisation.
  current = nullptr;
}

Charzation* Charz_User::findCharacterization(const std::string& word) const {
  for (const auto& c : characterizations)
    if (c->isNamed(word)) return c.get();
  return nullptr;
}

Charzation* Charz_User::restoreCharacterization(const std::string& word) {
  for (auto c = characterizations.begin(); c != characterizations.end(); ++c) {
    if (!(*c)->isNamed(word)) continue;
    // splice relinks the node without copying the characterisation, so pointers to it stay valid.
    characterizations.splice(characterizations.begin(), characterizations, c);
    return setCurrentCharacterization(characterizations.front().get());
  }
  return current;
}
