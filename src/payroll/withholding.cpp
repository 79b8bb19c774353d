/*
 * Works out the tax to withhold from one pay period's gross by means of a bracket table on disk.
 * ComputeWithholding picks the table's file name, reads the records, annualises the gross less
 * allowances, finds the bracket and divides the annual tax back over the periods. The table is
 * opened and closed on each call that gets past the name checks. Amounts stay whole cents, with
 * 128-bit intermediates, and DivideHalfEven does both roundings.
 */
#include "payroll/withholding.h"

#include "records/byte_order.h"
#include "records/client_path.h"
#include "records/data_directory.h"
#include "records/record_file.h"

namespace {

std::int64_t GetInt64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  return static_cast<std::int64_t>(u);
}

void PutInt64(std::uint8_t* p, std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

// numerator / denominator to the nearest integer, an exact half to even.
std::int64_t DivideHalfEven(__int128 numerator, __int128 denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  __int128 q = numerator / denominator;
  __int128 r = numerator % denominator;
  // Division truncates toward zero, so a negative remainder is moved to the floor to let one half
  // test serve both signs: -7 / 2 goes from -3 to -4 and, being even, stays there, while -5 / 2
  // goes to -3 and then back to -2.
  if (r < 0) {
    r += denominator;
    q -= 1;
  }
  __int128 twice = 2 * r;
  if (twice > denominator || (twice == denominator && (q & 1) != 0)) q += 1;
  return static_cast<std::int64_t>(q);
}

constexpr std::int64_t kBrackets = 12;
constexpr std::int64_t kAllowanceRecord = 13;

}  // namespace

WithholdingRecord WithholdingRecord::Decode(const std::uint8_t* bytes) {
  return {GetInt64(bytes), GetInt64(bytes + 8), GetInt64(bytes + 16)};
}

std::array<std::uint8_t, WithholdingRecord::kSize> WithholdingRecord::Encode() const {
  std::array<std::uint8_t, kSize> out{};
  PutInt64(out.data(), threshold);
  PutInt64(out.data() + 8, rate);
  PutInt64(out.data() + 16, baseTax);
  return out;
}

std::string FederalTableName(std::string_view filingStatus) {
  return "FED" + std::string(filingStatus.substr(0, 1)) + ".tbl";
}

std::string StateTableName(std::string_view stateCode, std::string_view filingStatus) {
  std::string state(stateCode.substr(0, 2));
  // A short state code is blank-filled so that the filing status keeps its position in the name.
  state.resize(2, ' ');
  return "STATE" + state + std::string(filingStatus.substr(0, 1)) + ".tbl";
}

int PayPeriodsPerYear(std::string_view payFrequency) {
  // Only the first character counts; an empty code takes the default, as does "N".
  switch (payFrequency.empty() ? ' ' : payFrequency[0]) {
    case 'W': return 52;
    case 'B': return 26;
    case 'S': return 24;
    case 'M': return 12;
    default: return 24;
  }
}

int AllowanceCount(std::uint8_t allowancesByte) {
  return allowancesByte < 48 ? allowancesByte : allowancesByte - 48;
}

MoneyCents ComputeWithholding(std::string_view kind, std::string_view payFrequency,
                              std::string_view filingStatus, int allowances, MoneyCents gross,
                              std::string_view stateCode) {
  std::string name;
  if (kind == "F")
    name = FederalTableName(filingStatus);
  else if (kind == "S")
    name = StateTableName(stateCode, filingStatus);
  else
    return 0;
  // The name is built from employee data: it must stay a bare file name of
  // the working directory.
  if (!IsSafeFileName(name)) return 0;

  RecordFile table;
  table.Open(SharedFilePath(name), WithholdingRecord::kSize, ShareMode::Exclusive, true);
  std::int64_t n = table.UsableRecordCount();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * WithholdingRecord::kSize, 0);
  if (n > 0) table.ReadRange(1, n, bytes.data());
  // A file larger than the twelve brackets carries the allowance in record
  // 13 (a partial record 13 reads as zeros where it is short).
  std::int64_t allowance = 0;
  if (table.SizeBytes() > kBrackets * static_cast<std::int64_t>(WithholdingRecord::kSize)) {
    std::array<std::uint8_t, WithholdingRecord::kSize> r13{};
    table.Read(kAllowanceRecord, r13.data());
    allowance = WithholdingRecord::Decode(r13.data()).baseTax;
  }
  table.Close();
  auto record = [&](std::int64_t k) { return WithholdingRecord::Decode(bytes.data() + (k - 1) * WithholdingRecord::kSize); };

  const std::int64_t periods = PayPeriodsPerYear(payFrequency);
  // Biweekly pay of 1000.00 with two allowances of 4000.00 gives 26000.00 - 8000.00 = 18000.00.
  // Large allowances can make this negative.
  const __int128 wages = static_cast<__int128>(periods) * gross - static_cast<__int128>(allowance) * allowances;

  if (n == kAllowanceRecord) n = kBrackets;
  if (n <= 0) return 0;  // no bracket, no rate

  // The rate is taken before the threshold test, floor and base after it, so a record's rate
  // applies to wages below its own threshold, counted from the one before. Thresholds must ascend,
  // as the first one above the wages ends the search. With thresholds 10000.00 (base tax 1000.00)
  // and 30000.00 (rate 1500), wages of 18000.00 owe 1000.00 plus 0.15 of 8000.00, or 2200.00; over
  // 26 periods that is 84.62.
  std::int64_t floor = 0, base = 0, rate = 0;
  for (std::int64_t k = 1; k <= n; ++k) {
    WithholdingRecord r = record(k);
    rate = r.rate;
    if (wages < r.threshold) break;
    floor = r.threshold;
    base = r.baseTax;
  }
  // Rates are ten-thousandths; from 1.0 up they are percentages.
  const std::int64_t rateScale = rate >= 10000 ? 1000000 : 10000;
  std::int64_t excessTax = DivideHalfEven((wages - floor) * rate, rateScale);
  // Wages below zero lie under a floor of 0 and would otherwise yield a negative tax.
  if (excessTax < 0) excessTax = 0;
  if (base < 0) base = 0;
  // The divisor cannot be zero, since PayPeriodsPerYear returns at least 12.
  return DivideHalfEven(static_cast<__int128>(excessTax) + base, periods);
}
