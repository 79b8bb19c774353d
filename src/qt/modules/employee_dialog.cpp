/*
 * Turns employee records into the list lines and form texts of a record page, and the texts typed
 * there back into EmployeeFields for EmployeeBooks. The texts travel as a plain list, so Form,
 * Blank, Lines and Fields must agree on the order of EmployeeDialog::FieldIndex. Add and Change
 * convert the texts first and refuse one that is no value; what passes goes on to the books. The
 * books are held by reference and must outlive the dialog.
 */
#include "qt/modules/employee_dialog.h"

#include "modules/maintenance/field_checks.h"
#include "qt/dialog_units.h"

namespace {

template <typename List>
QStringList ChoiceTexts(const List& list) {
  QStringList texts;
  for (const auto& item : list) texts << QString::fromLatin1(item.text);
  return texts;
}

// The chooser's text for a stored code; a code the list does not offer is
// shown as itself, so that saving keeps it.
template <typename List>
QString ChoiceText(const List& list, char code) {
  for (const auto& item : list)
    if (item.code == code) return QString::fromLatin1(item.text);
  // A code 'X' that is not in the list becomes the text "X", from which ChoiceCode reads 'X'
  // again.
  return code == ' ' || code == '\0' ? QString() : QString(QLatin1Char(code));
}

// The code a chooser's text stands for: its first character.
char ChoiceCode(const QString& text) { return text.isEmpty() ? ' ' : text.at(0).toLatin1(); }

}  // namespace

struct EmployeeDialog::Source : RecordSource {
  explicit Source(EmployeeBooks& books) : books_(books) {}
  QString Noun() const override { return QStringLiteral("employee"); }
  QStringList Columns() const override {
    return {"Code", "Name", "Pay frequency", "Filing status", "Allowances", "State", "Standard pay", "Year-to-date gross"};
  }
  // Column 4 is the allowances; 6 and 7 are the two amounts.
  bool RightAligned(int column) const override { return column == 4 || column >= 6; }
  // Who and which accounts on the left; how the pay is withheld on the right.
  std::vector<FormFieldSpec> Form() const override {
    using Kind = FormFieldSpec::Kind;
    // The note function captures this Source, so the specs must not be used after it is gone.
    auto account = [this](const char* label) {
      return FormFieldSpec{label, Kind::Code, 6, {}, 0, [this](const QString& number) { return Note(number); }};
    };
    // The position of an entry is its FieldIndex; a 1 after the choices puts the field in the
    // right-hand column. A field added or moved here must also move in the enum, in Blank and in
    // the values of Lines.
    return {{"Cod&e:", Kind::Code, 6},
            {"&Name:", Kind::Text, 30},
            account("&Gross pay account:"),
            account("F&ICA account:"),
            account("Fede&ral withholding account:"),
            account("State withholding acco&unt:"),
            {"Filing &status:", Kind::Choice, 0, ChoiceTexts(FilingStatuses()), 1},
            {"Allo&wances:", Kind::Text, 1, {}, 1},
            {"&Pay frequency:", Kind::Choice, 0, ChoiceTexts(PayFrequencies()), 1},
            {"Sta&te code:", Kind::Code, 2, {}, 1},
            {"Standard gross pa&y:", Kind::Text, 9, {}, 1},
            {"Fi&xed federal withholding:", Kind::Text, 9, {}, 1},
            {"Fixed state withh&olding:", Kind::Text, 9, {}, 1}};
  }
  QStringList Blank() const override {
    return {"", "", "", "", "", "", ChoiceText(FilingStatuses(), 'S'), "0", ChoiceText(PayFrequencies(), 'W'),
            "", "0.00", "0.00", "0.00"};
  }
  std::vector<RecordLine> Lines() override {
    std::vector<RecordLine> lines;
    for (const EmployeeRow& row : books_.Employees()) {
      const EmployeeFields& e = row.fields;
      const QString frequency = ChoiceText(PayFrequencies(), e.payFrequency);
      const QString status = ChoiceText(FilingStatuses(), e.filingStatus);
      const QString allowances = QString::number(e.allowances);
      // The key comes first, then the texts in the order of Columns, then those in the order of
      // Form. The year-to-date gross is only in the list, as the form has no field for it.
      lines.push_back({FormText(e.code),
                       {FormText(e.code), FormText(e.name), frequency, status, allowances, FormText(e.stateCode),
                        FormMoney(e.standardGrossPay), FormMoney(row.yearToDateGross)},
                       {FormText(e.code), FormText(e.name), FormText(e.grossPayAccount), FormText(e.ficaAccount),
                        FormText(e.federalAccount), FormText(e.stateAccount), status, allowances, frequency,
                        FormText(e.stateCode), FormText(MoneyText(e.standardGrossPay)),
                        FormText(MoneyText(e.fixedFederal)), FormText(MoneyText(e.fixedState))}});
    }
    return lines;
  }
  ChangeResult Add(const QStringList& v) override {
    EmployeeFields e;
    // A text that cannot be converted is refused here, before the books see a half-filled record.
    if (std::string reason = Fields(v, e); !reason.empty()) return ChangeResult::Refuse(reason);
    return books_.Add(e);
  }
  ChangeResult Change(const QStringList& v) override {
    EmployeeFields e;
    if (std::string reason = Fields(v, e); !reason.empty()) return ChangeResult::Refuse(reason);
    return books_.Change(e);
  }
  ChangeResult Delete(const QString& key) override { return books_.Delete(FormBytes(key)); }

