#include "records/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "records/client_path.h"
#include "records/file_system.h"

namespace {

// A link under the file's own name is not followed, and a pipe cannot block:
// the flags every data file is opened with.
constexpr int kTextOpenFlags = kDataFileOpenFlags;

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Fail(FileFailure& failure, FileFailure::Action action, const std::string& path, int error) {
  failure.action = action;
  failure.file = FileNameOf(path);
  failure.error = error;
  return false;
}

bool IsRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of bytes from offset 0; a write that stops short with no error
// is a full disk.
bool WriteAll(FileSystem& fs, int fd, std::string_view bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = fs.PWrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) {
      error = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file beside the old one, created here and never an existing one.
int CreateBeside(FileSystem& fs, const std::string& path, mode_t mode, std::string& created) {
  const std::string stem = path + "~" + std::to_string(::getpid()) + "-";
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    created = stem + std::to_string(n) + ".tmp";
    fd = fs.Open(created, O_WRONLY | O_CREAT | O_EXCL | kTextOpenFlags, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::size_t maxBytes, std::string& bytes, FileFailure& failure) {
  FileSystem& fs = CurrentFileSystem();
  int fd = fs.Open(path, O_RDONLY | kTextOpenFlags, 0);
  if (fd < 0) return Fail(failure, FileFailure::Action::Open, path, errno);
  auto close = [&](bool ok) {
    fs.Close(fd);
    return ok;
  };
  if (!IsRegular(fd)) return close(Fail(failure, FileFailure::Action::Open, path, kNotRegularFile));
  off_t size = fs.FileSize(fd);
  if (size < 0) return close(Fail(failure, FileFailure::Action::Read, path, errno));
  if (static_cast<std::uint64_t>(size) > maxBytes) return close(Fail(failure, FileFailure::Action::Read, path, EFBIG));
  bytes.assign(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = fs.PRead(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) return close(Fail(failure, FileFailure::Action::Read, path, errno));
    if (n == 0) break;  // shorter than it was a moment ago
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return close(true);
}

bool ReplaceTextFile(const std::string& path, std::string_view bytes, FileFailure& failure, bool& oldFileKept) {
  FileSystem& fs = CurrentFileSystem();
  oldFileKept = true;
  // The new file keeps the old one's permissions.
  struct stat old;
  const mode_t mode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0666;

  std::string created;
  int fd = CreateBeside(fs, path, mode, created);
  if (fd < 0) return Fail(failure, FileFailure::Action::Write, path, errno);
  int error = 0;
  FileFailure::Action action = FileFailure::Action::None;
  if (!WriteAll(fs, fd, bytes, error)) {
    action = FileFailure::Action::Write;
  } else if (fs.FSync(fd) != 0) {
    action = FileFailure::Action::Save;
    error = errno;
  }
  // A close can report a write the file system had kept back.
  if (fs.Close(fd) != 0 && action == FileFailure::Action::None) {
    action = FileFailure::Action::Write;
    error = errno;
  }
  if (action == FileFailure::Action::None && fs.Rename(created, path) != 0) {
    action = FileFailure::Action::Write;
    error = errno;
  }
  if (action != FileFailure::Action::None) {
    fs.Unlink(created);
    return Fail(failure, action, path, error);
  }
  // The rename itself reaches the disk with the directory.
  oldFileKept = false;
  if (fs.SyncDirectory(DirectoryOf(path)) != 0) return Fail(failure, FileFailure::Action::Save, path, errno);
  return true;
}
