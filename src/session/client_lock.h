#pragma once
#include <string>

// One writer per client, readers beside it. The lock lives in the client's
// lock file (records/client_lock_file.h) as fcntl byte-range locks of an
// open file description: the program's own closing and reopening of data
// files never drops them, the kernel (or a network file system's lock
// service) drops them the moment the process ends, however it ends, and
// they work on a client folder shared over NFS.
// A posting session and every command that changes the client hold the
// writer's lock alone for their whole run: a second one is refused at once
// instead of waiting, and told who has the client. A command that only
// reads (a report, an export, the check) takes the change lock shared: it
// runs beside a writer, waiting only while one change is written, and
// keeps the writer's next change waiting until it has read.
enum class ClientLockMode { Exclusive, Shared };

enum class ClientLockStatus {
  Acquired,
  HeldByOtherSession,  // another running session has the client open
  Unavailable,         // the client directory cannot be opened (missing)
};

class ClientLock {
 public:
  ClientLock() = default;
  ~ClientLock();
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;
  ClientLock(ClientLock&& other) noexcept;
  ClientLock& operator=(ClientLock&& other) noexcept;

  // Takes the lock on the client directory (named as on the command line,
  // matched without regard to case like the client's files). Releases any
  // lock held first.
  ClientLockStatus Acquire(const std::string& clientDirectory, ClientLockMode mode = ClientLockMode::Exclusive);
  // Removes the blank undo file the session's changes reused (a writer's
  // lock only: a reader never writes in the directory), then drops the lock.
  void Release();
  bool Held() const { return fd_ >= 0; }
  // After HeldByOtherSession: who has the client, "NAME on HOST (process
  // PID)", or "" when the lock file does not say.
  const std::string& Holder() const { return holder_; }

 private:
  int fd_ = -1;         // the lock file (a reader without one: the directory)
  int directoryFd_ = -1;
  std::string holder_;
  bool shared_ = false;
  std::string directory_;
};

// Acquire, in one call for the start of the program: true when the lock is
// held or the directory does not exist (start-up then finds the journal
// store unwritable and says so); false when another session has the client.
bool AcquireClientLock(ClientLock& lock, const std::string& clientDirectory);

// The message box shown to a second session, and its title.
// holder is ClientLock::Holder(), named when known.
std::string ClientInUseMessage(const std::string& clientDirectory, const std::string& holder = "");
// The same for a client chosen from the list of clients: nothing ends.
std::string ChosenClientInUseMessage(const std::string& clientDirectory, const std::string& holder);
// " by NAME on HOST (process PID)" when the holder is known, else "".
std::string HeldByText(const std::string& holder);
inline constexpr const char* kClientInUseTitle = "Client in use";

// The message box shown when an interrupted change to the client's files
// could not be undone at start-up, or when the undo file's name is taken by
// something else; the session does not start.
std::string ClientRecoveryFailedMessage(const std::string& clientDirectory);
inline constexpr const char* kClientRecoveryFailedTitle = "Client files";
