// journal-books as a whole: the program's own options, unknown commands,
// a subcommand's command line and its hold on the client directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "books/books_command.h"
#include "run_books.h"
#include "books/client_access.h"
#include "records/client_lock_file.h"
#include "books/command_line.h"
#include "support/temp_dir.h"

namespace {

TEST(BooksProgram, HelpVersionAndBadCommands) {
  BooksRun help = Books({"--help"});
  EXPECT_EQ(help.code, kBooksOk);
  EXPECT_NE(help.out.find("Usage: journal-books COMMAND"), std::string::npos);
  // Walking the command table holds a newly added command to the same rule. The spaces around the
  // name keep a longer name that merely contains it from matching.
  for (const BooksCommand& c : BooksCommands())
    EXPECT_NE(help.out.find("  " + std::string(c.name) + " "), std::string::npos) << c.name;
  EXPECT_TRUE(help.err.empty());

  BooksRun version = Books({"--version"});
  EXPECT_EQ(version.code, kBooksOk);
  EXPECT_EQ(version.out, std::string("journal-books ") + kBooksVersion + "\n");

  // With no arguments the usage text is an error and goes to the error stream, unlike --help,
  // which prints it to standard output and succeeds.
  BooksRun none = Books({});
  EXPECT_EQ(none.code, kBooksUsage);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("Usage:"), std::string::npos);

  BooksRun unknown = Books({"frobnicate", "DEMO"});
  EXPECT_EQ(unknown.code, kBooksUsage);
  EXPECT_TRUE(unknown.out.empty());
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST(BooksProgram, EveryCommandHasHelpAndRefusesUnknownOptions) {
  for (const BooksCommand& c : BooksCommands()) {
    BooksRun help = Books({std::string(c.name), "--help"});
    EXPECT_EQ(help.code, kBooksOk) << c.name;
    EXPECT_NE(help.out.find("Usage: journal-books " + std::string(c.name)), std::string::npos) << c.name;
    // The complaint has to name the option itself, whatever the command would make of the X after
    // it.
    BooksRun bad = Books({std::string(c.name), "--no-such-option", "X"});
    EXPECT_EQ(bad.code, kBooksUsage) << c.name;
    EXPECT_NE(bad.err.find("--no-such-option"), std::string::npos) << c.name;
  }
}

TEST(BooksCommandLine, OptionsValuesAndPositionals) {
  // A spec takes a value unless its second member is false, so --force is the one plain flag here.
  const std::vector<OptionSpec> spec = {{"--name"}, {"--chart"}, {"--force", false}};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positionals;
    std::string name;
    bool force;
    bool help;
    std::string error;  // a part of it; empty when none
  } cases[] = {
      {{"DIR", "--name", "Acme Co"}, {"DIR"}, "Acme Co", false, false, ""},
      {{"--name=Acme", "DIR"}, {"DIR"}, "Acme", false, false, ""},
      {{"--name="}, {}, "", false, false, ""},
      {{"--force", "A", "B"}, {"A", "B"}, "", true, false, ""},
      {{"--", "--name", "x"}, {"--name", "x"}, "", false, false, ""},
      {{"-"}, {"-"}, "", false, false, ""},
      {{"DIR", "-h"}, {"DIR"}, "", false, true, ""},
      {{"DIR", "--help", "--bogus"}, {"DIR"}, "", false, true, "unknown option '--bogus'"},
      {{"--name"}, {}, "", false, false, "'--name' needs a value"},
      {{"--name", "a", "--name", "b"}, {}, "b", false, false, "'--name' given twice"},
      {{"--force=yes"}, {}, "", true, false, "'--force' takes no value"},
      {{"-x"}, {}, "", false, false, "unknown option '-x'"},
  };
  for (const Case& c : cases) {
    // Parsing goes on past an error and keeps what it has read: a repeated --name reports the
    // repeat yet holds the later value b, and --force=yes reports the value yet sets the flag. An
    // empty value is allowed as --name=, while a bare --name at the end is an error.
    CommandLine line = ParseCommandLine(c.args, spec);
    std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.positionals, c.positionals) << label;
    EXPECT_EQ(line.Value("--name"), c.name) << label;
    EXPECT_EQ(line.Has("--force"), c.force) << label;
    EXPECT_EQ(line.help, c.help) << label;
    // An empty error needs its own exact comparison, because find("") succeeds at position 0 of
    // whatever string it is given and would hide an unexpected message.
    if (c.error.empty())
      EXPECT_EQ(line.error, "") << label;
    else
      EXPECT_NE(line.error.find(c.error), std::string::npos) << label << ": " << line.error;
  }
}

TEST(BooksClientAccess, MissingDirectoryAndSessionHoldingTheClient) {
  TempDir dir;
  std::ostringstream err;
  ClientLock lock;
  EXPECT_FALSE(HoldClient(lock, "NOPE", ClientUse::Change, "check", err));
  EXPECT_NE(err.str().find("journal-books check: the client directory NOPE was not found."), std::string::npos);

  // An empty directory is enough here; holding a client does not depend on its data files.
  ASSERT_EQ(::mkdir("ACME", 0755), 0);
  ClientLock session;  // the posting session's lock on the same client
  ASSERT_EQ(session.Acquire("acme"), ClientLockStatus::Acquired);
  // A second writer is refused, told who has the client; a reader goes on.
  EXPECT_FALSE(HoldClient(lock, "ACME", ClientUse::Change, "new", err));
  // A refusal must leave the lock object unheld, as the same object is used again for the reader
  // and the later writer.
  EXPECT_FALSE(lock.Held());
  // The session lives in this very process, so the holder text made here describes the holder that
  // the refusal should name.
  EXPECT_NE(err.str().find("is open in another session by " +
                           DescribeClientLockHolder(ParseClientLockHolder(ClientLockHolderText())) + "."),
            std::string::npos)
      << err.str();
  // The stream collects text from call to call; emptying it makes a failure below print only its
  // own message.
  err.str("");
  // The session still holds the client at this point, which is what shows that a reader is let
  // through.
  EXPECT_TRUE(HoldClient(lock, "ACME", ClientUse::Read, "report", err)) << err.str();
  lock.Release();
  session.Release();
  err.str("");
  // With both locks released, a third spelling of the name gets the client for a change.
  EXPECT_TRUE(HoldClient(lock, "Acme", ClientUse::Change, "new", err)) << err.str();
  EXPECT_TRUE(lock.Held());
  // and now a session is refused
  EXPECT_EQ(session.Acquire("ACME"), ClientLockStatus::HeldByOtherSession);
}

}  // namespace
