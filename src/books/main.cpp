// The entry of journal-books: the arguments go to RunBooks as they are.

#include <iostream>
#include <string>
#include <vector>

#include "books/books_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = RunBooks(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
