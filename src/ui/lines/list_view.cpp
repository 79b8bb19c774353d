#include "ui/lines/list_view.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/format_number.h"
#include "store/amount_text.h"
#include "ui/ui_context.h"

namespace {

// The list sorts its lines by text; the four-digit line number in front
// keeps that the line order, so list position p holds line p + 1. Beyond
// 9999 the number no longer fits and positions stop following lines.
constexpr int kPositionalLimit = 9999;
constexpr int kVisibleLines = 14;

int ListedCount(const PostingSession& session) {
  return std::clamp(session.recordCount, 0, static_cast<int>(session.lines.size()));
}

// A filled row's text at the time it is asked for. A row asked for while
// the session has fewer lines than the list (which the refresh after every
// change rules out) shows blank rather than reading past the lines.
std::string ListedLine(const PostingSession& session, int n, int screenWidth) {
  return n >= 1 && n <= static_cast<int>(session.lines.size()) ? session.ListLine(n, screenWidth) : std::string();
}

// Line n and, in text order, the longer numbers it is the start of.
void AppendWithLongerNumbers(std::vector<int>& order, int n, int count) {
  order.push_back(n);
  if (n > count / 10) return;  // 10n is past the count
  for (int digit = 0; digit <= 9 && 10 * n + digit <= count; ++digit)
    AppendWithLongerNumbers(order, 10 * n + digit, count);
}

}  // namespace

std::vector<int> ListOrder(int count) {
  std::vector<int> order;
  if (count <= 0) return order;
  order.reserve(static_cast<std::size_t>(count));
  // "0001" to "0999": their leading zero starts no longer number.
  for (int n = 1; n <= std::min(count, 999); ++n) order.push_back(n);
  for (int n = 1000; n <= std::min(count, 9999); ++n) AppendWithLongerNumbers(order, n, count);
  return order;
}

int ListPositionOfLine(int count, int n) {
  if (n < 1 || n > count) return -1;
  if (count <= kPositionalLimit) return n - 1;
  const std::vector<int> order = ListOrder(count);
  return static_cast<int>(std::find(order.begin(), order.end(), n) - order.begin());
}

void ShowTotals(UiContext& ui) {
  const PostingSession& s = ui.session;
  ui.window.SetText(kEntryCountLabel, FormatNumber("####", s.recordCount));
  // A total that cannot be held (a damaged control record, a damaged line in
  // the last group) shows as damaged, never as a wrapped figure.
  ui.window.SetText(kJournalTotalLabel, MaskedMoney("##,###,###.##", s.journalTotal));
  ui.window.SetText(kReferenceTotalLabel, MaskedMoney("##,###,###.##", s.referenceTotal));
}

void ListFill(UiContext& ui) {
  const PostingSession& s = ui.session;
  const int count = ListedCount(s);
  const int width = ui.state.display.width;
  std::function<std::string(int)> lineAt;
  if (count <= kPositionalLimit)
    lineAt = [&s, width](int position) { return ListedLine(s, position + 1, width); };
  else
    lineAt = [&s, width, order = ListOrder(count)](int position) {
      return ListedLine(s, order[static_cast<std::size_t>(position)], width);
    };
  ui.window.ListSetRedraw(false);
  ui.window.ListSetLines(count, std::move(lineAt));
  ui.window.ListSetRedraw(true);
}

void ListAppendLine(UiContext& ui, int n) {
  PostingSession& s = ui.session;
  if (n < 1 || n > static_cast<int>(s.lines.size())) return;
  ui.window.ListAdd(s.ListLine(n, ui.state.display.width));
  if (s.recordCount > kVisibleLines) ui.window.ListSetTopIndex(s.recordCount - kVisibleLines);
}

void ListRebuild(UiContext& ui) {
  ListFill(ui);
  ui.state.listScrolled = false;
}

// Within 9999 lines only the entries from line n on are touched, so the
// list keeps its scroll position and the selection of the lines before n
// (an insert pauses with the list in view); a fill would start at the top.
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
  for (int line = n; line <= count; ++line) ui.window.ListAdd(s.ListLine(line, ui.state.display.width));
  ui.window.ListSetRedraw(true);
  ui.state.listScrolled = false;
}
