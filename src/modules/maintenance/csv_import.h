#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/csv/csv.h"
#include "modules/maintenance/maintenance_change.h"

// The frame every CSV import of a maintenance module keeps: the header
// checked, every row checked before anything is written, and each wrong
// row named by the line it starts on.

// One row that cannot be taken, named by the line it starts on (0 for a
// problem of a record already in the file that the import would break).
struct ImportProblem {
  int line = 0;
  std::string reason;  // UTF-8, as messages are
  bool operator==(const ImportProblem&) const = default;
};

struct ImportResult {
  // Every row is checked before anything is written; with any problem
  // nothing is.
  std::vector<ImportProblem> problems;
  ChangeResult change;  // Refused when there are problems
  int added = 0;
  int changed = 0;
  // What the import did beside the rows, one sentence each, for the user.
  std::vector<std::string> notes = {};
  bool Made() const { return problems.empty() && change.Made(); }
};

// The header as its columns joined by commas: "code,name,balance".
std::string CsvHeaderText(const std::vector<std::string>& columns);

// The records of a CSV text after its header (compared without regard to
// case and blanks around the names), as views of csv, or the problems that
// stop the import before any row is looked at.
CsvViews CsvRowsAfterHeader(std::string_view csv, std::string_view header, std::vector<ImportProblem>& problems);

// True when the row has the wanted number of fields, else a problem named.
bool CsvFieldCount(const CsvRow& row, std::size_t wanted, std::vector<ImportProblem>& problems);

// A row's fields as the client's files hold text. A CSV is UTF-8 text (or
// plain ASCII); each field comes back as a view of the row where it is
// plain ASCII, else converted into held (which the views then point into,
// so it must outlive them). False, with a problem that names the column
// and the character, when a field holds a character no byte of the files
// stands for or is not UTF-8.
bool StoredFields(const CsvRow& row, const std::vector<std::string>& columns, std::vector<std::string>& held,
                  std::vector<std::string_view>& fields, std::vector<ImportProblem>& problems);

// The result of an import with problems: the problems in line order and a
// refusal that counts them.
ImportResult RefusedImport(std::vector<ImportProblem> problems);
