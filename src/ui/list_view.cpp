/*
 * Copies the session's totals to their labels and its posted lines to the list: one appended line,
 * a replaced tail or a full refill. Callers change the session first, since the new count and
 * texts are read from it. A refill or tail refresh clears listScrolled, so the next event scrolls
 * to the end; an append scrolls at once.
 */
#include "ui/list_view.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "records/format_number.h"
#include "ui/ui_context.h"

namespace {

// The list sorts its lines by text; the four-digit line number in front
// keeps that the line order, so list position p holds line p + 1. Beyond
// 9999 the number no longer fits and positions stop following lines.
constexpr int kPositionalLimit = 9999;
constexpr int kVisibleLines = 14;

// Bounds the loops below: a negative record count gives 0, and one beyond the stored lines stops
// at the last.
int ListedCount(const PostingSession& session) {
  return std::clamp(session.recordCount, 0, static_cast<int>(session.lines.size()));
}

}  // namespace

void ShowTotals(UiContext& ui) {
  const PostingSession& s = ui.session;
  ui.window.SetText(kEntryCountLabel, FormatNumber("####", s.recordCount));
  ui.window.SetText(kJournalTotalLabel, FormatNumber("##,###,###.##", DoubleFromCents(s.journalTotal)));
  ui.window.SetText(kReferenceTotalLabel, FormatNumber("##,###,###.##", DoubleFromCents(s.referenceTotal)));
}

void ListAppendLine(UiContext& ui, int n) {
  PostingSession& s = ui.session;
  if (n < 1 || n > static_cast<int>(s.lines.size())) return;
  ui.window.ListAdd(s.ListLine(n));
  if (s.recordCount > kVisibleLines) ui.window.ListSetTopIndex(s.recordCount - kVisibleLines);
}

void ListRebuild(UiContext& ui) {
  PostingSession& s = ui.session;
  const int count = ListedCount(s);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) lines.push_back(s.ListLine(n));
  ui.window.ListSetRedraw(false);
  ui.window.ListSetLines(std::move(lines));
  ui.window.ListSetRedraw(true);
  s.listScrolled = false;
}

void ListRefreshFrom(UiContext& ui, int n, int oldCount) {
  PostingSession& s = ui.session;
  const int count = ListedCount(s);
  if (n < 1 || oldCount > kPositionalLimit || count > kPositionalLimit) {
    ListRebuild(ui);
    return;
  }
  ui.window.ListSetRedraw(false);
  for (int position = std::min(oldCount, ui.window.ListCount()) - 1; position >= n - 1; --position)
    ui.window.ListRemoveAt(position);
  for (int line = n; line <= count; ++line) ui.window.ListAdd(s.ListLine(line));
  ui.window.ListSetRedraw(true);
  s.listScrolled = false;
}
