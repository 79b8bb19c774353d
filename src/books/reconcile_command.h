#pragma once
#include <iosfwd>
#include <string>
#include <vector>

struct Reconciliation;

// journal-books reconcile DIR ACCOUNT --statement-date MMDDYY --balance AMOUNT
//   [--match FILE --map MAP] [--clear REC...] [--finish]
int RunReconcileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// journal-books report reconciliation DIR ACCOUNT [--period MMDDYY] [--cleared] [--pdf|--csv|--text]
// (args from "reconciliation" on).
int RunReconciliationReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines with their marks and the three balances, as the command lists them.
void PrintReconciliation(std::ostream& out, const Reconciliation& r);
