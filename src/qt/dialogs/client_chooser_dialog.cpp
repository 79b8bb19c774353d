/*
 * Lets the user search for, pick or create a client directory in one folder and returns its path.
 * Load fills clients_ and the tree in the same order, and the other methods use a row's number as
 * its index in clients_, so rows must not be sorted or inserted separately. Find hides rows
 * without removing them, which keeps those numbers valid. OpenSelected and NewClient set chosen_
 * before they accept; ChooseClient turns any other ending into an empty string.
 */
#include "qt/dialogs/client_chooser_dialog.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt/dialog_units.h"
#include "qt/modules/client_settings_dialog.h"
#include "qt/resources.h"
#include "records/client_path.h"
#include "records/file_system.h"
#include "records/single_byte_text.h"
#include "session/client_lock.h"
#include "ui/client_folder.h"

namespace {

// The columns in the order of the header labels set in the constructor; kColumns, being last, is
// their count and must stay last.
enum Column { kDirectory, kName, kPeriodEnd, kLines, kBalanced, kLastChange, kOpen, kColumns };

QString Shown(const std::string& stored) { return QString::fromStdString(Utf8OfStored(stored)); }


}  // namespace

ClientChooserDialog::ClientChooserDialog(const std::string& folder, const std::string& currentDirectory,
                                         QWidget* parent)
    : QDialog(parent), folder_(folder), current_(currentDirectory) {
  // An inode of 0 stands for "no current client". When the directory's identity cannot be read
  // both numbers go back to 0, and IsCurrent then matches no row.
  if (!current_.empty() && !PathIdentity(ResolveClientDirectory(current_), currentDevice_, currentInode_))
    currentDevice_ = currentInode_ = 0;
  setWindowTitle(QStringLiteral("Open Client"));
  setWindowIcon(ProgramIcon());
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  folderLabel_ = new QLabel(this);
  folderButton_ = new QPushButton(QStringLiteral("&Folder..."), this);
  // Push buttons in a dialog are auto-default, so one with the focus would take Enter; switching
  // that off here and on the others leaves Enter to Open.
  folderButton_->setAutoDefault(false);
  top->addWidget(folderLabel_, 1);
  top->addWidget(folderButton_);
  layout->addLayout(top);
  auto* findRow = new QHBoxLayout;
  auto* findLabel = new QLabel(QStringLiteral("F&ind:"), this);
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("find"));
  find_->setPlaceholderText(QStringLiteral("Type part of the directory or the client's name"));
  findLabel->setBuddy(find_);
  findRow->addWidget(findLabel);
  findRow->addWidget(find_, 1);
  layout->addLayout(findRow);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("clients"));
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({QStringLiteral("Directory"), QStringLiteral("Client"), QStringLiteral("Period end"),
                          QStringLiteral("Lines"), QStringLiteral("Balanced"), QStringLiteral("Last change"),
                          QStringLiteral("Open in another session")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  newClient_ = new QPushButton(QStringLiteral("&New Client..."), this);
  newClient_->setAutoDefault(false);
  open_ = new QPushButton(QStringLiteral("&Open"), this);
  open_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setAutoDefault(false);
  buttons->addWidget(newClient_);
  buttons->addStretch(1);
  buttons->addWidget(open_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(find_, &QLineEdit::textChanged, this, &ClientChooserDialog::Find);
  connect(find_, &QLineEdit::returnPressed, this, &ClientChooserDialog::OpenSelected);
  connect(list_, &QTreeWidget::itemActivated, this, [this] { OpenSelected(); });
  connect(open_, &QPushButton::clicked, this, &ClientChooserDialog::OpenSelected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(newClient_, &QPushButton::clicked, this, &ClientChooserDialog::NewClient);
  connect(folderButton_, &QPushButton::clicked, this, &ClientChooserDialog::ChangeFolder);
  find_->installEventFilter(this);
  // Load ends in Find, which uses the find field, the list and the Open button, so it can run only
  // once these exist.
  Load();
  ResizeWithinScreen(this, QSize(860, 420));
  find_->setFocus();
}

void ClientChooserDialog::Load() {
  folderLabel_->setText(QStringLiteral("Clients in ") +
                        (folder_.empty() || folder_ == "." ? QStringLiteral("the working directory")
                                                           : QString::fromStdString(folder_)));
  list_->setUpdatesEnabled(false);
  list_->clear();
  // A failed listing may leave entries behind; clearing them shows an empty list rather than a
  // partial one.
  if (!ListClients(folder_, clients_)) clients_.clear();
  // The rows are made apart and put in at once, and each column sized from
  // its longest text: a row at a time, and a column fitted from all its
  // items, would each go through the whole list.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(clients_.size()));
  // The longest text of each column by character count, so that only one text per column has to be
  // measured afterwards.
  std::vector<QString> longest(kColumns);
  for (const ClientSummary& c : clients_) {
    // Made without a parent; the tree takes ownership when addTopLevelItems receives the rows.
    auto* item = new QTreeWidgetItem;
    items.push_back(item);
    const bool here = IsCurrent(c);
    item->setText(kDirectory, Shown(c.directory));
    item->setText(kName, Shown(c.name));
    item->setText(kPeriodEnd, QString::fromStdString(ShownPeriodEnd(c.periodEnd)));
    item->setText(kLines, QString::number(c.lines));
    item->setTextAlignment(kLines, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kBalanced, c.inBalance ? QStringLiteral("yes") : QStringLiteral("no"));
    item->setText(kLastChange, QString::fromStdString(ShownChangeTime(c.lastChange)));
    QString open = QStringLiteral("no");
    // Tested first, so the window's own client reads "open in this window" even if the listing
    // also marks it as open elsewhere.
    if (here) open = QStringLiteral("open in this window");
    else if (c.openElsewhere) open = c.openBy.empty() ? QStringLiteral("yes") : QStringLiteral("yes, by ") + Shown(c.openBy);
    item->setText(kOpen, open);
    if (!c.problem.empty()) {
      item->setToolTip(kDirectory, Shown(c.problem));
      item->setToolTip(kName, Shown(c.problem));
      // The problem becomes part of the name's text, so the find field matches it too.
      item->setText(kName, Shown(c.name) + QStringLiteral(" (") + Shown(c.problem) + QStringLiteral(")"));
    }
    // Italic and greyed, but still selectable: OpenSelected looks again and opens the client if
    // the other session has ended by then.
    if (c.openElsewhere && !here) {
      QFont font = item->font(kDirectory);
      font.setItalic(true);
      for (int col = 0; col < kColumns; ++col) {
        item->setFont(col, font);
        item->setForeground(col, palette().brush(QPalette::Disabled, QPalette::Text));
      }
    }
    for (int col = 0; col < kColumns; ++col)
      if (item->text(col).size() > longest[static_cast<std::size_t>(col)].size())
        longest[static_cast<std::size_t>(col)] = item->text(col);
  }
  list_->addTopLevelItems(items);
  // Measured in italics because rows of clients open elsewhere are drawn so. The wider of title
  // and text counts, plus 16 pixels: a title of 70 over a text of 50 gives 86.
  QFont italic = list_->font();
  italic.setItalic(true);
  const QFontMetrics metrics(italic);
  for (int col = 0; col < kColumns; ++col)
    list_->setColumnWidth(col, std::max(list_->header()->fontMetrics().horizontalAdvance(list_->headerItem()->text(col)),
                                        metrics.horizontalAdvance(longest[static_cast<std::size_t>(col)])) +
                                   16);
  list_->setUpdatesEnabled(true);
  // The new rows all start visible, so the text already typed is applied again; this also picks a
  // row to select.
  Find(find_->text());
}

bool ClientChooserDialog::IsCurrent(const ClientSummary& client) const {
  // Device and inode identify the directory itself, so a differently spelled path to it still
  // matches.
  return currentInode_ != 0 && client.device == currentDevice_ && client.inode == currentInode_;
}

void ClientChooserDialog::Find(const QString& text) {
  // The first client found, the window's own only when it is the one.
  QTreeWidgetItem* first = nullptr;
  // The first visible row that is not this window's client. With its own client first and two
  // others below, the second row is proposed; if only its own is visible, that one is.
  QTreeWidgetItem* firstOther = nullptr;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    const bool shown = text.isEmpty() || item->text(kDirectory).contains(text, Qt::CaseInsensitive) ||
                       item->text(kName).contains(text, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && !first) first = item;
    if (shown && !firstOther && !IsCurrent(clients_[static_cast<std::size_t>(row)])) firstOther = item;
  }
  if (firstOther) first = firstOther;
  QTreeWidgetItem* selected = list_->currentItem();
  // A selection that is still visible stays. If no row matches, first is null, which clears the
  // current row, and Open is disabled below.
  if (!selected || selected->isHidden()) list_->setCurrentItem(first);
  open_->setEnabled(first != nullptr);
}

std::vector<std::string> ClientChooserDialog::ShownDirectories() const {
  std::vector<std::string> shown;
  for (int row = 0; row < list_->topLevelItemCount(); ++row)
    if (!list_->topLevelItem(row)->isHidden()) shown.push_back(clients_[static_cast<std::size_t>(row)].directory);
  return shown;
}

bool ClientChooserDialog::eventFilter(QObject* watched, QEvent* event) {
  // Up and Down in the find field move through the list.
  if (watched == find_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
        key->key() == Qt::Key_PageDown) {
      // The list gets its own copy of the key while the focus stays in the find field, so typing
      // can go on; returning true keeps the original from the field.
      QKeyEvent copy(key->type(), key->key(), key->modifiers());
      QCoreApplication::sendEvent(list_, &copy);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ClientChooserDialog::OpenSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  // Enter in the find field and activating a row come here without the Open button, so its
  // disabled state alone would not keep out a missing or hidden row.
  if (!item || item->isHidden()) return;
  const ClientSummary& c = clients_[static_cast<std::size_t>(list_->indexOfTopLevelItem(item))];
  const std::string directory = ClientDirectoryIn(folder_, c.directory);
  // Rejecting makes ChooseClient return an empty string, the same as Cancel, so the caller has no
  // client to switch to.
  if (IsCurrent(c)) {
    reject();  // already open here
    return;
  }
  // Asked again now: the list may be a while old.
  std::vector<ClientSummary> now;
  // Starts from what the list showed; that answer stands if the new listing fails or no longer
  // contains the directory. The new listing goes into its own vector, because c refers into
  // clients_.
  bool openElsewhere = c.openElsewhere;
  std::string openBy = c.openBy;
  if (ListClients(folder_, now))
    for (const ClientSummary& n : now)
      if (n.directory == c.directory) {
        openElsewhere = n.openElsewhere;
        openBy = n.openBy;
      }
  if (openElsewhere) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kClientInUseTitle),
                    QString::fromStdString(Utf8OfStored(ChosenClientInUseMessage(directory, openBy))), QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("clientInUse"));
    box.exec();
    return;
  }
  // No lock is taken here. RunClients takes it afterwards and shows the chooser again if another
  // session got the client in between.
  chosen_ = directory;
  accept();
}

