#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/reconcile/reconciliation.h"

// Marking from the bank's own file: the statement's rows read as a CSV by
// an import map (date, reference, amount; the amount as the import reads
// it), each row marking one line not marked yet of the same amount, dated
// within kMatchDays of the row and of the same reference where both have
// one (the nearest date first). A line carried from an earlier period
// matches at any date: a check is cashed whenever its payee cashes it.
inline constexpr int kMatchDays = 4;

struct StatementMatch {
  int marked = 0;
  std::vector<std::string> unmatched;  // "line 7: 01/12/27 CK105 -80.00", UTF-8
  std::vector<std::string> problems;   // the map or the file could not be read: nothing marked
  // The statement file with only the rows no line matched (the lines
  // before its first row kept), for the import to post.
  std::string unmatchedText;
};

StatementMatch MatchStatement(Reconciliation& r, std::string_view mapText, std::string_view csvText);
