#include "modules/import/line_import.h"

#include "ledger/all_or_nothing.h"
#include "ledger/chart.h"
#include "modules/csv/csv.h"
#include "modules/import/import_rows.h"
#include "modules/import/row_checks.h"
#include "modules/import/row_posting.h"
#include "records/format_number.h"
#include "store/start_up.h"
#include "store/journal_store.h"
#include "store/posted_lines.h"

using namespace import_steps;

// The import is a short pipeline: the rows read (import_rows), each row
// checked and planned (row_checks), the rows already posted left out and
// the others posted (row_posting), all as one change.

ImportOutcome ImportLines(const std::string& clientDirectory, const ImportMap& map, std::string_view csvText,
                          const ImportOptions& options) {
  ImportOutcome out;
  const CsvText csv = ReadCsv(csvText, map.delimiter);

  PostingSession s;
  s.clientDirectory = clientDirectory;
  ReadClientSettings(s);
  if (!OpenJournalStore(s)) {
    out.status = ImportOutcome::Status::Failed;
    out.failure = "the journal files GLTRAN and GLTRAN.CTL of " + clientDirectory + " cannot be opened for writing.";
    s.CloseAllFiles();
    return out;
  }
  LoadPostedLines(s);
  // Everything from here on, the checks' lookups included, is one change:
  // a file a lookup would create is dropped again when nothing is posted.
  PostingGroup group(s);
  // Under the client lock, for this one change: the chart is opened once.
  HeldChart chart(s);
  auto end = [&](ImportOutcome::Status status) {
    // Files still held open would be kept by the giving up.
    s.CloseAllFiles();
    if (status != ImportOutcome::Status::Imported) group.GiveUp();
    s.CloseAllFiles();
    out.status = status;
    return out;
  };

  ColumnIndex columns;
  std::size_t first = 0;
  if (!ReadHeader(map, csv, first, columns, out.problems)) return end(ImportOutcome::Status::Refused);
  RowChecker checker(s, map, columns);
  for (std::string& problem : checker.MapAccountProblems()) out.problems.push_back({0, std::move(problem)});
  if (!out.problems.empty()) return end(ImportOutcome::Status::Refused);
  const std::vector<PlannedRow> rows = CheckRows(checker, csv, first, out.problems);
  if (!out.problems.empty()) return end(ImportOutcome::Status::Refused);

  const std::vector<const PlannedRow*> toPost = RowsNotPosted(s, rows, options.includeDuplicates, out.skipped);
  int needed = 0;
  for (const PlannedRow* row : toPost) needed += row->journalLines;
  if (s.recordCount + needed > kMaxJournalLines) {
    out.problems.push_back({0, "the journal has room for " +
                                   CountText(kMaxJournalLines - s.recordCount, "more line", "more lines") +
                                   " and the import takes " + std::to_string(needed) + "."});
    return end(ImportOutcome::Status::Refused);
  }

  const int firstLine = s.recordCount + 1;
  if (!PostRows(s, toPost, options.journal, out)) return end(ImportOutcome::Status::Refused);
  out.firstLine = out.rows > 0 ? firstLine : 0;
  out.lastLine = out.rows > 0 ? s.recordCount : 0;
  for (int n = firstLine; n <= s.recordCount; ++n) out.shownLines.push_back(s.ListLine(n));
  if (options.dryRun) return end(ImportOutcome::Status::Checked);
  FileFailure failure;
  if (!group.Commit(failure)) {
    out.failure = ChangeNotMadeMessage("The lines were not imported.", failure, false);
    out.shownLines.clear();
    out.rows = 0;
    return end(ImportOutcome::Status::Failed);
  }
  return end(ImportOutcome::Status::Imported);
}
