/*
 * Turns the notes the record layer keeps about refused or damaged client files into message boxes,
 * held back until event handling has unwound. Each handler's FileNoticesAfterEvent adds to one
 * shared depth count, and the one that brings it back to 0 takes the pending notices and shows
 * them.
 */
#include "ui/effects/file_notices.h"

#include <cerrno>

#include "records/file_system.h"
#include "records/undo_file.h"
#include "ui/ui_context.h"

namespace {
int g_eventDepth = 0;
}  // namespace

std::string FileNoticeMessage(const FileNotice& notice) {
  const std::string& path = notice.path;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string name = path.substr(path.rfind('/') + 1);
  // The undo file is tested before the general cases because its messages say what became of it:
  // left alone for these three errors, removed for others.
  if (name == kChangeJournalName && (notice.error == EISDIR || notice.error == ELOOP || notice.error == kNotRegularFile))
    return "The undo file " + path + " is " +
           (notice.error == EISDIR  ? "a directory"
            : notice.error == ELOOP ? "a symbolic link"
                                    : "not a regular file (a pipe, device or socket)") +
           ", not an undo file of this program, and was left alone: what the last change left cannot be told. "
           "Remove it and start again; the client's other files were not touched.";
  if (name == kChangeJournalName)
    return "The undo file " + path + " was not a valid undo file (" + FileErrorText(notice.error) +
           ") and held no change to undo. It was removed; the client's other files were not touched.";
  if (notice.error == kFileTooLarge)
    return "The file " + path +
           " is damaged: it is larger than its format can hold. Only the part its format can hold is used, "
           "and a change that would write to it is refused. Have the file repaired or restored from a backup.";
  const std::string what = notice.error == ELOOP ? "is a symbolic link, which is not followed"
                                                 : "is not a regular file (a directory, pipe or device)";
  return "The file " + path + " " + what + ". It was not used: nothing was read from it or written to it.";
}

void ReportFileNotices(UiContext& ui) {
  for (const FileNotice& notice : TakeFileNotices())
    ui.window.MessageBox(FileNoticeMessage(notice), kFileNoticeTitle, kMbOk | kMbIconStop);
}

FileNoticesAfterEvent::FileNoticesAfterEvent(UiContext& ui) : ui_(ui) { ++g_eventDepth; }

FileNoticesAfterEvent::~FileNoticesAfterEvent() {
  // With two nested handlers the inner one lowers the count from 2 to 1 and stays silent.
  if (--g_eventDepth == 0) ReportFileNotices(ui_);
}
