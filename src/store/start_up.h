#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "session/posting_session.h"

// The argument text: characters 1-2 the launch code, 3 onward the client
// directory, taken unchanged ("DEMO" when that is empty).
struct ArgumentParts {
  std::int16_t launchCode = 0;
  std::string clientDirectory = "DEMO";
};
ArgumentParts ParseArgumentText(const std::string& argumentText);

// Record 1 of FICA.RAT as stored (40 bytes), decoded and normalised.
FicaRates DecodeFicaRates(const std::uint8_t* record);
// Loads FICA.RAT from the working directory into session.rates, or from the
// installed data directory when only that holds it (created empty in the
// working directory when neither does). When it cannot be opened the rates keep their values.
void LoadFicaRates(PostingSession& session);

// Reads CLIENT in the client directory: record 1 when the file holds at
// least 151 bytes, record 2 when it holds at least 302; what is missing keeps
// its value. The period-in-year number is always recomputed. Inside a
// change (change, or the session's) CLIENT is read as part of it.
void ReadClientSettings(ClientSettings& settings, const std::string& clientDirectory,
                        FileTransaction* change = nullptr);
void ReadClientSettings(PostingSession& session);

// Period-in-year number from the fiscal year end text and the period end.
std::int16_t PeriodInYear(const std::string& fiscalYearEnd, const std::string& periodEnd);

// The local date and time, injectable so the time log can be tested exactly.
using LocalClock = std::function<std::tm()>;
std::tm SystemLocalTime();

enum class TimeLogKind { Beginning, Ending };
// The time log line without its line end.
std::string TimeLogText(TimeLogKind kind, const std::tm& when);
// Appends the line (with CR LF) to TIMESLIP in the client directory when the
// time log flag is exactly "Y". Returns true when a line was written.
bool WriteTimeLogLine(const PostingSession& session, TimeLogKind kind,
                      const LocalClock& clock = SystemLocalTime);

struct StartStatus {
  bool journalWritable = false;  // GLTRAN and GLTRAN.CTL open for writing
  // False when the client directory does not exist; a store that is not
  // writable in an existing directory is held by another running session
  // (or may not be written at all).
  bool clientDirectoryFound = false;
  // When the store is not writable: the file that refused and why (an
  // errno value or a code of records/file_system.h).
  std::string journalFile;
  int journalError = 0;
};

// What start-up tells the user when the journal store could not be opened
// for writing, naming the cause: the client directory not found (its name
// exactly as given, in quotes, so a stray blank shows), the store in use by
// another session, read-only, or not a regular file.
std::string UnwritableClientMessage(const std::string& clientDirectory, const StartStatus& status);

// Start-up up to the window: session defaults, payroll rates, argument text,
// client settings, journal store, posted lines and the beginning line of
// the time log.
StartStatus StartSessionCore(PostingSession& session, const std::string& argumentText,
                             const LocalClock& clock = SystemLocalTime);

// Shutdown: closes every file and appends the ending line of the time log.
void EndSessionCore(PostingSession& session, const LocalClock& clock = SystemLocalTime);
