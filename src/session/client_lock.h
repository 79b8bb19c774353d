#pragma once
#include <string>

// One writer per client. The lock is an flock() on a descriptor of the
// client directory, held for the whole run: it belongs to that open file
// description, so the program's own closing and reopening of data files
// never drops it, and the kernel drops it the moment the process ends,
// however it ends. A second session on the same client is refused at once
// instead of waiting.
// A posting session and every command that changes the client hold the
// lock alone. A command that only reads (a report, an export, the check)
// may share it with other readers: it still keeps every writer out, and is
// kept out by one.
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

 private:
  int fd_ = -1;
  bool shared_ = false;
  std::string directory_;
};

// Acquire, in one call for the start of the program: true when the lock is
// held or the directory does not exist (start-up then finds the journal
// store unwritable and says so); false when another session has the client.
bool AcquireClientLock(ClientLock& lock, const std::string& clientDirectory);

// The message box shown to a second session, and its title.
std::string ClientInUseMessage(const std::string& clientDirectory);
inline constexpr const char* kClientInUseTitle = "Client in use";

// The message box shown when an interrupted change to the client's files
// could not be undone at start-up, or when the undo file's name is taken by
// something else; the session does not start.
std::string ClientRecoveryFailedMessage(const std::string& clientDirectory);
inline constexpr const char* kClientRecoveryFailedTitle = "Client files";
