#pragma once
#include <string>

// A fresh directory in the system's temporary directory, removed with all
// it holds on destruction. Unlike TempDir it leaves the working directory
// alone, for fixtures that outlive one test or benchmark. The path is
// empty when the directory could not be made.
class ScratchDirectory {
 public:
  // The directory is named prefix followed by six random characters.
  explicit ScratchDirectory(const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
