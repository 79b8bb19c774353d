// Recovery from an undo file that holds anything at all. The first byte
// chooses whether the rest is the undo file as found (mostly refused by its
// closing check) or a body that gets a valid check, so the decoder and the
// play-back are explored too. The client files come packed after it.
//
// Whatever the undo file says, recovery may only touch files of the client
// directory, and when it plays the file back the result must be exactly
// what the plan says: each range put back, each file cut to its old size,
// each created file gone. A plan it keeps as finished changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_client.h"
#include "records/change_recovery.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Kept small so the expected files can be worked out in memory.
constexpr std::int64_t kModelLimit = 1 << 20;

// The bytes of a client file for the model, or nothing when it is missing.
// A link, pipe, directory or huge sparse file cannot be modelled (and a
// pipe must not be opened here at all): modelled is then cleared.
std::optional<Bytes> ModelOf(const std::string& path, bool& modelled) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (status.type() != std::filesystem::file_type::regular ||
      std::filesystem::file_size(path, ec) > static_cast<std::uintmax_t>(kModelLimit)) {
    modelled = false;
    return std::nullopt;
  }
  return ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  fuzz_client::EnterScratchDirectory();
  bool seal = data[0] & 1;
  std::size_t journalLength = std::min<std::size_t>(size - 3, data[1] | (std::size_t{data[2]} << 8));
  Bytes journal(data + 3, data + 3 + journalLength);
  if (seal) journal = SealUndoFile(std::move(journal));
  const std::uint8_t* rest = data + 3 + journalLength;
  std::vector<fuzz_client::PackedFile> files = fuzz_client::Unpack(rest, size - 3 - journalLength);
  fuzz_client::WriteClient(files);
  std::string client = fuzz_client::kClientDirectory;
  std::filesystem::remove_all(client + "/" + kChangeJournalName);  // whatever shape the packed files gave it
  WriteFile(client + "/" + kChangeJournalName, journal);
  const Bytes outside = {'k', 'e', 'e', 'p'};
  WriteFile("OUTSIDE", outside);

  // What the files must look like if the plan is accepted and played back.
  UndoPlan plan;
  bool accepted = DecodeUndoPlan(journal.data(), journal.size(), plan);
  std::map<std::string, std::optional<Bytes>> expected;
  bool modelled = accepted;
  for (const UndoPlan::File& file : plan.files) {
    std::string path = client + "/" + file.name;
    if (!expected.count(file.name)) expected[file.name] = ModelOf(path, modelled);
    std::optional<Bytes>& model = expected[file.name];
    if (file.created) {
      model.reset();
      continue;
    }
    if (!model) model = Bytes();
    for (const UndoPlan::Range& range : file.ranges) {
      std::int64_t end = range.offset + static_cast<std::int64_t>(range.bytes.size());
      if (end > kModelLimit) modelled = false;
      if (!modelled) break;
      if (static_cast<std::int64_t>(model->size()) < end) model->resize(static_cast<std::size_t>(end), 0);
      std::copy(range.bytes.begin(), range.bytes.end(), model->begin() + range.offset);
    }
    if (static_cast<std::int64_t>(model->size()) > file.oldSize) model->resize(static_cast<std::size_t>(file.oldSize));
  }

  // A plan whose new bytes the files already hold is kept: nothing changes.
  std::map<std::string, std::optional<Bytes>> found;
  bool comparable = true;
  for (const UndoPlan::File& file : plan.files) found[file.name] = ModelOf(client + "/" + file.name, comparable);

  RecoveryResult result = RecoverChangeJournal(client);
  if (accepted != (result == RecoveryResult::RolledBack || result == RecoveryResult::Failed ||
                   result == RecoveryResult::Finished))
    std::abort();
  if (result == RecoveryResult::Finished) {
    if (!plan.knowsNewBytes || plan.givenUp) std::abort();
    for (const auto& [name, bytes] : found) {
      if (!comparable) break;
      std::string path = client + "/" + name;
      if (name == kChangeJournalName) continue;
      if (bytes.has_value() != std::filesystem::exists(path)) std::abort();
      if (bytes && ReadFile(path) != *bytes) std::abort();
    }
  }
  // An undo file that is not taken is dropped: one that never held a whole
  // plan, or the blanked one a finished change leaves.
  if (!accepted && result != RecoveryResult::Discarded && result != RecoveryResult::Complete) std::abort();
  // Nothing outside the client directory changes or appears.
  if (ReadFile("OUTSIDE") != outside) std::abort();
  fuzz_client::CheckNothingOutsideChanged();
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    bool known = name == "OUTSIDE" || name == client;
    for (const auto& file : files) known = known || fuzz_client::PathOf(file.name) == name;
    if (!known) std::abort();
  }
  if (result == RecoveryResult::RolledBack) {
    if (std::filesystem::exists(client + "/" + kChangeJournalName) && !expected.count(kChangeJournalName))
      std::abort();
    if (modelled) {
      for (const auto& [name, model] : expected) {
        std::string path = client + "/" + name;
        if (name == kChangeJournalName) continue;  // removed at the end whatever it said
        if (model.has_value() != std::filesystem::exists(path)) std::abort();
        if (model && ReadFile(path) != *model) std::abort();
      }
    }
  }
  return 0;
}
