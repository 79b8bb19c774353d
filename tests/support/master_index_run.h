#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A run of adds and deletes over one master file and its 8-byte index, as a
// maintenance module makes them, followed by the checks that keep the
// index usable by the lookups that read it: ascending and unique keys,
// records never moved (deleted ones marked in place), and every lookup
// given finding every code that is there and none that was deleted.
struct MasterIndexRun {
  std::string client;      // the client directory
  std::string masterName;  // "ARCUST.Fil"
  std::string indexName;   // "ARCUST.IDX"
  std::size_t recordSize = 0;
  std::size_t nameOffset = 6;
  // Adds the code; returns the new record number, 0 when refused.
  std::function<int(const std::string& code)> add = {};
  std::function<bool(const std::string& code)> remove = {};
  // Lookups to check, each giving the record number of a code or 0.
  std::vector<std::pair<std::string, std::function<int(const std::string& code)>>> lookups = {};
};

// Adds size + 3 codes in a scattered order (so that each insertion lands
// inside the index), deletes the first, the second and the last, and
// checks the files. Returns the codes left with their record numbers.
std::map<std::string, int> RunAddsAndDeletes(const MasterIndexRun& run, int size);

// The record number the receivables and payables updates' halving search
// (a scan below 25 entries) gives code in the index named by a suite path.
int FoundByHalving(const std::string& indexSuitePath, const std::string& code);
