// The envelope commands of the workspace and the sub-keywords of their blocks:
//   P-T
//     ID <text>
//     P_VS_T | P_VS_1/T | LOGP_VS_T | LOGP_VS_1/T ...
//   END
// The command makes its envelope while the input is read; the block's sub-keywords act at once
// on that envelope. Each evaluation resets the envelope, and runs it; only the final evaluation
// traces and reports. A further kind of envelope adds its command here with its data record
// and its plot choices in its own table, searched before the envelope's "ID".
#include <string>

#include "base/PtrTo.h"
#include "envelope/EnvPT.h"
#include "envelope/Envelope.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

struct PT_Data {
  PtrTo<EnvPT> envelope;
};
struct Env_ID_Data {};
struct P_vs_T_Data {};
struct P_vs_TI_Data {};
struct LogP_vs_T_Data {};
struct LogP_vs_TI_Data {};

template <>
void UserCmd<EOSLab, PT_Data>::readArguments(Reader& reader, std::string&) {
  data.envelope = DynPtr<EnvPT>(new EnvPT());
  data.envelope->read(*this, *owner, reader);
}

template <>
void UserCmd<EOSLab, PT_Data>::reset(Writer& writer) {
  Command::reset(writer);
  if (data.envelope) data.envelope->reset(*this, *owner, writer);
}

template <>
void UserCmd<EOSLab, PT_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (data.envelope) data.envelope->run(*this, *owner, writer);
}

template <>
void UserCmd<Envelope, Env_ID_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget thisLine(reader, 0);
  reader.readString(owner->id);
}

template <>
void UserCmd<EnvPT, P_vs_T_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(EnvPT::pVsT);
}

template <>
void UserCmd<EnvPT, P_vs_TI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(EnvPT::pVsInverseT);
}

template <>
void UserCmd<EnvPT, LogP_vs_T_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(EnvPT::logPVsT);
}

template <>
void UserCmd<EnvPT, LogP_vs_TI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(EnvPT::logPVsInverseT);
}

namespace {

UserKey<EOSLab, PT_Data> ptKey({"P-T"});
UserKey<Envelope, Env_ID_Data> idKey({"ID"});
UserKey<EnvPT, P_vs_T_Data> pVsTKey({"P_VS_T"});
UserKey<EnvPT, P_vs_TI_Data> pVsTIKey({"P_VS_1/T", "P_VS_TI"});
UserKey<EnvPT, LogP_vs_T_Data> logPVsTKey({"LOGP_VS_T"});
UserKey<EnvPT, LogP_vs_TI_Data> logPVsTIKey({"LOGP_VS_1/T", "LOGP_VS_TI"});

// The envelope headings are built before the program starts, with the keyword tables.
[[maybe_unused]] const bool headingsBuilt = (EnvelopeColumns::get(), true);

}  // namespace
