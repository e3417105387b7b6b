// The LBC viscosity correlation against a plain field-unit implementation of the published
// formulas, its cache against characterisations that change under it, the monotonicity test
// against a brute-force scan, and the LBC command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "fluid/Tension.h"
#include "fluid/Viscometer.h"
#include "input/InputHarness.h"

namespace {

constexpr double R = 8314.46261815324;
constexpr double atm = 101325;

struct Comp {
  const char* name;
  double mw, tc, pc, vc;  // kg/kmol, K, Pa, m3/kmol
};

const Comp methane{"C1", 16.043, 190.564, 4.5992e6, 0.0986};
const Comp propane{"C3", 44.097, 369.83, 4.248e6, 0.2};
const Comp decane{"C10", 142.285, 617.7, 2.11e6, 0.6};

Charzation make(const std::vector<Comp>& comps, const std::string& name = "C") {
  Charzation c(name, 0);
  for (const Comp& p : comps) {
    Compnent k;
    k.name.assign(p.name);
    k.mw = p.mw;
    k.tc = p.tc;
    k.pc = p.pc;
    k.vcVis = p.vc;
    c.addComponent(k);
  }
  return c;
}

// Lohrenz, Bray and Clark (1964) as published, in cP with Pc in atm.
double plainLBC(const std::vector<Comp>& comps, const std::vector<double>& x, double T, double P,
                double Z) {
  double num = 0, den = 0, tpc = 0, ppc = 0, vpc = 0, mw = 0, n = 0;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const Comp& c = comps[i];
    const double xi = std::pow(c.tc, 1.0 / 6) / (std::sqrt(c.mw) * std::pow(c.pc / atm, 2.0 / 3));
    const double tr = T / c.tc;
    const double dilute = tr <= 1.5 ? 34e-5 * std::pow(tr, 0.94) / xi
                                    : 17.78e-5 * std::pow(4.58 * tr - 1.67, 0.625) / xi;
    num += x[i] * dilute * std::sqrt(c.mw);
    den += x[i] * std::sqrt(c.mw);
    tpc += x[i] * c.tc;
    ppc += x[i] * c.pc / atm;
    vpc += x[i] * c.vc;
    mw += x[i] * c.mw;
    n += x[i];
  }
  tpc /= n;
  ppc /= n;
  vpc /= n;
  mw /= n;
  const double xiMix = std::pow(tpc, 1.0 / 6) / (std::sqrt(mw) * std::pow(ppc, 2.0 / 3));
  const double rr = P / (Z * R * T) * vpc;
  const double q = 0.1023 + 0.023364 * rr + 0.058533 * rr * rr - 0.040758 * rr * rr * rr +
                   0.0093324 * rr * rr * rr * rr;
  return num / den + (std::pow(q, 4) - 1e-4) / xiMix;
}

Tank tankOf(Charzation& c, const std::vector<double>& moles) {
  Tank t("PHASE", &c);
  t.setMoles(moles.data(), 1);
  return t;
}

Quantity q(double v) { return Quantity{v, nullptr}; }

struct ViscosityTest : testing::Test {
  void TearDown() override {
    std::copy(standardLBCCoefficients, standardLBCCoefficients + lbcCoefficientCount,
              lbcCoefficients);
    installDefaultPropertyModels();
  }
};

}  // namespace

