#include "ui/dialogs/payroll_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ledger/all_or_nothing.h"
#include "ledger/chart.h"
#include "ledger/post_transaction.h"
#include "payroll/employee.h"
#include "payroll/payroll_check.h"
#include "records/fixed_text.h"
#include "records/format_number.h"
#include "records/numeric_text.h"
#include "ui/lines/list_view.h"
#include "ui/dialogs/payroll_dialog_port.h"
#include "ui/ports.h"
#include "ui/effects/posting_effects.h"

namespace {

bool IsAmountBox(int id) {
  return id == kPayGrossPay || id == kPayTips || id == kPayFederal || id == kPayState ||
         id == kPayDeduction;
}

bool IsAccountBox(int id) {
  return id == kPayGrossPayAccount || id == kPayFicaAccount || id == kPayFederalAccount ||
         id == kPayStateAccount || id == kPayDeductionAccount;
}

// The boxes Enter walks through (the deduction number leads on to the
// deduction amount beside it).
bool IsEnterChainBox(int id) {
  return id == kPayCheckNumber || id == kPayDeductionNumber || IsAmountBox(id) ||
         IsAccountBox(id);
}

bool IsBlank(const std::string& text) { return TrimBlanks(text).empty(); }

MoneyCents CentsOf(const std::string& text) { return CentsFromDouble(NumericValue(text)); }

PayrollCheckInput InputFrom(const PayrollDialogPort& port) {
  return {port.Text(kPayGrossPay), port.Text(kPayTips), port.Text(kPayFederal),
          port.Text(kPayState), port.Text(kPayDeduction)};
}

PayrollCheck ComputeFor(const PostingSession& session, const PayrollCheckInput& input) {
  return ComputePayrollCheck(input, session.employee.fileYearToDateGross,
                             CentsFromDouble(session.rates.socialSecurityWageBase));
}

// The texts of a showing that ended with Done.
struct CheckValues {
  std::string checkNumber;
  PayrollCheckInput amounts;
  std::string grossPayAccount, ficaAccount, federalAccount, stateAccount;
  std::string deductionNumber, deductionAccount;
};

// One showing of the dialog: the live computation, the Enter moves and the
// enabling of Done.
class DialogShowing : public PayrollDialogEvents {
 public:
  // refill: the texts of a check that could not be posted, typed in again
  // so the user can try once more without retyping them.
  DialogShowing(const PostingSession& session, PayrollDialogPort& port,
                const CheckValues* refill = nullptr)
      : session_(session), port_(port), refill_(refill) {}

  void Opened() override {
    TestDone();
    Recompute();
    if (refill_) Refill(*refill_);
  }

  void BoxNotified(int id) override {
    if (IsEnterChainBox(id)) lastBox_ = id;
    if (IsAmountBox(id)) Recompute();
    if (IsAccountBox(id)) TestDone();
  }

  void EnterPressed() override {
    int next = NextBox(lastBox_);
    lastBox_ = next;
    port_.SetFocus(next);
  }

 private:
  void Recompute() {
    PayrollCheck check = ComputeFor(session_, InputFrom(port_));
    port_.SetText(kPayFica, PayrollAmountText(check.fica));
    port_.SetText(kPayNetCheck, PayrollAmountText(check.net));
  }

  // Blanks count as text; once enabled, Done stays enabled for this showing.
  void TestDone() {
    if (port_.DoneEnabled()) return;
    if (!port_.Text(kPayGrossPayAccount).empty() && !port_.Text(kPayFicaAccount).empty() &&
        !port_.Text(kPayFederalAccount).empty())
      port_.EnableDone();
  }

  // After an amount the account beside it, but only while that is blank;
  // after an account the next amount.
  int AmountThenAccount(int account, int nextAmount) const {
    return IsBlank(port_.Text(account)) ? account : nextAmount;
  }