  // What the chart says of the account as typed.
  QString Note(const QString& number) const {
    // Runs at each change of an account field's text, so an empty field gets no note instead of a
    // complaint.
    if (number.trimmed().isEmpty()) return {};
    const EmployeeBooks::AccountNote note = books_.Account(FormBytes(number));
    if (!note.found) return QStringLiteral("(not in the chart of accounts)");
    if (!note.postable) return FormText(note.description) + QStringLiteral(" (a heading: takes no postings)");
    return FormText(note.description);
  }

  // The typed texts as fields; "" or the reason a text is no value at all.
  static std::string Fields(const QStringList& v, EmployeeFields& e) {
    // QStringList::value gives an empty text for a position that is missing, so a short list does
    // not fail here.
    e.code = FormBytes(v.value(kCode));
    e.name = FormBytes(v.value(kName));
    e.grossPayAccount = FormBytes(v.value(kGrossPayAccount).trimmed());
    e.ficaAccount = FormBytes(v.value(kFicaAccount).trimmed());
    e.federalAccount = FormBytes(v.value(kFederalAccount).trimmed());
    e.stateAccount = FormBytes(v.value(kStateAccount).trimmed());
    e.filingStatus = ChoiceCode(v.value(kFilingStatus));
    e.payFrequency = ChoiceCode(v.value(kPayFrequency));
    e.stateCode = FormBytes(v.value(kStateCode));
    const QString allowances = v.value(kAllowances).trimmed();
    bool number = false;
    // An empty field counts as 0. The form field takes one character, so a text that converts is a
    // single digit, while "x" leaves number false and is refused below.
    e.allowances = allowances.isEmpty() ? 0 : allowances.toInt(&number);
    if (!allowances.isEmpty() && !number)
      return "The allowances " + FormBytes(allowances) + " are not a count from 0 to 9.";
    const std::pair<int, const char*> amounts[] = {{kStandardGrossPay, "standard gross pay"},
                                                   {kFixedFederal, "fixed federal withholding"},
                                                   {kFixedState, "fixed state withholding"}};
    // Pairs with amounts by position: the text of amounts[i] ends up in targets[i]. Another amount
    // needs an entry in both arrays and a higher loop bound.
    MoneyCents* targets[] = {&e.standardGrossPay, &e.fixedFederal, &e.fixedState};
    for (std::size_t i = 0; i < 3; ++i) {
      // An empty text gives 0 cents and commas are dropped, so "1,234.56" reads like "1234.56". On
      // a refusal e is already partly filled; the callers then drop it.
      const auto cents = FormMoneyValue(v.value(amounts[i].first));
      if (!cents)
        return "The " + std::string(amounts[i].second) + " " + FormBytes(v.value(amounts[i].first).trimmed()) +
               " is not an amount like 1234.56.";
      *targets[i] = *cents;
    }
    return "";
  }

  EmployeeBooks& books_;
};

EmployeeDialog::EmployeeDialog(EmployeeBooks& books, QWidget* parent)
    : EmployeeDialog(std::make_unique<Source>(books), parent) {}

// The base is built before source_, so its pages get the pointer while the parameter still owns
// the Source; only then does the member take it over. The object itself does not move, so the
// pointer stays good.
EmployeeDialog::EmployeeDialog(std::unique_ptr<Source> source, QWidget* parent)
    : MaintenanceDialog(QStringLiteral("Employees"), {{QStringLiteral("&Employees"), source.get()}}, parent),
      source_(std::move(source)) {
  DialogUnits du(font());
  // Replaces the smaller size that the base constructor has just set.
  resize(du.X(400), du.Y(360));
}

// Defined here because the unique_ptr needs the complete Source to delete it, and the header only
// declares it.
EmployeeDialog::~EmployeeDialog() = default;

void RunEmployeeDialog(const std::string& clientDirectory, QWidget* parent) {
  ClientAccess access = ClientAccess::LockHeldByCaller(clientDirectory);
  EmployeeBooks books(access);
  // Made after the books and so destroyed before them, which keeps the reference in its Source
  // good.
  EmployeeDialog dialog(books, parent);
  dialog.exec();
}
