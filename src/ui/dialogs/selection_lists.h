#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs/dialog_ports.h"
#include "ui/ui_context.h"

// The kinds ShowSelectionList takes.
enum SelectionListKind : int {
  kPayeeList = 1,
  kSynonymList = 4,
  kChartList = 23,
  kEmployeeList = 24,
  kCalculatorKind = 63,
  kJournalNotesKind = 64,
  kCustomerList = 66,
};

// The dialog's line store holds at most this many lines; the rest of a
// longer file is not shown.
inline constexpr std::size_t kSelectionLineLimit = 2001;

// Shows the list of a kind modally (or runs the calculator or the journal
// notes) and returns the chosen text: the kind's prefix ("-1" accounts,
// "-2" employees, "-3" payees, "-4" synonyms, "-6" customers) followed by
// the chosen line's 6-character key. Empty in view-only mode, when nothing
// was chosen and for other kinds. Kind 63 returns the calculator's result.
std::string ShowSelectionList(UiContext& ui, int kind, int currentField);

// A list line: the key padded or cut to 7 characters, then the name.
std::string SelectionListLine(std::string_view key, std::string_view name);

// Reads the lines of a list kind from the client's files: opens them,
// leaves out deleted entries (and accounts that take no postings), keeps
// file order and closes the files again.
std::vector<std::string> ReadSelectionLines(PostingSession& session, int kind);

// The dialog for a kind's lines: title, heading, sizes and buttons. Empty
// title for a kind that is not a list.
SelectionListRequest BuildSelectionListRequest(int kind, std::vector<std::string> lines,
                                               bool selectMode);

// The entry field a list kind's code goes into (0 for other kinds).
int SelectionListTargetField(int kind);
