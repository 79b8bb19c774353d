/*
 * Lists, adds, changes and deletes customers and payees with the same code, steered by a PartyKind
 * that gives the files, offsets and fields of each. Parties walks the index and decodes the
 * records it points to. The three changing methods each run inside MakeChange: they open the
 * master file, refuse a damaged one, check the request and then write record and index. The Put
 * functions do the field checks and work on the raw record bytes, so bytes that no field covers
 * pass through.
 */
#include "modules/parties/party_books.h"

#include <filesystem>
#include <memory>

#include "ledger/subledger_records.h"
#include "modules/chart/chart_store.h"
#include "modules/maintenance/field_checks.h"
#include "modules/maintenance/master_transfer.h"
#include "modules/parties/opening_invoice.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// Both records leave bytes 36 on to the maintenance up to their first
// field that the postings read (customers 192, payees 148), and payees
// also 160-179 between the balance and the invoiced total. The fields of
// both lie at the same offsets: customers have the first six, payees all.
const PartyField kPartyFields[] = {
    {"address1", "Address &1:", "first address line", 36, 25, PartyFieldRule::Text},
    {"address2", "Address &2:", "second address line", 61, 25, PartyFieldRule::Text},
    {"address3", "Address &3:", "third address line", 86, 25, PartyFieldRule::Text},
    {"phone", "&Phone:", "phone number", 111, 14, PartyFieldRule::Phone},
    {"contact", "C&ontact:", "contact", 160, 20, PartyFieldRule::Text},
    {"terms", "&Terms:", "payment terms", 137, 11, PartyFieldRule::Text},
    {"account", "Acco&unt:", "account", 148, 6, PartyFieldRule::Account},
    {"default_code", "Default cod&e:", "default code", 154, 1, PartyFieldRule::PayeeCode},
    {"tax_id", "Ta&x id:", "tax id", 125, 11, PartyFieldRule::TaxId},
    {"form_1099", "1099 pa&yee:", "1099 flag", 136, 1, PartyFieldRule::Flag},
};
// Customers get the leading entries of the table, so its order matters: a payee field moved among
// the first six would be written into customer records.
constexpr std::size_t kCustomerFieldCount = 6;

}  // namespace

// Other functions tell customers from payees by the address of this object, so a copy of it would
// be treated as a payee kind.
const PartyKind kCustomerKind{{"ARCUST.Fil", CustomerRecord::kSize, ShareMode::Exclusive, "ARCUST.IDX", 0, 6, 30},
                              "customer", ".Rdx", "arinvi.fil", 204,
                              std::span<const PartyField>(kPartyFields, kCustomerFieldCount)};
const PartyKind kPayeeKind{{"PAYEE.Fil", PayeeRecord::kSize, ShareMode::Exclusive, "PAYEE.IDX", 0, 6, 30},
                           "payee", ".pdx", "apinvi.fil", 155, kPartyFields};

namespace {

std::string Shown(std::string_view padded) { return TrimRightBlanks(NulsToBlanks(padded)); }

// The arithmetic holds for a lower-case ASCII first letter, as in "customer" and "payee".
std::string Capitalised(std::string noun) {
  if (!noun.empty()) noun[0] = static_cast<char>(noun[0] - 'a' + 'A');
  return noun;
}

// The number of the party's invoices that are not settled (invoiced less
// paid and discount not zero). A party that never had an invoice has no
// invoice index, and none is created by asking.
int OpenInvoices(FileTransaction& change, const std::string& directory, const PartyKind& kind,
                 const std::string& code) {
  // code must come without its padding, because it forms the file name together with the
  // extension.
  const std::string indexPath = SuitePath(directory, code + kind.invoiceIndexExt);
  std::error_code error;
  if (!std::filesystem::exists(ResolveSuitePath(indexPath), error)) return 0;
  RecordFile index;
  RecordFile invoices;
  index.Bind(change);
  invoices.Bind(change);
  if (!index.Open(indexPath, InvoiceIndexEntry::kSize, ShareMode::Exclusive, true) ||
      !invoices.Open(SuitePath(directory, kind.invoiceFile), InvoiceRecord::kSize, ShareMode::Exclusive, true))
    return 0;
  int open = 0;
  const std::int64_t entries = index.UsableRecordCount(InvoiceIndexEntry::kMaxEntries);
  for (std::int64_t i = 1; i <= entries; ++i) {
    const InvoiceIndexEntry entry = InvoiceIndexEntry::Decode(index.Read(i).data());
    if (entry.recordNumber < 1) continue;
    const InvoiceRecord invoice = InvoiceRecord::Decode(invoices.Read(entry.recordNumber).data());
    // An invoice of 100.00 with 98.00 paid and 2.00 discount is settled. An overpaid one leaves a
    // negative rest and counts as open too.
    if (invoice.invoiced - invoice.paid - invoice.discount != 0) ++open;
  }
  return open;
}

}  // namespace

