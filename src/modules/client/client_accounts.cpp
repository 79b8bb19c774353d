/*
 * Looks up account numbers, either in a client's own chart files or in the built-in standard
 * chart, and judges the retained earnings account by the answer. Both sources are wrapped in the
 * same kind of function, so the rule does not know which one it asks. An empty function means
 * there is no chart to judge by.
 */
#include "modules/client/client_accounts.h"

#include <sys/stat.h>

#include <memory>

#include "ledger/chart.h"
#include "modules/chart/chart_books.h"
#include "modules/maintenance/master_file.h"
#include "modules/maintenance/sorted_records.h"
#include "records/client_path.h"

namespace {

// A directory or other special file under the name counts as not there.
bool FileThere(const std::string& clientDirectory, const char* name) {
  struct stat st;
  return ::stat(ResolveSuitePath(SuitePath(clientDirectory, name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

AccountFinder ClientChartAccounts(const std::string& clientDirectory) {
  // std::function copies what it holds and a unique_ptr cannot be copied, so the chart sits behind
  // a shared pointer. Copies of the finder share one open chart, which lives until the last of
  // them is gone.
  auto chart = std::make_shared<std::unique_ptr<MasterFile>>();
  return [chart, clientDirectory](const std::string& number) -> std::optional<NamedAccount> {
    if (!*chart) {
      // Opening the files creates a missing one; a client without a chart
      // simply has no account, and nothing is written to find that out.
      if (!FileThere(clientDirectory, "GLCOA") || !FileThere(clientDirectory, "COA.NDX")) return std::nullopt;
      *chart = std::make_unique<MasterFile>(clientDirectory, kChartLayout);
      // Dropping the chart after a failed open lets the next lookup try again instead of using an
      // unopened file.
      if (!(*chart)->Open()) {
        chart->reset();
        return std::nullopt;
      }
    }
    // Index keys are padded and the typed number is not. An entry that points outside the master
    // file counts as no account.
    const int n = (*chart)->Find(SortedRecords::PaddedKey(number));
    if (n < 1 || n > (*chart)->RecordCount()) return std::nullopt;
    const CoaRecord record = CoaRecord::Decode((*chart)->ReadRecord(n).data());
    return NamedAccount{KindOfCodes(record.accountCodes), IsPostable(record)};
  };
}

// Numbers are compared as typed, without padding, unlike the lookup in a client's files.
AccountFinder StarterChartAccounts(StarterChart chart) {
  if (chart != StarterChart::Standard) return {};
  return [](const std::string& number) -> std::optional<NamedAccount> {
    for (const StarterAccount& a : StandardChart())
      if (number == a.number) return NamedAccount{a.kind, a.postable};
    return std::nullopt;
  };
}

// Must run before CheckClientSettings if the filled-in account is to be judged, since a blank one
// passes there. An account already entered is kept.
void ApplyStarterChartDefaults(ClientFields& fields, StarterChart chart) {
  if (chart != StarterChart::Standard) return;
  if (fields.firstIncomeAccount.empty()) fields.firstIncomeAccount = kStandardFirstIncomeAccount;
  if (fields.retainedEarningsAccount.empty()) fields.retainedEarningsAccount = kStandardRetainedEarningsAccount;
}

std::vector<FieldProblem> CheckClientSettings(const ClientFields& fields, const AccountFinder& chart) {
  std::vector<FieldProblem> problems = CheckClientFields(fields);
  const std::string& re = fields.retainedEarningsAccount;
  if (re.empty() || !chart) return problems;
  // A number already refused for its form gets no second problem and is not looked up.
  for (const FieldProblem& p : problems)
    if (p.field == FieldProblem::Field::RetainedEarningsAccount) return problems;
  const std::optional<NamedAccount> account = chart(re);
  const auto refuse = [&](const std::string& why) {
    problems.push_back({FieldProblem::Field::RetainedEarningsAccount, "The retained earnings account " + re + " " + why});
  };
  // Only the first reason that applies is given, so a heading is reported as such whatever its
  // kind.
  if (!account)
    refuse("is not in the chart of accounts.");
  else if (!account->postable)
    refuse("is a heading; the year's net income needs an account that accepts postings.");
  else if (account->kind != AccountKind::Equity)
    refuse(account->kind == AccountKind::Unknown
               ? std::string("has no kind in the chart; it must be an equity account.")
               : std::string(account->kind == AccountKind::Liability ? "is a " : "is an ") +
                     KindName(account->kind) + " account; it must be an equity account.");
  return problems;
}
