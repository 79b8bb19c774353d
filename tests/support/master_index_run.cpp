/*
 * Drives a master file and its index through the add and remove functions of the caller, keeping
 * its own map of codes to record numbers. The files and lookups are then compared with that map.
 */
#include "support/master_index_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ledger/subledgers.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/record_file.h"
#include "support/client_fixture.h"

int FoundByHalving(const std::string& indexSuitePath, const std::string& code) {
  RecordFile index;
  EXPECT_TRUE(index.Open(indexSuitePath, 8, ShareMode::Exclusive));
  return FindIndexedRecord(index, FixedText(code, 6));
}

std::map<std::string, int> RunAddsAndDeletes(const MasterIndexRun& run, int size) {
  std::map<std::string, int> expected;
  for (int i = 0; i < size + 3; ++i) {
    // 7919 is prime, so unless size + 3 is a multiple of it, each number below size + 3 comes up
    // once. With size 7 the order is 0, 9, 8, 7 and so on.
    const int k = (i * 7919) % (size + 3);
    char code[16];
    std::snprintf(code, sizeof code, "C%04d", k);
    const int n = run.add(code);
    EXPECT_GT(n, 0) << code;
    if (n == 0) return expected;
    expected[code] = n;
  }
  const std::string master = SuitePath(run.client, run.masterName);
  // The list is built before anything is erased, so the last code is the highest one added. Four
  // padded digits make text order and number order the same.
  for (std::string gone : {std::string("C0000"), std::string("C0001"), expected.rbegin()->first}) {
    EXPECT_TRUE(run.remove(gone)) << gone;
    EXPECT_EQ(GetText(RecordBytes(master, run.recordSize, expected[gone]).data() + run.nameOffset, 30),
              FixedText("***DELETED***", 30));
    for (const auto& [name, lookup] : run.lookups) EXPECT_EQ(lookup(gone), 0) << name << " " << gone;
    expected.erase(gone);
  }
  RecordFile file;
  EXPECT_TRUE(file.Open(SuitePath(run.client, run.indexName), 8, ShareMode::Exclusive));
  EXPECT_EQ(file.RecordCount(), size);
  std::vector<std::uint8_t> all(8u * static_cast<std::size_t>(size));
  if (size > 0) file.ReadRange(1, size, all.data());
  file.Close();
  // Compares the 6-byte codes of neighbouring 8-byte entries. Strictly less rules out duplicates
  // as well as a wrong order.
  for (std::size_t off = 8; off < all.size(); off += 8)
    EXPECT_LT(std::memcmp(all.data() + off - 8, all.data() + off, 6), 0) << "entry " << off / 8;
  for (const auto& [code, n] : expected) {
    EXPECT_EQ(FoundByHalving(SuitePath(run.client, run.indexName), code), n) << code;
    for (const auto& [name, lookup] : run.lookups) EXPECT_EQ(lookup(code), n) << name << " " << code;
  }
  RecordFile records;
  EXPECT_TRUE(records.Open(master, run.recordSize, ShareMode::Exclusive));
  // The three deleted records still count here, although the index has dropped them.
  EXPECT_EQ(records.RecordCount(), size + 3);
  return expected;
}
