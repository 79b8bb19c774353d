#pragma once
#include <set>
#include <string>
#include <vector>

#include "records/undo_file.h"

// Finishing a change that an earlier run (or this one) left in the undo
// file: kept when every file already holds what it leaves, played back
// otherwise.

enum class RecoveryResult {
  NothingToDo,  // no undo file
  Complete,     // a blank undo file over a whole one: a finished change's leftover, removed
  RolledBack,   // an interrupted change was undone
  Discarded,    // an undo file from before step 1 completed: nothing had changed
  Finished,     // the interrupted change had wholly reached the files: kept
  Failed,       // the files could not be put back; the undo file stays
};
// Finishes a leftover undo file of the client directory: keeps a change
// that every file already holds in full, plays back any other. A file that
// cannot be read to tell which leaves the undo file in place (Failed).
// Call it with the client lock held and before anything reads the client's
// files.
// files, when given, gets the names of the files the change touched (as
// the undo file names them), so that the user can be told.
RecoveryResult RecoverChangeJournal(const std::string& clientDirectory, std::vector<std::string>* files = nullptr);
// Those files for the user, in the order of their names so that the same
// change always reads the same: "CLIENT, GLCOA, GLTRAN".
std::string TouchedFilesText(std::vector<std::string> files);

// True when the client directory holds an undo file still to be finished
// (not a blank one).
bool HasPendingUndo(const std::string& clientDirectory);
// What stands under the undo file's name when it is no regular file ("a
// directory", "a symbolic link", "a named pipe", "a device", "a socket"),
// looked at without following a link; "" for a regular file or none. Such
// an entry holds no undo of this program and is left alone: recovery fails
// on it, so no change is made while it is there.
std::string UndoNameHeldBy(const std::string& clientDirectory);
// Removes a blank undo file and syncs the directory: its blank was never
// synced, and a stale copy of the last change's undo file left on disk
// would, after a crash, be taken for an interrupted change once other
// programs have changed the files. One still to be finished stays, and so
// does one whose first mark cannot be read.
void RemoveIdleUndoFile(const std::string& clientDirectory);

// What the transaction shares with recovery when it puts a failed change
// back inside the running program.

enum class UndoState { None, Blank, Pending, Unknown };
// Looks at the undo file's first mark only; errno is set for Unknown.
UndoState UndoStateOf(const std::string& path);

// Puts every file of the plan back. A file the operation created is
// removed; inside the running program (keepHeldFiles) it is only emptied
// while a record file still holds it open (an empty file reads exactly
// like a missing one, and removing it would leave that holder writing to a
// nameless file). Returns false on the first failure, with errno set and
// failed naming the file; playing the plan again later is safe.
bool PlayBack(const std::string& directory, const UndoPlan& plan, bool keepHeldFiles, std::string& failed);

// Undo files of changes this process gave up on and could not put back
// yet, by absolute path (AbsoluteJournalPath). The given-up mark in the
// file says the same, but writing it may have failed with the rest; a
// change given up must never be kept, even where every one of its bytes
// reached the files (a sync that failed after the last write).
std::set<std::string>& GivenUpJournals();
std::string AbsoluteJournalPath(const std::string& directory);
