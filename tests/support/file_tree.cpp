/*
 * Turns a directory tree into a map of text entries and rebuilds the working directory from such a
 * map. The first word of an entry, dir, link or file, tells RestoreTree what to create.
 */
#include "support/file_tree.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "records/undo_file.h"
#include "support/file_contents.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Tree TakeTree(const std::string& root, bool withUndoFile) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    std::string name = fs::relative(p, root).string();
    if (IsClientLockFile(p.string())) continue;
    if (!withUndoFile && (p.filename() == kChangeJournalName || p.filename() == "TIMESLIP")) continue;
    fs::file_status st = it->symlink_status();
    std::string mode = std::to_string(static_cast<int>(st.permissions()));
    if (fs::is_symlink(st))
      tree[name] = "link " + fs::read_symlink(p).string();
    else if (fs::is_directory(st))
      tree[name] = "dir " + mode;
    else
      tree[name] = "file " + mode + " " + Bytes(p);
  }
  return tree;
}

void RestoreTree(const Tree& tree) {
  // Also deletes what TakeTree left out, such as the client lock file, which then does not come
  // back.
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  for (const auto& [name, what] : tree) {
    if (what.rfind("dir", 0) == 0)
      fs::create_directories(name);
    else if (what.rfind("link ", 0) == 0)
      fs::create_symlink(what.substr(5), name);
  }
  // Files wait for a second pass, when the directories exist.
  for (const auto& [name, what] : tree) {
    if (what.rfind("file ", 0) != 0) continue;
    // The mode is decimal text: for "file 420 a b" (octal 644) the space found is at 8, the mode
    // is 420 and the bytes are "a b".
    std::size_t space = what.find(' ', 5);
    std::ofstream(name, std::ios::binary) << what.substr(space + 1);
    fs::permissions(name, static_cast<fs::perms>(std::stoi(what.substr(5, space - 5))));
  }
}
