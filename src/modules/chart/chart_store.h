#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ledger/coa_record.h"
#include "modules/chart/chart_books.h"
#include "modules/maintenance/master_file.h"
#include "modules/maintenance/sorted_records.h"
#include "records/record_file.h"
#include "session/client_settings.h"

// The chart's three files as one change sees them: read afresh when
// opened, changed in memory and in staged writes, written back by Finish.
// Shared by the dialog's operations and the import. An index found out of
// order is sorted on reading and written back whole with the next change;
// the synonyms keep the order they are found in (the lookup reads them in
// file order).
class ChartStore {
 public:
  explicit ChartStore(const std::string& clientDirectory);
  bool Open();
  // The same, every file part of change.
  bool Open(FileTransaction& change);
  bool Finish();  // writes the index and the synonyms that changed

  MasterFile& Accounts() { return accounts_; }
  SortedRecords& Synonyms() { return synonyms_; }

  // The account's record number, or 0 when it is not in the index or the
  // index entry points outside GLCOA.
  int AccountRecord(std::string_view number) const;
  CoaRecord ReadAccount(int recordNumber);
  // The account a synonym stands for (its text, padded), or "" when the code
  // is no synonym.
  std::string SynonymTarget(std::string_view code) const;
  // The account record i of the synonym file (0-based) stands for, padded:
  // a record whose code an earlier one holds too keeps its own target.
  std::string SynonymTargetAt(std::int64_t i) const;
  // Follows synonyms from text to an account: the padded account number
  // reached, or "" with the reason when the chain ends nowhere, at a heading
  // or in a cycle. start is the code being saved (part of the cycle check).
  std::string LeadsTo(std::string_view start, std::string_view text, std::string* reason);

  // The first problem that refuses deleting the account, or "".
  std::string DeleteRefusal(std::string_view number);

  // Why the files may not be changed ("" when they may): an index or the
  // synonym file with a key twice, which only a repair by hand can settle.
  std::string Damage() const;

  const ClientSettings& Client() const { return client_; }

 private:
  bool Open(FileTransaction* change);

  std::string directory_;
  MasterFile accounts_;
  RecordFile synonymFile_;
  SortedRecords synonyms_{12, SortedRecords::Kept::InFileOrder};
  ClientSettings client_;
};

// The checks of an account's own fields: "" when they pass, else the reason.
std::string AccountFieldsRefusal(const AccountFields& account);
// The reason the account cannot be added to the chart as it stands, or "".
std::string NewAccountRefusal(ChartStore& chart, const AccountFields& account);
// The reason the account (number padded to 6) may not become a heading: a
// synonym leads to it. "" when it may.
std::string HeadingRefusal(ChartStore& chart, const std::string& key);
// Puts the dialog's fields into a GLCOA record, leaving every other byte
// (the period totals among them) as it is.
void PutAccountFields(std::uint8_t* record, const AccountFields& account);
inline void PutAccountFields(std::vector<std::uint8_t>& record, const AccountFields& account) {
  PutAccountFields(record.data(), account);
}
