/*
 * Turns a client's bank reconciliation state into fixed-size text records and back, and keeps that
 * state in step when journal lines are deleted, inserted or rewritten. Encode and Decode define
 * the format; the byte reader and writer below them move it through a RecordFile bound to the
 * caller's transaction, so a write belongs to the same change as the journal's. Deletes and
 * inserts only renumber lines and are made directly in the bytes, while a rewrite is decoded,
 * changed and encoded again. Both paths treat an absent state as nothing to do and refuse a
 * damaged one.
 */
#include "ledger/bank_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records/client_path.h"
#include "records/file_transaction.h"
#include "records/record_file.h"
#include "records/undo_file.h"
#include "store/gltran_record.h"

namespace bankrec {

namespace {

// Where each field sits in a record (docs/file-formats.md).
constexpr std::size_t kKind = 0;
constexpr std::size_t kAccount = 1, kAccountWidth = 6;
// From here on the record kinds share the same columns, so an offset means nothing until the kind
// byte is known: column 13 begins a balance in S and W, a record number in C and a date in O.
constexpr std::size_t kStatement = 7;  // S, W: the statement's date; C, O: the statement that cleared it
constexpr std::size_t kBalance = 13, kMoneyWidth = 15, kClosedPeriod = 28;
constexpr std::size_t kRecord = 13, kRecordWidth = 5;
constexpr std::size_t kCheck = 18, kCheckWidth = 16;
constexpr std::size_t kDate = 13, kReference = 19, kDescription = 24, kCents = 49, kPeriod = 64, kMark = 70;
constexpr std::size_t kHeadAt = 1;

using Record = std::array<char, kRecordSize>;

// Blanks everywhere make a field that is not set read back as blank. The closing newline is what
// Decode and ShiftInPlace test to see that records are still aligned.
Record BlankRecord(char kind) {
  Record r;
  r.fill(' ');
  r[kKind] = kind;
  r[kRecordSize - 1] = '\n';
  return r;
}

// Text longer than the field is cut, shorter text is blank-filled: "123" in a width of 5 becomes
// "123" and two blanks.
void Put(Record& r, std::size_t at, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) r[at + i] = i < text.size() ? text[i] : ' ';
}
// Numbers stand at the right of their field: "-1250" in a width of 15 gets ten blanks before it.
// The min keeps the unsigned subtraction from wrapping when the text is longer than the field.
void PutRight(Record& r, std::size_t at, std::size_t width, const std::string& text) {
  Put(r, at, width, std::string(width - std::min(width, text.size()), ' ') + text);
}
std::string Get(const Record& r, std::size_t at, std::size_t width) { return std::string(r.data() + at, width); }
// The view points into the record, so whatever must outlast the record has to be copied from it.
std::string_view View(const Record& r, std::size_t at, std::size_t width) { return {r.data() + at, width}; }
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Accepts blanks on either side, an optional minus when allowed, and 1 to 15 digits, a limit that
// keeps the sum well inside a long long. A blank field, a lone "-" or a blank between digits
// fails, and value is then left as it was.
bool ReadNumber(std::string_view t, long long& value, bool allowSign) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (allowSign && t[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == t.size() || t.size() - i > 15) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// Six blanks are the stored form of an empty date; DateField turns them back into "", which the
// rest of the code tests for.
bool IsDateOrBlank(const std::string& field) { return field == "      " || DateOrder(field) >= 0; }
std::string DateField(const std::string& field) { return field == "      " ? "" : field; }

std::string Hex16(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Takes only what Hex16 writes: lowercase digits, exactly 16 of them. v is overwritten even when
// the result is false.
bool ReadHex16(std::string_view field, std::uint64_t& v) {
  v = 0;
  for (char c : field) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return field.size() == 16;
}

void Append(std::vector<std::uint8_t>& out, const Record& r) { out.insert(out.end(), r.begin(), r.end()); }

// Statements finished (S) and in progress (W) share this layout and differ only in the kind byte.
// An empty closedPeriod is stored as blanks.
Record StatementRecord(char kind, const std::string& account, const Statement& s) {
  Record r = BlankRecord(kind);
  Put(r, kAccount, kAccountWidth, account);
  Put(r, kStatement, 6, s.date);
  PutRight(r, kBalance, kMoneyWidth, std::to_string(s.balance));
  Put(r, kClosedPeriod, 6, s.closedPeriod);
  return r;
}

// An empty date means the line is marked but on no finished statement. Such marks can be dropped
// without a report, while dated ones are reported to the user.
bool ClearedByFinished(const std::string& statement) { return !statement.empty(); }

}  // namespace

// Brings an account to the form in which the state stores and compares it: cut or blank-filled to
// 6, with NULs as blanks. "1010" becomes "1010" and two blanks, so a NUL-filled and a blank-filled
// field find the same account.
std::string AccountKey(std::string_view account) {
  std::string key(account.substr(0, kAccountWidth));
  key.resize(kAccountWidth, ' ');
  std::replace(key.begin(), key.end(), '\0', ' ');
  return key;
}

// Reads GlTranRecord::kSize bytes from line, so the caller must pass a whole journal record.
std::uint64_t LineCheck(const std::uint8_t* line) { return Fnv1a(line, GlTranRecord::kSize); }

// The pointer leads into the accounts vector and holds only until an account is added, which Get
// may do.
AccountState* BankState::Find(std::string_view account) {
  const std::string key = AccountKey(account);
  for (AccountState& a : accounts)
    if (a.account == key) return &a;
  return nullptr;
}

const AccountState* BankState::Find(std::string_view account) const {
  // The cast only lets both versions share one search; the other version changes nothing.
  return const_cast<BankState*>(this)->Find(account);
}

AccountState& BankState::Get(std::string_view account) {
  if (AccountState* a = Find(account)) return *a;
  AccountState fresh;
  fresh.account = AccountKey(account);
  // A new account goes in at its sorted place. The binary search relies on accounts being in key
  // order, and Decode refuses a file whose accounts are not. Inserting may move the other
  // accounts, so earlier pointers and references to them no longer hold.
  auto at = std::lower_bound(accounts.begin(), accounts.end(), fresh.account,
                             [](const AccountState& a, const std::string& key) { return a.account < key; });
  return *accounts.insert(at, std::move(fresh));
}

// Writes the head, then for each account its S, W, C and O records. The vectors' own order is
// written as it stands, so accounts, statements and cleared lines must already be in the order
// Decode demands. An account holding none of these leaves no record and is gone after the next
// read.
std::vector<std::uint8_t> Encode(const BankState& state) {
  std::vector<std::uint8_t> out;
  Record head = BlankRecord('H');
  Put(head, kHeadAt, std::strlen(kHead), kHead);
  Append(out, head);
  for (const AccountState& a : state.accounts) {
    for (const Statement& s : a.statements) Append(out, StatementRecord('S', a.account, s));
    if (a.inProgress) Append(out, StatementRecord('W', a.account, *a.inProgress));
    for (const ClearedLine& c : a.lines) {
      Record r = BlankRecord('C');
      Put(r, kAccount, kAccountWidth, a.account);
      Put(r, kStatement, 6, c.statement);
      PutRight(r, kRecord, kRecordWidth, std::to_string(c.record));
      Put(r, kCheck, kCheckWidth, Hex16(c.check));
      Append(out, r);
    }
    for (const CarriedLine& c : a.carried) {
      Record r = BlankRecord('O');
      Put(r, kAccount, kAccountWidth, a.account);
      Put(r, kStatement, 6, c.statement);
      Put(r, kDate, 6, c.date);
      Put(r, kReference, 5, c.reference);
      Put(r, kDescription, 25, c.description);
      PutRight(r, kCents, kMoneyWidth, std::to_string(c.cents));
      Put(r, kPeriod, 6, c.period);
      r[kMark] = c.marked ? 'M' : ' ';
      Append(out, r);
    }
  }
  return out;
}

// On false, error completes a sentence about the file, such as "record 3 is of no known kind", and
// state may hold the records read before the bad one; callers must not use it then.
bool Decode(const std::vector<std::uint8_t>& bytes, BankState& state, std::string& error) {
  state = BankState{};
  if (bytes.size() % kRecordSize != 0 || bytes.empty()) {
    error = "its length, " + std::to_string(bytes.size()) + " bytes, is not a whole number of records";
    return false;
  }
  const std::size_t count = bytes.size() / kRecordSize;
  std::string lastAccount;
  AccountState* current = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    Record r;
    std::memcpy(r.data(), bytes.data() + i * kRecordSize, kRecordSize);
    const std::string where = "record " + std::to_string(i + 1);
    auto bad = [&](const std::string& what) {
      error = where + " " + what;
      return false;
    };
    if (r[kRecordSize - 1] != '\n') return bad("does not end its line");
    if (i == 0) {
      if (r[kKind] != 'H' || Get(r, kHeadAt, std::strlen(kHead)) != kHead) return bad("is not the head of a state");
      continue;
    }
    const std::string_view account = View(r, kAccount, kAccountWidth);
    // All records of an account stand together, so the account is looked up only when it changes.
    // That also keeps current valid: Get, which may move the accounts, runs only when current is
    // about to be replaced.
    if (!current || account != lastAccount) {
      if (account < std::string_view(lastAccount)) return bad("is out of the order of accounts");
      // A copy is needed because account is a view into r, which ends with this pass of the loop.
      lastAccount = std::string(account);
      current = &state.Get(account);
    }
    AccountState& a = *current;
    const std::string statement = Get(r, kStatement, 6);
    long long number = 0;
    switch (r[kKind]) {
      case 'S':
      case 'W': {
        if (DateOrder(statement) < 0) return bad("holds no statement date");
        if (!ReadNumber(View(r, kBalance, kMoneyWidth), number, true) || !InMoneyRange(number))
          return bad("holds no statement balance");
        const std::string closed = Get(r, kClosedPeriod, 6);
        if (!IsDateOrBlank(closed)) return bad("holds no period end");
        Statement s{statement, number, DateField(closed)};
        if (r[kKind] == 'S') {
          // Compared as year, month, day, not as text: 123124 gives 241231 and 013125 gives
          // 250131, so December 2024 rightly comes first. Two statements of the same date are
          // allowed.
          if (!a.statements.empty() && DateOrder(a.statements.back().date) > DateOrder(statement))
            return bad("is a statement older than the one before it");
          a.statements.push_back(s);
        } else {
          // An account has at most one statement in progress, since inProgress can hold only one.
          if (a.inProgress) return bad("is a second statement in progress");
          a.inProgress = s;
        }
        break;
      }
      case 'C': {
        ClearedLine c;
        if (!IsDateOrBlank(statement)) return bad("holds no statement date");
        c.statement = DateField(statement);
        if (!ReadNumber(View(r, kRecord, kRecordWidth), number, false) || number < 1 || number > kMaxRecordsInFile)
          return bad("holds no record number");
        c.record = static_cast<int>(number);
        if (!ReadHex16(View(r, kCheck, kCheckWidth), c.check)) return bad("holds no check of its line");
        // Record numbers must rise strictly within an account, which also rules out duplicates.
        // LineRewritten depends on this when it stops at the first match.
        if (!a.lines.empty() && a.lines.back().record >= c.record) return bad("is out of the order of records");
        a.lines.push_back(c);
        break;
      }
      case 'O': {
        if (!IsDateOrBlank(statement)) return bad("holds no statement date");
        if (!ReadNumber(View(r, kCents, kMoneyWidth), number, true) || !InMoneyRange(number))
          return bad("holds no amount");
        if (r[kMark] != ' ' && r[kMark] != 'M') return bad("holds an unknown mark");
        // The records left in the file are an upper limit for the carried lines still to come, so
        // one reservation spares the vector from growing again.
        if (a.carried.empty()) a.carried.reserve(count - i);
        CarriedLine& c = a.carried.emplace_back();
        c.statement = DateField(statement);
        // Date, reference, description and period are taken over as they stand, blanks included,
        // without a check.
        c.date = View(r, kDate, 6);
        c.reference = View(r, kReference, 5);
        c.description = View(r, kDescription, 25);
        c.cents = number;
        c.period.assign(r.data() + kPeriod, 6);
        c.marked = r[kMark] == 'M';
        break;
      }
      default:
        return bad("is of no known kind");
    }
  }
  return true;
}

namespace {

StateRead ReadStateBytes(FileTransaction* change, const std::string& client, std::vector<std::uint8_t>& bytes,
                         std::string& error) {
  const std::string path = SuitePath(client, kFileName);
  struct stat st;
  // Looking for the file first tells a client without a state (Missing) from one whose state
  // cannot be reached (Failed). lstat does not follow a link, so a link whose target is gone does
  // not count as Missing.
  if (::lstat(ResolveSuitePath(path).c_str(), &st) != 0) {
    if (errno == ENOENT) return StateRead::Missing;
    error = std::strerror(errno);
    return StateRead::Failed;
  }
  RecordFile file;
  file.Bind(change);
  // With a record length of 1, positions and counts are in bytes, starting at 1. Reading and
  // writing a state both rely on it.
  if (!file.Open(path, 1, ShareMode::AllowRead)) {
    error = "it cannot be opened";
    return StateRead::Failed;
  }
  const std::int64_t size = file.SizeBytes();
  if (size == 0) return StateRead::Missing;  // an empty file holds no state
  // The limit is tested before the buffer is sized, so a wildly wrong length is reported as damage
  // and not met with a huge allocation.
  if (size > std::int64_t{kMaxRecordsInFile} * 64 * static_cast<std::int64_t>(kRecordSize)) {
    error = "it is larger than any state";
    return StateRead::Damaged;
  }
  bytes.resize(static_cast<std::size_t>(size));
  if (!file.ReadRange(1, size, bytes.data()) || file.LastFailed()) {
    error = "it cannot be read";
    return StateRead::Failed;
  }
  return StateRead::Read;
}

bool WriteStateBytes(FileTransaction* change, const std::string& client, const std::vector<std::uint8_t>& bytes) {
  RecordFile file;
  file.Bind(change);
  if (!file.Open(SuitePath(client, kFileName), 1, ShareMode::AllowRead)) return false;
  const bool written = file.WriteRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data());
  // A state can shrink, and without the cut the old records would stay behind the new ones. The
  // cut is tried even after a failed write, but only both together give true.
  return file.CutToRecords(static_cast<std::int64_t>(bytes.size())) && written;
}

}  // namespace

