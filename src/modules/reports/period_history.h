#pragma once
#include <string>
#include <vector>

#include "modules/reports/client_books.h"
#include "modules/reports/reports.h"

// The periods of a client's books: each closed period's archive
// (PERIOD-mmddyy, a directory of the client) and the open period. A
// report over any of them reads that period's directory as a client of its
// own; nothing here writes.

// One period of a client's books: an archived one or the current one.
struct BookPeriod {
  std::string periodEnd;  // "mmddyy"
  // The client directory, or its archive "DIR/PERIOD-mmddyy" spelled as it
  // exists on disk.
  std::string directory;
  bool current = false;
  int year = 0;  // full year of the period end (two-digit years as 20yy, as the close counts them)
  int month = 0;
  int day = 0;

  // Months since year 0: consecutive periods differ by one.
  int MonthIndex() const { return year * 12 + month - 1; }
};

// Every archived period in date order and the current one last (the open
// period's end as CLIENT gives it). Only directories named PERIOD-mmddyy
// (in any case) with a valid date count; a link under such a name is never
// followed and left out. False with a message when the client directory
// cannot be listed.
bool ListBookPeriods(const std::string& clientDirectory, std::vector<BookPeriod>& periods, std::string& error);

// The periods of the fiscal year that the period ending periodEnd belongs
// to, up to and including it, in date order; a month without an archive is
// simply absent. fiscalYearEndMonth is 1..12 (the month of the client's
// fiscal year end).
std::vector<BookPeriod> FiscalYearTo(const std::vector<BookPeriod>& periods, const std::string& periodEnd,
                                     int fiscalYearEndMonth);
// The month of a fiscal year end "mmdd" (12 when it is not one).
int FiscalYearEndMonth(const std::string& fiscalYearEnd);

// The period ending periodEnd, or nullptr.
const BookPeriod* FindBookPeriod(const std::vector<BookPeriod>& periods, const std::string& periodEnd);
// The period a report asks for: "" is the current one. nullptr with error
// naming the periods there are when there is no such period ("no period
// ending 013126 is kept in ACME; its periods end 11/30/25, 12/31/25 and
// 02/28/26 (current)").
const BookPeriod* ChoosePeriod(const std::vector<BookPeriod>& periods, const std::string& periodEnd,
                               const std::string& clientDirectory, std::string& error);
// The period ends as a reader sees them: "11/30/25, 12/31/25 and 02/28/26 (current)".
std::string PeriodEndsText(const std::vector<BookPeriod>& periods);

// Loads the books of one period read-only: LoadClientBooks on its
// directory, after making sure an archive is still a directory of the
// client and not a link. For a caller that holds the client's lock (a
// reading command's shared lock, or the session's own).
bool LoadPeriodBooks(const BookPeriod& period, ClientBooks& books, std::string& error,
                     unsigned parts = kAllBookParts);

// The report of the kind over the period ending periodEnd ("" for the
// current one) of the client: the period's books as LoadPeriodBooks reads
// them, the year-to-date ledger over the fiscal year's periods up to it.
// False with a message when there is no such period or its books cannot be
// read. For a caller that holds the client's lock.
bool BuildPeriodReport(const std::string& clientDirectory, ReportKind kind, const std::string& periodEnd,
                       Report& report, std::string& error);