std::string PartyCodeRefusal(const PartyKind& kind, std::string_view code) {
  const char* name = &kind == &kCustomerKind ? "customer code" : "payee code";
  std::string reason = CheckCode(name, code, 6);
  if (!reason.empty()) return reason;
  // The code becomes the name of the party's invoice index file, and one made up of dots, such as
  // "..", has a special meaning in a path.
  if (code.find_first_not_of('.') == std::string_view::npos)
    return "The " + std::string(name) + " " + std::string(code) + " cannot name a file; use a letter or digit in it.";
  return "";
}

std::vector<PartyRow> PartyBooks::Parties() {
  MasterFile file(access_.Directory(), kind_.layout);
  file.Open();
  // The records are read in one go and then picked out by number, instead of one read for each
  // index entry.
  const std::vector<std::uint8_t> records = file.ReadAllRecords();
  std::vector<PartyRow> rows;
  for (std::int64_t i = 0; i < file.Index().Count(); ++i) {
    const int n = file.RecordNumberAt(i);
    // An index entry can point outside the file; without this test the pointer below would leave
    // the records buffer.
    if (n < 1 || n > file.RecordCount()) continue;
    const std::uint8_t* record = records.data() + static_cast<std::size_t>(n - 1) * kind_.layout.recordSize;
    PartyRow row;
    row.name = Shown(GetText(record + kind_.layout.nameOffset, kind_.layout.nameWidth));
    if (IsDeletedName(row.name)) continue;
    row.code = Shown(file.KeyAt(i));
    row.balance = DecodePackedAmount(record + kind_.balanceOffset);
    // Only the members that belong to the kind are filled; the others keep their initial values.
    if (&kind_ == &kCustomerKind) {
      const CustomerRecord customer = CustomerRecord::Decode(record);
      row.lastInvoiceDate = Shown(customer.lastInvoiceDate);
      row.lastPaymentDate = Shown(customer.lastPaymentDate);
    } else {
      const PayeeRecord payee = PayeeRecord::Decode(record);
      row.invoicedTotal = payee.invoicedTotal;
      row.boxes = payee.boxes;
      row.moreBoxes = payee.moreBoxes;
    }
    row.fields.reserve(kind_.fields.size());
    // The values follow the order of kind_.fields, so position i in row.fields belongs to field i
    // of the kind.
    for (const PartyField& field : kind_.fields) row.fields.push_back(PartyFieldValue(field, record));
    row.recordNumber = n;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string PutPartyName(const PartyKind& kind, std::string_view name, bool adding, std::uint8_t* record) {
  const MasterLayout& layout = kind.layout;
  // A name that is left as it is skips the check, so a record whose stored name would be refused
  // can still have its other fields changed.
  if (!adding && ShowsText(record + layout.nameOffset, layout.nameWidth, name)) return "";
  if (std::string reason = NameRefusal(name, layout.nameWidth); !reason.empty()) return reason;
  PutText(record + layout.nameOffset, layout.nameWidth, name);
  return "";
}

// The range is checked before encoding, so a refused balance leaves the record's bytes alone.
std::string PutOpeningBalance(const PartyKind& kind, MoneyCents balance, std::uint8_t* record) {
  if (!InMoneyRange(balance)) return "The opening balance is beyond what the file can hold (" + MoneyLimitText() + ").";
  EncodePackedAmount(record + kind.balanceOffset, balance);
  return "";
}

// A refusal can come after earlier fields were already put into record, so the caller must drop
// the buffer then. The opening balance counts only when adding; a change leaves the stored balance
// alone.
std::string PutParty(const PartyKind& kind, const PartyFields& party, bool adding, const AccountCheck& accountCheck,
                     std::uint8_t* record) {
  if (std::string reason = PutPartyName(kind, party.name, adding, record); !reason.empty()) return reason;
  if (std::string reason = PutPartyValues(kind.fields, party.more, accountCheck, record); !reason.empty())
    return reason;
  return adding ? PutOpeningBalance(kind, party.openingBalance, record) : "";
}

// The chart is opened at the first account asked about, so a party without one need not cost a
// read. Copies of the returned check share that chart through the shared pointer. The check holds
// change by reference and must not outlive it.
AccountCheck ChartAccountCheck(FileTransaction& change, const std::string& clientDirectory) {
  auto chart = std::make_shared<std::unique_ptr<ChartStore>>();
  return [chart, clientDirectory, &change](std::string_view account) -> std::string {
    if (!*chart) {
      *chart = std::make_unique<ChartStore>(clientDirectory);
      if (!(*chart)->Open(change)) return "The chart of accounts cannot be read.";
    }
    std::string reason;
    // A result that is not empty means the account can be used; otherwise reason tells why not.
    if (!(*chart)->LeadsTo("", account, &reason).empty()) return "";
    return "The account " + std::string(account) + " cannot take postings: " + reason;
  };
}

ChangeResult PartyBooks::Add(const PartyFields& party) {
  return MakeChange(access_, [&](FileTransaction& change) {
    if (std::string reason = PartyCodeRefusal(kind_, party.code); !reason.empty()) return ChangeResult::Refuse(reason);
    MasterFile file(access_.Directory(), kind_.layout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, kind_.noun); !reason.empty()) return ChangeResult::Refuse(reason);
    if (file.Index().Find(party.code) >= 0)
      return ChangeResult::Refuse("The " + std::string(kind_.noun) + " " + party.code + " is there already.");
    if (file.RecordCount() >= kMaxMasterRecords)
      return ChangeResult::Refuse(std::string("The ") + kind_.layout.masterName + " is full.");
    // Starts from zeros, so bytes that no field covers are zero in a new record.
    std::vector<std::uint8_t> record(kind_.layout.recordSize, 0);
    if (std::string reason = PutParty(kind_, party, true, ChartAccountCheck(change, access_.Directory()), record.data());
        !reason.empty())
      return ChangeResult::Refuse(reason);
    ChangeResult result;
    result.recordNumber = file.Add(party.code, record);
    // A record number of 0 means that the record could not be added. The index is held in memory
    // until WriteIndex, so both steps must succeed.
    if (result.recordNumber == 0 || !file.WriteIndex()) return ChangeResult::NotMade();
    // Payees get no opening invoice. For a customer it belongs to the same change, so a failure
    // here reports the whole addition as not made.
    if (&kind_ == &kCustomerKind && !OpeningInvoiceWriter(change, access_.Directory()).Add(party.code, party.openingBalance))
      return ChangeResult::NotMade();
    return result;
  });
}

ChangeResult PartyBooks::Change(const PartyFields& party) {
  return MakeChange(access_, [&](FileTransaction& change) {
    MasterFile file(access_.Directory(), kind_.layout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, kind_.noun); !reason.empty()) return ChangeResult::Refuse(reason);
    const int n = file.Find(party.code);
    // Covers both a code that is not found and an index entry that points outside the file, since
    // there is no record to change in either case.
    if (n < 1 || n > file.RecordCount())
      return ChangeResult::Refuse("The " + std::string(kind_.noun) + " " + party.code + " is not there.");
    // The fields are put over the bytes as read, which keeps the balance and whatever else the
    // postings store in the record.
    std::vector<std::uint8_t> record = file.ReadRecord(n);
    if (std::string reason = PutParty(kind_, party, false, ChartAccountCheck(change, access_.Directory()), record.data());
        !reason.empty())
      return ChangeResult::Refuse(reason);
    if (!file.Change(n, record) || !file.WriteIndex()) return ChangeResult::NotMade();
    ChangeResult result;
    result.recordNumber = n;
    return result;
  });
}