TEST_F(ViscosityTest, AgreesWithThePublishedCorrelation) {
  struct Case {
    std::vector<Comp> comps;
    std::vector<double> moles;
    double T, P, Z;
  };
  const Case cases[] = {
      {{methane}, {1}, 300, 10e6, 0.8787},                            // gas, Tr > 1.5
      {{methane, propane, decane}, {0.5, 0.2, 0.3}, 373.15, 20e6, 0.9},  // mixed Tr
      {{propane, decane}, {2.4, 7.6}, 350, 5e6, 0.25},                 // liquid, Tr < 1.5
      {{methane, decane}, {0.7, 0.3}, 400, 0, 1},                      // zero density
  };
  for (const Case& c : cases) {
    Charzation charz = make(c.comps);
    LBC lbc;
    const double mu = lbc.computeViscosity(tankOf(charz, c.moles), q(c.T), q(c.P), c.Z);
    const double expected = plainLBC(c.comps, c.moles, c.T, c.P, c.Z) / 1000;  // cP to Pa s
    EXPECT_NEAR(mu, expected, 1e-12 * expected) << c.T << " " << c.P;
  }
  // Methane at 300 K and 10 MPa (Z from its measured density, 73.2 kg/m3): about 0.0134 cP,
  // as measured, within the correlation's few per cent.
  Charzation c1 = make({methane});
  LBC lbc;
  EXPECT_NEAR(lbc.computeViscosity(tankOf(c1, {1}), q(300), q(10e6), 0.8787), 0.0134e-3,
              0.02 * 0.0134e-3);
}

TEST_F(ViscosityTest, DegenerateInputsCannotBeComputed) {
  Charzation c = make({methane, propane});
  Charzation none = make({});
  const Tank good = tankOf(c, {1, 1});
  Tank noMoles("E", &c);
  Tank unbound("U", nullptr);
  Tank noMass = tankOf(c, {1, -16.043 / 44.097});  // moles left, mass zero
  noMass.totalMass = 0;
  Tank empty("N", &none);
  empty.totalMoles = empty.totalMass = 1;  // totals without components
  struct Case {
    const Tank* tank;
    double T, P, Z;
  };
  for (const Case& k : {Case{&good, 0, 1e6, 1}, Case{&good, -5, 1e6, 1}, Case{&good, 300, -1, 1},
                        Case{&good, 300, 1e6, 0}, Case{&good, 300, 1e6, -1},
                        Case{&noMoles, 300, 1e6, 1}, Case{&unbound, 300, 1e6, 1},
                        Case{&noMass, 300, 1e6, 1}, Case{&empty, 300, 1e6, 1}}) {
    LBC lbc;
    EXPECT_EQ(lbc.computeViscosity(*k.tank, q(k.T), q(k.P), k.Z), -DBL_MAX)
        << k.tank->name << " " << k.T << " " << k.P << " " << k.Z;
  }
}

// The cached terms belong to one set of components: a characterisation made anew at the same
// address, or one changed in place, must give what a fresh model gives.
TEST_F(ViscosityTest, CacheFollowsTheComponents) {
  LBC cached;
  std::optional<Charzation> slot;
  slot.emplace(make({methane, propane}));
  const Charzation* address = &*slot;
  const double first = cached.computeViscosity(tankOf(*slot, {1, 1}), q(320), q(8e6), 0.8);

  slot.reset();
  slot.emplace(make({decane, propane}));
  ASSERT_EQ(&*slot, address);
  LBC fresh;
  const double expected = fresh.computeViscosity(tankOf(*slot, {1, 1}), q(320), q(8e6), 0.8);
  EXPECT_NE(expected, first);
  EXPECT_EQ(cached.computeViscosity(tankOf(*slot, {1, 1}), q(320), q(8e6), 0.8), expected);

  slot->components[0].tc = 600;  // a critical property changed in place
  LBC fresh2;
  const double changed = fresh2.computeViscosity(tankOf(*slot, {1, 1}), q(320), q(8e6), 0.8);
  EXPECT_EQ(cached.computeViscosity(tankOf(*slot, {1, 1}), q(320), q(8e6), 0.8), changed);

  // Another temperature rebuilds the dilute-gas terms only.
  LBC fresh3;
  EXPECT_EQ(cached.computeViscosity(tankOf(*slot, {1, 1}), q(450), q(8e6), 0.8),
            fresh3.computeViscosity(tankOf(*slot, {1, 1}), q(450), q(8e6), 0.8));
  cached.resetCache();
  EXPECT_EQ(cached.cachedCharacterization, nullptr);
  EXPECT_FALSE(cached.cachedTemperature.isSet());
}

