#include "qt/modules/party_dialog.h"

#include "modules/maintenance/field_checks.h"
#include "records/format_number.h"

namespace {

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }
QString Text(const std::string& text) { return QString::fromLatin1(text.c_str()); }
QString Money(MoneyCents cents) {
  return Text(FormatNumber("###,###,###.##", static_cast<double>(cents) / 100.0)).trimmed();
}
// "mmddyy" as mm/dd/yy, blank when never set.
QString Date(const std::string& mmddyy) {
  if (mmddyy.size() != 6) return Text(mmddyy);
  return Text(mmddyy.substr(0, 2) + "/" + mmddyy.substr(2, 2) + "/" + mmddyy.substr(4, 2));
}

}  // namespace

struct PartyDialog::Source : RecordSource {
  explicit Source(PartyBooks& books) : books_(books) {}
  bool Customers() const { return &books_.Kind() == &kCustomerKind; }
  QString Noun() const override { return Text(books_.Kind().noun); }
  QStringList Columns() const override {
    if (Customers()) return {"Code", "Name", "Balance", "Last invoice", "Last payment"};
    return {"Code", "Name", "Balance"};
  }
  std::vector<FormFieldSpec> Form() const override {
    return {{"&Code:", FormFieldSpec::Kind::Code, 6},
            {"&Name:", FormFieldSpec::Kind::Text, 30},
            {"&Balance (opening, when adding):", FormFieldSpec::Kind::Text, 16}};
  }
  std::vector<RecordLine> Lines() override {
    std::vector<RecordLine> lines;
    for (const PartyRow& row : books_.Parties()) {
      QStringList columns = {Text(row.code), Text(row.name), Money(row.balance)};
      if (Customers()) columns << Date(row.lastInvoiceDate) << Date(row.lastPaymentDate);
      lines.push_back({Text(row.code), columns, {Text(row.code), Text(row.name), Text(MoneyText(row.balance))}});
    }
    return lines;
  }
  ChangeResult Add(const QStringList& v) override {
    PartyFields party{Bytes(v.value(0)), Bytes(v.value(1)), 0};
    const std::string balance = Bytes(v.value(2).trimmed().remove(QLatin1Char(',')));
    const auto cents = balance.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(balance);
    if (!cents) return ChangeResult::Refuse("The opening balance " + balance + " is not an amount like 1234.56 or -12.34 that the file can hold.");
    party.openingBalance = *cents;
    return books_.Add(party);
  }
  // The balance shown in the form is not taken: only postings change it.
  ChangeResult Change(const QStringList& v) override { return books_.Change({Bytes(v.value(0)), Bytes(v.value(1)), 0}); }
  ChangeResult Delete(const QString& key) override { return books_.Delete(Bytes(key)); }

  PartyBooks& books_;
};

PartyDialog::PartyDialog(PartyBooks& books, QWidget* parent) : PartyDialog(std::make_unique<Source>(books), parent) {}

PartyDialog::PartyDialog(std::unique_ptr<Source> source, QWidget* parent)
    : MaintenanceDialog(source->Customers() ? QStringLiteral("Customers") : QStringLiteral("Payees"),
                        {{source->Customers() ? QStringLiteral("&Customers") : QStringLiteral("&Payees"), source.get()}},
                        parent),
      source_(std::move(source)) {}

PartyDialog::~PartyDialog() = default;

void RunPartyDialog(const std::string& clientDirectory, const PartyKind& kind, QWidget* parent) {
  ClientAccess access = ClientAccess::LockHeldByCaller(clientDirectory);
  PartyBooks books(access, kind);
  PartyDialog dialog(books, parent);
  dialog.exec();
}