// The state is emptied first, so a Missing or Failed result leaves it without accounts. error is
// set only for Failed and Damaged.
StateRead ReadBankState(const std::string& client, BankState& state, std::string& error, FileTransaction* change) {
  state = BankState{};
  std::vector<std::uint8_t> bytes;
  const StateRead read = ReadStateBytes(change, client, bytes, error);
  if (read != StateRead::Read) return read;
  return Decode(bytes, state, error) ? StateRead::Read : StateRead::Damaged;
}

bool WriteBankState(FileTransaction* change, const std::string& client, const BankState& state) {
  return WriteStateBytes(change, client, Encode(state));
}

std::string SlashedDate(std::string_view d) {
  if (d.size() != 6) return std::string(d);
  return std::string(d.substr(0, 2)) + "/" + std::string(d.substr(2, 2)) + "/" + std::string(d.substr(4, 2));
}

// Gives a number that sorts by date, or -1 when the six characters are no calendar date: 013125
// becomes 25 * 10000 + 1 * 100 + 31 = 250131. The two-digit year is used without a century, and 29
// February passes only when it divides by 4.
int DateOrder(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return -1;
  for (char c : mmddyy)
    if (c < '0' || c > '9') return -1;
  const int month = (mmddyy[0] - '0') * 10 + (mmddyy[1] - '0');
  const int day = (mmddyy[2] - '0') * 10 + (mmddyy[3] - '0');
  const int year = (mmddyy[4] - '0') * 10 + (mmddyy[5] - '0');
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return -1;
  if (month == 2 && day == 29 && year % 4 != 0) return -1;
  return year * 10000 + month * 100 + day;
}

