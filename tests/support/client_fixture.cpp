/*
 * Cuts one fixed-size record out of a whole file for byte comparison, and fills setup structs from
 * a few strings, leaving the fields that are not passed in as default construction gives them.
 */
#include "support/client_fixture.h"

#include <utility>

#include "records/record_file.h"

std::vector<std::uint8_t> RecordBytes(const std::string& suitePath, std::size_t recordSize, std::int64_t n) {
  std::vector<std::uint8_t> all = ReadFileBytes(suitePath);
  std::vector<std::uint8_t> record(recordSize, 0);
  // Records count from 1: with recordSize 128, n = 3 starts at byte 256.
  std::size_t start = static_cast<std::size_t>(n - 1) * recordSize;
  // A 300-byte file then gives record 3 its 44 stored bytes and 84 zeros.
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

PayeeSetup Payee(std::string code, std::string name) {
  PayeeSetup p;
  p.code = std::move(code);
  p.name = std::move(name);
  return p;
}

CustomerSetup Customer(std::string code, std::string name) {
  CustomerSetup c;
  c.code = std::move(code);
  c.name = std::move(name);
  return c;
}

}  // namespace fixture
