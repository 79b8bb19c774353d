/*
 * Converts chart and synonym records between their fixed byte layouts and fields. An account
 * record carries its original block from decoding to encoding, because Encode starts from that
 * copy and also compares the balance forward against it. A synonym needs no such copy, as its two
 * fields cover the whole record.
 */
#include "ledger/coa_record.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

CoaRecord CoaRecord::Decode(const std::uint8_t* bytes) {
  CoaRecord r;
  DecodeInto(bytes, r);
  return r;
}

// The caller must supply 213 readable bytes. Every field is overwritten, so nothing of the
// record's earlier contents remains.
void CoaRecord::DecodeInto(const std::uint8_t* bytes, CoaRecord& r) {
  std::copy(bytes, bytes + kSize, r.raw.begin());
  const char* text = reinterpret_cast<const char*>(bytes);
  // Assigning by length keeps blanks and NULs, so the text is always 6 characters long.
  r.accountNumber.assign(text, 6);
  r.description.assign(text + 6, 30);
  r.accountCodes.assign(text + 36, 27);
  r.periodDebits = DecodePackedAmount(bytes + 63);
  r.periodCredits = DecodePackedAmount(bytes + 68);
  r.priorPeriodAdjustments = DecodePackedAmount(bytes + 73);
  r.balanceForward = DecodePackedAmount(bytes + 78);
}

// In a record that was never decoded, raw is all zeros, so the bytes from offset 83 on go out as
// zeros.
std::array<std::uint8_t, CoaRecord::kSize> CoaRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  PutText(out.data(), 6, accountNumber);
  PutText(out.data() + 6, 30, description);
  PutText(out.data() + 36, 27, accountCodes);
  RewritePackedAmount(out.data() + 63, periodDebits);
  RewritePackedAmount(out.data() + 68, periodCredits);
  RewritePackedAmount(out.data() + 73, priorPeriodAdjustments);
  // The balance forward belongs to the period-end module: written only when
  // its value was changed, so a rewrite keeps its bytes as read.
  if (balanceForward != DecodePackedAmount(raw.data() + 78))
    RewritePackedAmount(out.data() + 78, balanceForward);
  return out;
}

SynonymRecord SynonymRecord::Decode(const std::uint8_t* bytes) {
  SynonymRecord r;
  r.code = GetText(bytes, 6);
  r.account = GetText(bytes + 6, 6);
  return r;
}

std::array<std::uint8_t, SynonymRecord::kSize> SynonymRecord::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data(), 6, code);
  PutText(out.data() + 6, 6, account);
  return out;
}