ChangeResult PartyBooks::Delete(std::string_view code) {
  return MakeChange(access_, [&](FileTransaction& change) {
    MasterFile file(access_.Directory(), kind_.layout);
    if (!file.Open(change)) return ChangeResult::NotMade();
    if (std::string reason = MasterDamage(file, kind_.noun); !reason.empty()) return ChangeResult::Refuse(reason);
    const std::string shown(code);
    const std::string noun = Capitalised(kind_.noun);
    const int n = file.Find(code);
    // Only 0 means not there. An entry that points outside the file goes on: it has no record
    // whose balance could be checked, but its open invoices still count and the entry can be
    // deleted.
    if (n == 0) return ChangeResult::Refuse("The " + std::string(kind_.noun) + " " + shown + " is not there.");
    if (n >= 1 && n <= file.RecordCount()) {
      const std::vector<std::uint8_t> record = file.ReadRecord(n);
      const MoneyCents balance = DecodePackedAmount(record.data() + kind_.balanceOffset);
      // A balance in either direction blocks the deletion, so a credit does as well.
      if (balance != 0)
        return ChangeResult::Refuse(noun + " " + shown + " has a balance of " + MoneyText(balance) +
                                    "; it cannot be deleted.");
    }
    // Padding cuts the code to six characters and Shown takes the blanks off again, which gives
    // the code as the index holds it: "ABCDEFG" looks for the invoices of "ABCDEF".
    if (const int open = OpenInvoices(change, access_.Directory(), kind_, Shown(SortedRecords::PaddedKey(code))); open > 0)
      return ChangeResult::Refuse(noun + " " + shown + " has " + std::to_string(open) +
                                  (open == 1 ? " open invoice" : " open invoices") + "; it cannot be deleted.");
    if (!file.Delete(code) || !file.WriteIndex()) return ChangeResult::NotMade();
    return ChangeResult{};
  });
}
