/*
 * Looks up payees and customers by code through their index files, and takes apart or builds the
 * description texts that carry such codes. Both lookups scan the index for a usable entry and then
 * read the master record it names. The payee files belong to the session and stay open, while the
 * customer files are opened and closed within one call.
 */
#include "ledger/payee_customer_lookup.h"

#include <cstring>

#include "ledger/subledger_records.h"
#include "records/client_path.h"
#include "records/fixed_text.h"
#include "records/index_entry.h"

namespace {

// The first index entry that satisfies matches and names a record of the
// master file; 0 when none does.
template <class Match>
int ScanIndex(RecordFile& index, const RecordFile& master, Match matches) {
  const std::vector<std::uint8_t> bytes = ReadAllRecords(index);
  for (std::size_t off = 0; off + IndexEntry::kSize <= bytes.size(); off += IndexEntry::kSize) {
    IndexEntry e = IndexEntry::Decode(bytes.data() + off);
    // An entry with the right key but a record number outside the master file does not end the
    // scan, so a later duplicate can still be found.
    if (matches(e) && IsMasterRecord(e.recordNumber, master)) return e.recordNumber;
  }
  return 0;
}

}  // namespace

PayeeLookup FindPayee(PostingSession& session, const std::string& code) {
  PayeeFiles& files = session.payees;
  files.master.Open(SuitePath(session.clientDirectory, "PAYEE.Fil"), PayeeRecord::kSize, ShareMode::Exclusive);
  files.index.Open(SuitePath(session.clientDirectory, "PAYEE.IDX"), IndexEntry::kSize, ShareMode::Exclusive);

  // Stored keys are compared whole, so the code is brought to the same 6 characters: "AB" becomes
  // "AB" and four blanks.
  const std::string key = FixedText(TrimBlanks(code), IndexEntry::kKeyWidth);
  int n = ScanIndex(files.index, files.master, [&](const IndexEntry& e) { return e.key == key; });
  PayeeLookup found;
  if (n == 0) return found;

  PayeeRecord payee = PayeeRecord::Decode(files.master.Read(n).data());
  found.found = true;
  found.name = payee.name;
  found.account = payee.account;
  found.defaultCode = payee.defaultCode;
  // Cutting the text to 24 keeps the default code in column 25, however long the name is.
  found.description = FixedText("." + TrimRightBlanks(code) + " " + payee.name, 24) + payee.defaultCode;
  return found;
}

CustomerLookup FindCustomer(PostingSession& session, const std::string& code) {
  RecordFile index, master;
  index.Bind(session.change);
  master.Bind(session.change);
  index.Open(SuitePath(session.clientDirectory, "ARCUST.IDX"), IndexEntry::kSize, ShareMode::Exclusive, true);
  master.Open(SuitePath(session.clientDirectory, "ARCUST.Fil"), CustomerRecord::kSize, ShareMode::Exclusive, true);

  const std::string wanted = TrimBlanks(code);
  int n = ScanIndex(index, master, [&](const IndexEntry& e) { return TrimBlanks(e.key) == wanted; });
  CustomerLookup found;
  if (n != 0) {
    found.found = true;
    found.name = CustomerRecord::Decode(master.Read(n).data()).name;
  }
  index.Close();
  master.Close();
  return found;
}

std::string CustomerCodeOfLine(const std::string& description) {
  // The length test keeps substr(1) from throwing on an empty description.
  const std::string afterMark = description.size() > 1 ? description.substr(1) : "";
  // Without a blank, find gives npos and the whole rest is the code; "$AB12 TEXT" gives "AB12".
  return TrimBlanks(afterMark.substr(0, afterMark.find(' ')));
}

// strchr also matches the terminating NUL, so '\0' has to be ruled out first.
bool IsInvoicingCode(char code) { return code != '\0' && std::strchr("IPDA", code) != nullptr; }

std::string CompletedCustomerLine(const std::string& description, const std::string& customerName, char invoicingCode) {
  return FixedText(description, 7) + FixedText(customerName, 16) + " " + invoicingCode;
}
