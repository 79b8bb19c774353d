#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modules/maintenance/maintenance_change.h"
#include "records/money.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Texts between a form and the core: what the user typed goes as the
// files' single-byte text (a character no byte stands for as one the
// core's checks refuse); the files' text comes back each byte as its
// character.
std::string FormBytes(const QString& text);
QString FormText(const std::string& text);
// Money as the lists show it: grouped, two decimals.
QString FormMoney(MoneyCents cents);
// Money as typed into a form: blank is 0, grouping commas are dropped;
// nullopt when it is not an amount the files hold.
std::optional<MoneyCents> FormMoneyValue(const QString& text);

// One field of a maintenance form.
struct FormFieldSpec {
  enum class Kind {
    Code,    // a key or code: capitals as typed, at most width characters
    Text,    // free text of at most width characters
    Choice,  // one of choices
    Check,   // yes or no
    Shown,   // shown only: the postings keep it (a balance, a date)
  };
  QString label;
  Kind kind = Kind::Text;
  int width = 0;
  QStringList choices = {};
  // The form's column, from 0 on the left: a record of many fields reads
  // best in columns side by side. Tab goes through the fields in the order
  // given, so give each column's fields together.
  int column = 0;
  // A text shown beside the field and kept up to date as it is typed (an
  // account's description beside its number); none when empty.
  std::function<QString(const QString&)> note = {};
};

// One record as the page lists and edits it.
struct RecordLine {
  QString key;
  QStringList columns;  // the list's columns
  QStringList values;   // the form's fields; "yes"/"no" for a check, the choice's text
};

// What a page shows and changes: one record type of one client. The
// values come in the order of Form(); the first field is the key. Texts
// go to the core through FormBytes, and the core refuses what the files
// cannot hold.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual QString Noun() const = 0;  // "account": for the messages
  virtual QStringList Columns() const = 0;
  // Money reads best right-aligned: the balance columns unless the record
  // type says otherwise.
  virtual bool RightAligned(int column) const { return Columns().value(column).contains(QStringLiteral("alance")); }
  virtual std::vector<FormFieldSpec> Form() const = 0;
  virtual std::vector<RecordLine> Lines() = 0;  // in key order
  // The form's values for a new record (empty texts, checks off, unless
  // the record type says otherwise).
  virtual QStringList Blank() const { return {}; }
  virtual ChangeResult Add(const QStringList& values) = 0;
  virtual ChangeResult Change(const QStringList& values) = 0;
  virtual ChangeResult Delete(const QString& key) = 0;
};

// The form-and-list page every maintenance dialog is made of: a find box,
// the records in key order, a form of fields, and Add, Change, Delete and
// Close. Choosing a line fills the form; Enter in the form saves it (a
// change when its key is listed, an add otherwise); typing in the find box
// (or in the list) goes to the first key from the typed text on. The
// reason of a refusal stays under the form and the form keeps what was
// typed.
class RecordPage : public QWidget {
  Q_OBJECT
 public:
  RecordPage(RecordSource& source, QWidget* parent = nullptr);

  // Reads the records afresh, keeping the chosen key chosen when it is there.
  void Reload();

  QLineEdit* FindBox() const { return find_; }
  QTreeWidget* List() const { return list_; }
  QWidget* Field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
  // The note beside field i, or nullptr when it has none.
  QLabel* Note(int i) const { return notes_[static_cast<std::size_t>(i)]; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* ChangeButton() const { return change_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* CloseButton() const { return close_; }
  QString Message() const;

 signals:
  // A change was made: the other pages of the dialog read again.
  void changed();
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStringList Values() const;
  void Fill(const RecordLine& line);
  void FillBlank();
  void Choose(QTreeWidgetItem* item);
  void FindFrom(const QString& text);
  void Save();
  void Apply(const ChangeResult& result, const QString& key, const QString& done);
  void AddRecord();
  void ChangeRecord();
  void DeleteRecord();
  void SelectKey(const QString& key);
  void Say(const QString& text, bool refusal);

  RecordSource& source_;
  std::vector<FormFieldSpec> form_;
  std::vector<RecordLine> lines_;
  QLineEdit* find_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<QWidget*> fields_;
  std::vector<QLabel*> notes_;
  QPushButton *add_ = nullptr, *change_ = nullptr, *delete_ = nullptr, *close_ = nullptr;
  QLabel* message_ = nullptr;
};