void ClientChooserDialog::NewClient() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, QStringLiteral("New Client"),
                                             QStringLiteral("Directory of the new client:"), QLineEdit::Normal,
                                             QString(), &ok)
                           .trimmed();
  if (!ok || name.isEmpty()) return;
  const std::string directory = ClientDirectoryIn(folder_, name.toStdString());
  // Any outcome but Created keeps the dialog open, with the folder read again in case its contents
  // have changed.
  if (OfferNewClient(directory, this) != NewClientOutcome::Created) {
    Load();
    return;
  }
  chosen_ = directory;
  accept();
}

void ClientChooserDialog::ChangeFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Client Folder"), QString::fromStdString(folder_.empty() ? "." : folder_));
  if (chosen.isEmpty()) return;
  folder_ = chosen.toStdString();
  std::string error;
  // The folder is already in use for this dialog; failing to remember it only brings a warning,
  // and the list below still shows the new folder.
  if (!RememberClientFolder(folder_, error))
    QMessageBox::warning(this, QStringLiteral("Client Folder"), QString::fromStdString(error));
  Load();
}

// Starts in the remembered folder. An empty result means that nothing was chosen, which RunClients
// answers by ending the program with code 0.
std::string ChooseClient(const std::string& currentDirectory, QWidget* parent) {
  ClientChooserDialog dialog(RememberedClientFolder(), currentDirectory, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : std::string();
}
