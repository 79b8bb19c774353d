#include "ledger/coa_record.h"

#include <algorithm>

#include "records/fixed_text.h"
#include "records/packed_amount.h"

namespace {

// The fields of an account, each once for both directions.
struct TextField {
  std::string CoaRecord::*member;
  FieldPlace place;
};
constexpr TextField kTextFields[] = {
    {&CoaRecord::accountNumber, CoaRecord::kAccountNumber},
    {&CoaRecord::description, CoaRecord::kDescription},
    {&CoaRecord::accountCodes, CoaRecord::kAccountCodes},
};
struct AmountField {
  MoneyCents CoaRecord::*member;
  FieldPlace place;
};
// The three period totals, which a rewrite writes; the balance forward
// after them is read only.
constexpr AmountField kPeriodTotals[] = {
    {&CoaRecord::periodDebits, CoaRecord::kPeriodDebits},
    {&CoaRecord::periodCredits, CoaRecord::kPeriodCredits},
    {&CoaRecord::priorPeriodAdjustments, CoaRecord::kPriorPeriodAdjustments},
};

}  // namespace

CoaRecord CoaRecord::Decode(const std::uint8_t* bytes) {
  CoaRecord r;
  DecodeInto(bytes, r);
  return r;
}

void CoaRecord::DecodeInto(const std::uint8_t* bytes, CoaRecord& r) {
  std::copy(bytes, bytes + kSize, r.raw.begin());
  const char* text = reinterpret_cast<const char*>(bytes);
  for (const TextField& f : kTextFields) (r.*f.member).assign(text + f.place.offset, f.place.width);
  for (const AmountField& f : kPeriodTotals) r.*f.member = DecodePackedAmount(bytes + f.place.offset);
  r.balanceForward = DecodePackedAmount(bytes + kBalanceForward.offset);
}

std::array<std::uint8_t, CoaRecord::kSize> CoaRecord::Encode() const {
  std::array<std::uint8_t, kSize> out = raw;
  for (const TextField& f : kTextFields) PutText(out.data() + f.place.offset, f.place.width, this->*f.member);
  for (const AmountField& f : kPeriodTotals) RewritePackedAmount(out.data() + f.place.offset, this->*f.member);
  // The balance forward belongs to the period-end module: written only when
  // its value was changed, so a rewrite keeps its bytes as read.
  if (balanceForward != DecodePackedAmount(raw.data() + kBalanceForward.offset))
    RewritePackedAmount(out.data() + kBalanceForward.offset, balanceForward);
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
