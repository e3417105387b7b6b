// The phase operations run thousands of times per command inside the solver's iterations; they
// must work on the caller's record and arrays without allocating. Every allocation of this test
// program passes through the counter below.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "EosTestSupport.h"

namespace {
long allocations = 0;
}

// Every form below takes its memory from malloc and returns it to free, so they pair up; the
// compiler cannot see that across the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace eostest;

TEST(Allocation, PhaseOperationsAllocateNothing) {
  for (Kind kind : {Kind::RK, Kind::SRK, Kind::PR77, Kind::PR79}) {
    auto fluid = makeFluid(kind, {makeComponent(methane, -0.1), makeComponent(carbonDioxide),
                                  makeComponent(propane), makeComponent(decane, 0.1)});
    fluid->setBIP(0, 3, 0.05);
    Phase phase;
    openPhase(phase, *fluid, 320);
    const std::vector<double> x = {0.4, 0.1, 0.2, 0.3};
    std::vector<double> lnPhi(4), dP(4), dN(10);
    const EOS& eq = *phase.eos;
    EOS_C_Parms& rec = *phase.record;

    const long before = allocations;
    for (int k = 0; k < 3; ++k) {
      eq.setComposition(rec, x.data());
      eq.setPressure(rec, (50 + 10 * k) * bar);
      int code = 0, cls = 0;
      eq.solveZFactor(rec, &code, &cls, 0);
      eq.computeLnPhi(rec, lnPhi.data());
      eq.addVolumeShiftTerm(rec, lnPhi.data(), 1);
      eq.computeDLnPhiDP(rec, dP.data(), false);
      eq.computeDLnPhiDN(rec, dN.data());
      double g1, g2, z1, z2;
      eq.computeRootGibbs(rec, &g1, &g2);
      eq.getZFactors(rec, &z1, &z2);
    }
    EXPECT_EQ(allocations, before) << kindName(kind);
  }
}

// The vapour-pressure search reuses the record as well.
TEST(Allocation, VaporPressureAllocatesNothing) {
  auto fluid = makeFluid(Kind::PR79, {makeComponent(propane)});
  Phase phase;
  openPhase(phase, *fluid, 300);
  const double one = 1;
  phase.eos->setComposition(*phase.record, &one);
  const long before = allocations;
  phase.eos->computeVaporPressure(*phase.record);
  EXPECT_EQ(allocations, before);
}
