#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace client_check {

// The 6 key bytes of an account as one number, for the lookups.
inline std::uint64_t PackKey(const std::uint8_t* key6) {
  std::uint64_t k = 0;
  for (int i = 0; i < 6; ++i) k = (k << 8) | key6[i];
  return k;
}

// Account keys to GLCOA record numbers, the first entry of a key kept: open
// addressing over a power-of-two table, since every line of the journal is
// looked up once.
class AccountTable {
 public:
  void Reserve(std::size_t count) {
    std::size_t size = 16;
    shift_ = 60;
    while (size < 2 * count) {
      size *= 2;
      --shift_;
    }
    keys_.assign(size, kEmpty);
    records_.assign(size, 0);
  }
  // False when the key is there already (its first record stays).
  bool Insert(std::uint64_t key, std::int16_t record) {
    for (std::size_t i = Slot(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return false;
      if (keys_[i] == kEmpty) {
        keys_[i] = key;
        records_[i] = record;
        return true;
      }
    }
  }
  // The record of the key, 0 when it is not there.
  std::int16_t Find(std::uint64_t key) const {
    if (keys_.empty()) return 0;
    for (std::size_t i = Slot(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return records_[i];
      if (keys_[i] == kEmpty) return 0;
    }
  }

 private:
  // A packed key has 48 bits, so all ones is never one.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::vector<std::uint64_t> keys_;
  std::vector<std::int16_t> records_;
  int shift_ = 60;
};

}  // namespace client_check
