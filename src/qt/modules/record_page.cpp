/*
 * Builds a maintenance page from a RecordSource and carries records between the list, the form and
 * the source. The constructor turns the field specs into widgets once; Fill puts a record into
 * them and Values reads them back in the same order, key first. Adding, changing and deleting go
 * to the source, and Apply then shows the refusal or reads the list again. Row i of the list and
 * lines_[i] are the same record: Reload sets this up and the lookups by index rely on it.
 */
#include "qt/modules/record_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "modules/maintenance/field_checks.h"
#include "records/format_number.h"
#include "render/stored_text.h"

std::string FormBytes(const QString& text) { return CheckedStoredOfQString(text); }
QString FormText(const std::string& text) { return StoredQString(text); }
// The cents are scaled to a decimal amount before formatting: 123456 goes in as 1234.56 and comes
// out as 1,234.56. Blanks around the formatted number are trimmed off.
QString FormMoney(MoneyCents cents) {
  return FormText(FormatNumber("###,###,###.##", static_cast<double>(cents) / 100.0)).trimmed();
}
std::optional<MoneyCents> FormMoneyValue(const QString& text) {
  const std::string typed = FormBytes(text.trimmed().remove(QLatin1Char(',')));
  // An empty text is settled here, before the parser sees it, so a blank field means 0 while
  // nullopt is left to mean an amount that was refused.
  return typed.empty() ? std::optional<MoneyCents>(0) : ParseMoneyText(typed);
}

namespace {

// Fields of at most this many characters are drawn only as wide as they hold.
constexpr int kShortField = 12;

// Keys compare as the index stores them: blank-padded to 6, byte by byte.
QByteArray IndexKey(const QString& key) { return key.toUtf8().leftJustified(6, ' '); }

// Covers both the main Enter key and the one on the number pad, which Qt reports as different
// keys.
bool IsEnter(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The page keeps a reference to the source, so the source must outlive it. The form is asked for
// once; fields_ and notes_ are then filled in step with form_, one entry per spec, and index i
// means the same field in each.
RecordPage::RecordPage(RecordSource& source, QWidget* parent) : QWidget(parent), source_(source), form_(source.Form()) {
  auto* layout = new QVBoxLayout(this);

  auto* findRow = new QHBoxLayout;
  auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("find"));
  // Six characters, the width IndexKey pads keys to.
  find_->setMaxLength(6);
  findLabel->setBuddy(find_);
  findRow->addWidget(findLabel);
  findRow->addWidget(find_);
  findRow->addStretch();
  layout->addLayout(findRow);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("list"));
  list_->setHeaderLabels(source.Columns());
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAlternatingRowColors(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSortingEnabled(false);  // the source gives key order
  list_->header()->setStretchLastSection(false);
  list_->setMinimumHeight(200);
  layout->addWidget(list_, 1);

  auto* columnsLayout = new QHBoxLayout;
  std::vector<QFormLayout*> formColumns;
  for (std::size_t i = 0; i < form_.size(); ++i) {
    const FormFieldSpec& spec = form_[i];
    // Columns are made as the specs ask for them: a first spec with column 2 makes columns 0, 1
    // and 2, and one that no field uses stays as an empty column.
    while (static_cast<int>(formColumns.size()) <= spec.column) {
      formColumns.push_back(new QFormLayout);
      formColumns.back()->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
      columnsLayout->addLayout(formColumns.back(), 1);
    }
    QWidget* field = nullptr;
    switch (spec.kind) {
      case FormFieldSpec::Kind::Code:
      case FormFieldSpec::Kind::Text: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(spec.width);
        // A short field is as wide as what it holds, not the whole form.
        if (spec.width <= kShortField)
          edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(spec.width + 2, QLatin1Char('W'))));
        if (spec.kind == FormFieldSpec::Kind::Code)
          connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            // setText moves the cursor to the end, so its place is kept and put back; otherwise a
            // letter typed in the middle would throw the user to the end of the code. The signal
            // is textEdited, which setText does not send, so this does not call itself.
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
          });
        field = edit;
        break;
      }
      case FormFieldSpec::Kind::Choice: {
        auto* combo = new QComboBox(this);
        combo->addItems(spec.choices);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setMaximumWidth(combo->sizeHint().width());
        field = combo;
        break;
      }
      case FormFieldSpec::Kind::Check:
        field = new QCheckBox(this);
        break;
      case FormFieldSpec::Kind::Shown: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);  // Tab goes only through what can be typed
        // On the window's own colour, so it does not read as a box to type in.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        field = edit;
        break;
      }
    }
    field->setObjectName(QStringLiteral("field%1").arg(i));
    // Enter in a field reaches eventFilter through this, and there it saves the form.
    field->installEventFilter(this);
    auto* label = new QLabel(spec.label, this);
    label->setBuddy(field);
    // Stays null for a field without a note, and is still pushed to notes_ so that the indexes
    // keep matching fields_.
    QLabel* note = nullptr;
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (spec.note && edit) {
      auto* row = new QHBoxLayout;
      note = new QLabel(this);
      note->setObjectName(QStringLiteral("note%1").arg(i));
      // Room for a description of the 30 characters the chart holds.
      note->setMinimumWidth(note->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M'))) * 3 / 4);
      row->addWidget(edit);
      row->addWidget(note, 1);
      // textChanged, not textEdited, because the note must also follow when Fill sets the field.
      // The note function is copied into the lambda, so it does not depend on the spec.
      connect(edit, &QLineEdit::textChanged, note, [note, describe = spec.note](const QString& text) {
        note->setText(describe(text));
      });
      formColumns[static_cast<std::size_t>(spec.column)]->addRow(label, row);
    } else {
      formColumns[static_cast<std::size_t>(spec.column)]->addRow(label, field);
    }
    fields_.push_back(field);
    notes_.push_back(note);
  }
  layout->addLayout(columnsLayout);

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  // Room for two lines is held even while the label is empty, so a short message does not shift
  // the form when it appears.
  message_->setMinimumHeight(message_->fontMetrics().height() * 2);
  layout->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the form (it saves); a button takes it only while it
    // has the focus.
    b->setAutoDefault(false);
    b->installEventFilter(this);
    buttons->addWidget(b);
    return b;
  };
  add_ = button("&Add", "add");
  change_ = button("C&hange", "change");
  delete_ = button("&Delete", "delete");
  buttons->addStretch();
  // L, not C: the customer and payee forms start with "&Code:".
  close_ = button("C&lose", "close");
  layout->addLayout(buttons);

  find_->installEventFilter(this);
  list_->installEventFilter(this);
  // The text is put in capitals first and the search uses the result, so typing "ab" looks for
  // "AB".
  connect(find_, &QLineEdit::textEdited, this, [this](const QString& text) {
    find_->setText(text.toUpper());
    FindFrom(find_->text());
  });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { Choose(item); });
  // Field 0 is the key, so a double click goes to the first field after it.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (fields_.size() > 1) fields_[1]->setFocus();
  });
  connect(add_, &QPushButton::clicked, this, &RecordPage::AddRecord);
  connect(change_, &QPushButton::clicked, this, &RecordPage::ChangeRecord);
  connect(delete_, &QPushButton::clicked, this, &RecordPage::DeleteRecord);
  connect(close_, &QPushButton::clicked, this, &RecordPage::closeRequested);
  // Reload needs the list and the fields to exist already. No row is chosen at this point, so the
  // form gets its starting values from FillBlank.
  Reload();
  FillBlank();
}

