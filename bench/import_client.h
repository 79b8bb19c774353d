#pragma once
// The client the import benchmarks post into: period ending 01/31/26, the
// accounts 1000, 1010, ... (count of them), CASH and RENT synonyms, and
// posted lines "Typed line n" of 01/10/26.
#include <string>
#include <vector>

#include "demo/client_builder.h"

inline void WriteImportClient(const std::string& directory, int accounts, int posted) {
  ClientBuilder c(directory);
  ClientSetup setup;
  setup.periodEnd = "013126";
  setup.timeLogFlag = 'N';
  c.WriteClient(setup);
  std::vector<AccountSetup> chart;
  for (int k = 0; k < accounts; ++k) chart.push_back({std::to_string(1000 + k * 10), "Account " + std::to_string(k)});
  c.AddAccounts(chart);
  c.AddSynonym("CASH", "1000");
  c.AddSynonym("RENT", "1100");
  std::vector<TransactionSetup> lines;
  for (int n = 1; n <= posted; ++n)
    lines.push_back({"GJ", "011026", std::to_string(n % 1000), "Typed line " + std::to_string(n),
                     std::to_string(1000 + n % accounts * 10), (n % 2 ? 1 : -1) * (n % 5000 + 1)});
  c.AddTransactions(lines);
}
