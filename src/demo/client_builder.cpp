/*
 * Writes a client's files directly, one encoded record at a time. Customers, payees, employees and
 * invoices go into their data file first, and the record number this gives is then put into an
 * index entry; accounts are handed to AppendAccounts instead. Records are appended, so the order
 * of calls decides their numbers and the order of the index. Posted lines are placed by the count
 * kept in GLTRAN.CTL, which is rewritten after them.
 */
#include "demo/client_builder.h"

#include <sys/stat.h>

#include "modules/chart/chart_books.h"
#include "modules/chart/starter_chart.h"
#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"
#include "records/record_file.h"
#include "session/client_file.h"

namespace {

// The sum of the fields WriteFicaRates lays out: 6 + 6 + 8 + 6 + 6 + 8.
constexpr std::size_t kFicaRecordSize = 40;

// Appends one record to a client file and returns its record number.
std::int64_t Append(const std::string& suitePath, std::size_t size, const std::uint8_t* bytes) {
  RecordFile file;
  file.Open(suitePath, size, ShareMode::Exclusive);
  // Records are numbered from 1, so the first record of an empty file is 1.
  std::int64_t n = file.RecordCount() + 1;
  file.Write(n, bytes);
  return n;
}

void AppendIndexEntry(const std::string& suitePath, const std::string& key, std::int64_t recordNumber) {
  // The key is held to 6 characters, and the record number to 16 bits, which makes 32767 the
  // highest record such an entry can point to.
  IndexEntry entry{FixedText(key, 6), static_cast<std::int16_t>(recordNumber)};
  Append(suitePath, IndexEntry::kSize, entry.Encode().data());
}

// Codes given are kept (with the kind set when one is given); without them
// the account has the codes of a new account of the chart.
std::string AccountCodes(const AccountSetup& setup) {
  if (setup.codes.empty()) return CodesWith("", setup.postable, setup.kind);
  std::string codes = FixedText(setup.codes, 27);
  // Skipped for Unknown because SetKindInCodes would then blank character 2 and lose a kind
  // already present in the codes given.
  if (setup.kind != AccountKind::Unknown) SetKindInCodes(codes, setup.kind);
  return codes;
}

CoaRecord AccountRecord(const AccountSetup& setup) {
  CoaRecord r = NewAccountRecord(setup.number, setup.description, AccountCodes(setup));
  r.periodDebits = setup.periodDebits;
  r.periodCredits = setup.periodCredits;
  r.priorPeriodAdjustments = setup.priorPeriodAdjustments;
  r.balanceForward = setup.balanceForward;
  return r;
}

}  // namespace

// mkdir leaves a directory that is already there as it is, so a builder can carry on with an
// existing client; the account count then starts from the records GLCOA already holds.
ClientBuilder::ClientBuilder(std::string directory) : directory_(std::move(directory)) {
  ::mkdir(directory_.c_str(), 0777);
  RecordFile accounts;
  accounts.Open(Path("GLCOA"), CoaRecord::kSize, ShareMode::AllowRead);
  accounts_ = static_cast<int>(accounts.RecordCount());
}

std::string ClientBuilder::Path(const std::string& fileName) const { return SuitePath(directory_, fileName); }

void ClientBuilder::WriteClient(const ClientSetup& setup) {
  // Both records are built as one zeroed block and written together. Bytes that no field below
  // covers go out as zero, replacing whatever CLIENT held there.
  std::array<std::uint8_t, 2 * kClientRecordSize> bytes{};
  using namespace client_layout;
  std::uint8_t* block = bytes.data();
  PutText(block + kName.offset, kName.width, setup.name);
  block[kPayables.offset] = static_cast<std::uint8_t>(setup.payablesFlag);
  block[kAdvancedPayroll.offset] = static_cast<std::uint8_t>(setup.advancedPayrollFlag);
  PutText(block + kPeriodEnd.offset, kPeriodEnd.width, setup.periodEnd);
  PutInt16(block + kFiscalYearEnd.offset, setup.fiscalYearEnd);
  PutText(block + kFirstIncome.offset, kFirstIncome.width, setup.firstIncomeAccount);
  block[kTimeLog.offset] = static_cast<std::uint8_t>(setup.timeLogFlag);
  RecordFile file;
  file.Open(Path("CLIENT"), kClientRecordSize, ShareMode::Exclusive);
  file.WriteRange(1, 2, bytes.data());
}

int ClientBuilder::AddAccount(const AccountSetup& setup) {
  std::int64_t n = 0;
  AppendAccounts(nullptr, directory_, {AccountRecord(setup)}, &n);
  // Accounts are numbered from 1 without gaps, so the number of the newest one is also the count.
  accounts_ = static_cast<int>(n);
  return accounts_;
}

