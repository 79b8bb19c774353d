// The start-up load of a client whose files hold anything at all: the undo
// file's recovery, the settings, the journal store and every posted line,
// the time log, then shutdown. Nothing may crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "fuzz_client.h"
#include "records/change_recovery.h"
#include "session/posting_session.h"
#include "store/start_up.h"

namespace {
std::tm FixedTime() {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 10;
  when.tm_mday = 30;
  return when;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_client::EnterScratchDirectory();
  fuzz_client::WriteClient(fuzz_client::Unpack(data, size));
  RecoverChangeJournal(fuzz_client::kClientDirectory);
  PostingSession session;
  StartSessionCore(session, std::string("01") + fuzz_client::kClientDirectory, FixedTime);
  EndSessionCore(session, FixedTime);
  fuzz_client::CheckNothingOutsideChanged();
  return 0;
}
