#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/index_entry.h"
#include "modules/check/account_table.h"
#include "modules/check/client_check.h"
#include "modules/check/stored_file.h"
#include "session/client_file.h"
#include "records/money.h"

namespace client_check {

// Money as the findings show it: "1,234.56", no blanks.
std::string Money(MoneyCents cents);
// A key as stored, NULs as blanks and the blanks on the right trimmed.
std::string Shown(const std::string& key);

// One run of the check over a client directory: each file read once, the
// findings in the order a reader follows them. Each family of checks (the
// journal, the indexes, the chart, the synonyms, the subledgers) is defined
// in a file of its own.
class Checker {
 public:
  // Inside a change (change set), every file is read through it.
  explicit Checker(std::string directory, FileTransaction* change = nullptr)
      : dir_(std::move(directory)), change_(change), present_(ListClientFiles(dir_)) {}

  std::vector<CheckFinding> Run();

 private:
  // A line that reaches a subledger, decoded whole when it is checked.
  struct RoutedLine {
    std::int32_t number;
    MoneyCents amount;
    const std::uint8_t* bytes;
  };
  struct Totals {
    MoneyCents debits = 0, credits = 0, adjustments = 0;
  };

  // Each file is read once, however many checks look at it.
  const StoredFile& File(const std::string& name);
  void Find(const std::string& file, std::string message) { findings_.push_back({file, std::move(message)}); }
  // Runs a check with its findings going to into instead.
  template <class F>
  void Collect(std::vector<CheckFinding>& into, F check) {
    std::swap(into, findings_);
    check();
    std::swap(into, findings_);
  }
  void Append(std::vector<CheckFinding>& more);

  // The indexes (index_check.cpp).
  // COA.NDX against GLCOA; the table of accounts the lines post to.
  void ReadChartIndex();
  // An index of 8-byte entries: each entry names a record of its master
  // file, keys ascend and none repeats. Returns the entries.
  std::vector<IndexEntry> CheckMasterIndex(const std::string& indexName, const std::string& masterName,
                                           std::size_t masterSize);
  // False when key does not come after before (a repeat or out of order).
  bool CheckOrder(const std::string& file, const std::string& before, const std::string& key, std::int64_t k,
                  const char* what);
  // Keys that ascend repeat only next to each other, which CheckOrder
  // reports; in an index out of order a key can come again further on, and
  // every lookup then stops at its first entry.
  void CheckDistantRepeats(const std::string& file, const std::vector<IndexEntry>& entries);

  // The journal (journal_check.cpp).
  // GLTRAN and GLTRAN.CTL: count, size and total; each line's account
  // (into lineFindings) and its share of the account's totals.
  void CheckJournal(std::vector<CheckFinding>& lineFindings);

  // The chart (chart_check.cpp).
  // Each account's three period totals against what its lines give.
  void CheckAccountTotals();
  // Each account's kind against the first income account of CLIENT: the
  // balance line and the close take the accounts at or above it for the
  // income statement, whose balances start each fiscal year from zero. A
  // balance-sheet account there loses its balance forward; an income or
  // expense account below it carries one into the new year. A blank first
  // income account puts every account there: one finding for them all.
  void CheckAccountKinds();

  // The synonyms (synonym_check.cpp).
  // SYNONYM.NDX: each code leads, through other synonyms, to an account
  // that accepts postings. The lookup reads the records in file order and
  // takes the first of a code, so their order is no fault, but a later
  // record of the same code can never be reached.
  void CheckSynonyms();

  // The receivables and payables (subledger_check.cpp).
  // The receivables (or payables) lines of the period against the invoices
  // they reach and, for receivables, the customers' balances.
  void CheckSubledger(bool receivables);

  // The bank reconciliation (bank_check.cpp).
  // BANKREC: whole, and each line of the period it names still the line
  // it cleared (within the count, of the account, of the same bytes).
  void CheckBankState();

  std::string dir_;
  FileTransaction* change_;
  std::map<std::string, std::string> present_;  // the directory's files, by small-letter name
  ClientFields settings_;
  bool clientRead_ = false;
  std::vector<IndexEntry> chartEntries_;
  std::int64_t chartRecords_ = 0;
  std::vector<Totals> totals_;  // by GLCOA record, from the lines
  std::vector<RoutedLine> receivableLines_, payableLines_;
  AccountTable accountRecord_;  // packed key -> GLCOA record (first entry)
  std::map<std::string, std::int64_t> masterRecords_;
  std::map<std::string, StoredFile> files_;
  std::vector<CheckFinding> findings_;
};

}  // namespace client_check
