#pragma once
// Where a graded column turns from gas to oil through a critical point, with no two-phase region
// between them. A column's contact function there is the distance between its saturated phases,
// signed by the kind of saturation point (positive at a bubble point, negative at a dew point):
// it vanishes where the fluid is critical at the column's temperature, in proportion to the
// distance from that depth. Around it, though, the saturation search cannot tell the phases
// apart (its incipient phase collapses onto the feed once their K-values lie within a narrow
// spread), so over a band of depths, metres wide in a strongly graded column and wider in a
// weakly graded one, the function reads 0, and any point of the band passed for the crossing.
// The crossing is the zero of the straight line between the nearest points outside the band on
// either side, whose edges are bisected to a tolerance.

#include <functional>

class CriticalCrossing {
public:
  // The contact function at the state that an elevation change x [m] from the search's origin
  // reaches (0 inside the band), and the change the move travelled.
  struct Trial {
    double travelled;
    double value;
    bool contact;  // the move met a saturated contact, or ended at one
  };
  using Evaluate = std::function<Trial(double x)>;
  // A point outside the band: elevation change [m] and contact function; value 0 for a point
  // not known.
  struct Point {
    double x = 0;
    double value = 0;
  };
  enum class Kind {
    located,    // x is the crossing, the last state evaluated
    contact,    // a move met a saturated contact: x is the change it travelled, its end the last
                // state evaluated
    touched,    // the function has one sign on both sides of the band: no crossing
    unresolved  // no point outside the band within reach, or the trials ran out
  };
  struct Outcome {
    Kind kind;
    double x;
    // The contact function at the points outside the band nearest below and above the
    // crossing (0 where none was found).
    double below = 0, above = 0;
  };

  // From x0, a point of the band, and the points outside it known below and above it (either
  // may be unknown: the search steps outward from the band, doubling its steps, up to a
  // kilometre): the crossing to the tolerance [m] of the band's edges.
  static Outcome locate(const Evaluate& at, double x0, Point lower, Point upper,
                        double tolerance);
};