std::string TakenOffSentence(const std::vector<TakenOff>& off) {
  std::string text;
  for (const TakenOff& t : off) {
    if (!text.empty()) text += " ";
    text += "Line " + std::to_string(t.record) + " was taken off the statement of " + SlashedDate(t.statement) +
            " of account " + Trimmed(t.account) + ".";
  }
  return text;
}

// Gives "" both for a line that is not cleared and for one marked without a statement date, so
// neither counts as cleared by a finished statement.
std::string StatementClearing(const BankState& state, int n) {
  for (const AccountState& a : state.accounts)
    for (const ClearedLine& c : a.lines)
      if (c.record == n && ClearedByFinished(c.statement)) return c.statement;
  return "";
}

// Also "" when the state is missing, damaged or unreadable, so an empty answer does not prove that
// a readable state was searched.
std::string StatementClearing(const std::string& client, int n, FileTransaction* change) {
  BankState state;
  std::string error;
  if (ReadBankState(client, state, error, change) != StateRead::Read) return "";
  return StatementClearing(state, n);
}

std::string ClearedLineQuestion(const std::string& statement, bool deleting) {
  return "This line was cleared on the statement of " + SlashedDate(statement) +
         ". " + (deleting ? "Deleting" : "Changing") +
         " it takes it off that statement, which then no longer agrees with the bank. " +
         (deleting ? "Delete" : "Change") + " it all the same?";
}

