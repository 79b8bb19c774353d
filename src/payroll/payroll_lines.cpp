#include "payroll/payroll_lines.h"

#include <algorithm>
#include <optional>

#include "payroll/withholding.h"
#include "records/fixed_text.h"
#include "records/format_number.h"

namespace {

constexpr std::size_t kNameEnd = 22;  // code and name end at position 22
constexpr std::size_t kCodeStart = 23;  // 0-based offset of position 24

const PayrollCode* FindCode(std::string_view code) {
  for (const PayrollCode& c : PayrollCodes())
    if (code == c.code) return &c;
  return nullptr;
}

std::string AccountText(const CurrentEmployee& e, PayrollAccount which) {
  switch (which) {
    case PayrollAccount::GrossPay: return TrimBlanks(e.grossPayAccount);
    case PayrollAccount::Fica: return TrimBlanks(e.ficaAccount);
    case PayrollAccount::Federal: return TrimBlanks(e.federalAccount);
    case PayrollAccount::State: return TrimBlanks(e.stateAccount);
    case PayrollAccount::NoAccount: return "*";
    case PayrollAccount::None: break;
  }
  return "";
}

// The first 23 characters of the posted description with the next code.
std::string FollowUpDescription(std::string_view posted, const char* nextCode) {
  return FixedText(posted, kCodeStart) + nextCode;
}

std::string JournalAmountText(MoneyCents cents) { return FormatNumber("#########.##", DoubleFromCents(cents)); }

// The federal or state line: the computed withholding for the check gross,
// or, for standard pay, the fixed amount in "##.##". Either way the line is
// a credit to the withholding liability: the employee maintenance stores the
// fixed figures as positive amounts (150.00 withheld is 150.00), so the sign
// stored says nothing about the side of the line.
std::string WithholdingAmount(const PostingSession& s, std::string_view kind, MoneyCents fixed) {
  const CurrentEmployee& e = s.employee;
  std::string amount;
  if (ComputesWithholding(e.payFrequency)) {
    MoneyCents w = ComputeWithholding(kind, e.payFrequency, e.filingStatus, e.allowances, s.checkGross,
                                      kind == "S" ? std::string_view(e.stateCode) : std::string_view());
    amount = JournalAmountText(-w);
  }
  if (e.hasStandardPay) amount = FormatNumber("##.##", DoubleFromCents(fixed < 0 ? fixed : -fixed));
  return amount;
}

}  // namespace

bool ComputesWithholding(std::string_view frequency) {
  return frequency == "B" || frequency == "S" || frequency == "W" || frequency == "N";
}

const std::array<PayrollCode, 14>& PayrollCodes() {
  static const std::array<PayrollCode, 14> codes = {{
      {"GP", "GP=Gross Pay", PayrollAccount::GrossPay},
      {"FI", "FI=Fica/Med", PayrollAccount::Fica},
      {"FW", "FW=Fed WH", PayrollAccount::Federal},
      {"SW", "SW=State WH", PayrollAccount::State},
      {"CW", "CW=Local WH", PayrollAccount::None},
      {"TP", "TP=Tips", PayrollAccount::NoAccount},
      {"M1", "M1=Misc. Ded 1", PayrollAccount::None},
      {"M2", "M2=Misc. Ded 2", PayrollAccount::None},
      {"M3", "M3=Misc. Ded 3", PayrollAccount::None},
      {"AE", "AE=Adv EI", PayrollAccount::None},
      {"CC", "CC=Childcare", PayrollAccount::None},
      {"K4", "K4=401K", PayrollAccount::None},
      {"CA", "CA=Cafeteria Plan", PayrollAccount::None},
      {"NT", "NT=Nontaxable", PayrollAccount::None},
  }};
  return codes;
}

std::vector<std::string> PayrollPickerTexts() {
  std::vector<std::string> texts;
  for (const PayrollCode& c : PayrollCodes()) texts.emplace_back(c.pickerText);
  return texts;
}

