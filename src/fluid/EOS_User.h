#pragma once
// The base of every owner of an equation of state (the workspace, each characterisation). The
// equation is shared between copies and installed lazily: an owner that never chose one gets
// Peng-Robinson (1979) on first use.

#include <string>

#include "base/PtrTo.h"
#include "input/KeywordRegistry.h"
#include "input/Key_User.h"

class EOS;

class EOS_User : public virtual Key_User {
public:
  EOS_User();
  EOS_User(const EOS_User& other);
  EOS_User& operator=(const EOS_User& other);
  ~EOS_User() override;

  // Replaces the equation by a new Peng-Robinson (1979).
  virtual void setDefaultEOS();
  // The equation, installing the default first when there is none.
  virtual EOS* eos();
  // A handle sharing the equation; empty when none has been installed.
  virtual PtrTo<EOS> eosPtr() const;

  // The equation-of-state command; null for any other word.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  PtrTo<EOS> eosHandle;
};
