#pragma once
// The raw-I/O side of the maintenance benchmarks: files emptied outside the
// timing, and the same bytes as a module writes, written and synced
// directly.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/book_files.h"

namespace bench {

inline void Empty(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

// A file that holds bytes written and synced, opened with O_TRUNC: the
// caller empties it outside the timing first, as the module's benchmark
// empties the module's files, so that neither times taking away the bytes
// of the last round.
inline bool WriteAndSync(const std::string& path, const books::Bytes& bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && ::fdatasync(fd) == 0;
  ::close(fd);
  return ok;
}

// A new file that holds bytes, written but not synced: for many files made
// durable together by one sync of the file system afterwards.
inline bool Write(const std::string& path, const books::Bytes& bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

}  // namespace bench
