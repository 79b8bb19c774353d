/*
 * Words the damaged-file messages and shows one stop box per path taken, with a nesting depth
 * shared by all DamagedFilesAfterEvent objects deciding when.
 */
#include "ui/damaged_files.h"

#include "records/change_journal.h"
#include "records/record_file.h"
#include "ui/ui_context.h"

namespace {
int g_eventDepth = 0;
}  // namespace

std::string DamagedFileMessage(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name == kChangeJournalName)
    return "The undo file " + path +
           " was damaged (too large, or not a regular file) and held no change to undo. It was removed; "
           "the client's other files were not touched.";
  return "The file " + path +
         " is damaged: it is larger than its format can hold. Only the part its format can hold is used, and "
         "a change that would write to it is refused. Have the file repaired or restored from a backup.";
}

void ReportDamagedFiles(UiContext& ui) {
  for (const std::string& path : TakeDamagedFiles())
    ui.window.MessageBox(DamagedFileMessage(path), kDamagedFileTitle, kMbOk | kMbIconStop);
}

DamagedFilesAfterEvent::DamagedFilesAfterEvent(UiContext& ui) : ui_(ui) { ++g_eventDepth; }

DamagedFilesAfterEvent::~DamagedFilesAfterEvent() {
  // The depth is back at 0 before a box opens, so an event handled meanwhile counts as outermost
  // again.
  if (--g_eventDepth == 0) ReportDamagedFiles(ui_);
}
