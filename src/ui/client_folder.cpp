/*
 * Keeps one setting, the folder the client chooser lists, in a small text file of the user's.
 * Reading scans the lines with ValueOf; remembering rereads the file, carries the other lines
 * over, and writes the result beside the old file before renaming it into place, so a reader finds
 * the old text or the new, never half of one. ClientDirectoryIn touches no file and only joins
 * names.
 */
#include "ui/client_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kKey = "client-folder";

// A relative XDG_CONFIG_HOME is passed over in favour of HOME, so the settings never depend on the
// working directory.
std::string ConfigDirectory() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/journal-posting";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/journal-posting";
  return "";
}

// A file that cannot be opened gives no lines, so a first run reads like an empty file.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a "key = value" line for key, or nothing.
bool ValueOf(const std::string& line, std::string& value) {
  // The first "=" splits the line, so the folder may hold one itself: "client-folder = /a=b" gives
  // "/a=b".
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string key = line.substr(0, eq);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  if (key != kKey) return false;
  std::size_t start = eq + 1;
  while (start < line.size() && line[start] == ' ') ++start;
  value = line.substr(start);
  return true;
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string SettingsFilePath() {
  const std::string dir = ConfigDirectory();
  return dir.empty() ? "" : dir + "/settings";
}

std::string RememberedClientFolder() {
  const std::string path = SettingsFilePath();
  if (path.empty()) return "";
  std::string folder;
  // ValueOf sets folder only on a match, so the last such line wins.
  for (const std::string& line : Lines(path)) ValueOf(line, folder);
  return folder == "." ? "" : folder;
}

bool RememberClientFolder(const std::string& folder, std::string& error) {
  const std::string path = SettingsFilePath();
  if (path.empty()) {
    error = "There is no place for the settings (neither XDG_CONFIG_HOME nor HOME is set).";
    return false;
  }
  std::string text;
  std::string ignored;
  for (const std::string& line : Lines(path))
    if (!ValueOf(line, ignored)) text += line + "\n";
  if (!folder.empty() && folder != ".") text += std::string(kKey) + " = " + folder + "\n";
  // The directory, then the file written beside and renamed over the old.
  const std::string dir = ConfigDirectory();
  const std::size_t slash = dir.rfind('/');
  // Makes the parent as well, as mkdir creates one level only. Its result is ignored: if the
  // parent is still missing, the next mkdir fails and reports it.
  if (slash != std::string::npos && slash > 0) ::mkdir(dir.substr(0, slash).c_str(), 0700);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "The settings folder " + dir + " could not be made (" + std::strerror(errno) + ").";
    return false;
  }
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "The settings file " + temporary + " could not be made (" + std::strerror(errno) + ").";
    return false;
  }
  // The text must reach the disk before the rename, or a crash could leave the settings name on an
  // empty file.
  const bool written = WriteWhole(fd, text) && ::fsync(fd) == 0;
  // Saved now because close may overwrite errno before the message is built.
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "The settings file " + path + " could not be written (" + std::strerror(written && closed ? errno : saved) +
            ").";
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string ClientDirectoryIn(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}
