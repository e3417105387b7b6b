#pragma once
// The equation-of-state selection command, "EOS" | "EQUA&" followed on the same line by the name
// of the equation. It belongs to the keyword table of EOS_User, so it works at the top level and
// inside a characterisation block, and it acts while it is read: the owner's equation is replaced
// at once. A word that names no equation is put back for the owner to read next; the owner is
// then left without an equation and installs Peng-Robinson (1979) when it first needs one.

#include "base/PtrTo.h"
#include "eos/EOS.h"
#include "fluid/EOS_User.h"
#include "input/Key_User.h"

// The equation being chosen; empty until a name is read.
struct EOS_Data {
  PtrTo<EOS> eos;
};

// The name sub-keywords carry nothing: each one only builds its equation.
struct RK_Data {};
struct SRK_Data {};
struct ZJRK_Data {};
struct PR77_Data {};
struct PR79_Data {};
struct SW_Data {};

using EOSCommand = UserCmd<EOS_User, EOS_Data>;
