#include "records/command_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include "records/file_failure.h"
#include "records/file_system.h"
#include "records/text_file.h"
#include "records/directory_names.h"

namespace {

using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

Identity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// What a file that is not a regular one is, for a refusal.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Every file and directory under the directory open at fd, by identity,
// without following a link. Archives sit one level down; the depth is
// bounded so that a deep tree cannot hold the command up.
void CollectIdentities(int fd, int depth, std::set<Identity>& found) {
  std::vector<std::string> names;
  ListDirectoryNames(fd, names);
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    found.insert(IdentityOf(st));
    if (S_ISDIR(st.st_mode) && depth > 0) {
      Descriptor sub(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.fd >= 0) CollectIdentities(sub.fd, depth - 1, found);
    }
  }
}

// The directory a new file of this path is made in, as the path spells it.
std::string ParentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path with a link as its last part followed to the file it leads to
// (unchanged when it is none). A link that leads nowhere yet is followed
// too, to the name it holds: that is the file an output through it makes.
// A chain of links is followed to its end, and a loop stops at the limit
// the system sets for one path.
std::string FollowLink(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char resolved[PATH_MAX];
    if (::realpath(at.c_str(), resolved)) return resolved;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    const std::string named(target, static_cast<std::size_t>(n));
    const std::size_t slash = at.find_last_of('/');
    at = named[0] == '/' || slash == std::string::npos ? named : at.substr(0, slash + 1) + named;
  }
  return at;
}

// A count of bytes as people read it: 67,108,864.
std::string GroupedCount(std::size_t n) {
  std::string digits = std::to_string(n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

bool ReadCommandFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& reason) {
  bytes.clear();
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? std::string("standard input") : path;
  int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = shown + " cannot be read (" + FileErrorText(errno) + ")";
    return false;
  }
  Descriptor owned(standardInput ? -1 : fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    reason = shown + " cannot be read (" + FileErrorText(errno) + ")";
    return false;
  }
  // Standard input may well be a pipe or a terminal; a named input must be
  // a file, which a read can neither block on nor find endless.
  if (S_ISDIR(st.st_mode) || (!standardInput && !S_ISREG(st.st_mode))) {
    reason = shown + " is " + KindOf(st.st_mode) + ", not a file";
    return false;
  }
  auto tooLarge = [&] {
    reason = shown + " is larger than the " + GroupedCount(maxBytes) + " bytes this command reads";
    bytes.clear();
    return false;
  };
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
  if (!standardInput) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read in pieces, stopping at the first piece that takes the input past
  // the limit: an input that goes on is never read whole.
  char chunk[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = shown + " cannot be read (" + FileErrorText(errno) + ")";
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

bool SameBlindToCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The protected directory's own identity and those of everything under it;
// when it is a closed period's archive, the client that holds it as well.
struct ProtectedTree {
  bool known = false;
  Identity root;
  bool held = false;  // root is an archive of the client holderRoot
  Identity holderRoot;
  std::set<Identity> inside, holderInside;

  explicit ProtectedTree(const std::string& directory) {
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) return;
    known = true;
    root = IdentityOf(st);
    CollectIdentities(fd.fd, 8, inside);
    Descriptor holder(OpenArchiveHolder(fd.fd));
    if (holder.fd >= 0 && ::fstat(holder.fd, &st) == 0) {
      held = true;
      holderRoot = IdentityOf(st);
      CollectIdentities(holder.fd, 8, holderInside);
    }
  }
  // What the file of this identity is to the tree, or "" when nothing.
  std::string Refusal(const struct stat& st, const std::string& shown, const std::string& directory) const {
    if (!known) return "";
    const Identity id = IdentityOf(st);
    if (id == root) return shown + " is " + directory + " itself";
    if (inside.count(id)) return shown + " is one of the files of " + directory;
    if (held && id == holderRoot) return shown + " is the client that holds the archive " + directory;
    if (held && holderInside.count(id)) return shown + " is one of the files of the client that holds the archive " + directory;
    return "";
  }
  // The same for a directory an output would be made in.
  std::string Holds(const struct stat& st, const std::string& shown, const std::string& directory) const {
    if (!known) return "";
    const Identity id = IdentityOf(st);
    if (id == root || inside.count(id)) return shown + " would be inside " + directory;
    if (held && (id == holderRoot || holderInside.count(id)))
      return shown + " would be inside the client that holds the archive " + directory;
    return "";
  }
};

}  // namespace

