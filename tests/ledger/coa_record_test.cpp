/*
 * Checks that the chart and synonym records turn fixed-width bytes into fields and back without
 * loss. Random bytes go through Decode, and the results are compared with slices of the same
 * buffer or with what Encode returns. The write tests then change one field at a time and compare
 * the record before and after, byte by byte. Each test seeds its own generator with a constant, so
 * a failing round comes back with the same bytes on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "ledger/coa_record.h"
#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

using Bytes = std::array<std::uint8_t, CoaRecord::kSize>;

// Random bytes, the four money fields in normal form (hundredths 0-99), as
// a rewrite leaves them.
Bytes RandomRecord(std::mt19937& random) {
  Bytes bytes;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // These are the last bytes of the five-byte amounts: the one that starts at 63 ends at 67. A
  // random 250 there becomes 50; left at 250, it might not come back the same from Encode, and the
  // round trip would fail.
  for (std::size_t hundredths : {67, 72, 77, 82}) bytes[hundredths] %= 100;
  return bytes;
}

// The width is passed explicitly, so zero bytes inside a field are kept rather than ending the
// string. The caller must keep offset + width within the array.
std::string Text(const Bytes& b, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(b.data()) + offset, width);
}

TEST(CoaRecord, FieldsAtTheirOffsets) {
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    const Bytes bytes = RandomRecord(random);
    const CoaRecord r = CoaRecord::Decode(bytes.data());
    EXPECT_EQ(r.accountNumber, Text(bytes, 0, 6));
    EXPECT_EQ(r.description, Text(bytes, 6, 30));
    EXPECT_EQ(r.accountCodes, Text(bytes, 36, 27));
    // The expected amount comes from the same decoder the record may use, so this pins down the
    // offset and not the packing itself.
    EXPECT_EQ(r.periodDebits, DecodePackedAmount(bytes.data() + 63));
    EXPECT_EQ(r.periodCredits, DecodePackedAmount(bytes.data() + 68));
    EXPECT_EQ(r.priorPeriodAdjustments, DecodePackedAmount(bytes.data() + 73));
    EXPECT_EQ(r.balanceForward, DecodePackedAmount(bytes.data() + 78));
  }
}

TEST(CoaRecord, AnyBytesSurviveDecodeAndEncode) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const Bytes bytes = RandomRecord(random);
    EXPECT_EQ(CoaRecord::Decode(bytes.data()).Encode(), bytes);
  }
}

// Each field written goes to its place alone; every other byte stays as read.
TEST(CoaRecord, EachFieldIsWrittenAtItsPlaceOnly) {
  // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
  struct Case {
    const char* field;
    std::size_t offset, width;
    void (*change)(CoaRecord&);
  } cases[] = {
      {"account number", 0, 6, [](CoaRecord& r) { r.accountNumber = "4010"; }},
      {"description", 6, 30, [](CoaRecord& r) { r.description = "Sales"; }},
      {"account codes", 36, 27, [](CoaRecord& r) { r.accountCodes = "R"; }},
      {"period debits", 63, 5, [](CoaRecord& r) { r.periodDebits = 123456; }},
      {"period credits", 68, 5, [](CoaRecord& r) { r.periodCredits = -98765; }},
      {"adjustments", 73, 5, [](CoaRecord& r) { r.priorPeriodAdjustments = 42; }},
      {"balance forward", 78, 5, [](CoaRecord& r) { r.balanceForward = -777; }},
  };
  std::mt19937 random(9);
  for (const Case& c : cases) {
    const Bytes before = RandomRecord(random);
    CoaRecord r = CoaRecord::Decode(before.data());
    c.change(r);
    const Bytes after = r.Encode();
    // Without this flag, an Encode that ignored the new value would pass, since the bytes outside
    // the field would still match.
    bool changed = false;
    for (std::size_t i = 0; i < CoaRecord::kSize; ++i) {
      // The range is half open: period debits at 63 with width 5 cover bytes 63 to 67, and 68
      // already belongs to the credits.
      const bool inside = i >= c.offset && i < c.offset + c.width;
      if (!inside) {
        EXPECT_EQ(after[i], before[i]) << c.field << " byte " << i;
      }
      changed = changed || after[i] != before[i];
    }
    EXPECT_TRUE(changed) << c.field;
    const CoaRecord back = CoaRecord::Decode(after.data());
    // The assigned text may be shorter than its field, so it is padded before comparing: "4010" is
    // read back with two blanks after it.
    EXPECT_EQ(back.accountNumber, FixedText(r.accountNumber, 6)) << c.field;
    EXPECT_EQ(back.description, FixedText(r.description, 30)) << c.field;
    EXPECT_EQ(back.accountCodes, FixedText(r.accountCodes, 27)) << c.field;
    EXPECT_EQ(back.periodDebits, r.periodDebits) << c.field;
    EXPECT_EQ(back.periodCredits, r.periodCredits) << c.field;
    EXPECT_EQ(back.priorPeriodAdjustments, r.priorPeriodAdjustments) << c.field;
    EXPECT_EQ(back.balanceForward, r.balanceForward) << c.field;
  }
}

}  // namespace

namespace {

using SynonymBytes = std::array<std::uint8_t, SynonymRecord::kSize>;

TEST(SynonymRecord, AnyBytesSurviveDecodeAndEncode) {
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    SynonymBytes bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const SynonymRecord r = SynonymRecord::Decode(bytes.data());
    EXPECT_EQ(r.code, std::string(reinterpret_cast<const char*>(bytes.data()), 6));
    EXPECT_EQ(r.account, std::string(reinterpret_cast<const char*>(bytes.data()) + 6, 6));
    EXPECT_EQ(r.Encode(), bytes);
  }
}

// Each field written goes to its place alone; the other field stays as read.
TEST(SynonymRecord, EachFieldIsWrittenAtItsPlaceOnly) {
  struct Case {
    const char* field;
    std::size_t offset, width;
    void (*change)(SynonymRecord&);
  } cases[] = {
      {"code", 0, 6, [](SynonymRecord& r) { r.code = "CASH"; }},
      {"account", 6, 6, [](SynonymRecord& r) { r.account = "1010"; }},
  };
  std::mt19937 random(19);
  for (const Case& c : cases) {
    SynonymBytes before;
    // Capitals only, so that the digits of "1010" are sure to differ from what they replace and
    // the changed check cannot fail by chance.
    for (auto& b : before) b = static_cast<std::uint8_t>('A' + random() % 26);
    SynonymRecord r = SynonymRecord::Decode(before.data());
    c.change(r);
    const SynonymBytes after = r.Encode();
    bool changed = false;
    for (std::size_t i = 0; i < SynonymRecord::kSize; ++i) {
      if (i < c.offset || i >= c.offset + c.width) {
        EXPECT_EQ(after[i], before[i]) << c.field << " byte " << i;
      }
      changed = changed || after[i] != before[i];
    }
    EXPECT_TRUE(changed) << c.field;
    const SynonymRecord back = SynonymRecord::Decode(after.data());
    EXPECT_EQ(back.code, FixedText(r.code, 6)) << c.field;
    EXPECT_EQ(back.account, FixedText(r.account, 6)) << c.field;
  }
}

}  // namespace
