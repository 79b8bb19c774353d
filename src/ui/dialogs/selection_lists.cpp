#include "ui/dialogs/selection_lists.h"

#include <algorithm>
#include <cstdint>

#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/record_file.h"
#include "ui/dialogs/journal_notes.h"

namespace {

// What each list kind shows and where its code goes. The synonym list reads
// its one file directly; the others go through an index of 8-byte entries
// (6-byte key, 16-bit record number) into a master file.
struct ListKind {
  int kind;
  const char* title;
  const char* heading;
  const char* prefix;
  int targetField;
  std::size_t masterSize;
};

constexpr ListKind kKinds[] = {
    {kChartList, "Chart of Accounts", "Number\t\tDesctiption", "-1", kAccountField, 213},
    {kEmployeeList, "Employees", "Number\t\tName", "-2", kDescriptionField, 332},
    {kPayeeList, "Payees", "Number\t\tName", "-3", kDescriptionField, 290},
    {kCustomerList, "Customers", "Number\t\tName", "-6", kDescriptionField, 275},
    {kSynonymList, "Synonyms", "Code\t     Acct", "-4", kAccountField, 12},
};

const ListKind* FindKind(int kind) {
  for (const ListKind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

constexpr std::size_t kIndexEntrySize = 8;
constexpr std::size_t kNameOffset = 6;
constexpr std::size_t kNameWidth = 30;
// GLCOA: the account codes start at offset 36; code characters 1 and 12
// carry the "R" that makes an account postable.
constexpr std::size_t kAccountCodesOffset = 36;
constexpr std::size_t kPostableCode1 = kAccountCodesOffset + 0;
constexpr std::size_t kPostableCode12 = kAccountCodesOffset + 11;

bool IsDeletedName(const std::string& name) {
  return TrimRightBlanks(NulsToBlanks(name)) == "***DELETED***";
}

bool Append(std::vector<std::string>& lines, const std::string& key, const std::string& name) {
  if (lines.size() >= kSelectionLineLimit) return false;
  lines.push_back(SelectionListLine(NulsToBlanks(key), NulsToBlanks(name)));
  return true;
}

void ReadSynonymLines(RecordFile& synonyms, std::vector<std::string>& lines) {
  std::int64_t count = synonyms.UsableRecordCount();
  std::vector<std::uint8_t> record(12);
  for (std::int64_t n = 1; n <= count; ++n) {
    synonyms.Read(n, record.data());
    std::string name = GetText(record.data() + 6, 6);
    if (IsDeletedName(name)) continue;
    if (!Append(lines, GetText(record.data(), 6), name)) break;
  }
}

void ReadIndexedLines(RecordFile& index, RecordFile& master, bool chart,
                      std::vector<std::string>& lines) {
  std::int64_t count = index.UsableRecordCount();
  std::int64_t masterCount = master.RecordCount();
  std::vector<std::uint8_t> entry(kIndexEntrySize);
  std::vector<std::uint8_t> record(master.RecordSize());
  for (std::int64_t n = 1; n <= count; ++n) {
    index.Read(n, entry.data());
    std::string key = GetText(entry.data(), 6);
    std::int16_t at = GetInt16(entry.data() + 6);
    // An entry that points at no record of the master file shows its key
    // with a blank name; the master file is read only at real records.
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    bool valid = at >= 1 && at <= masterCount;
    if (valid) master.Read(at, record.data());
    if (chart && record[kPostableCode1] != 'R' && record[kPostableCode12] != 'R') continue;
    std::string name = valid ? GetText(record.data() + kNameOffset, kNameWidth)
                             : std::string(kNameWidth, ' ');
    if (IsDeletedName(name)) continue;
    if (!Append(lines, key, name)) break;
  }
}

// The files of one list while it is built and shown. The chart, employee,
// payee and synonym files are the session's own (their users reopen them
// before each use); the customer files belong to the list alone.
struct ListFiles {
  RecordFile* index = nullptr;  // none for synonyms
  RecordFile* master = nullptr;
  RecordFile customerIndex, customerMaster;
  void Close() {
    if (index) index->Close();
    if (master) master->Close();
  }
};

void OpenListFiles(PostingSession& session, const ListKind& k, ListFiles& files) {
  const std::string& dir = session.clientDirectory;
  auto open = [&](RecordFile& f, const char* name, std::size_t size, ShareMode share,
                  bool readOnlyFallback = false) {
    f.Open(SuitePath(dir, name), size, share, readOnlyFallback);
    return &f;
  };
  switch (k.kind) {
    case kChartList:
      files.master = open(session.chart.accounts, "GLCOA", k.masterSize, ShareMode::AllowRead);
      files.index = open(session.chart.index, "COA.NDX", kIndexEntrySize, ShareMode::Exclusive);
      break;
    case kEmployeeList:
      files.master = open(session.employees.master, "EMPLOYEE.FIL", k.masterSize, ShareMode::Exclusive);
      files.index = open(session.employees.index, "EMPLOYEE.IDX", kIndexEntrySize, ShareMode::Exclusive);
      break;
    case kPayeeList:
      files.master = open(session.payees.master, "PAYEE.Fil", k.masterSize, ShareMode::Exclusive);
      files.index = open(session.payees.index, "PAYEE.IDX", kIndexEntrySize, ShareMode::Exclusive);
      break;
    case kCustomerList:
      files.index = open(files.customerIndex, "ARCUST.IDX", kIndexEntrySize, ShareMode::Exclusive, true);
      files.master = open(files.customerMaster, "ARCUST.Fil", k.masterSize, ShareMode::Exclusive, true);
      break;
    case kSynonymList:
      files.master = open(session.chart.synonyms, "SYNONYM.NDX", k.masterSize, ShareMode::Exclusive);
      break;
  }
}

std::vector<std::string> BuildLines(const ListKind& k, ListFiles& files) {
  std::vector<std::string> lines;
  if (!files.master) return lines;
  if (k.kind == kSynonymList) ReadSynonymLines(*files.master, lines);
  else if (files.index) ReadIndexedLines(*files.index, *files.master, k.kind == kChartList, lines);
  return lines;
}

std::string RunCalculator(UiContext& ui) {
  std::int32_t option = 0;
  std::string result = ui.suite.CALCIT(option);
  // A calculator closed without a figure leaves the amount as it was.
  if (result.empty() || ui.state.resumeField != kAmountField) return result;
  std::string aligned = std::string(12, ' ') + result;
  aligned = aligned.substr(aligned.size() - 12);
  ui.entryFields.Set(kAmountField, aligned);
  return aligned;
}

}  // namespace

std::string SelectionListLine(std::string_view key, std::string_view name) {
  return FixedText(key, 7) + std::string(name);
}

int SelectionListTargetField(int kind) {
  const ListKind* k = FindKind(kind);
  return k ? k->targetField : 0;
}

std::vector<std::string> ReadSelectionLines(PostingSession& session, int kind) {
  const ListKind* k = FindKind(kind);
  if (!k) return {};
  ListFiles files;
  OpenListFiles(session, *k, files);
  std::vector<std::string> lines = BuildLines(*k, files);
  files.Close();
  return lines;
}

SelectionListRequest BuildSelectionListRequest(int kind, std::vector<std::string> lines,
                                               bool selectMode) {
  SelectionListRequest r;
  const ListKind* k = FindKind(kind);
  if (!k) return r;
  r.kind = kind;
  r.heading = k->heading;
  r.selectMode = selectMode;
  if (kind == kSynonymList) {
    r.title = std::string("Synonyms") + (selectMode ? " select" : " view");
    r.width = 90;
    r.listWidth = 80;
    r.listHeight = 104;
    r.height = 130;
  } else {
    r.title = std::string(k->title) + (selectMode ? " (select)" : " (view only)");
    r.width = 150;
    r.listWidth = 140;
    long long m = 10LL * static_cast<long long>(lines.size()) + 4;
    r.listHeight = static_cast<int>(std::clamp(m, 42LL, 170LL));
    r.height = r.listHeight + 32;
  }
  r.buttonTop = r.height - 16;
  const int single = r.width / 2 - 20;
  if (selectMode && kind == kSynonymList) {
    r.buttons = {{602, "&OK", single}};
  } else if (selectMode) {
    r.buttons = {{602, "&OK", 30}, {603, "&Cancel", 75}};
  } else {
    r.buttons = {{603, "&Cancel", single}};
  }
  r.horizontalExtent = kind == kChartList ? 250 : 0;
  r.lines = std::move(lines);
  return r;
}

std::string ShowSelectionList(UiContext& ui, int kind, int currentField) {
  if (kind == kCalculatorKind) return RunCalculator(ui);
  if (kind == kJournalNotesKind) {
    OpenJournalNotes(ui);
    return "";
  }
  const ListKind* k = FindKind(kind);
  if (!k) return "";

  bool selectMode = currentField == k->targetField;
  ListFiles files;
  OpenListFiles(ui.session, *k, files);
  SelectionListRequest request = BuildSelectionListRequest(kind, BuildLines(*k, files), selectMode);
  // The files stay open while the list is on screen, as the other modules
  // of the suite expect; none of them is open afterwards.
  int chosen = ui.dialogs.ShowSelectionList(request);
  files.Close();
  if (!selectMode || chosen < 0 || chosen >= static_cast<int>(request.lines.size())) return "";
  const std::string& line = request.lines[static_cast<std::size_t>(chosen)];
  if (line.empty()) return "";
  return std::string(k->prefix) + FixedText(line, 6);
}
