#include "records/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int FileSystem::Close(int fd) { return ::close(fd); }

ssize_t FileSystem::PRead(int fd, void* buf, size_t len, off_t offset) {
  ssize_t n;
  do n = ::pread(fd, buf, len, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileSystem::PWrite(int fd, const void* buf, size_t len, off_t offset) {
  ssize_t n;
  do n = ::pwrite(fd, buf, len, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

int FileSystem::FDataSync(int fd) { return ::fdatasync(fd); }
int FileSystem::FSync(int fd) { return ::fsync(fd); }

off_t FileSystem::FileSize(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

int FileSystem::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int FileSystem::Lock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;
  return ::fcntl(fd, F_OFD_SETLK, &fl);
}

int FileSystem::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

int FileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileSystem::SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  ::close(fd);
  return rc;
}

int FileSystem::SyncFileSystem(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::syncfs(fd);
  ::close(fd);
  return rc;
}

int FileSystem::FLock(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc < 0 && errno == EINTR);
  return rc;
}

namespace {
FileSystem g_posix;
FileSystem* g_current = &g_posix;
}  // namespace

FileSystem& CurrentFileSystem() { return *g_current; }

FileSystem* InstallFileSystem(FileSystem* fs) {
  FileSystem* previous = g_current;
  g_current = fs ? fs : &g_posix;
  return previous;
}
