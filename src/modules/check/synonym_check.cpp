#include <algorithm>
#include <map>

#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "modules/check/checker.h"

namespace client_check {

// SYNONYM.NDX: each code leads, through other synonyms, to an account
// that accepts postings. The lookup reads the records in file order and
// takes the first of a code, so their order is no fault, but a later
// record of the same code can never be reached.
void Checker::CheckSynonyms() {
  const StoredFile& file = File("SYNONYM.NDX");
  const StoredFile& chart = File("GLCOA");
  const std::int64_t count = file.Records(SynonymRecord::kSize);
  std::vector<SynonymRecord> synonyms;
  std::vector<bool> hidden;
  std::map<std::string, std::pair<std::string, std::int64_t>> leadsTo;  // code -> account, record: the first counts
  for (std::int64_t k = 1; k <= count; ++k) {
    SynonymRecord s = SynonymRecord::Decode(file.Record(k, SynonymRecord::kSize).data());
    auto [first, fresh] = leadsTo.emplace(s.code, std::make_pair(s.account, k));
    if (!fresh)
      Find("SYNONYM.NDX", "synonym " + Shown(s.code) + " (record " + std::to_string(k) + ") is hidden by record " +
                              std::to_string(first->second.second) +
                              " of the same code; the account lookup never reaches it.");
    hidden.push_back(!fresh);
    synonyms.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < synonyms.size(); ++i) {
    if (hidden[i]) continue;
    const SynonymRecord& s = synonyms[i];
    // The account lookup tries the typed text first, then each synonym in
    // turn, each once.
    std::vector<std::string> chain{s.code};
    int record = 0;
    for (;;) {
      if (const std::int16_t found = accountRecord_.Find(PackKey(reinterpret_cast<const std::uint8_t*>(chain.back().data())))) {
        record = found;
        break;
      }
      auto next = leadsTo.find(chain.back());
      if (next == leadsTo.end() || std::find(chain.begin(), chain.end(), next->second.first) != chain.end()) break;
      chain.push_back(next->second.first);
    }
    const std::string where = "synonym " + Shown(s.code) + " (record " + std::to_string(i + 1) + ")";
    if (record == 0) {
      std::string path;
      for (const std::string& step : chain) path += (path.empty() ? "" : " -> ") + Shown(step);
      Find("SYNONYM.NDX", where + " leads to no account (" + path + ").");
      continue;
    }
    if (chain.size() == 1) continue;  // the code is an account number itself
    const CoaRecord r = CoaRecord::Decode(chart.Record(record, CoaRecord::kSize).data());
    const char c1 = r.accountCodes.size() > 0 ? r.accountCodes[0] : ' ';
    const char c12 = r.accountCodes.size() > 11 ? r.accountCodes[11] : ' ';
    if (c1 != 'R' && c12 != 'R')
      Find("SYNONYM.NDX", where + " leads to account " + Shown(chain.back()) + ", which does not accept postings.");
  }
}

}  // namespace client_check
