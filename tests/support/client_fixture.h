#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "demo/client_builder.h"

// Tests write exactly the client records they need with the same builder
// the demo client uses.
using ClientFixture = ClientBuilder;

// Record n of a file named by a suite path, as stored (zeros past the end).
std::vector<std::uint8_t> RecordBytes(const std::string& suitePath, std::size_t recordSize,
                                      std::int64_t n);

// Short forms of the fixture records with only a code and a name (and, for
// accounts, the postable mark and codes), for tests that look at no more.
namespace fixture {
AccountSetup Account(std::string number, std::string description, bool postable = true,
                     std::string codes = "");
EmployeeSetup Employee(std::string code, std::string name);
PayeeSetup Payee(std::string code, std::string name, std::string account = "", char defaultCode = '7');
CustomerSetup Customer(std::string code, std::string name);

// John Smith, code SMITH, with all four accounts (5100 gross pay, 2100
// FICA, 2110 federal, 2120 state), paid monthly: no withholding tables
// needed.
EmployeeSetup Smith();

// n lines of journal GEN on date: reference k, description "Line k",
// account 5000, k dollars, for k = 1 to n.
std::vector<TransactionSetup> NumberedLines(int n, const std::string& date);
}  // namespace fixture

// A client with advanced payroll on, the FICA rates 6.2% up to 168,600 and
// 1.45% in the working directory, the accounts given, and the employee AB
// ALICE BAKER paid into 5000 with her withholding in 2100, 2110 and 2120.
void WriteAdvancedPayrollClient(ClientFixture& client, const std::vector<AccountSetup>& accounts);

// Line n of a client's GLTRAN and the count of GLTRAN.CTL, as stored.
GlTranRecord StoredLine(const std::string& clientDirectory, int n);
int StoredCount(const std::string& clientDirectory);
