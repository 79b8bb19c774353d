/*
 * Turns a new customer's opening balance into an invoice record and an entry in that customer's
 * invoice index, as steps of the caller's change. The first non-zero balance given to Add fixes
 * the date and opens the shared invoice file; later calls use both again. For each customer Add
 * then looks for an entry with the opening reference, takes over its invoice or appends a new one,
 * and writes the record last.
 */
#include "modules/parties/opening_invoice.h"

#include <cstdio>
#include <ctime>

#include "ledger/subledger_records.h"
#include "ledger/subledgers.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/record_file.h"
#include "session/client_file.h"

namespace {

// Guards the std::stoi calls in OpeningInvoiceDate, which would throw on text without digits.
bool SixDigits(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string DateText(int month, int day, int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", month % 100, day % 100, year % 100);
  return text;
}

// Today's opening date for the client's period.
std::string TodaysOpeningDate(const std::string& clientDirectory, FileTransaction& change) {
  ClientFields fields;
  ReadClientFields(clientDirectory, fields, &change);
  const std::time_t now = std::time(nullptr);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions in the call below.
  std::tm today{};
  localtime_r(&now, &today);
  return OpeningInvoiceDate(fields.periodEnd, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
}

}  // namespace

std::string OpeningInvoiceDate(const std::string& periodEnd, int year, int month, int day) {
  if (!SixDigits(periodEnd)) return DateText(month, day, year);
  const int endMonth = std::stoi(periodEnd.substr(0, 2)), endDay = std::stoi(periodEnd.substr(2, 2));
  const int yy = std::stoi(periodEnd.substr(4, 2));
  const int endYear = yy < 50 ? 2000 + yy : 1900 + yy;
  // Dates are compared as yyyymmdd numbers. For the period end 033125, April 2 2025 is 20250402,
  // above 20250331, and gives 033125; February 10 is below 20250301 and gives 030125.
  const long wanted = (static_cast<long>(year) * 100 + month) * 100 + day;
  const long first = (static_cast<long>(endYear) * 100 + endMonth) * 100 + 1;
  const long last = (static_cast<long>(endYear) * 100 + endMonth) * 100 + endDay;
  if (wanted < first) return DateText(endMonth, 1, endYear);
  if (wanted > last) return periodEnd;
  return DateText(month, day, year);
}

OpeningInvoiceWriter::OpeningInvoiceWriter(FileTransaction& change, std::string clientDirectory)
    : change_(change), directory_(std::move(clientDirectory)) {}

bool OpeningInvoiceWriter::Add(const std::string& code, MoneyCents balance) {
  // Returns before any file is opened, so an import without balances does not touch the invoice
  // file.
  if (balance == 0) return true;
  if (date_.empty()) {
    date_ = TodaysOpeningDate(directory_, change_);
    if (!invoices_.Open(change_, SuitePath(directory_, "arinvi.fil"), InvoiceRecord::kSize, ShareMode::Exclusive)) return false;
  }
  const std::string key = InvoiceIndexEntry::KeyOf(kOpeningInvoiceReference);
  RecordFile index;
  if (!index.Open(change_, SuitePath(directory_, code + ".Rdx"), InvoiceIndexEntry::kSize, ShareMode::Exclusive)) return false;
  std::int32_t number = 0;
  const std::int64_t entries = index.UsableRecordCount(InvoiceIndexEntry::kMaxEntries);
  // Stops at the first usable match; an entry whose record number lies outside the invoice file is
  // passed over, and 0 still means none found.
  for (std::int64_t k = 1; k <= entries && number == 0; ++k) {
    const auto bytes = index.Read(k);
    if (index.LastFailed()) return false;
    const InvoiceIndexEntry e = InvoiceIndexEntry::Decode(bytes.data());
    if (e.reference == key && e.recordNumber >= 1 && e.recordNumber <= invoices_.RecordCount()) number = e.recordNumber;
  }
  InvoiceRecord invoice;
  if (number != 0) {
    const auto bytes = invoices_.Read(number);
    if (invoices_.LastFailed()) return false;
    invoice = InvoiceRecord::Decode(bytes.data());
  } else {
    if (invoices_.RecordCount() >= InvoiceRecord::kMaxRecords) return false;
    // Record numbers start at 1, so the count plus one is the place where the invoice is appended
    // below. The index entry names it before it is written.
    number = static_cast<std::int32_t>(invoices_.RecordCount() + 1);
    InvoiceIndexEntry entry{key, number};
    if (!index.Write(entries + 1, entry.Encode().data())) return false;
    // Decoding a record of zeros gives the new invoice a defined value in every field that is not
    // set below.
    invoice = InvoiceRecord::Decode(std::array<std::uint8_t, InvoiceRecord::kSize>{}.data());
  }
  invoice.key = FixedText(code, 6) + key + "  ";
  // An invoice taken over keeps the description it has; only a blank one is filled.
  if (TrimRightBlanks(NulsToBlanks(invoice.description)).empty())
    invoice.description = FixedText(kOpeningInvoiceDescription, 30);
  invoice.date = date_;
  invoice.field74 = invoice.field77 = "  1";
  // Owed as an invoice posted with the balance as its credit would be.
  ApplyInvoicingCode(true, 'I', -balance, invoice, &change_);
  return invoices_.Write(number, invoice.Encode().data());
}
