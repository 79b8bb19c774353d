#include "records/undo_file.h"

#include <algorithm>
#include <cstring>

#include "records/client_path.h"

// Undo file layout, little-endian:
//   "JPUNDCHK"  u64 length of the body, u64 FNV-1a of the body
//   body:       "JPUNDO02"  u32 file count
//   per file:   u16 name length, name, u8 created, i64 old size,
//               i64 new size, u32 range count, the ranges,
//               u32 written count, the written ranges
//   per range:  i64 offset, u32 length, the bytes before the change
//   per written range: i64 offset, u32 length, u64 FNV-1a of the new bytes
// A body of the first version ("JPUNDO01") has neither the new size nor the
// written ranges. A body of the third version ("JPUNDO03") is the second
// followed by the subdirectories the change makes or takes away:
//               u32 subdirectory count
//   per subdirectory: u16 name length, name, u8 removed (0 made by the
//               change, 1 taken away by it), u32 entry count, the entries
//   per entry:  u16 name length, name, i64 size, u64 ContentCheck of its bytes,
//               and for a subdirectory taken away the size bytes of the
//               file as they were
// Only a change that has subdirectories is written as the third version,
// and its check is ContentCheck of the body instead of FNV-1a. A file whose check does not match the body was cut short
// before it was synced, and nothing had changed yet. Bytes after the body
// are left over from an earlier, longer undo and mean nothing. A change
// that failed and is being put back has "JPUNDBAK" in place of the first
// mark: the same check, but never kept.
//
// The file is kept between changes and rewritten in place, and a finished
// change only blanks its first mark: an overwrite within the file's size
// needs no metadata on disk, so its sync costs what a plain data write
// costs, where creating and removing the file each time cost a journal
// commit of the file system twice per posting. The blank is not synced at
// all: the new sizes and checks tell a change that wholly reached the
// files from one that did not, so an undo file that outlives its change is
// recognised and dropped.

namespace {

constexpr char kHeadMagic1[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '1'};
constexpr char kHeadMagic2[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '2'};
constexpr char kHeadMagic3[8] = {'J', 'P', 'U', 'N', 'D', 'O', '0', '3'};
constexpr char kCheckMagic[8] = {'J', 'P', 'U', 'N', 'D', 'C', 'H', 'K'};
constexpr char kGivenUpMagic[8] = {'J', 'P', 'U', 'N', 'D', 'B', 'A', 'K'};
// No client file comes near this; a larger figure is damage.
constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 40;

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

}  // namespace

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// The FNV-1a of four byte ranges at once. Each step of one hash waits for
// the multiply of the step before, so a single range runs at a multiply's
// latency per byte; four hashes side by side keep the multiplier busy and
// take little longer than one.
void Fnv1aFour(const std::uint8_t* const data[4], const std::size_t size[4], std::uint64_t hash[4]) {
  const std::size_t common = std::min(std::min(size[0], size[1]), std::min(size[2], size[3]));
  const std::uint8_t *a = data[0], *b = data[1], *c = data[2], *d = data[3];
  std::uint64_t ha = hash[0], hb = hash[1], hc = hash[2], hd = hash[3];
  for (std::size_t i = 0; i < common; ++i) {
    ha = (ha ^ a[i]) * kFnvPrime;
    hb = (hb ^ b[i]) * kFnvPrime;
    hc = (hc ^ c[i]) * kFnvPrime;
    hd = (hd ^ d[i]) * kFnvPrime;
  }
  hash[0] = ha;
  hash[1] = hb;
  hash[2] = hc;
  hash[3] = hd;
  for (int k = 0; k < 4; ++k) hash[k] = Fnv1a(data[k] + common, size[k] - common, hash[k]);
}

