#pragma once
#include <string>
#include <vector>

class FileTransaction;

// One place where a client's files disagree with each other.
struct CheckFinding {
  std::string file;     // the file the finding is about, as the program spells it
  std::string message;  // one sentence, without the file name
  std::string Line() const { return file + ": " + message; }
};

// Reads the whole client and reports where its files disagree: the control
// count and the size of GLTRAN; the journal total and the sum of the lines;
// each account's three period totals and the period's lines; lines posted
// to no account of the chart; each receivables and payables invoice the
// period's lines reach (present, and its amounts equal to the lines when it
// was invoiced in the period); each customer's balance and its open
// invoices; index entries that point at no record of their master file, and master
// records (not empty, not deleted) that no entry points at;
// master indexes and SYNONYM.NDX out of key order or with a key twice;
// synonyms that lead to no account or to a heading; accounts whose kind
// contradicts the first income account of CLIENT (a balance-sheet account
// at or above it, an income or expense account below it); something other
// than a regular file under the undo file's name. Reads only: a missing
// file counts as empty and is not created. Expects the client lock held.
// Inside a change, change is given: every file is read through it.
std::vector<CheckFinding> CheckClient(const std::string& clientDirectory, FileTransaction* change = nullptr);
