#include "ui/lines/edit_flows.h"

#include <algorithm>
#include <cmath>

#include "records/fixed_text.h"
#include "records/money.h"
#include "records/numeric_text.h"
#include "ui/dialogs/dialog_ports.h"
#include "ui/lines/list_view.h"
#include "ui/effects/posting_effects.h"

namespace {

// The record number at the start of a list line, rounded to a whole number.
int LineNumberAt(const std::string& line, std::size_t width) {
  const double v = RoundHalfEven(NumericValue(line.substr(0, width)));
  if (!(v > -1e9 && v < 1e9)) return 0;
  return static_cast<int>(v);
}

bool IsEntryField(int id) { return id >= kRecordNumberField && id <= kAmountField; }

}  // namespace

void EditFlows::LoadSelectedForEditing() {
  const std::string line = ui_.window.ListSelectedText();
  if (line.empty()) return;
  // The number column: four digits, or all five past line 9999, where the
  // first four alone would name another line (10000 would load line 1000
  // while the delete question that follows asks about line 10000).
  const std::string number = line.substr(0, std::max<std::size_t>(4, std::min(line.find(' '), std::size_t{5})));
  const int k = LineNumberAt(number, number.size());
  if (k <= 0) return;
  entry_.LoadRecord(k, number);
  // The list had the focus, so this raises its focus-lost notification and
  // with it the delete question for the same line.
  ui_.window.SetFocus(kRecordNumberField);
}

void EditFlows::DeleteRequest() {
  PostingSession& s = ui_.session;
  pendingLine_ = ui_.window.ListSelectedText();
  if (pendingLine_.empty()) return;
  // Taking the focus from the list runs this request again, nested, for the
  // same line: that one asks and empties the pending line, so the question
  // comes once per selection. The order of these steps is what keeps it so.
  ui_.window.SetFocus(kDateField);
  const int n = pendingLine_.empty() ? 0 : LineNumberAt(pendingLine_, 5);
  const std::string number = PadLeft(std::to_string(n), 4);
  if (n != 0 && n <= s.recordCount) {
    // No is the default button: the question comes after a mere click into
    // a field, and an Enter typed on from habit must not delete a line.
    const int answer =
        ui_.window.MessageBox("Delete record " + number + " ?", "Delete ?", kMbYesNo | kMbDefButton2);
    if (answer == kIdYes) {
      if (DeleteLineOnScreen(ui_, number)) entry_.LinesChanged();
    } else if (n >= 1 && n <= static_cast<int>(s.lines.size())) {
      // Taking the line out and putting it back drops the selection. Past
      // 9999 lines the line's position is not n - 1. The list one line
      // shorter scrolls up by one when its end was in view; the top line is
      // put back so the list stays as it was, its last line in view.
      const int top = ui_.window.ListTopIndex();
      const int listed = std::clamp(s.recordCount, 0, static_cast<int>(s.lines.size()));
      ui_.window.ListRemoveAt(ListPositionOfLine(listed, n));
      ui_.window.Pause(1);
      ui_.window.ListAdd(s.ListLine(n, ui_.state.display.width));
      ui_.window.ListSetTopIndex(top);
    }
  }
  pendingLine_.clear();
  ui_.window.SetFocus(kDateField);
}

void EditFlows::InsertCommand() {
  PostingSession& s = ui_.session;
  if (!ui_.state.insertMode) {
    AskTextRequest request;
    request.title = "Insert Record Number";
    request.prompt1 = "";
    request.prompt2 = "Enter Record number to be inserted";
    request.width = 130;
    request.choices = {};
    // Left with Esc or the close box: no insert is started, and there is
    // nothing to refuse.
    if (const std::optional<std::string> answer = ui_.dialogs.AskText(request)) {
      const double value = NumericValue(*answer);
      if (StartsWithNumber(*answer) && value >= 1 && value <= s.recordCount) {
        ui_.state.insertMode = true;
        ui_.state.insertPosition = *answer;
        ui_.state.entry[1].clear();
        ui_.entryFields.Set(kRecordNumberField, "");
        ui_.window.SetText(kEntryCaption, "Insert Record " + *answer);
      } else {
        ui_.window.MessageBox("Invalid Record number for Insert", "Error", kMbOk);
      }
    }
  }
  const int resume = ui_.state.resumeField;
  ui_.window.SetFocus(IsEntryField(resume) ? resume : kDateField);
}