  int NextBox(int from) const {
    switch (from) {
      case kPayCheckNumber: return kPayGrossPay;
      case kPayGrossPay: return AmountThenAccount(kPayGrossPayAccount, kPayTips);
      case kPayGrossPayAccount: return kPayTips;
      case kPayTips: return AmountThenAccount(kPayFicaAccount, kPayFederal);
      case kPayFicaAccount: return kPayFederal;
      case kPayFederal: return AmountThenAccount(kPayFederalAccount, kPayState);
      case kPayFederalAccount: return kPayState;
      case kPayState: return AmountThenAccount(kPayStateAccount, kPayDeduction);
      case kPayStateAccount: return kPayDeduction;
      case kPayDeductionNumber: return kPayDeduction;
      case kPayDeduction: return AmountThenAccount(kPayDeductionAccount, kPayCheckNumber);
      default: return kPayCheckNumber;  // the deduction account
    }
  }

  void Refill(const CheckValues& v) {
    port_.SetText(kPayGrossPay, v.amounts.grossPay);
    port_.SetText(kPayTips, v.amounts.tips);
    port_.SetText(kPayFederal, v.amounts.federal);
    port_.SetText(kPayState, v.amounts.state);
    port_.SetText(kPayDeductionNumber, v.deductionNumber);
    port_.SetText(kPayDeduction, v.amounts.deduction);
    port_.SetText(kPayDeductionAccount, v.deductionAccount);
    lastBox_ = kPayCheckNumber;  // the texts came in without the focus moving
  }

