/*
 * Converts an employee record between its stored bytes and typed fields so that a decode followed
 * by an encode disturbs as little as possible. Decode keeps a full copy of the bytes beside the
 * fields, and Encode lays the fields over that copy. Amounts are compared with the stored form
 * before being written, while text and the allowances byte are written each time.
 */
#include "payroll/employee_record.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// Nine totals of 5 bytes fill a 45-byte block: the first is at p, the last at p + 40.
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

// The text fields, each named once for both directions.
template <class Record, class Text>
void ForEachText(Record& r, Text text) {
  // Record is const when encoding and not when decoding, so this one list serves both, and a field
  // added here is both read and written.
  text(r.code, EmployeeRecord::kCode);
  text(r.name, EmployeeRecord::kName);
  text(r.grossPayAccount, EmployeeRecord::kGrossPayAccount);
  text(r.ficaAccount, EmployeeRecord::kFicaAccount);
  text(r.federalAccount, EmployeeRecord::kFederalAccount);
  text(r.stateAccount, EmployeeRecord::kStateAccount);
  text(r.filingStatus, EmployeeRecord::kFilingStatus);
  text(r.payFrequency, EmployeeRecord::kPayFrequency);
  text(r.stateCode, EmployeeRecord::kStateCode);
}

}  // namespace

EmployeeRecord EmployeeRecord::Decode(const std::uint8_t* bytes) {
  EmployeeRecord r;
  // Encode starts from this copy. The caller must supply kSize readable bytes, as no length is
  // passed.
  std::copy(bytes, bytes + kSize, r.raw.begin());
  ForEachText(r, [&](std::string& field, FieldPlace place) { field = GetText(bytes + place.offset, place.width); });
  r.allowancesByte = bytes[kAllowances.offset];
  r.standardGrossPay = DecodeShortAmount(bytes + kStandardGrossPay.offset);
  r.fixedFederal = DecodeShortAmount(bytes + kFixedFederal.offset);
  r.fixedState = DecodeShortAmount(bytes + kFixedState.offset);
  DecodeTotals(bytes + kPeriodToDate.offset, r.periodToDate);
  DecodeTotals(bytes + kOtherTotals.offset, r.otherTotals);
  DecodeTotals(bytes + kYearToDate.offset, r.yearToDate);
  return r;
}

std::array<std::uint8_t, EmployeeRecord::kSize> EmployeeRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  ForEachText(*this, [&](const std::string& field, FieldPlace place) {
    PutText(out.data() + place.offset, place.width, field);
  });
  out[kAllowances.offset] = allowancesByte;
  // out still holds the stored bytes of the amounts here, so the helpers compare against what was
  // read. Example: blanks with a value of 0 stay blanks, but a value of 150.00 replaces them.
  EncodeShortIfChanged(out.data() + kStandardGrossPay.offset, standardGrossPay);
  EncodeShortIfChanged(out.data() + kFixedFederal.offset, fixedFederal);
  EncodeShortIfChanged(out.data() + kFixedState.offset, fixedState);
  EncodeTotals(out.data() + kPeriodToDate.offset, periodToDate);
  EncodeTotals(out.data() + kOtherTotals.offset, otherTotals);
  EncodeTotals(out.data() + kYearToDate.offset, yearToDate);
  return out;
}
