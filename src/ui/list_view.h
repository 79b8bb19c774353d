#pragma once

struct UiContext;

// Number of Entries (213) in "####", Journal Total (214) and Reference
// Total (215) in "##,###,###.##".
void ShowTotals(UiContext& ui);

// The posted-records list follows session.lines 1 to count. Each refresh
// below leaves the list showing exactly those lines.

// Adds line n (the new last line) and, when the count is above 14, scrolls
// so that the last 14 lines are visible.
void ListAppendLine(UiContext& ui, int n);
// Rebuilds the whole list from session.lines (after a line was replaced).
void ListRebuild(UiContext& ui);
// After a delete or insert at line n: removes the entries of lines n to
// oldCount (last first) and adds lines n to the new count.
void ListRefreshFrom(UiContext& ui, int n, int oldCount);
