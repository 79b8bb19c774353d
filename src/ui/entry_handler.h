#pragma once
#include "ui/ports.h"
#include "ui/ui_context.h"

// The entry line: the change handling of fields 101-107, their keys, and the
// Enter handling that completes and posts a line.
class EntryHandler {
 public:
  explicit EntryHandler(UiContext& ui) : ui_(ui) {}
  void FieldChanged(int id);       // every text change, focus gained or lost
  bool KeyDown(int id, Key key);   // true when consumed
  bool KeyUp(int id, Key key);     // true when consumed
  void Enter();                    // command 1

 private:
  UiContext& ui_;
};
