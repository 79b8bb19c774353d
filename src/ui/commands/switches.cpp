#include "ui/commands/switches.h"

std::string SwitchesLineText(const PostingSession& session) {
  std::string line = session.autoComplete ? "AutoComplete description enabled"
                                          : "AutoComplete description not enabled";
  line += session.signReversal ? " - Sign of Amount will be Reversed"
                               : " - Sign of Amount will not be Reversed";
  line += session.referenceIncrement ? " - Reference will be Incremented"
                                     : " - Reference will not be Incremented";
  return line;
}

std::string FlipSwitch(PostingSession& session, EntrySwitch which) {
  switch (which) {
    case EntrySwitch::AutoComplete: session.autoComplete = !session.autoComplete; break;
    case EntrySwitch::SignReversal: session.signReversal = !session.signReversal; break;
    case EntrySwitch::ReferenceIncrement:
      session.referenceIncrement = !session.referenceIncrement;
      break;
  }
  return SwitchesLineText(session);
}
