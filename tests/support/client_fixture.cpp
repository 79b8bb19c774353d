#include "support/client_fixture.h"

#include "records/record_file.h"

std::vector<std::uint8_t> RecordBytes(const std::string& suitePath, std::size_t recordSize, std::int64_t n) {
  std::vector<std::uint8_t> all = ReadFileBytes(suitePath);
  std::vector<std::uint8_t> record(recordSize, 0);
  std::size_t start = static_cast<std::size_t>(n - 1) * recordSize;
  for (std::size_t i = 0; i < recordSize && start + i < all.size(); ++i) record[i] = all[start + i];
  return record;
}
