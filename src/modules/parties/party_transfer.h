#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "modules/maintenance/csv_import.h"
#include "modules/parties/party_books.h"

// The customers or payees as CSV, one row per record in code order:
//   code,name,address1,address2,address3,phone,contact,terms,balance
// payees also account,default_code,tax_id,form_1099 before the balance.
// The balance is written as it stands; an import takes it only as the
// opening balance of a party it adds, since postings alone change it.
std::vector<std::string> PartyCsvColumns(const PartyKind& kind);

std::string ExportPartyCsv(const ClientAccess& access, const PartyKind& kind);
// Updates the parties there by code and adds the rest, as one
// all-or-nothing change; each keeps its balance, totals, dates and every
// byte the CSV does not name.
ImportResult ImportPartyCsv(const ClientAccess& access, const PartyKind& kind, std::string_view csv);
