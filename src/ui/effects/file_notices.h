#pragma once
#include <string>

#include "records/record_file.h"

struct UiContext;

// The message for a client file refused or found damaged outside a change:
// larger than its format can hold, a link or not a regular file, or a
// planted undo file that was removed.
std::string FileNoticeMessage(const FileNotice& notice);
inline constexpr const char* kFileNoticeTitle = "Client files";

// Shows one message for each file noted since the last call (each file
// once per run).
void ReportFileNotices(UiContext& ui);

// Reports the files noted while an event was handled, once the outermost
// handler returns: the handlers nest (setting a field's text runs its
// change handling), and a message box in the middle of a nested one would
// come between two steps of the same keystroke.
class FileNoticesAfterEvent {
 public:
  explicit FileNoticesAfterEvent(UiContext& ui);
  ~FileNoticesAfterEvent();
  FileNoticesAfterEvent(const FileNoticesAfterEvent&) = delete;
  FileNoticesAfterEvent& operator=(const FileNoticesAfterEvent&) = delete;

 private:
  UiContext& ui_;
};
