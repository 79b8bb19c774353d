#pragma once
#include <string>
#include <vector>

// Lines as a user types them into the entry line: journal, date mmddyy,
// reference, description, account and amount ("-500.00").
struct TypedLine {
  const char *journal, *date, *reference, *description, *account, *amount;
};

// Posts the lines to the client through the program's own posting, one
// session for all of them; a line not stored fails the test, named by its
// description.
void PostTypedLines(const std::string& clientDirectory, const std::vector<TypedLine>& lines);
