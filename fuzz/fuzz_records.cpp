// Every record decoder over hostile bytes. The first input byte picks the
// record type, the rest are the record (missing bytes are zeros). Decoding
// must not read outside the record, and encoding what was decoded must be
// stable: a record read from a damaged file and written back, then read and
// written again, gives the same bytes, so a rewrite never drifts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "payroll/employee_record.h"
#include "payroll/withholding.h"
#include "records/index_entry.h"
#include "store/gltran_record.h"

namespace {

template <class Record>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  // Exactly the record's size on the heap, so a read past it is caught.
  std::vector<std::uint8_t> bytes(Record::kSize, 0);
  std::memcpy(bytes.data(), data, std::min(size, Record::kSize));
  auto once = Record::Decode(bytes.data()).Encode();
  auto twice = Record::Decode(once.data()).Encode();
  if (once != twice) std::abort();
}

using Decoder = void (*)(const std::uint8_t*, std::size_t);
constexpr Decoder kDecoders[] = {
    RoundTrip<GlTranRecord>,   RoundTrip<GlTranControl>,     RoundTrip<CoaRecord>,
    RoundTrip<SynonymRecord>,  RoundTrip<IndexEntry>,        RoundTrip<InvoiceRecord>,
    RoundTrip<InvoiceIndexEntry>, RoundTrip<CustomerRecord>, RoundTrip<PayeeRecord>,
    RoundTrip<EmployeeRecord>, RoundTrip<WithholdingRecord>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kDecoders[data[0] % std::size(kDecoders)](data + 1, size - 1);
  return 0;
}
