/*
 * Lists a client's accounts and synonyms and makes single changes to them. A listing opens a fresh
 * ChartStore outside a transaction and turns its records into rows of trimmed text. A change runs
 * as a lambda inside MakeChange, where the store is opened on the transaction, refusals are worked
 * out first and writes come last. Refuse carries words for the user, while NotMade stands for a
 * file step that failed. A change that alters the index or the synonyms has to end in Finish,
 * which writes them back.
 */
#include "modules/chart/chart_books.h"

#include "ledger/chart.h"
#include "modules/chart/chart_store.h"
#include "modules/maintenance/field_checks.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

const std::vector<FieldSpec> kSynonymFieldTable = {
    {"synonym code", FieldRule::Code, 6},
    {"account", FieldRule::Code, 6},
};

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

std::array<std::uint8_t, 12> SynonymBytes(std::string_view code, std::string_view account) {
  SynonymRecord s;
  s.code = std::string(code);
  s.account = std::string(account);
  return s.Encode();
}

}  // namespace

// FixedText brings the text to 27 characters first, so positions 0 and 11 exist even when a
// shorter one comes in. Making a heading postable again does not put the R of position 11 back.
std::string CodesWith(std::string codes, bool postable, AccountKind kind) {
  codes = FixedText(codes, 27);
  codes[0] = postable ? 'R' : 'H';
  if (!postable && codes[11] == 'R') codes[11] = ' ';
  SetKindInCodes(codes, kind);
  return codes;
}

