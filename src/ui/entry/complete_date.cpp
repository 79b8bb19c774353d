#include "ui/entry/complete_date.h"

#include <cmath>

#include "records/fixed_text.h"
#include "records/numeric_text.h"

namespace {

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Characters from a 1-based position, as short as the text allows.
std::string Chars(const std::string& s, std::size_t from, std::size_t count) {
  if (from == 0 || from > s.size()) return "";
  return s.substr(from - 1, count);
}

int NumberAt(const std::string& s, std::size_t from) {
  return static_cast<int>(NumericValue(Chars(s, from, 2)));
}

// A month or a day written "00". The first "00" is looked for, and the next
// one from the character after it, so that a day of 00 after month 10
// ("100024") is caught as well.
bool HasZeroPair(const std::string& d) {
  std::size_t first = d.find("00");
  if (first == std::string::npos) return false;
  if (first == 0 || first == 2) return true;
  std::size_t next = d.find("00", first + 1);
  return next == 0 || next == 2;
}

bool IsCalendarDate(const std::string& d) {
  const int month = NumberAt(d, 1);
  const int day = NumberAt(d, 3);
  const int year = NumberAt(d, 5);
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return day <= 31;
    case 4: case 6: case 9: case 11:
      return day <= 30;
    case 2:
      return day <= (year % 4 == 0 ? 29 : 28);
    default:
      return false;
  }
}

}  // namespace

bool CompleteDateText(std::string& d, const std::string& q, const std::string& periodEnd,
                      bool* fieldReady) {
  if (fieldReady) *fieldReady = false;
  // A day alone is completed at most once: with neither a default nor a
  // period end it would otherwise be completed to itself for ever.
  bool dayCompleted = false;
  for (;;) {
    if (!AllDigits(d)) return false;
    std::size_t n = d.size();
    if (n == 1 && d != "0") {
      d = "0" + d;
      n = 2;
    }
    if (n == 0) {
      d = q;
      if (q.size() < 5) return false;
    }
    if (n == 5) {
      d = "0" + d;
      n = 6;
    }
    if (n == 2 && !dayCompleted) {
      const std::string& from = TrimRightBlanks(q).empty() ? periodEnd : q;
      d = Chars(from, 1, 2) + d + Chars(from, 5, 2);
      dayCompleted = true;
      continue;
    }
    if (n == 4) {
      if (!q.empty()) {
        d += Chars(q, 5, 2);
        if (d.size() == 6) continue;
      }
      d += Chars(periodEnd, 5, 2);
    }
    break;
  }
  if (TrimBlanks(d).size() < 6) return false;
  if (fieldReady) *fieldReady = true;
  return IsValidDateText(d);
}

bool IsValidDateText(const std::string& d) {
  // Exactly six digits: a seventh character would be cut off when the line
  // is stored, and the line with it.
  if (d.size() != 6 || !AllDigits(d)) return false;
  if (HasZeroPair(d)) return false;
  return IsCalendarDate(d);
}

bool CompleteDate(UiContext& ui, const std::string& defaultDate) {
  PostingSession& s = ui.session;
  std::string& date = ui.state.entry[3];
  bool ready = false;
  const bool valid = CompleteDateText(date, defaultDate, s.client.periodEnd, &ready);
  if (ready) ui.entryFields.Set(kDateField, std::string(date));
  return valid;
}
