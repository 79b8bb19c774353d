#pragma once
#include <string>

struct UiContext;

// The message for a client file found damaged outside a change (larger
// than its format can hold, or a planted undo file that was set aside).
std::string DamagedFileMessage(const std::string& path);
inline constexpr const char* kDamagedFileTitle = "Damaged file";

// Shows one message for each damaged file noted since the last call (each
// file once per run).
void ReportDamagedFiles(UiContext& ui);

// Reports the damaged files noted while an event was handled, once the
// outermost handler returns: the handlers nest (setting a field's text runs
// its change handling), and a message box in the middle of a nested one
// would come between two steps of the same keystroke.
class DamagedFilesAfterEvent {
 public:
  explicit DamagedFilesAfterEvent(UiContext& ui);
  ~DamagedFilesAfterEvent();
  DamagedFilesAfterEvent(const DamagedFilesAfterEvent&) = delete;
  DamagedFilesAfterEvent& operator=(const DamagedFilesAfterEvent&) = delete;

 private:
  UiContext& ui_;
};
