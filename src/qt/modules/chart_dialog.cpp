/*
 * Feeds a two-page maintenance dialog from one ChartBooks object. AccountSource and SynonymSource
 * describe their list columns and entry form, turn the current rows into list lines, and turn
 * submitted form values into add, change or delete calls that answer with a ChangeResult. Form
 * values travel as string lists read by position, so the order in Form, Lines and the code that
 * reads the values must agree. Sources owns both adapters, and the dialog holds it because its
 * pages point into it.
 */
#include "qt/modules/chart_dialog.h"

#include "ledger/account_kind.h"
#include "modules/maintenance/field_checks.h"
#include "records/format_number.h"

namespace {

std::string Bytes(const QString& text) { return FormBytes(text); }
QString Text(const std::string& text) { return FormText(text); }
QString Money(MoneyCents cents) { return FormMoney(cents); }

// The blank first entry lets a new account start with no kind chosen; Fields turns a name that
// KindFromName does not know into AccountKind::Unknown.
const QStringList kKinds = {"", "asset", "liability", "equity", "income", "expense"};

class AccountSource : public RecordSource {
 public:
  explicit AccountSource(ChartBooks& chart) : chart_(chart) {}
  QString Noun() const override { return QStringLiteral("account"); }
  QStringList Columns() const override {
    return {"Number", "Description", "Kind", "Postable", "Balance forward", "Period balance"};
  }
  // The order here fixes the positions used elsewhere: 0 number, 1 description, 2 kind, 3
  // postable, 4 balance forward. Blank, the last list in Lines, and Fields must change with it.
  std::vector<FormFieldSpec> Form() const override {
    return {{"&Number:", FormFieldSpec::Kind::Code, 6},
            {"D&escription:", FormFieldSpec::Kind::Text, 30},
            {"&Kind:", FormFieldSpec::Kind::Choice, 0, kKinds},
            {"&Postable (a heading when not):", FormFieldSpec::Kind::Check},
            {"&Balance forward:", FormFieldSpec::Kind::Text, 16}};
  }
  // A new account is postable unless the user makes it a heading.
  QStringList Blank() const override { return {"", "", "", "yes", ""}; }
  std::vector<RecordLine> Lines() override {
    std::vector<RecordLine> lines;
    for (const AccountRow& row : chart_.Accounts()) {
      const AccountFields& a = row.fields;
      const QString kind = QString::fromLatin1(KindName(a.kind));
      // Each line holds the account number as key, six cells in the order of Columns, then five
      // form values in the order of Form. The two differ on purpose: the cell says "postable" or
      // "heading" where the check box needs "yes" or "no", and the period balance has no form
      // field.
      lines.push_back({Text(a.number),
                       {Text(a.number), Text(a.description), kind, a.postable ? "postable" : "heading",
                        Money(a.balanceForward), Money(row.periodBalance)},
                       {Text(a.number), Text(a.description), kind, a.postable ? "yes" : "no",
                        Text(MoneyText(a.balanceForward))}});
    }
    return lines;
  }
  // Fields runs first, so a balance that cannot be read is refused before the chart is touched.
  ChangeResult Add(const QStringList& v) override {
    AccountFields a;
    if (std::string reason = Fields(v, a); !reason.empty()) return ChangeResult::Refuse(reason);
    return chart_.AddAccount(a);
  }
  ChangeResult Change(const QStringList& v) override {
    AccountFields a;
    if (std::string reason = Fields(v, a); !reason.empty()) return ChangeResult::Refuse(reason);
    return chart_.ChangeAccount(a);
  }
  ChangeResult Delete(const QString& key) override { return chart_.DeleteAccount(Bytes(key)); }

 private:
  // The form's values as account fields, or the reason they are not.
  static std::string Fields(const QStringList& v, AccountFields& a) {
    a.number = Bytes(v.value(0));
    a.description = Bytes(v.value(1));
    a.kind = KindFromName(Bytes(v.value(2))).value_or(AccountKind::Unknown);
    a.postable = v.value(3) == QStringLiteral("yes");
    // This copy is only for the message; the amount is parsed from the untouched text. Typing "
    // 1,2x4 " is reported as 12x4.
    const std::string balance = Bytes(v.value(4).trimmed().remove(QLatin1Char(',')));
    const auto cents = FormMoneyValue(v.value(4));
    if (!cents) return "The balance forward " + balance + " is not an amount like 1234.56 or -12.34 that the file can hold.";
    a.balanceForward = *cents;
    return "";
  }
  ChartBooks& chart_;
};

class SynonymSource : public RecordSource {
 public:
  explicit SynonymSource(ChartBooks& chart) : chart_(chart) {}
  QString Noun() const override { return QStringLiteral("synonym"); }
  QStringList Columns() const override { return {"Code", "Account", "Description"}; }
  std::vector<FormFieldSpec> Form() const override {
    return {{"Cod&e:", FormFieldSpec::Kind::Code, 6}, {"Acco&unt:", FormFieldSpec::Kind::Code, 6}};
  }
  // The account's description is shown in the list only; the form holds just the code and the
  // account.
  std::vector<RecordLine> Lines() override {
    std::vector<RecordLine> lines;
    for (const SynonymRow& row : chart_.Synonyms())
      lines.push_back({Text(row.code),
                       {Text(row.code), Text(row.account), Text(row.accountDescription)},
                       {Text(row.code), Text(row.account)}});
    return lines;
  }
  ChangeResult Add(const QStringList& v) override { return chart_.AddSynonym(Bytes(v.value(0)), Bytes(v.value(1))); }
  ChangeResult Change(const QStringList& v) override {
    return chart_.ChangeSynonym(Bytes(v.value(0)), Bytes(v.value(1)));
  }
  ChangeResult Delete(const QString& key) override { return chart_.DeleteSynonym(Bytes(key)); }

 private:
  ChartBooks& chart_;
};

}  // namespace

// Both adapters live in one object so that they can be built before the dialog's base class, which
// needs their addresses.
struct ChartDialog::Sources {
  AccountSource accounts;
  SynonymSource synonyms;
  explicit Sources(ChartBooks& chart) : accounts(chart), synonyms(chart) {}
  // The pointers lead into this object, so it must stay at its address while the pages are in use.
  std::vector<std::pair<QString, RecordSource*>> Pages() {
    return {{QStringLiteral("Acc&ounts"), &accounts}, {QStringLiteral("&Synonyms"), &synonyms}};
  }
};

ChartDialog::ChartDialog(ChartBooks& chart, QWidget* parent) : ChartDialog(std::make_unique<Sources>(chart), parent) {}

// The base class is initialised before any member, so the sources arrive as an argument, supply
// Pages() and only then move into sources_. Moving the unique_ptr leaves the Sources object where
// it is, and the page pointers stay valid.
ChartDialog::ChartDialog(std::unique_ptr<Sources> sources, QWidget* parent)
    : MaintenanceDialog(QStringLiteral("Chart of Accounts"), sources->Pages(), parent), sources_(std::move(sources)) {}

// Defined here because the header only declares Sources, and unique_ptr needs the complete type to
// delete it.
ChartDialog::~ChartDialog() = default;

// The three locals depend on each other in order and are destroyed in reverse, so the dialog goes
// before the books it refers to.
void RunChartDialog(const std::string& clientDirectory, QWidget* parent) {
  ClientAccess access = ClientAccess::LockHeldByCaller(clientDirectory);
  ChartBooks chart(access);
  ChartDialog dialog(chart, parent);
  dialog.exec();
}
