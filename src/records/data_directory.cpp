/*
 * Locates the program's shared data files, preferring a copy in the working directory to the
 * installed one. Paths are tested in resolved form but returned as suite paths, so a caller still
 * has to resolve the result.
 */
#include "records/data_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "records/client_path.h"

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string InstalledDataDirectory() {
  // A variable set to an empty text counts as unset.
  if (const char* given = std::getenv("JOURNAL_POSTING_DATA"); given && *given) return given;
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return "";
  return (program.parent_path().parent_path() / "share" / "journal-posting").string();
}

std::string SharedFilePath(std::string_view fileName) {
  const std::string bare(fileName);
  if (IsFile(ResolveSuitePath(bare))) return bare;
  const std::string directory = InstalledDataDirectory();
  if (directory.empty()) return bare;
  const std::string installed = SuitePath(directory, bare);
  // With neither copy present the bare name comes back.
  return IsFile(ResolveSuitePath(installed)) ? installed : bare;
}
