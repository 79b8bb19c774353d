/*
 * Builds the dialog around one record page for each source and links the pages, so that a change
 * made on one is read again by the others. The sources are not owned and must outlive their use by
 * the pages.
 */
#include "qt/modules/maintenance_dialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/dialog_units.h"
#include "qt/resources.h"

MaintenanceDialog::MaintenanceDialog(const QString& title,
                                     const std::vector<std::pair<QString, RecordSource*>>& pages, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  if (pages.size() > 1) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    layout->addWidget(tabs_);
  }
  for (const auto& [name, source] : pages) {
    auto* page = new RecordPage(*source, this);
    page->setObjectName(name);
    if (tabs_)
      tabs_->addTab(page, name);
    else
      layout->addWidget(page);
    connect(page, &RecordPage::closeRequested, this, &QDialog::reject);
    pages_.push_back(page);
  }
  // Reload does not emit changed itself, so the pages cannot set each other off in a circle.
  for (RecordPage* page : pages_)
    connect(page, &RecordPage::changed, this, [this, page] {
      for (RecordPage* other : pages_)
        if (other != page) other->Reload();
    });
  DialogUnits du(font());
  resize(du.X(330), du.Y(260));
}
