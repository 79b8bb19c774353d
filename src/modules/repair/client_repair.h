#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/check/client_check.h"
#include "modules/maintenance/maintenance_change.h"

// Putting right what the journal's lines decide: the figures that are sums
// of the lines, and the indexes that their master files decide.
//
// Decided, and repaired: each account's three period totals (from the
// period's lines, reached through the first index entry of the account, as
// posting reaches it); the control record's line count (when it counts
// more lines than GLTRAN holds, or fewer than none) and its journal total;
// each customer's balance (what its invoices leave open); master index
// entries out of key order (put in order, entries of one key keeping their
// order) and master records that no entry points at (an entry added).
//
// Not decided, listed and left alone: an amount that is damaged (a line's
// amount that is no number of the money range, a stored total beyond it),
// a line posted to an account that is not in the chart, an index entry
// that points at no record, an entry whose key is not the code of the
// record it points at (that record's totals or balance are not touched
// either), a record whose code another record's entry
// holds already, a key given twice, and synonyms that lead to no account.

struct RepairChange {
  std::string file;  // as the program spells it
  std::string what;  // one figure: "account 1010 (record 1): period debits 0.00 -> 7.00"
  std::string Line() const { return file + ": " + what; }
};

struct RepairPlan {
  // A file that is there but could not be read: nothing can be decided
  // from it, and the plan is empty ("" when every file was read).
  std::string refusal;
  std::vector<RepairChange> changes;
  std::vector<CheckFinding> leftAlone;
  // The files the changes rewrite, by name, with their whole new bytes.
  std::map<std::string, std::vector<std::uint8_t>> files;
  bool Empty() const { return changes.empty(); }
};

// Reads the whole client and works out the repair; writes nothing. The
// caller holds the client lock. Read as part of change when one is given.
RepairPlan PlanRepair(const std::string& clientDirectory, FileTransaction* change = nullptr);

// Makes every change of the plan as one all-or-nothing change, after
// working it out again inside that change and finding it the same.
ChangeResult MakeRepair(const ClientAccess& access, const RepairPlan& plan);