bool RewriteKeepsClearing(const std::uint8_t* before, const std::uint8_t* after) {
  const GlTranRecord was = GlTranRecord::Decode(before), now = GlTranRecord::Decode(after);
  // Account, date and amount decide; other fields may change without costing the line its mark.
  // Amounts are compared in cents, so a difference between the doubles that vanishes in cents does
  // not count.
  return AccountKey(was.account) == AccountKey(now.account) && was.date == now.date &&
         CentsFromDouble(was.amount) == CentsFromDouble(now.amount);
}

void LineRewritten(BankState& state, int n, const std::uint8_t* before, const std::uint8_t* after,
                   std::vector<TakenOff>& off) {
  // What the bank saw stays the same: the line keeps its mark with the new
  // bytes' check. Anything else takes it off.
  const bool same = RewriteKeepsClearing(before, after);
  // Every account is searched, because the account in the new bytes may differ from the one under
  // which the line was cleared.
  for (AccountState& a : state.accounts) {
    auto it = std::find_if(a.lines.begin(), a.lines.end(), [&](const ClearedLine& c) { return c.record == n; });
    if (it == a.lines.end()) continue;
    if (same) {
      it->check = LineCheck(after);
      continue;
    }
    // Reported before the erase, which ends the iterator's use. A mark without a statement date
    // goes unreported.
    if (ClearedByFinished(it->statement)) off.push_back({n, a.account, it->statement});
    a.lines.erase(it);
  }
}

