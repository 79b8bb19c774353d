#include "records/subdirectory_change.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "records/client_path.h"
#include "records/journal_io.h"

using namespace journal_io;

bool SubdirectoryChanges::Add(const std::string& name, bool removed, std::vector<SubdirectoryFile> files,
                              std::string& bad) {
  bad = IsSafeFileName(name) ? std::string() : name;
  for (const SubdirectoryFile& file : files)
    if (bad.empty() && !IsSafeFileName(file.name)) bad = name + "/" + file.name;
  if (!bad.empty()) return false;
  staged_.push_back({name, removed, std::move(files)});
  return true;
}

void SubdirectoryChanges::AddToPlan(UndoPlan& plan) const {
  for (const Staged& staged : staged_) {
    UndoPlan::Subdirectory sub{staged.name, staged.removed, {}};
    for (const SubdirectoryFile& file : staged.files) {
      const std::uint64_t check = file.check ? *file.check : ContentCheck(file.bytes.data(), file.bytes.size());
      UndoPlan::Subdirectory::Entry entry{file.name, static_cast<std::int64_t>(file.bytes.size()), check};
      if (staged.removed) entry.bytes = file.bytes;
      sub.entries.push_back(std::move(entry));
    }
    plan.subdirectories.push_back(std::move(sub));
  }
}

bool SubdirectoryChanges::Apply(FileSystem& fs, int dirfd, const std::string& directory, FileFailure& failed) {
  auto fail = [&](FileFailure::Action action, const std::string& path) {
    failed = {action, path, errno};
    return false;
  };
  for (Staged& sub : staged_) {
    const std::string path = JoinPath(directory, sub.name);
    if (!sub.removed) {
      // Made here and nowhere else: a name that exists already, whatever it
      // is, is not the change's own and fails it untouched.
      if (fs.MakeDirectoryAt(dirfd, sub.name, 0755) != 0) return fail(FileFailure::Action::Write, path);
      sub.directoryDone = true;
    }
    int fd = OpenSubdirectory(fs, dirfd, sub.name);
    if (fd < 0) return fail(FileFailure::Action::Open, path);
    bool ok = true;
    for (const SubdirectoryFile& file : sub.files) {
      bool made = false;
      ok = sub.removed ? fs.UnlinkAt(fd, file.name, 0) == 0 : WriteNewFileAt(fs, fd, file.name, file.bytes, &made);
      if (sub.removed ? ok : made) ++sub.filesDone;
      if (!ok) {
        fail(FileFailure::Action::Write, path + "/" + file.name);
        break;
      }
    }
    CloseKeepingErrno(fs, fd);
    if (!ok) return false;
    if (sub.removed) {
      // Only an empty directory goes: anything the change was not told of
      // stops it.
      if (fs.UnlinkAt(dirfd, sub.name, AT_REMOVEDIR) != 0) return fail(FileFailure::Action::Write, path);
      sub.directoryDone = true;
    }
  }
  return true;
}

UndoPlan SubdirectoryChanges::AppliedPart(const UndoPlan& plan) const {
  // The undo file names all of a subdirectory; inside this process what
  // Apply actually did is known, and only that is taken back (a directory
  // that could not be made because the name was taken is left alone).
  UndoPlan part = plan;
  part.subdirectories.clear();
  for (std::size_t i = 0; i < staged_.size() && i < plan.subdirectories.size(); ++i) {
    const Staged& staged = staged_[i];
    if (!staged.removed && !staged.directoryDone) continue;
    if (staged.removed && !staged.directoryDone && staged.filesDone == 0) continue;
    UndoPlan::Subdirectory sub = plan.subdirectories[i];
    if (!staged.removed) sub.entries.resize(std::min(sub.entries.size(), staged.filesDone));
    part.subdirectories.push_back(std::move(sub));
  }
  return part;
}
