#pragma once
#include <string>

#include "ui/ports.h"

// The one writer of the entry fields (101-107) and their markers for the
// program. A text set here runs the field's change handling before Set
// returns, as every text change does; while it runs, Writing() tells the
// change handling that the text is the program's and not typed.
class EntryFieldWriter {
 public:
  explicit EntryFieldWriter(MainWindowPort& window) : window_(window) {}
  EntryFieldWriter(const EntryFieldWriter&) = delete;
  EntryFieldWriter& operator=(const EntryFieldWriter&) = delete;

  // Sets a field from a copy of the text: the change handling writes into
  // the entry state's entry, which the text may point into.
  void Set(int field, const std::string& text);
  // Whether the text being handled is one the program set.
  bool Writing() const { return writing_; }

  // The bar under an entry field.
  void ShowMarker(int field);
  void HideMarker(int field);
  void HideAllMarkers();
  static int MarkerOf(int field) { return field + kMarkerOffset; }

 private:
  static constexpr int kMarkerOffset = 500;
  MainWindowPort& window_;
  bool writing_ = false;
};
