#include "records/client_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Finds an entry of directory (empty = working directory) whose name equals
// name without regard to case; returns the name as spelled on disk, or name.
std::string MatchWithoutCase(const std::string& directory, const std::string& name) {
  std::string full = directory.empty() ? name : directory + "/" + name;
  if (Exists(full)) return name;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string SuitePath(std::string_view clientDirectory, std::string_view fileName) {
  return std::string(clientDirectory) + "\\" + std::string(fileName);
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

namespace {

// Splits a suite path into its directory (with "/" separators) and file
// name as spelled, without looking at the disk; false when the name is not
// a safe file name.
bool SplitSuitePath(std::string_view suitePath, std::string& directory, std::string& name) {
  std::size_t cut = suitePath.rfind('\\');
  directory = cut == std::string_view::npos ? "" : std::string(suitePath.substr(0, cut));
  name = std::string(cut == std::string_view::npos ? suitePath : suitePath.substr(cut + 1));
  // "GLTRAN." names GLTRAN without an extension.
  if (name.size() > 1 && name.back() == '.' && name != "..") name.pop_back();
  if (!IsSafeFileName(name)) return false;
  for (char& c : directory)
    if (c == '\\') c = '/';
  return true;
}

}  // namespace

std::string SpelledSuitePath(std::string_view suitePath) {
  std::string directory, name;
  if (!SplitSuitePath(suitePath, directory, name)) return "";
  return directory.empty() ? name : directory + "/" + name;
}

std::string ResolveSuitePath(std::string_view suitePath) {
  std::string directory, name;
  if (!SplitSuitePath(suitePath, directory, name)) return "";
  // The client directory is the user's own choice from the command line;
  // only its last part is matched without regard to case.
  if (!directory.empty() && !Exists(directory)) {
    std::size_t slash = directory.rfind('/');
    std::string parent = slash == std::string::npos ? "" : directory.substr(0, slash);
    std::string last = slash == std::string::npos ? directory : directory.substr(slash + 1);
    if (!last.empty()) directory = (parent.empty() ? "" : parent + "/") + MatchWithoutCase(parent, last);
  }
  name = MatchWithoutCase(directory, name);
  return directory.empty() ? name : directory + "/" + name;
}

std::string DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
}

std::string ResolveClientDirectory(std::string_view clientDirectory) {
  std::string directory = DirectoryOf(ResolveSuitePath(SuitePath(clientDirectory, "CLIENT")));
  return directory.empty() ? "." : directory;
}
