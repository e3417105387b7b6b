// STP moves the standard conditions at which standard volumes are measured; GAUGE moves the
// absolute pressure that gauge pressures count from. Both act while they are read, so that
// values read after them convert with the new setting, and again at every evaluation, after the
// evaluation's reset has put back 60 F, 1 atm and a zero of 1 atm.
#include <string>

#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace {

struct STP_Data {
  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
};

struct Gauge_Data {
  Quantity zero;  // absolute [Pa]
};

// GAUGE applies its zero while read and on reset without a word to the report; the note belongs
// to the evaluation.
Writer& silentWriter() {
  static ErrorCounts counts;
  static Writer writer(&counts, nullptr, nullptr);
  return writer;
}

}  // namespace

template <>
void UserCmd<EOSLab, STP_Data>::readArguments(Reader& reader, std::string&) {
  readTemperatureAndPressure(reader, data.temperature, data.pressure);
  setStandardConditions(data.temperature, data.pressure);
}

template <>
void UserCmd<EOSLab, STP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  setStandardConditions(Quantity{}, Quantity{});
}

template <>
void UserCmd<EOSLab, STP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  setStandardConditions(data.temperature, data.pressure);
  if (!writer.outputOnly.isActive()) return;
  const Quantity& t = StandardConditions::temperature;
  const Quantity& p = StandardConditions::pressure;
  const std::string line = "Standard SI volumes now measured at " + formatShown(t.shown()) + " " +
                           t.unit->name() + " and " + formatShown(p.shown()) + " " +
                           p.unit->name() + ".";
  writer.outputOnly.writeNote(&line, 1, Writer::boxWidth);
}

template <>
void UserCmd<EOSLab, Gauge_Data>::readArguments(Reader& reader, std::string&) {
  readQuantity(data.zero, reader, unitKindName[absolutePressureKind], absolutePressureUnits);
  setGaugeZero(silentWriter(), data.zero);
}

template <>
void UserCmd<EOSLab, Gauge_Data>::reset(Writer& writer) {
  Command::reset(writer);
  resetGaugeZero(silentWriter());
}

template <>
void UserCmd<EOSLab, Gauge_Data>::execute(Writer& writer) {
  Command::execute(writer);
  setGaugeZero(writer, data.zero);
}

namespace {

const char* const stpForms[] = {"STP", nullptr};
const char* const gaugeForms[] = {"GAUGE", nullptr};

UserKey<EOSLab, STP_Data> stpKey(stpForms);
UserKey<EOSLab, Gauge_Data> gaugeKey(gaugeForms);

}  // namespace
