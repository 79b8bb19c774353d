// Building every selection list (accounts, synonyms, employees, payees,
// customers) from client files that hold anything at all, after the
// start-up load of the same files.
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "fuzz_client.h"
#include "session/posting_session.h"
#include "store/start_up.h"
#include "ui/dialogs/selection_lists.h"

namespace {
std::tm FixedTime() { return std::tm{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_client::EnterScratchDirectory();
  fuzz_client::WriteClient(fuzz_client::Unpack(data, size));
  PostingSession session;
  StartSessionCore(session, std::string("01") + fuzz_client::kClientDirectory, FixedTime);
  for (int kind : {kChartList, kSynonymList, kEmployeeList, kPayeeList, kCustomerList}) {
    for (bool selectMode : {true, false}) {
      SelectionListRequest request = BuildSelectionListRequest(kind, ReadSelectionLines(session, kind), selectMode);
      (void)request;
    }
  }
  EndSessionCore(session, FixedTime);
  fuzz_client::CheckNothingOutsideChanged();
  return 0;
}
