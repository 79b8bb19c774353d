#pragma once
#include <cstdint>
#include <string>

// A checker for the change journal's one rule: while a change is open on a
// client directory, every write to that client's files goes through the
// change. A write that bypasses it (a record file that was never bound, a
// whole-file write, a rename or unlink through the file layer) reaches the
// disk at once, so a failure later in the change would leave the books half
// changed. Nothing here routes a write anywhere; it only notices the miss.
//
// FileTransaction marks its client directory (by device and inode, however
// it is spelled) from its start until its Commit begins or it is abandoned;
// from then on the transaction itself writes. The file layer's writes
// (FileSystem::PWrite, Truncate, Unlink, Rename and their ...At forms, an
// open with O_TRUNC) ask CheckWriteOutsideChange first, and a RecordFile
// opened without being bound asks CheckOpenOutsideChange. A file directly in a
// marked directory, or in one of its subdirectories (the archives), is a
// client file; the client lock file and the undo file are the journal's own
// and are left alone, and so is everything elsewhere (outputs in the working
// directory, the shared tables, the user's settings).
//
// Built with JP_CHANGE_GUARD (every build type but Release and MinSizeRel,
// so the test builds) a miss prints the path and aborts, so a test that
// reaches one fails where it happened. In a release build the checks are
// not made and the write goes ahead as it always did: the mends belong in
// the code, and a refusal in the field would turn a write the old way into
// a failed operation the user cannot do anything about.

// Counts one more change open on the directory with this identity.
void NoteChangeOpen(std::uint64_t device, std::uint64_t inode);
// Ends one NoteChangeOpen of the same identity.
void NoteChangeEnded(std::uint64_t device, std::uint64_t inode);
// Whether a change is open on the directory with this identity.
bool ChangeOpenOn(std::uint64_t device, std::uint64_t inode);

// Whether the checks are made in this build.
bool ChangeGuardActive();

// The checks: a write to the open file fd, to the file at path, or to name
// inside the directory of directoryFd. Each aborts (with the path) when the
// file is a client file of a directory with a change open; errno is kept.
void CheckWriteOutsideChange(int fd);
void CheckWriteOutsideChange(const std::string& path);
void CheckWriteOutsideChangeAt(int directoryFd, const std::string& name);
// The same for a RecordFile opened without the change while one is open
// on its client: it would read the disk, not what the change has written,
// and write past it.
void CheckOpenOutsideChange(const std::string& path);
