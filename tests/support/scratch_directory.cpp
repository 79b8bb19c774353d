/*
 * Makes a uniquely named directory with mkdtemp, which fills in the pattern in place, and removes
 * it on destruction.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}