std::string PayrollCodeFromPick(std::string_view picked) {
  std::string code = ToUpperAscii(TrimLeftBlanks(picked).substr(0, 2));
  return code.empty() ? "GP" : code;
}

std::string EmployeeCodeFromDescription(std::string_view description) {
  std::string code = ToUpperAscii(TrimBlanks(description.substr(std::min<std::size_t>(1, description.size()), 6)));
  std::size_t blank = code.find(' ');
  if (blank != std::string::npos) code.resize(blank);
  return code;
}

std::string PayrollCodeOfDescription(std::string_view description) {
  if (description.size() <= kCodeStart) return "";
  return std::string(description.substr(kCodeStart, 2));
}

std::string PayrollDescription(const CurrentEmployee& employee, std::string_view payrollCode) {
  std::string head = "/" + TrimBlanks(employee.code) + " " + FixedText(employee.name, 30);
  return FixedText(head, kNameEnd) + " " + std::string(payrollCode);
}

std::string PayrollAccountFor(const CurrentEmployee& employee, std::string_view payrollCode) {
  const PayrollCode* code = FindCode(payrollCode);
  return code ? AccountText(employee, code->account) : "";
}

PayrollLine BuildPayrollLine(const CurrentEmployee& employee, std::string_view payrollCode) {
  PayrollLine line;
  line.description = PayrollDescription(employee, payrollCode);
  line.account = PayrollAccountFor(employee, payrollCode);
  if (payrollCode == "GP" && employee.hasStandardPay)
    line.amount = FormatNumber("#.00", DoubleFromCents(employee.standardGrossPay));
  return line;
}

MoneyCents FicaWithholding(MoneyCents gross, MoneyCents yearToDate, const FicaRates& rates) {
  // A wage base beyond the money range (a damaged FICA.RAT) limits nothing;
  // a year-to-date gross that cannot be held (a damaged figure) puts the
  // check above any base.
  const MoneyCents base = std::clamp(CentsFromDouble(rates.socialSecurityWageBase), kMinMoneyCents, kMaxMoneyCents);
  MoneyCents socialSecurity = rates.socialSecurityRate.TimesCents(gross);
  const std::optional<MoneyCents> toDate = CheckedSum(gross, yearToDate);
  if (yearToDate != 0 && (!toDate || *toDate > base)) {
    const MoneyCents belowBase = base - yearToDate;
    socialSecurity = belowBase > 0 ? rates.socialSecurityRate.TimesCents(belowBase) : 0;
  }
  const MoneyCents medicare = rates.medicareRate.TimesCents(gross);
  // Beyond the money range the withholding is damaged: the follow-up line
  // it fills in is then refused when posted, never posted wrapped.
  return ShownSum(socialSecurity, medicare);
}

PayrollFollowUp PrefillPayrollFollowUp(const PostingSession& session, std::string_view postedDescription,
                                       MoneyCents postedAmount) {
  const CurrentEmployee& e = session.employee;
  const std::string code = PayrollCodeOfDescription(postedDescription);
  PayrollFollowUp next;
  if (code == "GP") {
    next.description = FollowUpDescription(postedDescription, "FI");
    next.account = TrimBlanks(e.ficaAccount);
    next.amount = JournalAmountText(-FicaWithholding(postedAmount, e.yearToDateGross, session.rates));
  } else if (code == "FI") {
    next.description = FollowUpDescription(postedDescription, "FW");
    next.account = TrimBlanks(e.federalAccount);
    next.amount = WithholdingAmount(session, "F", e.fixedFederal);
  } else if (code == "FW") {
    next.description = FollowUpDescription(postedDescription, "SW");
    next.account = TrimBlanks(e.stateAccount);
    next.amount = WithholdingAmount(session, "S", e.fixedState);
  } else {
    return next;
  }
  next.prepared = true;
  return next;
}
