/*
 * Translates an employee record between its stored bytes and its fields. Decode keeps a full copy
 * of the bytes in raw and Encode starts from that copy, so a record meant to replace a stored one
 * has to come from Decode first. Texts are put back unconditionally, while amounts are first
 * compared with the bytes already there. The offsets in the two methods must be changed together.
 */
#include "payroll/employee_record.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// Nine totals of 5 bytes fill 45, so the blocks at 187, 232 and 277 adjoin and the last one ends
// at byte 321.
void DecodeTotals(const std::uint8_t* p, std::array<MoneyCents, 9>& totals) {
  for (std::size_t i = 0; i < totals.size(); ++i) totals[i] = DecodePackedAmount(p + 5 * i);
}

// The totals belong to the employee update; a field is rewritten only when
// its value changed, so its stored form survives otherwise.
void EncodeTotals(std::uint8_t* p, const std::array<MoneyCents, 9>& totals) {
  for (std::size_t i = 0; i < totals.size(); ++i)
    if (DecodePackedAmount(p + 5 * i) != totals[i]) EncodePackedAmount(p + 5 * i, totals[i]);
}

// Three stored blanks read as zero; keep them unless the value changed.
void EncodeShortIfChanged(std::uint8_t* p, MoneyCents value) {
  if (DecodeShortAmount(p) != value) EncodeShortAmount(p, value);
}

}  // namespace

EmployeeRecord EmployeeRecord::Decode(const std::uint8_t* bytes) {
  EmployeeRecord r;
  std::copy(bytes, bytes + kSize, r.raw.begin());
  r.code = GetText(bytes, 6);
  r.name = GetText(bytes + 6, 30);
  r.grossPayAccount = GetText(bytes + 130, 6);
  r.ficaAccount = GetText(bytes + 136, 6);
  r.federalAccount = GetText(bytes + 142, 6);
  r.stateAccount = GetText(bytes + 148, 6);
  r.filingStatus = GetText(bytes + 175, 1);
  // Kept as stored, because AllowanceCount turns both byte 2 and byte 50 into 2 and the count
  // alone could not restore the right one.
  r.allowancesByte = bytes[176];
  r.standardGrossPay = DecodeShortAmount(bytes + 178);
  r.fixedFederal = DecodeShortAmount(bytes + 181);
  r.fixedState = DecodeShortAmount(bytes + 184);
  DecodeTotals(bytes + 187, r.periodToDate);
  DecodeTotals(bytes + 232, r.otherTotals);
  DecodeTotals(bytes + 277, r.yearToDate);
  r.payFrequency = GetText(bytes + 327, 1);
  r.stateCode = GetText(bytes + 328, 2);
  return r;
}

std::array<std::uint8_t, EmployeeRecord::kSize> EmployeeRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  PutText(out.data(), 6, code);
  PutText(out.data() + 6, 30, name);
  PutText(out.data() + 130, 6, grossPayAccount);
  PutText(out.data() + 136, 6, ficaAccount);
  PutText(out.data() + 142, 6, federalAccount);
  PutText(out.data() + 148, 6, stateAccount);
  PutText(out.data() + 175, 1, filingStatus);
  out[176] = allowancesByte;
  // The amount helpers compare against what out holds, which at these offsets is still the raw
  // copy.
  EncodeShortIfChanged(out.data() + 178, standardGrossPay);
  EncodeShortIfChanged(out.data() + 181, fixedFederal);
  EncodeShortIfChanged(out.data() + 184, fixedState);
  EncodeTotals(out.data() + 187, periodToDate);
  EncodeTotals(out.data() + 232, otherTotals);
  EncodeTotals(out.data() + 277, yearToDate);
  PutText(out.data() + 327, 1, payFrequency);
  PutText(out.data() + 328, 2, stateCode);
  return out;
}
