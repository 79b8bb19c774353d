/*
 * Wraps the FileSystem calls so that callers get whole transfers, checked opens and an errno that
 * still tells the first failure. WriteAll and ReadAll loop over short transfers, and
 * WriteNewFileAt builds on WriteAll and CloseKeepingErrno. Descriptors returned by the open
 * functions belong to the caller.
 */
#include "records/journal_io.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace journal_io {

bool WriteAll(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t length, std::int64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    // After a short write both the data and the offset move on: 4 of 10 bytes written at 100
    // leaves 6 to write at 104.
    ssize_t n = fs.PWrite(fd, data + done, length - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(FileSystem& fs, int fd, std::uint8_t* out, std::size_t length, std::int64_t offset, std::size_t* got) {
  if (got) *got = 0;
  if (length == 0) return true;
  // Clearing first means that a read ending early needs no fill afterwards.
  std::memset(out, 0, length);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = fs.PRead(fd, out + done, length - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (got) *got = done;
  return true;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

int OpenClientFile(FileSystem& fs, const std::string& path, int flags, mode_t mode, int dirfd,
                   const std::string& name) {
  // With a directory handle path is not used at all, only name.
  int fd = dirfd >= 0 ? fs.OpenAt(dirfd, name, flags | kDataFileOpenFlags, mode)
                      : fs.Open(path, flags | kDataFileOpenFlags, mode);
  if (fd < 0) return -1;
  std::uint64_t device, inode;
  bool regular = false;
  if (!FileIdentity(fd, device, inode, regular) || !regular) {
    int error = regular ? errno : kNotRegularFile;
    fs.Close(fd);
    // Set again after Close, which may change errno itself.
    errno = error;
    return -1;
  }
  return fd;
}

int OpenDirectory(FileSystem& fs, const std::string& directory) {
  return fs.Open(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY, 0);
}

int OpenSubdirectory(FileSystem& fs, int dirfd, const std::string& name) {
  return fs.OpenAt(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
}

void CloseKeepingErrno(FileSystem& fs, int fd) {
  int saved = errno;
  if (fd >= 0) fs.Close(fd);
  errno = saved;
}

bool WriteNewFileAt(FileSystem& fs, int dirfd, const std::string& name, const std::vector<std::uint8_t>& bytes,
                    bool* made) {
  // O_EXCL makes an existing name fail here, before *made is set, so an undo does not remove a
  // file that was already there. Mode 0444 does not hinder writing through this descriptor.
  int fd = fs.OpenAt(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0444);
  if (fd < 0) return false;
  if (made) *made = true;
  bool ok = WriteAll(fs, fd, bytes.data(), bytes.size(), 0);
  CloseKeepingErrno(fs, fd);
  return ok;
}

}  // namespace journal_io
