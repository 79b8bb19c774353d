#include "ui/dialogs/journal_notes.h"

#include <array>
#include <cmath>

#include "records/client_path.h"
#include "records/numeric_text.h"
#include "records/record_file.h"
#include "store/start_up.h"

namespace {

constexpr std::array<const char*, 13> kMonthNames = {
    "",     "January", "February", "March",     "April",   "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

std::string Slice(const std::string& text, std::size_t from, std::size_t length) {
  return from < text.size() ? text.substr(from, length) : std::string();
}

std::string DigitsOnly(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

std::string NoteFileName(const std::string& periodEnd) {
  double month = NumericValue(Slice(periodEnd, 0, 2));
  std::string monthName;
  if (month >= 1 && month <= 12) monthName = kMonthNames[static_cast<std::size_t>(month)];

  // The two-digit year as written; anything but digits is left out so the
  // name can never hold a separator or a dot of its own.
  std::string year = Slice(periodEnd, 4, 2);
  std::string century = NumericValue(year) >= 90 ? "19" : "20";
  return "note" + monthName + century + DigitsOnly(year) + ".TXT";
}

void OpenJournalNotes(UiContext& ui) {
  PostingSession& session = ui.session;
  ReadClientSettings(session);
  std::string suitePath = SuitePath(session.clientDirectory, NoteFileName(session.client.periodEnd));
  if (ui.state.resumeField == 0) ui.state.resumeField = kDateField;

  // Create the file when it is missing; the editor opens it by name.
  {
    RecordFile note;
    note.Open(suitePath, 1, ShareMode::Exclusive, true);
  }
  ui.dialogs.EditNotes(ResolveSuitePath(suitePath));

  // Let the window settle before the caller moves the focus back.
  ui.window.Pause(20);
  ui.window.Pause(10);
  ui.window.Pause(1);
}
