#include "modules/client/client_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "records/client_lock_file.h"
#include "records/file_system.h"
#include "records/undo_file.h"
#include "session/client_file.h"
#include "store/gltran_record.h"

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The names of a directory open on fd (the descriptor stays ours).
bool Names(int fd, std::vector<std::string>& names) {
  const int copy = ::dup(fd);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

const std::string* Find(const std::vector<std::string>& names, const char* wanted) {
  for (const std::string& name : names)
    if (::strcasecmp(name.c_str(), wanted) == 0) return &name;
  return nullptr;
}

// A regular file inside the client, never through a link: its bytes up to
// limit, its size and modification time. False when it cannot be read.
struct FileRead {
  std::vector<std::uint8_t> bytes;
  std::int64_t size = 0;
  std::time_t modified = 0;
  std::string problem;
  int error = 0;  // why it could not be opened
};
bool ReadClientFile(int dirFd, const std::string& name, std::size_t limit, FileRead& read) {
  FileSystem& fs = CurrentFileSystem();
  Fd fd(fs.OpenAt(dirFd, name, O_RDONLY | kDataFileOpenFlags, 0));
  struct stat st;
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
    read.error = errno;
    read.problem = name + " cannot be read (" + FileErrorText(errno == ELOOP ? ELOOP : errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    read.problem = name + " is not a regular file";
    return false;
  }
  read.size = st.st_size;
  read.modified = st.st_mtime;
  read.bytes.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)));
  std::size_t got = 0;
  while (got < read.bytes.size()) {
    const ssize_t n = fs.PRead(fd.Get(), read.bytes.data() + got, read.bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) {
      read.problem = name + " cannot be read (" + FileErrorText(n < 0 ? errno : EIO) + ")";
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void AddProblem(ClientSummary& client, const std::string& problem) {
  if (problem.empty()) return;
  client.problem += (client.problem.empty() ? "" : "; ") + problem;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// A stored text with its control characters (a line break, a tab, an
// escape) as blanks: a damaged CLIENT's name must not break the listing's
// lines or drive the terminal.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

void ReadClient(int folderFd, const std::string& name, const struct stat& identity,
                std::vector<ClientSummary>& clients) {
  FileSystem& fs = CurrentFileSystem();
  Fd dir(fs.OpenAt(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (dir.Get() < 0) return;
  // Nearly always each name is there as the program spells it; the
  // directory is listed, to match a name without regard to case, only
  // when one is not.
  std::vector<std::string> names;
  bool listed = false;
  std::deque<std::string> found;  // keeps its strings in place as it grows
  struct stat journalStat {};
  auto locate = [&](const char* wanted, struct stat* st = nullptr) -> const std::string* {
    struct stat ignored;
    if (::fstatat(dir.Get(), wanted, st ? st : &ignored, AT_SYMLINK_NOFOLLOW) == 0)
      return &found.emplace_back(wanted);
    if (!listed) listed = Names(dir.Get(), names);
    const std::string* name = Find(names, wanted);
    if (name && st && ::fstatat(dir.Get(), name->c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return nullptr;
    return name;
  };
  // A file read under the program's spelling, else under the name that
  // matches it; nullptr when there is none. ok says whether it was read.
  auto readNamed = [&](const char* wanted, std::size_t limit, FileRead& read, bool& ok) -> const std::string* {
    ok = ReadClientFile(dir.Get(), wanted, limit, read);
    if (ok || read.error != ENOENT) return &found.emplace_back(wanted);
    if (!listed) listed = Names(dir.Get(), names);
    const std::string* name = Find(names, wanted);
    if (!name) return nullptr;
    read = FileRead();
    ok = ReadClientFile(dir.Get(), *name, limit, read);
    return name;
  };
  const std::string* journal = locate("GLTRAN", &journalStat);

  ClientSummary client;
  client.directory = name;
  client.device = static_cast<std::uint64_t>(identity.st_dev);
  client.inode = static_cast<std::uint64_t>(identity.st_ino);
  // Who holds the writer's lock, and then the shared form of the change
  // lock for as long as the few reads take: a change being written is
  // waited for.
  Fd lockFile(fs.OpenAt(dir.Get(), kClientLockFileName, O_RDONLY | kDataFileOpenFlags, 0));
  if (lockFile.Get() >= 0) {
    const ClientLockState lock = ClientLockStateOf(lockFile.Get());
    client.openElsewhere = lock.held;
    client.openBy = DescribeClientLockHolder(lock.holder);
    fs.LockWait(lockFile.Get(), F_RDLCK, kChangeLockByte, 1);
  }
  FileRead clientRead, controlRead;
  bool clientOk = false, controlOk = false;
  const std::string* clientFile = readNamed("CLIENT", kClientFileSize, clientRead, clientOk);
  const std::string* control = readNamed("GLTRAN.CTL", GlTranControl::kSize, controlRead, controlOk);
  if (!clientFile && !journal && !control) return;  // not a client

  if (!clientFile) {
    AddProblem(client, "CLIENT is missing");
  } else if (FileRead& read = clientRead; clientOk) {
    if (read.bytes.size() < kClientRecordSize) AddProblem(client, "CLIENT is too short to hold its settings");
    const ClientFields fields = DecodeClientFields(read.bytes);
    client.name = Printable(Trimmed(fields.name));
    client.periodEnd = Trimmed(fields.periodEnd);
    client.lastChange = std::max(client.lastChange, read.modified);
  } else {
    AddProblem(client, read.problem);
  }
  std::int64_t journalLines = -1;
  if (!journal) {
    journalLines = 0;
  } else if (S_ISLNK(journalStat.st_mode)) {
    AddProblem(client, *journal + " cannot be read (" + FileErrorText(ELOOP) + ")");
  } else if (!S_ISREG(journalStat.st_mode)) {
    AddProblem(client, *journal + " is not a regular file");
  } else {
    // Its size and time are all that is needed of it.
    const std::int64_t size = static_cast<std::int64_t>(journalStat.st_size);
    if (size % static_cast<std::int64_t>(GlTranRecord::kSize) != 0)
      AddProblem(client, "GLTRAN is not a whole number of lines");
    journalLines = size / static_cast<std::int64_t>(GlTranRecord::kSize);
    client.lastChange = std::max(client.lastChange, journalStat.st_mtime);
  }
  // A control file that is missing or short reads as zeros past its end,
  // as the journal store reads it: a new client's is empty.
  if (!control) {
    client.inBalance = true;
    if (journalLines > 0) AddProblem(client, "GLTRAN.CTL is missing");
  } else if (FileRead& read = controlRead; controlOk) {
    {
      read.bytes.resize(GlTranControl::kSize, 0);
      const GlTranControl record = GlTranControl::Decode(read.bytes.data());
      client.lines = record.count;
      if (!std::isfinite(record.total) || std::fabs(record.total) > 1e13) {
        AddProblem(client, "the journal total in GLTRAN.CTL is damaged");
      } else {
        client.totalCents = static_cast<std::int64_t>(std::llround(record.total * 100.0));
        client.inBalance = client.totalCents == 0;
      }
      if (record.count < 0) AddProblem(client, "the control record counts fewer than no lines");
      else if (journalLines >= 0 && record.count > journalLines)
        AddProblem(client, "the control record counts " + std::to_string(record.count) + " lines, GLTRAN holds " +
                               std::to_string(journalLines));
    }
    client.lastChange = std::max(client.lastChange, read.modified);
  } else {
    AddProblem(client, read.problem);
  }
  // The undo file goes by its own spelling only, as recovery finds it.
  if (struct stat undoStat; ::fstatat(dir.Get(), kChangeJournalName, &undoStat, AT_SYMLINK_NOFOLLOW) == 0) {
    const std::string* undo = &found.emplace_back(kChangeJournalName);
    FileRead read;
    if (!ReadClientFile(dir.Get(), *undo, kUndoCheckSize, read))
      AddProblem(client, read.problem);
    else if (read.bytes.size() == kUndoCheckSize && IsPendingUndoMark(read.bytes.data()))
      AddProblem(client, "an interrupted change waits to be finished");
  }
  clients.push_back(std::move(client));
}

}  // namespace

bool ListClients(const std::string& folder, std::vector<ClientSummary>& clients) {
  clients.clear();
  FileSystem& fs = CurrentFileSystem();
  Fd folderFd(fs.Open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0));
  if (folderFd.Get() < 0) return false;
  std::vector<std::string> names;
  if (!Names(folderFd.Get(), names)) return false;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name[0] == '.') continue;  // hidden, and the set-up's staging
    struct stat st;
    if (::fstatat(folderFd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    ReadClient(folderFd.Get(), name, st, clients);
  }
  return true;
}

std::string ShownPeriodEnd(const std::string& periodEnd) {
  if (periodEnd.size() != 6) return periodEnd;
  return periodEnd.substr(0, 2) + "/" + periodEnd.substr(2, 2) + "/" + periodEnd.substr(4, 2);
}

std::string ShownChangeTime(std::time_t when) {
  if (when == 0) return "";
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}
