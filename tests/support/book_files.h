#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "records/undo_file.h"

// Whole-file helpers for the robustness tests: the books of a client are
// compared as the exact bytes of every file in its directory.
namespace books {

using Bytes = std::vector<std::uint8_t>;
using Snapshot = std::map<std::string, Bytes>;

inline Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every file of a directory with its bytes. An empty file counts as
// missing: every open creates a missing file empty, so the two read alike
// to this program and the suite, and an operation cut short before its undo
// file was written may leave a file it created.
inline Snapshot Take(const std::string& directory) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file() || IsClientLockFile(entry.path().string())) continue;
    Bytes bytes = Read(entry.path().string());
    if (!bytes.empty()) snapshot[entry.path().filename().string()] = bytes;
  }
  return snapshot;
}

// Writes a snapshot back into an empty directory.
inline void Restore(const std::string& directory, const Snapshot& snapshot) {
  std::filesystem::create_directories(directory);
  for (const auto& [name, bytes] : snapshot) Write(directory + "/" + name, bytes);
}

// The books of a client as the suite sees them: every file but the time
// log, which only ever grows with each start and end of a session, and the
// change journal, which is blank between changes.
inline Snapshot TakeBooks(const std::string& client) {
  Snapshot snapshot = Take(client);
  snapshot.erase("TIMESLIP");
  snapshot.erase(kChangeJournalName);
  return snapshot;
}

}  // namespace books
