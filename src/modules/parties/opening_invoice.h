#pragma once
#include <string>

#include "records/client_path.h"
#include "records/money.h"
#include "records/record_file.h"

// A customer added with an opening balance owes it on an invoice of its
// own, so that its invoices leave open what its balance says (which the
// check of the books compares) and the open invoices report ages it: the
// invoice OPEN of the customer, in arinvi.fil with its entry in CODE.Rdx,
// invoiced the opening balance, described "Opening balance", dated the day
// of the add (kept inside the client's current period). A payment posted
// with the reference OPEN settles it as it settles any invoice.
inline constexpr const char* kOpeningInvoiceReference = "OPEN";
inline constexpr const char* kOpeningInvoiceDescription = "Opening balance";

// The date of an opening invoice made on the given day (four-digit year):
// that day, "mmddyy", when it lies in the period that ends on periodEnd
// (its month, up to its day); the period's first day when it comes before,
// the period's end when after. Without a period end (not six digits) the
// day itself. Two-digit years below 50 are 20yy.
std::string OpeningInvoiceDate(const std::string& periodEnd, int year, int month, int day);

// Writes opening invoices as steps of change, which the caller has open: the
// client's period end is read and arinvi.fil opened once, for an import of
// many customers.
class OpeningInvoiceWriter {
 public:
  OpeningInvoiceWriter(FileTransaction& change, std::string clientDirectory);
  // The opening invoice of the customer (code without its padding) for the
  // balance, dated as OpeningInvoiceDate gives for today and the client's
  // period end. An invoice OPEN that the customer's index holds already
  // (left by a customer of the same code deleted once it was settled) takes
  // the balance instead. Nothing is written for a zero balance. False when
  // a file could not be opened, read or written.
  bool Add(const std::string& code, MoneyCents balance);

 private:
  // Each new customer's index is a new file of the client directory: one
  // listing of it serves them all.
  DirectoryListingScope listing_;
  FileTransaction& change_;
  std::string directory_;
  std::string date_;  // "" until the first invoice is written
  RecordFile invoices_;
};
