#pragma once
#include <QWidget>
#include <memory>

#include "modules/parties/party_books.h"
#include "qt/modules/maintenance_dialog.h"

// Customer or payee maintenance: the records in code order with name and
// balance (customers also the dates of the last invoice and payment); the
// form edits the code and name, and an opening balance when adding.
class PartyDialog : public MaintenanceDialog {
  Q_OBJECT
 public:
  explicit PartyDialog(PartyBooks& books, QWidget* parent = nullptr);
  ~PartyDialog() override;

 private:
  struct Source;
  PartyDialog(std::unique_ptr<Source> source, QWidget* parent);
  std::unique_ptr<Source> source_;
};

// Opens the dialog for a client whose lock the caller holds, and returns
// when it is closed.
void RunPartyDialog(const std::string& clientDirectory, const PartyKind& kind, QWidget* parent = nullptr);
