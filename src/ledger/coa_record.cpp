#include "ledger/coa_record.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// The fields of an account, each named once for both directions: the texts,
// then the three period totals a rewrite writes (the balance forward after
// them is read only). Written out rather than looped over, so a chart of
// many accounts decodes without an indirection per field.
template <class Record, class Text, class Amount>
void ForEachField(Record& r, Text text, Amount amount) {
  text(r.accountNumber, CoaRecord::kAccountNumber);
  text(r.description, CoaRecord::kDescription);
  text(r.accountCodes, CoaRecord::kAccountCodes);
  amount(r.periodDebits, CoaRecord::kPeriodDebits);
  amount(r.periodCredits, CoaRecord::kPeriodCredits);
  amount(r.priorPeriodAdjustments, CoaRecord::kPriorPeriodAdjustments);
}

}  // namespace

CoaRecord CoaRecord::Decode(const std::uint8_t* bytes) {
  CoaRecord r;
  DecodeInto(bytes, r);
  return r;
}

void CoaRecord::DecodeInto(const std::uint8_t* bytes, CoaRecord& r) {
  std::copy(bytes, bytes + kSize, r.raw.begin());
  const char* text = reinterpret_cast<const char*>(bytes);
  ForEachField(
      r, [&](std::string& field, FieldPlace place) { field.assign(text + place.offset, place.width); },
      [&](MoneyCents& field, FieldPlace place) { field = DecodePackedAmount(bytes + place.offset); });
  r.balanceForward = DecodePackedAmount(bytes + kBalanceForward.offset);
}

std::array<std::uint8_t, CoaRecord::kSize> CoaRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  ForEachField(
      *this, [&](const std::string& field, FieldPlace place) { PutText(out.data() + place.offset, place.width, field); },
      [&](MoneyCents field, FieldPlace place) { RewritePackedAmount(out.data() + place.offset, field); });
  // The balance forward belongs to the period-end module: written only when
  // its value was changed, so a rewrite keeps its bytes as read.
  if (balanceForward != DecodePackedAmount(raw.data() + kBalanceForward.offset))
    RewritePackedAmount(out.data() + kBalanceForward.offset, balanceForward);
  return out;
}

SynonymRecord SynonymRecord::Decode(const std::uint8_t* bytes) {
  SynonymRecord r;
  r.code = GetText(bytes + kCode.offset, kCode.width);
  r.account = GetText(bytes + kAccount.offset, kAccount.width);
  return r;
}

std::array<std::uint8_t, SynonymRecord::kSize> SynonymRecord::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutText(out.data() + kCode.offset, kCode.width, code);
  PutText(out.data() + kAccount.offset, kAccount.width, account);
  return out;
}