std::uint64_t ContentCheck(const std::uint8_t* data, std::size_t size) {
  // Four quarters side by side run at the speed of one (see Fnv1aFour).
  const std::size_t quarter = size / 4;
  const std::uint8_t* parts[4] = {data, data + quarter, data + 2 * quarter, data + 3 * quarter};
  const std::size_t sizes[4] = {quarter, quarter, quarter, size - 3 * quarter};
  std::uint64_t hash[4] = {kFnvStart, kFnvStart, kFnvStart, kFnvStart};
  Fnv1aFour(parts, sizes, hash);
  std::uint8_t joined[32];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 8; ++i) joined[8 * k + i] = static_cast<std::uint8_t>(hash[k] >> (8 * i));
  return Fnv1a(joined, sizeof joined);
}

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Unsigned(int width, std::uint64_t& value) {
    if (size_ - at_ < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint64_t{data_[at_ + i]} << (8 * i);
    at_ += static_cast<std::size_t>(width);
    return true;
  }
  bool Bytes(std::size_t count, const std::uint8_t*& bytes) {
    if (size_ - at_ < count) return false;
    bytes = data_ + at_;
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool DecodeBody(const std::uint8_t* data, std::size_t size, UndoPlan& plan) {
  Reader in(data, size);
  const std::uint8_t* magic;
  std::uint64_t fileCount;
  if (!in.Bytes(8, magic)) return false;
  const bool withSubdirectories = std::memcmp(magic, kHeadMagic3, 8) == 0;
  if (withSubdirectories || std::memcmp(magic, kHeadMagic2, 8) == 0)
    plan.knowsNewBytes = true;
  else if (std::memcmp(magic, kHeadMagic1, 8) != 0)
    return false;
  if (!in.Unsigned(4, fileCount)) return false;
  for (std::uint64_t f = 0; f < fileCount; ++f) {
    UndoPlan::File file;
    std::uint64_t nameLength, created, oldSize, newSize = 0, rangeCount;
    const std::uint8_t* name;
    if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(1, created) ||
        !in.Unsigned(8, oldSize) || (plan.knowsNewBytes && !in.Unsigned(8, newSize)) || !in.Unsigned(4, rangeCount))
      return false;
    file.name.assign(reinterpret_cast<const char*>(name), nameLength);
    // Only plain names of files beside the undo file, never a way out.
    if (!IsSafeFileName(file.name) || created > 1) return false;
    file.created = created == 1;
    file.oldSize = static_cast<std::int64_t>(oldSize);
    file.newSize = static_cast<std::int64_t>(newSize);
    if (oldSize > static_cast<std::uint64_t>(kMaxFileSize) || newSize > static_cast<std::uint64_t>(kMaxFileSize))
      return false;
    for (std::uint64_t r = 0; r < rangeCount; ++r) {
      std::uint64_t offset, length;
      const std::uint8_t* bytes;
      if (!in.Unsigned(8, offset) || !in.Unsigned(4, length) || !in.Bytes(length, bytes)) return false;
      // Before-images lie within the old size; the rest is cut off.
      if (offset > oldSize || length > oldSize - offset) return false;
      file.ranges.push_back({static_cast<std::int64_t>(offset), std::vector<std::uint8_t>(bytes, bytes + length)});
    }
    if (plan.knowsNewBytes) {
      std::uint64_t writtenCount;
      if (!in.Unsigned(4, writtenCount)) return false;
      for (std::uint64_t w = 0; w < writtenCount; ++w) {
        std::uint64_t offset, length, check;
        if (!in.Unsigned(8, offset) || !in.Unsigned(4, length) || !in.Unsigned(8, check)) return false;
        // What the change writes lies within the size it leaves.
        if (offset > newSize || length > newSize - offset) return false;
        file.written.push_back({static_cast<std::int64_t>(offset), static_cast<std::uint32_t>(length), check});
      }
    }
    plan.files.push_back(std::move(file));
  }
  if (withSubdirectories) {
    std::uint64_t count;
    if (!in.Unsigned(4, count)) return false;
    for (std::uint64_t d = 0; d < count; ++d) {
      UndoPlan::Subdirectory sub;
      std::uint64_t nameLength, removed, entries;
      const std::uint8_t* name;
      if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(1, removed) ||
          !in.Unsigned(4, entries) || removed > 1)
        return false;
      sub.name.assign(reinterpret_cast<const char*>(name), nameLength);
      if (!IsSafeFileName(sub.name)) return false;
      sub.removed = removed == 1;
      for (std::uint64_t e = 0; e < entries; ++e) {
        UndoPlan::Subdirectory::Entry entry;
        std::uint64_t size, check;
        if (!in.Unsigned(2, nameLength) || !in.Bytes(nameLength, name) || !in.Unsigned(8, size) ||
            !in.Unsigned(8, check) || size > static_cast<std::uint64_t>(kMaxFileSize))
          return false;
        entry.name.assign(reinterpret_cast<const char*>(name), nameLength);
        if (!IsSafeFileName(entry.name)) return false;
        entry.size = static_cast<std::int64_t>(size);
        entry.check = check;
        if (sub.removed) {
          const std::uint8_t* bytes;
          if (!in.Bytes(static_cast<std::size_t>(size), bytes)) return false;
          entry.bytes.assign(bytes, bytes + size);
        }
        sub.entries.push_back(std::move(entry));
      }
      plan.subdirectories.push_back(std::move(sub));
    }
  }
  return in.AtEnd();
}

// The checksum of a body: 64-bit FNV-1a, or for a body of the third
// version, whose before-images may hold whole files, the faster
// ContentCheck.
std::uint64_t BodySum(const std::uint8_t* body, std::size_t size) {
  if (size >= 8 && std::memcmp(body, kHeadMagic3, 8) == 0) return ContentCheck(body, size);
  return Fnv1a(body, size);
}

