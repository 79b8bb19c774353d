/*
 * Turns customers or payees into CSV rows and back by giving the shared master-file export and
 * import an adapter for the party kind. Columns, Row and Put share one layout by position: code,
 * name, the fields of the kind's table, then the balance. During an import Begin prepares the
 * account check, Put fills one record at a time, and Finish adds opening invoices for the
 * customers that Put noted as new.
 */
#include "modules/parties/party_transfer.h"

#include "modules/maintenance/field_checks.h"
#include "modules/maintenance/master_transfer.h"
#include "modules/parties/opening_invoice.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// One object serves one export or import: accounts_ and openings_ hold what that run gathered, so
// reusing it would add earlier openings again.
class PartyCsv : public MasterCsv {
 public:
  explicit PartyCsv(const PartyKind& kind) : kind_(kind) {}
  const MasterLayout& Layout() const override { return kind_.layout; }
  std::vector<std::string> Columns() const override { return PartyCsvColumns(kind_); }
  std::string Noun() const override { return kind_.noun; }
  std::string KeyRefusal(std::string_view key) const override { return PartyCodeRefusal(kind_, key); }

  std::vector<std::string> Row(std::string_view key, const std::uint8_t* record) const override {
    std::vector<std::string> row{std::string(key),
                                 TrimRightBlanks(NulsToBlanks(GetText(record + kind_.layout.nameOffset,
                                                                      kind_.layout.nameWidth)))};
    for (const PartyField& field : kind_.fields) row.push_back(PartyFieldValue(field, record));
    row.push_back(MoneyText(DecodePackedAmount(record + kind_.balanceOffset)));
    return row;
  }

  // Has to run before Put: until then accounts_ is an empty function, and calling one throws.
  std::string Begin(FileTransaction& change, const std::string& clientDirectory) override {
    accounts_ = ChartAccountCheck(change, clientDirectory);
    return "";
  }

  std::string Put(std::span<const std::string_view> fields, bool adding, std::uint8_t* record) override {
    if (std::string reason = PutPartyName(kind_, fields[1], adding, record); !reason.empty()) return reason;
    for (std::size_t i = 0; i < kind_.fields.size(); ++i) {
      const PartyField& field = kind_.fields[i];
      // With the customers' columns, i = 0 reads address1 from fields[2] and i = 5 reads terms
      // from fields[7], leaving fields[8] for the balance.
      std::string_view value = fields[2 + i];
      // An empty default code is one not given (the CSV has no way to tell
      // it from none): a payee added takes the code a new payee gets in the
      // dialog, and a payee there keeps its own, so that importing the same
      // file again changes nothing.
      if (value.empty() && field.rule == PartyFieldRule::PayeeCode) {
        if (!adding) continue;
        value = NewPartyValue(field);
      }
      if (std::string reason = PutPartyValue(field, value, accounts_, record); !reason.empty()) return reason;
    }
    if (!adding) return "";
    std::string_view balance = fields.back();
    while (!balance.empty() && balance.front() == ' ') balance.remove_prefix(1);  // the trailing ones are off
    // A blank balance counts as zero, while text that is not an amount gives no value and is
    // refused below.
    const auto cents = balance.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(balance);
    if (!cents)
      return "The balance " + std::string(fields.back()) +
             " is not an amount like 1234.56 or -12.34 that the file can hold.";
    if (std::string reason = PutOpeningBalance(kind_, *cents, record); !reason.empty()) return reason;
    // The kind is told by its address, so a customer import has to be given kCustomerKind itself;
    // a copy would get no opening invoices.
    if (&kind_ == &kCustomerKind) openings_.emplace_back(fields[0], *cents);
    return "";
  }

  // Goes through the customers added, zero balances included, and stops at the first invoice that
  // fails.
  bool Finish(FileTransaction& change, const std::string& clientDirectory) override {
    OpeningInvoiceWriter invoices(change, clientDirectory);
    for (const auto& [code, balance] : openings_)
      if (!invoices.Add(code, balance)) return false;
    return true;
  }

 private:
  const PartyKind& kind_;
  AccountCheck accounts_;
  std::vector<std::pair<std::string, MoneyCents>> openings_;  // customers added, with their balances
};

}  // namespace

std::vector<std::string> PartyCsvColumns(const PartyKind& kind) {
  std::vector<std::string> columns{"code", "name"};
  for (const PartyField& field : kind.fields) columns.push_back(field.column);
  columns.push_back("balance");
  return columns;
}

std::string ExportPartyCsv(const ClientAccess& access, const PartyKind& kind) {
  PartyCsv type(kind);
  return ExportMasterCsv(access, type);
}

ImportResult ImportPartyCsv(const ClientAccess& access, const PartyKind& kind, std::string_view csv) {
  PartyCsv type(kind);
  return ImportMasterCsv(access, type, csv);
}
