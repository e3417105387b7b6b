#pragma once
// A named amount of fluid in the components of one characterisation: moles and mass of each
// component [kmol, kg] and both totals, kept consistent through the components' MWs. The
// currency in which fluids move through the system. The characterisation is borrowed and must
// outlive its use by the tank. Failures are exceptions for the caller; a tank reports nothing.
//
// Both arrays live in one block: the masses start right after the moles, and the block is reused
// while the component count does not grow, so same-characterisation arithmetic never allocates.

#include <memory>
#include <string>
#include <vector>

#include "fluid/Charzation.h"  // BadComponent

// A tank was to be scaled to a total (or normalised) but that total is zero.
class BadTank {};

// A mass had to become moles and the component's MW is zero or not a number.
class BadMW {
public:
  explicit BadMW(int componentIndex) : index(componentIndex) {}
  int index;
};

class Tank;

// A conversion between characterisations failed (the gamma split could not be built).
class UnconvertedTank {
public:
  explicit UnconvertedTank(std::string why) : reason(std::move(why)) {}

  // The message of a failed conversion of tank to target, without final punctuation. An empty
  // subject names the tank; the "\n" breaks the message line. Returns out.
  static std::string& describe(std::string& out, const Tank& tank, const std::string& subject,
                               const Charzation& target, const std::string& reason);

  std::string reason;
};

// Conversions, the plus-fraction split and the gamma fits carry masses when set, moles when not.
// Reset to moles at every evaluation.
extern unsigned char conserveMass;

class Tank {
public:
  // Square root of the smallest normal double, relative to the total: below it a component
  // counts as absent.
  static constexpr double presenceThreshold = 1.4916681462400413e-154;

  explicit Tank(const std::string& name = std::string(), Charzation* charz = nullptr);
  Tank(const Tank& src);
  // Contents and binding, never the name.
  Tank& operator=(const Tank& src);
  ~Tank();

  // Rebinds (null: no components) and empties.
  void reset(Charzation* charz);
  // Empties; the binding stays.
  void clear();
  // Re-expresses the contents in target's components: by name, through the source's lumps, and
  // over the gamma split when the run's split names are found in both. A failure (BadMW,
  // UnconvertedTank) leaves the tank as it was.
  void convertTo(Charzation* target);

  // vectors have at least count elements; factor multiplies every element.
  void setMoles(const double* values, double factor);
  // Throws BadMW at the first component without MW; those before it stay set.
  void setMasses(const double* values, double factor);
  void addMoleVector(const double* values, double factor);
  void scale(double factor);
  void copyScaledMoles(std::vector<double>& out, double factor) const;

  // Throw BadComponent for an index outside 0 .. count - 1; the mass forms also BadMW.
  void setComponentMoles(int i, double n);
  void setComponentMass(int i, double m);
  void addComponentMoles(int i, double n);
  void addComponentMass(int i, double m);

  // this = factor * src, through a converted copy when src has another characterisation.
  void assignScaled(const Tank& src, double factor);
  // src's composition amounting to n moles (m kg) after conversion; BadTank when src, or its
  // converted copy, holds nothing.
  void assignMoles(const Tank& src, double n);
  void assignMass(const Tank& src, double m);
  // this += factor * src; a factor of 0 does nothing.
  void addScaled(const Tank& src, double factor);
  void addMoles(const Tank& src, double n);
  void addMass(const Tank& src, double m);

  // Negative amounts become 0; totals are rebuilt and snapped to exactly 1 or 100 when within
  // rounding of them. True when more than tol of either total was removed.
  bool clipNegatives(double tol);
  // Scales to exactly 1 mole. True when the amounts were neither fractions nor percentages on
  // either basis (within tol). BadTank when there are no moles.
  bool normalizeMoles(double tol);
  bool hasTwoComponents() const;

  double componentMW(int i) const { return charzation->components[i].mw; }
  int capacity() const { return static_cast<int>(masses - moles); }

  std::string name;
  Charzation* charzation = nullptr;  // not owned
  double* moles = nullptr;
  double* masses = nullptr;
  double totalMoles = 0;
  double totalMass = 0;
  int count = 0;

private:
  void bind(Charzation* charz, bool exactCapacity);
  void checkIndex(int i) const;
  // Component i's amounts become (add) n [kmol] and m [kg], the totals following.
  void setAmounts(int i, double n, double m);
  void addAmounts(int i, double n, double m);
  void addScaledSameCharacterization(const Tank& src, double factor);

  std::unique_ptr<double[]> block;
};