// q'(x) = P1 + 2 P2 x + 3 P3 x^2 + 4 P4 x^3 >= 0 for every x >= 0.
TEST_F(ViscosityTest, MonotonicityTest) {
  struct Case {
    double p1, p2, p3, p4;
    bool monotonic;
  };
  for (const Case& c : {Case{0.023364, 0.058533, -0.040758, 0.0093324, true},  // standard
                        Case{-0.001, 0.058533, -0.040758, 0.0093324, false},   // falls at 0
                        Case{0.01, 0.01, 0.01, 0.01, true},
                        Case{0.01, -0.2, 0.01, 0.01, false},  // dips below 0 further out
                        Case{0.01, 0, 0, -0.001, false},      // falls at large density
                        Case{0.01, -0.001, 0.1, 0, true},     // cubic, shallow dip
                        Case{0.001, -0.1, 0.1, 0, false},     // cubic, deep dip
                        Case{0.01, 0.02, 0, 0, true},
                        Case{0.01, -0.02, 0, 0, false},
                        Case{0.01, 0.02, -0.01, 0, false}}) {
    const double k[] = {0.1, c.p1, c.p2, c.p3, c.p4, 0.1};
    EXPECT_EQ(LBC::isMonotonic(k), c.monotonic) << c.p1 << " " << c.p2 << " " << c.p3 << " " << c.p4;
  }

  // Random sets against a scan of q' (the sign at large x is that of the leading term).
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coefficient(-0.1, 0.1);
  int compared = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const double k[] = {0.1, coefficient(random), coefficient(random), coefficient(random),
                        trial % 4 == 0 ? 0.0 : coefficient(random), 0.1};
    double lowest = DBL_MAX;
    for (int i = 0; i <= 200000; ++i) {
      const double x = i * 1e-3;
      lowest = std::min(lowest, k[1] + 2 * k[2] * x + 3 * k[3] * x * x + 4 * k[4] * x * x * x);
    }
    const double lead = k[4] != 0 ? k[4] : k[3] != 0 ? k[3] : k[2];
    if (std::fabs(lowest) < 1e-6) continue;  // too close to call by scanning
    const bool scanned = lowest > 0 && lead >= 0;
    EXPECT_EQ(LBC::isMonotonic(k), scanned) << k[1] << " " << k[2] << " " << k[3] << " " << k[4];
    ++compared;
  }
  EXPECT_GT(compared, 1450);
}

// For a monotonic q, q(x)^4 >= F0^4 at every x >= 0 (the density term never takes a viscosity
// below its dilute-gas value), against a scan of q.
TEST_F(ViscosityTest, DiluteGasFloorTest) {
  struct Case {
    double p0, f0;
    bool above;
  };
  const double standard[] = {0.1023, 0.023364, 0.058533, -0.040758, 0.0093324, 0.1};
  for (const Case& c : {Case{0.1023, 0.1, true},    // standard
                        Case{0.1023, 0.2, false},   // F0 doubled
                        Case{0.1023, -0.1, true},   // only F0^4 counts
                        Case{0.05, 0.1, false},     // P0 halved
                        Case{-0.2, 0.1, false},     // q starts below -F0, then passes 0
                        Case{-0.05, 0, true},       // without F0 every q^4 is enough
                        Case{0.1, 0.1, true}}) {    // P0 = F0: dilute gas at zero density
    double k[lbcCoefficientCount];
    std::copy(standard, standard + lbcCoefficientCount, k);
    k[0] = c.p0;
    k[lbcF0] = c.f0;
    EXPECT_EQ(LBC::staysAboveDiluteGas(k), c.above) << c.p0 << " " << c.f0;
  }
  // A constant q keeps its own fourth power.
  const double constant[] = {-0.2, 0, 0, 0, 0, 0.1};
  EXPECT_TRUE(LBC::staysAboveDiluteGas(constant));

  std::mt19937 random(11);
  std::uniform_real_distribution<double> coefficient(-0.2, 0.2);
  int compared = 0;
  for (int trial = 0; compared < 400 && trial < 20000; ++trial) {
    const double k[] = {coefficient(random), coefficient(random), coefficient(random),
                        coefficient(random), coefficient(random), coefficient(random)};
    if (!LBC::isMonotonic(k)) continue;
    double lowest = DBL_MAX;
    for (int i = 0; i <= 4000; ++i) {
      const double x = i * 5e-3;
      const double qx = k[0] + x * (k[1] + x * (k[2] + x * (k[3] + x * k[4])));
      lowest = std::min(lowest, qx * qx * qx * qx - std::pow(k[lbcF0], 4));
    }
    if (std::fabs(lowest) < 1e-9) continue;  // too close to call by scanning
    EXPECT_EQ(LBC::staysAboveDiluteGas(k), lowest > 0) << k[0] << " " << k[lbcF0];
    ++compared;
  }
  EXPECT_EQ(compared, 400);
}

