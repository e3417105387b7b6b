#pragma once
// What a saturation search does when its bracketing steps met no two-phase pressure. They step
// by factors of 4 and 16 and so can pass over a narrow two-phase window (near the
// cricondentherm); a caller that needs the saturation point (a command, an experiment, a search
// whose failure the user sees) has a stability scan of the whole pressure range look for the
// window, and the search runs again from there. A caller that expects the search to fail at
// that state (a trace past the end of its branch, the trials of a boundary continuation) has it
// fail at once.
enum class SaturationScan {
  whenMissed,
  never,
};
