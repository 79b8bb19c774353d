/*
 * Checks the byte layout of the journal line and control records by encoding values, decoding
 * bytes and comparing the two directions. Random bytes must come back unchanged from Decode
 * followed by Encode, so a record can be rewritten without losing bytes the program gives no
 * meaning to. Changing one control field may touch that field's bytes alone, and clearing the
 * posting marks may touch ten characters of the control text alone. The random generators have
 * fixed seeds, so a failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "records/byte_order.h"
#include "store/gltran_record.h"
#include "support/journal_files.h"

namespace {

// The length is explicit because fields may hold NULs, which would end a string built from the
// pointer alone.
std::string Text(const std::uint8_t* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(GlTranRecord, FieldsAtTheirOffsets) {
  GlTranRecord r = Line("GJ", "010526", "ABC", "A description of thirty chars!", "5000", -12.34);
  auto b = r.Encode();
  EXPECT_EQ(Text(&b[0], 4), "GJ  ");
  EXPECT_EQ(Text(&b[4], 6), "010526");
  EXPECT_EQ(Text(&b[10], 5), "ABC  ");  // three characters and two blanks
  EXPECT_EQ(Text(&b[15], 25), "A description of thirty c");
  EXPECT_EQ(Text(&b[40], 6), "5000  ");
  // The double is stored lowest byte first, so the byte with the sign, 0xC0, comes last.
  const std::array<std::uint8_t, 8> minus1234 = {0xAE, 0x47, 0xE1, 0x7A, 0x14, 0xAE, 0x28, 0xC0};
  EXPECT_EQ(0, std::memcmp(&b[46], minus1234.data(), 8));
  GlTranRecord back = GlTranRecord::Decode(b.data());
  EXPECT_EQ(back.description, "A description of thirty c");
  EXPECT_EQ(back.amount, -12.34);
}

TEST(GlTranRecord, AnyBytesSurviveDecodeAndEncode) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::array<std::uint8_t, GlTranRecord::kSize> bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Compared as bytes, not as field values: random amount bits can form a NaN, which is unequal
    // even to itself.
    EXPECT_EQ(GlTranRecord::Decode(bytes.data()).Encode(), bytes);
  }
  std::array<std::uint8_t, GlTranRecord::kSize> zeros{};
  GlTranRecord never = GlTranRecord::Decode(zeros.data());
  EXPECT_EQ(never.reference, std::string(5, '\0'));  // NULs are kept as read
  EXPECT_EQ(never.Encode(), zeros);
}

TEST(GlTranControl, AnyBytesSurviveDecodeAndEncode) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::array<std::uint8_t, GlTranControl::kSize> bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(GlTranControl::Decode(bytes.data()).Encode(), bytes);
  }
  std::array<std::uint8_t, GlTranControl::kSize> b{};
  // A negative count shows that the two bytes are read as signed; unsigned, -3 would come back as
  // 65533.
  PutInt16(&b[0], -3);
  PutDouble(&b[2], 1234.56);
  GlTranControl c = GlTranControl::Decode(b.data());
  EXPECT_EQ(c.count, -3);
  EXPECT_EQ(c.total, 1234.56);
}

// Each field written goes to its place alone; every other byte stays as read.
TEST(GlTranControl, EachFieldIsWrittenAtItsPlaceOnly) {
  // The fields adjoin without gaps: 0+2, 2+8, 10+25 and 35+4 end at byte 39. The text change flips
  // characters 0 and 24, the two ends of the field, so a copy that is one byte short shows up.
  struct Case {
    const char* field;
    std::size_t offset, width;
    void (*change)(GlTranControl&);
  } cases[] = {
      {"count", 0, 2, [](GlTranControl& c) { c.count = static_cast<std::int16_t>(c.count ^ 0x1234); }},
      {"total", 2, 8, [](GlTranControl& c) { c.total = c.total == 98765.43 ? -1.5 : 98765.43; }},
      {"control text", 10, 25, [](GlTranControl& c) { c.controlText[24] ^= 0xFF; c.controlText[0] ^= 0x01; }},
      {"reserved", 35, 4, [](GlTranControl& c) { c.reserved[0] ^= 0x80; c.reserved[3] ^= 0x01; }},
  };
  std::mt19937 random(13);
  for (const Case& c : cases) {
    std::array<std::uint8_t, GlTranControl::kSize> before;
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    // It also keeps a random NaN out of the total, which would fail the comparison of totals below
    // even when the bytes agree.
    PutDouble(&before[2], 12.5);  // a total that a change of value cannot leave equal
    GlTranControl control = GlTranControl::Decode(before.data());
    c.change(control);
    const auto after = control.Encode();
    bool changed = false;
    for (std::size_t i = 0; i < GlTranControl::kSize; ++i) {
      if (i < c.offset || i >= c.offset + c.width) {
        EXPECT_EQ(after[i], before[i]) << c.field << " byte " << i;
      }
      changed = changed || after[i] != before[i];
    }
    EXPECT_TRUE(changed) << c.field;
    const GlTranControl back = GlTranControl::Decode(after.data());
    EXPECT_EQ(back.count, control.count) << c.field;
    EXPECT_EQ(back.total, control.total) << c.field;
    EXPECT_EQ(back.controlText, control.controlText) << c.field;
    EXPECT_EQ(back.reserved, control.reserved) << c.field;
  }
}

TEST(GlTranControl, PostingClearsCharacters1To9And20Only) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "         JKLMNOPQRS UVWXY"},
      // NULs of a never-written control record stay NULs where they are kept.
      {std::string(25, '\0'), std::string(9, ' ') + std::string(10, '\0') + " " + std::string(5, '\0')},
  };
  for (auto& c : cases) {
    GlTranControl control;
    std::memcpy(control.controlText.data(), c.before.data(), 25);
    // Four different values, so that a cleared, moved or swapped reserved byte would show.
    control.reserved = {1, 2, 3, 4};
    control.ClearPostingMarks();
    EXPECT_EQ(std::string(control.controlText.begin(), control.controlText.end()), c.after);
    auto bytes = control.Encode();
    EXPECT_EQ(Text(&bytes[10], 25), c.after);
    EXPECT_EQ(Text(&bytes[35], 4), std::string("\1\2\3\4", 4));
  }
}

}  // namespace
