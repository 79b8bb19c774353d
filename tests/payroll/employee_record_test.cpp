/*
 * Checks that an employee record survives decoding and encoding, with both tests starting from one
 * hand-built byte image. The first compares decoded fields with what was placed at fixed offsets;
 * the second encodes the record again, unchanged and then with one amount altered, and compares
 * the bytes.
 */
#include "payroll/employee_record.h"

#include <gtest/gtest.h>

#include "records/packed_amount.h"

namespace {

using Bytes = std::array<std::uint8_t, EmployeeRecord::kSize>;

// Copies the characters alone, without terminator, padding or bounds check, so a text brings its
// own blanks and must end within the record.
void Put(Bytes& b, std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) b[offset + i] = static_cast<std::uint8_t>(text[i]);
}

// A record as the employee maintenance writes it, with every byte this
// program does not read filled with a pattern of its own.
Bytes SampleRecord() {
  Bytes b{};
  // Values run from 0x80 to 0xE0, outside ASCII, so a filler byte that gets blanked or zeroed
  // fails the comparison.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0x80 + i % 97);
  Put(b, 0, "AB    ");
  Put(b, 6, "ALEXANDRA BEATRICE HAMILTON   ");
  // Four accounts of six characters each, at 130, 136, 142 and 148.
  Put(b, 130, "5100  2110  2120  2130  ");
  Put(b, 175, "M");
  b[176] = '3';
  EncodeShortAmount(b.data() + 178, 150000);
  EncodeShortAmount(b.data() + 181, -1525);
  Put(b, 184, "   ");
  EncodePackedAmount(b.data() + 187, 420000);
  EncodePackedAmount(b.data() + 277, 5220050);
  // Two fields side by side: pay frequency "B" at 327, state "KS" at 328.
  Put(b, 327, "BKS");
  return b;
}

TEST(EmployeeRecordCodec, ReadsTheFieldsAtTheirOffsets) {
  Bytes b = SampleRecord();
  EmployeeRecord r = EmployeeRecord::Decode(b.data());
  EXPECT_EQ(r.code, "AB    ");
  EXPECT_EQ(r.name, "ALEXANDRA BEATRICE HAMILTON   ");
  EXPECT_EQ(r.grossPayAccount, "5100  ");
  EXPECT_EQ(r.ficaAccount, "2110  ");
  EXPECT_EQ(r.federalAccount, "2120  ");
  EXPECT_EQ(r.stateAccount, "2130  ");
  EXPECT_EQ(r.filingStatus, "M");
  EXPECT_EQ(r.allowancesByte, '3');
  EXPECT_EQ(r.standardGrossPay, 150000);
  EXPECT_EQ(r.fixedFederal, -1525);
  EXPECT_EQ(r.fixedState, 0);  // three blanks
  EXPECT_EQ(r.periodToDate[0], 420000);
  EXPECT_EQ(r.yearToDate[0], 5220050);
  EXPECT_EQ(r.payFrequency, "B");
  EXPECT_EQ(r.stateCode, "KS");
}

TEST(EmployeeRecordCodec, RewriteKeepsEveryByte) {
  Bytes b = SampleRecord();
  // Unchanged values, the blank ShortAmount and the other modules' bytes
  // come back exactly.
  EXPECT_EQ(EmployeeRecord::Decode(b.data()).Encode(), b);
  EmployeeRecord r = EmployeeRecord::Decode(b.data());
  r.fixedState = 4550;
  Bytes changed = r.Encode();
  EXPECT_EQ(DecodeShortAmount(changed.data() + 184), 4550);
  // The new amount occupies bytes 184 to 186 only.
  for (std::size_t i = 0; i < b.size(); ++i)
    if (i < 184 || i >= 187) {
      EXPECT_EQ(changed[i], b[i]) << "byte " << i;
    }
}

}  // namespace
