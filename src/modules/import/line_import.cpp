#include "modules/import/line_import.h"

#include <algorithm>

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

namespace {

// Every row's fate in file order: the rows posted with their lines (each
// takes its journalLines of the lines shown, in order), the rows refused,
// already posted and left out.
std::vector<RowPreview> PreviewRows(const ImportOutcome& out, const std::vector<const PlannedRow*>& toPost) {
  std::vector<RowPreview> preview;
  std::size_t shown = 0;
  for (const PlannedRow* row : toPost) {
    RowPreview p{row->line, RowPreview::Kind::Posted, "", {}};
    for (int k = 0; k < row->journalLines && shown < out.shownLines.size(); ++k)
      p.shown.push_back(out.shownLines[shown++]);
    preview.push_back(std::move(p));
  }
  for (const SkippedRow& skipped : out.skipped) {
    bool posted = false;
    for (const RowPreview& p : preview) posted = posted || p.line == skipped.line;
    if (!posted) preview.push_back({skipped.line, RowPreview::Kind::AlreadyPosted, skipped.shown, {}});
  }
  for (const ImportProblem& problem : out.problems)
    if (problem.line > 0) preview.push_back({problem.line, RowPreview::Kind::Refused, problem.reason, {}});
  for (const ImportProblem& left : out.outsidePeriod)
    preview.push_back({left.line, RowPreview::Kind::OutsidePeriod, left.reason, {}});
  for (int line : out.skippedByMap) preview.push_back({line, RowPreview::Kind::Skipped, "", {}});
  // A row refused for two reasons is one row with both.
  std::stable_sort(preview.begin(), preview.end(),
                   [](const RowPreview& a, const RowPreview& b) { return a.line < b.line; });
  std::vector<RowPreview> merged;
  for (RowPreview& p : preview) {
    if (!merged.empty() && merged.back().line == p.line && p.kind == RowPreview::Kind::Refused &&
        merged.back().kind == RowPreview::Kind::Refused) {
      merged.back().reason += " " + p.reason;
      continue;
    }
    merged.push_back(std::move(p));
  }
  return merged;
}

}  // namespace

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
  checker.LeaveOutOutsidePeriod(options.leaveOutOutsidePeriod);
  for (std::string& problem : checker.MapAccountProblems()) out.problems.push_back({0, std::move(problem)});
  if (!out.problems.empty()) return end(ImportOutcome::Status::Refused);
  RowsLeftOut leftOut;
  const std::vector<PlannedRow> rows = CheckRows(checker, csv, first, out.problems, leftOut);
  out.outsidePeriod = std::move(leftOut.outsidePeriod);
  out.skippedByMap = std::move(leftOut.skipped);
  // A preview goes on past refused rows (a fault of the file as a whole,
  // line 0, still stops it) and shows what the others would post.
  const bool rowsRefused = !out.problems.empty();
  const bool wholeFile =
      std::any_of(out.problems.begin(), out.problems.end(), [](const ImportProblem& p) { return p.line == 0; });
  if (rowsRefused && (!options.preview || wholeFile)) return end(ImportOutcome::Status::Refused);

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
  if (options.preview) {
    out.preview = PreviewRows(out, toPost);
    return end(rowsRefused ? ImportOutcome::Status::Refused : ImportOutcome::Status::Checked);
  }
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
