#pragma once
// The fluid the flash and saturation benchmarks share: a nine-component volatile oil through a
// fresh calculation cell, its feed set, ready for the cell's temperature and pressure.

#include <memory>

#include "base/Messages.h"
#include "eos/EOSMembers.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "fluid/Tank.h"

namespace mlvbench {

struct Pure {
  const char* name;
  double mw, tc, pc, omega;
};

// Critical constants from the usual property tables: N2, CO2, C1, C2, C3, nC4, nC6, nC10, C20.
constexpr Pure oilComponents[] = {
    {"N2", 28.014, 126.2, 33.98e5, 0.0377},   {"CO2", 44.01, 304.13, 73.77e5, 0.2236},
    {"C1", 16.043, 190.56, 45.99e5, 0.0115},  {"C2", 30.07, 305.32, 48.72e5, 0.0995},
    {"C3", 44.097, 369.83, 42.48e5, 0.1523},  {"NC4", 58.123, 425.12, 37.96e5, 0.2002},
    {"NC6", 86.177, 507.6, 30.25e5, 0.3013},  {"NC10", 142.285, 617.7, 21.1e5, 0.4923},
    {"C20", 282.55, 768.0, 11.6e5, 0.9069}};
constexpr double oilFeed[] = {0.005, 0.02, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125};

struct OilCell {
  std::unique_ptr<Charzation> fluid = std::make_unique<Charzation>(9);
  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PtrTo<Tank> feed = DynPtr<Tank>(new Tank("FEED"));
  PtrTo<Tank> eql = DynPtr<Tank>(new Tank("EQL"));
  PtrTo<Tank> eqv = DynPtr<Tank>(new Tank("EQV"));
  PtrTo<Tank> nfl = DynPtr<Tank>(new Tank("NFL"));
  PtrTo<Tank> nfv = DynPtr<Tank>(new Tank("NFV"));
  std::unique_ptr<PVTCell> cell;

  OilCell() {
    for (const Pure& p : oilComponents) {
      Compnent c;
      c.name.assign(p.name);
      c.mw = p.mw;
      c.tc = p.tc;
      c.pc = p.pc;
      c.acentric = p.omega;
      c.volumeShift = 0;
      c.aMod = 1;
      c.bMod = 1;
      fluid->addComponent(c);
    }
    for (int j = 5; j < 9; ++j) fluid->setBIP(2, j, 0.03);
    fluid->eosHandle = DynPtr<EOS>(new PR79_EOS());
    fluid->prepare(errors.get());
    cell = std::make_unique<PVTCell>(feed, eql, eqv, nfl, nfv, errors);
    cell->setCharacterization(fluid.get());
    feed->reset(fluid.get());
    feed->setMoles(oilFeed, 1);
  }
};

}  // namespace mlvbench
