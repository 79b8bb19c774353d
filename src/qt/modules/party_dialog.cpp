#include "qt/modules/party_dialog.h"

#include <map>

#include "modules/maintenance/field_checks.h"
#include "records/format_number.h"

namespace {

// What the form holds in one place: the code, the name, a field of the
// kind's table (by its column), or one of the figures the postings keep.
enum class Slot { Code, Name, Field, Balance, LastInvoice, LastPayment, InvoicedTotal, Boxes };
struct FormSlot {
  Slot slot;
  const char* column = nullptr;  // Field: the table's column
  int formColumn = 0;
};

// Customers: who and how to reach them on the left, where on the right.
const std::vector<FormSlot> kCustomerForm = {
    {Slot::Code},          {Slot::Name},           {Slot::Field, "contact"},  {Slot::Field, "phone"},
    {Slot::Field, "terms"}, {Slot::Balance},       {Slot::Field, "address1", 1}, {Slot::Field, "address2", 1},
    {Slot::Field, "address3", 1}, {Slot::LastInvoice, nullptr, 1}, {Slot::LastPayment, nullptr, 1}};
// Payees: the same, with the posting account and code letter on the left
// and the tax id, the 1099 flag and the 1099 figures on the right.
const std::vector<FormSlot> kPayeeForm = {
    {Slot::Code},           {Slot::Name},           {Slot::Field, "contact"},     {Slot::Field, "phone"},
    {Slot::Field, "terms"},  {Slot::Field, "account"}, {Slot::Field, "default_code"}, {Slot::Balance},
    {Slot::Field, "address1", 1}, {Slot::Field, "address2", 1}, {Slot::Field, "address3", 1},
    {Slot::Field, "tax_id", 1},   {Slot::Field, "form_1099", 1}, {Slot::InvoicedTotal, nullptr, 1},
    {Slot::Boxes, nullptr, 1}};

// The payee code lists as the picker offers them, for the default code.
const QStringList kDefaultCodes = {"",
                                   "7 Non-Employee compensation",
                                   "1 Rents",
                                   "2 Royalties",
                                   "3 Other income",
                                   "4 Fed. Inc. Tax",
                                   "5 Fishing boat proceeds",
                                   "6 Health care payments",
                                   "8 Substitute payments",
                                   "9 Direct sales",
                                   "I Invoice",
                                   "P Payment",
                                   "A Adjustment",
                                   "D Discount"};

std::string Bytes(const QString& text) { return FormBytes(text); }
QString Text(const std::string& text) { return FormText(text); }
QString Money(MoneyCents cents) { return FormMoney(cents); }
// "mmddyy" as mm/dd/yy, blank when never set.
QString Date(const std::string& mmddyy) {
  if (mmddyy.size() != 6) return Text(mmddyy);
  return Text(mmddyy.substr(0, 2) + "/" + mmddyy.substr(2, 2) + "/" + mmddyy.substr(4, 2));
}
// The boxes of the two 1099 tables that hold an amount: "7: 1,200.00 / 0.00".
QString Boxes(const PartyRow& row) {
  QStringList boxes;
  for (std::size_t i = 0; i < row.boxes.size(); ++i)
    if (row.boxes[i] != 0 || row.moreBoxes[i] != 0)
      boxes << QStringLiteral("%1: %2 / %3").arg(i + 1).arg(Money(row.boxes[i]), Money(row.moreBoxes[i]));
  return boxes.isEmpty() ? QStringLiteral("none") : boxes.join(QStringLiteral("; "));
}

const PartyField* FieldOf(const PartyKind& kind, const char* column) {
  for (const PartyField& field : kind.fields)
    if (std::string_view(field.column) == column) return &field;
  return nullptr;
}

FormFieldSpec SpecOf(const PartyField& field) {
  switch (field.rule) {
    case PartyFieldRule::Account:
      return {field.label, FormFieldSpec::Kind::Code, static_cast<int>(field.width)};
    case PartyFieldRule::PayeeCode:
      return {field.label, FormFieldSpec::Kind::Choice, 0, kDefaultCodes};
    case PartyFieldRule::Flag:
      return {field.label, FormFieldSpec::Kind::Check};
    default:
      return {field.label, FormFieldSpec::Kind::Text, static_cast<int>(field.width)};
  }
}

// The form's text of a field's value, and back: a default code letter is
// shown as its line of the list.
QString FormValue(const PartyField& field, const std::string& value) {
  if (field.rule != PartyFieldRule::PayeeCode || value.empty()) return Text(value);
  for (const QString& choice : kDefaultCodes)
    if (choice.startsWith(Text(value))) return choice;
  return Text(value);
}
std::string FieldValue(const PartyField& field, const QString& text) {
  if (field.rule == PartyFieldRule::PayeeCode) return Bytes(text.left(1));
  return Bytes(text);
}

}  // namespace

struct PartyDialog::Source : RecordSource {
  explicit Source(PartyBooks& books) : books_(books) {}
  bool Customers() const { return &books_.Kind() == &kCustomerKind; }
  const std::vector<FormSlot>& Slots() const { return Customers() ? kCustomerForm : kPayeeForm; }
  QString Noun() const override { return Text(books_.Kind().noun); }
  QStringList Columns() const override {
    if (Customers()) return {"Code", "Name", "Balance", "Last invoice", "Last payment"};
    return {"Code", "Name", "Balance"};
  }

