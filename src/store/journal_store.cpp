#include "store/journal_store.h"

#include <algorithm>
#include <vector>

#include "records/client_path.h"

namespace {

// The 16-bit count in the control record limits the store to this many lines.
constexpr int kMaxLines = 32767;

int StoredLineCount(const PostingSession& session) {
  return std::clamp(session.recordCount, 0, kMaxLines);
}

// Copies lines first..last (inclusive) to start at line `to`, in blocks of
// up to 1,024 lines taken from the end the move goes away from, so that no
// block overwrites lines not yet read. The bytes come out as if the lines
// had been copied one at a time in the safe order for an overlapping move;
// one buffer the size of a block is reused (a buffer for the whole journal
// would be fresh memory on every call).
bool MoveLines(RecordFile& file, int first, int last, int to) {
  if (last < first) return true;
  constexpr std::int64_t kBlockLines = 1024;
  const std::int64_t count = last - first + 1;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(count, kBlockLines)) * GlTranRecord::kSize);
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t n = std::min(kBlockLines, count - done);
    // Downwards from the first line, upwards from the last.
    const std::int64_t offset = to < first ? done : count - done - n;
    file.ReadRange(first + offset, n, block.data());
    if (!file.WriteRange(to + offset, n, block.data())) return false;
    done += n;
  }
  return true;
}

}  // namespace

std::string JournalPath(const std::string& clientDirectory) {
  return SuitePath(clientDirectory, "GLTRAN.");
}

std::string ControlPath(const std::string& clientDirectory) {
  return SuitePath(clientDirectory, "GLTRAN.CTL");
}

bool OpenJournalStore(PostingSession& session) {
  JournalFiles& files = session.journal;
  CloseJournalStore(session);
  bool lines = files.transactions.Open(JournalPath(session.clientDirectory), GlTranRecord::kSize,
                                       ShareMode::AllowRead);
  bool control = files.control.Open(ControlPath(session.clientDirectory), GlTranControl::kSize,
                                    ShareMode::AllowRead);
  if (!lines || !control) {
    // Holding one of the pair alone would let a posting raise the count
    // without storing its line (or the reverse); keep neither, and keep the
    // count and total the session had.
    CloseJournalStore(session);
    return false;
  }
  GlTranControl record = ReadControl(session);
  // A negative count means no lines.
  session.recordCount = std::max<int>(record.count, 0);
  // A damaged total (NaN, infinite, beyond the money range) stays damaged:
  // it is shown so, and every change that would add to it is refused.
  session.journalTotal = StoredCents(record.total);
  return true;
}

void CloseJournalStore(PostingSession& session) {
  session.journal.transactions.Close();
  session.journal.control.Close();
}

GlTranRecord ReadTransaction(PostingSession& session, int n) {
  std::uint8_t bytes[GlTranRecord::kSize];
  session.journal.transactions.Read(n, bytes);
  return GlTranRecord::Decode(bytes);
}

bool WriteTransaction(PostingSession& session, int n, const GlTranRecord& record) {
  if (n < 1) return false;
  return session.journal.transactions.Write(n, record.Encode().data());
}

GlTranControl ReadControl(PostingSession& session) {
  std::uint8_t bytes[GlTranControl::kSize];
  session.journal.control.Read(1, bytes);
  return GlTranControl::Decode(bytes);
}

bool WriteControl(PostingSession& session, const GlTranControl& control) {
  return session.journal.control.Write(1, control.Encode().data());
}

bool OpenGapAt(PostingSession& session, int n) {
  int count = StoredLineCount(session);
  if (n < 1 || n > count) return n == count + 1;  // nothing to move at the end
  return MoveLines(session.journal.transactions, n, count, n + 1);
}

bool CloseGapAt(PostingSession& session, int n) {
  int count = StoredLineCount(session);
  if (n < 1 || n > count) return false;
  return MoveLines(session.journal.transactions, n + 1, count, n);
}