std::vector<AccountRow> ChartBooks::Accounts() {
  ChartStore chart(access_.Directory());
  chart.Open();
  MasterFile& accounts = chart.Accounts();
  // One read fetches the whole of GLCOA; the loop then goes through the index, which is what puts
  // the rows in number order.
  const std::vector<std::uint8_t> records = accounts.ReadAllRecords();
  PostingSession balanceRule;
  balanceRule.client = chart.Client();
  std::vector<AccountRow> rows;
  for (std::int64_t i = 0; i < accounts.Index().Count(); ++i) {
    const int n = accounts.RecordNumberAt(i);
    if (n < 1 || n > accounts.RecordCount()) continue;
    // Record numbers count from 1: record 3 starts at byte 2 * 213 = 426.
    const CoaRecord record = CoaRecord::Decode(records.data() + static_cast<std::size_t>(n - 1) * kChartLayout.recordSize);
    if (IsDeletedName(record.description)) continue;
    AccountRow row;
    const std::string key = accounts.KeyAt(i);
    row.fields.number = Shown(key);
    row.fields.description = Shown(record.description);
    row.fields.kind = KindOfCodes(record.accountCodes);
    row.fields.postable = IsPostable(record);
    row.fields.balanceForward = record.balanceForward;
    row.recordNumber = n;
    // A damaged total makes the sum damaged (kDamagedCents), never a wrong figure.
    row.periodTotals = ShownSum(ShownSum(record.periodDebits, record.periodCredits), record.priorPeriodAdjustments);
    row.periodBalance = AccountBalance(balanceRule, record, key);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<SynonymRow> ChartBooks::Synonyms() {
  ChartStore chart(access_.Directory());
  chart.Open();
  std::vector<SynonymRow> rows;
  SortedRecords& synonyms = chart.Synonyms();
  for (std::int64_t i = 0; i < synonyms.Count(); ++i) {
    SynonymRow row;
    row.code = Shown(synonyms.Key(i));
    // Each record as the file holds it: a code that an earlier record
    // hides is listed with its own account (check reports it).
    const std::string target = chart.SynonymTargetAt(i);
    row.account = Shown(target);
    std::string reason;
    const std::string reached = chart.LeadsTo(synonyms.Key(i), target, &reason);
    // LeadsTo gives "" for a chain that reaches no postable account; n is then 0 and the
    // description stays blank. For a chain A to B to 1010, row.account is B but the description is
    // that of 1010.
    if (int n = reached.empty() ? 0 : chart.AccountRecord(reached)) row.accountDescription = Shown(chart.ReadAccount(n).description);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Runs the same checks as AddAccount but outside a transaction. AddAccount repeats them, because
// the files may have changed between typing and saving.
std::string ChartBooks::CheckNewAccount(const AccountFields& a) {
  ChartStore chart(access_.Directory());
  chart.Open();
  return NewAccountRefusal(chart, a);
}

ChangeResult ChartBooks::AddAccount(const AccountFields& a) {
  return MakeChange(access_, [&](FileTransaction& change) {
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    std::string reason = NewAccountRefusal(chart, a);
    if (!reason.empty()) return ChangeResult::Refuse(reason);
    // The zeroed record gets its description, codes and balance forward from PutAccountFields,
    // which does not write the number; that goes to Add separately.
    std::vector<std::uint8_t> record(kChartLayout.recordSize, 0);
    PutAccountFields(record, a);
    ChangeResult result;
    result.recordNumber = chart.Accounts().Add(a.number, record);
    // A record number of 0 means Add failed. Finish is needed as well, since the changed index has
    // still to be written back.
    if (result.recordNumber == 0 || !chart.Finish()) return ChangeResult::NotMade();
    return result;
  });
}

ChangeResult ChartBooks::ChangeAccount(const AccountFields& a) {
  return MakeChange(access_, [&](FileTransaction& change) {
    std::string reason = AccountFieldsRefusal(a);
    if (!reason.empty()) return ChangeResult::Refuse(reason);
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    if (!(reason = chart.Damage()).empty()) return ChangeResult::Refuse(reason);
    const std::string key = SortedRecords::PaddedKey(a.number);
    const int n = chart.AccountRecord(key);
    if (n == 0) return ChangeResult::Refuse("The account " + a.number + " is not in the chart.");
    // Only a heading needs this check: a synonym must end at a postable account, so turning that
    // account into a heading would break the chain.
    if (!a.postable && !(reason = HeadingRefusal(chart, key)).empty()) return ChangeResult::Refuse(reason);
    std::vector<std::uint8_t> record = chart.Accounts().ReadRecord(n);
    PutAccountFields(record, a);
    // The record is rewritten under its own number and the key stays the same, so the index entry
    // still fits and no Finish follows.
    if (!chart.Accounts().Change(n, record)) return ChangeResult::NotMade();
    ChangeResult result;
    result.recordNumber = n;
    return result;
  });
}

ChangeResult ChartBooks::DeleteAccount(std::string_view number) {
  return MakeChange(access_, [&](FileTransaction& change) {
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    // Damage comes before DeleteRefusal, which finds the account by key and could not tell two
    // entries with the same key apart.
    std::string reason = chart.Damage();
    if (reason.empty()) reason = chart.DeleteRefusal(number);
    if (!reason.empty()) return ChangeResult::Refuse(reason);
    if (!chart.Accounts().Delete(number) || !chart.Finish()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

ChangeResult ChartBooks::AddSynonym(std::string_view code, std::string_view account) {
  return MakeChange(access_, [&](FileTransaction& change) {
    std::string reason = CheckFields(kSynonymFieldTable, {std::string(code), std::string(account)});
    if (!reason.empty()) return ChangeResult::Refuse(reason);
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    if (!(reason = chart.Damage()).empty()) return ChangeResult::Refuse(reason);
    const std::string shown(code);
    if (chart.Synonyms().Find(code) >= 0) return ChangeResult::Refuse("The synonym " + shown + " is there already.");
    if (chart.Accounts().Index().Find(code) >= 0)
      return ChangeResult::Refuse(shown + " is an account number; a synonym must differ from every account.");
    // The chain is followed before the record goes in, with code as its start. If B already names
    // A, adding A for B is refused as a circle because the walk comes back to A.
    if (chart.LeadsTo(code, account, &reason).empty()) return ChangeResult::Refuse(reason);
    const auto bytes = SynonymBytes(code, account);
    if (!chart.Synonyms().Insert(bytes.data()) || !chart.Finish()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

ChangeResult ChartBooks::ChangeSynonym(std::string_view code, std::string_view account) {
  return MakeChange(access_, [&](FileTransaction& change) {
    std::string reason = CheckFields(kSynonymFieldTable, {std::string(code), std::string(account)});
    if (!reason.empty()) return ChangeResult::Refuse(reason);
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    if (!(reason = chart.Damage()).empty()) return ChangeResult::Refuse(reason);
    const std::int64_t i = chart.Synonyms().Find(code);
    if (i < 0) return ChangeResult::Refuse("The synonym " + std::string(code) + " is not there.");
    // The old target of code plays no part: the walk starts from the new account and stops if it
    // comes back to code.
    if (chart.LeadsTo(code, account, &reason).empty()) return ChangeResult::Refuse(reason);
    const auto bytes = SynonymBytes(code, account);
    chart.Synonyms().Replace(i, bytes.data());
    if (!chart.Finish()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}

ChangeResult ChartBooks::DeleteSynonym(std::string_view code) {
  return MakeChange(access_, [&](FileTransaction& change) {
    ChartStore chart(access_.Directory());
    if (!chart.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = chart.Damage(); !reason.empty()) return ChangeResult::Refuse(reason);
    SortedRecords& synonyms = chart.Synonyms();
    const std::int64_t at = synonyms.Find(code);
    if (at < 0) return ChangeResult::Refuse("The synonym " + std::string(code) + " is not there.");
    const std::string key = SortedRecords::PaddedKey(code);
    // Looking one step back is enough. With A to B to 1010, deleting B is refused because A names
    // it, while A itself can go. Damage has already ruled out double codes, so looking up by key
    // gives each record's own target.
    for (std::int64_t i = 0; i < synonyms.Count(); ++i)
      if (chart.SynonymTarget(synonyms.Key(i)) == key)
        return ChangeResult::Refuse("The synonym " + Shown(synonyms.Key(i)) + " leads through " + Shown(key) +
                                    "; it cannot be deleted.");
    synonyms.Remove(at);
    if (!chart.Finish()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}
