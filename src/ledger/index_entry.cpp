#include "ledger/index_entry.h"

#include "records/byte_order.h"
#include "records/fixed_text.h"

IndexEntry IndexEntry::Decode(const std::uint8_t* bytes) {
  IndexEntry e;
  e.key = GetText(bytes, kKeyWidth);
  e.recordNumber = GetInt16(bytes + 6);
  return e;
}

std::array<std::uint8_t, IndexEntry::kSize> IndexEntry::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data(), kKeyWidth, key);
  PutInt16(out.data() + 6, recordNumber);
  return out;
}

std::vector<std::uint8_t> ReadAllRecords(RecordFile& file) {
  std::int64_t count = file.RecordCount();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * file.RecordSize(), 0);
  if (count > 0) file.ReadRange(1, count, bytes.data());
  return bytes;
}

bool IsMasterRecord(std::int64_t n, const RecordFile& master) {
  return n >= 1 && n <= master.RecordCount();
}
