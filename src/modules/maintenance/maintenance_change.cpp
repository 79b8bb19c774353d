/*
 * Runs a change to a client's files inside one FileTransaction and turns the outcome into a
 * ChangeResult the user can read. A ClientAccess comes first, made over a lock the caller has or
 * by taking it, and its status decides whether MakeChange goes on at all. MakeChange then hands
 * the transaction to the change, and commits or abandons it by the returned status and the
 * transaction's own failure state.
 */
#include "modules/maintenance/maintenance_change.h"

#include <cerrno>
#include <utility>

#include "records/change_recovery.h"
#include "records/file_transaction.h"
#include "records/fixed_text.h"

std::string ChangeResult::Message() const {
  switch (status) {
    case Status::Made: return "";
    case Status::Refused: return reason;
    case Status::NotMade:
      // Nothing changed only once the files are put back.
      if (failure.undoPending)
        return failure.Describe() + " The client's files could not be put back yet; they will be put back before "
                                    "the next change, or when the client is opened again.";
      return failure.Describe() + " Nothing was changed.";
  }
  return "";
}

ChangeResult ChangeResult::Refuse(std::string reason) {
  ChangeResult result;
  result.status = Status::Refused;
  result.reason = std::move(reason);
  return result;
}

// Leaves failure empty: MakeChange fills it from the transaction, or with a general write error
// when the transaction names none.
ChangeResult ChangeResult::NotMade() {
  ChangeResult result;
  result.status = Status::NotMade;
  return result;
}

ClientAccess ClientAccess::LockHeldByCaller(std::string clientDirectory) {
  ClientAccess access;
  access.directory_ = std::move(clientDirectory);
  return access;
}

ClientAccess ClientAccess::TakeLock(std::string clientDirectory) {
  ClientAccess access;
  access.directory_ = std::move(clientDirectory);
  switch (access.lock_.Acquire(access.directory_)) {
    case ClientLockStatus::Acquired:
      // Recovery runs under the lock just taken, before the caller gets the object. If it fails
      // the lock stays held, but the status is no longer Ready, so MakeChange refuses.
      if (RecoverChangeJournal(access.directory_) == RecoveryResult::Failed)
        access.status_ = Status::RecoveryFailed;
      break;
    case ClientLockStatus::HeldByOtherSession:
      access.status_ = Status::InUse;
      break;
    case ClientLockStatus::Unavailable:
      access.status_ = Status::Missing;
      break;
  }
  return access;
}

std::string ClientAccess::Refusal() const {
  const std::string client = TrimBlanks(directory_);
  switch (status_) {
    case Status::Ready: return "";
    case Status::InUse: return "The client " + client + " is open in another session" + HeldByText(lock_.Holder()) + "; close it there first.";
    case Status::Missing: return "The client directory " + client + " was not found.";
    case Status::RecoveryFailed: return ClientRecoveryFailedMessage(client);
  }
  return "";
}

ChangeResult MakeChange(const ClientAccess& access, const std::function<ChangeResult(FileTransaction&)>& change) {
  if (!access.Ready()) return ChangeResult::Refuse(access.Refusal());
  FileTransaction transaction(access.Directory());
  // The default result reads Made; the next check turns it into NotMade when the transaction
  // failed before the change could run.
  ChangeResult result = transaction.Failed() ? ChangeResult{} : change(transaction);
  // A failed transaction overrides Made even if the change overlooked a failed write, while a
  // refusal keeps its reason.
  if (transaction.Failed() && result.status != ChangeResult::Status::Refused) {
    result.status = ChangeResult::Status::NotMade;
    result.failure = transaction.Failure();
    transaction.Abandon();
    return result;
  }
  if (result.status != ChangeResult::Status::Made) {
    transaction.Abandon();
    if (result.status == ChangeResult::Status::NotMade && !result.failure)
      result.failure = {FileFailure::Action::Write, "", EIO};
    return result;
  }
  if (!transaction.Commit()) {
    result.status = ChangeResult::Status::NotMade;
    result.failure = transaction.Failure();
    if (!result.failure) result.failure = {FileFailure::Action::Save, "", EIO};
  }
  return result;
}
