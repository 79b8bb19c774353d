#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "modules/client/client_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// File > Open Client...: the clients of the client folder (the working
// directory, or the one the user set and the program remembers), with
// their name, period end, lines, balance, last change and who has each
// open. Typing finds (a client whose directory or name holds the text);
// Enter or a double-click opens the client selected; "New Client..." asks
// for a directory and runs the set-up. A client open in another session is
// refused, naming who has it; the dialog stays open.
class ClientChooserDialog : public QDialog {
  Q_OBJECT
 public:
  // currentDirectory is the client this window has open ("" for none).
  ClientChooserDialog(const std::string& folder, const std::string& currentDirectory, QWidget* parent = nullptr);

  // The client directory chosen, as the argument text names it; "" when
  // the dialog was left without one.
  const std::string& Chosen() const { return chosen_; }
  const std::string& Folder() const { return folder_; }

  QLineEdit* FindEdit() const { return find_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* OpenButton() const { return open_; }
  QPushButton* NewClientButton() const { return newClient_; }
  QPushButton* FolderButton() const { return folderButton_; }
  // The directories of the rows shown (those the find text leaves).
  std::vector<std::string> ShownDirectories() const;

  // Opens the client selected, as Enter does.
  void OpenSelected();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  void Find(const QString& text);
  void NewClient();
  void ChangeFolder();

  std::string folder_;
  std::string current_;
  std::uint64_t currentDevice_ = 0, currentInode_ = 0;  // 0: no client open here
  bool IsCurrent(const ClientSummary& client) const;
  std::string chosen_;
  std::vector<ClientSummary> clients_;
  QLabel* folderLabel_ = nullptr;
  QLineEdit* find_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* newClient_ = nullptr;
  QPushButton* folderButton_ = nullptr;
};

// The chooser over the remembered client folder; the client directory
// chosen, or "" when none was. A folder the user changed to is remembered.
std::string ChooseClient(const std::string& currentDirectory, QWidget* parent = nullptr);
