#pragma once
#include <vector>

struct UiContext;

// Number of Entries (213) in "####", Journal Total (214) and Reference
// Total (215) in "##,###,###.##".
void ShowTotals(UiContext& ui);

// The posted-records list follows session.lines 1 to count. Each refresh
// below leaves the list showing exactly those lines.
//
// A fill hands the list a function, not texts: the rows it filled make
// their text from session.lines whenever they are shown or read. So the
// session's lines must not change without one of these refreshes following
// in the same event; between the change and the refresh nothing may wait
// for the user or paint (no message box, no pause). Lines added one by one
// (ListAppendLine, ListRefreshFrom) are kept as text by the list.

// Fills the list with lines 1 to count, their texts made when shown; with
// drawing suspended meanwhile. The first line is at the top afterwards.
void ListFill(UiContext& ui);
// Adds line n (the new last line) and, when the count is above 14, scrolls
// so that the last 14 lines are visible.
void ListAppendLine(UiContext& ui, int n);
// Fills the whole list again from session.lines (after a line was
// replaced); the end is brought into view on the next event.
void ListRebuild(UiContext& ui);
// After a delete or insert at line n: removes the entries of lines n to
// oldCount (last first) and adds lines n to the new count. Past 9999 lines
// it fills the list again instead, as ListRebuild does.
void ListRefreshFrom(UiContext& ui, int n, int oldCount);

// The list's order of lines 1 to count: element p is the line at list
// position p. A list text starts with the line number, four digits with
// leading zeros or in full above 9999, and then two blanks, so the text
// order is the line order up to 9999 lines; past that, lines 10p to 10p+9
// follow line p (p = 1000 to 9999).
std::vector<int> ListOrder(int count);
// The list position of line n (1 to count) in that order; -1 outside.
int ListPositionOfLine(int count, int n);
