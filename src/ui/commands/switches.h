#pragma once
#include <string>

#include "ui/entry/entry_state.h"

// The three entry switches (AutoComplete, sign reversal, reference
// increment) and the line that reports them (control 219).

// What the window shows before any switch has been flipped. It differs from
// the rebuilt text for the same settings in one word ("descriptions").
inline constexpr const char* kStartupSwitchesText =
    "AutoComplete descriptions enabled - Sign of Amount will not be Reversed - "
    "Reference will be Incremented";

// The switches line rebuilt from the three flags.
std::string SwitchesLineText(const EntryState& state);

enum class EntrySwitch { AutoComplete, SignReversal, ReferenceIncrement };

// Flips one flag and returns the rebuilt switches line.
std::string FlipSwitch(EntryState& state, EntrySwitch which);
