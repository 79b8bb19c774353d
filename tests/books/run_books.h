#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "books/books_command.h"

// One run of journal-books in the test's process: its exit code and what
// it wrote to standard output and to standard error.
struct BooksRun {
  int code;
  std::string out, err;
};

inline BooksRun Books(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = RunBooks(args, out, err);
  return {code, out.str(), err.str()};
}
