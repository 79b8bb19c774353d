#include "records/client_path.h"

#include "records/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>

#include <map>
#include <unordered_map>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The listings a DirectoryListingScope keeps: directory -> small-letter
// name -> name as spelled on disk.
using Listings = std::map<std::string, std::unordered_map<std::string, std::string>>;
thread_local Listings* g_listings = nullptr;

std::unordered_map<std::string, std::string> ReadListing(const std::string& directory) {
  std::unordered_map<std::string, std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) names.emplace(Lower(e->d_name), e->d_name);
  ::closedir(dir);
  return names;
}

// Finds an entry of directory (empty = working directory) whose name equals
// name without regard to case; returns the name as spelled on disk, or name.
std::string MatchWithoutCase(const std::string& directory, const std::string& name) {
  std::string full = directory.empty() ? name : directory + "/" + name;
  if (Exists(full)) return name;
  if (g_listings) {
    auto it = g_listings->find(directory);
    if (it == g_listings->end()) it = g_listings->emplace(directory, ReadListing(directory)).first;
    // A name not there is about to be created as the program spells it (or
    // merely looked for): either way that spelling is the one to give for
    // it from now on.
    return it->second.emplace(Lower(name), name).first->second;
  }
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

DirectoryListingScope::DirectoryListingScope() {
  if (!g_listings) {
    g_listings = new Listings;
    owner_ = true;
  }
}

DirectoryListingScope::~DirectoryListingScope() {
  if (!owner_) return;
  delete g_listings;
  g_listings = nullptr;
}

std::string DirectoryOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
}

std::string ResolveClientDirectory(std::string_view clientDirectory) {
  std::string directory = DirectoryOf(ResolveSuitePath(SuitePath(clientDirectory, "CLIENT")));
  return directory.empty() ? "." : directory;
}

bool SameClientDirectory(std::string_view a, std::string_view b) {
  std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
  return PathIdentity(ResolveClientDirectory(a), deviceA, inodeA) &&
         PathIdentity(ResolveClientDirectory(b), deviceB, inodeB) && deviceA == deviceB && inodeA == inodeB;
}