void RecordPage::Reload() {
  const QString chosen = list_->currentItem() ? list_->currentItem()->text(0) : QString();
  lines_ = source_.Lines();
  // lines_ already holds the new records while the list still shows the old rows. A selection
  // signal in between could make Choose pair an old row with a new record, so the list stays
  // silent until the function ends.
  const QSignalBlocker block(list_);
  list_->clear();
  const QStringList columns = source_.Columns();
  for (const RecordLine& line : lines_) {
    auto* item = new QTreeWidgetItem(line.columns);
    for (int c = 0; c < columns.size(); ++c)
      if (source_.RightAligned(c)) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    list_->addTopLevelItem(item);
  }
  for (int c = 0; c < columns.size(); ++c) list_->resizeColumnToContents(c);
  // When the chosen key is gone, SelectKey leaves no row current and does not touch the form.
  SelectKey(chosen);
}

void RecordPage::SelectKey(const QString& key) {
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->text(0) == key) {
      list_->setCurrentItem(list_->topLevelItem(i));
      list_->scrollToItem(list_->topLevelItem(i));
      // Fill is called directly because Reload runs this with the list's signals blocked, when
      // Choose would not be reached.
      Fill(lines_[static_cast<std::size_t>(i)]);
      return;
    }
  list_->setCurrentItem(nullptr);
}

void RecordPage::FindFrom(const QString& text) {
  if (text.isEmpty()) return;
  // The typed text loses its padding while the stored keys keep theirs, so a key equal to the text
  // still counts as reached. With "12" typed, "119   " is passed over and "12    " or "120   " is
  // taken, whichever comes first.
  const QByteArray wanted = IndexKey(text).trimmed();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (IndexKey(lines_[i].key) >= wanted) {
      QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(i));
      // Making the row current also fills the form, through Choose. When no key is high enough the
      // loop ends and the old choice stays.
      list_->setCurrentItem(item);
      list_->scrollToItem(item);
      return;
    }
  }
}

void RecordPage::Choose(QTreeWidgetItem* item) {
  // A null item, sent when the selection is cleared, gives -1 and leaves the form as it is.
  const int i = item ? list_->indexOfTopLevelItem(item) : -1;
  if (i >= 0) Fill(lines_[static_cast<std::size_t>(i)]);
}

void RecordPage::FillBlank() {
  RecordLine blank;
  blank.values = source_.Blank();
  while (blank.values.size() < static_cast<int>(fields_.size())) blank.values << QString();
  // The source may give fewer values than there are fields, even none. They are padded with empty
  // texts first because Fill leaves fields beyond the given values unchanged, and these would keep
  // the last record's contents.
  Fill(blank);
}

