#pragma once
#include <string>
#include <string_view>

#include "session/posting_session.h"

// What looking up a payee found, and the entry-line texts it leads to.
struct PayeeLookup {
  bool found = false;
  std::string name;         // 30 characters as stored
  std::string account;      // the payee's account, 6 characters (field 106)
  char defaultCode = '\0';  // the payee's default code letter
  // "." + code + blank + name, blank-filled or cut to 24, then the default
  // code (field 105).
  std::string description;
};

// Closes and reopens PAYEE.Fil and PAYEE.IDX (they then stay open) and scans
// the index from the first entry for the code, blanks trimmed and
// blank-filled to 6.
PayeeLookup FindPayee(PostingSession& session, const std::string& code);

struct CustomerLookup {
  bool found = false;
  std::string name;  // 30 characters as stored
};

// Opens ARCUST.IDX and ARCUST.Fil, scans the index for the first key equal to
// the code (both with blanks trimmed), and closes both again.
CustomerLookup FindCustomer(PostingSession& session, const std::string& code);

// A customer line is a description "$CODE TEXT" that ends in its invoicing
// code. Its customer's code: what follows the "$" up to the first blank,
// blanks trimmed.
std::string CustomerCodeOfLine(const std::string& description);
// The invoicing codes of a customer line: I, P, D and A, in capitals.
bool IsInvoicingCode(char code);
// The customer line completed, as the entry line and the import store it:
// its first 7 characters as typed, the customer's name cut or blank-filled
// to 16, a blank and the invoicing code (25 characters).
std::string CompletedCustomerLine(const std::string& description, const std::string& customerName, char invoicingCode);
