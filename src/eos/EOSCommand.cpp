/*
 * Selects the equation of state while the input is read. The EOS keyword first clears the
 * command's chosen equation, then reads the following word against its six name sub-keywords. A
 * matching name builds a new equation of its kind and stores it in the command's data. The command
 * then passes whatever it holds, possibly nothing, to the owner's eosHandle.
 */
#include "eos/EOSCommand.h"

#include "eos/EOSMembers.h"
#include "input/Reader.h"

template <>
void UserCmd<EOS_User, EOS_Data>::readArguments(Reader& reader, std::string& word) {
  // Cleared first, so that a word naming no equation leaves the owner with an empty handle rather
  // than an earlier choice.
  data.eos = PtrTo<EOS>();
  readSubKeyword(reader, word);
  // This runs after the sub-keyword so that the owner receives the equation the sub-key just
  // installed.
  owner->eosHandle = data.eos;
}

namespace {

template <class Member>
void install(EOSCommand* command) {
  // Each selection builds a fresh object, and the command holds the only reference at this point.
  command->data.eos = DynPtr<EOS>(new Member());
}

}  // namespace

template <>
void UserCmd<EOSCommand, RK_Data>::readArguments(Reader&, std::string&) {
  install<RK_EOS>(owner);
}
template <>
void UserCmd<EOSCommand, SRK_Data>::readArguments(Reader&, std::string&) {
  install<SRK_EOS>(owner);
}
template <>
void UserCmd<EOSCommand, ZJRK_Data>::readArguments(Reader&, std::string&) {
  install<ZJRK_EOS>(owner);
}
template <>
void UserCmd<EOSCommand, PR77_Data>::readArguments(Reader&, std::string&) {
  install<PR77_EOS>(owner);
}
template <>
void UserCmd<EOSCommand, PR79_Data>::readArguments(Reader&, std::string&) {
  install<PR79_EOS>(owner);
}
template <>
void UserCmd<EOSCommand, SW_Data>::readArguments(Reader&, std::string&) {
  install<SW_EOS>(owner);
}

namespace {

// Each form list ends with nullptr.
const char* const eosForms[] = {"EOS", "EQUA&", nullptr};
UserKey<EOS_User, EOS_Data> eosKey(eosForms);

// "PR" alone is the 1979 form; the 1977 form only when written out.
const char* const rkForms[] = {"RK", "RED&", nullptr};
const char* const srkForms[] = {"SRK", "SOA&", nullptr};
const char* const zjForms[] = {"ZJ", "ZUD&", nullptr};
const char* const pr77Forms[] = {"PR77", nullptr};
const char* const pr79Forms[] = {"PR", "PR79", "PENG&", nullptr};
const char* const swForms[] = {"SW", "SCH&", nullptr};
UserKey<EOSCommand, RK_Data> rkKey(rkForms);
UserKey<EOSCommand, SRK_Data> srkKey(srkForms);
UserKey<EOSCommand, ZJRK_Data> zjKey(zjForms);
UserKey<EOSCommand, PR77_Data> pr77Key(pr77Forms);
UserKey<EOSCommand, PR79_Data> pr79Key(pr79Forms);
UserKey<EOSCommand, SW_Data> swKey(swForms);

}  // namespace