void RecordPage::Fill(const RecordLine& line) {
  for (std::size_t i = 0; i < fields_.size() && i < static_cast<std::size_t>(line.values.size()); ++i) {
    const QString& value = line.values[static_cast<int>(i)];
    if (auto* edit = qobject_cast<QLineEdit*>(fields_[i])) edit->setText(value);
    if (auto* combo = qobject_cast<QComboBox*>(fields_[i])) {
      // A value the list does not offer is shown as it is, so saving the
      // record keeps it instead of turning it into the first choice.
      if (!value.isEmpty() && combo->findText(value) < 0) combo->addItem(value);
      // findText gives -1 for an empty value that is not among the choices; max turns this into
      // the first choice.
      combo->setCurrentIndex(std::max(0, combo->findText(value)));
    }
    if (auto* check = qobject_cast<QCheckBox*>(fields_[i])) check->setChecked(value == QStringLiteral("yes"));
  }
}

QStringList RecordPage::Values() const {
  QStringList values;
  // Each field is a line edit, a combo box or a check box, so it adds exactly one value and the
  // order stays that of Form(). Shown fields are line edits and are included too.
  for (QWidget* field : fields_) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) values << edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(field)) values << combo->currentText();
    if (auto* check = qobject_cast<QCheckBox*>(field)) values << (check->isChecked() ? "yes" : "no");
  }
  return values;
}

QString RecordPage::Message() const { return message_->text(); }

void RecordPage::Say(const QString& text, bool refusal) {
  message_->setStyleSheet(refusal ? QStringLiteral("color: #b00000") : QString());
  message_->setText(text);
}

void RecordPage::Apply(const ChangeResult& result, const QString& key, const QString& done) {
  if (!result.Made()) {
    // A refusal returns before the list is read again, which is what leaves the typed values in
    // the form.
    Say(QString::fromUtf8(result.Message().c_str()), true);
    return;
  }
  // The list must be fresh before the key is looked up, since a record just added has no row until
  // then. SelectKey then fills the form with the record as the source now gives it.
  Reload();
  SelectKey(key);
  if (result.warning.empty()) {
    Say(done, false);
  } else {
    Say(done + QLatin1Char(' ') + QString::fromUtf8(result.warning.c_str()), false);
    // Must follow Say, which sets the style anew on each call and would wipe this colour out.
    message_->setStyleSheet(QStringLiteral("color: #8a5a00"));
  }
  emit changed();
}

void RecordPage::Save() {
  const QString key = Values().value(0);
  // The key is compared exactly with the records last read, without padding or change of case.
  const bool listed = std::any_of(lines_.begin(), lines_.end(), [&](const RecordLine& l) { return l.key == key; });
  if (listed)
    ChangeRecord();
  else
    AddRecord();
}

void RecordPage::AddRecord() {
  const QStringList values = Values();
  Apply(source_.Add(values), values.value(0), QStringLiteral("The %1 %2 was added.").arg(source_.Noun(), values.value(0)));
  // Done after a refusal as well, so the key can be corrected or the next one typed at once.
  if (fields_.size() > 0 && qobject_cast<QLineEdit*>(fields_[0])) fields_[0]->setFocus();
}

void RecordPage::ChangeRecord() {
  const QStringList values = Values();
  Apply(source_.Change(values), values.value(0),
        QStringLiteral("The %1 %2 was changed.").arg(source_.Noun(), values.value(0)));
}

void RecordPage::DeleteRecord() {
  // The key comes from the form, not from the list's current row, so a typed key is the one
  // deleted.
  const QString key = Values().value(0);
  if (key.isEmpty()) return;
  QMessageBox ask(QMessageBox::Question, QStringLiteral("Delete"),
                  QStringLiteral("Delete the %1 %2?").arg(source_.Noun(), key), QMessageBox::Yes | QMessageBox::No,
                  this);
  // No is the default, so a stray Enter does not delete.
  ask.setDefaultButton(QMessageBox::No);
  if (ask.exec() != QMessageBox::Yes) return;
  ChangeResult result = source_.Delete(key);
  // Empties the form of the deleted record, since the empty key passed to Apply brings no other
  // record into it. After a refusal the form is kept.
  if (result.Made()) FillBlank();
  Apply(result, QString(), QStringLiteral("The %1 %2 was deleted.").arg(source_.Noun(), key));
}

bool RecordPage::eventFilter(QObject* watched, QEvent* event) {
  if (!IsEnter(event)) return QWidget::eventFilter(watched, event);
  if (auto* button = qobject_cast<QPushButton*>(watched)) {
    // The buttons are not auto-default, so Enter on a focused one is turned into a click here.
    button->click();
  } else if (watched == find_ || watched == list_) {
    // From the list to the form, to change what was found.
    if (fields_.size() > 1) fields_[1]->setFocus();
  } else {
    Save();
  }
  return true;  // never the dialog's default button
}