  const PostingSession& session_;
  PayrollDialogPort& port_;
  const CheckValues* refill_;
  int lastBox_ = kPayCheckNumber;  // the first box has the focus when the dialog opens
};

CheckValues ReadValues(const PayrollDialogPort& port) {
  CheckValues v;
  v.checkNumber = port.Text(kPayCheckNumber);
  v.amounts = InputFrom(port);
  v.grossPayAccount = port.Text(kPayGrossPayAccount);
  v.ficaAccount = port.Text(kPayFicaAccount);
  v.federalAccount = port.Text(kPayFederalAccount);
  v.stateAccount = port.Text(kPayStateAccount);
  v.deductionNumber = port.Text(kPayDeductionNumber);
  v.deductionAccount = port.Text(kPayDeductionAccount);
  return v;
}

// An account passes when the first index entry of its number, the one its
// lines are posted to, leads to a postable account.
bool AccountPasses(PostingSession& session, const std::string& account) {
  int n = FindAccountRecord(session, account);
  return n != 0 && IsPostable(ReadCoaRecord(session, n));
}

struct AccountTest {
  bool applies;
  const std::string& account;
  const char* name;
  int box;
};

struct Rejection {
  std::string message;
  int box;  // the account box that holds the account
};

// The first account that fails, in the order the check lists them; none
// when all pass.
std::optional<Rejection> FirstRejection(PostingSession& session, const CheckValues& v) {
  const MoneyCents gross = CentsOf(v.amounts.grossPay);
  const MoneyCents tips = CentsOf(v.amounts.tips);
  const std::array<AccountTest, 5> tests{{
      {gross != 0, v.grossPayAccount, "Gross Pay", kPayGrossPayAccount},
      {gross != 0 || tips != 0, v.ficaAccount, "Fica Payable", kPayFicaAccount},
      {CentsOf(v.amounts.federal) != 0, v.federalAccount, "Federal Withholding", kPayFederalAccount},
      {CentsOf(v.amounts.state) != 0, v.stateAccount, "State Withholding", kPayStateAccount},
      {CentsOf(v.amounts.deduction) != 0, v.deductionAccount, "Misc. Deduction", kPayDeductionAccount},
  }};
  OpenChartFiles(session, false);
  for (const AccountTest& t : tests) {
    if (t.applies && !AccountPasses(session, t.account))
      return Rejection{t.account + " is not a valid account for " + t.name + ". Please Correct", t.box};
  }
  return std::nullopt;
}

struct CheckLine {
  std::string code;
  std::string account;
  std::string amount;
};

std::vector<CheckLine> LinesOf(const CheckValues& v, const PayrollCheck& check) {
  std::vector<CheckLine> lines;
  lines.push_back({"GP", v.grossPayAccount, v.amounts.grossPay});
  if (CentsOf(v.amounts.tips) != 0) lines.push_back({"TP", "*", v.amounts.tips});
  lines.push_back({"FI", v.ficaAccount, TrimBlanks(PayrollAmountText(check.fica))});
  if (CentsOf(v.amounts.federal) != 0)
    lines.push_back({"FW", v.federalAccount, v.amounts.federal});
  if (CentsOf(v.amounts.state) != 0) lines.push_back({"SW", v.stateAccount, v.amounts.state});
  if (CentsOf(v.amounts.deduction) != 0 && !v.deductionAccount.empty()) {
    std::string code = "M" + (v.deductionNumber.empty() ? std::string("1")
                                                        : v.deductionNumber.substr(0, 1));
    lines.push_back({code, v.deductionAccount, v.amounts.deduction});
  }
  return lines;
}

enum class CheckPosted { Posted, NotPosted, JournalFull };

// Posts the check's lines with consecutive record numbers from the entry
// line's, each with the entry line's journal and date and the check number
// as reference. The posting routine is told the lines come from here so it
// pre-fills no follow-up line. A line the journal refused (and reported)
// ends the check there: the lines after it would only be refused in turn.
//
// The lines are one change: a check the journal cannot hold in full is
// refused before anything is posted, and when a file fails at any line (or
// at the end) none of the check's lines reach the files, the session is as
// before the check, the list is rebuilt to match, and one message says so.
CheckPosted PostCheck(UiContext& ui, const CheckValues& v) {
  PostingSession& s = ui.session;
  const PayrollCheck check = ComputeFor(s, v.amounts);
  const std::vector<CheckLine> lines = LinesOf(v, check);
  if (s.recordCount + static_cast<int>(lines.size()) > kMaxJournalLines) {
    ui.window.MessageBox("The journal is full (32,767 lines): it has room for " +
                             std::to_string(std::max(kMaxJournalLines - s.recordCount, 0)) +
                             " more and the pay check takes " + std::to_string(lines.size()) +
                             ". The pay check was not posted.",
                         "Error", kMbOk | kMbIconStop);
    return CheckPosted::JournalFull;
  }
  const std::string base =
      FixedText("/" + TrimBlanks(s.employee.code) + " " + TrimBlanks(s.employee.name), 22);
  const EntryState& entry = ui.state;
  const std::string journal = entry.entry[2];
  const std::string date = entry.entry[3];
  const int firstLine = LineNumberFromText(entry.entry[1]);
  int record = static_cast<int>(std::lround(NumericValue(entry.entry[1])));

  // The entry line as the check found it, put back when the check is not
  // posted (the books go back to where they were, and so does the line).
  const EntryFields entryBefore = entry.entry;
  const LineDefaults defaultsBefore = entry.defaults;
  const int resumeBefore = entry.resumeField, recordNumberBefore = entry.recordNumber;

  FileFailure failure;
  PostingGroup group(s, firstLine);
  bool failed = false;
  for (const CheckLine& line : lines) {
    LineToPost post;
    post.number = std::to_string(record++);
    post.journal = journal;
    post.date = date;
    post.reference = v.checkNumber;
    post.description = base + " " + line.code;
    post.account = line.account;
    post.amount = line.amount;
    post.fromPayrollDialog = true;
    const int before = s.recordCount;
    if (!PostEntryLine(ui, post, failure)) {
      failed = true;
      break;
    }
    if (s.recordCount != before + 1) break;
  }
  if (failed)
    group.GiveUp();
  else
    failed = !group.Commit(failure);
  if (failed) {
    ui.state.entry = entryBefore;
    ui.state.defaults = defaultsBefore;
    ui.state.resumeField = resumeBefore;
    ui.state.recordNumber = recordNumberBefore;
  }
  if (!failed) return CheckPosted::Posted;

  ListRebuild(ui);
  ShowTotals(ui);
  ui.window.MessageBox(ChangeNotMadeMessage("The pay check was not posted.", failure, false) +
                           " The payroll dialog still holds what you typed.",
                       kChangeNotMadeTitle, kMbOk | kMbIconStop);
  return CheckPosted::NotPosted;
}

void ClearReferenceToAmount(UiContext& ui) {
  for (int id : {kReferenceField, kDescriptionField, kAccountField, kAmountField})
    ui.entryFields.Set(id, "");
}

void LeaveEntryLine(UiContext& ui, int field) {
  ui.state.currentField = field;
  ui.state.resumeField = field;
}

}  // namespace

