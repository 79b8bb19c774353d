// The subcommands of journal-books. A new subcommand is one line here and
// its own Run...Command function.

#include "books/books_command.h"

const std::vector<BooksCommand>& BooksCommands() {
  static const std::vector<BooksCommand> commands = {
  };
  return commands;
}
