#include "records/file_transaction.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "records/file_system.h"
#include "records/journal_io.h"

// The kept pages: what a transaction holds of each file it covers while it
// is open, and how reads and sizes see them.

using namespace journal_io;

void FileTransaction::NoteCreated(FileKey key, const std::string& path) {
  if (files_.count(key) || !InClientDirectory(path)) return;
  StagedFile& file = files_[key];
  file.path = path;
  file.name = path.substr(path.rfind('/') + 1);
  file.created = true;
}

FileTransaction::StagedFile* FileTransaction::Touch(FileKey key, const std::string& path) {
  auto it = files_.find(key);
  if (it != files_.end() && it->second.fd >= 0) return &it->second;
  if (it == files_.end()) {
    // Everything an operation changes lives in the client directory, which
    // is also the only place the undo file may name.
    if (!InClientDirectory(path)) {
      NoteFailure(FileFailure::Action::Write, path, EXDEV);
      return nullptr;
    }
    it = files_.emplace(key, StagedFile{}).first;
    it->second.path = path;
    it->second.name = path.substr(path.rfind('/') + 1);
  }
  StagedFile& file = it->second;
  FileSystem& fs = CurrentFileSystem();
  // A descriptor of our own, opened afresh rather than duplicated: a
  // duplicate would share the record file's open file description and keep
  // its sharing locks alive after the record file closes, and the
  // operation's own reopening of the file would then be refused.
  file.fd = fs.Open(path, O_RDWR | kDataFileOpenFlags, 0);
  FileKey opened;
  if (file.fd < 0 || !FileIdentity(file.fd, opened.device, opened.inode) || opened != key) {
    NoteFailure(FileFailure::Action::Open, path, file.fd < 0 ? errno : ESTALE);
    if (file.fd >= 0) fs.Close(file.fd);
    file.fd = -1;
    return nullptr;
  }
  off_t size = fs.FileSize(file.fd);
  if (size < 0) {
    NoteFailure(FileFailure::Action::Read, path, errno);
    fs.Close(file.fd);
    file.fd = -1;
    return nullptr;
  }
  file.oldSize = file.size = file.cutTo = size;
  return &file;
}

bool FileTransaction::Stage(FileKey key, const std::string& path, std::int64_t offset,
                            const std::uint8_t* data, std::size_t length) {
  if (outer_) return outer_->Stage(key, path, offset, data, length);
  StagedFile* file = Touch(key, path);
  if (!file) return false;
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  for (std::int64_t number = offset / page; number * page < end; ++number) {
    auto it = file->pages.find(number);
    const std::int64_t start = number * page;
    if (it == file->pages.end()) {
      it = file->pages.emplace(number, Page{}).first;
      // A page this write covers whole takes nothing from the disk; any
      // other holds the file's bytes, and zeros past its end.
      if (offset > start || end < start + page) {
        std::uint8_t* bytes = it->second.bytes.get();
        const std::size_t stored =
            start < file->cutTo ? static_cast<std::size_t>(std::min(page, file->cutTo - start)) : 0;
        if (!ReadAll(CurrentFileSystem(), file->fd, bytes, stored, start)) {
          NoteFailure(FileFailure::Action::Read, path, errno);
          file->pages.erase(it);
          return false;
        }
        std::memset(bytes + stored, 0, kPageSize - stored);
      }
    }
    Page& p = it->second;
    std::int64_t from = std::max(offset, start), to = std::min(end, start + page);
    std::memcpy(p.bytes.get() + (from - start), data + (from - offset), static_cast<std::size_t>(to - from));
    p.dirtyFrom = std::min<std::uint32_t>(p.dirtyFrom, static_cast<std::uint32_t>(from - number * page));
    p.dirtyTo = std::max<std::uint32_t>(p.dirtyTo, static_cast<std::uint32_t>(to - number * page));
  }
  file->size = std::max(file->size, end);
  return true;
}

bool FileTransaction::StageCut(FileKey key, const std::string& path, std::int64_t size) {
  if (outer_) return outer_->StageCut(key, path, size);
  StagedFile* file = Touch(key, path);
  if (!file) return false;
  if (size < 0 || size >= file->size) return true;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  // Pages wholly beyond the cut go; the one it falls in keeps its head.
  file->pages.erase(file->pages.lower_bound((size + page - 1) / page), file->pages.end());
  auto last = file->pages.find(size / page);
  if (last != file->pages.end()) {
    Page& p = last->second;
    const std::uint32_t keep = static_cast<std::uint32_t>(size - last->first * page);
    std::memset(p.bytes.get() + keep, 0, kPageSize - keep);
    p.dirtyTo = std::min(p.dirtyTo, keep);
  }
  file->size = size;
  file->cutTo = std::min(file->cutTo, size);
  return true;
}

void FileTransaction::Overlay(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const {
  if (outer_) return outer_->Overlay(key, offset, out, length);
  auto f = files_.find(key);
  if (f == files_.end()) return;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  // What the disk still holds beyond a cut is no longer the file's.
  if (f->second.cutTo < end && f->second.cutTo < f->second.oldSize) {
    std::int64_t from = std::max(offset, f->second.cutTo);
    std::memset(out + (from - offset), 0, static_cast<std::size_t>(end - from));
  }
  for (auto it = f->second.pages.lower_bound(offset / page); it != f->second.pages.end() && it->first * page < end;
       ++it) {
    std::int64_t from = std::max(offset, it->first * page), to = std::min(end, (it->first + 1) * page);
    std::memcpy(out + (from - offset), it->second.bytes.get() + (from - it->first * page),
                static_cast<std::size_t>(to - from));
  }
}

bool FileTransaction::ReadKept(FileKey key, std::int64_t offset, std::uint8_t* out, std::size_t length) const {
  if (outer_) return outer_->ReadKept(key, offset, out, length);
  auto f = files_.find(key);
  if (f == files_.end() || length == 0) return false;
  const std::int64_t page = static_cast<std::int64_t>(kPageSize);
  const std::int64_t end = offset + static_cast<std::int64_t>(length);
  auto it = f->second.pages.find(offset / page);
  for (std::int64_t number = offset / page; number * page < end; ++number, ++it)
    if (it == f->second.pages.end() || it->first != number) return false;
  Overlay(key, offset, out, length);
  return true;
}

std::int64_t FileTransaction::LogicalSize(FileKey key, std::int64_t diskSize) const {
  if (outer_) return outer_->LogicalSize(key, diskSize);
  auto f = files_.find(key);
  return f == files_.end() || f->second.fd < 0 ? diskSize : f->second.size;
}
