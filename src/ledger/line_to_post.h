#pragma once
#include <string>

// The fields of a line, in the order the entry line holds them.
enum class LineField { None, Number, Journal, Date, Reference, Description, Account, Amount };

// One line handed to the posting engine, with its texts as the entry line
// holds them: the posting rules read the texts (the number and the amount
// as typed numbers, the others cut or blank-filled to their widths), so a
// line given here is stored byte for byte as the same line typed.
struct LineToPost {
  // PostTransaction: count + 1 appends, 1 to count replaces that line.
  // InsertPostedLine: the position the line goes before (1 to count).
  std::string number;
  std::string journal;
  std::string date;
  std::string reference;
  std::string description;
  std::string account;
  std::string amount;
  // A line of a pay check posted from the payroll dialog: it gets no
  // follow-up line.
  bool fromPayrollDialog = false;

  bool operator==(const LineToPost&) const = default;
};