  std::vector<FormFieldSpec> Form() const override {
    std::vector<FormFieldSpec> form;
    for (const FormSlot& s : Slots()) {
      FormFieldSpec formField;
      switch (s.slot) {
        case Slot::Code: formField = {"&Code:", FormFieldSpec::Kind::Code, 6}; break;
        case Slot::Name: formField = {"&Name:", FormFieldSpec::Kind::Text, 30}; break;
        case Slot::Field: formField = SpecOf(*FieldOf(books_.Kind(), s.column)); break;
        case Slot::Balance: formField = {"&Balance:", FormFieldSpec::Kind::Text, 16}; break;
        case Slot::LastInvoice: formField = {"Last invoice:", FormFieldSpec::Kind::Shown}; break;
        case Slot::LastPayment: formField = {"Last payment:", FormFieldSpec::Kind::Shown}; break;
        case Slot::InvoicedTotal: formField = {"Invoiced total:", FormFieldSpec::Kind::Shown}; break;
        case Slot::Boxes: formField = {"1099 boxes:", FormFieldSpec::Kind::Shown}; break;
      }
      formField.column = s.formColumn;
      form.push_back(formField);
    }
    return form;
  }

  // A new payee's default code is the one the import gives a payee it adds
  // (the code the picker gives when none is chosen).
  QStringList Blank() const override {
    QStringList values;
    for (const FormSlot& s : Slots()) {
      const PartyField* field = s.slot == Slot::Field ? FieldOf(books_.Kind(), s.column) : nullptr;
      if (field && field->rule == PartyFieldRule::Flag)
        values << "no";
      else if (field)
        values << FormValue(*field, std::string(NewPartyValue(*field)));
      else
        values << QString();
    }
    return values;
  }

  std::vector<RecordLine> Lines() override {
    std::vector<RecordLine> lines;
    rows_.clear();
    for (PartyRow& row : books_.Parties()) {
      QStringList columns = {Text(row.code), Text(row.name), Money(row.balance)};
      if (Customers()) columns << Date(row.lastInvoiceDate) << Date(row.lastPaymentDate);
      QStringList values;
      for (const FormSlot& s : Slots()) values << Value(s, row);
      lines.push_back({Text(row.code), columns, values});
      rows_[Text(row.code)] = std::move(row);
    }
    return lines;
  }

  ChangeResult Add(const QStringList& v) override {
    PartyFields party = Fields(v, nullptr);
    const std::string balance = Bytes(BalanceText(v));
    const auto cents = balance.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(balance);
    if (!cents)
      return ChangeResult::Refuse("The opening balance " + balance +
                                  " is not an amount like 1234.56 or -12.34 that the file can hold.");
    party.openingBalance = *cents;
    return books_.Add(party);
  }

  // Only postings change the balance: a balance typed over the one shown
  // is refused rather than dropped without a word.
  ChangeResult Change(const QStringList& v) override {
    auto it = rows_.find(v.value(0));
    const PartyRow* row = it == rows_.end() ? nullptr : &it->second;
    if (row) {
      const auto typed = ParseMoneyText(Bytes(BalanceText(v)));
      if (!typed || *typed != row->balance)
        return ChangeResult::Refuse("The balance changes only by postings; an opening balance is typed only when the " +
                                    std::string(books_.Kind().noun) + " is added.");
    }
    return books_.Change(Fields(v, row));
  }
  ChangeResult Delete(const QString& key) override { return books_.Delete(Bytes(key)); }

 private:
  QString Value(const FormSlot& s, const PartyRow& row) const {
    switch (s.slot) {
      case Slot::Code: return Text(row.code);
      case Slot::Name: return Text(row.name);
      case Slot::Field: {
        const PartyField* field = FieldOf(books_.Kind(), s.column);
        return FormValue(*field, row.fields[static_cast<std::size_t>(field - books_.Kind().fields.data())]);
      }
      case Slot::Balance: return Text(MoneyText(row.balance));
      case Slot::LastInvoice: return Date(row.lastInvoiceDate);
      case Slot::LastPayment: return Date(row.lastPaymentDate);
      case Slot::InvoicedTotal: return Money(row.invoicedTotal);
      case Slot::Boxes: return Boxes(row);
    }
    return QString();
  }

  QString BalanceText(const QStringList& v) const {
    for (std::size_t i = 0; i < Slots().size(); ++i)
      if (Slots()[i].slot == Slot::Balance) return v.value(static_cast<int>(i)).trimmed().remove(QLatin1Char(','));
    return QString();
  }

  // The party as the form has it. A field the user left as shown goes to
  // the core as the bytes it was read from, so a record written by another
  // program keeps them even where they are not text this form could write.
  PartyFields Fields(const QStringList& v, const PartyRow* row) const {
    PartyFields party;
    for (std::size_t i = 0; i < Slots().size(); ++i) {
      const FormSlot& s = Slots()[i];
      const QString text = v.value(static_cast<int>(i));
      const bool kept = row && text == Value(s, *row);
      if (s.slot == Slot::Code) party.code = Bytes(text);
      if (s.slot == Slot::Name) party.name = kept ? row->name : Bytes(text);
      if (s.slot != Slot::Field || kept) continue;
      const PartyField* field = FieldOf(books_.Kind(), s.column);
      party.more[field->column] = FieldValue(*field, text);
    }
    return party;
  }

  PartyBooks& books_;
  std::map<QString, PartyRow> rows_;  // as last listed, by code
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
