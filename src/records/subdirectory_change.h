#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/file_failure.h"
#include "records/file_system.h"
#include "records/undo_file.h"

// A file of a subdirectory a change makes or takes away.
struct SubdirectoryFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  // ContentCheck of bytes when the caller has it already.
  std::optional<std::uint64_t> check = {};
};

// The subdirectories of the client directory that one change makes with
// files in them, or takes away with their files: kept until the change is
// committed, then made or taken away after the client's files are written,
// remembering how far that got so that an undo inside this process puts
// back exactly what was done.
class SubdirectoryChanges {
 public:
  // Adds one. False, with bad naming the refused part ("NAME" or
  // "NAME/FILE"), when a name is not a plain file name.
  bool Add(const std::string& name, bool removed, std::vector<SubdirectoryFile> files, std::string& bad);
  bool Empty() const { return staged_.empty(); }
  void Clear() { staged_.clear(); }

  // What the undo file keeps of them: each file's size and check, and for a
  // subdirectory taken away its files' bytes.
  void AddToPlan(UndoPlan& plan) const;
  // Makes or takes them away in order through dirfd, the client directory
  // (path directory). Stops at the first failure and says what failed.
  bool Apply(FileSystem& fs, int dirfd, const std::string& directory, FileFailure& failed);
  // plan with only the part of its subdirectories that Apply did.
  UndoPlan AppliedPart(const UndoPlan& plan) const;

 private:
  struct Staged {
    std::string name;
    bool removed = false;
    std::vector<SubdirectoryFile> files;
    // How far Apply got: the directory made (or taken away), and how many
    // of its files were written (or removed).
    bool directoryDone = false;
    std::size_t filesDone = 0;
  };
  std::vector<Staged> staged_;
};
