#pragma once
// The compositional damping factor of a segregation in use: the regression variable's current
// value when one is named, brought into [0, 1] with the damping warning in the workspace's
// problem list (a value that is not a number becomes 1). damping takes the value in use.
#include <cstdint>

class EOSLab;
class Key_User;
class Reader;

double chooseDamping(EOSLab& lab, double& damping, std::int32_t variable);

// DAMP's argument, from where the keyword left the reader: a factor within [0, 1] into damping
// (a number outside is the bound, with the reader's warning), else the name of a regression
// variable of the workspace, whose index goes to variable. Returns 1 for a number, 2 for a
// variable, 0 for neither. A word on DAMP's own line that names no variable and is no keyword
// of the block DAMP stands in, of the workspace or of the general table is an ERROR (an
// undefined damping variable); any other word is left for the next read.
int readDamping(Reader& reader, EOSLab* lab, Key_User& block, double& damping,
                std::int32_t& variable);
