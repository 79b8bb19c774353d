#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// journal-books: the work on a client's books done outside the posting
// window. Each subcommand takes the arguments after its own name, writes
// its results to out and its messages to err, and returns the exit code.
using BooksCommandFunction = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct BooksCommand {
  std::string_view name;     // as typed after journal-books
  std::string_view summary;  // one line for the program's --help
  BooksCommandFunction run;
};

// Exit codes every subcommand keeps to.
inline constexpr int kBooksOk = 0;
inline constexpr int kBooksFailed = 1;  // the work could not be done (or, for check, findings)
inline constexpr int kBooksUsage = 2;   // the command line was wrong
// A command that only reads found an interrupted change still to be
// finished, and read nothing: journal-books recover DIR finishes it.
inline constexpr int kBooksInterrupted = 4;

inline constexpr const char* kBooksVersion = "1.0.0";

// The subcommands, in the order --help lists them (command_table.cpp).
const std::vector<BooksCommand>& BooksCommands();

// The whole program: args are the arguments after the program name.
int RunBooks(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