namespace {

// Reads the state, applies the change and writes it back; a client without
// a state is left without one.
// A damaged state stops the change, which says why.
bool Damaged(FileTransaction* change, const std::string& error) {
  // Without a transaction there is nowhere to leave the reason, but the result is false all the
  // same, so callers can return it directly.
  if (change)
    change->RefuseAmount(kFileName, "The bank reconciliation state BANKREC is damaged (" + error +
                                        "), so it cannot follow the lines; journal-books check names the damage.");
  return false;
}

template <typename Change>
bool Follow(FileTransaction* transaction, const std::string& client, Change change) {
  BankState state;
  std::string error;
  switch (ReadBankState(client, state, error, transaction)) {
    case StateRead::Missing:
      return true;
    case StateRead::Read:
      break;
    case StateRead::Damaged:
      return Damaged(transaction, error);
    default:
      return false;
  }
  // The copy lets a change that altered nothing skip the write, for instance when the rewritten
  // line was never cleared.
  const BankState before = state;
  change(state);
  return state == before || WriteBankState(transaction, client, state);
}

// A delete (by -1) or an insert (by +1) moves the record numbers of the
// lines below n and nothing else, so it is made in the file's bytes: each
// C record's number is read and, where it moves, written anew in place;
// the record of a deleted line goes. Every record's place and end and each
// number are checked on the way; false when they are not a state's.
bool ShiftInPlace(std::vector<std::uint8_t>& bytes, int n, int by, std::vector<TakenOff>& off, bool& changed) {
  // Works on the caller's buffer, which may be partly changed when the result is false and must
  // then be thrown away.
  changed = false;
  if (bytes.size() % kRecordSize != 0 || bytes.empty() || bytes[kKind] != 'H') return false;
  // from reads and to writes; they part once a record is dropped, and later records are then moved
  // down over the gap.
  std::size_t to = 0;
  for (std::size_t from = 0; from < bytes.size(); from += kRecordSize) {
    std::uint8_t* r = bytes.data() + from;
    if (r[kRecordSize - 1] != '\n') return false;
    if (r[kKind] == 'C') {
      long long number = 0;
      // A number that names no line is damage too; moved on, it could
      // also outgrow its field.
      if (!ReadNumber({reinterpret_cast<const char*>(r) + kRecord, kRecordWidth}, number, false) || number < 1 ||
          number > kMaxRecordsInFile || number + by > kMaxRecordsInFile)
        return false;
      const std::string_view statement(reinterpret_cast<const char*>(r) + kStatement, 6);
      if (by < 0 && number == n) {
        if (statement != "      ")
          off.push_back({n, std::string(reinterpret_cast<const char*>(r) + kAccount, kAccountWidth), std::string(statement)});
        changed = true;
        continue;  // the line's record goes
      }
      if ((by < 0 && number > n) || (by > 0 && number >= n)) {
        const std::string text = std::to_string(number + by);
        char field[kRecordWidth];
        std::memset(field, ' ', kRecordWidth);
        // Right-aligned like PutRight, so the bytes match what Encode would write.
        std::memcpy(field + kRecordWidth - text.size(), text.data(), text.size());
        std::memcpy(r + kRecord, field, kRecordWidth);
        changed = true;
      }
    }
    if (to != from) std::memmove(bytes.data() + to, r, kRecordSize);
    to += kRecordSize;
  }
  bytes.resize(to);
  return true;
}

bool FollowShift(FileTransaction* change, const std::string& client, int n, int by, std::vector<TakenOff>* off) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  switch (ReadStateBytes(change, client, bytes, error)) {
    case StateRead::Missing:
      return true;
    case StateRead::Read:
      break;
    case StateRead::Damaged:
      return Damaged(change, error);
    default:
      return false;
  }
  // Collected apart from the caller's list, so a record found damaged halfway through adds nothing
  // to it.
  std::vector<TakenOff> taken;
  bool changed = false;
  if (!ShiftInPlace(bytes, n, by, taken, changed)) return Damaged(change, "a record of it does not read");
  if (off) off->insert(off->end(), taken.begin(), taken.end());
  // When no number moved and no record went, the file is not written.
  return !changed || WriteStateBytes(change, client, bytes);
}

}  // namespace

// n is the line's number before the delete. off may be null when the caller does not need to know
// which statements lost a line.
bool FollowLineDeleted(FileTransaction* change, const std::string& client, int n, std::vector<TakenOff>* off) {
  return FollowShift(change, client, n, -1, off);
}

// n is the number the new line takes. An insert takes no line off a statement, so there is no list
// to fill.
bool FollowLineInserted(FileTransaction* change, const std::string& client, int n) {
  return FollowShift(change, client, n, +1, nullptr);
}

bool FollowLineRewritten(FileTransaction* change, const std::string& client, int n, const std::uint8_t* before,
                         const std::uint8_t* after, std::vector<TakenOff>* off) {
  std::vector<TakenOff> taken;
  // before and after must both be whole journal records, as they are decoded and after is hashed.
  // taken stays empty when the state is missing or does not read, since the change is then not
  // run.
  const bool ok = Follow(change, client, [&](BankState& s) { LineRewritten(s, n, before, after, taken); });
  if (off) off->insert(off->end(), taken.begin(), taken.end());
  return ok;
}

}  // namespace bankrec
