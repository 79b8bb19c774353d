/*
 * Gives tests short ways to describe a client's records and to read stored ones back. The builders
 * fill in only what they are given and leave the other fields at the defaults of their setup
 * types. StoredLine and StoredCount both go through RecordBytes and decode what it returns.
 */
#include "support/client_fixture.h"

#include <utility>

#include "records/record_file.h"

// Records count from 1, so record 3 of 10-byte records starts at byte 20. Bytes beyond the end of
// the file stay 0, so a short file yields a full-sized record that can still be decoded.
std::vector<std::uint8_t> RecordBytes(const std::string& suitePath, std::size_t recordSize, std::int64_t n) {
  std::vector<std::uint8_t> all = ReadFileBytes(suitePath);
  std::vector<std::uint8_t> record(recordSize, 0);
  std::size_t start = static_cast<std::size_t>(n - 1) * recordSize;
  for (std::size_t i = 0; i < recordSize && start + i < all.size(); ++i) record[i] = all[start + i];
  return record;
}

namespace fixture {

AccountSetup Account(std::string number, std::string description, bool postable, std::string codes) {
  AccountSetup a;
  a.number = std::move(number);
  a.description = std::move(description);
  a.postable = postable;
  a.codes = std::move(codes);
  return a;
}

EmployeeSetup Employee(std::string code, std::string name) {
  EmployeeSetup e;
  e.code = std::move(code);
  e.name = std::move(name);
  return e;
}

PayeeSetup Payee(std::string code, std::string name, std::string account, char defaultCode) {
  PayeeSetup p;
  p.code = std::move(code);
  p.name = std::move(name);
  p.account = std::move(account);
  p.defaultCode = defaultCode;
  return p;
}

CustomerSetup Customer(std::string code, std::string name) {
  CustomerSetup c;
  c.code = std::move(code);
  c.name = std::move(name);
  return c;
}

EmployeeSetup Smith() {
  EmployeeSetup e = Employee("SMITH", "JOHN SMITH");
  e.grossPayAccount = "5100";
  e.ficaAccount = "2100";
  e.federalAccount = "2110";
  e.stateAccount = "2120";
  e.payFrequency = 'M';
  return e;
}

std::vector<TransactionSetup> NumberedLines(int n, const std::string& date) {
  std::vector<TransactionSetup> lines;
  for (int k = 1; k <= n; ++k)
    lines.push_back({"GEN", date, std::to_string(k), "Line " + std::to_string(k), "5000", k * 100});
  return lines;
}

}  // namespace fixture

void WriteAdvancedPayrollClient(ClientFixture& client, const std::vector<AccountSetup>& accounts) {
  ClientSetup setup;
  setup.advancedPayrollFlag = 'Y';
  client.WriteClient(setup);
  // Called on the class, not on the client: the rates are not part of the client's directory.
  ClientFixture::WriteFicaRates("6.2", "168600", "1.45");
  client.AddAccounts(accounts);
  client.AddEmployee({.code = "AB",
                      .name = "ALICE BAKER",
                      .grossPayAccount = "5000",
                      .ficaAccount = "2100",
                      .federalAccount = "2110",
                      .stateAccount = "2120"});
}

GlTranRecord StoredLine(const std::string& clientDirectory, int n) {
  std::vector<std::uint8_t> bytes = RecordBytes(clientDirectory + "\\GLTRAN.", GlTranRecord::kSize, n);
  return GlTranRecord::Decode(bytes.data());
}

// The count is what the control record says, not the number of lines found in GLTRAN.
int StoredCount(const std::string& clientDirectory) {
  std::vector<std::uint8_t> bytes = RecordBytes(clientDirectory + "\\GLTRAN.CTL", GlTranControl::kSize, 1);
  return GlTranControl::Decode(bytes.data()).count;
}
