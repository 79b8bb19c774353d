#pragma once
#include "ui/entry/entry_handler.h"
#include "ui/ui_context.h"

// Loading a posted line for editing, the delete request and the insert command.
class EditFlows {
 public:
  EditFlows(UiContext& ui, EntryHandler& entry) : ui_(ui), entry_(entry) {}
  void LoadSelectedForEditing();  // context menu over the list
  void DeleteRequest();           // list double-click or focus lost
  void InsertCommand();           // menu command 409

 private:
  UiContext& ui_;
  EntryHandler& entry_;
  std::string pendingLine_;
};
