/*
 * Supplies fixed dates and starts test sessions through the program's own start-up core.
 */
#include "support/test_session.h"

LocalClock FixedClock(int year, int month, int day) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  return [t] { return t; };
}

std::tm ZeroTime() { return std::tm{}; }

StartStatus StartTestSession(PostingSession& session, const std::string& clientDirectory, const LocalClock& clock) {
  return StartSessionCore(session, "01" + clientDirectory, clock);
}
