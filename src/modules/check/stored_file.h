#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/record_file.h"

namespace client_check {

using Bytes = std::vector<std::uint8_t>;

// A buffer the read fills at once: no pass to clear it first.
template <class T>
struct FilledByReadAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FilledByReadAllocator<U>;
  };
  FilledByReadAllocator() = default;
  template <class U>
  FilledByReadAllocator(const FilledByReadAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A whole client file as stored; empty when it is missing (it is not
// created: the check changes nothing).
struct StoredFile {
  std::string name;
  std::vector<std::uint8_t, FilledByReadAllocator<std::uint8_t>> bytes;
  bool unreadable = false;  // there, but it could not be opened or read
  std::int64_t Records(std::size_t size) const {
    // The suite's rule: size / record size to the nearest whole number, a
    // half to even.
    const auto total = static_cast<std::int64_t>(bytes.size());
    const auto s = static_cast<std::int64_t>(size);
    std::int64_t n = total / s, rest = total % s;
    if (2 * rest > s || (2 * rest == s && n % 2 == 1)) ++n;
    return n;
  }
  // Record k (1-based) in place when the file holds it whole, else a copy
  // filled out with zeros.
  struct View {
    const std::uint8_t* p;
    Bytes copy;
    const std::uint8_t* data() const { return p ? p : copy.data(); }
  };
  View At(std::int64_t k, std::size_t size) const {
    const std::size_t from = static_cast<std::size_t>(k - 1) * size;
    if (from + size <= bytes.size()) return {bytes.data() + from, {}};
    return {nullptr, Record(k, size)};
  }
  // Record k (1-based) as a full block, zeros past the end.
  Bytes Record(std::int64_t k, std::size_t size) const {
    Bytes r(size, 0);
    const std::size_t from = static_cast<std::size_t>(k - 1) * size;
    if (from < bytes.size()) std::copy_n(bytes.begin() + from, std::min(size, bytes.size() - from), r.begin());
    return r;
  }
};

// The plain files of the client directory, by their names in small letters:
// read once, so a file that is not there costs no search of the directory
// (a client has many customers without an invoice file).
std::map<std::string, std::string> ListClientFiles(const std::string& clientDirectory);

// The file of that name as the program spells it ("GLTRAN." for GLTRAN),
// read whole; unreadable when it is there but cannot be opened or read.
// Read as part of change when one is given: a failed open, size or read
// then fails that change too.
// A file's name as the user sees it: "GLTRAN." (the name without an
// extension, as the files are opened) is GLTRAN.
std::string ShownFileName(const std::string& name);

StoredFile ReadStored(const std::string& clientDirectory, const std::map<std::string, std::string>& present,
                      const std::string& name, ShareMode share, FileTransaction* change = nullptr);

}  // namespace client_check
