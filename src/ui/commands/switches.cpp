/*
 * Turns the three entry switches into the one line of text that reports them, and flips them one
 * at a time in the caller's state.
 */
#include "ui/commands/switches.h"

std::string SwitchesLineText(const EntryState& state) {
  std::string line = state.autoComplete ? "AutoComplete description enabled"
                                          : "AutoComplete description not enabled";
  line += state.signReversal ? " - Sign of Amount will be Reversed"
                               : " - Sign of Amount will not be Reversed";
  line += state.referenceIncrement ? " - Reference will be Incremented"
                                     : " - Reference will not be Incremented";
  return line;
}

// The flag changes before the line is built, so the returned text already shows the new setting
// next to the two that were left alone.
std::string FlipSwitch(EntryState& state, EntrySwitch which) {
  switch (which) {
    case EntrySwitch::AutoComplete: state.autoComplete = !state.autoComplete; break;
    case EntrySwitch::SignReversal: state.signReversal = !state.signReversal; break;
    case EntrySwitch::ReferenceIncrement:
      state.referenceIncrement = !state.referenceIncrement;
      break;
  }
  return SwitchesLineText(state);
}
