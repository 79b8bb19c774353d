/*
 * Builds the main window's first texts and entry state from a session whose lines are already
 * loaded. ShowStartUpContents fills the heading, list, totals and two fields; SetInitialEntryState
 * follows it, resetting the entry line and placing prompt, marker and focus. The same pair runs
 * again after a close that changed the period end.
 */
#include "ui/startup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "records/format_number.h"
#include "ui/lines/list_view.h"
#include "ui/ui_context.h"

namespace {

// The lines the session holds for records 1 to the count.
int LoadedCount(const PostingSession& s) {
  return std::clamp(s.recordCount, 0, static_cast<int>(s.lines.size()));
}

// substr throws when the start lies past the end, so a short text gives an empty piece instead:
// "1031" becomes "10/31/" in the heading.
std::string Piece(const std::string& text, std::size_t from, std::size_t length) {
  return from < text.size() ? text.substr(from, length) : std::string();
}

}  // namespace

std::string MainWindowTitle(const std::string& clientDirectory) {
  std::size_t first = clientDirectory.find_first_not_of(' ');
  std::size_t last = clientDirectory.find_last_not_of(' ');
  // An all-blank name has no first non-blank, and substr from npos would throw. For "  HIST "
  // first is 2, last is 5 and the length 4.
  std::string trimmed = first == std::string::npos ? "" : clientDirectory.substr(first, last - first + 1);
  return "Journal Posting (" + trimmed + ")";
}

std::string PeriodHeading(const std::string& periodEnd) {
  return "Current Period Postings for period ending: " + Piece(periodEnd, 0, 2) + "/" + Piece(periodEnd, 2, 2) +
         "/" + Piece(periodEnd, 4, 2);
}

std::string FirstRecordNumberText(int recordCount) {
  if (recordCount <= 0) return "1";
  return FormatNumber("####", recordCount + 1);
}

void ShowStartUpContents(UiContext& ui) {
  PostingSession& s = ui.session;
  MainWindowPort& w = ui.window;
  w.SetText(kHeading, PeriodHeading(s.client.periodEnd));

  // The texts are made as the list shows them, so a full journal opens
  // without building its 32,767 lines.
  ListFill(ui);

  ShowTotals(ui);
  w.SetText(kRecordNumberField, FirstRecordNumberText(s.recordCount));
  w.SetText(kJournalField, s.recordCount > 0 ? ui.state.defaults.CarriedJournal(s) : std::string());
}

void SetInitialEntryState(UiContext& ui) {
  PostingSession& s = ui.session;
  MainWindowPort& w = ui.window;
  const int count = LoadedCount(s);
  ui.state.entry = EntryFields{};
  if (count > 0) {
    const PostedLine& last = s.Line(count);
    // The next number follows the record count, while the journal and date carried over come from
    // the last line held.
    ui.state.recordNumber = s.recordCount + 1;
    ui.state.entry[1] = std::to_string(ui.state.recordNumber);
    ui.state.entry[2] = last.Journal();
    w.SetText(kPromptLine, "Enter Valid Date (mmddyy) <Enter>=" + std::string(last.Date()) + " (X=Exit posting)");
    ui.entryFields.ShowMarker(kDateField);
    ui.state.currentField = kDateField;
  } else {
    // The number stays 0 here although the entry text is "1".
    ui.state.recordNumber = 0;
    ui.state.entry[1] = "1";
    w.SetText(kPromptLine, "Enter Journal Code (up to 4 characters)");
    ui.entryFields.ShowMarker(kJournalField);
    ui.state.currentField = kJournalField;
  }
  // The focus runs the field's change handling, which writes its own
  // prompt; the start-up prompt goes up after it.
  const std::string prompt = w.Text(kPromptLine);
  w.SetFocus(ui.state.currentField);
  w.SetText(kPromptLine, prompt);
}
