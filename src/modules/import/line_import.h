#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/import/import_map.h"
#include "records/money.h"

// Lines from a CSV file (a bank statement or a spreadsheet) posted into the
// current period as if each had been typed into the entry line: the same
// account check (synonyms resolved, headings refused), the same posting
// with its account totals and receivables updates, a long description
// split into memo lines. Every row is checked before anything is written;
// the postings are one all-or-nothing change.

// The journal code of imported lines when none is given: it marks them
// apart from typed ones in the journal report and the export.
inline constexpr const char* kDefaultImportJournal = "BANK";

struct ImportOptions {
  std::string journal = kDefaultImportJournal;
  bool dryRun = false;             // check and show, write nothing
  bool includeDuplicates = false;  // post rows already posted, too
  bool leaveOutOutsidePeriod = false;  // rows dated outside the period listed and left out, not refused
  // Every row's fate told (ImportOutcome::preview), refused rows among
  // them, instead of stopping at the first refused row; writes nothing.
  bool preview = false;
};

// A row refused, or a problem of the file or the map as a whole (line 0).
struct ImportProblem {
  int line = 0;  // of the CSV file
  std::string reason;
};

// A row left out because every line it would post (date, reference, the
// whole description with its memo lines, account and amount) is a posted
// line of the period that no other row of the file answers for.
struct SkippedRow {
  int line = 0;        // of the CSV file
  int postedLine = 0;  // the posted line with the row's first account and amount
  std::string shown;   // that line as the list shows it
};

// One row of the file as a preview shows it.
struct RowPreview {
  enum class Kind { Posted, Refused, AlreadyPosted, OutsidePeriod, Skipped };
  int line = 0;  // of the CSV file
  Kind kind = Kind::Posted;
  std::string reason;               // Refused, OutsidePeriod; AlreadyPosted: the posted line as listed
  std::vector<std::string> shown;   // Posted: its lines as the list shows them
};

struct ImportOutcome {
  enum class Status {
    Imported,  // posted and durable (also when every row was skipped)
    Checked,   // a dry run: everything would post; nothing written
    Refused,   // problems found: nothing written
    Failed,    // a file could not be read or written: nothing written
  };
  Status status = Status::Refused;
  std::vector<ImportProblem> problems;
  std::vector<SkippedRow> skipped;
  int rows = 0;        // rows posted (or that would be)
  int firstLine = 0;   // the journal lines they took, memo lines included
  int lastLine = 0;
  std::vector<std::string> shownLines;  // those lines as the list shows them
  std::string failure;                  // Failed: what failed, for the user
  std::vector<ImportProblem> outsidePeriod;  // rows left out, with leaveOutOutsidePeriod
  std::vector<int> skippedByMap;             // rows a skip-if condition left out
  std::vector<RowPreview> preview;           // with ImportOptions::preview, in file order
};

// Validates a journal code for imported lines: 1 to 4 characters of plain
// text without blanks. PADJ, REVJ and RECJ are taken in capitals, as the
// entry line takes them. Returns the reason it is refused, or "".
std::string CheckImportJournal(std::string& journal);

// Imports the rows of csv by the map into the client. The caller holds the
// client lock. Nothing is written unless the outcome is Imported.
ImportOutcome ImportLines(const std::string& clientDirectory, const ImportMap& map, std::string_view csv,
                          const ImportOptions& options);

// An amount as bank files write it: an optional sign (or parentheses for a
// negative figure), an optional "$", digits with the thousands separator
// of the decimal mark's other kind between groups of three, at most two
// decimals. False with a
// reason when it is none or lies beyond the money range.
bool ReadImportAmount(std::string_view text, char decimalMark, MoneyCents& cents, std::string& reason);
