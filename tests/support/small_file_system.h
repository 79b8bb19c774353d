#pragma once
#include <string>

#include "support/file_contents.h"

// A small file system of its own (a 64 KiB tmpfs) mounted on a new directory
// for the life of the object, so that a test can fill a real disk. Mounting
// needs the right to do so; where it is missing Mounted() is false and the
// test says it was skipped.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string directory);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  // Fills it with a file named filler until no page is left.
  void Fill() const;

 private:
  std::string directory_;
  bool mounted_ = false;
};