int OpenArchiveHolder(int directoryFd) {
  struct stat self;
  if (::fstat(directoryFd, &self) != 0 || !S_ISDIR(self.st_mode)) return -1;
  Descriptor parent(::openat(directoryFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (parent.fd < 0 || ::fstat(parent.fd, &st) != 0 || IdentityOf(st) == IdentityOf(self)) return -1;
  std::vector<std::string> names;
  if (!ListDirectoryNames(parent.fd, names)) return -1;
  bool archive = false, client = false;
  for (const std::string& name : names) {
    const bool clientName = SameBlindToCase(name, "CLIENT");
    const bool archiveName = name.size() > 7 && SameBlindToCase(name.substr(0, 7), "PERIOD-");
    if ((!clientName && !archiveName) || ::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (clientName && S_ISREG(st.st_mode)) client = true;
    if (archiveName && S_ISDIR(st.st_mode) && IdentityOf(st) == IdentityOf(self)) archive = true;
  }
  if (!archive || !client) return -1;
  const int held = parent.fd;
  parent.fd = -1;
  return held;
}

std::string OutputInsideDirectory(const std::string& path, const std::string& protectedDirectory) {
  const ProtectedTree tree(protectedDirectory);
  if (!tree.known) return "";
  struct stat st;
  for (bool follow : {true, false}) {
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) continue;
    if (std::string refusal = tree.Refusal(st, path, protectedDirectory); !refusal.empty()) return refusal;
  }
  // The directory the output is made in, and each one above it.
  Descriptor dir(::open(ParentOf(FollowLink(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; dir.fd >= 0 && level < 4096; ++level) {
    if (::fstat(dir.fd, &st) != 0) break;
    if (std::string refusal = tree.Holds(st, path, protectedDirectory); !refusal.empty()) return refusal;
    int up = ::openat(dir.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat upStat;
    if (up < 0 || ::fstat(up, &upStat) != 0 || IdentityOf(upStat) == IdentityOf(st)) {
      if (up >= 0) ::close(up);
      break;  // the top of the tree
    }
    ::close(dir.fd);
    dir.fd = up;
  }
  return "";
}

std::string OpenOutputInsideDirectory(int fd, const std::string& shown, const std::string& protectedDirectory) {
  // Only a file can be one of the client's; a pipe or a terminal is never
  // worth the walk through the client.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return ProtectedTree(protectedDirectory).Refusal(st, shown, protectedDirectory);
}

bool OutputFile::Fail(const std::string& after, int error) {
  reason_ = path_ + " cannot be written (" + FileErrorText(error) + ")" + after;
  return false;
}

bool OutputFile::Write(std::string_view bytes) {
  reason_.clear();
  if (path_.empty()) {
    reason_ = "no file was named for the output";
    return false;
  }
  const std::string target = FollowLink(path_);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    reason_ = path_ + " is a directory";
    return false;
  }
  if (!exists && errno != ENOENT) return Fail("", errno);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: there is no file to put beside it. A pipe that
    // nobody reads is refused at the open rather than waited on.
    FileSystem& fs = CurrentFileSystem();
    int fd = fs.Open(target, O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return Fail("", errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : ENOSPC;
      else done += static_cast<std::size_t>(n);
    }
    if (fs.Close(fd) != 0 && error == 0) error = errno;
    return error == 0 || Fail("", error);
  }
  FileFailure failure;
  bool oldFileKept = true;
  if (ReplaceTextFile(target, bytes, failure, oldFileKept)) return true;
  if (!oldFileKept) {
    reason_ = path_ + " was written but may not be on the disk yet (" + FileErrorText(failure.error) + ")";
    return false;
  }
  return Fail(exists ? "; the file is as it was" : "", failure.error);
}

CheckedOutputBuffer::CheckedOutputBuffer(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity > 0 ? capacity : 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

CheckedOutputBuffer::~CheckedOutputBuffer() { Drain(); }

bool CheckedOutputBuffer::Drain() {
  const char* at = pbase();
  const char* end = pptr();
  while (at < end && error_ == 0) {
    ssize_t n = ::write(fd_, at, static_cast<std::size_t>(end - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error_ = n < 0 ? errno : EIO;
    else at += n;
  }
  // After a failure the rest is dropped: the output is already incomplete.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

CheckedOutputBuffer::int_type CheckedOutputBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

std::streamsize CheckedOutputBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (error_ != 0) return done;
    if (pptr() == epptr() && !Drain()) return done;
    const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
    traits_type::copy(pptr(), s + done, static_cast<std::size_t>(room));
    pbump(static_cast<int>(room));
    done += room;
  }
  return done;
}

int CheckedOutputBuffer::sync() { return Drain() ? 0 : -1; }

bool CheckedOutputBuffer::Finish() { return Drain(); }
