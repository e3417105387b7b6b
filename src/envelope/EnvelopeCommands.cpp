// The envelope commands of the workspace and the sub-keywords of their blocks:
//   P-T
//     ID <text>
//     P_VS_T | P_VS_1/T | LOGP_VS_T | LOGP_VS_1/T ...
//   END
//   P-X | P-W
//     ID <text>
//     P_VS_XI | LOGP_VS_WF | P_VS_LOGXI ... (sixteen choices, shared by both)
//   END
// The command makes its envelope while the input is read; the block's sub-keywords act at once
// on that envelope. Each evaluation resets the envelope, and runs it; only the final evaluation
// traces and reports. A further kind of envelope adds its command here with its data record
// and its plot choices in its own table, searched before the envelope's "ID".
#include <cfloat>
#include <cmath>
#include <string>

#include "base/PtrTo.h"
#include "envelope/EnvPT.h"
#include "envelope/EnvPX.h"
#include "envelope/Envelope.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

// The data record of the P-T command holds the envelope it owns. It stays empty until
// readArguments has made the envelope, which is why reset and execute test it before use.
struct PT_Data {
  PtrTo<EnvPT> envelope;
};
struct PX_Data {
  PtrTo<EnvPX> envelope;
};
struct PW_Data {
  PtrTo<EnvPX> envelope;
};
// The sub-keyword records carry no data. Each sub-command acts only on its owner, the envelope
// whose block is being read.
struct Env_ID_Data {};
struct P_vs_T_Data {};
struct P_vs_TI_Data {};
struct LogP_vs_T_Data {};
struct LogP_vs_TI_Data {};
struct P_vs_XI_Data {};
struct P_vs_WI_Data {};
struct LogP_vs_XI_Data {};
struct LogP_vs_WI_Data {};
struct P_vs_XF_Data {};
struct P_vs_WF_Data {};
struct LogP_vs_XF_Data {};
struct LogP_vs_WF_Data {};
struct P_vs_LOGXI_Data {};
struct P_vs_LOGWI_Data {};
struct LogP_vs_LOGXI_Data {};
struct LogP_vs_LOGWI_Data {};
struct P_vs_LOGXF_Data {};
struct P_vs_LOGWF_Data {};
struct LogP_vs_LOGXF_Data {};
struct LogP_vs_LOGWF_Data {};

// The envelope is made before its block is read, so the block's sub-keywords have an owner to act
// on when they are met.
template <>
void UserCmd<EOSLab, PT_Data>::readArguments(Reader& reader, std::string&) {
  data.envelope = DynPtr<EnvPT>(new EnvPT());
  data.envelope->read(*this, *owner, reader);
}

template <>
void UserCmd<EOSLab, PT_Data>::reset(Writer& writer) {
  // The command's own reset comes first. The envelope then resets its sub-commands and empties its
  // results, so each evaluation starts from the block as it was read.
  Command::reset(writer);
  if (data.envelope) data.envelope->reset(*this, *owner, writer);
}

template <>
void UserCmd<EOSLab, PT_Data>::execute(Writer& writer) {
  // The envelope runs in every evaluation. It decides for itself whether this is the final one, in
  // which it traces and reports.
  Command::execute(writer);
  if (data.envelope) data.envelope->run(*this, *owner, writer);
}

// ID is keyed on Envelope, not on a subclass, so both P-T and P-X/P-W blocks accept it. It is
// searched after the subclass's own plot keywords.
template <>
void UserCmd<Envelope, Env_ID_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget thisLine(reader, 0);
  reader.readString(owner->id);
}

template <>
void UserCmd<EnvPT, P_vs_T_Data>::readArguments(Reader&, std::string&) {
  // Each P-T plot keyword adds its plot to the envelope's choices at the moment the block line is
  // read.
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

// P-X and P-W make the same envelope, on the mole and on the mass basis.
template <>
void UserCmd<EOSLab, PX_Data>::readArguments(Reader& reader, std::string&) {
  data.envelope = DynPtr<EnvPX>(new EnvPX());
  // P-X and P-W differ only in this flag (true here, false in P-W), which the envelope receives
  // before its block is read.
  data.envelope->setMoleBasis(true);
  data.envelope->read(*this, *owner, reader);
}

template <>
void UserCmd<EOSLab, PX_Data>::reset(Writer& writer) {
  Command::reset(writer);
  if (data.envelope) data.envelope->reset(*this, *owner, writer);
}

template <>
void UserCmd<EOSLab, PX_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (data.envelope) data.envelope->run(*this, *owner, writer);
}

template <>
void UserCmd<EOSLab, PW_Data>::readArguments(Reader& reader, std::string&) {
  data.envelope = DynPtr<EnvPX>(new EnvPX());
  data.envelope->setMoleBasis(false);
  data.envelope->read(*this, *owner, reader);
}

template <>
void UserCmd<EOSLab, PW_Data>::reset(Writer& writer) {
  Command::reset(writer);
  if (data.envelope) data.envelope->reset(*this, *owner, writer);
}

template <>
void UserCmd<EOSLab, PW_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (data.envelope) data.envelope->run(*this, *owner, writer);
}

