/*
 * Reads and writes whole files in binary mode and recognises the lock file from its path.
 */
#include "support/file_contents.h"

#include "records/client_lock_file.h"

#include <fstream>
#include <iterator>

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool IsClientLockFile(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // Compares only what follows the last slash; a path without one is compared whole.
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kClientLockFileName) == 0;
}
