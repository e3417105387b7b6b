#pragma once
// The owner of every characterisation of an evaluation and of the current one; the workspace
// derives from it and overrides what depends on its calculation cell.

#include <list>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "fluid/EOS_User.h"

class Charzation;
class ErrorList;
struct Lump;

class Charz_User : public EOS_User {
public:
  Charz_User();
  ~Charz_User() override;

  // Characterisation, correlation and related commands, then the equation-of-state command.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // Registers a copy of proto, newest first, and makes it current.
  virtual Charzation* newCharacterization(const Charzation& proto);
  // A non-null c becomes current; null only asks. Returns the current one.
  virtual Charzation* setCurrentCharacterization(Charzation* c);
  // Adds the lump to the current characterisation, if any.
  virtual void addLump(const PtrTo<Lump const>& lump);
  // The current characterisation has a component or a lump of that name.
  virtual bool isComponentOrLump(const std::string& word);
  // The feed's amounts in target's components (zeros here).
  virtual std::vector<double> feedComposition(Charzation* target, ErrorList* errors);
  // The temperature of the calculation (unset here).
  virtual Quantity currentTemperature();
  // Forgets every characterisation.
  virtual void reset();

  // The newest characterisation of that name or alias; null when none.
  Charzation* findCharacterization(const std::string& word) const;
  // The newest characterisation of that name or alias moves to the front and becomes current;
  // without one the current characterisation stays. Returns the current one.
  Charzation* restoreCharacterization(const std::string& word);

  std::list<DynPtr<Charzation>> characterizations;  // newest first
  Charzation* current = nullptr;
};
