/*
 * Turns a recorded failure into one sentence for the user: the action picks the wording, and a
 * nonzero error adds its reason in parentheses.
 */
#include "records/file_failure.h"

#include "records/file_system.h"

std::string FileFailure::Describe() const {
  std::string reason = error != 0 ? " (" + FileErrorText(error) + ")" : std::string();
  switch (action) {
    case Action::None:
      return "";
    case Action::Open:
      return "The file " + file + " could not be opened" + reason + ".";
    case Action::Read:
      // Tested first because this code means damage, not a failed read, so no errno reason is
      // appended.
      if (error == kFileTooLarge) return "The file " + file + " is damaged: it is larger than its format can hold.";
      return "The file " + file + " could not be read" + reason + ".";
    case Action::Write:
      return "The file " + file + " could not be written" + reason + ".";
    case Action::Save:
      return "The changes could not be saved to disk" + reason + ".";
    case Action::Journal:
      return "The undo file " + file + " could not be written" + reason + ".";
    case Action::Undo:
      return "An earlier interrupted change to " + file + " could not be undone" + reason + ".";
    case Action::Amount:
      // The sentence was composed beforehand; file and error play no part.
      return detail;
  }
  return "";
}
