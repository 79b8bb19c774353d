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
PayeeSetup Payee(std::string code, std::string name);
CustomerSetup Customer(std::string code, std::string name);
}  // namespace fixture
