#pragma once
// A calculation cell over its own five mixtures and message list, on a small prepared
// characterisation (methane, propane, n-decane under Peng-Robinson 1979).

#include <memory>
#include <string>
#include <vector>

#include "EosTestSupport.h"
#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"

namespace celltest {

inline std::unique_ptr<Charzation> threeComponents() {
  using namespace eostest;
  auto fluid = makeFluid(Kind::PR79, {makeComponent(methane), makeComponent(propane),
                                      makeComponent(decane)});
  fluid->name = "Three";
  return fluid;
}

struct CellFixture {
  std::unique_ptr<Charzation> fluid = threeComponents();
  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PtrTo<Tank> feed = DynPtr<Tank>(new Tank("FEED"));
  PtrTo<Tank> eql = DynPtr<Tank>(new Tank("EQL"));
  PtrTo<Tank> eqv = DynPtr<Tank>(new Tank("EQV"));
  PtrTo<Tank> nfl = DynPtr<Tank>(new Tank("NFL"));
  PtrTo<Tank> nfv = DynPtr<Tank>(new Tank("NFV"));
  PVTCell cell{feed, eql, eqv, nfl, nfv, errors};

  CellFixture() { cell.setCharacterization(fluid.get()); }

  // The feed on the cell's characterisation with these moles.
  void setFeed(const std::vector<double>& moles) {
    feed->reset(fluid.get());
    feed->setMoles(moles.data(), 1);
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : errors->messages) out.push_back(m->text);
    return out;
  }
};

inline std::vector<double> molesOf(const Tank& tank) {
  return std::vector<double>(tank.moles, tank.moles + tank.count);
}

}  // namespace celltest