void ClientBuilder::AddAccounts(const std::vector<AccountSetup>& setups) {
  // An empty list must leave the count alone; the sum at the end would set it to one less than
  // first.
  if (setups.empty()) return;
  std::vector<CoaRecord> records;
  records.reserve(setups.size());
  for (const AccountSetup& setup : setups) records.push_back(AccountRecord(setup));
  std::int64_t first = 0;
  AppendAccounts(nullptr, directory_, records, &first);
  // first is the record number of the first account added: with first 11 and 3 setups the last is
  // 13, the new count.
  accounts_ = static_cast<int>(first + static_cast<std::int64_t>(setups.size()) - 1);
}

// Both codes are fixed to 6 characters; the account is not looked up in the chart.
void ClientBuilder::AddSynonym(const std::string& code, const std::string& account) {
  SynonymRecord s{FixedText(code, 6), FixedText(account, 6)};
  Append(Path("SYNONYM.NDX"), SynonymRecord::kSize, s.Encode().data());
}

int ClientBuilder::AddCustomer(const CustomerSetup& setup) {
  CustomerRecord r;
  r.code = FixedText(setup.code, 6);
  r.name = FixedText(setup.name, 30);
  r.lastInvoiceDate = FixedText(setup.lastInvoiceDate, 6);
  r.lastPaymentDate = FixedText(setup.lastPaymentDate, 6);
  r.balance = setup.balance;
  // The record goes in before its index entry, which needs the number Append returns. Payees and
  // employees follow the same order.
  std::int64_t n = Append(Path("ARCUST.Fil"), CustomerRecord::kSize, r.Encode().data());
  AppendIndexEntry(Path("ARCUST.IDX"), setup.code, n);
  return static_cast<int>(n);
}

int ClientBuilder::AddPayee(const PayeeSetup& setup) {
  PayeeRecord r;
  r.code = FixedText(setup.code, 6);
  r.name = FixedText(setup.name, 30);
  r.account = FixedText(setup.account, 6);
  r.defaultCode = setup.defaultCode;
  r.balance = setup.balance;
  std::int64_t n = Append(Path("PAYEE.Fil"), PayeeRecord::kSize, r.Encode().data());
  AppendIndexEntry(Path("PAYEE.IDX"), setup.code, n);
  return static_cast<int>(n);
}

int ClientBuilder::AddEmployee(const EmployeeSetup& setup) {
  EmployeeRecord r;
  r.code = FixedText(setup.code, 6);
  r.name = FixedText(setup.name, 30);
  r.grossPayAccount = FixedText(setup.grossPayAccount, 6);
  r.ficaAccount = FixedText(setup.ficaAccount, 6);
  r.federalAccount = FixedText(setup.federalAccount, 6);
  r.stateAccount = FixedText(setup.stateAccount, 6);
  r.filingStatus = std::string(1, setup.filingStatus);
  r.allowancesByte = setup.allowancesByte;
  r.standardGrossPay = setup.standardGrossPay;
  r.fixedFederal = setup.fixedFederal;
  r.fixedState = setup.fixedState;
  // Element 0 of both arrays is gross pay; the other elements keep the values of a fresh
  // EmployeeRecord.
  r.periodToDate[0] = setup.periodToDateGross;
  r.yearToDate[0] = setup.yearToDateGross;
  r.payFrequency = std::string(1, setup.payFrequency);
  r.stateCode = FixedText(setup.stateCode, 2);
  std::int64_t n = Append(Path("EMPLOYEE.FIL"), EmployeeRecord::kSize, r.Encode().data());
  AppendIndexEntry(Path("EMPLOYEE.IDX"), setup.code, n);
  return static_cast<int>(n);
}

int ClientBuilder::AddInvoice(bool receivables, const std::string& code, const std::string& reference,
                              const InvoiceRecord& invoice) {
  InvoiceRecord r = invoice;
  const std::string key = InvoiceIndexEntry::KeyOf(reference);
  // A key set by the caller is kept, which allows a record whose key disagrees with its index
  // entry, since the entry below is keyed by the reference regardless. Otherwise the key is the
  // code filled to 6, the reference key and two blanks.
  if (r.key.empty()) r.key = FixedText(code, 6) + key + "  ";
  std::int64_t n = Append(Path(receivables ? "arinvi.fil" : "apinvi.fil"), InvoiceRecord::kSize,
                          r.Encode().data());
  // Unlike the entries of the other indexes, this one holds a 32-bit record number.
  InvoiceIndexEntry entry{key, static_cast<std::int32_t>(n)};
  // Each customer or payee has an index file of its own, named by the code without its trailing
  // blanks: "ABC   " gives ABC.Rdx or ABC.pdx.
  Append(Path(TrimRightBlanks(code) + (receivables ? ".Rdx" : ".pdx")), InvoiceIndexEntry::kSize,
         entry.Encode().data());
  return static_cast<int>(n);
}

