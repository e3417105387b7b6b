#include "base/ValArray.h"

// The one instance every subsystem uses is compiled once here.
template class ValArray<double>;
