/*
 * Gives the customers and payees commands their behaviour by filling in one shared CSV transfer
 * runner twice. Each command passes RunTransferCommand a constant record that holds its command
 * word, usage text, noun and a pair of functions for export and import. Those functions add the
 * party kind and hand the work to the party transfer module, so the two commands differ by their
 * records alone. No state is kept between calls.
 */
#include "books/party_commands.h"

#include "books/transfer_command.h"
#include "modules/parties/party_transfer.h"

namespace {

// This is printed text and enforces nothing. The limits in it, such as 30 characters for a name,
// have to agree with what ImportPartyCsv accepts, so a change to either needs the other.
constexpr const char* kCustomersUsage =
    "Usage: journal-books customers export DIR\n"
    "       journal-books customers import DIR FILE\n"
    "\n"
    "export writes the customers of client DIR (ARCUST.Fil) as CSV on standard\n"
    "output, in code order. import reads FILE (- for standard input): customers\n"
    "already there are updated by code and keep their balance, dates and\n"
    "invoices; the others are added.\n"
    "\n"
    "The CSV has the header\n"
    "  code,name,address1,address2,address3,phone,contact,terms,balance\n"
    "code 1 to 6 capitals, digits or - . _ # & + (it names the customer's invoice\n"
    "index file); name at most 30 characters, not empty; the address lines at\n"
    "most 25, phone at most 14 (digits, blanks and ( ) + - . / x), contact at\n"
    "most 20, terms at most 11 characters. balance a plain decimal such as\n"
    "-1234.56: taken only as the opening balance of a customer that is added,\n"
    "which then owes it on its invoice OPEN (dated the day of the import, kept\n"
    "inside the current period). Every row is checked first: when any row is\n"
    "wrong nothing is written and each wrong row is named with its line number.\n"

    "The CSV is UTF-8 both ways (an import may start with a byte-order mark).\n";

constexpr const char* kPayeesUsage =
    "Usage: journal-books payees export DIR\n"
    "       journal-books payees import DIR FILE\n"
    "\n"
    "export writes the payees of client DIR (PAYEE.Fil) as CSV on standard\n"
    "output, in code order. import reads FILE (- for standard input): payees\n"
    "already there are updated by code and keep their balance and 1099 totals;\n"
    "the others are added.\n"
    "\n"
    "The CSV has the header\n"
    "  code,name,address1,address2,address3,phone,contact,terms,account,\n"
    "  default_code,tax_id,form_1099,balance\n"
    "(on one line). code, name, the address lines, phone, contact and terms as\n"
    "for customers; account empty or a postable account of the chart (or a\n"
    "synonym of one); default_code one of 1-9, I, P, A, D, or empty: a payee\n"
    "added then gets 7 and a payee already there keeps its code; tax_id at\n"
    "most 11 digits and -; form_1099 yes or no. balance a plain decimal, taken\n"
    "only as the opening balance of a payee that is added. Every row is checked\n"
    "first: when any row is wrong nothing is written and each wrong row is\n"
    "named with its line number.\n"
    "The CSV is UTF-8 both ways (an import may start with a byte-order mark).\n";

// These four adapters exist so that both kinds fit the signatures TransferCommand stores; the kind
// constant is the sole difference between a customer call and its payee twin.
std::string ExportCustomers(const ClientAccess& access) { return ExportPartyCsv(access, kCustomerKind); }
std::string ExportPayees(const ClientAccess& access) { return ExportPartyCsv(access, kPayeeKind); }
// csv is a view on the caller's text, so that text must outlive the call.
ImportResult ImportCustomers(const ClientAccess& access, std::string_view csv) {
  return ImportPartyCsv(access, kCustomerKind, csv);
}
ImportResult ImportPayees(const ClientAccess& access, std::string_view csv) {
  return ImportPartyCsv(access, kPayeeKind, csv);
}

// The fields are filled by position. Since the customer and payee functions have the same
// signatures, a mixed-up pair would still compile and then export or import the wrong file.
const TransferCommand kCustomers{"customers", kCustomersUsage, "customer", ExportCustomers, ImportCustomers};
const TransferCommand kPayees{"payees", kPayeesUsage, "payee", ExportPayees, ImportPayees};

}  // namespace

int RunCustomersCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunTransferCommand(kCustomers, args, out, err);
}

int RunPayeesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunTransferCommand(kPayees, args, out, err);
}
