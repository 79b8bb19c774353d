#include "modules/import/row_posting.h"

#include <algorithm>
#include <unordered_map>

#include "ledger/all_or_nothing.h"
#include "ledger/post_transaction.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "store/journal_store.h"
#include "store/journal_rules.h"
#include "modules/maintenance/field_checks.h"
#include "store/posted_lines.h"

namespace import_steps {

namespace {

// A journal line as the repeat check compares it: date, reference,
// account, amount and description as stored, NULs read as blanks and the
// account without blanks at either end. The texts keep their widths, so
// the key needs no separators.
std::string LineKey(std::string_view date, std::string_view reference, std::string_view account,
                    std::string_view description, MoneyCents cents) {
  std::string trimmed(account);
  std::string key = NulsToBlanks(date);
  key += FixedText(NulsToBlanks(reference), kReferenceWidth);
  key += FixedText(TrimNulsAndBlanks(trimmed), kAccountWidth);
  key += FixedText(NulsToBlanks(description), kDescriptionWidth);
  key += std::to_string(cents);
  return key;
}

std::string LineKey(const GlTranRecord& stored, MoneyCents cents) {
  return LineKey(stored.date, stored.reference, stored.account, stored.description, cents);
}

// The journal lines one planned line becomes once stored: the memo lines
// split off its description, then the line itself.
std::vector<std::string> StoredKeys(const PlannedRow& row, const PlannedLine& line) {
  std::string rest = line.description;
  std::vector<std::string> keys;
  for (const std::string& piece : SplitOffMemoPieces(rest))
    keys.push_back(LineKey(StoredLine("", row.date, row.reference, piece, "*", 0), 0));
  keys.push_back(LineKey(StoredLine("", row.date, row.reference, rest, line.account, line.cents), line.cents));
  return keys;
}

// The period's posted lines, each claimed by at most one row. A planned
// line is found at a posted line n with the same key whose memo lines are
// the k lines just above it, none of them claimed yet; above those there
// must be no further memo line of the same journal, date and reference,
// for that would make the posted description longer than the row's (a
// short row is no repeat of a long description that ends the same way).
class PostedLinesToClaim {
 public:
  explicit PostedLinesToClaim(const PostingSession& s) : s_(s) {
    const int count = std::min(s.recordCount, static_cast<int>(s.lines.size()));
    keys_.resize(static_cast<std::size_t>(count) + 1);
    claimed_.assign(static_cast<std::size_t>(count) + 1, false);
    for (int n = 1; n <= count; ++n) {
      const PostedLine& line = s.Line(n);
      keys_[static_cast<std::size_t>(n)] =
          LineKey(line.Date(), line.Reference(), line.Account(), line.Description(), line.Cents());
      buckets_[keys_[static_cast<std::size_t>(n)]].lines.push_back(n);
    }
  }

  // Claims the posted lines of every line of the row and returns the one
  // that holds its first line's account and amount; 0, claiming nothing,
  // when any of them is not found.
  int ClaimRow(const PlannedRow& row) {
    std::vector<std::pair<int, int>> taken;  // first and last line claimed
    for (const PlannedLine& line : row.lines) {
      const std::vector<std::string> keys = StoredKeys(row, line);
      const int n = Find(keys, IsMemoAccount(line.account));
      if (n == 0) {
        for (const auto& [from, to] : taken) Mark(from, to, false);
        return 0;
      }
      const int from = n - static_cast<int>(keys.size()) + 1;
      Mark(from, n, true);
      taken.emplace_back(from, n);
    }
    return taken.empty() ? 0 : taken.front().second;
  }

 private:
  struct Bucket {
    std::vector<int> lines;  // in record order
    std::size_t first = 0;   // the lines before it are claimed
  };

  int Find(const std::vector<std::string>& keys, bool memo) {
    auto it = buckets_.find(keys.back());
    if (it == buckets_.end()) return 0;
    Bucket& bucket = it->second;
    while (bucket.first < bucket.lines.size() && claimed_[static_cast<std::size_t>(bucket.lines[bucket.first])])
      ++bucket.first;
    const int pieces = static_cast<int>(keys.size()) - 1;
    for (std::size_t i = bucket.first; i < bucket.lines.size(); ++i) {
      const int n = bucket.lines[i];
      if (claimed_[static_cast<std::size_t>(n)] || n - pieces < 1) continue;
      bool found = true;
      for (int k = 0; k < pieces && found; ++k) {
        const int m = n - pieces + k;
        const auto at = static_cast<std::size_t>(m);
        found = !claimed_[at] && keys_[at] == keys[static_cast<std::size_t>(k)] && SameEntry(m, n);
      }
      // A memo row stands on its own: memo lines above it are other rows'.
      const int above = n - pieces - 1;
      if (found && !memo && above >= 1 && IsMemoAccount(s_.Line(above).Account()) && SameEntry(above, n)) found = false;
      if (found) return n;
    }
    return 0;
  }

  // Lines that one posting wrote: the same journal code, date and reference.
  bool SameEntry(int a, int b) const {
    const PostedLine& x = s_.Line(a);
    const PostedLine& y = s_.Line(b);
    return x.Journal() == y.Journal() && x.Date() == y.Date() &&
           NulsToBlanks(x.Reference()) == NulsToBlanks(y.Reference());
  }

  void Mark(int from, int to, bool claimed) {
    for (int m = from; m <= to; ++m) claimed_[static_cast<std::size_t>(m)] = claimed;
    if (claimed) return;
    // Lines given back may lie before a bucket's first unclaimed line.
    for (int m = from; m <= to; ++m) {
      Bucket& bucket = buckets_[keys_[static_cast<std::size_t>(m)]];
      bucket.first = 0;
    }
  }

  const PostingSession& s_;
  std::vector<std::string> keys_;  // by line number
  std::vector<bool> claimed_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace

// The rows to post: a row is left out (and listed) when every line it
// would post, memo lines included, is a posted line of the period that no
// row before it has claimed. So two equal rows against one posted line
// post once, and a file imported twice is skipped whole the second time.
std::vector<const PlannedRow*> RowsNotPosted(const PostingSession& s, const std::vector<PlannedRow>& rows,
                                             bool includeDuplicates, std::vector<SkippedRow>& skipped) {
  PostedLinesToClaim posted(s);
  std::vector<const PlannedRow*> toPost;
  toPost.reserve(rows.size());
  for (const PlannedRow& row : rows) {
    if (const int n = posted.ClaimRow(row); n > 0) {
      skipped.push_back({row.line, n, s.ListLine(n)});
      if (!includeDuplicates) continue;
    }
    toPost.push_back(&row);
  }
  return toPost;
}

// Each line handed to the posting engine as the entry line would hand it.
// False with the row named when the engine refuses one.
bool PostRows(PostingSession& s, const std::vector<const PlannedRow*>& rows, const std::string& journal,
              ImportOutcome& out) {
  FileFailure failure;
  for (const PlannedRow* row : rows) {
    for (const PlannedLine& line : row->lines) {
      LineToPost post;
      post.number = FormatNumber("####", s.recordCount + 1);
      post.journal = journal;
      post.date = row->date;
      post.reference = row->reference;
      post.description = line.description;
      post.account = line.account;
      post.amount = MoneyText(line.cents);
      const PostResult r = PostTransactionAllOrNothing(s, post, failure);
      if (failure || r.status != PostStatus::Stored) {
        out.problems.push_back({row->line, failure ? "the row cannot be posted: " + failure.Describe()
                                                   : "the row cannot be posted."});
        return false;
      }
    }
    ++out.rows;
  }
  return true;
}

}  // namespace import_steps