std::string RunPayrollDialog(UiContext& ui) {
  PostingSession& s = ui.session;
  OpenEmployeeFiles(s);
  LoadEmployee(s, s.employee.code);

  PayrollDialogStart start;
  start.title = "Advanced Payroll Dialog (" + TrimBlanks(s.clientDirectory) + ")";
  start.employeeCode = TrimBlanks(s.employee.code);
  start.employeeName = TrimRightBlanks(s.employee.name);
  start.colours = ui.state.display.depth > 8;
  const std::string& reference = ui.state.entry[4];
  start.checkNumber = NumericValue(reference) != 0 ? reference : s.lastCheckNumber;

  // A check that was refused or could not be posted: the dialog comes back
  // holding everything typed, so one wrong account costs no retyping.
  std::optional<CheckValues> notPosted;
  for (;;) {
    start.grossPayAccount = s.employee.grossPayAccount;
    start.ficaAccount = s.employee.ficaAccount;
    start.federalAccount = s.employee.federalAccount;
    start.stateAccount = s.employee.stateAccount;

    PayrollDialogResult result = PayrollDialogResult::Cancel;
    if (ui.payrollDialog) {
      DialogShowing showing(s, *ui.payrollDialog, notPosted ? &*notPosted : nullptr);
      result = ui.payrollDialog->Show(start, showing);
    }
    if (result != PayrollDialogResult::Done) {
      // Cancel and the close button alike: nothing is posted.
      ClearReferenceToAmount(ui);
      LeaveEntryLine(ui, kDateField);
      return "0";
    }

    // The typed check number and accounts stand until the next load of an
    // employee, also for the dialog shown again after a rejection.
    CheckValues values = ReadValues(*ui.payrollDialog);
    start.checkNumber = values.checkNumber;
    s.lastCheckNumber = values.checkNumber;
    s.employee.grossPayAccount = values.grossPayAccount;
    s.employee.ficaAccount = values.ficaAccount;
    s.employee.federalAccount = values.federalAccount;
    s.employee.stateAccount = values.stateAccount;

    notPosted.reset();
    start.selectedBox = 0;
    if (auto problem = FirstRejection(s, values)) {
      ui.window.MessageBox(problem->message, "Problem", kMbOk | kMbIconStop);
      notPosted = values;
      start.selectedBox = problem->box;  // ready to be typed over
      continue;
    }

    if (CentsOf(values.amounts.grossPay) != 0) {
      const CheckPosted posted = PostCheck(ui, values);
      if (posted == CheckPosted::NotPosted) {
        notPosted = values;
        continue;
      }
      if (posted == CheckPosted::JournalFull) {
        // It cannot fit however often it is tried: as after Cancel.
        ClearReferenceToAmount(ui);
        LeaveEntryLine(ui, kDateField);
        return "0";
      }
    }
    ui.entryFields.Set(kRecordNumberField, FormatNumber("####", s.recordCount + 1));
    ClearReferenceToAmount(ui);
    LeaveEntryLine(ui, kJournalField);
    return "1";
  }
}
