#pragma once
#include <string>

struct UiContext;

// The main window's title: "Journal Posting (" + the client directory
// without leading and trailing blanks + ")".
std::string MainWindowTitle(const std::string& clientDirectory);

// "Current Period Postings for period ending: " + the period end as
// mm/dd/yy ("//" for an empty period end).
std::string PeriodHeading(const std::string& periodEnd);

// The record-number field's first text: the record count + 1 in "####",
// or "1" when there are no records.
std::string FirstRecordNumberText(int recordCount);

// The window's first contents from the session: the heading, the posted
// lines in the list, the totals, the record number and the carried journal
// code. Setting the two fields runs their change handling.
void ShowStartUpContents(UiContext& ui);

// The first entry state: the record number, entry texts [1] and [2], the
// first prompt and marker, the current field, and the focus in it (the
// date field when records exist, else the journal field).
void SetInitialEntryState(UiContext& ui);