// Fills in the check in front of the body that follows kUndoCheckSize bytes
// left for it.
void SealInPlace(std::vector<std::uint8_t>& out) {
  const std::size_t body = out.size() - kUndoCheckSize;
  std::memcpy(out.data(), kCheckMagic, 8);
  const std::uint64_t sum = BodySum(out.data() + kUndoCheckSize, body);
  for (int i = 0; i < 8; ++i) {
    out[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(body) >> (8 * i));
    out[16 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
}


}  // namespace

std::vector<std::uint8_t> EncodeUndoPlan(const UndoPlan& plan) {
  // Sized first and written once, the check in front made in place: the
  // before-images, which may be large, are copied no more than once here.
  const bool withSubdirectories = plan.knowsNewBytes && !plan.subdirectories.empty();
  std::size_t size = kUndoCheckSize + 12;
  for (const UndoPlan::File& file : plan.files) {
    size += 2 + file.name.size() + 1 + 8 + (plan.knowsNewBytes ? 8 : 0) + 4;
    for (const UndoPlan::Range& range : file.ranges) size += 12 + range.bytes.size();
    if (plan.knowsNewBytes) size += 4 + 20 * file.written.size();
  }
  if (withSubdirectories) {
    size += 4;
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
      size += 2 + sub.name.size() + 1 + 4;
      for (const UndoPlan::Subdirectory::Entry& entry : sub.entries)
        size += 2 + entry.name.size() + 16 + (sub.removed ? entry.bytes.size() : 0);
    }
  }
  std::vector<std::uint8_t> out(size);
  std::uint8_t* at = out.data() + kUndoCheckSize;
  auto put = [&](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) *at++ = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto putBytes = [&](const void* bytes, std::size_t count) {
    if (count > 0) std::memcpy(at, bytes, count);
    at += count;
  };
  putBytes(withSubdirectories ? kHeadMagic3 : plan.knowsNewBytes ? kHeadMagic2 : kHeadMagic1, 8);
  put(plan.files.size(), 4);
  for (const UndoPlan::File& file : plan.files) {
    put(file.name.size(), 2);
    putBytes(file.name.data(), file.name.size());
    put(file.created ? 1 : 0, 1);
    put(static_cast<std::uint64_t>(file.oldSize), 8);
    if (plan.knowsNewBytes) put(static_cast<std::uint64_t>(file.newSize), 8);
    put(file.ranges.size(), 4);
    for (const UndoPlan::Range& range : file.ranges) {
      put(static_cast<std::uint64_t>(range.offset), 8);
      put(range.bytes.size(), 4);
      putBytes(range.bytes.data(), range.bytes.size());
    }
    if (!plan.knowsNewBytes) continue;
    put(file.written.size(), 4);
    for (const UndoPlan::Written& written : file.written) {
      put(static_cast<std::uint64_t>(written.offset), 8);
      put(written.length, 4);
      put(written.check, 8);
    }
  }
  if (withSubdirectories) {
    put(plan.subdirectories.size(), 4);
    for (const UndoPlan::Subdirectory& sub : plan.subdirectories) {
      put(sub.name.size(), 2);
      putBytes(sub.name.data(), sub.name.size());
      put(sub.removed ? 1 : 0, 1);
      put(sub.entries.size(), 4);
      for (const UndoPlan::Subdirectory::Entry& entry : sub.entries) {
        put(entry.name.size(), 2);
        putBytes(entry.name.data(), entry.name.size());
        // A removed file's size is the length of the bytes that follow.
        put(static_cast<std::uint64_t>(sub.removed ? static_cast<std::int64_t>(entry.bytes.size()) : entry.size), 8);
        put(entry.check, 8);
        if (sub.removed) putBytes(entry.bytes.data(), entry.bytes.size());
      }
    }
  }
  SealInPlace(out);
  if (plan.givenUp) std::memcpy(out.data(), kGivenUpMagic, 8);
  return out;
}

std::vector<std::uint8_t> SealUndoFile(std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> out(kUndoCheckSize + body.size());
  if (!body.empty()) std::memcpy(out.data() + kUndoCheckSize, body.data(), body.size());
  SealInPlace(out);
  return out;
}

bool DecodeUndoPlan(const std::uint8_t* data, std::size_t size, UndoPlan& plan) {
  plan = UndoPlan{};
  if (size < kUndoCheckSize) return false;
  bool givenUp = std::memcmp(data, kGivenUpMagic, 8) == 0;
  if (!givenUp && std::memcmp(data, kCheckMagic, 8) != 0) return false;
  Reader check(data + 8, 16);
  std::uint64_t length, sum;
  check.Unsigned(8, length);
  check.Unsigned(8, sum);
  if (length > size - kUndoCheckSize || sum != BodySum(data + kUndoCheckSize, static_cast<std::size_t>(length))) return false;
  if (!DecodeBody(data + kUndoCheckSize, static_cast<std::size_t>(length), plan)) {
    plan = UndoPlan{};
    return false;
  }
  plan.givenUp = givenUp;
  return true;
}

bool IsPendingUndoMark(const std::uint8_t* head) {
  return std::memcmp(head, kCheckMagic, 8) == 0 || std::memcmp(head, kGivenUpMagic, 8) == 0;
}

std::uint64_t UndoBodyLength(const std::uint8_t* head) {
  Reader check(head + 8, 8);
  std::uint64_t length = 0;
  check.Unsigned(8, length);
  return length;
}

const std::uint8_t* GivenUpUndoMark() { return reinterpret_cast<const std::uint8_t*>(kGivenUpMagic); }