namespace {

struct Owner : Charz_User {};

struct LBCRun {
  explicit LBCRun(const std::string& text) : input(text) {
    owner.immediate = false;
    owner.readCommands(*input.reader);
  }
  void evaluate() {
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  inputtest::Input input;
  Owner owner;
};

struct OtherModel : Viscometer {
  double computeViscosity(const Tank&, const Quantity&, const Quantity&, double) override {
    return 0;
  }
  void checkConsistency(Writer&) override {}
  void resetCache() override {}
};

}  // namespace

TEST_F(ViscosityTest, LBCCommand) {
  struct Case {
    const char* block;
    const char* note;  // the NOTE's two lines
    bool warning;
  };
  const Case cases[] = {
      {"",
       "======  NOTE: Standard LBC correlation now used for viscosities  ======\n"
       "P0 = 0.1023, P1 = 0.023364, P2 = 0.058533, P3 = -0.040758, P4 = 0.0093324, F0 = 0.1\n",
       false},
      {" P1 -0.01\n F0 0.2\n",
       "======  NOTE: Modified LBC correlation now used for viscosities  ======\n"
       "P0 = 0.1023, P1 = -0.01, P2 = 0.058533, P3 = -0.040758, P4 = 0.0093324, F0 = 0.2\n",
       true},
      {" P0 0.2\n p4 0.01\n P0\n",
       "======  NOTE: Modified LBC correlation now used for viscosities  ======\n"
       "P0 = 0.1023, P1 = 0.023364, P2 = 0.058533, P3 = -0.040758, P4 = 0.01, F0 = 0.1\n",
       false},
      {" P1 -0.01 P2 1\n STD\n",
       "======  NOTE: Standard LBC correlation now used for viscosities  ======\n"
       "P0 = 0.1023, P1 = 0.023364, P2 = 0.058533, P3 = -0.040758, P4 = 0.0093324, F0 = 0.1\n",
       false},
  };
  const std::string warning =
      "######  WARNING: Physically inconsistent viscosities may be predicted  ######\n"
      "With its current parameters, the modified LBC viscosity correlation is not a\n"
      "monotonically increasing function of reduced density.\n";
  for (const Case& c : cases) {
    LBCRun run(std::string("LBC\n") + c.block + "END\n");
    EXPECT_EQ(run.input.consoleText.str(), "") << c.block;  // read without a word
    viscosityModel = DynPtr<Viscometer>(new OtherModel());
    run.evaluate();
    EXPECT_NE(dynamic_cast<LBC*>(viscosityModel.get()), nullptr);
    const std::string output = run.input.outputText.str();
    EXPECT_NE(output.find(c.note), std::string::npos) << c.block << output;
    EXPECT_EQ(output.find(warning) != std::string::npos, c.warning) << c.block << output;
    EXPECT_EQ(run.input.counts.warnings, c.warning ? 1 : 0) << c.block;

    // The next evaluation starts from the standard coefficients.
    lbcCoefficients[0] = 9;
    run.owner.resetCommands(run.input.writer);
    EXPECT_TRUE(std::equal(lbcCoefficients, lbcCoefficients + lbcCoefficientCount,
                           standardLBCCoefficients));
  }
}
