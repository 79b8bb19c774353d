#pragma once
#include <string>

// The first thing that went wrong in an operation, for the user.
struct FileFailure {
  enum class Action {
    None,
    Open,     // a file could not be opened
    Read,     // a file could not be read
    Write,    // a change could not be written
    Save,     // a sync to disk failed
    Journal,  // the undo file could not be written
    Undo,     // an earlier change could not be undone yet
    Amount,   // a figure beyond what the books can hold, or a damaged one
  };
  Action action = Action::None;
  std::string file;  // file name as on disk ("" when not about one file)
  int error = 0;     // errno
  std::string detail = {};  // Amount: the sentence that names the figure
  // The files could not be put back at once (the disk still fails); the
  // undo file stays and is played back before the next change or at the
  // next start-up.
  bool undoPending = false;

  explicit operator bool() const { return action != Action::None; }
  // One plain sentence: "The file GLCOA could not be written (No space left
  // on device)."
  std::string Describe() const;
};
