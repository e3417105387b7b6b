#include "fluid/EOS_User.h"

#include "eos/EOS.h"
#include "eos/EOSMembers.h"

EOS_User::EOS_User() = default;

// The copy shares the equation but starts with its own empty command list.
EOS_User::EOS_User(const EOS_User& other) : Key_User(), eosHandle(other.eosHandle) {}

EOS_User& EOS_User::operator=(const EOS_User& other) {
  eosHandle = other.eosHandle;
  return *this;
}

EOS_User::~EOS_User() = default;

void EOS_User::setDefaultEOS() { eosHandle = DynPtr<EOS>(new PR79_EOS()); }

EOS* EOS_User::eos() {
  if (!eosHandle) setDefaultEOS();
  return eosHandle.get();
}

PtrTo<EOS> EOS_User::eosPtr() const { return eosHandle; }

// Only the owner's own table: blocks decide themselves whether the general keywords apply.
CmdKey* EOS_User::findKeyword(const std::string& word) { return ensureKeywordRegistry().find(word); }

KeywordRegistry<CmdKey>& EOS_User::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> registry;
  return registry;
}
