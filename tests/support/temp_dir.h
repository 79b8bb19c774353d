#pragma once
#include <string>

// A fresh temporary directory that is the working directory for the life of
// the object: created and entered on construction; on destruction the
// previous working directory is restored and the directory removed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};
