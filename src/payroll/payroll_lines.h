#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"
#include "session/current_employee.h"
#include "session/fica_rates.h"
#include "session/posting_session.h"

// A payroll line is a journal line whose 25-character description reads
//   1      "/"
//   2..22  employee code (blanks removed), a blank and the name, cut at 22
//   23     a blank
//   24-25  the payroll code
// The employee's file supplies the accounts of the items it names.

// Which of the employee's accounts a payroll code pre-fills.
enum class PayrollAccount { None, GrossPay, Fica, Federal, State, NoAccount };

struct PayrollCode {
  const char* code;        // two letters
  const char* pickerText;  // as the pay-code picker lists it
  PayrollAccount account;
};

// The fourteen codes in the order of the pay-code picker.
const std::array<PayrollCode, 14>& PayrollCodes();

// The follow-up lines compute withholding only for these pay frequencies
// (B, S, W and N); monthly pay gets the account without an amount.
bool ComputesWithholding(std::string_view frequency);
std::vector<std::string> PayrollPickerTexts();

// The code of a picked or typed picker text: leading blanks removed, first
// two characters, capitals; nothing picked means "GP".
std::string PayrollCodeFromPick(std::string_view picked);

// The employee code as read back from a description: characters 2-7, blanks
// removed at both ends, capitals, cut before the first blank left inside.
std::string EmployeeCodeFromDescription(std::string_view description);
// Characters 24-25 of a description ("" when it is shorter than 24).
std::string PayrollCodeOfDescription(std::string_view description);

// "/" + code + blank + name cut to 22 characters, a blank and the payroll code.
std::string PayrollDescription(const CurrentEmployee& employee, std::string_view payrollCode);
// The account a payroll code pre-fills, blanks removed ("*" for tips, ""
// where the user fills it in).
std::string PayrollAccountFor(const CurrentEmployee& employee, std::string_view payrollCode);

// The entry-line texts of a payroll line.
struct PayrollLine {
  std::string description;
  std::string account;
  std::string amount;  // "" unless the code has a pre-filled amount
};

// Description and account for the code; a "GP" line of an employee with
// standard pay also gets the standard gross pay in "#.00".
PayrollLine BuildPayrollLine(const CurrentEmployee& employee, std::string_view payrollCode);

// Social security plus medicare withheld from a gross pay G, given the
// year-to-date gross Y before it: the social security part is r * G, except
// that once G + Y passes the wage base B (and Y is not zero) only the part
// below the base, r * (B - Y), is taxed, or nothing when Y has reached B;
// the medicare part is m * G. Each part is computed exactly with the rates
// as written and rounded to the cent (halves to even) before they are added. The result is positive; the journal line
// carries it negated.
MoneyCents FicaWithholding(MoneyCents gross, MoneyCents yearToDate, const FicaRates& rates);

// The next entry line after a payroll line was stored as the last line from
// the entry line: GP leads to FI, FI to FW, FW to SW. Any other code
// prepares nothing.
struct PayrollFollowUp {
  bool prepared = false;
  std::string description;
  std::string account;  // blanks removed; the caller validates it
  std::string amount;   // "" when nothing is computed
};

// postedDescription is the stored 25-character description, postedAmount
// the line's cents. Uses session.employee, session.rates and
// session.checkGross (the gross of the check for the withholding lines).
PayrollFollowUp PrefillPayrollFollowUp(const PostingSession& session, std::string_view postedDescription,
                                       MoneyCents postedAmount);
