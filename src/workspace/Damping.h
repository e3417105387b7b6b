#pragma once
// The compositional damping factor of a segregation in use: the regression variable's current
// value when one is named, brought into [0, 1] with the damping warning in the workspace's
// problem list (a value that is not a number becomes 1). damping takes the value in use.
#include <cstdint>

class EOSLab;

double chooseDamping(EOSLab& lab, double& damping, std::int32_t variable);
