#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/file_system.h"

// The plain file access that recovery and the transaction share: whole
// reads and writes at an offset, and opens of the client directory's files
// and subdirectories that never follow a link.
namespace journal_io {

// Writes length bytes at offset; false with errno set (EIO for a write
// that wrote nothing) on failure.
bool WriteAll(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length, std::int64_t offset);
// Reads length bytes at offset; past the file's end the rest is zeros, and
// *got (when asked for) says how many bytes the file held.
bool ReadAll(FileSystem& fs, int fd, std::uint8_t* out, std::size_t length, std::int64_t offset,
             std::size_t* got = nullptr);
std::string JoinPath(const std::string& directory, const std::string& name);

// Opens a file of the client directory named by the undo file (or the undo
// file itself) the way record files are opened: never through a symbolic
// link, never blocking on a pipe, and only a regular file (errno
// kNotRegularFile otherwise), so a link planted under one of those names
// cannot make a playback write outside the client directory.
// With a directory handle, name is opened inside that directory instead.
int OpenClientFile(FileSystem& fs, const std::string& path, int flags, mode_t mode, int dirfd = -1,
                   const std::string& name = "");
// The client directory's handle, through which its subdirectories are
// reached; -1 with errno set on failure.
int OpenDirectory(FileSystem& fs, const std::string& directory);
// A subdirectory of the directory of dirfd, never through a link: a link
// there fails with ELOOP or ENOTDIR, a file with ENOTDIR.
int OpenSubdirectory(FileSystem& fs, int dirfd, const std::string& name);
// Closes fd when it is open, leaving errno as it was.
void CloseKeepingErrno(FileSystem& fs, int fd);
// A new read-only file of the subdirectory holding bytes; *made is set once
// the name exists, so that an undo knows to take it away again.
bool WriteNewFileAt(FileSystem& fs, int dirfd, const std::string& name, const std::vector<std::uint8_t>& bytes,
                    bool* made = nullptr);

}  // namespace journal_io