// Adds the entry alone: neither the key's order nor the existence of the record it points to is
// checked.
void ClientBuilder::AddIndexEntry(const std::string& indexFile, const std::string& key,
                                  std::int16_t recordNumber) {
  AppendIndexEntry(Path(indexFile), key, recordNumber);
}

// Writes at record n itself and does not append, so a record already there is replaced.
void ClientBuilder::WriteRecord(const std::string& fileName, std::size_t recordSize, std::int64_t n,
                                const std::vector<std::uint8_t>& bytes) {
  RecordFile file;
  file.Open(Path(fileName), recordSize, ShareMode::Exclusive);
  file.Write(n, bytes);
}

void ClientBuilder::AddTransactions(const std::vector<TransactionSetup>& lines) {
  RecordFile transactions, control;
  transactions.Open(Path("GLTRAN."), GlTranRecord::kSize, ShareMode::AllowRead);
  control.Open(Path("GLTRAN.CTL"), GlTranControl::kSize, ShareMode::AllowRead);
  std::array<std::uint8_t, GlTranControl::kSize> ctlBytes{};
  control.Read(1, ctlBytes.data());
  GlTranControl ctl = GlTranControl::Decode(ctlBytes.data());
  // Summed in whole cents and turned back into a double once at the end, so rounding errors do not
  // build up from line to line.
  MoneyCents total = CentsFromDouble(ctl.total);
  for (const TransactionSetup& line : lines) {
    GlTranRecord r;
    r.journal = line.journal;
    r.date = line.date;
    r.reference = line.reference;
    r.description = line.description;
    r.account = line.account;
    r.amount = DoubleFromCents(line.amount);
    // Raised before the write because records count from 1: with 5 lines on file the next goes to
    // record 6.
    ++ctl.count;
    transactions.Write(ctl.count, r.Encode().data());
    std::string account = line.account;
    // A "*" line is written and counted but left out of the total: 10000 cents to account 1000 and
    // 2500 to "*" raise the count by 2 and the total by 100.00.
    if (TrimNulsAndBlanks(account) != "*") total += line.amount;
  }
  ctl.total = DoubleFromCents(total);
  // Written after the lines, so the stored count does not run ahead of them; until then the old
  // count stands and the new lines lie beyond it.
  control.Write(1, ctl.Encode().data());
}

void ClientBuilder::WriteFicaRates(const std::string& socialSecurityRate, const std::string& wageBase,
                                   const std::string& medicareRate) {
  std::array<std::uint8_t, kFicaRecordSize> r{};
  PutText(r.data(), 6, socialSecurityRate);
  // The fields at 6 and 26 carry no value but still go through PutText, as the other text fields
  // do.
  PutText(r.data() + 6, 6, "");
  PutText(r.data() + 12, 8, wageBase);
  PutText(r.data() + 20, 6, medicareRate);
  PutText(r.data() + 26, 6, "");
  PutText(r.data() + 32, 8, "0");
  RecordFile file;
  file.Open("FICA.RAT", kFicaRecordSize, ShareMode::Exclusive);
  file.Write(1, r.data());
}

void ClientBuilder::WriteWithholdingTable(const std::string& fileName,
                                          const std::vector<WithholdingRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const WithholdingRecord& r : records) {
    // Kept in a local because begin and end must come from the same array; two calls of Encode
    // would give two.
    auto e = r.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  RecordFile file;
  file.Open(fileName, WithholdingRecord::kSize, ShareMode::Exclusive);
  file.WriteRange(1, static_cast<std::int64_t>(records.size()), bytes.data());
}

// A missing file, one that cannot be opened and an empty one all give an empty result, so callers
// cannot tell them apart.
std::vector<std::uint8_t> ReadFileBytes(const std::string& suitePath) {
  struct stat st;
  std::string path = ResolveSuitePath(suitePath);
  // Settled before Open is reached, which keeps a missing file from being created by a mere read.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  RecordFile file;
  // With a record size of 1 the record numbers are byte positions counted from 1, so one range
  // from 1 to the size takes in the whole file.
  if (!file.Open(suitePath, 1, ShareMode::AllowRead)) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.SizeBytes()));
  if (!bytes.empty()) file.ReadRange(1, static_cast<std::int64_t>(bytes.size()), bytes.data());
  return bytes;
}
