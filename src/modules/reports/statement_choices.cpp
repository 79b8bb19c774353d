/*
 * Turns the dialog's choices into one fixed-width text record and back, and keeps that record in
 * the client's directory. Reading passes the stored bytes to the decoder, which gives either a
 * fully accepted set of choices or the defaults, with nothing half applied. Saving encodes first,
 * compares the result with the stored bytes and makes a change when they differ.
 */
#include "modules/reports/statement_choices.h"

#include <algorithm>
#include <cctype>

#include "records/client_path.h"
#include "records/record_file.h"
#include "records/text_file.h"

namespace {

// The array's order is the stored order: period is byte 7, percentOfIncome byte 13. Reordering it
// would give records already kept another meaning, and a new flag needs kColumnFlags raised too.
bool* Flags(StatementColumns& c, std::size_t i) {
  bool* flags[] = {&c.period, &c.yearToDate, &c.lastYear, &c.lastYearToDate, &c.difference, &c.change,
                   &c.percentOfIncome};
  return flags[i];
}
constexpr std::size_t kColumnFlags = 7;

}  // namespace

std::string EncodeStatementChoices(const StatementChoices& choices) {
  std::string bytes(kStatementChoicesSize, ' ');
  bytes[0] = choices.kind == StatementKind::BalanceSheet ? 'B' : 'I';
  // A period end of another length leaves bytes 1 to 6 blank, which decodes as the current period.
  if (choices.periodEnd.size() == 6) bytes.replace(1, 6, choices.periodEnd);
  StatementColumns columns = choices.columns;
  for (std::size_t i = 0; i < kColumnFlags; ++i) bytes[7 + i] = *Flags(columns, i) ? 'Y' : 'N';
  return bytes;
}

StatementChoices DecodeStatementChoices(const std::string& bytes) {
  const StatementChoices defaults;
  if (bytes.size() != kStatementChoicesSize || (bytes[0] != 'B' && bytes[0] != 'I')) return defaults;
  StatementChoices choices;
  choices.kind = bytes[0] == 'B' ? StatementKind::BalanceSheet : StatementKind::IncomeStatement;
  const std::string period = bytes.substr(1, 6);
  if (period != "      ") {
    if (!std::all_of(period.begin(), period.end(), [](unsigned char c) { return std::isdigit(c); })) return defaults;
    choices.periodEnd = period;
  }
  for (std::size_t i = 0; i < kColumnFlags; ++i) {
    const char flag = bytes[7 + i];
    if (flag != 'Y' && flag != 'N') return defaults;
    *Flags(choices.columns, i) = flag == 'Y';
  }
  // Valid flags are not enough: a record with neither period nor year-to-date needs a column that
  // draws on last year, or the defaults stand.
  if (!choices.columns.period && !choices.columns.yearToDate && !choices.columns.NeedsLastYear()) return defaults;
  return choices;
}

namespace {

bool ReadStored(const std::string& clientDirectory, std::string& bytes) {
  FileFailure failure;
  // A file too long to be the record is read no further than that.
  return ReadTextFile(ResolveSuitePath(SuitePath(clientDirectory, kStatementChoicesFile)), 4 * kStatementChoicesSize,
                      bytes, failure);
}

}  // namespace

StatementChoices ReadStatementChoices(const std::string& clientDirectory) {
  std::string bytes;
  return ReadStored(clientDirectory, bytes) ? DecodeStatementChoices(bytes) : StatementChoices{};
}

ChangeResult SaveStatementChoices(const ClientAccess& access, const StatementChoices& choices) {
  const std::string bytes = EncodeStatementChoices(choices);
  if (std::string stored; ReadStored(access.Directory(), stored) && stored == bytes) return {};
  return MakeChange(access, [&](FileTransaction& change) {
    RecordFile file;
    if (!file.Open(change, SuitePath(access.Directory(), kStatementChoicesFile), kStatementChoicesSize,
                   ShareMode::Exclusive))
      return ChangeResult::NotMade();
    // Records count from 1. Cutting to one record brings a longer file back to the exact size the
    // decoder demands.
    if (!file.Write(1, reinterpret_cast<const std::uint8_t*>(bytes.data())) || !file.CutToRecords(1))
      return ChangeResult::NotMade();
    return ChangeResult{};
  });
}
