#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"

class FileTransaction;

// The bank reconciliation's state: BANKREC in the client directory, fixed
// records of 72 bytes (layout in docs/file-formats.md). GLTRAN itself is
// never touched; a line of the current period is named by its record
// number and a check of its 54 bytes, so that a state that no longer
// agrees with the lines can be told (journal-books check).
namespace bankrec {

inline constexpr const char* kFileName = "BANKREC";
inline constexpr std::size_t kRecordSize = 72;
inline constexpr const char* kHead = "BANKREC 1";

struct Statement {
  std::string date;  // "mmddyy"
  MoneyCents balance = 0;
  // The period end of the closed period it was finished in, "" for the
  // current period: the statement a later one starts from, whose lines
  // are in that period's archive.
  std::string closedPeriod;
  bool operator==(const Statement&) const = default;
};

// A line of the current period that a statement cleared, or that is marked
// for the statement in progress.
struct ClearedLine {
  int record = 0;
  std::uint64_t check = 0;  // LineCheck of the line's 54 bytes
  std::string statement;    // the finished statement that cleared it; "" marked only
  bool operator==(const ClearedLine&) const = default;
};

// A text of a journal line kept at its stored width, blank-filled: read
// from a state of thousands of lines without a text of its own each.
template <std::size_t N>
struct StoredField {
  std::array<char, N> bytes;
  StoredField() { bytes.fill(' '); }
  StoredField(std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = i < text.size() ? text[i] : ' ';
  }
  StoredField(const char* text) : StoredField(std::string_view(text)) {}
  std::string_view View() const { return {bytes.data(), N}; }
  operator std::string_view() const { return View(); }
  bool operator==(const StoredField&) const = default;
  friend bool operator==(const StoredField& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const StoredField& a, const char* b) { return a.View() == std::string_view(b); }
};

// A line of an earlier period not cleared when it closed, as the archive
// held it.
struct CarriedLine {
  StoredField<6> date;
  StoredField<5> reference;
  StoredField<25> description;
  MoneyCents cents = 0;
  std::string period;     // the period end it was posted in
  std::string statement;  // the finished statement that cleared it; "" not yet
  bool marked = false;    // marked for the statement in progress
  bool Outstanding() const { return statement.empty(); }
  bool operator==(const CarriedLine&) const = default;
};

struct AccountState {
  std::string account;                   // 6 bytes, as GLTRAN's account field holds it
  std::vector<Statement> statements;     // finished, oldest first
  std::optional<Statement> inProgress;   // begun and kept for later
  std::vector<ClearedLine> lines;        // by record number
  std::vector<CarriedLine> carried;
  bool operator==(const AccountState&) const = default;
};

struct BankState {
  std::vector<AccountState> accounts;  // by account
  AccountState* Find(std::string_view account);
  const AccountState* Find(std::string_view account) const;
  AccountState& Get(std::string_view account);  // made when missing
  bool operator==(const BankState&) const = default;
};

// An account text as the state keys it: 6 bytes, NULs as blanks.
std::string AccountKey(std::string_view account);
std::uint64_t LineCheck(const std::uint8_t* line);

std::vector<std::uint8_t> Encode(const BankState& state);
// False, with why in error ("record 3 ..."), for bytes that are not a whole state.
bool Decode(const std::vector<std::uint8_t>& bytes, BankState& state, std::string& error);

enum class StateRead { Read, Missing, Damaged, Failed };
// The client's state; Missing (an empty state) when the client has none.
// Never creates the file. Inside a change (change given) it reads what the
// change holds.
StateRead ReadBankState(const std::string& client, BankState& state, std::string& error,
                        FileTransaction* change = nullptr);
// Writes the whole state, as part of change (nullptr: straight to the disk).
bool WriteBankState(FileTransaction* change, const std::string& client, const BankState& state);

// A line a change took off a finished statement.
struct TakenOff {
  int record = 0;
  std::string account, statement;
};
// "The line 12 was taken off the statement of 01/31/27." for each.
std::string TakenOffSentence(const std::vector<TakenOff>& off);

// The finished statement that cleared line n of the current period, "" when none.
std::string StatementClearing(const BankState& state, int n);
std::string StatementClearing(const std::string& client, int n, FileTransaction* change = nullptr);
// "This line was cleared on the statement of mm/dd/yy ..." for the question.
std::string ClearedLineQuestion(const std::string& statement, bool deleting);

// What the state does when line n is rewritten in place from before to
// after (54 bytes each), applied to a state in memory. A line taken off a
// finished statement is added to off.
// True when a rewrite from before to after (54 bytes each) leaves what the
// bank saw as it was: the same account, date and amount.
bool RewriteKeepsClearing(const std::uint8_t* before, const std::uint8_t* after);
void LineRewritten(BankState& state, int n, const std::uint8_t* before, const std::uint8_t* after,
                   std::vector<TakenOff>& off);

// The state follows a change of the lines in the client's file, inside the
// change that moves them: line n deleted (the lines below move up), a line
// inserted before line n (the lines from n on move down), line n
// rewritten. Nothing is read or written when the client has no state.
// False when the state cannot be read or written, or is damaged (the
// change then fails).
bool FollowLineDeleted(FileTransaction* change, const std::string& client, int n,
                       std::vector<TakenOff>* off = nullptr);
bool FollowLineInserted(FileTransaction* change, const std::string& client, int n);
bool FollowLineRewritten(FileTransaction* change, const std::string& client, int n, const std::uint8_t* before,
                         const std::uint8_t* after, std::vector<TakenOff>* off = nullptr);

// "mmddyy" as a number that orders dates (20yy), -1 when it is no date.
int DateOrder(std::string_view mmddyy);
// "01/31/27".
std::string SlashedDate(std::string_view mmddyy);

}  // namespace bankrec
