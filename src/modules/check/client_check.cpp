#include "modules/check/client_check.h"

#include "modules/check/checker.h"
#include "payroll/employee_record.h"
#include "records/change_recovery.h"
#include "records/fixed_text.h"
#include "records/format_number.h"

namespace client_check {

std::string Money(MoneyCents cents) { return TrimBlanks(FormatNumber("##,###,###,###.##", DoubleFromCents(cents))); }

std::string Shown(const std::string& key) {
  std::string s = NulsToBlanks(key);
  return TrimRightBlanks(s);
}

std::vector<CheckFinding> Checker::Run() {
  // Something else under the undo file's name: what the last change
  // left cannot be told, and no change can be made.
  if (const std::string what = UndoNameHeldBy(dir_); !what.empty())
    Find(kChangeJournalName, "the undo file's name is taken by " + what +
                                 ", not an undo file of this program; what the last change left cannot be told, "
                                 "and the client cannot be changed until it is removed.");
  clientRead_ = ReadClientFields(dir_, settings_, change_);
  if (!clientRead_ && present_.count("client"))
    Find("CLIENT", "the file could not be read; the checks take the payables handling as off.");
  // The chart's index is read first, since the one pass over the lines
  // sums each account's totals; the findings keep the order in which a
  // reader follows them: the journal, the chart's index, the lines, the
  // accounts.
  std::vector<CheckFinding> journal, index, lines;
  Collect(index, [&] { ReadChartIndex(); });
  Collect(journal, [&] { CheckJournal(lines); });
  Append(journal);
  Append(index);
  Append(lines);
  CheckAccountTotals();
  CheckAccountKinds();
  CheckSynonyms();
  CheckSubledger(true);
  if (settings_.payables) CheckSubledger(false);
  CheckMasterIndex("EMPLOYEE.IDX", "EMPLOYEE.FIL", EmployeeRecord::kSize);
  CheckBankState();
  return std::move(findings_);
}

// Each file is read once, however many checks look at it.
const StoredFile& Checker::File(const std::string& name) {
  auto it = files_.find(name);
  if (it != files_.end()) return it->second;
  const bool shared = name == "GLTRAN." || name == "GLTRAN.CTL" || name == "GLCOA";
  const StoredFile& file =
      files_.emplace(name, ReadStored(dir_, present_, name, shared ? ShareMode::AllowRead : ShareMode::Exclusive, change_))
          .first->second;
  if (file.unreadable) Find(name, "the file could not be read; the checks take it as empty.");
  return file;
}

void Checker::Append(std::vector<CheckFinding>& more) {
  findings_.insert(findings_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace client_check

std::vector<CheckFinding> CheckClient(const std::string& clientDirectory, FileTransaction* change) {
  return client_check::Checker(clientDirectory, change).Run();
}
