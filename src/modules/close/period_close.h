#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "modules/maintenance/maintenance_change.h"

// Closing a period: every account's balance becomes its balance forward and
// its period totals zero (at the close of a fiscal year the year's net
// income moves from the income-statement accounts to the retained earnings
// account), the period's journal is kept in an archive and a fresh one
// starts, CLIENT's period end moves to the end of the next month, and the
// employees' period-to-date totals (and at a new calendar year their
// year-to-date totals) start again at zero.
//
// The archive is a directory in the client directory, PERIOD-mmddyy with
// the closed period's end, holding the files the close changes as they
// were before it (CLIENT, GLTRAN, GLTRAN.CTL, GLCOA, COA.NDX, SYNONYM.NDX,
// EMPLOYEE.FIL, EMPLOYEE.IDX), made read-only, and last a MANIFEST that
// names each with its size and check, before and after the close. It is
// made by the close's own change, so a crash leaves either the open period
// or the closed one with its whole archive. It reads as a client directory
// of its own, so the reports run on it. Nothing already under its name is
// ever removed or written: such a name stops the close.

// The end of the month after a period end "mmddyy" (leap years counted,
// two-digit years as 20yy).
std::string NextPeriodEnd(const std::string& periodEnd);
// The archive directory of a closed period, inside the client directory.
std::string ArchiveName(const std::string& periodEnd);
// The client directory text that addresses an archived period; "" when
// periodEnd is not a date MMDDYY.
std::string ArchiveClientDirectory(const std::string& clientDirectory, const std::string& periodEnd);
// The archive of the period ending periodEnd as it is kept in client: a
// directory of the client under its name (in any case), looked at through
// the client directory without following a link. "" with archiveDirectory
// set to the text that addresses it, or why there is none ("PERIOD-033124
// in ACME is a link, not the archive of a closed period"). For a caller
// that holds the client lock.
std::string FindArchive(const std::string& client, const std::string& periodEnd, std::string& archiveDirectory);
// True when directory is a closed period's archive, not a client: a
// PERIOD-... directory of a client (by identity, however it was named), or
// a directory that carries an archive's MANIFEST. Nothing changes one.
bool IsPeriodArchive(const std::string& directory);

// Why a period cannot be closed now, one sentence each (empty: it can).
// Lines dated outside the period are one of them unless acceptDates.
std::vector<std::string> CloseRefusals(const std::string& clientDirectory, bool acceptDates = false);

// The lines dated after the period end, or before the period's first day
// outside the PADJ journal, one sentence each naming the record and its
// date ("record 4 (reference R1) is dated 12/01/26, after the period end 11/30/26").
std::vector<std::string> LinesDatedOutsidePeriod(const std::string& clientDirectory);
// How many of them a message lists before "and N more".
inline constexpr std::size_t kDatedLinesShown = 20;

// Progress of a long close: step of steps, with what is being done.
using CloseProgress = std::function<void(int step, int steps, const std::string& doing)>;

struct CloseResult {
  ChangeResult change;
  std::string closedPeriodEnd, newPeriodEnd;
  bool yearEnd = false;           // the year's net income was moved
  long long netIncomeCents = 0;   // what was moved (income accounts' balance)
};

// Closes the period as one all-or-nothing change: refused with the reasons
// when CloseRefusals has any.
CloseResult ClosePeriod(const ClientAccess& access, const CloseProgress& progress = {}, bool acceptDates = false);

// Undoes the last close, byte for byte, while nothing has been posted in
// the new period, as one change that also takes the archive away. Refused,
// before anything is written, when the archive is a link, when any of its
// files is missing, cut or not what its manifest says (or the manifest is
// missing or damaged), and when a file the close left has changed since
// (an account, synonym or employee added or changed), naming each.
ChangeResult ReopenPeriod(const ClientAccess& access);