template <>
void UserCmd<EnvPX, P_vs_XI_Data>::readArguments(Reader&, std::string&) {
  // The sixteen P-X plot codes add up as 1 for mass basis, 2 for feed instead of injectant, 4 for
  // log P and 8 for a log composition axis. For example, LOGP_VS_LOGWF gives 4 + 8 + 1 + 2 = 15,
  // and P_VS_WF gives 1 + 2 = 3.
  owner->addPlot(0);
}

template <>
void UserCmd<EnvPX, P_vs_WI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(1);
}

template <>
void UserCmd<EnvPX, LogP_vs_XI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(4);
}

template <>
void UserCmd<EnvPX, LogP_vs_WI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(5);
}

template <>
void UserCmd<EnvPX, P_vs_XF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(2);
}

template <>
void UserCmd<EnvPX, P_vs_WF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(3);
}

template <>
void UserCmd<EnvPX, LogP_vs_XF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(6);
}

template <>
void UserCmd<EnvPX, LogP_vs_WF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(7);
}

template <>
void UserCmd<EnvPX, P_vs_LOGXI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(8);
}

template <>
void UserCmd<EnvPX, P_vs_LOGWI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(9);
}

template <>
void UserCmd<EnvPX, LogP_vs_LOGXI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(12);
}

template <>
void UserCmd<EnvPX, LogP_vs_LOGWI_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(13);
}

template <>
void UserCmd<EnvPX, P_vs_LOGXF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(10);
}

template <>
void UserCmd<EnvPX, P_vs_LOGWF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(11);
}

template <>
void UserCmd<EnvPX, LogP_vs_LOGXF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(14);
}

template <>
void UserCmd<EnvPX, LogP_vs_LOGWF_Data>::readArguments(Reader&, std::string&) {
  owner->addPlot(15);
}

namespace {

// These keyword objects are namespace-scope statics, so they exist before main. Each lists every
// spelling that selects its command.
UserKey<EOSLab, PT_Data> ptKey({"P-T"});
UserKey<EOSLab, PX_Data> pxKey({"P-X"});
UserKey<EOSLab, PW_Data> pwKey({"P-W"});
UserKey<Envelope, Env_ID_Data> idKey({"ID"});
UserKey<EnvPT, P_vs_T_Data> pVsTKey({"P_VS_T"});
// Both spellings of a keyword select the same plot.
UserKey<EnvPT, P_vs_TI_Data> pVsTIKey({"P_VS_1/T", "P_VS_TI"});
UserKey<EnvPT, LogP_vs_T_Data> logPVsTKey({"LOGP_VS_T"});
UserKey<EnvPT, LogP_vs_TI_Data> logPVsTIKey({"LOGP_VS_1/T", "LOGP_VS_TI"});
UserKey<EnvPX, P_vs_XI_Data> pvsXIKey({"P_VS_X", "P_VS_XI&"});
UserKey<EnvPX, P_vs_WI_Data> pvsWIKey({"P_VS_W", "P_VS_WI&"});
UserKey<EnvPX, LogP_vs_XI_Data> logPvsXIKey({"LOGP_VS_X", "LOGP_VS_XI&"});
UserKey<EnvPX, LogP_vs_WI_Data> logPvsWIKey({"LOGP_VS_W", "LOGP_VS_WI&"});
UserKey<EnvPX, P_vs_XF_Data> pvsXFKey({"P_VS_XF&"});
UserKey<EnvPX, P_vs_WF_Data> pvsWFKey({"P_VS_WF&"});
UserKey<EnvPX, LogP_vs_XF_Data> logPvsXFKey({"LOGP_VS_XF&"});
UserKey<EnvPX, LogP_vs_WF_Data> logPvsWFKey({"LOGP_VS_WF&"});
UserKey<EnvPX, P_vs_LOGXI_Data> pvsLOGXIKey({"P_VS_LOGX", "P_VS_LOGXI&"});
UserKey<EnvPX, P_vs_LOGWI_Data> pvsLOGWIKey({"P_VS_LOGW", "P_VS_LOGWI&"});
UserKey<EnvPX, LogP_vs_LOGXI_Data> logPvsLOGXIKey({"LOGP_VS_LOGX", "LOGP_VS_LOGXI&"});
UserKey<EnvPX, LogP_vs_LOGWI_Data> logPvsLOGWIKey({"LOGP_VS_LOGW", "LOGP_VS_LOGWI&"});
UserKey<EnvPX, P_vs_LOGXF_Data> pvsLOGXFKey({"P_VS_LOGXF&"});
UserKey<EnvPX, P_vs_LOGWF_Data> pvsLOGWFKey({"P_VS_LOGWF&"});
UserKey<EnvPX, LogP_vs_LOGXF_Data> logPvsLOGXFKey({"LOGP_VS_LOGXF&"});
UserKey<EnvPX, LogP_vs_LOGWF_Data> logPvsLOGWFKey({"LOGP_VS_LOGWF&"});

// The envelope headings are built before the program starts, with the keyword tables.
[[maybe_unused]] const bool headingsBuilt = (EnvelopeColumns::get(), true);

}  // namespace

// Twice the square root of the double machine epsilon, about 2.98e-8.
const double pxShortStep = 2 * std::sqrt(DBL_EPSILON);
