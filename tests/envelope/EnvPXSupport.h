#pragma once
// Fixtures of the pressure-composition envelope tests: an envelope traced on the workspace cell
// over a test fluid and an injectant of the same components, and the textbook mixtures of its
// points.
#include <memory>
#include <string>
#include <vector>

#include "EnvelopeSupport.h"
#include "envelope/EnvPX.h"

namespace envtest {

class StubPXCommand : public Command {
public:
  StubPXCommand() : Command("P-X", "deck.dat", 4, 1) {}
  void readArguments(Reader&, std::string&) override {}
};

struct TracedPX {
  FluidSpec fluidSpec;
  std::vector<double> injection;
  std::unique_ptr<Charzation> fluid;
  EOSLab lab;
  StubPXCommand command;
  mlvtest::Streams streams;
  EnvPX envelope;

  TracedPX(const FluidSpec& s, std::vector<double> inj, double T, bool moles = true,
           const char* pUnit = "bar")
      : fluidSpec(s), injection(std::move(inj)), fluid(makeCharacterization(s)) {
    envelope.setMoleBasis(moles);
    lab.setCurrentCharacterization(fluid.get());
    lab.FEED->reset(fluid.get());
    lab.FEED->setMoles(fluidSpec.z.data(), 1);
    lab.INJ->reset(fluid.get());
    lab.INJ->setMoles(injection.data(), 1);
    cell().setTemperature(Quantity{T, unitNamed("K")});
    cell().setPressure(Quantity{1e6, unitNamed(pUnit)});
  }
  PVTCell& cell() { return *lab.cell; }
  void trace() {
    streams.writer.messageLevel = 2;
    envelope.trace(cell(), lab.INJ, command, streams.writer);
  }
  std::string report() {
    envelope.report(command, lab, streams.writer);
    streams.writer.outputOnly.flush();
    return streams.outputText.str();
  }
  // The feed mixed with the injectant at (f, i) on the envelope's basis, as mole fractions.
  FluidSpec mixture(double f, double i) const {
    FluidSpec m = fluidSpec;
    double MWf = 0, MWi = 0, zf = 0, zi = 0;
    for (std::size_t k = 0; k < fluidSpec.z.size(); ++k) {
      MWf += fluidSpec.z[k] * fluidSpec.components[k].mw;
      MWi += injection[k] * fluidSpec.components[k].mw;
      zf += fluidSpec.z[k];
      zi += injection[k];
    }
    MWf /= zf;
    MWi /= zi;
    const double a = envelope.isMoleBasis() ? f : f / MWf;
    const double b = envelope.isMoleBasis() ? i : i / MWi;
    double sum = 0;
    for (std::size_t k = 0; k < fluidSpec.z.size(); ++k) {
      m.z[k] = a * fluidSpec.z[k] / zf + b * injection[k] / zi;
      sum += m.z[k];
    }
    for (double& v : m.z) v /= sum;
    return m;
  }
};

}  // namespace envtest
