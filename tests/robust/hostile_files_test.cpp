// Start-up over damaged client files: every truncation of every demo file,
// and single-byte corruptions of the bytes of every demo file, must start
// (or refuse to start) without a crash and with a session that holds no
// more lines than the store can.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "demo/demo_client.h"
#include "records/change_recovery.h"
#include "store/start_up.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace {


// Starts a session on the demo client as the program does and ends it.
void StartAndEnd() {
  RecoverChangeJournal("DEMO");
  PostingSession session;
  StartTestSession(session, "DEMO", ZeroTime);
  EXPECT_GE(session.recordCount, 0);
  EXPECT_LE(session.recordCount, 32767);
  EXPECT_LE(session.lines.size(), 32767u);
  EndSessionCore(session, ZeroTime);
  std::filesystem::remove("DEMO/TIMESLIP");
}

struct DemoFile {
  std::string path;
  books::Bytes bytes;
};

std::vector<DemoFile> DemoFiles() {
  std::vector<DemoFile> files;
  for (const char* directory : {"DEMO", "."})
    for (const auto& [name, bytes] : books::Take(directory))
      files.push_back({std::string(directory) + "/" + name, bytes});
  return files;
}

// Every length from empty to one byte short, for every file.
TEST(HostileFiles, EveryTruncationStartsWithoutACrash) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  int starts = 0;
  for (const DemoFile& file : DemoFiles()) {
    for (std::size_t length = 0; length < file.bytes.size(); ++length) {
      books::Write(file.path, books::Bytes(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
      StartAndEnd();
      ++starts;
      if (::testing::Test::HasFailure()) FAIL() << file.path << " cut to " << length;
    }
    books::Write(file.path, file.bytes);
  }
  std::printf("start-ups over truncated files: %d\n", starts);
}

// Every byte of every file set to 0x00, to 0xFF and with its top bit
// flipped: the values that turn counts negative or huge, numbers into
// garbage and texts into control characters. The full 256 values for
// every byte would be some 4 million start-ups; these three are the ones
// whose effects differ for the decoders (sign, size, zero). The chart
// (46 records of one layout) takes most of the time; in files above 4 KiB
// every byte of the first and last 512 is damaged and every fifth one in
// between, which still reaches every field offset of every record size.
bool Sampled(std::size_t at, std::size_t size) {
  return size <= 4096 || at < 512 || at + 512 >= size || at % 5 == 0;
}

TEST(HostileFiles, EverySingleByteCorruptionStartsWithoutACrash) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  int starts = 0;
  for (const DemoFile& file : DemoFiles()) {
    books::Bytes damaged = file.bytes;
    for (std::size_t at = 0; at < damaged.size(); ++at) {
      if (!Sampled(at, damaged.size())) continue;
      const std::uint8_t original = damaged[at];
      for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(original ^ 0x80)}) {
        if (value == original) continue;
        damaged[at] = value;
        books::Write(file.path, damaged);
        StartAndEnd();
        ++starts;
        if (::testing::Test::HasFailure()) FAIL() << file.path << " byte " << at << " = " << int{value};
      }
      damaged[at] = original;
    }
    books::Write(file.path, file.bytes);
  }
  std::printf("start-ups over single-byte corruptions: %d\n", starts);
}

}  // namespace
